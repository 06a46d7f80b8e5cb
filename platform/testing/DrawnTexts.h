// The texts a program's windows draw, for tests that check that a window
// shows each of its texts whole at the fonts in use: a label cut by its
// gadget's fixed width or height, or shortened to fit, is a fault a user
// sees. Construct it before the windows draw; Redraw has a window draw all
// its views again now.
#ifndef PLATFORM_TESTING_DRAWN_TEXTS_H
#define PLATFORM_TESTING_DRAWN_TEXTS_H

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Rect.h"

class BWindow;

class DrawnTexts {
public:
  struct Text {
    std::string window;  // its title
    std::string view;    // the drawing view's name
    std::string text;
    BRect box;      // window coordinates, see DrawnText.h
    BRect visible;
    bool Whole() const;
  };

  DrawnTexts();
  ~DrawnTexts();
  DrawnTexts(const DrawnTexts&) = delete;
  DrawnTexts& operator=(const DrawnTexts&) = delete;

  // Every view of the window drawn again at once (the window locked here).
  static bool Redraw(BWindow* window);

  // What windows of this title drew, in order.
  std::vector<Text> In(const std::string& window) const;
  // Success when the window drew `text` whole at least once; the failure
  // says where it was cut, or which texts the window drew instead.
  ::testing::AssertionResult ShownWhole(const std::string& window, const std::string& text) const;
  // Success when no text the window drew was cut by its view.
  ::testing::AssertionResult AllWhole(const std::string& window) const;
  void Clear();

private:
  mutable std::mutex fLock;
  std::vector<Text> fTexts;
};

#endif
