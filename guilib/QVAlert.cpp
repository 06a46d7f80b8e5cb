// The toolkit's modal alert and the key handling of its root gadget.
#include "QVAlert.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Entry.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ModalWait.h"
#include "OS.h"
#include "OwnerWindow.h"
#include "Roster.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVIconManager.h"
#include "QVLabel.h"
#include "QVPicture.h"
#include "QVPreferences.h"
#include "QVScreen.h"
#include "QVSemaphore.h"
#include "QVSeparator.h"

namespace {

// The wrapping width: the width of this sentence in the normal font.
const char kSample[] = "a lazy fox jumps over a wicket dog";
const int32 kMinWidth = 220;
// How far an alert is pulled inside a screen edge it crosses.
const int32 kScreenMargin = 7;
// While Go blocks a toolkit window's thread, that window draws its pending
// updates this often (milliseconds).
const int32 kUpdatePeriod = 50;

// The alert's title for the window manager: the program's name (the
// alert has no title of its own).
std::string ProgramName()
{
  app_info info;
  if (be_app != nullptr && be_app->GetAppInfo(&info) == B_OK && info.ref.name != nullptr
      && info.ref.name[0] != '\0')
    return info.ref.name;
  return "";
}

// The alert's picture and the platform's alert type of each kind.
const char* PictureFor(qv_alert_kind kind)
{
  switch (kind) {
    case QV_ALERT_WARNING:
      return "Warning";
    case QV_ALERT_ERROR:
      return "Stop";
    default:
      return "Information";
  }
}

alert_type TypeFor(qv_alert_kind kind)
{
  switch (kind) {
    case QV_ALERT_WARNING:
      return B_WARNING_ALERT;
    case QV_ALERT_ERROR:
      return B_STOP_ALERT;
    default:
      return B_INFO_ALERT;
  }
}

// The threads waiting in Go, by the semaphore whose deletion answers them:
// the answer wakes its waiter before it deletes the semaphore.
std::mutex sWaitersLock;
std::map<uint32, ModalWait*> sWaiters;

QVRect<int32> Truncated(BRect r)
{
  return QVRect<int32>(int32(r.left), int32(r.top), int32(r.right), int32(r.bottom));
}

}  // namespace

std::string qv_wrap_text_to_width(const BFont& font, const char* text, float width)
{
  std::string wrapped = text;
  float sum = 0;
  for (char& c : wrapped) {
    char single[2] = {c, '\0'};
    sum += font.StringWidth(single);
    if (sum > width && c == ' ') {
      c = '\n';
      sum = 0;
    }
  }
  return wrapped;
}

QVAlertControl::QVAlertControl(const char* name, uint32 flags) : QVControl(name, flags) {}

bool QVAlertControl::KeyDown(const char* bytes, uint32, uint32)
{
  if (bytes == nullptr) return false;
  uint32 what = 0;
  switch (bytes[0]) {
    case '1':
      what = QV_ALERT_BUTTON_1;
      break;
    case '2':
      what = QV_ALERT_BUTTON_2;
      break;
    case '.':
    case B_ESCAPE: {
      // Escape answers only with the button that leaves things as they
      // were; a question whose buttons all act (No / Yes before a folder
      // goes) takes no answer from it. An alert without buttons closes.
      const QVAlert* alert = fAlert;
      if (alert == nullptr || !alert->HasButtons()) {
        what = QV_ALERT_BUTTON_2;
        break;
      }
      const int32 cancel = alert->EscapeButton();
      if (cancel < 0) return true;
      what = uint32(QV_ALERT_BUTTON_1 + cancel);
      break;
    }
    case '3':
      what = QV_ALERT_BUTTON_3;
      break;
    case '4':
      what = QV_ALERT_BUTTON_4;
      break;
    default:
      return false;
  }
  BMessage message(what);
  Invoke(&message);
  return true;
}

QVAlert::QVAlert(const char* text, const char* button1, const char* button2,
                 const char* button3, const char* button4, QVWindow* parent)
    : QVWindow(QVRect<int32>(0, 0, 400, 400), ProgramName().c_str(), B_MODAL_WINDOW_LOOK,
               B_MODAL_APP_WINDOW_FEEL, 0, 0)
{
  // Without a parent the alert belongs to the window that asks, or to the
  // program's active window, as the platform's alerts do.
  QVRect<int32> reference = QVScreen().Frame();
  BRect owner;
  if (parent != nullptr)
    reference = Truncated(parent->Frame());
  else if (alert_owner_frame(&owner))
    reference = Truncated(owner);

  auto* root = new QVAlertControl(nullptr, 0);
  root->SetAlert(this);
  root->SetOrientation(1);
  root->SetBorder(QVRect<int32>(6, 6, 6, 6));
  root->SetFrameType(QV_FRAME_THIN_RAISED);
  // The container keeps the window within the content's sizes, so the
  // narrowest alert width is the root's own minimum.
  root->SetUserMinSize(QVPoint<int32>(kMinWidth, 0));

  auto* upper = new QVControl(nullptr, 0);
  auto* textRow = new QVControl(nullptr, 0);
  textRow->SetBorder(QVRect<int32>(6, 6, 6, 6));
  auto* icon = new QVPicture(nullptr, 0);
  fIcon = icon;
  const char* texts[4] = {button1, button2, button3, button4};
  int32 buttons = 0;
  for (const char* t : texts) buttons += t != nullptr ? 1 : 0;
  // A message with one button informs, a question with several warns.
  fKind = buttons <= 1 ? QV_ALERT_INFO : QV_ALERT_WARNING;
  icon->SetBitmap(QVIconManager::GetIcon(PictureFor(fKind), QV_ICON_NORMAL));
  auto* label = new QVLabel(nullptr, 0);
  const BFont& font = qv_preferences->Font(QV_FONT_NORMAL);
  fText = qv_wrap_text_to_width(font, text != nullptr ? text : "", font.StringWidth(kSample));
  label->SetLabel(fText.c_str(), true);
  textRow->AddChild(icon, nullptr);
  textRow->AddChild(new QVControl(nullptr, 0), nullptr);
  textRow->AddChild(label, nullptr);
  textRow->AddChild(new QVControl(nullptr, 0), nullptr);
  upper->AddChild(textRow, nullptr);

  auto* row = new QVControl(nullptr, 0);
  QVButton* last = nullptr;
  for (int32 i = 0; i < 4; i++) {
    if (texts[i] == nullptr) continue;
    fLabels[i] = texts[i];
    fButtons[i] = new QVButton(nullptr, 0);
    fButtons[i]->SetLabel(texts[i], true);
    fButtons[i]->SetMessage(uint32(QV_ALERT_BUTTON_1 + i));
    row->AddChild(fButtons[i], nullptr);
    last = fButtons[i];
  }
  // Enter answers the last button given.
  if (last != nullptr) last->MakeDefault(true);

  root->AddChild(upper, nullptr);
  root->AddChild(new QVSeparator(nullptr, 0), nullptr);
  root->AddChild(row, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 320, 200), "QVAlert");
  container->SetContent(root);
  AddChild(container);
  root->QVBase::RenderSetup(false);
  root->CalcMinSizes(false);
  QVPoint<int32> min = root->CurrentMinSize();
  int32 width = std::max(kMinWidth, min.x);
  ResizeTo(width, min.y);
  container->ResizeTo(width, min.y);

  int32 x = reference.left + (reference.right - reference.left) / 2 - width / 2;
  int32 y = reference.top + (reference.bottom - reference.top) / 2 - min.y / 2;
  MoveTo(x, y);

  // Pulled onto the main screen with a margin.
  QVRect<int32> f = Truncated(Frame());
  QVRect<int32> s = QVScreen().Frame();
  int32 nx = x;
  int32 ny = y;
  if (f.right > s.right)
    nx = (s.right - s.left) - (f.right - f.left) - kScreenMargin;
  else if (f.left < s.left)
    nx = s.left + kScreenMargin;
  if (f.bottom > s.bottom)
    ny = (s.bottom - s.top) - (f.bottom - f.top) - kScreenMargin;
  else if (f.top < s.top)
    ny = s.top + kScreenMargin;
  if (nx != x || ny != y) MoveTo(nx, ny);
}

QVAlert::~QVAlert() = default;

void QVAlert::SetKind(qv_alert_kind kind)
{
  if (kind == fKind) return;
  fKind = kind;
  // The icons share one size, so the layout stays as it is.
  if (Lock()) {
    fIcon->SetBitmap(QVIconManager::GetIcon(PictureFor(kind), QV_ICON_NORMAL));
    Unlock();
  }
}

QVButton* QVAlert::Button(int32 index) const
{
  return index >= 0 && index < 4 ? fButtons[index] : nullptr;
}

bool QVAlert::HasButtons() const
{
  for (QVButton* button : fButtons)
    if (button != nullptr) return true;
  return false;
}

int32 QVAlert::EscapeButton() const
{
  for (int32 i = 0; i < 4; i++)
    if (fButtons[i] != nullptr && fLabels[i] == "Cancel") return i;
  return -1;
}

int32 QVAlert::ValidAnswer(int32 answer) const
{
  if (Button(answer) != nullptr) return answer;
  for (int32 i = 0; i < 4; i++)
    if (fButtons[i] != nullptr) return i;
  return -1;
}

void QVAlert::QuitUnshown()
{
  fMayQuit = true;
  if (Lock()) Quit();
}

int32 QVAlert::Go()
{
  // A test's alert script, or a headless display where nobody could answer,
  // answers without the window. The platform alert carries the text (and the
  // first three buttons) to the script.
  const char* labels[4] = {nullptr, nullptr, nullptr, nullptr};
  int32 count = 0;
  for (int32 i = 0; i < 4; i++)
    if (fButtons[i] != nullptr) labels[count++] = fLabels[i].c_str();
  BAlert probe("", fText.c_str(), labels[0], labels[1], labels[2], B_WIDTH_AS_USUAL,
               TypeFor(fKind));
  int32 scripted = 0;
  if (BAlert::AnswerElsewhere(probe, &scripted)) {
    int32 answer = ValidAnswer(scripted);
    QuitUnshown();
    return answer;
  }

  uint32 semaphore = QVSemaphore::Create(0, "StaSem");
  if (semaphore == 0) {
    // Without the semaphore no answer could reach this thread.
    QuitUnshown();
    return -1;
  }
  fSemaphore = semaphore;
  auto* caller = dynamic_cast<QVWindow*>(BLooper::LooperForThread(find_thread(nullptr)));

  ModalWait waiting;
  {
    // Begun before the alert shows, so that no answer can come first.
    std::lock_guard<std::mutex> guard(sWaitersLock);
    sWaiters[semaphore] = &waiting;
    waiting.Begin();
  }
  if (Lock()) {
    Show();
    Unlock();
  }
  // The semaphore is never released, only deleted by the window thread once
  // a button is chosen; that ends the waits with a failure.
  if (caller != nullptr) {
    for (;;) {
      int32 result = QVSemaphore::Acquire(semaphore, kUpdatePeriod);
      if (result == QV_ACQUIRE_FAILED) break;
      if (result == QV_ACQUIRE_TIMED_OUT) caller->UpdateIfNeeded();
    }
  } else {
    while (QVSemaphore::Acquire(semaphore, -1) != QV_ACQUIRE_FAILED) {
    }
  }
  {
    std::lock_guard<std::mutex> guard(sWaitersLock);
    sWaiters.erase(semaphore);
  }
  int32 chosen = fChosen;
  fMayQuit = true;
  PostMessage(B_QUIT_REQUESTED);
  return chosen;
}

void QVAlert::MessageReceived(BMessage* message)
{
  if (message->what < uint32(QV_ALERT_BUTTON_1) || message->what > uint32(QV_ALERT_BUTTON_4))
    return;
  int32 index = int32(message->what - QV_ALERT_BUTTON_1);
  bool any = ValidAnswer(0) >= 0;
  if (fButtons[index] != nullptr) {
    fChosen = index;
  } else if (!any && message->what == uint32(QV_ALERT_BUTTON_2)) {
    // An alert without buttons could never be answered; Escape closes it
    // with no answer.
    fChosen = -1;
  } else {
    return;
  }
  if (fSemaphore != 0) {
    uint32 semaphore = fSemaphore;
    fSemaphore = 0;
    {
      std::lock_guard<std::mutex> guard(sWaitersLock);
      auto waiter = sWaiters.find(semaphore);
      if (waiter != sWaiters.end()) waiter->second->Wake();
    }
    QVSemaphore::Delete(semaphore);
  }
}

bool QVAlert::QuitRequested()
{
  return fMayQuit;
}
