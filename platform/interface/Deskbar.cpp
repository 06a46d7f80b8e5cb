// The tray: a small window "Deskbar" at the top right of the screen with
// the shelf view "Status", the replicants on it in a row. It is a plain
// titled window, since a floating one took no clicks on the SDL display and
// a replicant's menu opens on a click.
#include "Deskbar.h"

#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "Archivable.h"
#include "Errors.h"
#include "InterfaceDefs.h"
#include "LocalSignatures.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

// Keeps a tray window inside the program and lets BDeskbar add, find, count and remove the views
// on its shelf. BDeskbar's methods get the window from LockTray, work on the ShelfView while it is
// locked, and unlock it again. A scripting message to the window can remove a replicant too, and
// reads its path with the specifier functions further down. Those treat the "specifiers" field as
// a stack whose top is the last entry. The remaining functions share a desk bar frame under a lock
// of its own and carry a view's basic fields to and from an archive.
const char* const kDeskbarSignature = "application/x-vnd.Be-TSKB";

namespace {

const float kTrayWidth = 160;
const float kTrayHeight = 21;
const float kGap = 4;

// The shelf: replicants in a row from the left, each centred in height.
class ShelfView : public BView {
public:
  explicit ShelfView(BRect frame)
      : BView(frame, "Status", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fNextId(1) {
    SetViewColor(216, 216, 216);
  }

  status_t Add(BView* replicant, int32* id) {
    // Ids count up from 1 and are not given out again after a removal, so an old id cannot come to
    // mean a newer replicant.
    int32 given = fNextId++;
    fIds.push_back({replicant, given});
    // The replicant belongs to the window's looper before it is attached,
    // so that it can address itself from AttachedToWindow.
    if (Window() != nullptr) Window()->AddHandler(replicant);
    AddChild(replicant);
    Arrange();
    if (id != nullptr) *id = given;
    return B_OK;
  }

  // Compares the text of the names and returns the oldest match; views without a name are passed
  // over.
  BView* Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const Entry& entry : fIds) {
      const char* own = entry.view->Name();
      if (own != nullptr && BString(own) == name) return entry.view;
    }
    return nullptr;
  }

  BView* Find(int32 id) const {
    for (const Entry& entry : fIds)
      if (entry.id == id) return entry.view;
    return nullptr;
  }

  // Destroys the replicant, so the caller's pointer is dead afterwards. The entry goes first,
  // which leaves nothing in fIds pointing at the deleted view, and Arrange then closes the gap.
  void Delete(BView* replicant) {
    for (auto it = fIds.begin(); it != fIds.end(); ++it) {
      if (it->view != replicant) continue;
      fIds.erase(it);
      break;
    }
    RemoveChild(replicant);
    delete replicant;
    Arrange();
  }

  int32 Count() const { return int32(fIds.size()); }

private:
  // The shelf's record of one replicant, kept in the order of adding, which is also the order from
  // left to right.
  struct Entry {
    BView* view;
    int32 id;
  };

  void Arrange() {
    float x = kGap;
    for (const Entry& entry : fIds) {
      BRect frame = entry.view->Frame();
      // A replicant of height 15 on a shelf of height 21 goes to 3; one taller than the shelf
      // gives a negative result and is put at 0.
      float top = float(int32((Bounds().Height() - frame.Height()) / 2));
      entry.view->MoveTo(x, top < 0 ? 0 : top);
      // The 1 is there because a frame covers Width() + 1 pixels: after a replicant of width 15 at
      // 4 the next one starts at 4 + 15 + 1 + 4 = 24.
      x += frame.Width() + 1 + kGap;
    }
    Invalidate();
  }

  std::vector<Entry> fIds;
  int32 fNextId;
};

class TrayWindow : public BWindow {
public:
  explicit TrayWindow(BRect frame)
      : BWindow(frame, "Deskbar", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_NOT_MINIMIZABLE) {
    fShelf = new ShelfView(Bounds());
    AddChild(fShelf);
    // The rate is in microseconds, so views that ask for pulses get one each second.
    SetPulseRate(1000000);
    // Ties the signature to this window's token; the destructor puts -1 in its place.
    app_private::SetLocalSignature(kDeskbarSignature, _Token());
  }

  ~TrayWindow() override { app_private::SetLocalSignature(kDeskbarSignature, -1); }

  ShelfView* Shelf() const { return fShelf; }

  void MessageReceived(BMessage* message) override {
    if (message->what == B_DELETE_PROPERTY && DeleteReplicant(message)) return;
    // A delete request that DeleteReplicant did not carry out is answered with an error here and
    // does not reach BWindow.
    if (message->what == B_DELETE_PROPERTY) {
      BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
      reply.AddInt32("error", B_BAD_SCRIPT_SYNTAX);
      message->SendReply(&reply);
      return;
    }
    BWindow::MessageReceived(message);
  }

private:
  // Window "Deskbar", View "Status", Shelf, Replicant by name: the first
  // replicant of that name goes.
  bool DeleteReplicant(BMessage* request) {
    // The path is popped off a copy, so a refused request keeps its specifiers; the reply goes to
    // the original.
    BMessage copy(*request);
    // The order in which the specifiers must come off the stack, the window first. The shelf has
    // no name to check, so its property alone decides.
    const struct {
      const char* property;
      const char* name;
    } path[] = {{"Window", "Deskbar"}, {"View", "Status"}, {"Shelf", nullptr}};
    for (const auto& step : path) {
      int32 what = 0;
      BString property, name;
      if (current_specifier(&copy, &what, &property, &name) != B_OK || property.Compare(step.property) != 0)
        return false;
      if (step.name != nullptr && (what != B_NAME_SPECIFIER || name.Compare(step.name) != 0)) return false;
      pop_specifier(&copy);
    }
    // With three specifiers popped, the next one has to give the replicant, by name and in no
    // other form.
    int32 what = 0;
    BString property, name;
    if (current_specifier(&copy, &what, &property, &name) != B_OK || property.Compare("Replicant") != 0 ||
        what != B_NAME_SPECIFIER)
      return false;
    BView* replicant = fShelf->Find(name.String());
    if (replicant == nullptr) return false;
    fShelf->Delete(replicant);
    BMessage reply(B_REPLY);
    reply.AddInt32("error", B_OK);
    request->SendReply(&reply);
    return true;
  }

  ShelfView* fShelf;
};

// Guards gTray and is held through both the search and the making, so that two threads cannot each
// open a tray.
std::mutex gTrayLock;
BMessenger gTray;

// The tray locked, made first when `make` is set; NULL when there is none.
TrayWindow* LockTray(bool make) {
  std::lock_guard<std::mutex> hold(gTrayLock);
  BLooper* looper = nullptr;
  // Locking through the messenger fails once the window is gone, and a new tray can then be made;
  // a plain pointer could not tell.
  if (gTray.LockTarget()) {
    gTray.Target(&looper);
    // The window is returned still locked, and the caller has to unlock it.
    if (auto* tray = dynamic_cast<TrayWindow*>(looper)) return tray;
    if (looper != nullptr) looper->Unlock();
  }
  if (!make) return nullptr;
  BRect screen = BScreen().Frame();
  // With a screen ending at 1023 the tray spans 855 to 1015. Without a valid or wide enough
  // screen, right is 168 and the tray starts at 8.
  float right = screen.IsValid() && screen.Width() > kTrayWidth ? screen.right - 8 : kTrayWidth + 8;
  BRect frame(right - kTrayWidth, 28, right, 28 + kTrayHeight);
  auto* tray = new TrayWindow(frame);
  gTray = BMessenger(tray);
  // The caller gets a new window locked, just like one that was found.
  tray->Lock();
  tray->Show();
  return tray;
}

}  // namespace

BDeskbar::BDeskbar() {}

BDeskbar::~BDeskbar() {}

BRect BDeskbar::Frame() const {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return BRect();
  BRect frame = tray->Frame();
  tray->Unlock();
  return frame;
}

// Puts a copy on the shelf, rebuilt from the view's archive; the view passed in is not added and
// stays with the caller.
status_t BDeskbar::AddItem(BView* archivableView, int32* id) {
  auto* archivable = dynamic_cast<BArchivable*>(archivableView);
  if (archivable == nullptr) return B_BAD_VALUE;
  BMessage archive(B_ARCHIVED_OBJECT);
  status_t status = archivable->Archive(&archive, true);
  if (status != B_OK) return status;
  BArchivable* made = instantiate_object(&archive);
  auto* replicant = dynamic_cast<BView*>(made);
  if (replicant == nullptr) {
    // What was rebuilt is not a view and has no other owner; deleting null does nothing.
    delete made;
    return B_ERROR;
  }
  // The tray is opened only once there is a replicant to show, so a failed archive leaves no empty
  // window behind.
  TrayWindow* tray = LockTray(true);
  status = tray->Shelf()->Add(replicant, id);
  tray->Unlock();
  return status;
}

bool BDeskbar::HasItem(const char* name) const {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return false;
  bool found = tray->Shelf()->Find(name) != nullptr;
  tray->Unlock();
  return found;
}

bool BDeskbar::HasItem(int32 id) const {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return false;
  bool found = tray->Shelf()->Find(id) != nullptr;
  tray->Unlock();
  return found;
}

status_t BDeskbar::RemoveItem(const char* name) {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return B_NAME_NOT_FOUND;
  BView* replicant = tray->Shelf()->Find(name);
  if (replicant != nullptr) tray->Shelf()->Delete(replicant);
  tray->Unlock();
  // The pointer is only compared with null here, since the view it named has been deleted.
  return replicant != nullptr ? B_OK : B_NAME_NOT_FOUND;
}

status_t BDeskbar::RemoveItem(int32 id) {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return B_BAD_INDEX;
  BView* replicant = tray->Shelf()->Find(id);
  if (replicant != nullptr) tray->Shelf()->Delete(replicant);
  tray->Unlock();
  return replicant != nullptr ? B_OK : B_BAD_INDEX;
}

int32 BDeskbar::CountItems() const {
  TrayWindow* tray = LockTray(false);
  if (tray == nullptr) return 0;
  int32 count = tray->Shelf()->Count();
  tray->Unlock();
  return count;
}

namespace {
std::mutex gDeskbarFrameLock;
// While this is false get_deskbar_frame returns B_ERROR and leaves the caller's rect untouched.
bool gHasDeskbarFrame = false;
BRect gDeskbarFrame;
}  // namespace

status_t get_deskbar_frame(BRect* frame) {
  if (frame == nullptr) return B_BAD_VALUE;
  std::lock_guard<std::mutex> guard(gDeskbarFrameLock);
  if (!gHasDeskbarFrame) return B_ERROR;
  *frame = gDeskbarFrame;
  return B_OK;
}

void platform_set_deskbar_frame(const BRect* frame) {
  std::lock_guard<std::mutex> guard(gDeskbarFrameLock);
  // A null frame withdraws the one set before.
  gHasDeskbarFrame = frame != nullptr;
  if (frame != nullptr) gDeskbarFrame = *frame;
}

BWindow* deskbar_tray_window() {
  TrayWindow* tray = LockTray(false);
  // The window is returned unlocked, so the caller must lock it before working with it.
  if (tray != nullptr) tray->Unlock();
  return tray;
}

// --- Specifiers -------------------------------------------------------------------

status_t add_specifier(BMessage* request, const char* property, const char* name) {
  if (request == nullptr || property == nullptr) return B_BAD_VALUE;
  BMessage specifier(name != nullptr ? B_NAME_SPECIFIER : B_DIRECT_SPECIFIER);
  specifier.AddString("property", property);
  if (name != nullptr) specifier.AddString("name", name);
  // Appended last, it becomes the current specifier. A path is therefore built from the inside
  // out: Replicant, Shelf, View, then Window.
  return request->AddMessage("specifiers", &specifier);
}

status_t current_specifier(const BMessage* request, int32* what, BString* property,
                           BString* name) {
  if (request == nullptr) return B_BAD_VALUE;
  type_code type = 0;
  int32 count = 0;
  if (request->GetInfo("specifiers", &type, &count) != B_OK || count <= 0)
    return B_BAD_SCRIPT_SYNTAX;
  BMessage specifier;
  if (request->FindMessage("specifiers", count - 1, &specifier) != B_OK)
    return B_BAD_SCRIPT_SYNTAX;
  if (what != nullptr) *what = int32(specifier.what);
  // A missing property or name gives an empty string and not an error, because a direct specifier
  // carries no name.
  if (property != nullptr && specifier.FindString("property", property) != B_OK)
    property->SetTo("");
  if (name != nullptr && specifier.FindString("name", name) != B_OK) name->SetTo("");
  return B_OK;
}

status_t add_range_specifier(BMessage* request, const char* property, int32 index, int32 range,
                             bool reverse) {
  if (request == nullptr || property == nullptr) return B_BAD_VALUE;
  // In the reverse form the index counts from the end.
  BMessage specifier(reverse ? B_REVERSE_RANGE_SPECIFIER : B_RANGE_SPECIFIER);
  specifier.AddString("property", property);
  specifier.AddInt32("index", index);
  specifier.AddInt32("range", range);
  return request->AddMessage("specifiers", &specifier);
}

// Hands out the whole top specifier, for forms whose index and range current_specifier does not
// return.
status_t current_specifier_message(const BMessage* request, BMessage* specifier) {
  if (request == nullptr || specifier == nullptr) return B_BAD_VALUE;
  type_code type = 0;
  int32 count = 0;
  if (request->GetInfo("specifiers", &type, &count) != B_OK || count <= 0)
    return B_BAD_SCRIPT_SYNTAX;
  return request->FindMessage("specifiers", count - 1, specifier) == B_OK ? B_OK
                                                                          : B_BAD_SCRIPT_SYNTAX;
}

status_t pop_specifier(BMessage* request) {
  if (request == nullptr) return B_BAD_VALUE;
  type_code type = 0;
  int32 count = 0;
  if (request->GetInfo("specifiers", &type, &count) != B_OK || count <= 0)
    return B_BAD_VALUE;
  // Of four specifiers this removes index 3, and the one at index 2 becomes current.
  return request->RemoveData("specifiers", count - 1);
}

// --- View archives -------------------------------------------------------------------

status_t archive_view_fields(const BView* view, const char* className, BMessage* into) {
  if (view == nullptr || className == nullptr || into == nullptr) return B_BAD_VALUE;
  // The first failure skips the remaining fields, but those already added stay in the message. The
  // class name is what instantiate_object looks up to rebuild the view.
  status_t status = into->AddString("class", className);
  if (status == B_OK) status = into->AddRect("_frame", view->Frame());
  if (status == B_OK) status = into->AddString("_name", view->Name() != nullptr ? view->Name() : "");
  if (status == B_OK) status = into->AddInt32("_resize_mode", int32(view->ResizingMode()));
  if (status == B_OK) status = into->AddInt32("_flags", int32(view->Flags()));
  return status;
}

// Never fails: a field that is missing keeps its default, so an empty archive gives an invalid
// frame, an empty name, left-top following and no flags.
view_archive_fields unarchive_view_fields(const BMessage* archive) {
  view_archive_fields fields{BRect(), BString(), B_FOLLOW_LEFT | B_FOLLOW_TOP, 0};
  if (archive == nullptr) return fields;
  BRect frame;
  // An inverted frame, or one 100000 or more in either direction, is dropped in favour of the
  // default.
  if (archive->FindRect("_frame", &frame) == B_OK && frame.IsValid() && frame.Width() < 100000 &&
      frame.Height() < 100000)
    fields.frame = frame;
  archive->FindString("_name", &fields.name);
  int32 value = 0;
  if (archive->FindInt32("_resize_mode", &value) == B_OK) fields.resizingMode = uint32(value);
  if (archive->FindInt32("_flags", &value) == B_OK) fields.flags = uint32(value);
  return fields;
}
