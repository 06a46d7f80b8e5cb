#include "ParlecDeskbar.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Deskbar.h"
#include "FolderData.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecApp.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecSemaphore.h"
#include "PopUpMenu.h"
#include "QVLocale.h"
#include "Screen.h"

std::atomic<bool> stop_thread_deskbar{false};
std::atomic<thread_id> thread_deskbar_id{-1};
ParlecDeskbarView* replicant_deskbar = nullptr;
bigtime_t parlec_deskbar_period = 5000000;

namespace {

const char kClassName[] = "ParlecDeskbarView";
const uint32 kBitsType = 'RGBB';
const BRect kIconFrame(0, 0, 15, 15);

// The tray finds the class by the name its archive gives.
const bool kRegistered =
    register_instantiation_func(kClassName, &ParlecDeskbarView::Instantiate) == B_OK;

// The menu's items: label field, catalog number, default text.
struct MenuText {
  const char* field;
  uint32 id;
  const char* text;
};
const MenuText kTexts[] = {
    {"Compose Mail", 30, "Compose Mail"},         {"Send & Receive Mail", 31, "Send & Receive Mail"},
    {"Receive Mail", 32, "Receive Mail"},         {"Send Mail", 33, "Send Mail"},
    {"Open unread mail", 34, "Open unread mail"}, {"No unread", 35, "No unread message"},
    {"unread message", 36, "unread message"},     {"unread messages", 37, "unread messages"},
};

// The icon of the archive's fields: none without a size; created but left
// empty when the stored bits are not exactly one 16×16 picture.
BBitmap* ArchivedIcon(BMessage* archive, const char* size_field, const char* bits_field)
{
  int32 size = 0;
  if (archive->FindInt32(size_field, &size) != B_OK)
    return nullptr;
  auto* icon = new BBitmap(kIconFrame, B_RGB32);
  const void* bits = nullptr;
  ssize_t length = 0;
  if (archive->FindData(bits_field, kBitsType, &bits, &length) == B_OK && bits != nullptr &&
      length == size && size == icon->BitsLength()) {
    std::memcpy(icon->Bits(), bits, size_t(size));
    // Pixels the icon leaves see-through take the colour that drawing over
    // passes by.
    auto* pixel = static_cast<uint8*>(icon->Bits());
    for (int32 i = 0; i + 3 < size; i += 4) {
      if (pixel[i + 3] != 0)
        continue;
      pixel[i] = B_TRANSPARENT_32_BIT.blue;
      pixel[i + 1] = B_TRANSPARENT_32_BIT.green;
      pixel[i + 2] = B_TRANSPARENT_32_BIT.red;
    }
  }
  return icon;
}

void AddIcon(BMessage* archive, const BBitmap* icon, const char* size_field, const char* bits_field)
{
  if (icon == nullptr)
    return;
  archive->AddInt32(size_field, icon->BitsLength());
  archive->AddData(bits_field, kBitsType, icon->Bits(), icon->BitsLength(), true);
}

BString ArchivedText(BMessage* archive, const char* field)
{
  BString text;
  if (archive->FindString(field, &text) != B_OK)
    text = "";
  return text;
}

}  // namespace

// --- The view ---------------------------------------------------------------------

ParlecDeskbarView::ParlecDeskbarView()
    : BView(kIconFrame, kClassName, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_PULSE_NEEDED),
      icone_courante(nullptr),
      icone_sans(new ParlecBitmap(kIconFrame, 100, B_RGBA32, false)),
      icone_avec(new ParlecBitmap(kIconFrame, 101, B_RGBA32, false)),
      menu(nullptr),
      bubble_sem(0),
      bubble_thread(0),
      non_lu(0)
{
  (void)kRegistered;
  icone_courante = icone_sans;
  bubble_text[0] = '\0';
  compose_chaine();
}

ParlecDeskbarView::ParlecDeskbarView(BMessage* archive) : ParlecDeskbarView(archive, true) {}

ParlecDeskbarView::ParlecDeskbarView(BMessage* archive, bool)
    : BView(unarchive_view_fields(archive).frame, unarchive_view_fields(archive).name.String(),
            unarchive_view_fields(archive).resizingMode, unarchive_view_fields(archive).flags),
      icone_courante(nullptr),
      icone_sans(ArchivedIcon(archive, "bitmap_0_size", "bitmap_0_bits")),
      icone_avec(ArchivedIcon(archive, "bitmap_1_size", "bitmap_1_bits")),
      menu(new BPopUpMenu("", false, false, B_ITEMS_IN_COLUMN)),
      bubble_sem(0),
      bubble_thread(0),
      non_lu(0)
{
  icone_courante = icone_sans;
  bubble_text[0] = '\0';
  auto item = [this, archive](int32 index) {
    BMessage* message = new BMessage('imem');
    message->AddInt32("index", index);
    menu->AddItem(new BMenuItem(ArchivedText(archive, kTexts[index - 1].field).String(), message));
  };
  item(1);
  menu->AddSeparatorItem();
  item(2);
  item(3);
  item(4);
  menu->AddSeparatorItem();
  item(5);
  // Menus of this layer draw in the plain font already.
  texte_sans = ArchivedText(archive, "No unread");
  texte_singulier = ArchivedText(archive, "unread message");
  texte_pluriel = ArchivedText(archive, "unread messages");
  compose_chaine();
}

ParlecDeskbarView::~ParlecDeskbarView()
{
  delete icone_avec;
  delete icone_sans;
  delete menu;
  ParlecDeskbarBreakBubbleWait();
}

BArchivable* ParlecDeskbarView::Instantiate(BMessage* archive)
{
  if (!validate_instantiation(archive, kClassName))
    return nullptr;
  return new ParlecDeskbarView(archive);
}

status_t ParlecDeskbarView::Archive(BMessage* archive, bool) const
{
  status_t status = archive_view_fields(this, kClassName, archive);
  if (status != B_OK)
    return status;
  AddIcon(archive, icone_sans, "bitmap_0_size", "bitmap_0_bits");
  AddIcon(archive, icone_avec, "bitmap_1_size", "bitmap_1_bits");
  archive->AddString("add_on", PARLEC_SIGNATURE);
  for (const MenuText& text : kTexts)
    archive->AddString(text.field, qv_locale_string(text.id, text.text));
  return B_OK;
}

void ParlecDeskbarView::compose_chaine()
{
  if (non_lu == 0)
    std::snprintf(bubble_text, sizeof bubble_text, "%s", texte_sans.String());
  else
    std::snprintf(bubble_text, sizeof bubble_text, "%ld %s", long(non_lu),
                  non_lu == 1 ? texte_singulier.String() : texte_pluriel.String());
}

void ParlecDeskbarView::MessageReceived(BMessage* message)
{
  if (message->what != 'desk') {
    BView::MessageReceived(message);
    return;
  }
  BBitmap* target = icone_avec;
  bool off = false;
  int32 count = 0;
  if (message->FindBool("off", &off) == B_OK) {
    non_lu = 0;
    compose_chaine();
    target = icone_sans;
  } else if (message->FindInt32("non_lu", &count) == B_OK) {
    non_lu = count;
    compose_chaine();
  }
  if (icone_courante != target) {
    icone_courante = target;
    Invalidate();
  }
}

void ParlecDeskbarView::AttachedToWindow()
{
  BView::AttachedToWindow();
  if (Parent() != nullptr)
    SetViewColor(Parent()->ViewColor());
  BMessage hello('mere');
  hello.AddMessenger("parlec_messenger", BMessenger(this));
  BMessenger(PARLEC_SIGNATURE).SendMessage(&hello);
}

void ParlecDeskbarView::Draw(BRect update)
{
  SetDrawingMode(B_OP_OVER);
  if (icone_courante != nullptr)
    DrawBitmap(icone_courante, BPoint(0, 0));
  SetDrawingMode(B_OP_COPY);
  BView::Draw(update);
}

void ParlecDeskbarView::MouseDown(BPoint where)
{
  if (menu == nullptr)
    return;
  BRect click(0, 4, 16, 14);
  ConvertToScreen(&click);
  ConvertToScreen(&where);
  BMenuItem* chosen = menu->Go(where, false, true, click, false);
  if (chosen == nullptr || chosen->Message() == nullptr)
    return;
  int32 index = 0;
  chosen->Message()->FindInt32("index", &index);
  static const uint32 kCodes[] = {'amai', 'rmca', 'rmgm', 'rmsm', 'opur'};
  if (index >= 1 && index <= 5)
    BMessenger(PARLEC_SIGNATURE).SendMessage(kCodes[index - 1]);
}

void ParlecDeskbarView::MouseMoved(BPoint, uint32 transit, const BMessage*)
{
  if (transit == B_ENTERED_VIEW) {
    ParlecDeskbarBreakBubbleWait();
    if (bubble_text[0] == '\0')
      return;
    bubble_sem = ParlecSemaphore::Create(1, "bubble_sem");
    bubble_thread = ParlecThread::Create(reinterpret_cast<void*>(&ParlecDeskbarBubbleCaller), this,
                                         10, "bubble_waiter");
    if (bubble_thread > 0)
      ParlecThread::Resume(bubble_thread);
    else
      bubble_thread = 0;
  } else if (transit == B_EXITED_VIEW) {
    ParlecDeskbarBreakBubbleWait();
  }
}

void ParlecDeskbarView::Pulse()
{
  // The live copy removes itself, and any other of its name, once the
  // application has gone.
  if (menu == nullptr || BMessenger(PARLEC_SIGNATURE).IsValid())
    return;
  thread_id removal = spawn_thread(&ParlecDeskbarView::thread, "thread", 10, nullptr);
  if (removal >= 0)
    resume_thread(removal);
}

int32 ParlecDeskbarView::thread(void*)
{
  for (;;) {
    BMessage request(B_DELETE_PROPERTY);
    add_specifier(&request, "Replicant", kClassName);
    add_specifier(&request, "Shelf");
    add_specifier(&request, "View", "Status");
    add_specifier(&request, "Window", "Deskbar");
    BMessenger tray(kDeskbarSignature);
    if (!tray.IsValid())
      return 0;
    BMessage reply;
    // A tray that went away meanwhile ends the removal as well.
    if (tray.SendMessage(&request, &reply) != B_OK || reply.what == B_MESSAGE_NOT_UNDERSTOOD)
      return 0;
  }
}

// --- The bubble -------------------------------------------------------------------

int32 ParlecDeskbarView::ParlecDeskbarBubbleCaller(ParlecDeskbarView* view)
{
  view->ParlecDeskbarBubbleOpener();
  return 0;
}

void ParlecDeskbarView::ParlecDeskbarBubbleOpener()
{
  sem_id sem = bubble_sem;
  if (sem != 0 && bubble_text[0] != '\0') {
    bool waited = true;
    for (int32 i = 0; i < 100; i++) {
      if (ParlecSemaphore::Acquire(sem, -1) != 1) {
        waited = false;
        break;
      }
      ParlecSemaphore::Release(sem);
      snooze(20000);
    }
    if (waited && ParlecSemaphore::Acquire(sem, -1) == 1) {
      ParlecSemaphore::Release(sem);
      new ParlecDeskbarWindow(bubble_text, sem);
    }
  }
  ParlecSemaphore::Delete(sem);
  // The waiter's id stays until the view joins the thread.
  bubble_sem = 0;
}

void ParlecDeskbarView::ParlecDeskbarBreakBubbleWait()
{
  thread_id waiter = bubble_thread.exchange(0);
  if (waiter == 0)
    return;
  sem_id sem = bubble_sem;
  if (sem != 0 && ParlecSemaphore::Acquire(sem, -1) == 1)
    ParlecSemaphore::Delete(sem);
  status_t result = B_OK;
  wait_for_thread(waiter, &result);
  bubble_sem = 0;
}

ParlecDeskbarLabel::ParlecDeskbarLabel(BRect frame)
    : BView(frame, "ParlecDeskbarLabel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), hauteur{0, 0, 0}
{
  SetViewColor(255, 255, 196, 255);
  SetLowColor(255, 255, 196, 255);
}

void ParlecDeskbarLabel::AttachedToWindow()
{
  BView::AttachedToWindow();
  GetFontHeight(&hauteur);
}

void ParlecDeskbarLabel::Draw(BRect)
{
  BRect frame = Bounds();
  DrawString(texte.String(), BPoint(frame.left + 4, frame.top + hauteur.ascent + 4));
}

void ParlecDeskbarLabel::SetLabel(const char* text)
{
  texte = text != nullptr ? text : "";
}

BPoint parlec_bubble_position(BPoint pointer, float width, float height, float screen_width,
                              float screen_height)
{
  float x = pointer.x - width - 2;
  float y = pointer.y - height - 2;
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  if (int32(x + width) > int32(screen_width))
    x = float(int32(screen_width) - int32(width));
  if (int32(y + height) > int32(screen_height))
    y = float(int32(screen_height) - int32(height));
  return BPoint(x, y);
}

ParlecDeskbarWindow::ParlecDeskbarWindow(const char* text, sem_id sem)
    : BWindow(BRect(0, 0, 100, 100), "BubbleHelp", B_BORDERED_WINDOW_LOOK,
              B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FRONT | B_AVOID_FOCUS, B_CURRENT_WORKSPACE),
      fermeture(false),
      semaphore(sem),
      label(new ParlecDeskbarLabel(BRect(0, 0, 100, 100)))
{
  label->SetLabel(text);
  AddChild(label);
  Run();
  if (Lock()) {
    ResizeTo(label->StringWidth(text) + 10, 20);
    BPoint pointer;
    uint32 buttons = 0;
    label->GetMouse(&pointer, &buttons, true);
    label->ConvertToScreen(&pointer);
    BRect screen = BScreen().Frame();
    BRect frame = Frame();
    MoveTo(parlec_bubble_position(pointer, frame.Width(), frame.Height(), screen.Width(),
                                  screen.Height()));
    Unlock();
  }
  Show();
  Closer();
}

bool ParlecDeskbarWindow::QuitRequested()
{
  fermeture = true;
  return true;
}

void ParlecDeskbarWindow::Closer()
{
  BPoint start, now;
  uint32 start_buttons = 0, buttons = 0;
  if (Lock()) {
    label->GetMouse(&start, &start_buttons, true);
    Unlock();
  }
  for (;;) {
    ParlecSemaphore::Release(semaphore);
    if (Lock()) {
      label->GetMouse(&now, &buttons, true);
      Unlock();
    }
    snooze(20000);
    if (now != start || buttons != start_buttons || fermeture)
      break;
    if (ParlecSemaphore::Acquire(semaphore, -1) != 1)
      break;
  }
  PostMessage(B_QUIT_REQUESTED);
}

// --- The application's side -----------------------------------------------------

BMessage parlec_deskbar_state()
{
  int32 total = 0;
  bool any = false;
  if (liste_hierarchique != nullptr) {
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
      FolderData* folder = liste_hierarchique->Folder(i);
      if (folder == nullptr || folder->nom == "Deleted Mail")
        continue;
      total += folder->non_lu;
      if (folder->non_lu > 0)
        any = true;
    }
  }
  BMessage state('desk');
  if (any)
    state.AddInt32("non_lu", total);
  else
    state.AddBool("off", true);
  return state;
}

namespace {

// The feeder waits between two states on this, so that a stop wakes it at
// once and the quit need not wait out the period.
std::mutex deskbar_wait_lock;
std::condition_variable deskbar_wake;

void StopFeeder()
{
  {
    std::lock_guard<std::mutex> hold(deskbar_wait_lock);
    stop_thread_deskbar = true;
  }
  deskbar_wake.notify_all();
}

}  // namespace

int32 thread_deskbar(void*)
{
  while (!stop_thread_deskbar) {
    BMessage state = parlec_deskbar_state();
    BMessenger replicant = messenger_replicant;
    replicant.SendMessage(&state);
    std::unique_lock<std::mutex> hold(deskbar_wait_lock);
    deskbar_wake.wait_for(hold, std::chrono::microseconds(parlec_deskbar_period),
                          [] { return stop_thread_deskbar.load(); });
  }
  return 0;
}

void ParlecApp::ajout_icone_deskbar()
{
  // A feeder still running from an earlier installation ends first.
  if (thread_deskbar_id != -1)
    suppression_icone_deskbar();
  BDeskbar deskbar;
  while (deskbar.HasItem(kClassName))
    if (deskbar.RemoveItem(kClassName) != B_OK)
      break;
  delete replicant_deskbar;
  replicant_deskbar = new ParlecDeskbarView();
  deskbar.AddItem(replicant_deskbar);
  stop_thread_deskbar = false;
  thread_id feeder = spawn_thread(&thread_deskbar, "thread_deskbar", 10, nullptr);
  thread_deskbar_id = feeder;
  if (feeder >= 0)
    resume_thread(feeder);
  else
    thread_deskbar_id = -1;
}

void ParlecApp::suppression_icone_deskbar()
{
  StopFeeder();
  BDeskbar deskbar;
  while (deskbar.HasItem(kClassName))
    if (deskbar.RemoveItem(kClassName) != B_OK)
      break;
  thread_id feeder = thread_deskbar_id.exchange(-1);
  if (feeder >= 0) {
    status_t result = B_OK;
    wait_for_thread(feeder, &result);
  }
  delete replicant_deskbar;
  replicant_deskbar = nullptr;
}
