// The file field: its entry and button, the panel it opens, and the checks
// every choice passes (typed, chosen in the panel, dropped, or set through
// the bound value) before it is accepted.
#include "QVPopFile.h"

#include <cstring>

#include "Beep.h"
#include "Message.h"
#include "Messenger.h"
#include "QVFilePanel.h"
#include "QVString.h"
#include "QVSymbol.h"
#include "Screen.h"
#include "ShownPath.h"
#include "Window.h"

namespace {
// The longest bound text the field takes over.
constexpr int32 kMaxBoundText = 1023;

// Writes the value's own bytes in the machine's byte order, with no tag or padding between values.
// The reader must therefore ask for the same types in the same order, which is why callers cast to
// fixed-width types first.
template <typename T>
void Append(std::string* out, T value)
{
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A uint32 length goes first and no terminator follows: "abc" takes 4 + 3 = 7 bytes.
void AppendText(std::string* out, const std::string& text)
{
  Append(out, uint32(text.size()));
  out->append(text);
}

// A checked reader over the raw value's bytes.
class Reader {
public:
  Reader(const void* data, size_t size) : fData(static_cast<const char*>(data)), fLeft(size) {}

  template <typename T>
  bool Read(T* value)
  {
    // The size is checked before a byte is touched, so a failed read leaves both the value and the
    // position alone.
    if (fLeft < sizeof *value) return false;
    // Copied rather than read through a cast pointer: after a text of odd length the next number
    // is not aligned.
    std::memcpy(value, fData, sizeof *value);
    fData += sizeof *value;
    fLeft -= sizeof *value;
    return true;
  }

  bool ReadText(std::string* text)
  {
    uint32 length = 0;
    // The length comes from the data itself, so it is held against the bytes that remain before it
    // is used. After a failure here the length may already be consumed, so the caller has to give
    // up on the whole value.
    if (!Read(&length) || fLeft < length) return false;
    text->assign(fData, length);
    fData += length;
    fLeft -= length;
    return true;
  }

  bool AtEnd() const { return fLeft == 0; }

private:
  // Borrowed, not copied: the caller's bytes must outlive the reader.
  const char* fData;
  size_t fLeft;
};
}  // namespace

// Both children send to this field under different codes, and MessageReceived() tells them apart
// by those codes.
QVPopFile::QVPopFile(const char* name, uint32 flags) : QVControl(name, flags)
{
  fString = new QVString(nullptr, 0);
  fString->SetMessage(kString);
  fString->SetTarget(this, nullptr);
  fButton = new QVSymbol(nullptr, 0);
  fButton->SetSymbol(QV_SYMBOL_POP_FILE);
  fButton->SetMessage(kButton);
  fButton->SetTarget(this, nullptr);
  AddChild(fString, nullptr);
  AddChild(fButton, nullptr);
  SetSpace(0);
  SetBorder(QVRect<int32>(0, 0, 0, 0));
}

QVPopFile::~QVPopFile() = default;

void QVPopFile::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

const char* QVPopFile::GadgetType()
{
  return "Pop";
}

// Turns what the entry shows back into a real path. The pointer leads into fText, which the next
// call overwrites, so a caller that needs the text longer must copy it. An entry without text
// gives null.
const char* QVPopFile::Text() const
{
  const char* shown = fString->Text();
  if (shown == nullptr) return nullptr;
  fText = PathFromShown(shown);
  return fText.c_str();
}

void QVPopFile::SetText(const char* text, bool redraw)
{
  ShowPath(text, redraw);
}

// Changes what is shown and nothing else: fPath and fEntry are the caller's business. A null path
// is handed on as null.
void QVPopFile::ShowPath(const char* path, bool redraw)
{
  fString->SetText(path != nullptr ? ShownPath(path).c_str() : nullptr, redraw);
}

void QVPopFile::SetPath(BPath* path, bool redraw)
{
  if (path == nullptr) return;
  fPath = *path;
  // False means that a symbolic link stays the link itself and is not followed to its target. The
  // other SetTo() calls here do the same.
  fEntry.SetTo(path->Path(), false);
  ShowPath(path->Path(), redraw);
}

void QVPopFile::SetEntry(BEntry* entry, bool redraw)
{
  if (entry == nullptr) return;
  fEntry = *entry;
  BPath path;
  // A local path takes the result, so a failed lookup leaves fPath and the shown text as they
  // were.
  if (entry->GetPath(&path) != B_OK) return;
  fPath = path;
  ShowPath(path.Path(), redraw);
}

// Makes the panel on first use and returns the same one afterwards. Its target is built from the
// looper the field has at that first call.
QVFilePanel* QVPopFile::FilePanel()
{
  if (fPanel) return fPanel.get();
  BMessenger self(this, Looper());
  fPanel = std::make_unique<QVFilePanel>(B_OPEN_PANEL, nullptr, nullptr, fNodeFlavors, false,
                                         nullptr, nullptr, false, true);
  BMessage choice(kChoice);
  fPanel->SetMessage(&choice);
  if (BWindow* window = fPanel->Window()) {
    const BRect screen = BScreen().Frame();
    // The panel's window runs in its own thread, so it is measured and resized under its lock. The
    // width stays and the height becomes about four fifths of the screen's: for a difference of
    // 767, 767 / 5 * 4 gives 153 * 4 = 612.
    if (window->Lock()) {
      const BRect frame = window->Frame();
      window->ResizeTo(float(int32(frame.right - frame.left)),
                       float(int32(screen.bottom - screen.top) / 5 * 4));
      window->Unlock();
    }
  }
  fPanel->SetTarget(self);
  return fPanel.get();
}

// Opens the panel where the current entry is: a folder is shown itself, a file shows its parent.
// If no parent is found the panel is left alone. Otherwise FilePanel() makes it if the button has
// not yet done so.
void QVPopFile::PointPanel()
{
  BEntry folder;
  if (fEntry.IsDirectory())
    folder = fEntry;
  else if (fEntry.GetParent(&folder) != B_OK)
    return;
  FilePanel()->SetPanelDirectory(&folder);
}

// The common end of a typed and a chosen entry. fEntry and fPath must be set before the call.
// Invoke() comes last, so the owner's handler finds the text and panel already up to date.
void QVPopFile::Accept()
{
  ShowPath(fPath.Path(), true);
  PointPanel();
  Invoke(nullptr);
}

void QVPopFile::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kButton: FilePanel()->Show(); break;
    case kString: {
      const char* text = Text();
      if (text == nullptr || text[0] == '\0') {
        beep();
        break;
      }
      // Typed text is resolved to an entry and then to a path, and Accept() shows that path in
      // place of what was typed.
      if (fEntry.SetTo(text, false) != B_OK || fEntry.GetPath(&fPath) != B_OK) {
        beep();
        break;
      }
      Accept();
      break;
    }
    case kChoice: {
      entry_ref ref;
      // Without an index FindRef() gives the first ref, so one entry is taken however many the
      // message holds.
      if (message->FindRef("refs", &ref) != B_OK || fEntry.SetTo(&ref, false) != B_OK) {
        beep();
        break;
      }
      if (fEntry.GetPath(&fPath) != B_OK) break;
      Accept();
      break;
    }
    default: QVControl::MessageReceived(message); break;
  }
}

bool QVPopFile::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  entry_ref ref;
  // A drop counts as taken when its first ref yields a path; everything else goes on to the base
  // class.
  if (message != nullptr && message->FindRef("refs", &ref) == B_OK) {
    BEntry entry(&ref, false);
    BPath path;
    if (entry.InitCheck() == B_OK && entry.GetPath(&path) == B_OK) {
      ShowPath(path.Path(), true);
      return true;
    }
  }
  return QVBase::MessageDropped(message, point);
}

void QVPopFile::FillDataMessage(BMessage* message)
{
  entry_ref ref;
  fEntry.GetRef(&ref);
  if (message != nullptr) {
    // AddRef() appends to a name that is already there, so the old refs go first and the message
    // ends up with this one.
    message->RemoveName("refs");
    message->AddRef("refs", &ref);
  }
  const std::string raw = FlattenRef(ref);
  DS_SetRAWData(raw.data(), int32(raw.size()), true);
  DS_SetStringData(Text(), true);
}

void QVPopFile::DS_EventReceived(uint32 touched)
{
  if (touched & DS_STRING_DATA) {
    // One byte more than the length passed below, so a text of the full 1023 characters still
    // leaves room for its terminator.
    char text[kMaxBoundText + 1];
    if (DS_StringData(text, kMaxBoundText) == 0) ShowPath(text, true);
  }
  // Handled after the string, so when both arrive in one event the raw ref decides what is shown.
  if (touched & DS_RAW_DATA) {
    const int32 size = DS_RAWDataSize();
    // A zero or negative size stops here; cast to size_t, a negative one would ask for a huge
    // buffer.
    if (size > 0) {
      std::string raw(size_t(size), '\0');
      entry_ref ref;
      if (DS_RAWData(&raw[0], size) == 0 && UnflattenRef(raw.data(), raw.size(), &ref) &&
          fEntry.SetTo(&ref, false) == B_OK && fEntry.GetPath(&fPath) == B_OK)
        ShowPath(fPath.Path(), true);
    }
  }
}

// The layout is device and directory as int64, then folder and name, each behind its length. With
// an empty folder and the name "a.txt" that is 8 + 8 + 4 + 0 + 4 + 5 = 29 bytes. UnflattenRef()
// must follow any change made here.
std::string QVPopFile::FlattenRef(const entry_ref& ref)
{
  std::string out;
  Append(&out, int64(ref.device));
  Append(&out, int64(ref.directory));
  AppendText(&out, ref.folder);
  AppendText(&out, ref.name != nullptr ? ref.name : "");
  return out;
}

bool QVPopFile::UnflattenRef(const void* data, size_t size, entry_ref* ref)
{
  // The ref is written after all checks have passed, so a refused value leaves the caller's ref as
  // it was. Bytes left over count as a failure too.
  if (data == nullptr || ref == nullptr) return false;
  Reader reader(data, size);
  int64 device = 0;
  int64 directory = 0;
  std::string folder;
  std::string name;
  if (!reader.Read(&device) || !reader.Read(&directory) || !reader.ReadText(&folder) ||
      !reader.ReadText(&name) || !reader.AtEnd())
    return false;
  // A name with a NUL or a slash names no single entry.
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return false;
  *ref = entry_ref(dev_t(device), ino_t(directory), name.c_str());
  // Set after the assignment above, which would otherwise replace it with the new ref's own
  // folder.
  ref->folder = folder;
  return true;
}
