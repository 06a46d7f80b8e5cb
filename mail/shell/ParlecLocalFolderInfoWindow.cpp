/*
 * Asks the user for a folder's name and icon while a second thread counts its messages. The
 * constructor builds and shows the window and posts 'mcpt' to the looper, which walks the folder's
 * directory and sends the figures back as 'mrcr'. Go blocks its caller on a semaphore until OK,
 * Cancel or a quit calls Release, which hands over the answer; Go then has the window quit. The
 * answer is 0 for no change, 1 for a new name alone and 2 when an icon was set or removed. OK
 * writes the name and icon straight into the FolderData, so the folder has to outlive the window.
 */
#include "ParlecLocalFolderInfoWindow.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Clipboard.h"
#include "Directory.h"
#include "Entry.h"
#include "FolderData.h"
#include "Message.h"
#include "Messenger.h"
#include "Path.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecModalWait.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVBusyView.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVNumeric.h"
#include "QVSeparator.h"
#include "QVTabGroup.h"
#include "TranslationUtils.h"

namespace {

const int32 kIconSide = 16;

// The window isn't deleted here: Go ends by sending it B_QUIT_REQUESTED, and a window that quits
// deletes itself.
bool AskWithWindow(FolderData* folder, int8* result)
{
  return (new ParlecLocalFolderInfoWindow(folder))->Go(result);
}

// An 8-bit 16 x 16 bitmap made from any other: turned 32-bit when it is
// not, its rows (bounds height + 1 of them) scaled to 16 x 16, then made
// 8-bit. Null when the source can't be read.
BBitmap* MakeIcon(const BBitmap* source)
{
  if (source == nullptr || !source->IsValid())
    return nullptr;
  std::unique_ptr<BBitmap> wide;
  const BBitmap* pixels = source;
  if (source->ColorSpace() != B_RGB32 && source->ColorSpace() != B_RGBA32) {
    wide = std::make_unique<BBitmap>(source->Bounds(), B_RGB32);
    if (wide->ImportBits(source) != B_OK)
      return nullptr;
    pixels = wide.get();
  }
  // The width is taken from the row length at 4 bytes a pixel, so the source counts as one
  // unbroken run of pixels: 128 bytes a row make 32 pixels.
  const int32 width = pixels->BytesPerRow() / 4;
  const int32 height = pixels->Bounds().IntegerHeight() + 1;
  if (width <= 0 || height <= 0)
    return nullptr;
  BBitmap scaled(BRect(0, 0, kIconSide - 1, kIconSide - 1), B_RGBA32);
  std::vector<uint32> words(size_t(kIconSide) * kIconSide);
  QV_ResizeInterpolate(static_cast<const uint32*>(pixels->Bits()), uint32(width), uint32(height), words.data(),
                       kIconSide, kIconSide);
  auto* bits = static_cast<uint8*>(scaled.Bits());
  // Copied row by row, 64 bytes each, because the bitmap's rows may be longer than the 16 packed
  // pixels of `words`.
  for (int32 y = 0; y < kIconSide; y++)
    std::memcpy(bits + y * scaled.BytesPerRow(), words.data() + y * kIconSide, kIconSide * 4);
  return convert_bitmap32to8(&scaled);
}

bool IsIcon(const BBitmap* bitmap)
{
  // Bounds include both edges, so 16 pixels have a width of 15.
  return bitmap->ColorSpace() == B_CMAP8 && bitmap->Bounds().IntegerWidth() == kIconSide - 1 &&
         bitmap->Bounds().IntegerHeight() == kIconSide - 1;
}

}  // namespace

// Callers go through this pointer, so another function can answer in place of the window.
bool (*parlec_local_folder_info)(FolderData* folder, int8* result) = AskWithWindow;

// --- The icon well ---------------------------------------------------------------------

ParlecLocalFolderInfoIcon::ParlecLocalFolderInfoIcon() : QVControl(nullptr, 0)
{
  SetFrameType(QV_FRAME_FIELD);
  SetNavigable(true);
  SetBubbleHelp(qv_locale_string(10003, "Custom Icon"));
}

ParlecLocalFolderInfoIcon::~ParlecLocalFolderInfoIcon()
{
  delete fIcon;
}

QVPoint<int32> ParlecLocalFolderInfoIcon::MinSize()
{
  // 4 more than the icon each way, which leaves room for the frame; the equal maximum keeps the
  // well from being stretched.
  return QVPoint<int32>(20, 20);
}

QVPoint<int32> ParlecLocalFolderInfoIcon::MaxSize()
{
  return QVPoint<int32>(20, 20);
}

void ParlecLocalFolderInfoIcon::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  QVRect<int32> inner = CutFrame(Frame());
  SetHighPen(QV_PEN_BG_EDIT);
  FillRect(inner);
  if (fIcon != nullptr)
    DrawBitmap(fIcon, QVPoint<int32>(inner.left, inner.top));
}

void ParlecLocalFolderInfoIcon::FocusChanged(bool focused)
{
  qv_frame_state state = FrameState();
  // Only the focus bit changes; the other state bits are kept.
  SetFrameState(focused ? state | QV_STATE_FOCUSED : state & ~qv_frame_state(QV_STATE_FOCUSED));
  RedrawSelf();
}

bool ParlecLocalFolderInfoIcon::MouseDown(QVPoint<int32>, uint32, int32)
{
  MakeFocus(true);
  RedrawSelf();
  return true;
}

void ParlecLocalFolderInfoIcon::Clear()
{
  delete fIcon;
  fIcon = nullptr;
  RedrawSelf();
}

bool ParlecLocalFolderInfoIcon::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE)) {
    Clear();
    return true;
  }
  // The key is used up even when the clipboard holds no picture. An "icon/mini" message goes
  // first; otherwise the clip itself is taken if its "class" says it is an archived BBitmap.
  if (bytes != nullptr && bytes[0] == 'v' && (modifiers & B_COMMAND_KEY) != 0) {
    // The clip belongs to the clipboard, so the lock is held until TakeArchive has copied the
    // pixels.
    if (be_clipboard != nullptr && be_clipboard->Lock()) {
      BMessage* data = be_clipboard->Data();
      BMessage mini;
      const char* type = nullptr;
      if (data != nullptr && data->FindMessage("icon/mini", &mini) == B_OK)
        TakeArchive(&mini);
      else if (data != nullptr && data->FindString("class", &type) == B_OK && std::strcmp(type, "BBitmap") == 0)
        TakeArchive(data);
      be_clipboard->Unlock();
    }
    return true;
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

// Rebuilds a bitmap from its archive and copies it into the well. An archive that yields no valid
// bitmap returns false and leaves the present icon.
bool ParlecLocalFolderInfoIcon::TakeArchive(BMessage* archive)
{
  BBitmap bitmap(archive);
  if (!bitmap.IsValid())
    return false;
  _copy_bitmap(&bitmap);
  RedrawSelf();
  return true;
}

bool ParlecLocalFolderInfoIcon::TakePicture(const char* path)
{
  // GetBitmap hands over a new bitmap, which goes at the end of the method since the well keeps
  // its own copy.
  std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path));
  if (picture == nullptr || !picture->IsValid())
    return false;
  _copy_bitmap(picture.get());
  RedrawSelf();
  return true;
}

bool ParlecLocalFolderInfoIcon::MessageDropped(BMessage* message, QVPoint<int32>)
{
  if (message == nullptr)
    return false;
  entry_ref ref;
  // For dropped files the first ref alone is tried. The drop counts as taken even if the file
  // holds no readable picture, and the icon then stays as it was.
  if (message->what == B_SIMPLE_DATA && message->FindRef("refs", &ref) == B_OK) {
    BPath path(&ref);
    if (path.InitCheck() == B_OK)
      TakePicture(path.Path());
    return true;
  }
  BMessage mini;
  if (message->what == 0 && message->FindMessage("icon/mini", &mini) == B_OK) {
    TakeArchive(&mini);
    return true;
  }
  return false;
}

// The caller owns the copy and deletes it. Null means the well is empty, which OK takes as having
// no custom icon.
BBitmap* ParlecLocalFolderInfoIcon::GetBitmap()
{
  if (fIcon == nullptr)
    return nullptr;
  auto* copy = new BBitmap(fIcon->Bounds(), fIcon->ColorSpace());
  std::memcpy(copy->Bits(), fIcon->Bits(), size_t(std::min(copy->BitsLength(), fIcon->BitsLength())));
  return copy;
}

// Copies, so the caller keeps its bitmap. Null leaves the present icon; Clear is what removes it.
void ParlecLocalFolderInfoIcon::SetBitmap(BBitmap* icon)
{
  if (icon != nullptr)
    _copy_bitmap(icon);
  RedrawSelf();
}

void ParlecLocalFolderInfoIcon::_copy_bitmap(BBitmap* icon)
{
  if (icon == nullptr)
    return;
  // Whatever its size and colours, the folder's icon is 8-bit and 16 x 16.
  BBitmap* copy = nullptr;
  if (IsIcon(icon)) {
    copy = new BBitmap(icon->Bounds(), icon->ColorSpace());
    std::memcpy(copy->Bits(), icon->Bits(), size_t(std::min(copy->BitsLength(), icon->BitsLength())));
  } else {
    copy = MakeIcon(icon);
  }
  if (copy == nullptr)
    return;
  // The old icon goes only once the new one exists: a failed conversion keeps it, and passing
  // fIcon itself would work too.
  delete fIcon;
  fIcon = copy;
}

// --- The window ------------------------------------------------------------------------

ParlecLocalFolderInfoWindow::ParlecLocalFolderInfoWindow(FolderData* folder)
    : ParlecWindow(QVRect<int32>(50, 50, 450, 350), "Folder Info", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                   B_NOT_CLOSABLE | B_NO_WORKSPACE_ACTIVATION),
      folder(folder)
{
  // The window shows from here on and can be answered before Go: the
  // semaphore Go waits for exists before that, and an early answer deletes
  // it and stays in result.
  fSemaphore = create_sem(0, "ParlecNewsGroupInfoWindowSem");
  SetSizeLimits(300, 500, 200, 800);
  parlec_hand_cursor();
  // The looper's constructor reads this window's `folder`, which the initializer list has set by
  // now. Its thread runs from here on but has nothing to count until 'mcpt' is posted at the end.
  looper = new ParlecLocalFolderInfoWindowLooper(this);

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* tabs = new QVTabGroup(nullptr, 0);
  auto* page = new ParlecGroup(qv_locale_string(10001, "General"), 1);

  auto* name_row = new ParlecGroup(0);
  champ_nom = new ParlecLabeledString(qv_locale_string(10002, "Folder Name :"), folder->nom.Text());
  // OK joins the name to the parent's path with "/", so a slash in the name would point to another
  // level.
  champ_nom->TextObject()->SetForbiddenChars("/");
  // A folder marked `interne` keeps its name, but its icon can still be changed.
  if (folder->interne)
    champ_nom->TextObject()->SetEditable(false);
  // Room for a name of some length beside its label.
  champ_nom->SetUserMinSize(QVPoint<int32>(240, 0));
  name_row->AddChild(champ_nom, nullptr);
  icone = new ParlecLocalFolderInfoIcon;
  if (folder->bitmap != nullptr)
    icone->SetBitmap(folder->bitmap);
  name_row->AddChild(icone, nullptr);
  page->AddChild(name_row, nullptr);
  page->AddChild(new QVSeparator(nullptr, 0), nullptr);

  auto* figures = new ParlecGroup(1);
  figures->SetColumns(3);
  // Each row adds exactly three children, caption, figure and an empty filler, to match the three
  // columns; a different number would shift the rows after it. The figures read 0 until 'mrcr'
  // arrives.
  auto add_row = [&](uint32 id, const char* text, ParlecLabel** value) {
    figures->AddChild(new ParlecLabel(qv_locale_string(id, text), 1), nullptr);
    *value = new ParlecLabel("0", 1);
    figures->AddChild(*value, nullptr);
    figures->AddChild(new QVControl(nullptr, 0), nullptr);
  };
  add_row(10004, "Total Messages : ", &label_total);
  add_row(10005, "Unread Messages : ", &label_unread);
  add_row(10006, "Disk Space Used : ", &label_size);
  page->AddChild(figures, nullptr);
  tabs->AddChild(page, nullptr);
  root->AddChild(tabs, nullptr);

  auto* buttons = new ParlecGroup(0);
  busy = new QVBusyView(nullptr, 0);
  buttons->AddChild(busy, nullptr);
  auto* cancel = new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', this, true, true);
  cancel->SetWeight(QVPoint<int32>(1, 100));
  buttons->AddChild(cancel, nullptr);
  auto* ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true);
  ok->SetWeight(QVPoint<int32>(1, 100));
  buttons->AddChild(ok, nullptr);
  root->AddChild(buttons, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 300, 300), "view");
  container->SetContent(root);
  AddChild(container);
  // The window keeps its frame's size rather than its content's least.
  ResizeTo(400, 300);

  Show();
  // The window's own thread runs after Show, so its views and title are touched under the lock.
  if (Lock()) {
    // Runs until 'mrcr' arrives or the window is destroyed.
    busy->Start();
    std::string title = std::string(qv_locale_string(10000, "Folder Info : ")) + folder->nom.Text();
    SetTitle(title.c_str());
    Unlock();
  }
  // The path is read here, in the caller's thread, which owns the tree.
  BMessage count('mcpt');
  String path;
  if (liste_hierarchique != nullptr)
    liste_hierarchique->chemin_inverse(folder, &path);
  count.AddString("path", path.Text() != nullptr ? path.Text() : "");
  looper->PostMessage(&count);
}

ParlecLocalFolderInfoWindow::~ParlecLocalFolderInfoWindow()
{
  busy->Stop();
  // A window that goes unanswered counts as cancelled; without the release, Go would wait on.
  if (fSemaphore >= 0) {
    result = 0;
    Release();
  }
  // The looper stays locked while it handles a message, so Lock waits for a count in progress to
  // end. That has to happen before this window's memory goes, since the count finishes by using
  // its `window` pointer.
  if (looper->Lock())
    looper->Quit();
}

std::string ParlecLocalFolderInfoWindow::SizeText(int64 size)
{
  char text[80];
  // The limit is 999 * 1024, so kilobytes run up to 999: 1022976 gives "999 KB", and one byte more
  // gives " 1.0 MB". Kilobytes are cut rather than rounded, so 1536 gives "1 KB".
  if (size > 1022976)
    std::snprintf(text, sizeof text, "%4.1f %s", double(size) / 1048576.0, qv_locale_string(1930, "MB"));
  else if (size >= 1024)
    std::snprintf(text, sizeof text, "%ld %s", long(size / 1024), qv_locale_string(1931, "KB"));
  else
    std::snprintf(text, sizeof text, "%ld %s", long(size), qv_locale_string(1933, "bytes"));
  return text;
}

void ParlecLocalFolderInfoWindow::Release()
{
  // The answer is handed over before the semaphore goes: Go reads it after
  // its wait, when this window may be gone.
  if (fSemaphore < 0)
    return;
  if (fAnswer != nullptr)
    *fAnswer = result;
  // Setting -1 marks the window as answered, so a later button, quit or destructor can't release
  // twice or change the answer.
  sem_id done = fSemaphore;
  fSemaphore = -1;
  parlec_modal_release(done);
}

bool ParlecLocalFolderInfoWindow::QuitRequested()
{
  // After OK or Cancel the semaphore is already -1, and the quit that Go sends leaves the result
  // alone.
  if (fSemaphore >= 0) {
    result = 0;
    Release();
  }
  return true;
}

void ParlecLocalFolderInfoWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'mrcr': {
      int32 total = 0;
      int32 unread = 0;
      int64 size = 0;
      // The labels change only when all three figures are there; the busy view stops in any case.
      if (message->FindInt32("nb", &total) == B_OK && message->FindInt32("nb_unread", &unread) == B_OK &&
          message->FindInt64("size", &size) == B_OK) {
        char text[40];
        std::snprintf(text, sizeof text, "%ld", long(total));
        label_total->SetLabel(text, true);
        std::snprintf(text, sizeof text, "%ld", long(unread));
        label_unread->SetLabel(text, true);
        label_size->SetLabel(SizeText(size).c_str(), true);
      }
      busy->Stop();
      return;
    }
    case 'caad':
      result = 0;
      Release();
      return;
    case 'okad': {
      const char* text = champ_nom->Text();
      std::string name = text != nullptr ? text : "";
      int8 answer = 0;
      // An unchanged or empty name is passed over without a message, and the icon is still handled
      // below.
      if (name != folder->nom.Text() && !name.empty() && liste_hierarchique != nullptr) {
        std::string path = name;
        // The path the folder would get: "News" under "Lists" is looked up as "Lists/News", while
        // a folder without a parent is looked up by its name alone.
        if (ParlecLeveledListItem* parent = liste_hierarchique->SuperItem(folder)) {
          String parent_path;
          liste_hierarchique->chemin_inverse(parent, &parent_path);
          path = std::string(parent_path.Text()) + "/" + name;
        }
        // A result of 0 or more means the path is taken. Returning without Release keeps the
        // window open and the folder unchanged, so the user can pick another name.
        if (liste_hierarchique->recherche_full(path.c_str()) >= 0) {
          char alert[600];
          std::snprintf(alert, sizeof alert, "%s %s %s", qv_locale_string(18, "The folder"), name.c_str(),
                        qv_locale_string(20, "already exists!!!"));
          (new QVAlert(alert, qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
          return;
        }
        // Just the record is renamed here; the answer tells Go's caller about it.
        folder->nom = name.c_str();
        answer = 1;
      }
      BBitmap* icon = icone->GetBitmap();
      if (icon != nullptr) {
        // The record keeps the 256 bytes of the icon and draws its 32-bit
        // forms from them.
        uint8 bytes[kIconSide * kIconSide] = {};
        const auto* bits = static_cast<const uint8*>(icon->Bits());
        // Rows are copied one at a time, as they may be longer than 16 bytes, and the loop ends
        // before a row that would run past the bitmap's data.
        for (int32 y = 0; y < kIconSide && (y + 1) * icon->BytesPerRow() <= icon->BitsLength(); y++)
          std::memcpy(bytes + y * kIconSide, bits + y * icon->BytesPerRow(), kIconSide);
        folder->SetIcon(bytes, sizeof bytes);
        delete icon;
        // Replaces a 1 from the rename, so 2 doesn't tell whether the name changed too. It is also
        // the answer when the icon shown is the one the folder already had.
        answer = 2;
      } else {
        // Tested before SetIcon so that it sees the old icon: emptying the well is a change only
        // if there was one.
        if (folder->bitmap != nullptr)
          answer = 2;
        folder->SetIcon(nullptr, 0);
      }
      result = answer;
      Release();
      return;
    }
    default:
      return;
  }
}

// `answer` has to stay valid until Go returns, since Release writes through it from the window's
// thread. It stays 0 if the window can't be locked, and the return value is true in each case.
bool ParlecLocalFolderInfoWindow::Go(int8* answer)
{
  *answer = 0;
  BWindow* caller = parlec_calling_window();
  // Made while the window surely exists. After the wait it may be gone, and sending through a
  // messenger then merely fails where a pointer would dangle.
  BMessenger window(this);
  sem_id waiting = -1;
  if (Lock()) {
    // Read under the lock, so an answer comes either before this, and is fetched from `result`, or
    // after it, and arrives through fAnswer. The local copy is needed because Release sets
    // fSemaphore to -1.
    waiting = fSemaphore;
    if (waiting >= 0)
      fAnswer = answer;
    else
      *answer = result;
    Show();
    Unlock();
  }
  if (waiting >= 0)
    parlec_modal_wait(waiting, caller);
  // Release only wakes the caller; this is what closes the window after OK or Cancel.
  window.SendMessage(B_QUIT_REQUESTED);
  return true;
}

// --- The counting looper -----------------------------------------------------------------

ParlecLocalFolderInfoWindowLooper::ParlecLocalFolderInfoWindowLooper(ParlecLocalFolderInfoWindow* window)
    : BLooper("ParlecLocalFolderInfoWindowLooper", 10, 100), window(window), folder(window->folder)
{
  // The thread starts at once, so `window` and `folder` have to be set in the initializer list.
  Run();
}

void ParlecLocalFolderInfoWindowLooper::MessageReceived(BMessage* message)
{
  if (message->what != 'mcpt') {
    BLooper::MessageReceived(message);
    return;
  }
  const char* path = "";
  message->FindString("path", &path);
  // The path is relative to `dossier_files`. If the directory can't be opened, zeros are reported,
  // which still stops the busy view.
  BDirectory dir(&dossier_files, path);
  int32 total = 0;
  int32 unread = 0;
  int64 size = 0;
  if (dir.InitCheck() == B_OK) {
    total = dir.CountEntries();
    // Makes the walk start at the first entry wherever counting left the position.
    dir.Rewind();
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) {
      off_t bytes = 0;
      if (entry.GetSize(&bytes) == B_OK)
        size += bytes;
      // Only files are opened as mail to read their status.
      if (!entry.IsFile())
        continue;
      entry_ref ref;
      entry.GetRef(&ref);
      ParlecMail mail(&ref);
      int32 status = 0;
      // Status 1 is what counts as unread; a file that can't be read as mail isn't counted.
      if (mail.erreur() == B_OK && mail.get_status(&status) && status == 1)
        unread++;
    }
  }
  BMessage report('mrcr');
  report.AddInt32("nb", total);
  report.AddInt32("nb_unread", unread);
  report.AddInt64("size", size);
  // The window is still there at this point, because its destructor waits for this handler to end.
  BMessenger(window).SendMessage(&report);
}
