/*
 * Lets word service programs read, change and highlight the text of a view through scripting
 * messages, and builds the menus that list them. Requests enter through MessageReceived of the
 * view or of a SelectionHandler, which sort them by property and specifier and pass on to their
 * base class what they don't handle. The view answers for its whole text, the handler for the
 * range that was selected when it was built. Highlighting from both ends in the view's
 * BackgroundHilite, which moves the selection. The menus query the mounted volumes for servers,
 * and their items send the chosen server and item number to a target handler.
 */
#include "WSTextView.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Deskbar.h"
#include "Looper.h"
#include "Message.h"
#include "Node.h"
#include "Query.h"
#include "Region.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "Window.h"

namespace {

const char kServerPredicate[] = "WordServicesServer = 1";
const char kIconAttribute[] = "BEOS:M:STD_ICON";
const type_code kMiniIconType = 'MICN';

// Success is reported the same way as failure, with B_OK in "error", so a sender waiting for the
// answer to a change is released in both cases.
void Reply(BMessage* request, status_t error)
{
  BMessage reply(kScriptReply);
  reply.AddInt32("error", error);
  request->SendReply(&reply);
}

// The current specifier and its property; false when there is none.
bool CurrentSpecifier(BMessage* message, BMessage* specifier, std::string* property)
{
  if (current_specifier_message(message, specifier) != B_OK)
    return false;
  // FindString hands out a pointer into the specifier, so the name is copied for the caller.
  const char* name = nullptr;
  if (specifier->FindString("property", &name) != B_OK || name == nullptr)
    return false;
  *property = name;
  return true;
}

// "index" and "range" of a range specifier; replies the failed lookup.
bool IndexAndRange(BMessage* message, const BMessage& specifier, int32* index, int32* range)
{
  // The first failed lookup is the one reported. After false the reply has already gone out, so
  // callers just return.
  status_t status = specifier.FindInt32("index", index);
  if (status == B_OK)
    status = specifier.FindInt32("range", range);
  if (status != B_OK) {
    Reply(message, status);
    return false;
  }
  return true;
}

// The answer to a "Size" request.
void ReplySize(BMessage* message, int32 size)
{
  BMessage reply(kScriptReply);
  reply.AddInt32("error", B_OK);
  reply.AddInt32("result", size);
  message->SendReply(&reply);
}

// Sets "BackgroundHilite" over the reverse range the specifier counts back
// from `end`; the range must lie within [start, end] of the view's text.
void HiliteReverseRange(WSTextView* view, BMessage* message, const BMessage& specifier, int32 start,
                        int32 end)
{
  int32 index = 0, range = 0;
  if (!IndexAndRange(message, specifier, &index, &range))
    return;
  // With `end` at 100, an index of 30 and a range of 10 highlight 70 to 80.
  const int32 position = end - index;
  // The range is compared with the room left after the position, not added to it, so a huge value
  // can't overflow the sum and slip through.
  if (index < 0 || range < 0 || position < start || range > end - position) {
    Reply(message, B_BAD_VALUE);
    return;
  }
  bool on = false;
  status_t status = message->FindBool("data", &on);
  if (status != B_OK) {
    Reply(message, status);
    return;
  }
  view->BackgroundHilite(on, position, position + range);
  Reply(message, B_OK);
}

// 'PGET' to the owner's HandleGet, 'PSET' to its HandleSet; false for a
// request neither handles and for any other message.
template <typename Owner>
bool HandleScripting(Owner* owner, BMessage* message)
{
  // False leaves the message unanswered, and the caller then hands it to its base class, which has
  // scripting of its own.
  if (message->what == kScriptGet)
    return owner->HandleGet(message);
  if (message->what == kScriptSet)
    return owner->HandleSet(message);
  return false;
}

// Calls `add` with each server file found on the mounted volumes.
template <typename Add>
void ForEachServer(Add add)
{
  BVolumeRoster volumes;
  BVolume volume;
  while (volumes.GetNextVolume(&volume) == B_OK) {
    // Each volume gets a fresh query, since one that has been fetched can't take a new volume or
    // predicate without being cleared. A volume whose query fails is skipped and the others still
    // count.
    BQuery query;
    query.SetVolume(&volume);
    if (query.SetPredicate(kServerPredicate) != B_OK || query.Fetch() != B_OK)
      continue;
    BEntry entry;
    while (query.GetNextEntry(&entry) == B_OK)
      add(entry);
  }
}

// The items of one server file: a missing count counts none, a missing
// label leaves its item out.
void AddServiceItems(BMenu* menu, BEntry& entry, BHandler* target)
{
  BNode node(&entry);
  if (node.InitCheck() != B_OK)
    return;
  int32 count = 0;
  if (node.ReadAttr("Menu String Count", B_INT32_TYPE, 0, &count, sizeof(count)) != ssize_t(sizeof(count)))
    count = 0;
  entry_ref ref;
  entry.GetRef(&ref);
  // The count comes from the file's attribute, so the limit of 1000 keeps a wild value from
  // filling the menu or holding up the loop.
  for (int32 i = 0; i < count && i < 1000; i++) {
    char name[64];
    snprintf(name, sizeof(name), "Menu String %ld", long(i));
    char label[257];
    // At most 256 bytes are read into 257, which leaves room for the terminator added below; a
    // longer label is cut.
    ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, label, 256);
    if (read <= 0)
      continue;
    label[read] = 0;
    // The item carries its number in the server file, not its place in the menu: if label 1 is
    // missing, the items made from 0 and 2 still send 0 and 2.
    BMessage* message = new BMessage(kWordServiceChosen);
    message->AddRef("Server", &ref);
    message->AddInt32("Index", i);
    IconMenuItem* item = new IconMenuItem(label, message, 0, 0, &node);
    item->SetTarget(target);
    menu->AddItem(item);
  }
}

}  // namespace

// --- WSTextView ----------------------------------------------------------------------

WSTextView::WSTextView(BRect frame, const char* name, BRect text_rect, long resizing_mode, long flags)
    : BTextView(frame, name, text_rect, uint32(resizing_mode), uint32(flags)), fBackgroundHilite(false)
{
}

void WSTextView::MessageReceived(BMessage* message)
{
  if (!HandleScripting(this, message))
    BTextView::MessageReceived(message);
}

// True means that a reply was sent. Properties other than "Size" fall through to the text view's
// own scripting.
bool WSTextView::HandleGet(BMessage* message)
{
  BMessage specifier;
  std::string property;
  if (!CurrentSpecifier(message, &specifier, &property))
    return false;
  if (property == "Size" && specifier.what == B_DIRECT_SPECIFIER) {
    HandleSize(message);
    return true;
  }
  return false;
}

bool WSTextView::HandleSet(BMessage* message)
{
  BMessage specifier;
  std::string property;
  if (!CurrentSpecifier(message, &specifier, &property))
    return false;
  if (property == "BackgroundHilite" && specifier.what == B_REVERSE_RANGE_SPECIFIER) {
    SetReverseRangeHilite(message, specifier);
    return true;
  }
  return false;
}

void WSTextView::HandleSize(BMessage* message)
{
  ReplySize(message, TextLength());
}

// Reads the specifier from the message again, where HandleSet passes on the one it has already
// read.
void WSTextView::HandleSetBackgroundHilite(BMessage* message)
{
  BMessage specifier;
  std::string property;
  if (CurrentSpecifier(message, &specifier, &property))
    SetReverseRangeHilite(message, specifier);
}

void WSTextView::SetReverseRangeHilite(BMessage* message, const BMessage& specifier)
{
  HiliteReverseRange(this, message, specifier, 0, TextLength());
}

void WSTextView::BackgroundHilite(bool on, long from, long to)
{
  // The flag is only noted for WindowActivated; the range is selected whether `on` is true or
  // false.
  fBackgroundHilite = on;
  int32 start = 0, end = 0;
  GetSelection(&start, &end);
  BRegion region;
  // The region of the old selection has to be taken before Select moves it, or its lines would not
  // be marked for drawing.
  GetTextRegion(start, end, &region);
  Invalidate(region.Frame());
  Select(int32(from), int32(to));
  GetSelection(&start, &end);
  GetTextRegion(start, end, &region);
  Invalidate(region.Frame());
}

void WSTextView::Draw(BRect update)
{
  // The text view draws the selection in a window in the background too,
  // so the range a server works on stays visible there as it is drawn.
  // Highlighting it from here would only mark its lines for drawing again,
  // and draw them again and again while the window stays in the back.
  BTextView::Draw(update);
}

void WSTextView::WindowActivated(bool active)
{
  // The first activation after a highlight clears the flag and redraws the selection once. The
  // selection itself stays.
  if (active && fBackgroundHilite) {
    fBackgroundHilite = false;
    int32 start = 0, end = 0;
    GetSelection(&start, &end);
    BRegion region;
    GetTextRegion(start, end, &region);
    Invalidate(region.Frame());
  }
  BTextView::WindowActivated(active);
}

// --- SelectionHandler ----------------------------------------------------------------

SelectionHandler::SelectionHandler(WSTextView* view)
    : BHandler(), fView(view), fText(view), fStart(0), fEndDistance(0)
{
  Construct(view->Looper());
}

SelectionHandler::~SelectionHandler()
{
  // A handler must leave its looper before it is freed, or the looper would keep a dangling
  // pointer. The looper has to be locked for this, as for AddHandler in Construct.
  if (Looper() != nullptr)
    Looper()->RemoveHandler(this);
}

void SelectionHandler::Construct(BLooper* looper)
{
  if (looper != nullptr)
    looper->AddHandler(this);
  int32 start = 0, end = 0;
  fText->GetSelection(&start, &end);
  // An empty selection stands for the whole text: start 0 and nothing left out at the end.
  if (start == end) {
    fStart = 0;
    fEndDistance = 0;
  } else {
    fStart = start;
    // The end is kept as its distance from the end of the text, so it follows edits inside the
    // range. With 100 bytes of text and 20 to 50 selected the distance is 50; after 5 bytes are
    // inserted in the range, RangeEnd gives 105 - 50 = 55. Edits before fStart are not followed.
    fEndDistance = fText->TextLength() - end;
  }
}

int32 SelectionHandler::RangeEnd() const
{
  return fText->TextLength() - fEndDistance;
}

void SelectionHandler::MessageReceived(BMessage* message)
{
  if (!HandleScripting(this, message))
    BHandler::MessageReceived(message);
}

bool SelectionHandler::HandleGet(BMessage* message)
{
  BMessage specifier;
  std::string property;
  if (!CurrentSpecifier(message, &specifier, &property))
    return false;
  if (property == "Size" && specifier.what == B_DIRECT_SPECIFIER) {
    HandleGetSize(message);
    return true;
  }
  if (property == "Text" && specifier.what == B_RANGE_SPECIFIER) {
    HandleGetText(message, specifier);
    return true;
  }
  return false;
}

bool SelectionHandler::HandleSet(BMessage* message)
{
  BMessage specifier;
  std::string property;
  // Changes are accepted only with a reverse range, whereas HandleGet takes text by a forward
  // range.
  if (!CurrentSpecifier(message, &specifier, &property) || specifier.what != B_REVERSE_RANGE_SPECIFIER)
    return false;
  if (property == "Text") {
    HandleSetText(message, specifier);
    return true;
  }
  if (property == "BackgroundHilite") {
    HandleSetBackgroundHilite(message, specifier);
    return true;
  }
  return false;
}

void SelectionHandler::HandleGetSize(BMessage* message)
{
  ReplySize(message, RangeEnd() - fStart);
}

void SelectionHandler::HandleGetText(BMessage* message, const BMessage& specifier)
{
  int32 index = 0, range = 0;
  if (!IndexAndRange(message, specifier, &index, &range))
    return;
  const int32 end = RangeEnd();
  // Here the index counts forward from the start of the range: with 20 to 50 held, index 5 and
  // range 10 read 25 to 35. Anything reaching past the end is refused, not shortened.
  if (index < 0 || range < 0 || fStart + index > end || range > end - fStart - index) {
    Reply(message, B_BAD_VALUE);
    return;
  }
  std::string text(size_t(range), '\0');
  fText->GetText(fStart + index, range, text.data());
  // Cuts the string at the first zero byte, so a shorter text than asked for leaves no padding
  // behind.
  text.resize(strlen(text.c_str()));
  BMessage reply(kScriptReply);
  reply.AddString("result", text.c_str());
  reply.AddInt32("error", B_OK);
  message->SendReply(&reply);
}

void SelectionHandler::HandleSetText(BMessage* message, const BMessage& specifier)
{
  int32 index = 0, range = 0;
  if (!IndexAndRange(message, specifier, &index, &range))
    return;
  const int32 end = RangeEnd();
  // Counting back from the end keeps the offsets of later words true after an earlier one has
  // changed length. With the end at 50, index 10 means position 40, and index 0 appends at the end
  // of the range.
  const int32 position = end - index;
  if (index < 0 || range < 0 || position < fStart) {
    Reply(message, B_BAD_VALUE);
    return;
  }
  const char* data = nullptr;
  status_t status = message->FindString("data", &data);
  // A request without "data" deletes `range` bytes; any other lookup error is sent back and the
  // text stays untouched.
  if (status == B_NAME_NOT_FOUND) {
    if (range > end - position) {
      Reply(message, B_BAD_VALUE);
      return;
    }
    fText->Delete(position, position + range);
  } else if (status != B_OK) {
    Reply(message, status);
    return;
  } else {
    // With data, `range` is the number of its bytes to insert, so it may not exceed the string.
    // Nothing is removed in this case, so replacing a word takes a delete and an insert.
    if (size_t(range) > strlen(data)) {
      Reply(message, B_BAD_VALUE);
      return;
    }
    fText->Insert(position, data, range);
  }
  Reply(message, B_OK);
}

void SelectionHandler::HandleSetBackgroundHilite(BMessage* message, const BMessage& specifier)
{
  // The same check as for the view, but bounded by the held range, so text outside it can't be
  // highlighted through this handler.
  HiliteReverseRange(fView, message, specifier, fStart, RangeEnd());
}

// --- SelectionClient -----------------------------------------------------------------

SelectionClient::SelectionClient(WSTextView* view, BMessenger* server)
    : fHandler(new SelectionHandler(view)), fServer(server)
{
}

SelectionClient::~SelectionClient()
{
  // The client owns both: the messenger passed in must come from new, and deleting the handler
  // also takes it off its looper.
  delete fHandler;
  delete fServer;
}

// --- IconMenuItem --------------------------------------------------------------------

IconMenuItem::IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
                           BNode* node)
    : BMenuItem(label, message, shortcut, uint32(modifiers)), fIcon(nullptr)
{
  // Only an icon of the right type and exactly 256 bytes is taken, 16 by 16 pixels of one byte
  // each. Otherwise the item has no icon but its label stays in line with the others.
  attr_info info;
  if (node != nullptr && node->GetAttrInfo(kIconAttribute, &info) == B_OK && info.type == kMiniIconType &&
      info.size == 256) {
    char bits[256];
    if (node->ReadAttr(kIconAttribute, kMiniIconType, 0, bits, sizeof(bits)) == ssize_t(sizeof(bits)))
      MakeBitmap(bits, sizeof(bits));
  }
}

IconMenuItem::IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
                           const BBitmap* icon)
    : BMenuItem(label, message, shortcut, uint32(modifiers)), fIcon(nullptr)
{
  if (icon != nullptr) {
    // The item draws from a copy of its own, so the caller keeps its bitmap.
    fIcon = new BBitmap(icon->Bounds(), B_CMAP8);
    fIcon->ImportBits(icon);
  }
}

IconMenuItem::IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
                           const char* bits)
    : BMenuItem(label, message, shortcut, uint32(modifiers)), fIcon(nullptr)
{
  // The caller must supply at least 256 bytes, as no length comes with them.
  if (bits != nullptr)
    MakeBitmap(bits, 256);
}

IconMenuItem::~IconMenuItem()
{
  delete fIcon;
}

void IconMenuItem::MakeBitmap(const char* bits, unsigned long)
{
  // Frees an earlier icon first, so a repeated call replaces it. This relies on the constructors
  // setting fIcon to null before they call here.
  delete fIcon;
  fIcon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
  fIcon->SetBits(bits, 256, 0, B_CMAP8);
}

namespace {
// The label starts this far right of the content's left edge, past the icon.
const float kIconRoom = 20;
}  // namespace

void IconMenuItem::GetContentSize(float* width, float* height)
{
  // The base class measures the label alone; the icon's room is added so the menu becomes wide
  // enough for both.
  BMenuItem::GetContentSize(width, height);
  *width += kIconRoom;
}

void IconMenuItem::DrawContent()
{
  BMenu* menu = Menu();
  if (menu == nullptr)
    return;
  // B_OP_OVER lets the menu's background show through the transparent pixels of the icon.
  menu->SetDrawingMode(B_OP_OVER);
  BPoint location = ContentLocation();
  location.y -= 1;
  if (fIcon != nullptr)
    menu->DrawBitmap(fIcon, location);
  float width = 0, height = 0;
  GetContentSize(&width, &height);
  // The baseline lies 3 above the bottom of the content: at a y of 10 and a height of 16 the label
  // is drawn at 23.
  menu->DrawString(Label(), BPoint(location.x + kIconRoom, location.y + height - 3));
}

void IconMenuItem::Highlight(bool on)
{
  BMenuItem::Highlight(on);
}

// --- Services menus ------------------------------------------------------------------

ServicePopupMenu::ServicePopupMenu(BHandler* target)
    : BPopUpMenu("Services", false, true, B_ITEMS_IN_COLUMN), fTarget(target)
{
  // The list is built once, here; a server installed later appears only in a menu made after that.
  ForEachServer([this](BEntry& entry) { AddEntry(entry); });
}

void ServicePopupMenu::AddEntry(BEntry& entry)
{
  AddServiceItems(this, entry, fTarget);
}

ServiceMenu::ServiceMenu(BHandler* target) : BMenu("Services"), fTarget(target)
{
  ForEachServer([this](BEntry& entry) { AddEntry(entry); });
}

void ServiceMenu::AddEntry(BEntry& entry)
{
  AddServiceItems(this, entry, fTarget);
}

int32 count_WordServices()
{
  int32 count = 0;
  // Counts server files, not their menu items, and runs the queries anew at each call.
  ForEachServer([&count](BEntry&) { count++; });
  return count;
}

bool is_WordServices_server(const entry_ref& ref)
{
  bool found = false;
  ForEachServer([&](BEntry& entry) {
    entry_ref candidate;
    // The walk can't be stopped early, so after a match the remaining entries are only stepped
    // over.
    if (!found && entry.GetRef(&candidate) == B_OK && candidate == ref)
      found = true;
  });
  return found;
}
