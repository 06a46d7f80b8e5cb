// Controls driven by injected mouse and keys on the headless display:
// buttons and the default button, check boxes and radio groups, keyboard
// navigation with Tab, and the text control's messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "EventInjector.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "ShownWindowTest.h"
#include "RadioButton.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"
#include "Window.h"

namespace {

enum : uint32 {
  kOk = 'okay',
  kCancel = 'cncl',
  kCheck = 'chck',
  kRadio = 'rdio',
  kName = 'name',
  kNameEdited = 'nmed'
};

BPoint Center(BView* view) {
  BRect frame = view->Frame();
  BPoint center((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  return view->Parent() != nullptr ? view->Parent()->ConvertToParent(center) : center;
}

class ControlTest : public ShownWindowTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(100, 100, 419, 299), "Controls", B_TITLED_WINDOW, 0);
    fPanel = new BView(BRect(0, 0, 319, 199), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
    fPanel->SetViewColor(ui_panel_color());
    fName = new BTextControl(BRect(10, 10, 200, 30), "name", "Name:", "start",
                             new BMessage(kName));
    fName->SetModificationMessage(new BMessage(kNameEdited));
    fCheck = new BCheckBox(BRect(10, 40, 120, 58), "check", "Binary", new BMessage(kCheck));
    for (int i = 0; i < 3; i++) {
      std::string label = "Choice " + std::to_string(i);
      fRadios[i] = new BRadioButton(BRect(10, 65 + 20.0f * i, 120, 82 + 20.0f * i), label.c_str(),
                                    label.c_str(), new BMessage(kRadio));
    }
    fCancel = new BButton(BRect(150, 150, 220, 175), "cancel", "Cancel", new BMessage(kCancel));
    fOk = new BButton(BRect(235, 150, 305, 175), "ok", "OK", new BMessage(kOk));
    fPanel->AddChild(fName);
    fPanel->AddChild(fCheck);
    for (BRadioButton* radio : fRadios) fPanel->AddChild(radio);
    fPanel->AddChild(fCancel);
    fPanel->AddChild(fOk);
    fWindow->AddChild(fPanel);
    fWindow->AddHandler(&fCatcher);
    for (BControl* control :
         std::vector<BControl*>{fName, fCheck, fRadios[0], fRadios[1], fRadios[2], fCancel, fOk})
      control->SetTarget(&fCatcher);
    ASSERT_TRUE(ShowWindow());
  }


  // The controls post to the catcher in their own window, behind the
  // events that made them send: two rounds bring everything in.
  std::vector<uint32> Sent() {
    EXPECT_TRUE(fInput->Sync());
    EXPECT_TRUE(fInput->Sync());
    return fCatcher.Whats();
  }

  BView* Focus() {
    BView* focus = nullptr;
    if (fWindow->Lock()) {
      focus = fWindow->CurrentFocus();
      fWindow->Unlock();
    }
    return focus;
  }

  BView* fPanel = nullptr;
  BTextControl* fName = nullptr;
  BCheckBox* fCheck = nullptr;
  BRadioButton* fRadios[3] = {};
  BButton* fCancel = nullptr;
  BButton* fOk = nullptr;
};

TEST_F(ControlTest, ButtonInvokesOnlyWhenReleasedOverIt) {
  fInput->Click(Center(fCancel));
  // Pressed, then released outside: nothing is sent, and the button is up.
  fInput->MouseDown(Center(fOk));
  fInput->MouseMoved(BPoint(5, 190), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(BPoint(5, 190));
  EXPECT_EQ(Sent(), std::vector<uint32>{kCancel});
  EXPECT_EQ(fOk->Value(), B_CONTROL_OFF);

  std::vector<BMessage> messages = fCatcher.Messages();
  ASSERT_EQ(messages.size(), 1u);
  void* source = nullptr;
  EXPECT_EQ(messages[0].FindPointer("source", &source), B_OK);
  EXPECT_EQ(source, fCancel);
  EXPECT_TRUE(messages[0].HasInt64("when"));

  // A disabled button ignores the mouse.
  ASSERT_TRUE(fWindow->Lock());
  fCancel->SetEnabled(false);
  fWindow->Unlock();
  fInput->Click(Center(fCancel));
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ControlTest, DefaultButtonAnswersEnterUnlessTheFocusTakesIt) {
  ASSERT_TRUE(fWindow->Lock());
  BRect before = fOk->Frame();
  fOk->MakeDefault(true);
  EXPECT_EQ(fWindow->DefaultButton(), fOk);
  EXPECT_TRUE(fOk->IsDefault());
  // The heavier frame grows around the face, which stays in place.
  EXPECT_LT(fOk->Frame().left, before.left);
  EXPECT_GT(fOk->Frame().right, before.right);
  fCancel->MakeDefault(true);
  EXPECT_FALSE(fOk->IsDefault());
  EXPECT_EQ(fOk->Frame(), before);
  fOk->MakeDefault(true);
  fWindow->Unlock();

  // Nothing focused: Enter presses the default button.
  fInput->PressKey("\n");
  EXPECT_EQ(Sent(), std::vector<uint32>{kOk});

  // In the one-line field Enter first commits the field, then presses the
  // default button.
  ASSERT_TRUE(fWindow->Lock());
  fName->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey("\n");
  EXPECT_EQ(Sent(), (std::vector<uint32>{kOk, kName, kOk}));

  // A focused button takes Enter for itself.
  ASSERT_TRUE(fWindow->Lock());
  fCancel->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey("\n");
  EXPECT_EQ(Sent(), (std::vector<uint32>{kOk, kName, kOk, kCancel}));

  // A multi-line text view keeps Enter as a new line.
  ASSERT_TRUE(fWindow->Lock());
  auto* editor = new BTextView(BRect(130, 40, 300, 120), "editor", BRect(2, 2, 166, 76),
                               B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
  fPanel->AddChild(editor);
  editor->MakeFocus(true);
  fWindow->Unlock();
  fInput->Type("a\nb");
  EXPECT_EQ(Sent().size(), 4u);
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_STREQ(editor->Text(), "a\nb");

  // A text view one line high is a field: Enter presses the default
  // button and breaks no line in it.
  auto* field = new BTextView(BRect(130, 130, 300, 146), "field", BRect(2, 2, 166, 14),
                              B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
  fPanel->AddChild(field);
  field->MakeFocus(true);
  fWindow->Unlock();
  fInput->Type("c\n");
  EXPECT_EQ(Sent(), (std::vector<uint32>{kOk, kName, kOk, kCancel, kOk}));
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_STREQ(field->Text(), "c");
  fWindow->Unlock();
}

TEST_F(ControlTest, CheckBoxTurnsOverAndRadioButtonsKeepOneOn) {
  fInput->Click(Center(fCheck));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(fCheck->Value(), B_CONTROL_ON);
  fInput->Click(Center(fCheck));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(fCheck->Value(), B_CONTROL_OFF);

  // Each click on a radio button turns it on and the others off; clicking
  // the one that is on changes nothing and sends nothing.
  struct Step {
    int click;
    int32 values[3];
  } steps[] = {{1, {0, 1, 0}}, {2, {0, 0, 1}}, {2, {0, 0, 1}}, {0, {1, 0, 0}}};
  for (const Step& step : steps) {
    fInput->Click(Center(fRadios[step.click]));
    ASSERT_TRUE(fInput->Sync());
    for (int i = 0; i < 3; i++) EXPECT_EQ(fRadios[i]->Value(), step.values[i]) << step.click;
  }
  EXPECT_EQ(Sent(), (std::vector<uint32>{kCheck, kCheck, kRadio, kRadio, kRadio}));
  std::vector<BMessage> messages = fCatcher.Messages();
  int32 value = -1;
  EXPECT_EQ(messages[0].FindInt32("be:value", &value), B_OK);
  EXPECT_EQ(value, B_CONTROL_ON);

  // Space operates the focused control.
  ASSERT_TRUE(fWindow->Lock());
  fCheck->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey(" ");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(fCheck->Value(), B_CONTROL_ON);
}

TEST_F(ControlTest, TabMovesTheKeysInTreeOrderSkippingDisabledControls) {
  ASSERT_TRUE(fWindow->Lock());
  fRadios[1]->SetEnabled(false);
  fWindow->Unlock();
  std::vector<BView*> expected = {fName->TextView(), fCheck, fRadios[0], fRadios[2],
                                  fCancel, fOk, fName->TextView()};
  for (BView* view : expected) {
    fInput->PressKey("\t");
    ASSERT_TRUE(fInput->Sync());
    EXPECT_EQ(Focus(), view) << view->Name();
  }
  // Shift+Tab goes back.
  fInput->PressKey("\t", B_SHIFT_KEY);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fOk);
  fInput->PressKey("\t", B_SHIFT_KEY);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fCancel);

  // The focused control carries the keyboard-navigation mark.
  ASSERT_TRUE(fWindow->Lock());
  fWindow->Activate(true);
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  BRect frame = fCancel->Frame();
  rgb_color edge = PixelProbe::WindowPixel(fWindow, static_cast<int32>(frame.left + 10),
                                           static_cast<int32>(frame.top));
  EXPECT_TRUE(PixelProbe::SameColor(edge, keyboard_navigation_color()));
}

// The keyboard-navigation mark of a text control whose field has the keys
// comes and goes with its window's activation, as the window's other
// controls' marks do: a window shown and only then given the keys (a
// prompt, once the window manager activates it) shows the mark.
TEST_F(ControlTest, AFocusedFieldsMarkFollowsItsWindowsActivation) {
  BPoint edge;
  ASSERT_TRUE(fWindow->Lock());
  fWindow->Activate(false);
  fName->TextView()->MakeFocus(true);
  BRect field = fName->TextView()->Frame().InsetByCopy(-2, -2);
  edge = fName->Frame().LeftTop() + BPoint(field.left + 10, field.top);
  fWindow->Unlock();
  auto marked = [&] {
    EXPECT_TRUE(fInput->Sync());
    return PixelProbe::SameColor(PixelProbe::WindowPixel(fWindow, static_cast<int32>(edge.x),
                                                         static_cast<int32>(edge.y)),
                                 keyboard_navigation_color());
  };
  EXPECT_FALSE(marked()) << "marked in an inactive window";
  // The window comes and goes as the display reports it, as when the
  // window manager gives the keys to it and takes them to another window.
  for (bool active : {true, false, true}) {
    BMessage activated(B_WINDOW_ACTIVATED);
    activated.AddBool("active", active);
    ASSERT_EQ(B_OK, fWindow->PostMessage(&activated));
    EXPECT_EQ(active, marked()) << (active ? "after activation" : "after deactivation");
  }
}

// A field that takes Tab itself and gives up the focus without handing it
// on, as a program's own field may do.
class DroppingField : public BView {
public:
  explicit DroppingField(BRect frame)
      : BView(frame, "dropping", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE) {}
  void KeyDown(const char* bytes, int32 numBytes) override {
    if (numBytes == 1 && bytes[0] == B_TAB) {
      MakeFocus(false);
      return;
    }
    BView::KeyDown(bytes, numBytes);
  }
};

TEST_F(ControlTest, TabGoesOnFromAViewThatDroppedTheFocus) {
  auto* dropping = new DroppingField(BRect(300, 150, 310, 160));
  ASSERT_TRUE(fWindow->Lock());
  fPanel->AddChild(dropping);
  fCheck->MakeFocus(true);
  fWindow->Unlock();
  // Forward: from the check box to the field, then on past it to the
  // first control again (the field is the last in the tree).
  for (BView* view : std::vector<BView*>{fRadios[0], fRadios[1], fRadios[2], fCancel, fOk,
                                         dropping, fName->TextView()}) {
    fInput->PressKey("\t");
    ASSERT_TRUE(fInput->Sync());
    EXPECT_EQ(Focus(), view) << view->Name();
  }
  // Backward out of the field.
  ASSERT_TRUE(fWindow->Lock());
  dropping->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey("\t", B_SHIFT_KEY);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fOk);
}

TEST_F(ControlTest, CtrlTabLeavesATextOfSeveralLinesWhereTabIsTyped) {
  auto* notes = new BTextView(BRect(130, 40, 300, 120), "notes", BRect(2, 2, 166, 76),
                              B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
  ASSERT_TRUE(fWindow->Lock());
  fPanel->AddChild(notes);
  notes->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey("\t");
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), notes);
  fInput->PressKey("\t", B_CONTROL_KEY);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fName->TextView());
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_STREQ(notes->Text(), "\t");
  notes->MakeFocus(true);
  fWindow->Unlock();
  fInput->PressKey("\t", B_CONTROL_KEY | B_SHIFT_KEY);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fOk);
}

TEST_F(ControlTest, TextControlSendsModificationsAndCommitsOnEnterOrLeaving) {
  fInput->Click(Center(fName));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Focus(), fName->TextView());
  ASSERT_TRUE(fWindow->Lock());
  fName->TextView()->SelectAll();
  fWindow->Unlock();
  fInput->Type("ab");
  EXPECT_EQ(Sent(), (std::vector<uint32>{kNameEdited, kNameEdited, kNameEdited}));
  EXPECT_STREQ(fName->Text(), "ab");

  // Leaving the changed field commits it once; leaving it unchanged does not.
  fInput->PressKey("\t");
  fInput->PressKey("\t", B_SHIFT_KEY);
  fInput->PressKey("\t");
  std::vector<uint32> sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), kName), 1);

  // A pasted line break stays out of the one-line field.
  ASSERT_TRUE(fWindow->Lock());
  fName->SetText("one");
  fName->TextView()->Insert(3, "\ntwo", 4);
  EXPECT_STREQ(fName->Text(), "one two");
  fWindow->Unlock();
}

TEST_F(ControlTest, StringViewAndLabelsDrawOnThePanel) {
  ASSERT_TRUE(fWindow->Lock());
  auto* status = new BStringView(BRect(130, 100, 300, 115), "status", "Connected");
  fPanel->AddChild(status);
  status->SetAlignment(B_ALIGN_RIGHT);
  EXPECT_STREQ(status->Text(), "Connected");
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  // Text appears at the right end only, on the panel colour.
  int dark_left = 0, dark_right = 0;
  for (int32 y = 100; y <= 115; y++) {
    for (int32 x = 130; x <= 300; x++) {
      rgb_color c = PixelProbe::WindowPixel(fWindow, x, y);
      if (c.red < 100) (x < 215 ? dark_left : dark_right)++;
    }
  }
  EXPECT_EQ(dark_left, 0);
  EXPECT_GT(dark_right, 10);
  rgb_color background = PixelProbe::WindowPixel(fWindow, 131, 101);
  EXPECT_TRUE(PixelProbe::SameColor(background, ui_panel_color()));
}

TEST_F(ControlTest, BoxDrawsAnEtchedFrameBrokenByItsLabel) {
  ASSERT_TRUE(fWindow->Lock());
  auto* box = new BBox(BRect(130, 30, 300, 140), "box");
  box->SetLabel("Transfer");
  fPanel->AddChild(box);
  BRect inner = box->InnerFrame();
  EXPECT_GT(inner.top, 8);
  auto* mode = new BCheckBox(BRect(0, 0, 80, 16), "mode", "Passive", nullptr);
  box->SetLabel(mode);
  EXPECT_EQ(box->LabelView(), mode);
  EXPECT_EQ(box->Label(), nullptr);
  EXPECT_EQ(mode->Parent(), box);
  box->SetLabel("Transfer");
  EXPECT_EQ(box->LabelView(), nullptr);
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());
  // The bottom edge is etched: a dark line above a light one, on the panel.
  rgb_color dark = PixelProbe::WindowPixel(fWindow, 200, 139);
  rgb_color light = PixelProbe::WindowPixel(fWindow, 200, 140);
  EXPECT_LT(dark.red, 180);
  EXPECT_EQ(light.red, 255);
  // The label cuts the top edge: no frame line behind its text.
  int32 top = static_cast<int32>(box->Frame().top + 6);
  int frameDark = 0;
  for (int32 x = 145; x < 190; x++)
    if (PixelProbe::WindowPixel(fWindow, x, top).red < 100) frameDark++;
  EXPECT_LT(frameDark, 40);
}

}  // namespace
