// Scripted answers to file panels for tests: each panel shown is answered by
// the next step of the script, through the panel's own steps (go to the
// folder, select or type, confirm), so the panel sends exactly what it sends
// for a user. A panel the script does not expect fails the running test and
// is cancelled, so a test never hangs on a panel; steps that never came fail
// the test when the script ends.
#ifndef PLATFORM_TESTING_FILE_PANEL_SCRIPT_H
#define PLATFORM_TESTING_FILE_PANEL_SCRIPT_H

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class FilePanelScript {
public:
  FilePanelScript();
  ~FilePanelScript();

  FilePanelScript(const FilePanelScript&) = delete;
  FilePanelScript& operator=(const FilePanelScript&) = delete;

  // The next panel opens these entries of the virtual folder `folder`.
  void Open(const std::string& folder, const std::vector<std::string>& names);
  // The next panel saves under `name` in the virtual folder `folder`.
  void Save(const std::string& folder, const std::string& name);
  // The next panel is cancelled.
  void Cancel();
  // "open <folder>" or "save <folder>" for every panel shown so far, with
  // the folder it showed when it came.
  std::vector<std::string> Shown() const;
  // The name each save panel offered when it came, before the script's.
  std::vector<std::string> OfferedNames() const;

private:
  enum class Kind { kOpen, kSave, kCancel };
  struct Step {
    Kind kind;
    std::string folder;
    std::vector<std::string> names;
  };

  mutable std::mutex fLock;
  std::deque<Step> fSteps;
  std::vector<std::string> fShown;
  std::vector<std::string> fOffered;
};

#endif
