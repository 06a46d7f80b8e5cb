// Scripted answers to file panels for tests.
#include "FilePanelScript.h"

#include <gtest/gtest.h>

#include "FilePanel.h"

// Answers each file panel with the front Step of a queue that Open, Save and Cancel fill. The
// callback records the panel and picks the step under fLock, then drives the panel after releasing
// it. The destructor removes the callback and reports the steps left.
FilePanelScript::FilePanelScript() {
  BFilePanel::SetAnswerer([this](BFilePanel& panel) {
    Step next;
    // Read from the panel's window before the script's lock is taken.
    const bool save = panel.PanelMode() == B_SAVE_PANEL;
    const std::string offered = save ? panel._SaveText() : "";
    {
      std::lock_guard<std::mutex> lock(fLock);
      fShown.push_back((save ? "save " : "open ") + panel._Directory());
      // Only save panels add a name, so the indexes differ from fShown: an open panel followed by
      // a save panel leaves two entries there and one here.
      if (save) fOffered.push_back(offered);
      if (fSteps.empty()) {
        ADD_FAILURE() << "unexpected file panel in " << panel._Directory();
        next.kind = Kind::kCancel;
      } else {
        next = fSteps.front();
        fSteps.pop_front();
        // A cancel step fits either mode. An open step that meets a save panel, or the reverse, is
        // reported and becomes a cancel; it is already popped, so the next panel gets the
        // following step.
        if ((next.kind == Kind::kSave) != save && next.kind != Kind::kCancel) {
          ADD_FAILURE() << "a " << (save ? "save" : "open") << " panel came where another was expected";
          next.kind = Kind::kCancel;
        }
      }
    }
    // The panel's own steps run without the script's lock: they send
    // messages and may call the panel's hooks.
    switch (next.kind) {
      case Kind::kCancel: panel._Cancel(); break;
      case Kind::kOpen:
        // The folder comes first because the names are entries of it.
        panel.SetPanelDirectory(next.folder.c_str());
        panel._SelectNames(next.names);
        panel._Confirm();
        break;
      case Kind::kSave:
        panel.SetPanelDirectory(next.folder.c_str());
        // front() relies on Save having stored exactly one name in the step.
        panel.SetSaveText(next.names.front().c_str());
        panel._Confirm();
        break;
    }
  });
}

FilePanelScript::~FilePanelScript() {
  BFilePanel::SetAnswerer(nullptr);
  std::lock_guard<std::mutex> lock(fLock);
  for (const Step& missing : fSteps)
    ADD_FAILURE() << "expected file panel never came: " << missing.folder;
}

void FilePanelScript::Open(const std::string& folder, const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(fLock);
  fSteps.push_back(Step{Kind::kOpen, folder, names});
}

void FilePanelScript::Save(const std::string& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(fLock);
  fSteps.push_back(Step{Kind::kSave, folder, {name}});
}

void FilePanelScript::Cancel() {
  std::lock_guard<std::mutex> lock(fLock);
  fSteps.push_back(Step{Kind::kCancel, "", {}});
}

std::vector<std::string> FilePanelScript::Shown() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fShown;
}

std::vector<std::string> FilePanelScript::OfferedNames() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fOffered;
}
