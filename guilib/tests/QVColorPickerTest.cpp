// The colour picker window: pages kept in step, keyboard nudges, clipboard
// copy and paste, web-safe reading, target and shared value, the notice of
// the scratch pad, the palette's pages and colour-set files.
#include <gtest/gtest.h>

#include <string>

#include "EventInjector.h"
#include "InterfaceDefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Clipboard.h"
#include "DisplayWindow.h"
#include "Entry.h"
#include "File.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "QVAlphaPicker.h"
#include "QVCMYKPicker.h"
#include "QVColorPicker.h"
#include "QVColorPickerParts.h"
#include "QVColorSlider.h"
#include "QVDataSubscriber.h"
#include "QVFilePanel.h"
#include "QVHSVView.h"
#include "QVHSVWheel.h"
#include "QVRGBPicker.h"
#include "QVTabGroup.h"
#include "WindowFixture.h"

namespace {

// A peer of the picker's shared value that keeps what it last received.
class SharedColor : public QVDataSubscriber {
public:
  explicit SharedColor(const char* name) : QVDataSubscriber(name, 0) {}
  void DS_EventReceived(uint32 what) override
  {
    // The argument is a set of bits, so the raw-data bit is tested rather than compared; other
    // events are not counted.
    if (what & DS_RAW_DATA) fEvents++;
  }
  qv_color Value()
  {
    qv_color color;
    DS_RAWData(&color, sizeof(color));
    return color;
  }
  int fEvents = 0;
};

// Two loopers are at work: the picker's window and the one the catcher belongs to. The helpers
// lock or wait for the looper they touch, so a test can check results straight after calling them.
class QVColorPickerTest : public WindowFixture {
protected:
  QVColorPickerTest() : WindowFixture("colour-picker", "picker catcher", 'PSTE') {}

  // The catcher becomes the target before the picker is shown, so whatever the picker invokes is
  // counted by Sent. The wait lets the new window catch up before a test touches it.
  void SetUp() override
  {
    WindowFixture::SetUp();
    fPicker = new QVColorPicker("picker test colour", QV_COLOR_PICKER_SERVER);
    fPicker->SetTarget(&fCatcher, fLooper);
    fPicker->Show();
    ASSERT_TRUE(SyncLooper(fPicker));
  }

  // Quit needs the window locked and destroys it, so no Unlock follows. The picker goes before the
  // base fixture takes down the looper its target lives in.
  void TearDown() override
  {
    if (fPicker->Lock()) fPicker->Quit();
    WindowFixture::TearDown();
  }

  // Posts a command to the picker and waits until it was handled.
  void Command(uint32 code)
  {
    BMessage message(code);
    Post(&message);
  }
  // The wait makes the command's effects visible to the caller. A failed ASSERT leaves only this
  // helper; the test itself carries on.
  void Post(BMessage* message)
  {
    ASSERT_EQ(B_OK, BMessenger(fPicker).SendMessage(message));
    ASSERT_TRUE(SyncLooper(fPicker));
  }
  // Sets the colour directly under the window's lock. This sends nothing to the target, so tests
  // can set a starting colour without upsetting their message counts.
  void SetColor(qv_color color)
  {
    ASSERT_TRUE(fPicker->Lock());
    fPicker->SetColor(color);
    fPicker->Unlock();
  }
  qv_color Color()
  {
    EXPECT_TRUE(fPicker->Lock());
    const qv_color color = fPicker->Color();
    fPicker->Unlock();
    return color;
  }
  // Waits for the catcher's looper first, so a message still on its way is counted. The number
  // grows over the whole test and is never reset.
  size_t Sent()
  {
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }

  QVColorPicker* fPicker = nullptr;
};

TEST_F(QVColorPickerTest, StartsOpaqueBlackWithoutPublishingAndOnlyHidesWhenClosed)
{
  SharedColor peer("picker test colour");
  EXPECT_EQ(qv_color(0, 0, 0, 255), Color());
  EXPECT_EQ(0, peer.fEvents);
  ASSERT_TRUE(fPicker->Lock());
  // Refusing to quit keeps the window object alive while it hides itself, so fPicker stays valid
  // for the Show below and for TearDown.
  EXPECT_FALSE(fPicker->QuitRequested());
  EXPECT_TRUE(fPicker->IsHidden());
  fPicker->Show();
  fPicker->Unlock();
}

// The picker floats over the program's windows: a document window brought
// to the front leaves it on top. Its set panels float over every window.
TEST_F(QVColorPickerTest, FloatsOverTheProgramsWindowsAndItsSetPanelsOverAll)
{
  // Reads the stacking order and feel from the display window under the window's lock. A higher
  // order means nearer the front.
  auto stackAndFeel = [](BWindow* window, int64* stack, int32* shownFeel) {
    ASSERT_TRUE(window->Lock());
    *stack = window->_DisplayWindow()->StackOrder();
    *shownFeel = window->_DisplayWindow()->Feel();
    window->Unlock();
  };
  auto* document = new BWindow(BRect(0, 0, 99, 99), "document", B_TITLED_WINDOW_LOOK,
                               B_NORMAL_WINDOW_FEEL, 0);
  ASSERT_TRUE(document->Lock());
  document->Show();
  document->Activate(true);
  document->Unlock();
  ASSERT_TRUE(SyncLooper(document));
  // Both windows must have handled their showing and activation before the order is read, or the
  // comparison could see a stacking that is still changing.
  ASSERT_TRUE(SyncLooper(fPicker));

  int64 pickerStack = 0, documentStack = 0;
  int32 pickerFeel = -1, documentFeel = -1;
  stackAndFeel(fPicker, &pickerStack, &pickerFeel);
  stackAndFeel(document, &documentStack, &documentFeel);
  // The feel is checked twice, as the window reports it and as its display window holds it, since
  // the second is what goes with the stacking order.
  EXPECT_EQ(B_FLOATING_APP_WINDOW_FEEL, fPicker->Feel());
  EXPECT_EQ(int32(B_FLOATING_APP_WINDOW_FEEL), pickerFeel);
  EXPECT_EQ(int32(B_NORMAL_WINDOW_FEEL), documentFeel);
  EXPECT_GT(pickerStack, documentStack);

  for (BWindow* panel : {fPicker->SavePanel()->Window(), fPicker->LoadPanel()->Window()}) {
    ASSERT_NE(nullptr, panel);
    int64 stack = 0;
    int32 feel = -1;
    stackAndFeel(panel, &stack, &feel);
    EXPECT_EQ(B_FLOATING_ALL_WINDOW_FEEL, panel->Feel());
    EXPECT_EQ(int32(B_FLOATING_ALL_WINDOW_FEEL), feel);
  }
  ASSERT_TRUE(document->Lock());
  // Quit destroys the document window and its lock with it, so there is no Unlock.
  document->Quit();
}

TEST_F(QVColorPickerTest, KeyboardStepsKeepAlphaAndReportEvenWithoutChange)
{
  SharedColor peer("picker test colour");
  struct Case {
    qv_color start;
    uint32 code;
    qv_color result;
  };
  // Each step moves a channel by one and stops at the ends: 'DARK' turns (0, 5, 255) into (0, 4,
  // 254), and 'LIGH' turns it into (1, 6, 255). Red can't rise above 255 or fall below 0, and
  // alpha stays as it was.
  const Case cases[] = {{qv_color(0, 5, 255, 128), 'DARK', qv_color(0, 4, 254, 128)},
                        {qv_color(0, 5, 255, 128), 'LIGH', qv_color(1, 6, 255, 128)},
                        {qv_color(255, 9, 9, 7), 'REDU', qv_color(255, 9, 9, 7)},
                        {qv_color(0, 9, 9, 7), 'REDD', qv_color(0, 9, 9, 7)},
                        {qv_color(9, 9, 9, 7), 'GRNU', qv_color(9, 10, 9, 7)},
                        {qv_color(9, 9, 9, 7), 'BLUD', qv_color(9, 9, 8, 7)}};
  size_t sent = 0;
  for (const Case& c : cases) {
    SetColor(c.start);
    Command(c.code);
    EXPECT_EQ(c.result, Color());
    // Exactly one message per command, including the two rows where red is already at its limit
    // and the colour doesn't change.
    EXPECT_EQ(++sent, Sent());
    EXPECT_EQ(c.result, peer.Value());
  }
  // The message names the picker as its source.
  const BMessage last = fCatcher.Messages().back();
  void* source = nullptr;
  ASSERT_EQ(B_OK, last.FindPointer("Source", &source));
  EXPECT_EQ(static_cast<void*>(fPicker), source);
}

TEST_F(QVColorPickerTest, PagesFollowEachOther)
{
  SetColor(qv_color(10, 20, 30, 40));
  ASSERT_TRUE(fPicker->Lock());
  // Moving the slider and reporting the move are separate steps here: the value 1.0 stands for red
  // 255, and 'RSLD' then tells the page about it. The lock is needed because the page is called
  // from the test's thread.
  fPicker->RGBPicker()->Slider(0)->SetValue(1.0f);
  BMessage red('RSLD');
  // The picker hands its message to the window, which takes it in turn.
  fPicker->RGBPicker()->MessageReceived(&red);
  fPicker->Unlock();
  // The message the page hands on is handled in the window's own thread, which can only run once
  // the lock is released.
  ASSERT_TRUE(SyncLooper(fPicker));
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(qv_color(255, 20, 30, 40), fPicker->Color());
  EXPECT_EQ(255, fPicker->HSBRGBPicker()->Color().R());
  // The value is the largest channel over 255, here the new red: 255 / 255 = 1.
  EXPECT_EQ(1.0f, fPicker->HSVView()->Value());
  // The wheel's page changes only the alpha byte.
  fPicker->AlphaPicker(2)->SetColor(qv_color(1, 2, 3, 99));
  fPicker->Unlock();
  Command('ALP2');
  qv_color expected(255, 20, 30, 40);
  // The fourth byte is alpha. Writing it alone leaves the remaining bytes as the constructor set
  // them, so the comparison also covers them.
  reinterpret_cast<uint8*>(&expected)[3] = 99;
  EXPECT_EQ(expected, Color());

  ASSERT_TRUE(fPicker->Lock());
  fPicker->CMYKPicker()->SetColor(qv_color(0, 0, 0, 255, 0));
  fPicker->Unlock();
  Command('CMY0');
  // The three channels or-ed together are 0 only if each one is 0. Alpha is still the 99 taken
  // from the wheel's page, as the CMYK page changes only the colour.
  EXPECT_EQ(0, Color().R() | Color().G() | Color().B());
  EXPECT_EQ(99, Color().A());
  // One message each for the red slider, the alpha change and the CMYK change.
  EXPECT_EQ(3u, Sent());
}

TEST_F(QVColorPickerTest, WebSafeRoundsOnlyWhatIsRead)
{
  SharedColor peer("picker test colour");
  SetColor(qv_color(26, 127, 229, 10));
  ASSERT_TRUE(fPicker->Lock());
  fPicker->SetWebSafe(true);
  // Channels round to the nearest multiple of 51: 26 goes to 51, 127 to 102 and 229 to 204, and
  // alpha reads as 255. The pages keep the exact 26 and 10.
  EXPECT_EQ(qv_color(51, 102, 204, 255), fPicker->Color());
  EXPECT_EQ(26, fPicker->RGBPicker()->Color().R());
  EXPECT_EQ(10, fPicker->AlphaPicker(0)->Color().A());
  fPicker->Unlock();
  Command('WEBS');
  // Peers get the rounded colour, not the exact one held by the pages.
  EXPECT_EQ(qv_color(51, 102, 204, 255), peer.Value());
}

TEST_F(QVColorPickerTest, CopyPutsTheDragItemsOnTheClipboardAndPasteReadsThemBack)
{
  SetColor(qv_color(255, 128, 0, 77));
  Command('COPY');
  ASSERT_TRUE(be_clipboard->Lock());
  BMessage* data = be_clipboard->Data();
  const void* text = nullptr;
  ssize_t size = 0;
  ASSERT_EQ(B_OK, data->FindData("text/plain", B_MIME_TYPE, &text, &size));
  // 255, 128 and 0 become ff, 80 and 00. The text has no place for alpha, and its size of 7 leaves
  // out a terminating zero.
  EXPECT_EQ(std::string("#ff8000"), std::string(static_cast<const char*>(text), size_t(size)));
  const char* names[] = {"color", "RGBColor", "RGBACMYK Color"};
  const ssize_t sizes[] = {4, 4, 8};
  // Two names carry the same four-byte rgb_color form, and the third the eight-byte colour with
  // its ink bytes.
  for (int i = 0; i < 3; i++) {
    const void* item = nullptr;
    ASSERT_EQ(B_OK, data->FindData(names[i], i < 2 ? B_RGB_COLOR_TYPE : 'QVRC', &item, &size));
    EXPECT_EQ(sizes[i], size) << names[i];
  }
  be_clipboard->Unlock();

  // Another colour is set first, so that only a working paste can bring the copied one back, alpha
  // 77 included.
  SetColor(qv_color(1, 1, 1, 1));
  Command('PAST');
  EXPECT_EQ(qv_color(255, 128, 0, 77), Color());

  // Another program's clipboard holding only "RGBColor".
  ASSERT_TRUE(be_clipboard->Lock());
  // Clearing removes the eight-byte item left by the copy; otherwise the paste could take that one
  // instead of "RGBColor".
  be_clipboard->Clear();
  const rgb_color other = {0, 64, 255, 200};
  be_clipboard->Data()->AddData("RGBColor", B_RGB_COLOR_TYPE, &other, sizeof(other));
  be_clipboard->Commit();
  be_clipboard->Unlock();
  Command('PAST');
  EXPECT_EQ(qv_color(0, 64, 255, 200), Color());
}

TEST_F(QVColorPickerTest, EscapeClosesThePickerButNotWithAModifier)
{
  ASSERT_TRUE(fPicker->Lock());
  // A BWindow counts its Show and Hide calls, so an extra Show on a visible window would keep a
  // single Hide from hiding it.
  if (fPicker->IsHidden()) fPicker->Show();
  fPicker->Unlock();
  EventInjector input(fPicker);
  ASSERT_EQ(B_OK, input.PressKey(std::string(1, B_ESCAPE), B_SHIFT_KEY));
  // The key travels through the window's queue, so its effect is checked only after the injector
  // has synced.
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_FALSE(fPicker->IsHidden());
  fPicker->Unlock();
  ASSERT_EQ(B_OK, input.PressKey(std::string(1, B_ESCAPE)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_TRUE(fPicker->IsHidden());
  fPicker->Unlock();
}

TEST_F(QVColorPickerTest, TabsCycleBothWays)
{
  ASSERT_TRUE(fPicker->Lock());
  // Page 5 is the last of six, so the next one is 0, and going back from 0 leads to 5 again.
  fPicker->TabGroup()->Select(5);
  fPicker->Unlock();
  Command('NEXT');
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(0, fPicker->TabGroup()->CurrentSelection());
  fPicker->Unlock();
  Command('PREV');
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(5, fPicker->TabGroup()->CurrentSelection());
  fPicker->Unlock();
}

TEST_F(QVColorPickerTest, SharedValueFromAPeerSetsTheColourWithoutEcho)
{
  SharedColor peer("picker test colour");
  const qv_color blue(0, 0, 255, 255);
  // The picker takes the value during this call, with no message to wait for. The peer gets no
  // event back, and the target is not invoked either.
  peer.DS_SetRAWData(&blue, sizeof(blue), true);
  EXPECT_EQ(blue, Color());
  EXPECT_EQ(0, peer.fEvents);
  // A raw value of another size is no colour.
  const uint32 word = 0x11223344;
  // Four bytes, where a colour has eight, so the picker keeps blue.
  peer.DS_SetRAWData(&word, sizeof(word), true);
  EXPECT_EQ(blue, Color());
  EXPECT_EQ(0u, Sent());
}

TEST_F(QVColorPickerTest, NoticeTakesOnlyALiveSubscriberPostedFromThisProgram)
{
  const qv_color green(0, 255, 0, 255);
  BMessage notice(QV_COLOR_PICKER_SELECT);
  notice.AddPointer("Subscriber", &fCatcher);
  notice.AddData("Color", 'QVRC', &green, sizeof(green), true, 1);
  Post(&notice);
  // The catcher never registered: the colour is taken, the target stays.
  EXPECT_EQ(green, Color());
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(&fCatcher, fPicker->Target(nullptr));
  fPicker->Unlock();

  // Once registered, the catcher may be named in a notice. The second notice carries no "Color",
  // so the picker stays green.
  QVColorPicker::RegisterSubscriber(&fCatcher);
  BMessage forget('QVCU');
  Post(&forget);
  BMessage named(QV_COLOR_PICKER_SELECT);
  named.AddPointer("Subscriber", &fCatcher);
  Post(&named);
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(&fCatcher, fPicker->Target(nullptr));
  fPicker->Unlock();
  // Taken off the register before the fixture's catcher goes away, so no later notice can name a
  // handler that is gone.
  QVColorPicker::UnregisterSubscriber(&fCatcher);
  EXPECT_EQ(green, Color());
}

// Pads in another window name themselves in turn; each invocation after a
// notice goes to the pad named last, never to a target reached before.
TEST_F(QVColorPickerTest, InvocationsFollowTheHandlerNamedLast)
{
  // Two more catchers on a looper of their own stand for pads in another window.
  MessageCatcher first('PSTE');
  MessageCatcher second('PSTE');
  BLooper* pads = new BLooper("picker pads");
  pads->AddHandler(&first);
  pads->AddHandler(&second);
  pads->Run();
  QVColorPicker::RegisterSubscriber(&first);
  QVColorPicker::RegisterSubscriber(&second);
  auto name = [&](MessageCatcher* pad) {
    BMessage notice(QV_COLOR_PICKER_SELECT);
    notice.AddBool("Show", true);
    notice.AddPointer("Subscriber", pad);
    Post(&notice);
  };
  // Waits for both loopers, then gives the totals in the order original target, first, second.
  auto counts = [&] {
    SyncLooper(pads);
    return std::vector<size_t>{Sent(), first.Messages().size(), second.Messages().size()};
  };

  // The totals add up, so each command must raise exactly one number by one: 1,0,0, then 1,1,0,
  // then 1,1,1, then 1,2,1. Naming a pad sends nothing by itself.
  Command('REDU');
  EXPECT_EQ((std::vector<size_t>{1, 0, 0}), counts());
  name(&first);
  Command('REDU');
  EXPECT_EQ((std::vector<size_t>{1, 1, 0}), counts());
  name(&second);
  Command('LIGH');
  EXPECT_EQ((std::vector<size_t>{1, 1, 1}), counts());
  name(&first);
  Command('DARK');
  EXPECT_EQ((std::vector<size_t>{1, 2, 1}), counts());
  ASSERT_TRUE(fPicker->Lock());
  EXPECT_EQ(&first, fPicker->Target(nullptr));
  // A target given afterwards with its looper wins over the notices.
  fPicker->SetTarget(&fCatcher, fLooper);
  fPicker->Unlock();
  Command('REDU');
  EXPECT_EQ((std::vector<size_t>{2, 2, 1}), counts());

  QVColorPicker::UnregisterSubscriber(&first);
  QVColorPicker::UnregisterSubscriber(&second);
  ASSERT_TRUE(pads->Lock());
  // The catchers live on the test's stack, so they leave the looper while it is locked and before
  // Quit ends it.
  pads->RemoveHandler(&first);
  pads->RemoveHandler(&second);
  pads->Quit();
}

TEST_F(QVColorPickerTest, PadPagesWrapAndTheNumberFollows)
{
  BMessage up('SCUP');
  ASSERT_TRUE(fPicker->Lock());
  fPicker->ScratchPad()->MessageReceived(&up);
  EXPECT_EQ(15u, fPicker->ScratchPad()->CurrentPage());
  fPicker->Unlock();
  ASSERT_TRUE(SyncLooper(fPicker));
  ASSERT_TRUE(fPicker->Lock());
  // Pages count from 0 and the shown number from 1, so page 15 shows as 16. The number changes
  // only after the window has run, hence the unlock and wait above.
  EXPECT_EQ(16, fPicker->PageNumber()->pageNumber);
  BMessage down('SCDN');
  fPicker->ScratchPad()->MessageReceived(&down);
  EXPECT_EQ(0u, fPicker->ScratchPad()->CurrentPage());
  // Down on the last row of the last page wraps to page 0.
  const char downKey[] = {31, 0};
  // Each press moves down one row of 16 colours, so 63 presses reach 63 * 16 = 1008, the start of
  // the last row. The next press wraps to 0.
  for (int i = 0; i < 63; i++) fPicker->ScratchPad()->KeyDown(downKey, 0, 0);
  EXPECT_EQ(1008u, fPicker->ScratchPad()->CurrentIndex());
  fPicker->ScratchPad()->KeyDown(downKey, 0, 0);
  EXPECT_EQ(0u, fPicker->ScratchPad()->CurrentIndex());
  fPicker->Unlock();
  // Turning pages and moving the selection invoke nothing.
  EXPECT_EQ(0u, Sent());
}

// Saves and loads sets with the messages a file panel would send: a folder and a name for saving,
// a file reference for loading.
class QVColorPickerSetTest : public QVColorPickerTest {
protected:
  entry_ref Ref(const char* path)
  {
    entry_ref ref;
    EXPECT_EQ(B_OK, BEntry(path).GetRef(&ref));
    return ref;
  }
  void Save(const char* name)
  {
    BMessage save('PSAV');
    // The folder has to exist by now, so a test makes it before saving.
    const entry_ref folder = Ref("/boot/home");
    save.AddRef("directory", &folder);
    save.AddString("name", name);
    Post(&save);
  }
  void Load(const char* path)
  {
    BMessage load('PLOA');
    const entry_ref file = Ref(path);
    load.AddRef("refs", &file);
    Post(&load);
  }
  qv_color PadColor(int32 index)
  {
    EXPECT_TRUE(fPicker->Lock());
    const qv_color color = fPicker->ScratchPad()->ColorAt(index);
    fPicker->Unlock();
    return color;
  }
};

TEST_F(QVColorPickerSetTest, SavedSetsLoadBackAndForeignFilesChangeNothing)
{
  fScratch.MakeFolders("/boot/home");
  Save("set");
  // Change the palette, then load the saved one back.
  ASSERT_TRUE(fPicker->Lock());
  // Overwrites the selected first entry, so the grey found there after loading must come from the
  // file.
  fPicker->ScratchPad()->SetColor(qv_color(1, 2, 3, 4));
  fPicker->Unlock();
  Load("/boot/home/set");
  SyncLooper(fPicker);
  EXPECT_EQ(qv_color(0xCC, 0xCC, 0xCC, 255), PadColor(0));
  EXPECT_EQ(qv_color(0xCC, 0xCC, 0xCC, 255), Color());
  const size_t afterLoad = Sent();
  // Loading makes the selected entry the picker's colour and invokes the target once; the SetColor
  // calls add nothing.
  EXPECT_EQ(1u, afterLoad);

  // A foreign file and an empty one: nothing changes, nothing is sent.
  {
    // The inner block closes both files before they are loaded. The 16 bytes are the text without
    // its terminating zero.
    BFile foreign("/boot/home/foreign", B_WRITE_ONLY | B_CREATE_FILE);
    foreign.Write("not a colour set", 16);
    BFile empty("/boot/home/empty", B_WRITE_ONLY | B_CREATE_FILE);
  }
  SetColor(qv_color(9, 9, 9, 9));
  Load("/boot/home/foreign");
  AlertScript alerts;
  // The alert is expected only for the empty file; the foreign one is loaded before the script
  // exists.
  alerts.Expect("File is empty!");
  Load("/boot/home/empty");
  SyncLooper(fPicker);
  EXPECT_EQ(qv_color(9, 9, 9, 9), Color());
  EXPECT_EQ(afterLoad, Sent());
}

}  // namespace
