// The group editor opened from the contact manager as a person opens it
// (Edit ▸ Add Group…) through a real X server with a window manager: it
// comes to the front with the keys, and stays in front of the contact
// manager when the user clicks the manager to drag contacts from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ContactWindows.h"
#include "Journey.h"
#include "ParlecSaisieGroupeWindow.h"
#include "Window.h"
#include "XSession.h"

namespace {

class GroupWindowOnXTest : public ContactWindows {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override
  {
    XSession::StartForTest();
    if (IsSkipped() || HasFatalFailure())
      return;
    fJourney = std::make_unique<Journey>();
    ContactWindows::SetUp();
    ASSERT_TRUE(fJourney->OnXServer());
    // No add-on lists: the Help menus leave their add-on entry as it is.
    shell_services().addon_lists_exist = [] { return false; };
  }

  void TearDown() override
  {
    if (!fJourney)
      return;
    ContactWindows::TearDown();
    reset_shell_services();
    fJourney.reset();
  }

  // Where `window` is in the stacking, back to front (the size when not shown).
  long At(const std::vector<BWindow*>& order, BWindow* window)
  {
    return std::find(order.begin(), order.end(), window) - order.begin();
  }

  std::unique_ptr<Journey> fJourney;
};

TEST_F(GroupWindowOnXTest, TheNewGroupWindowStaysInFrontOfTheContactManagerClickedBehindIt)
{
  Person("ann", {{"nickname", "Ann"}, {"name", "Ann Example"}, {"email", "ann@example.org"}});
  Load();
  Journey& user = *fJourney;
  AdressBookWindow* manager = Manager();
  manager->Show();
  ASSERT_EQ(manager, user.Window(manager->Title()));
  ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == manager; }, "the contact manager has the keys"));

  ASSERT_TRUE(user.ChooseMenu(manager, {"Edit", "Add Group…"}));
  BWindow* editor = user.Window("New Group");
  ASSERT_NE(nullptr, editor);
  // The window manager restacks and moves the focus in its own time: the
  // order is waited for, then told when it never came.
  auto editorInFront = [&] {
    const std::vector<BWindow*> order = user.Stacking();
    return At(order, editor) < static_cast<long>(order.size()) && At(order, manager) < At(order, editor);
  };
  auto expectEditorInFront = [&](const char* when) {
    SCOPED_TRACE(when);
    if (user.WaitFor(editorInFront, "the group editor in front of the contact manager"))
      return;
    const std::vector<BWindow*> order = user.Stacking();
    ASSERT_LT(At(order, editor), static_cast<long>(order.size())) << "the group editor is not shown";
    EXPECT_LT(At(order, manager), At(order, editor)) << "the group editor is behind the contact manager";
  };
  EXPECT_TRUE(user.WaitFor([&] { return user.Focused() == editor; }, "the group editor has the keys"));
  expectEditorInFront("opened");

  // A click on the manager beside the editor, where a person starts
  // dragging a contact.
  const BRect managerFrame = user.ScreenFrame(manager);
  const BRect editorFrame = user.ScreenFrame(editor);
  BPoint beside(managerFrame.right - 30, managerFrame.bottom - 30);
  ASSERT_TRUE(managerFrame.Contains(beside));
  ASSERT_FALSE(editorFrame.Contains(beside)) << "the editor covers the whole manager";
  ASSERT_TRUE(user.ClickAt(beside));
  ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == manager; }, "the contact manager has the keys"));
  expectEditorInFront("after a click on the contact manager");
}

}  // namespace
