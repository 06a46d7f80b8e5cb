// Scripted answers to menus for tests: every menu that would open for the
// user (a pop-up's Go, a menu bar's or a menu field's menu) is answered by
// the next step of the script instead, without a window. A menu the script
// does not expect fails the running test and closes unchosen, so a test
// never hangs on a menu; steps that never came fail the test when the
// script ends.
#ifndef PLATFORM_TESTING_POP_UP_SCRIPT_H
#define PLATFORM_TESTING_POP_UP_SCRIPT_H

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class PopUpScript {
public:
  // Installs the script as the answerer of every menu until it goes.
  PopUpScript();
  ~PopUpScript();

  PopUpScript(const PopUpScript&) = delete;
  PopUpScript& operator=(const PopUpScript&) = delete;

  // The next menu must hold an item with this label (in it or in one of its
  // sub-menus); that item is chosen.
  void Choose(const std::string& label);
  // The next menu closes with nothing chosen.
  void Dismiss();
  // The item labels of every menu shown so far, each menu's joined by "|".
  std::vector<std::string> Shown() const;

private:
  struct Step {
    bool choose;
    std::string label;
  };

  mutable std::mutex fLock;
  std::deque<Step> fSteps;
  std::vector<std::string> fShown;
};

#endif
