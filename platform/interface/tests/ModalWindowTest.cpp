// Modal windows on the headless display: while shown, a modal app window
// takes mouse and keys from every other window of the program, a modal
// subset window only from the windows of its subset, and of two modal
// windows the one shown later wins; hidden or gone, they block nothing.
// Floating windows stay above the windows they float over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayWindow.h"
#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "PlatformTest.h"
#include "TextLog.h"
#include "View.h"
#include "Window.h"

namespace {

// Logs presses and keys under the window's title.
class InputView : public BView {
public:
  InputView(BRect frame, TextLog* log)
      : BView(frame, "input", B_FOLLOW_ALL, B_WILL_DRAW), fLog(log) {}
  void MouseDown(BPoint) override { fLog->Add(std::string(Window()->Title()) + " down"); }
  void KeyDown(const char* bytes, int32) override {
    fLog->Add(std::string(Window()->Title()) + " key " + bytes);
  }

private:
  TextLog* fLog;
};

class ModalWindowTest : public PlatformTest {
protected:
  void TearDown() override {
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    PlatformTest::TearDown();
  }

  BWindow* Open(const char* title, window_feel feel) {
    BWindow* window = new BWindow(BRect(0, 0, 99, 99), title, B_TITLED_WINDOW_LOOK, feel, 0);
    InputView* view = new InputView(window->Bounds(), &fLog);
    window->AddChild(view);
    window->Show();
    window->Lock();
    view->MakeFocus(true);
    window->Unlock();
    fWindows.push_back(window);
    return window;
  }

  // Clicks and types into `window`, and answers what reached which window.
  std::vector<std::string> Poke(BWindow* window) {
    fLog.Clear();
    EventInjector input(window);
    input.Click(BPoint(10, 10));
    input.PressKey("k");
    EXPECT_TRUE(input.Sync());
    return fLog.Entries();
  }

  // The window's place in the display's stacking (-1 when it cannot be
  // locked).
  static int64 Stack(BWindow* window) {
    int64 order = -1;
    if (window->Lock()) {
      order = window->_DisplayWindow()->StackOrder();
      window->Unlock();
    }
    return order;
  }

  std::vector<std::string> Reached(const std::string& title) {
    return {title + " down", title + " key k"};
  }

  TextLog fLog;
  std::vector<BWindow*> fWindows;
};

TEST_F(ModalWindowTest, ModalAppWindowBlocksTheOthersWhileShown)
{
  BWindow* document = Open("document", B_NORMAL_WINDOW_FEEL);
  BWindow* palette = Open("palette", B_FLOATING_APP_WINDOW_FEEL);
  BWindow* alert = Open("alert", B_MODAL_APP_WINDOW_FEEL);

  EXPECT_TRUE(Poke(document).empty());
  EXPECT_TRUE(Poke(palette).empty());
  EXPECT_EQ(Poke(alert), Reached("alert"));

  alert->Lock();
  alert->Hide();
  alert->Unlock();
  EXPECT_EQ(Poke(document), Reached("document"));

  alert->Lock();
  alert->Show();
  alert->Unlock();
  EXPECT_TRUE(Poke(document).empty());
  // Gone, it blocks nothing.
  alert->Lock();
  alert->Quit();
  fWindows.pop_back();
  EXPECT_EQ(Poke(document), Reached("document"));
}

TEST_F(ModalWindowTest, ModalSubsetWindowBlocksOnlyItsSubset)
{
  BWindow* served = Open("served", B_NORMAL_WINDOW_FEEL);
  BWindow* other = Open("other", B_NORMAL_WINDOW_FEEL);
  BWindow* sheet = Open("sheet", B_MODAL_SUBSET_WINDOW_FEEL);
  EXPECT_EQ(sheet->AddToSubset(nullptr), B_BAD_VALUE);
  EXPECT_EQ(other->AddToSubset(served), B_BAD_VALUE);  // not a subset window

  // An empty subset blocks nothing.
  EXPECT_EQ(Poke(served), Reached("served"));
  ASSERT_EQ(sheet->AddToSubset(served), B_OK);
  EXPECT_TRUE(Poke(served).empty());
  EXPECT_EQ(Poke(other), Reached("other"));
  EXPECT_EQ(Poke(sheet), Reached("sheet"));

  ASSERT_EQ(sheet->RemoveFromSubset(served), B_OK);
  EXPECT_EQ(sheet->RemoveFromSubset(served), B_BAD_VALUE);
  EXPECT_EQ(Poke(served), Reached("served"));
}

TEST_F(ModalWindowTest, TheModalWindowShownLastIsTheOneThatTakesInput)
{
  BWindow* dialog = Open("dialog", B_MODAL_APP_WINDOW_FEEL);
  BWindow* question = Open("question", B_MODAL_APP_WINDOW_FEEL);
  EXPECT_TRUE(Poke(dialog).empty());
  EXPECT_EQ(Poke(question), Reached("question"));

  question->Lock();
  question->Hide();
  question->Unlock();
  EXPECT_EQ(Poke(dialog), Reached("dialog"));
}

// A window that a modal dialog opens for its own use (a colour picker) is a
// floating window of the dialog's subset: the dialog leaves it usable and
// raises it over itself when it comes to the front, while the program's
// other floating windows stay blocked and behind the dialog.
TEST_F(ModalWindowTest, AFloatingWindowOfAModalWindowsSubsetServesItOverIt)
{
  BWindow* document = Open("document", B_NORMAL_WINDOW_FEEL);
  BWindow* palette = Open("palette", B_FLOATING_APP_WINDOW_FEEL);
  BWindow* picker = Open("picker", B_FLOATING_SUBSET_WINDOW_FEEL);
  BWindow* dialog = Open("dialog", B_MODAL_APP_WINDOW_FEEL);
  ASSERT_TRUE(picker->Lock());
  EXPECT_EQ(B_OK, picker->AddToSubset(dialog));
  picker->Unlock();

  EXPECT_EQ(Poke(picker), Reached("picker"));
  EXPECT_EQ(Poke(dialog), Reached("dialog"));
  EXPECT_TRUE(Poke(palette).empty());
  EXPECT_TRUE(Poke(document).empty());

  ASSERT_TRUE(dialog->Lock());
  dialog->Activate(true);
  dialog->Unlock();
  ASSERT_TRUE(SyncLooper(picker));
  ASSERT_TRUE(SyncLooper(palette));
  EXPECT_GT(Stack(picker), Stack(dialog));
  EXPECT_LT(Stack(palette), Stack(dialog));

  // Another modal window shown over the dialog blocks the picker too, until
  // the picker serves that window instead; then the dialog under it leaves
  // the picker usable.
  BWindow* question = Open("question", B_MODAL_APP_WINDOW_FEEL);
  EXPECT_TRUE(Poke(picker).empty());
  ASSERT_TRUE(picker->Lock());
  EXPECT_EQ(B_OK, picker->RemoveFromSubset(dialog));
  EXPECT_EQ(B_OK, picker->AddToSubset(question));
  picker->Unlock();
  EXPECT_EQ(Poke(picker), Reached("picker"));
  EXPECT_TRUE(Poke(dialog).empty());
  ASSERT_TRUE(picker->Lock());
  EXPECT_EQ(B_OK, picker->RemoveFromSubset(question));
  EXPECT_EQ(B_OK, picker->AddToSubset(dialog));
  picker->Unlock();
  question->Lock();
  question->Quit();
  fWindows.pop_back();
  EXPECT_EQ(Poke(picker), Reached("picker"));
  // Out of the dialog's subset, the picker is blocked like the palette.
  ASSERT_TRUE(picker->Lock());
  EXPECT_EQ(B_OK, picker->RemoveFromSubset(dialog));
  picker->Unlock();
  EXPECT_TRUE(Poke(picker).empty());
}

// Floating windows on the headless display's stacking: raised over every
// window of the program that comes to the front (app feel) or over the
// windows of their subset only (subset feel); hidden, they stay behind.
TEST_F(ModalWindowTest, FloatingWindowsStayAboveTheirWindows)
{
  BWindow* first = Open("first", B_NORMAL_WINDOW_FEEL);
  BWindow* second = Open("second", B_NORMAL_WINDOW_FEEL);
  BWindow* palette = Open("palette", B_FLOATING_APP_WINDOW_FEEL);
  BWindow* tools = Open("tools", B_FLOATING_SUBSET_WINDOW_FEEL);
  ASSERT_TRUE(tools->Lock());
  EXPECT_EQ(tools->AddToSubset(second), B_OK);
  tools->Unlock();

  // Brings `window` to the front and waits until the floating windows
  // have handled what it asked of them.
  auto activate = [&](BWindow* window) {
    ASSERT_TRUE(window->Lock());
    window->Activate(true);
    window->Unlock();
    ASSERT_TRUE(SyncLooper(palette));
    ASSERT_TRUE(SyncLooper(tools));
  };

  activate(first);
  EXPECT_GT(Stack(palette), Stack(first));
  EXPECT_LT(Stack(tools), Stack(first));

  activate(second);
  EXPECT_GT(Stack(palette), Stack(second));
  EXPECT_GT(Stack(tools), Stack(second));

  activate(first);
  EXPECT_GT(Stack(palette), Stack(first));
  EXPECT_LT(Stack(tools), Stack(first));

  // A window shown later comes up under the palette too.
  BWindow* third = Open("third", B_NORMAL_WINDOW_FEEL);
  ASSERT_TRUE(SyncLooper(palette));
  EXPECT_GT(Stack(palette), Stack(third));

  // A hidden palette is left where it is.
  ASSERT_TRUE(palette->Lock());
  palette->Hide();
  palette->Unlock();
  activate(first);
  EXPECT_LT(Stack(palette), Stack(first));
}

// A window's feel changes while it is shown: a document that becomes a
// palette comes to the front and floats over the program's windows from
// then on; the display hears of each change; a window leaving the subset
// feels drops its subset; an unknown feel is refused.
TEST_F(ModalWindowTest, SetFeelTakesEffectAtOnce)
{
  BWindow* document = Open("document", B_NORMAL_WINDOW_FEEL);
  BWindow* palette = Open("palette", B_NORMAL_WINDOW_FEEL);
  BWindow* other = Open("other", B_NORMAL_WINDOW_FEEL);
  auto activate = [&](BWindow* window) {
    ASSERT_TRUE(window->Lock());
    window->Activate(true);
    window->Unlock();
    ASSERT_TRUE(SyncLooper(palette));
  };
  activate(document);
  ASSERT_LT(Stack(palette), Stack(document));

  ASSERT_TRUE(palette->Lock());
  EXPECT_EQ(B_OK, palette->SetFeel(B_FLOATING_APP_WINDOW_FEEL));
  EXPECT_EQ(B_FLOATING_APP_WINDOW_FEEL, palette->Feel());
  EXPECT_EQ(int32(B_FLOATING_APP_WINDOW_FEEL), palette->_DisplayWindow()->Feel());
  EXPECT_EQ(B_BAD_VALUE, palette->SetFeel(static_cast<window_feel>(42)));
  EXPECT_EQ(B_FLOATING_APP_WINDOW_FEEL, palette->Feel());
  palette->Unlock();
  EXPECT_GT(Stack(palette), Stack(document));
  activate(other);
  EXPECT_GT(Stack(palette), Stack(other));

  // Back to normal: it stays behind the window brought to the front.
  ASSERT_TRUE(palette->Lock());
  EXPECT_EQ(B_OK, palette->SetFeel(B_FLOATING_SUBSET_WINDOW_FEEL));
  EXPECT_EQ(B_OK, palette->AddToSubset(document));
  EXPECT_EQ(B_OK, palette->SetFeel(B_NORMAL_WINDOW_FEEL));
  EXPECT_EQ(int32(B_NORMAL_WINDOW_FEEL), palette->_DisplayWindow()->Feel());
  EXPECT_EQ(B_OK, palette->SetFeel(B_FLOATING_SUBSET_WINDOW_FEEL));
  // The old subset is gone: the document is no member any more.
  EXPECT_EQ(B_BAD_VALUE, palette->RemoveFromSubset(document));
  EXPECT_EQ(B_OK, palette->SetFeel(B_NORMAL_WINDOW_FEEL));
  palette->Unlock();
  activate(document);
  EXPECT_LT(Stack(palette), Stack(document));
}

}  // namespace
