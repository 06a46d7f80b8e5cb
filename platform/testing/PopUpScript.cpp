// Scripted answers to menus for tests.
#include "PopUpScript.h"

#include <gtest/gtest.h>

#include "Menu.h"
#include "MenuItem.h"

namespace {

std::string MenuText(const BMenu& menu) {
  std::string text;
  for (int32 i = 0; i < menu.CountItems(); i++) {
    if (i > 0) text += "|";
    text += menu.ItemAt(i)->Label();
  }
  return text;
}

}  // namespace

PopUpScript::PopUpScript() {
  // Runs in whatever thread opens the menu; gtest failures are thread-safe.
  BMenu::SetAnswerer([this](BMenu& menu) -> BMenuItem* {
    std::lock_guard<std::mutex> lock(fLock);
    std::string text = MenuText(menu);
    fShown.push_back(text);
    if (fSteps.empty()) {
      ADD_FAILURE() << "unexpected menu: " << text;
      return nullptr;
    }
    Step next = fSteps.front();
    fSteps.pop_front();
    if (!next.choose) return nullptr;
    BMenuItem* item = menu.FindItem(next.label.c_str());
    if (item == nullptr) ADD_FAILURE() << "menu \"" << text << "\" has no item " << next.label;
    return item;
  });
}

PopUpScript::~PopUpScript() {
  BMenu::SetAnswerer(nullptr);
  std::lock_guard<std::mutex> lock(fLock);
  for (const Step& missing : fSteps)
    ADD_FAILURE() << "expected menu never came: " << (missing.choose ? missing.label : "(dismiss)");
}

void PopUpScript::Choose(const std::string& label) {
  std::lock_guard<std::mutex> lock(fLock);
  fSteps.push_back(Step{true, label});
}

void PopUpScript::Dismiss() {
  std::lock_guard<std::mutex> lock(fLock);
  fSteps.push_back(Step{false, ""});
}

std::vector<std::string> PopUpScript::Shown() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fShown;
}
