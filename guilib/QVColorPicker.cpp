// The colour picker window: its gadget tree and shortcut keys, its target,
// message and shared value, and the commands that keep its pages in step.
#include "QVColorPicker.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Directory.h"
#include "FilePanel.h"
#include "MessageFilter.h"
#include "QVAlphaPicker.h"
#include "QVCMYKPicker.h"
#include "QVCheckBox.h"
#include "QVColorPickerParts.h"
#include "QVContainer.h"
#include "QVDataRegistry.h"
#include "QVFilePanel.h"
#include "QVHSVPicker.h"
#include "QVHSVView.h"
#include "QVLabel.h"
#include "QVRGBPicker.h"
#include "QVSeparator.h"
#include "QVTabGroup.h"
#include "Screen.h"
#include "Window.h"
#include "private/QVColorBytes.h"
#include "private/QVColorDrag.h"
#include "private/QVColorSet.h"
#include "private/QVPlacement.h"

using namespace tessaline_detail;

// WindowClosed reads this from the thread of whichever window is closing, and does nothing while
// it is null.
QVColorPicker* qv_color_picker = nullptr;

namespace {

// The scratch pad archives its colours under this same string, and LoadSet looks them up by it.
// Both must change together, or a saved set could not be read back.
const char kItemName[] = "reservoir";
// A toolkit window hid or quit ("window"): see WindowClosed.
constexpr uint32 kServedClosed = 'QVSC';

std::mutex gSubscribersLock;
// The set is made on first use and never freed, so a handler that unregisters while the program's
// static objects are being destroyed still finds it. Hold gSubscribersLock for as long as the
// returned reference is used.
std::set<const BHandler*>& Subscribers()
{
  static auto* subscribers = new std::set<const BHandler*>;
  return *subscribers;
}

// The filter reads this on a window's thread while SetCommandKeyHandler may be storing another
// value, hence the atomic. Null lets every key through.
std::atomic<QVColorPicker::CommandKeyHandler> gCommandKeyHandler{nullptr};

// Offers each key to the program's handler before the gadgets' shortcuts
// and the focused gadget see it; added before the window's container so
// that it runs first.
class CommandKeyFilter : public BMessageFilter {
public:
  CommandKeyFilter() : BMessageFilter(B_KEY_DOWN) {}

  filter_result Filter(BMessage* message, BHandler**) override
  {
    // The handler is loaded once, so the null test and the call see the same pointer even if it is
    // replaced in between. A handler that returns true consumes the key: the message is skipped
    // and no shortcut or gadget sees it.
    const QVColorPicker::CommandKeyHandler handler = gCommandKeyHandler.load();
    auto* window = dynamic_cast<BWindow*>(Looper());
    return handler != nullptr && window != nullptr && handler(window, message) ? B_SKIP_MESSAGE
                                                                               : B_DISPATCH_MESSAGE;
  }
};

// The pointer is only compared with the registered addresses and never dereferenced, so a value
// read out of a message can be tested even when its handler no longer exists.
bool IsSubscriber(const void* handler)
{
  std::lock_guard<std::mutex> guard(gSubscribersLock);
  return Subscribers().count(static_cast<const BHandler*>(handler)) != 0;
}

struct ShortCut {
  const char* keys;
  uint32 modifiers;
  uint32 code;
};
// Letters whose two cases do the same thing are listed twice with 0x2. For r, g and b the capital
// carries 0x3 and steps the other way: "r" sends REDU, which adds one to red, and "R" sends REDD,
// which takes one away. Cutting with "x" sends COPY as "c" does, so it leaves the picker's colour
// alone.
const ShortCut kShortCuts[] = {
    {"d", 0x2, 'DARK'}, {"D", 0x2, 'DARK'}, {"l", 0x2, 'LIGH'}, {"L", 0x2, 'LIGH'},
    {"r", 0x2, 'REDU'}, {"R", 0x3, 'REDD'}, {"g", 0x2, 'GRNU'}, {"G", 0x3, 'GRND'},
    {"b", 0x2, 'BLUU'}, {"B", 0x3, 'BLUD'}, {"c", 0x2, 'COPY'}, {"C", 0x2, 'COPY'},
    {"x", 0x2, 'COPY'}, {"X", 0x2, 'COPY'}, {"v", 0x2, 'PAST'}, {"V", 0x2, 'PAST'},
    {"n", 0x2, 'NEXT'}, {"N", 0x2, 'NEXT'}, {"p", 0x2, 'PREV'}, {"P", 0x2, 'PREV'},
};

// A page of the tab group: a vertical group with its label.
QVControl* MakePage(const char* label, bool follow)
{
  auto* page = new QVControl(nullptr, 0);
  page->SetLabel(label, true);
  page->SetSpace(1);
  page->SetOrientation(1);
  if (follow) page->SetFollowMode(0);
  return page;
}

template <class Gadget>
Gadget* Aligned(Gadget* gadget)
{
  gadget->SetAlignment(2);
  return gadget;
}

// The panel is given the picker as its messenger and PSAV or PLOA as its message. MessageReceived
// passes those codes to SaveSet and LoadSet, so they must stay the same in both places.
QVFilePanel* MakePanel(bool save, BWindow* window)
{
  BMessenger messenger(window);
  BMessage message(save ? 'PSAV' : 'PLOA');
  auto* panel = new QVFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, &messenger, nullptr, 0, true,
                                &message, nullptr, false, true);
  panel->RealPanel()->SetButtonLabel(B_CANCEL_BUTTON, "Cancel");
  panel->RealPanel()->SetButtonLabel(B_DEFAULT_BUTTON, save ? "Save Set" : "Load Set");
  ShapeSetPanel(panel->Window(), save ? "ColorPicker: Save Set" : "ColorPicker: Load Set");
  return panel;
}

}  // namespace

QVColorPickerControl::QVColorPickerControl() : QVControl(nullptr, 0)
{
  SetBorder(QVRect<int32>(4, 4, 4, 4));
  SetFrameType(QV_FRAME_NONE);
}

// The order matters: UpdateChannels and RefreshColorField use the gadgets without testing for
// null, so BuildPages has to come before them. The picker starts as opaque black.
QVColorPicker::QVColorPicker(const char* name, uint32 mode)
    : QVWindow(QVRect<int32>(100, 100, 300, 300), "Color", B_FLOATING_WINDOW_LOOK,
               B_FLOATING_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, 0),
      QVDataSubscriber(name, mode),
      fTarget('PSTE'),
      fColor(0, 0, 0, 255)
{
  AddCommonFilter(new CommandKeyFilter);
  // These two calls are made for what they create, not for what they return. OpenedFrom reads
  // fSavePanel and fLoadPanel directly, and can set the feel only of panels that already exist.
  SavePanel();
  LoadPanel();
  InstallColorSetType();
  BuildPages();
  fColor = qv_color(0, 0, 0, 255);
  // Nothing is published: a bound picker keeps its shared value as it is.
  UpdateChannels(nullptr);
  RefreshColorField();
}

// The gadgets are made first, then shared out among six tab pages and the strip below them, and
// only at the end given their targets and codes. A new colour gadget needs an entry in the table
// of targets, a case in MessageReceived and a line in UpdateChannels, or it falls out of step with
// the others.
void QVColorPicker::BuildPages()
{
  auto* root = new QVColorPickerControl();
  root->SetFrameType(QV_FRAME_THIN_RAISED);
  root->SetOrientation(1);

  fTabGroup = new QVTabGroup(nullptr, 0);
  fTabGroup->EnableTabDragging(true);

  fRGBPicker = new QVRGBPicker(nullptr, 0);
  fHSBRGBPicker = new QVRGBPicker(nullptr, 0);
  fCMYKPicker = new QVCMYKPicker(nullptr, 0);
  // The RGB, HSB, Wheel and CMYK pages each take one of these, in that order. UpdateChannels keeps
  // the four equal, so the alpha shown does not depend on the page.
  for (auto& alpha : fAlphaPickers) alpha = new QVAlphaPicker(nullptr, 0);
  fHSVPicker = new QVHSVPicker(nullptr, 0);
  fHSVView = new QVHSVView(nullptr, 0);
  fPicture = new QVColorPickerPicture();
  fPicture->SetTarget(this, nullptr);
  fPicture->SetMessage('SCCP');

  QVControl* page = MakePage("RGB", true);
  page->AddChild(Aligned(fRGBPicker), nullptr);
  page->AddChild(Aligned(fAlphaPickers[0]), nullptr);
  fTabGroup->AddChild(page, nullptr);

  page = MakePage("HSB", true);
  page->AddChild(Aligned(fHSBRGBPicker), nullptr);
  page->AddChild(Aligned(fHSVPicker), nullptr);
  page->AddChild(Aligned(fAlphaPickers[1]), nullptr);
  fTabGroup->AddChild(page, nullptr);

  page = MakePage("Wheel", false);
  page->AddChild(fHSVView, nullptr);
  page->AddChild(Aligned(fAlphaPickers[2]), nullptr);
  fTabGroup->AddChild(page, nullptr);

  page = MakePage("Picker", false);
  page->AddChild(fPicture, nullptr);
  fTabGroup->AddChild(page, nullptr);

  page = MakePage("CMYK", true);
  page->AddChild(Aligned(fCMYKPicker), nullptr);
  page->AddChild(Aligned(fAlphaPickers[3]), nullptr);
  fTabGroup->AddChild(page, nullptr);

  page = MakePage("Web", true);
  auto* header = new QVControl(nullptr, 0);
  auto* options = new QVLabel(nullptr, 0);
  options->SetLabel("Options", true);
  header->AddChild(options, nullptr);
  auto* line = new QVSeparator(nullptr, 0);
  line->SetOrientation(0);
  header->AddChild(line, nullptr);
  page->AddChild(header, nullptr);
  page->AddChild(new QVControl(nullptr, 0), nullptr);
  fWebSafeBox = new QVCheckBox(nullptr, 0);
  fWebSafeBox->SetLabel("Web safe colors only", true);
  page->AddChild(fWebSafeBox, nullptr);
  page->AddChild(new QVControl(nullptr, 0), nullptr);
  fTabGroup->AddChild(page, nullptr);

  root->AddChild(fTabGroup, nullptr);

  auto* bottom = new QVControl(nullptr, 0);
  auto* fieldBox = new QVControl(nullptr, 0);
  fColorField = new QVColorPickerColorField(nullptr, 0);
  // FillBitmap asks the owner whether web safe colours are wanted, so without this link the swatch
  // would show the exact colour whatever the check box says.
  fColorField->owner = this;
  fieldBox->AddChild(new QVControl(nullptr, 0), nullptr);
  fieldBox->AddChild(fColorField, nullptr);
  fieldBox->AddChild(new QVControl(nullptr, 0), nullptr);
  auto* padBox = new QVControl(nullptr, 0);
  padBox->SetSpace(0);
  fScratchPad = new QVColorPickerScratchPad(nullptr, 0);
  fScratchPad->SetTarget(this, nullptr);
  fScratchPad->SetMessage('SCPD');
  auto* buttons = new QVControl(nullptr, 0);
  buttons->SetSpace(0);
  buttons->SetOrientation(1);
  auto* up = new QVColorPickerUpButton(nullptr, 0);
  // The page buttons talk to the scratch pad, not to the picker. The pad turns its page and then
  // sends NPAG to the picker, which rewrites the page number from the pad's CurrentPage.
  up->SetTarget(fScratchPad, nullptr);
  up->SetMessage('SCUP');
  fPageNumber = new QVColorPickerPageNumber(nullptr, 0);
  // Pages are counted from 0 in the pad and shown from 1, so the first page reads 1 here.
  fPageNumber->pageNumber = 1;
  auto* down = new QVColorPickerDownButton(nullptr, 0);
  down->SetTarget(fScratchPad, nullptr);
  down->SetMessage('SCDN');
  buttons->AddChild(up, nullptr);
  buttons->AddChild(fPageNumber, nullptr);
  buttons->AddChild(down, nullptr);
  padBox->AddChild(fScratchPad, nullptr);
  padBox->AddChild(buttons, nullptr);
  bottom->AddChild(fieldBox, nullptr);
  bottom->AddChild(padBox, nullptr);
  root->AddChild(bottom, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 200, 200), "view");
  container->SetContent(root);
  AddChild(container);

  struct Target {
    QVControl* gadget;
    uint32 code;
  };
  // Each code tells MessageReceived which gadget changed. ALP0 to ALP3 must stay consecutive and
  // in the order of fAlphaPickers, because the index is found by subtracting ALP0 from the code.
  const Target targets[] = {{fRGBPicker, 'RGB0'},       {fHSBRGBPicker, 'RGB1'},
                            {fHSVPicker, 'HSV0'},       {fHSVView, 'HSV1'},
                            {fCMYKPicker, 'CMY0'},      {fAlphaPickers[0], 'ALP0'},
                            {fAlphaPickers[1], 'ALP1'}, {fAlphaPickers[2], 'ALP2'},
                            {fAlphaPickers[3], 'ALP3'}, {fWebSafeBox, 'WEBS'},
                            {fColorField, 'COL0'}};
  for (const Target& t : targets) {
    t.gadget->SetTarget(this, nullptr);
    t.gadget->SetMessage(t.code);
  }
  for (const ShortCut& key : kShortCuts) {
    BMessage message(key.code);
    root->AddShortCut(&message, key.keys, key.modifiers, uint32(-1), this);
  }
}

// The panels have windows of their own outside this window's view tree, so they are deleted by
// hand. Deleting one that was never made does nothing.
QVColorPicker::~QVColorPicker()
{
  delete fLoadPanel;
  delete fSavePanel;
}

void QVColorPicker::DispatchMessage(BMessage* message, BHandler* handler)
{
  // A COPY addressed to the window itself goes straight to MessageReceived, before the base class
  // can handle it in its own way. A COPY meant for another handler takes the normal path below.
  if (handler == this && message->what == 'COPY') {
    MessageReceived(message);
    return;
  }
  // Escape closes the picker, as the close box does.
  if (qv_closes_picker(message)) {
    Hide();
    return;
  }
  QVWindow::DispatchMessage(message, handler);
}

// Refusing to quit keeps the window and its gadgets alive, so the picker can be shown again with
// its colour, palette and page as they were.
bool QVColorPicker::QuitRequested()
{
  Hide();
  return false;
}

// Makes the picker float over the window that opened it. An ordinary floating window would be shut
// out by a modal opener, so for a modal one the picker joins that window's subset; a null opener,
// or the picker itself, counts as not modal.
void QVColorPicker::OpenedFrom(BWindow* opener)
{
  const window_feel feel = opener == nullptr ? B_NORMAL_WINDOW_FEEL : opener->Feel();
  const bool modal = opener != this && (feel == B_MODAL_APP_WINDOW_FEEL ||
                                        feel == B_MODAL_SUBSET_WINDOW_FEEL ||
                                        feel == B_MODAL_ALL_WINDOW_FEEL);
  const BMessenger served = modal ? BMessenger(opener) : BMessenger();
  // Both the served window and the feel must already match for the call to be skipped. Two empty
  // messengers compare equal, so repeated calls from non-modal openers also end here.
  if (served == fServedModal && Feel() == (modal ? B_FLOATING_SUBSET_WINDOW_FEEL
                                                 : B_FLOATING_APP_WINDOW_FEEL))
    return;
  // Back to the program's floating feel first, which drops the subset of
  // a modal window served before.
  SetFeel(B_FLOATING_APP_WINDOW_FEEL);
  if (modal) {
    SetFeel(B_FLOATING_SUBSET_WINDOW_FEEL);
    AddToSubset(opener);
  }
  // The colour set panels the picker opens serve the same window, over it;
  // otherwise they float over every program's windows.
  for (QVFilePanel* panel : {fSavePanel, fLoadPanel}) {
    BWindow* window = panel != nullptr ? panel->Window() : nullptr;
    // Each panel's window has a looper of its own, so its feel is changed only under its own lock.
    // A panel that is missing or cannot be locked is passed over.
    if (window == nullptr || !window->Lock()) continue;
    window->SetFeel(B_FLOATING_ALL_WINDOW_FEEL);
    if (modal) {
      window->SetFeel(B_FLOATING_SUBSET_WINDOW_FEEL);
      window->AddToSubset(opener);
    }
    window->Unlock();
  }
  fServedModal = served;
}

void QVColorPicker::WindowClosed(BWindow* window)
{
  // Runs on the closing window's thread, which holds its lock: the picker
  // decides on its own thread, from a notice.
  QVColorPicker* picker = qv_color_picker;
  if (picker == nullptr || picker == window) return;
  BMessage notice(kServedClosed);
  notice.AddMessenger("window", BMessenger(window));
  BMessenger(picker).SendMessage(&notice);
}

// Every toolkit window that closes sends this notice, so all but the modal window being served are
// ignored. While none is served fServedModal is empty, and a notice naming a real window does not
// match it.
void QVColorPicker::ServedClosed(BMessage* message)
{
  BMessenger window;
  // The window may be gone by now: it is known by its messenger.
  if (message->FindMessenger("window", &window) != B_OK || !(window == fServedModal)) return;
  // Hidden once only: the window's hiding counts, and a picker closed
  // already would otherwise need two showings to be seen again.
  if (!IsHidden()) Hide();
  // This also empties fServedModal, so a second notice from the same window, one for hiding and
  // one for quitting, fails the test above and does nothing.
  OpenedFrom(nullptr);
  const char* name = DS_AttributeName();
  if (name != nullptr && name[0] != '\0' && qv_registry != nullptr && qv_registry->DR_Lock()) {
    qv_registry->DR_UnSubscribeAllExceptServer(name);
    qv_registry->DR_Unlock();
  }
}

void QVColorPicker::SetCommandKeyHandler(CommandKeyHandler handler)
{
  gCommandKeyHandler.store(handler);
}

// The handlers form a set, so registering twice counts once and a single UnregisterSubscriber
// undoes it. A handler must be unregistered before it is destroyed, since TakeNotice makes any
// registered address its target.
void QVColorPicker::RegisterSubscriber(const BHandler* handler)
{
  std::lock_guard<std::mutex> guard(gSubscribersLock);
  Subscribers().insert(handler);
}

void QVColorPicker::UnregisterSubscriber(const BHandler* handler)
{
  std::lock_guard<std::mutex> guard(gSubscribersLock);
  Subscribers().erase(handler);
}

// --- target, message, invocation ----------------------------------------------

void QVColorPicker::SetTarget(const BHandler* handler, const BLooper* looper)
{
  fTarget.SetTarget(handler, looper);
}

BHandler* QVColorPicker::Target(BLooper** looper) { return fTarget.Target(looper); }

void QVColorPicker::SetMessage(BMessage* message) { fTarget.SetMessage(message); }

// The target calls back into FillDataMessage with the message being sent, so an invocation both
// names its source and publishes the colour.
status_t QVColorPicker::Invoke(BMessage* message)
{
  return fTarget.Invoke(message, [this](BMessage* sent) { FillDataMessage(sent); });
}

// Any old "Source" is removed first, so a message that is used again carries one pointer and not a
// growing list. With a null message only the publishing is done. The value comes from Color(), so
// it is rounded when the web safe box is on.
void QVColorPicker::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  const qv_color published = Color();
  DS_SetRAWData(&published, sizeof(published), true);
}

// Takes over a colour that was set through the shared value. It ends in SetColor without Invoke,
// so the gadgets follow but the target is not told. If the window cannot be locked, the value is
// dropped.
void QVColorPicker::DS_EventReceived(uint32 what)
{
  if ((what & DS_RAW_DATA) == 0) return;
  // Only an 8-byte value is a colour.
  if (DS_RAWDataSize() != int32(sizeof(qv_color))) return;
  qv_color color;
  if (DS_RAWData(&color, sizeof(color)) != 0) return;
  // The registry tells its subscribers on the thread that set the value;
  // the picker's gadgets change under its window's lock, since its own
  // thread may be drawing them (their texts freed under the drawing).
  if (!Lock()) return;
  SetColor(color);
  Unlock();
}

void QVColorPicker::SetAcceptButtonLabel(const char* label)
{
  if (fAcceptButton != nullptr) fAcceptButton->SetLabel(label, true);
}

void QVColorPicker::SetCancelButtonLabel(const char* label)
{
  if (fCancelButton != nullptr) fCancelButton->SetLabel(label, true);
}

// --- colour -------------------------------------------------------------------

qv_color QVColorPicker::Color() const
{
  // Only this copy is rounded. fColor keeps the exact value, so clearing the check box brings the
  // original colour back.
  qv_color color = fColor;
  if (WebSafe()) color.WebSafe();
  return color;
}

bool QVColorPicker::WebSafe() const
{
  return fWebSafeBox != nullptr && const_cast<QVCheckBox*>(fWebSafeBox)->Value();
}

void QVColorPicker::SetWebSafe(bool on) { fWebSafeBox->SetValue(on); }

// The gadget passed as except is the one the user is moving, and it is left alone. Its own values
// would otherwise be replaced by ones converted back from fColor, which can lose something: a
// grey, for one, holds no hue to set an HSV gadget from. Null updates them all.
void QVColorPicker::UpdateChannels(const void* except)
{
  if (except != fRGBPicker) fRGBPicker->SetColor(fColor);
  if (except != fHSBRGBPicker) fHSBRGBPicker->SetColor(fColor);
  if (except != fCMYKPicker) fCMYKPicker->SetColor(fColor);
  if (except != fHSVPicker) fHSVPicker->SetColor(fColor);
  if (except != fHSVView) fHSVView->SetColor(fColor);
  for (QVAlphaPicker* alpha : fAlphaPickers)
    if (except != alpha) alpha->SetColor(fColor);
}

void QVColorPicker::RefreshColorField()
{
  fColorField->color = fColor;
  fColorField->FillBitmap(fColorField->bitmap);
  fColorField->RedrawSelf();
}

// Updates every gadget, the swatch and the shared value, but does not invoke the target. Callers
// that act for the user, such as Nudge and Paste, call Invoke themselves afterwards.
void QVColorPicker::SetColor(qv_color color)
{
  fColor = color;
  UpdateChannels(nullptr);
  RefreshColorField();
  DS_SetRAWData(&fColor, sizeof(fColor), true);
}

QVFilePanel* QVColorPicker::SavePanel()
{
  if (fSavePanel == nullptr) fSavePanel = MakePanel(true, this);
  return fSavePanel;
}

QVFilePanel* QVColorPicker::LoadPanel()
{
  if (fLoadPanel == nullptr) fLoadPanel = MakePanel(false, this);
  return fLoadPanel;
}

// --- commands -----------------------------------------------------------------

void QVColorPicker::MessageReceived(BMessage* message)
{
  const void* sender = nullptr;
  // Cases that break come from a channel gadget: they put its value into fColor, name it as sender
  // and share the ending below, which updates the other gadgets, repaints the swatch and invokes
  // the target. Cases that return have done all their own work.
  switch (message->what) {
    case 'RGB0':
    case 'RGB1': {
      QVRGBPicker* picker = message->what == 'RGB0' ? fRGBPicker : fHSBRGBPicker;
      const qv_color picked = picker->Color();
      // The colour gadgets decide red, green and blue only. Alpha is carried over from fColor, as
      // it belongs to the alpha pickers.
      fColor.SetRGBA(picked.R(), picked.G(), picked.B(), fColor.A());
      sender = picker;
      break;
    }
    case 'HSV0':
    case 'HSV1': {
      const qv_color picked =
          message->what == 'HSV0' ? fHSVPicker->Color() : fHSVView->Color();
      fColor.SetRGBA(picked.R(), picked.G(), picked.B(), fColor.A());
      sender = message->what == 'HSV0' ? static_cast<const void*>(fHSVPicker) : fHSVView;
      break;
    }
    case 'CMY0': {
      const qv_color picked = fCMYKPicker->Color();
      fColor.SetCMYKA(picked.C(), picked.M(), picked.Y(), picked.K(), fColor.A());
      sender = fCMYKPicker;
      break;
    }
    case 'ALP0':
    case 'ALP1':
    case 'ALP2':
    case 'ALP3': {
      // ALP2 less ALP0 is 2, for example, which is the alpha picker of the Wheel page.
      QVAlphaPicker* alpha = fAlphaPickers[message->what - 'ALP0'];
      ColorBytes(fColor)[kAlpha] = alpha->Color().A();
      sender = alpha;
      break;
    }
    case 'COL0': {
      const qv_color dropped = fColorField->color;
      fColor.SetRGBA(dropped.R(), dropped.G(), dropped.B(), fColor.A());
      UpdateChannels(nullptr);
      Invoke(nullptr);
      return;
    }
    case 'COMB':
      UpdateChannels(nullptr);
      RefreshColorField();
      Invoke(nullptr);
      return;
    case 'WEBS':
      // The check box does not touch fColor, so the channel gadgets stay as they are. Only the
      // swatch and the published colour depend on it.
      RefreshColorField();
      Invoke(nullptr);
      return;
    case 'SCCP':
      // A sample from the picture replaces alpha as well, since the picture gives each sample an
      // alpha of 255.
      fColor = fPicture->color;
      SetColor(fColor);
      Invoke(nullptr);
      return;
    case 'SCPD':
      fColor = fScratchPad->CurrentColor();
      // The pad's arrow keys can move to another page without sending NPAG, so the number is
      // brought up to date here too. Pages 0 to 15 show as 1 to 16.
      fPageNumber->pageNumber = uint8(fScratchPad->CurrentPage() + 1);
      fPageNumber->RedrawSelf();
      UpdateChannels(nullptr);
      RefreshColorField();
      Invoke(nullptr);
      return;
    case 'NPAG':
      fPageNumber->pageNumber = uint8(fScratchPad->CurrentPage() + 1);
      fPageNumber->RedrawSelf();
      return;
    case 'LOAD':
      LoadPanel()->Show();
      return;
    case 'SAVE':
      SavePanel()->Show();
      return;
    case 'PLOA':
      LoadSet(message);
      return;
    case 'PSAV':
      SaveSet(message);
      return;
    case 'REDU': Nudge(1, 0, 0); return;
    case 'REDD': Nudge(-1, 0, 0); return;
    case 'GRNU': Nudge(0, 1, 0); return;
    case 'GRND': Nudge(0, -1, 0); return;
    case 'BLUU': Nudge(0, 0, 1); return;
    case 'BLUD': Nudge(0, 0, -1); return;
    case 'LIGH': Nudge(1, 1, 1); return;
    case 'DARK': Nudge(-1, -1, -1); return;
    case 'NEXT':
    case 'PREV': {
      const int32 count = fTabGroup->CountTabs();
      if (count <= 0) return;
      // Stepping back is done as count - 1 steps forward, which keeps the sum from going negative.
      // With six tabs, PREV on tab 0 gives (0 + 5) % 6 = 5, the last one, and NEXT on tab 5 gives
      // 0.
      const int32 step = message->what == 'NEXT' ? 1 : count - 1;
      fTabGroup->Select((fTabGroup->CurrentSelection() + step) % count);
      return;
    }
    case 'COPY': Copy(); return;
    case 'PAST': Paste(); return;
    case QV_COLOR_PICKER_SELECT: TakeNotice(message); return;
    case kServedClosed: ServedClosed(message); return;
    case 'QVCU': SetTarget(nullptr, nullptr); return;
    case 'ACCE':
    case 'CANC': Invoke(nullptr); return;
    case QV_SETTINGS_CHANGED:
      for (int32 i = 0; i < CountChildren(); i++) ChildAt(i)->MessageReceived(message);
      return;
    default:
      return;
  }
  UpdateChannels(sender);
  RefreshColorField();
  Invoke(nullptr);
}

// Only the sign of each argument counts, and a channel stops at its limit instead of wrapping.
// Lightening (255, 10, 0) gives (255, 11, 1). Alpha is kept.
void QVColorPicker::Nudge(int32 red, int32 green, int32 blue)
{
  auto step = [](uint8 channel, int32 by) {
    if (by > 0 && channel <= 254) return uint8(channel + 1);
    if (by < 0 && channel > 0) return uint8(channel - 1);
    return channel;
  };
  fColor.SetRGBA(step(fColor.R(), red), step(fColor.G(), green), step(fColor.B(), blue),
                 fColor.A());
  SetColor(fColor);
  Invoke(nullptr);
}

// Clear, Data and Commit are all used under the clipboard's lock, and other programs see nothing
// until Commit. If the lock cannot be had, the old contents remain.
void QVColorPicker::Copy()
{
  if (be_clipboard == nullptr || !be_clipboard->Lock()) return;
  be_clipboard->Clear();
  AddColorItems(be_clipboard->Data(), fColor);
  be_clipboard->Commit();
  be_clipboard->Unlock();
}

void QVColorPicker::Paste()
{
  if (be_clipboard == nullptr || !be_clipboard->Lock()) return;
  qv_color color;
  // A clipboard without a colour changes nothing and leaves the target uninvoked.
  if (FindDroppedColor(be_clipboard->Data(), &color)) {
    SetColor(color);
    Invoke(nullptr);
  }
  be_clipboard->Unlock();
}

void QVColorPicker::TakeNotice(BMessage* message)
{
  // The named handler becomes the target only when it is one of this
  // program's live subscribers and the notice was posted, not dropped in.
  // It is reached in its own looper, and the messenger made for the target
  // before is dropped with it, so the next invocation goes to this handler.
  const void* subscriber = nullptr;
  if (message->FindPointer("Subscriber", const_cast<void**>(&subscriber)) == B_OK &&
      !message->IsSourceRemote() && !message->WasDropped() && IsSubscriber(subscriber))
    fTarget.SetTarget(static_cast<const BHandler*>(subscriber), nullptr);
  const void* data = nullptr;
  ssize_t size = 0;
  // The colour is taken whether or not the notice named a valid subscriber, provided that its type
  // and its 8-byte size fit. It is copied out with memcpy because the data belongs to the message
  // and need not be aligned for a qv_color.
  if (message->FindData("Color", kQVColorType, &data, &size) == B_OK &&
      size == ssize_t(sizeof(qv_color))) {
    qv_color color;
    std::memcpy(&color, data, sizeof(color));
    SetColor(color);
    if (message->WasDropped()) Activate(true);
  }
}

void QVColorPicker::LoadSet(BMessage* message)
{
  qv_color colors[kSetColors];
  // A file that is not a whole colour set changes nothing and sends nothing.
  if (!LoadColorSetFile(message, kItemName, colors)) return;
  fScratchPad->SetColors(colors);
  fScratchPad->FillColors(fScratchPad->CurrentPage());
  fScratchPad->RedrawSelf();
  // SetColors only stores the colours, hence the repainting above. This invocation sends SCPD back
  // to the picker, which then takes the new colour of the cell that was already selected.
  fScratchPad->Invoke(nullptr);
}

// The archive holds the pad's whole palette and not just the page on view.
void QVColorPicker::SaveSet(BMessage* message)
{
  BMessage archive;
  fScratchPad->Archive(&archive, true);
  SaveColorSetFile(message, archive);
}
