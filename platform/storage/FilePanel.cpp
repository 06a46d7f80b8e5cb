// File panels: the panel window, its views, the listing of a folder of the
// virtual file system, and the answers it sends.
#include "FilePanel.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

#include "AppDefs.h"
#include "Button.h"
#include "Application.h"
#include "Directory.h"
#include "DisplayWindow.h"
#include "FindDirectory.h"
#include "Font.h"
#include "ListItem.h"
#include "ListMenuLook.h"
#include "ListView.h"
#include "MenuField.h"
#include "MenuPrivate.h"
#include "MenuItem.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "PathMapping.h"
#include "ShownPath.h"
#include "PopUpMenu.h"
#include "ScrollBar.h"
#include "StorageDefs.h"
#include "TextControl.h"
#include "TextView.h"
#include "Window.h"

using namespace interface_private;

namespace {

// Message codes between the panel's controls and FilePanelWindow::MessageReceived. The buttons,
// the list and the path menu only send these; all of the work is done in the handler. Only kGoTo
// carries data, a string field named "path".
enum : uint32 {
  kConfirm = '_fpo',
  kCancelPressed = '_fpc',
  kParent = '_fpp',
  kHome = '_fph',
  kGoTo = '_fpg',
  kInvoked = '_fpi',
};

const char* const kDirectoryType = "application/x-vnd.Be-directory";

// The root already ends in a slash, so it is treated apart: "/" and "boot" give "/boot", while
// "/boot" and "home" give "/boot/home".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/boot/home" gives "/boot" and "/boot" gives "/". The root is its own parent, so going up from
// it simply lists it again.
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The virtual path with every link on the way replaced by its target, read
// the way the storage kit reads links: an absolute target is a real path,
// reached by its virtual path (one that none reaches is taken as a virtual
// path). Empty when links loop.
std::string Resolve(const std::string& virtualPath, int* links) {
  std::string path = PathMapping::Normalize(virtualPath);
  std::string resolved = "/";
  // Starting at 1 skips the leading slash. For "/" the loop never runs and the root comes back
  // unchanged.
  size_t start = 1;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Everything in resolved is already free of links, so only the last part of candidate can be
    // one, and one lstat per part is enough.
    std::string candidate = Join(resolved, path.substr(start, end - start));
    start = end + 1;
    std::string real = PathMapping::ToReal(candidate);
    struct stat st;
    // A part that does not exist is kept as it stands, so a missing path resolves to itself.
    // Callers have to stat the result to learn whether anything is there.
    if (lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = candidate;
      continue;
    }
    // The counter is shared by all the nested calls, so it limits the links of the whole walk. Two
    // links that point at each other raise it until the limit ends the recursion.
    if (++*links > B_MAX_SYMLINKS) return "";
    std::vector<char> target(B_PATH_NAME_LENGTH);
    ssize_t length = readlink(real.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return "";
    // readlink does not end the text with a null, so the string is built from the returned length.
    std::string link(target.data(), static_cast<size_t>(length));
    std::string next;
    if (link[0] == '/') {
      if (!PathMapping::ToVirtual(link, &next)) next = PathMapping::Normalize(link);
    } else {
      // A relative target counts from the folder that holds the link, which resolved still names
      // at this point.
      next = PathMapping::Normalize(Join(resolved, link));
    }
    // The target may contain links of its own, so it is resolved from the root. The loop then goes
    // on with the parts left over: in "/a/l/b", where l points to "/c", resolved becomes "/c" and
    // then "/c/b".
    resolved = Resolve(next, links);
    if (resolved.empty()) return "";
  }
  return resolved;
}

std::string Resolve(const std::string& virtualPath) {
  // Each path asked for from outside starts with a fresh count, so one folder full of links does
  // not use up the limit.
  int links = 0;
  return Resolve(virtualPath, &links);
}

// Units step by 1024: 1023 gives "1023 bytes", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
// There is no larger unit, so 5 GB reads "5120.0 MB".
std::string SizeText(off_t size) {
  char text[32];
  if (size < 1024)
    snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(size));
  else if (size < 1024 * 1024)
    snprintf(text, sizeof text, "%.1f KB", size / 1024.0);
  else
    snprintf(text, sizeof text, "%.1f MB", size / (1024.0 * 1024.0));
  return text;
}

// Shows the time in the local time zone. localtime_r fills a buffer of the caller's, which matters
// because panels can list folders in several threads at once.
std::string DateText(time_t when) {
  struct tm local;
  localtime_r(&when, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// One entry of the folder shown.
struct PanelEntry {
  std::string name;
  std::string target;  // the entry's resolved virtual path (empty: broken link)
  bool directory = false;
  // Size and date are those of the link's target when there is one. For a broken link the size
  // stays 0 and the date is the link's own.
  off_t size = 0;
  time_t modified = 0;
};

// A row of the list: the entry's name with a folder mark, its size and its
// date in columns.
class EntryRow : public BListItem {
public:
  // The row keeps its own copy of the entry, because the vector it was built from ends with
  // Reload.
  explicit EntryRow(const PanelEntry& entry) : fEntry(entry) {}
  const PanelEntry& Entry() const { return fEntry; }

  // The row as plain text, for _Names: name, size and date parted by bars, as in "notes|1.5 KB|"
  // and then the date. A folder has "-" for its size.
  std::string Text() const {
    return fEntry.name + "|" + (fEntry.directory ? "-" : SizeText(fEntry.size)) + "|" +
           DateText(fEntry.modified);
  }

  // The row leaves two pixels above the text and two below. With an ascent of 9.3 and a descent of
  // 2.4 the baseline lies at 2 + 10 = 12 and the height is 10 + 3 + 4 = 17.
  void Update(BView* owner, const BFont* font) override {
    BListItem::Update(owner, font);
    font_height height;
    font->GetHeight(&height);
    fBaseline = 2 + std::ceil(height.ascent);
    SetHeight(std::ceil(height.ascent) + std::ceil(height.descent) + 4);
  }

  void DrawItem(BView* owner, BRect frame, bool complete) override {
    rgb_color background = IsSelected() ? kListSelection : kListBackground;
    // An unselected row repaints its background only when a complete redraw is asked for.
    if (IsSelected() || complete) {
      owner->SetHighColor(background);
      owner->FillRect(frame);
    }
    // The low colour is set even when nothing was filled, since text edges are blended against it.
    owner->SetLowColor(background);
    rgb_color text = IsEnabled() ? kTextColor : kDisabledTextColor;
    // A small folder shape marks folders.
    if (fEntry.directory) {
      // The shape stays within the 20 pixels left of the name. The short line drawn above it makes
      // the folder's tab.
      BRect folder(frame.left + 3, frame.top + 4, frame.left + 14, frame.bottom - 3);
      owner->SetHighColor(rgb_color{230, 196, 96, 255});
      owner->FillRect(folder);
      owner->SetHighColor(rgb_color{128, 96, 32, 255});
      owner->StrokeRect(folder);
      owner->StrokeLine(BPoint(folder.left, folder.top - 1), BPoint(folder.left + 4, folder.top - 1));
    }
    owner->SetHighColor(text);
    float right = frame.right;
    // The columns are measured from the right edge: in a row ending at 500 the date starts at 390
    // and the size ends at 378. TitleView::Draw uses the same 110, 12 and 20, so the numbers must
    // change in both places.
    float dateLeft = right - 110;
    float sizeRight = dateLeft - 12;
    owner->DrawString(fEntry.name.c_str(), BPoint(frame.left + 20, frame.top + fBaseline));
    // A folder's size column stays blank here, although Text() writes "-" for it. Sizes are
    // aligned to the right by subtracting the width of the text.
    if (!fEntry.directory) {
      std::string size = SizeText(fEntry.size);
      owner->DrawString(size.c_str(),
                        BPoint(sizeRight - owner->StringWidth(size.c_str()), frame.top + fBaseline));
    }
    owner->DrawString(DateText(fEntry.modified).c_str(), BPoint(dateLeft, frame.top + fBaseline));
  }

private:
  PanelEntry fEntry;
  float fBaseline = 12;
};

// The column titles above the list.
class TitleView : public BView {
public:
  explicit TitleView(BRect frame)
      : BView(frame, "TitleView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW) {
    SetViewColor(kPanelColor);
  }
  void Draw(BRect) override {
    BRect bounds = Bounds();
    DrawBevel(this, bounds, true);
    font_height height;
    GetFontHeight(&height);
    float baseline = bounds.top + 2 + std::ceil(height.ascent);
    // These offsets repeat those of EntryRow::DrawItem. The title view and the list have the same
    // left and right edges, which keeps titles and columns in line.
    float dateLeft = bounds.right - 110;
    SetHighColor(kTextColor);
    SetLowColor(kPanelColor);
    DrawString("Name", BPoint(bounds.left + 20, baseline));
    DrawString("Size", BPoint(dateLeft - 12 - StringWidth("Size"), baseline));
    DrawString("Modified", BPoint(dateLeft, baseline));
  }
};

// The count of entries beside the horizontal scroll bar.
class CountView : public BView {
public:
  explicit CountView(BRect frame)
      : BView(frame, "CountVw", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW) {
    SetViewColor(kPanelColor);
  }
  // Reload passes the number of rows left after hidden and filtered entries are dropped. The new
  // text appears with the next Draw.
  void SetCount(int32 count) {
    fCount = count;
    Invalidate();
  }
  void Draw(BRect) override {
    BRect bounds = Bounds();
    DrawBevel(this, bounds, true);
    std::string text = std::to_string(fCount) + (fCount == 1 ? " item" : " items");
    SetHighColor(kTextColor);
    SetLowColor(kPanelColor);
    font_height height;
    GetFontHeight(&height);
    DrawString(text.c_str(), BPoint(bounds.left + 4, bounds.bottom - std::ceil(height.descent) - 1));
  }

private:
  int32 fCount = 0;
};

// The list of entries: opening a row (double click or Enter) goes into a
// folder or confirms; Backspace goes to the parent folder.
class PoseView : public BListView {
public:
  PoseView(BRect frame, list_view_type type)
      : BListView(frame, "PoseView", type, B_FOLLOW_ALL_SIDES,
                  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE) {}
  // The panel follows the selection at once, so that its buttons are
  // right for the very next event.
  std::function<void()> fSelectionChanged;
  // The callback may be empty: the window's destructor clears it before it empties the list.
  void SelectionChanged() override {
    if (fSelectionChanged) fSelectionChanged();
  }
  void KeyDown(const char* bytes, int32 numBytes) override {
    // The move is posted instead of made here, because going to the parent deletes every row and
    // would do so inside the list's own key handling.
    if (numBytes > 0 && bytes[0] == B_BACKSPACE && Window() != nullptr) {
      Window()->PostMessage(kParent);
      return;
    }
    BListView::KeyDown(bytes, numBytes);
  }
};

// Guards sAnswerer, which is shared by all panels. The shared pointer lets Show keep an answerer
// alive while SetAnswerer replaces it.
std::mutex sAnswererLock;
std::shared_ptr<BFilePanel::Answerer> sAnswerer;

}  // namespace

namespace storage_private {

// The panel's window. Every change to its state runs with the window
// locked, in its thread or in the thread of the panel's owner.
class FilePanelWindow : public BWindow {
public:
  // Builds the views but lists nothing: the panel's constructor picks the first folder once
  // target, message and filter are set. Flavors of 0 mean files only.
  FilePanelWindow(BFilePanel* panel, file_panel_mode mode, uint32 flavors, bool multiple,
                  bool modal)
      : BWindow(BRect(120, 100, 619, 479), mode == B_SAVE_PANEL ? "Save" : "Open",
                modal ? B_MODAL_WINDOW_LOOK : B_TITLED_WINDOW_LOOK,
                modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL, 0),
        fPanel(panel),
        fMode(mode),
        fFlavors(flavors == 0 ? B_FILE_NODE : flavors) {
    // Modal or not, a panel stands in front of the program's floating
    // windows, which would otherwise cover its list of files.
    if (DisplayWindow* native = _DisplayWindow()) native->MarkAsFilePanel();
    SetSizeLimits(360, 4000, 260, 4000);
    BRect b = Bounds();
    auto* back = new BView(b, "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    back->SetViewColor(kPanelColor);
    AddChild(back);

    // Neither radio mode nor a label taken from the marked item is wanted, as the entries are
    // places to go to. RebuildPathMenu sets the field's label itself.
    fPathMenu = new BPopUpMenu("path", false, false);
    fPathField = new BMenuField(BRect(8, 8, b.right - 150, 30), "DirMenuField", nullptr, fPathMenu,
                                true, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    back->AddChild(fPathField);
    back->AddChild(new BButton(BRect(b.right - 140, 8, b.right - 76, 30), "ParentButton",
                               "Parent", new BMessage(kParent), B_FOLLOW_RIGHT | B_FOLLOW_TOP));
    back->AddChild(new BButton(BRect(b.right - 70, 8, b.right - 8, 30), "HomeButton", "Home",
                               new BMessage(kHome), B_FOLLOW_RIGHT | B_FOLLOW_TOP));

    // Leaves room for the vertical bar and an 8 pixel margin at the right, and for the horizontal
    // bar and the 44 pixel button strip below. If both bars are 14 wide, bounds of 499 by 379 give
    // a list that ends at 477 and 321.
    float listRight = b.right - 8 - B_V_SCROLL_BAR_WIDTH;
    float listBottom = b.bottom - 44 - B_H_SCROLL_BAR_HEIGHT;
    back->AddChild(new TitleView(BRect(8, 36, listRight, 53)));
    fList = new PoseView(BRect(8, 54, listRight, listBottom),
                         multiple && mode == B_OPEN_PANEL ? B_MULTIPLE_SELECTION_LIST
                                                          : B_SINGLE_SELECTION_LIST);
    // Selected() uses fDefault and fName, which are created further down, so no selection may
    // change before the constructor is done.
    fList->fSelectionChanged = [this] { Selected(); };
    fList->SetInvocationMessage(new BMessage(kInvoked));
    back->AddChild(fList);
    // The bar starts at 36, the top of the titles, and so runs beside them as well as the list.
    back->AddChild(new BScrollBar(BRect(listRight + 1, 36, listRight + B_V_SCROLL_BAR_WIDTH, listBottom),
                                  "VScrollBar", fList, 0, 0, B_VERTICAL));
    // The count and the horizontal bar share one strip: the count takes 8 to 88 and the bar starts
    // at 89.
    fCount = new CountView(BRect(8, listBottom + 1, 88, listBottom + B_H_SCROLL_BAR_HEIGHT));
    back->AddChild(fCount);
    back->AddChild(new BScrollBar(BRect(89, listBottom + 1, listRight, listBottom + B_H_SCROLL_BAR_HEIGHT),
                                  "HScrollBar", fList, 0, 0, B_HORIZONTAL));

    float row = b.bottom - 34;
    fCancel = new BButton(BRect(b.right - 176, row, b.right - 96, row + 24), "cancel button",
                          "Cancel", new BMessage(kCancelPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fDefault = new BButton(BRect(b.right - 88, row, b.right - 8, row + 24), "default button",
                           mode == B_SAVE_PANEL ? "Save" : "Open", new BMessage(kConfirm),
                           B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    back->AddChild(fCancel);
    back->AddChild(fDefault);
    // The default button is the one Enter presses when the focused view does not use the key.
    fDefault->MakeDefault(true);
    // Only a save panel has a name field. In an open panel fName stays null, so code that uses it
    // must first check the mode or the pointer.
    if (mode == B_SAVE_PANEL) {
      fName = new BTextControl(BRect(8, row + 2, b.right - 190, row + 22), "text view", "Name:",
                               "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
      back->AddChild(fName);
      fName->MakeFocus(true);
    } else {
      fList->MakeFocus(true);
    }
  }

  ~FilePanelWindow() override {
    // The rows belong to the panel, not to the list.
    fList->fSelectionChanged = nullptr;
    // The pointers are collected first, since MakeEmpty drops the rows without deleting them.
    // Deleting comes last, so the list never holds a dead row.
    std::vector<BListItem*> rows;
    for (int32 i = 0; i < fList->CountItems(); i++) rows.push_back(fList->ItemAt(i));
    fList->MakeEmpty();
    for (BListItem* row : rows) delete row;
  }

  bool QuitRequested() override {
    // Closing the window cancels; the panel owns the window and keeps it.
    Cancel();
    // False keeps the window's looper running, so the panel can be shown again. The window ends
    // through Quit in the destructor of BFilePanel.
    return false;
  }

  // Looks at keys before the focused view gets them, so Escape works from the list and the name
  // field alike.
  void DispatchMessage(BMessage* message, BHandler* handler) override {
    // Escape cancels the panel, unless a menu is open (the path menu): the
    // menus take it and close first, as they take every key meanwhile.
    if (message->what == B_KEY_DOWN && !interface_private::MenuSessionRunning()) {
      const char* bytes = nullptr;
      if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr &&
          bytes[0] == B_ESCAPE) {
        Cancel();
        return;
      }
    }
    BWindow::DispatchMessage(message, handler);
  }

  void MessageReceived(BMessage* message) override {
    switch (message->what) {
      case kConfirm: Confirm(); break;
      case kCancelPressed: Cancel(); break;
      case kParent: GoTo(Parent(fDirectory)); break;
      case kHome: GoHome(); break;
      case kGoTo: {
        const char* path = nullptr;
        // GoTo takes a std::string, so the path is copied before the menu that sent it is rebuilt.
        if (message->FindString("path", &path) == B_OK && path != nullptr) GoTo(path);
        break;
      }
      case kInvoked: Invoked(); break;
      default: BWindow::MessageReceived(message); break;
    }
  }

  // ---- state ----

  void GoHome() {
    // The true asks for the folder to be created if it is missing. When the lookup fails the panel
    // stays where it is.
    BPath home;
    if (find_directory(B_USER_DIRECTORY, &home, true) == B_OK) GoTo(home.Path());
  }

  // Shows the folder at `path` (links resolved); a path that is not a
  // folder the user can read leaves the panel where it is, unless it has
  // none yet.
  void GoTo(const std::string& path) {
    std::string resolved = Resolve(path);
    struct stat st;
    std::string real = PathMapping::ToReal(resolved);
    // Reading the folder needs R_OK, and reaching the entries inside it needs X_OK. An empty
    // resolved path means that links loop.
    if (resolved.empty() || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        access(real.c_str(), R_OK | X_OK) != 0) {
      if (!fDirectory.empty()) return;
      resolved = "/";
    }
    // From here on fDirectory is never empty again and holds no links. Going to the parent
    // therefore leads to the folder above a link's target, not back to the folder that holds the
    // link.
    fDirectory = resolved;
    Reload();
  }

  // Reads fDirectory again and replaces all rows, so the selection is lost, the list scrolls to
  // the top, and entry pointers from SelectedEntries no longer hold. The window must be locked.
  void Reload() {
    std::vector<PanelEntry> entries;
    std::string real = PathMapping::ToReal(fDirectory);
    // If the folder can no longer be opened the list becomes empty, but the path menu and the
    // buttons are still brought up to date.
    if (DIR* dir = opendir(real.c_str())) {
      std::vector<std::string> names;
      while (struct dirent* item = readdir(dir)) names.emplace_back(item->d_name);
      closedir(dir);
      // Folders the name space places here ("home" in "/boot"), when they
      // really lie in this folder on the disk: the settings folder, which
      // the name space puts in the home folder, is elsewhere.
      for (const std::string& mapped : PathMapping::MappedNames(fDirectory)) {
        if (!ReallyInFolder(fDirectory, mapped)) continue;
        // A mapped name may also exist on the disk and must not be listed twice.
        if (std::find(names.begin(), names.end(), mapped) == names.end()) names.push_back(mapped);
      }
      for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && !fShowHidden) continue;
        PanelEntry entry;
        entry.name = name;
        entry.target = Resolve(Join(fDirectory, name));
        struct stat st;
        // The target is examined, not the link, so a link to a folder lists as a folder and can be
        // entered.
        if (!entry.target.empty() && stat(PathMapping::ToReal(entry.target).c_str(), &st) == 0) {
          entry.directory = S_ISDIR(st.st_mode);
          entry.size = st.st_size;
          entry.modified = st.st_mtime;
        } else {
          // A link leading nowhere lists as itself.
          entry.target.clear();
          if (lstat(PathMapping::ToReal(Join(fDirectory, name)).c_str(), &st) == 0)
            entry.modified = st.st_mtime;
        }
        // The filter comes after the entry is filled in, because Accepted uses its target and its
        // directory flag.
        if (!Accepted(entry)) continue;
        entries.push_back(entry);
      }
    }
    // Names sort without regard to case, and folders are not kept apart. Names that differ only in
    // case fall back to the exact comparison, which gives them a fixed order: "b", "a", "A"
    // becomes "A", "a", "b".
    std::sort(entries.begin(), entries.end(), [](const PanelEntry& a, const PanelEntry& b) {
      int order = strcasecmp(a.name.c_str(), b.name.c_str());
      return order != 0 ? order < 0 : a.name < b.name;
    });

    std::vector<BListItem*> old;
    for (int32 i = 0; i < fList->CountItems(); i++) old.push_back(fList->ItemAt(i));
    fList->MakeEmpty();
    for (BListItem* item : old) delete item;
    BList rows;
    for (const PanelEntry& entry : entries) {
      auto* row = new EntryRow(entry);
      // Folders stay enabled even where they cannot be handed out, since the user must be able to
      // go into them. In a panel for folders only, files are greyed.
      row->SetEnabled(Selectable(entry) || entry.directory);
      rows.AddItem(row);
    }
    fList->AddList(&rows);
    fList->ScrollTo(0, 0);
    fCount->SetCount(static_cast<int32>(entries.size()));
    RebuildPathMenu();
    UpdateButtons();
  }

  // The filter gets the ref of the entry itself but the node, stat and type of its target, so for
  // a link the two differ. An entry that no ref can be made for is left out, but only when a
  // filter is set.
  bool Accepted(const PanelEntry& entry) {
    if (fFilter == nullptr) return true;
    entry_ref ref;
    std::string path = Join(fDirectory, entry.name);
    if (get_ref_for_path(path.c_str(), &ref) != B_OK) return false;
    BNode node(entry.target.empty() ? path.c_str() : entry.target.c_str());
    // Zeroed first, so that the filter sees no stray values if GetStat fails.
    struct stat st = {};
    node.GetStat(&st);
    char type[B_MIME_TYPE_LENGTH] = "";
    if (entry.directory) {
      strcpy(type, kDirectoryType);
    } else {
      BNodeInfo info(&node);
      // An unknown type reaches the filter as an empty string, and the entry is still offered to
      // it.
      if (info.GetType(type) != B_OK) type[0] = 0;
    }
    return fFilter->Filter(&ref, &node, &st, type);
  }

  // Whether an open panel may hand the entry out.
  bool Selectable(const PanelEntry& entry) const {
    // In a save panel a file counts as selectable because picking it supplies the name. The
    // flavors matter only to open panels.
    if (fMode == B_SAVE_PANEL) return !entry.directory;
    return entry.directory ? (fFlavors & B_DIRECTORY_NODE) != 0 : (fFlavors & B_FILE_NODE) != 0;
  }

  void RebuildPathMenu() {
    // The true deletes the old items, and their messages with them.
    fPathMenu->RemoveItems(0, fPathMenu->CountItems(), true);
    // The folders that hold this one on the disk, not those the name
    // space places above it (the suite's tree above the home folder).
    for (const std::string& path : ShownFolders(fDirectory)) {
      // The item owns this message. It carries the virtual path that GoTo needs, while the label
      // shows the form that ShownPath makes of it.
      auto* message = new BMessage(kGoTo);
      message->AddString("path", path.c_str());
      auto* item = new BMenuItem(ShownPath(path).c_str(), message);
      // The window is set as the target explicitly, so the choice arrives in MessageReceived
      // whichever window the menu opens in.
      item->SetTarget(this);
      fPathMenu->AddItem(item);
    }
    fPathField->MenuItem()->SetLabel(ShownPath(fDirectory).c_str());
    fPathField->Invalidate();
  }

  // Entries come in selection order, and a negative index ends the walk. The pointers lead into
  // the rows, so they hold only until the next Reload and only while the window stays locked.
  std::vector<const PanelEntry*> SelectedEntries() const {
    std::vector<const PanelEntry*> selected;
    for (int32 i = 0, index; (index = fList->CurrentSelection(i)) >= 0; i++)
      selected.push_back(&static_cast<EntryRow*>(fList->ItemAt(index))->Entry());
    return selected;
  }

  void UpdateButtons() {
    if (fMode == B_SAVE_PANEL) {
      // The button stays enabled whatever the name is; ConfirmSave turns down a name it cannot
      // use.
      fDefault->SetEnabled(true);
      return;
    }
    // An open panel can go into a folder or hand out what may be handed.
    std::vector<const PanelEntry*> selected = SelectedEntries();
    // Where folders may be handed out the button works with nothing selected too, as ConfirmOpen
    // then sends the folder shown.
    bool any = (fFlavors & B_DIRECTORY_NODE) != 0;
    for (const PanelEntry* entry : selected) any = any || Selectable(*entry) || entry->directory;
    fDefault->SetEnabled(any);
  }

  void Selected() {
    std::vector<const PanelEntry*> selected = SelectedEntries();
    // Picking a file in a save panel proposes its name. A folder leaves the typed name alone, so
    // the user can go elsewhere and keep it.
    if (fMode == B_SAVE_PANEL && selected.size() == 1 && !selected[0]->directory)
      fName->SetText(selected[0]->name.c_str());
    UpdateButtons();
    // Called last, so that the hook finds the name and the buttons already up to date.
    fPanel->SelectionChanged();
  }

  // Opening a single folder row always goes into it, even where folders may be handed out. Confirm
  // sends such a folder instead, which is how the button differs from a double click.
  void Invoked() {
    std::vector<const PanelEntry*> selected = SelectedEntries();
    if (selected.size() == 1 && selected[0]->directory) {
      // The string lies in a row that Reload deletes, so GoTo must finish with its argument before
      // it calls Reload. It reads it only in Resolve.
      GoTo(selected[0]->target);
      return;
    }
    Confirm();
  }

  void Confirm() {
    std::vector<const PanelEntry*> selected = SelectedEntries();
    // A single folder selected is gone into, unless folders are what an
    // open panel hands out.
    if (selected.size() == 1 && selected[0]->directory &&
        (fMode == B_SAVE_PANEL || (fFlavors & B_DIRECTORY_NODE) == 0)) {
      GoTo(selected[0]->target);
      return;
    }
    if (fMode == B_SAVE_PANEL)
      ConfirmSave();
    else
      ConfirmOpen(selected);
  }

  void ConfirmOpen(const std::vector<const PanelEntry*>& selected) {
    // Each answer starts from a fresh copy of the message, so refs from an earlier answer do not
    // pile up in it.
    BMessage reply(fMessage ? *fMessage : BMessage(B_REFS_RECEIVED));
    int32 count = 0;
    for (const PanelEntry* entry : selected) {
      // Broken links and entries of the wrong flavor are skipped, and the rest of the selection is
      // still sent.
      if (!Selectable(*entry) || entry->target.empty()) continue;
      entry_ref ref;
      if (get_ref_for_path(entry->target.c_str(), &ref) != B_OK) continue;
      reply.AddRef("refs", &ref);
      count++;
    }
    // The folder shown stands in only when nothing at all is selected. If the selected entries
    // were all skipped, it is not sent in their place.
    if (count == 0 && selected.empty() && (fFlavors & B_DIRECTORY_NODE) != 0) {
      entry_ref ref;
      if (get_ref_for_path(fDirectory.c_str(), &ref) == B_OK) {
        reply.AddRef("refs", &ref);
        count++;
      }
    }
    // With nothing to hand out no message goes out and the panel stays open.
    if (count == 0) return;
    Send(&reply);
  }

  void ConfirmSave() {
    std::string name = fName->Text() != nullptr ? fName->Text() : "";
    // The name is one entry of the folder shown: never a path.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.size() >= B_FILE_NAME_LENGTH)
      return;
    entry_ref directory;
    if (get_ref_for_path(fDirectory.c_str(), &directory) != B_OK) return;
    BMessage reply(fMessage ? *fMessage : BMessage(B_SAVE_REQUESTED));
    // Folder and name travel separately, since a file that is yet to be saved may not exist.
    reply.AddRef("directory", &directory);
    reply.AddString("name", name.c_str());
    Send(&reply);
  }

  // Reached from the button, Escape, the close box and _Cancel. It hides the panel whatever
  // fHideWhenDone says.
  void Cancel() {
    BMessage cancel(B_CANCEL);
    // old_what tells the receiver which request was cancelled: the code of the panel's own
    // message, or 0 if none was set.
    cancel.AddInt32("old_what", static_cast<int32>(fMessage ? fMessage->what : 0));
    cancel.AddPointer("source", fPanel);
    BMessenger target = Target();
    fPanel->SendMessage(&target, &cancel);
    HidePanel();
  }

  // Both kinds of answer leave through here, by way of the panel's SendMessage. The window is
  // hidden only after the message has been sent.
  void Send(BMessage* reply) {
    BMessenger target = Target();
    fPanel->SendMessage(&target, reply);
    if (fHideWhenDone) HidePanel();
  }

  void HidePanel() {
    // Calls to Hide on a window add up, so a second one would need a second Show. The check also
    // keeps WasHidden to one call for each time the panel really goes away.
    if (IsHidden()) return;
    Hide();
    fPanel->WasHidden();
  }

  // Without a valid target of its own the panel answers to the application. With no application
  // either, the messenger is invalid.
  BMessenger Target() const {
    if (fTarget.IsValid()) return fTarget;
    return be_app != nullptr ? BMessenger(be_app) : BMessenger();
  }

  // The panel owns this window and not the other way round, so the pointer is never deleted here.
  BFilePanel* fPanel;
  file_panel_mode fMode;
  uint32 fFlavors;
  // The resolved virtual path of the folder shown. It is empty only until the first GoTo.
  std::string fDirectory;
  bool fShowHidden = false;
  bool fHideWhenDone = true;
  // Belongs to the caller: the panel never deletes it, so it must outlive its use here.
  BRefFilter* fFilter = nullptr;
  BMessenger fTarget;
  // A copy of the caller's message. Null selects the default code for the mode, B_REFS_RECEIVED or
  // B_SAVE_REQUESTED.
  std::unique_ptr<BMessage> fMessage;
  BPopUpMenu* fPathMenu;
  BMenuField* fPathField;
  PoseView* fList;
  CountView* fCount;
  BButton* fCancel;
  BButton* fDefault;
  BTextControl* fName = nullptr;
};

}  // namespace storage_private

using storage_private::FilePanelWindow;

// ---- the panel ----

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
    : fWindow(new FilePanelWindow(this, mode, nodeFlavors, allowMultipleSelection, modal)),
      fNextSelected(0) {
  // Target, message, filter and hiding are set before the first folder is chosen, because the
  // first listing already runs the filter.
  if (target != nullptr) fWindow->fTarget = *target;
  if (message != nullptr) fWindow->fMessage = std::make_unique<BMessage>(*message);
  fWindow->fFilter = filter;
  fWindow->fHideWhenDone = hideWhenDone;
  if (directory != nullptr)
    SetPanelDirectory(directory);
  else
    fWindow->GoHome();
  // Catches a starting folder given by an unusable ref and a home folder that cannot be found, so
  // a new panel always has a folder.
  if (fWindow->fDirectory.empty()) fWindow->GoTo("/");
}

BFilePanel::~BFilePanel() {
  // Quit must be called with the window locked. It deletes the window, so there is no Unlock
  // afterwards.
  if (fWindow->Lock()) fWindow->Quit();
}

void BFilePanel::Show() {
  std::shared_ptr<Answerer> answerer;
  {
    std::lock_guard<std::mutex> lock(sAnswererLock);
    // The pointer is copied under the lock and called outside it, so an answerer may itself call
    // SetAnswerer without a deadlock.
    answerer = sAnswerer;
  }
  if (answerer && *answerer) {
    // A test answers for the user: the window stays hidden.
    (*answerer)(*this);
    return;
  }
  if (!fWindow->Lock()) return;
  // The folder may have changed while the panel was hidden, so it is read again each time.
  fWindow->Reload();
  // Showing a visible window again would upset the balance of its Show and Hide calls.
  if (fWindow->IsHidden()) fWindow->Show();
  fWindow->Activate();
  fWindow->Unlock();
}

void BFilePanel::Hide() {
  if (!fWindow->Lock()) return;
  // Goes through HidePanel, not the window's Hide, so that WasHidden is called here too.
  fWindow->HidePanel();
  fWindow->Unlock();
}

bool BFilePanel::IsShowing() const { return !fWindow->IsHidden(); }
// This hook and SelectionChanged do nothing by themselves. The window calls them while it is
// locked.
void BFilePanel::WasHidden() {}
void BFilePanel::SelectionChanged() {}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message) {
  if (target != nullptr && message != nullptr) target->SendMessage(message);
}

BWindow* BFilePanel::Window() const { return fWindow; }

// Gives the target that answers really go to: the application's messenger if none was set.
BMessenger BFilePanel::Messenger() const { return fWindow->Target(); }
file_panel_mode BFilePanel::PanelMode() const { return fWindow->fMode; }
BRefFilter* BFilePanel::RefFilter() const { return fWindow->fFilter; }
bool BFilePanel::HidesWhenDone() const { return fWindow->fHideWhenDone; }

// The ref is left untouched when the window cannot be locked.
void BFilePanel::GetPanelDirectory(entry_ref* ref) const {
  if (ref == nullptr || !fWindow->Lock()) return;
  get_ref_for_path(fWindow->fDirectory.c_str(), ref);
  fWindow->Unlock();
}

void BFilePanel::SetTarget(BMessenger target) {
  if (!fWindow->Lock()) return;
  fWindow->fTarget = target;
  fWindow->Unlock();
}

// The panel keeps a copy, so the caller still owns its message. Null brings back the default
// answer.
void BFilePanel::SetMessage(BMessage* message) {
  if (!fWindow->Lock()) return;
  fWindow->fMessage.reset(message != nullptr ? new BMessage(*message) : nullptr);
  fWindow->Unlock();
}

void BFilePanel::SetRefFilter(BRefFilter* filter) {
  if (!fWindow->Lock()) return;
  fWindow->fFilter = filter;
  // The rows present were chosen by the old filter, so the folder has to be listed again.
  fWindow->Reload();
  fWindow->Unlock();
}

// Does nothing in an open panel, which has no name field.
void BFilePanel::SetSaveText(const char* text) {
  if (!fWindow->Lock()) return;
  if (fWindow->fName != nullptr) {
    // The proposed name is selected, so that typing replaces it.
    fWindow->fName->SetText(text != nullptr ? text : "");
    fWindow->fName->TextView()->SelectAll();
  }
  fWindow->Unlock();
}

// Every value other than B_CANCEL_BUTTON means the default button.
void BFilePanel::SetButtonLabel(file_panel_button button, const char* label) {
  if (!fWindow->Lock()) return;
  (button == B_CANCEL_BUTTON ? fWindow->fCancel : fWindow->fDefault)->SetLabel(label);
  fWindow->Unlock();
}

// The overloads lead into one another: a directory or a ref becomes an entry, and an entry becomes
// a virtual path. An entry that is not valid leaves the panel where it is.
void BFilePanel::SetPanelDirectory(const BEntry* entry) {
  if (entry != nullptr && entry->InitCheck() == B_OK) SetPanelDirectory(entry->VirtualPath().c_str());
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory) {
  BEntry entry;
  if (directory != nullptr && directory->GetEntry(&entry) == B_OK) SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref) {
  BEntry entry(ref);
  SetPanelDirectory(&entry);
}

// All the overloads end here. GoTo checks the path, so one that is not a readable folder changes
// nothing once the panel has a folder.
void BFilePanel::SetPanelDirectory(const char* path) {
  if (path == nullptr || !fWindow->Lock()) return;
  fWindow->GoTo(path);
  fWindow->Unlock();
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone) {
  if (!fWindow->Lock()) return;
  fWindow->fHideWhenDone = hideWhenDone;
  fWindow->Unlock();
}

void BFilePanel::SetShowsHiddenFiles(bool shown) {
  if (!fWindow->Lock()) return;
  fWindow->fShowHidden = shown;
  // Hidden names are left out while the folder is being read, so the list must be built anew.
  fWindow->Reload();
  fWindow->Unlock();
}

bool BFilePanel::ShowsHiddenFiles() const { return fWindow->fShowHidden; }

void BFilePanel::Refresh() {
  if (!fWindow->Lock()) return;
  fWindow->Reload();
  fWindow->Unlock();
}

void BFilePanel::Rewind() { fNextSelected = 0; }

// fNextSelected counts through the selection as it is at each call, so Rewind is needed after the
// selection changes. With three entries selected and the second a broken link, the calls give the
// first, the third and then B_ENTRY_NOT_FOUND.
status_t BFilePanel::GetNextSelectedRef(entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  if (!fWindow->Lock()) return B_ERROR;
  std::vector<const PanelEntry*> selected = fWindow->SelectedEntries();
  status_t status = B_ENTRY_NOT_FOUND;
  // Entries that yield no ref are passed over within the same call, until one succeeds or the
  // selection ends.
  while (fNextSelected < static_cast<int32>(selected.size()) && status != B_OK) {
    const PanelEntry* entry = selected[fNextSelected++];
    if (!entry->target.empty()) status = get_ref_for_path(entry->target.c_str(), ref);
  }
  fWindow->Unlock();
  return status;
}

// The string is copied while the window is locked, as its thread may change the folder at any
// time.
std::string BFilePanel::_Directory() const {
  if (!fWindow->Lock()) return "";
  std::string directory = fWindow->fDirectory;
  fWindow->Unlock();
  return directory;
}

std::vector<std::string> BFilePanel::_Names() const {
  std::vector<std::string> names;
  if (!fWindow->Lock()) return names;
  for (int32 i = 0; i < fWindow->fList->CountItems(); i++)
    names.push_back(static_cast<EntryRow*>(fWindow->fList->ItemAt(i))->Text());
  fWindow->Unlock();
  return names;
}

// Replaces the selection. Names must match exactly, including case, and names not in the list are
// ignored.
void BFilePanel::_SelectNames(const std::vector<std::string>& names) {
  if (!fWindow->Lock()) return;
  BListView* list = fWindow->fList;
  list->DeselectAll();
  for (int32 i = 0; i < list->CountItems(); i++) {
    const std::string& name = static_cast<EntryRow*>(list->ItemAt(i))->Entry().name;
    // The true extends the selection, so the rows selected before this one are kept.
    if (std::find(names.begin(), names.end(), name) != names.end()) list->Select(i, true);
  }
  fWindow->Unlock();
}

std::string BFilePanel::_SaveText() const {
  if (!fWindow->Lock()) return "";
  std::string text =
      fWindow->fName != nullptr && fWindow->fName->Text() != nullptr ? fWindow->fName->Text() : "";
  fWindow->Unlock();
  return text;
}

// Does what the button does, but at once and in the caller's thread instead of through a posted
// message. _Cancel, _Parent and _Home work the same way.
void BFilePanel::_Confirm() {
  if (!fWindow->Lock()) return;
  fWindow->Confirm();
  fWindow->Unlock();
}

void BFilePanel::_Cancel() {
  if (!fWindow->Lock()) return;
  fWindow->Cancel();
  fWindow->Unlock();
}

void BFilePanel::_Parent() {
  if (!fWindow->Lock()) return;
  fWindow->GoTo(Parent(fWindow->fDirectory));
  fWindow->Unlock();
}

void BFilePanel::_Home() {
  if (!fWindow->Lock()) return;
  fWindow->GoHome();
  fWindow->Unlock();
}

void BFilePanel::SetAnswerer(Answerer answerer) {
  std::lock_guard<std::mutex> lock(sAnswererLock);
  // An empty answerer removes the current one, and Show opens the window again. A Show that is
  // already running keeps its own pointer to the old one.
  if (answerer)
    sAnswerer = std::make_shared<Answerer>(std::move(answerer));
  else
    sAnswerer.reset();
}
