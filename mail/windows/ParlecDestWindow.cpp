/*
 * Gathers address completion candidates and lets the user pick one from a list window while the
 * calling thread blocks. Go hands over to Wait, which sorts the rows, places and shows the window,
 * unlocks it and sleeps on a semaphore. The list turns Enter, a double click or Escape into
 * messages, which the window passes to Decide; that records the outcome and releases the
 * semaphore. Go then copies the chosen row out and posts the quit. Entries must be added before
 * Go, because sorting and fitting happen once and the window is gone afterwards.
 */
#include "ParlecDestWindow.h"

#include <string.h>
#include <strings.h>

#include <cstdio>
#include <string>

#include "Adresse.h"
#include "AppDefs.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Message.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecModalWait.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLocale.h"
#include "Screen.h"

namespace {

const char* Text(const String& text)
{
  return text.Text() != nullptr ? text.Text() : "";
}

const char* Or(const char* text)
{
  return text != nullptr ? text : "";
}

// Case is ignored, so "bob" and "Bob" tie; a descending sort just negates the result.
int32 CompareColumn(const QVListItem* a, const QVListItem* b, bool ascending, uint32 id)
{
  auto* left = static_cast<const ParlecDestListViewItem*>(a);
  auto* right = static_cast<const ParlecDestListViewItem*>(b);
  // A group row has no contact to compare: it sorts equal to every row.
  if (left->contact == nullptr || right->contact == nullptr)
    return 0;
  const char* l = id == 1 ? Or(left->contact->email(-1)) : left->ColumnText(id);
  const char* r = id == 1 ? Or(right->contact->email(-1)) : right->ColumnText(id);
  int32 result = strcasecmp(l, r);
  return ascending ? result : -result;
}

}  // namespace

// --- Candidates -----------------------------------------------------------------------------

ParlecDestListItem::ParlecDestListItem(Adresse* contact_, const char* nickname_, const char* email_,
                                       const char* addressbook_, int32 type_, int32 index_, bool complete_)
    : nickname(Or(nickname_)),
      email(Or(email_)),
      addressbook(Or(addressbook_)),
      contact(contact_),
      type(type_),
      index(index_),
      complete(complete_)
{
}

void ParlecDestListItem::PrintToStream()
{
  printf("nickname : %s\nemail : %s\naddressbook : %s\ntype : %d\nindex : %d\ncomplete : %d\n",
         Text(nickname), Text(email), Text(addressbook), int(type), int(index), int(complete));
}

// The first candidate wins: a later one with the same index, nickname and address is dropped even
// when its contact, type or complete flag differs. Null strings are compared as empty ones, which
// is how the items store them.
void ParlecDestList::ajouter(Adresse* contact, const char* nickname, const char* email,
                             const char* addressbook, int32 type, int32 index, bool complete)
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecDestListItem* item = Item(i);
    if (item->index == index && item->nickname == Or(nickname) && item->email == Or(email))
      return;
  }
  // Only type 0 needs an address; a group is kept even with an empty one.
  if (type == 0 && (email == nullptr || email[0] == 0))
    return;
  AddItem(new ParlecDestListItem(contact, nickname, email, addressbook, type, index, complete));
}

// --- Rows -----------------------------------------------------------------------------------

qv_text_style parlec_chooser_row_style(bool complete)
{
  qv_text_style style{};
  style.pen = -1;
  style.color = complete ? qv_color(255, 0, 0, 255) : qv_color(0, 0, 255, 255);
  return style;
}

int32 parlec_chooser_row_height(QVControl* target, int32* baseline)
{
  QVPoint<int32> size = target->StringSize("Test", baseline, nullptr, -1, 0, false);
  // A text height of 7 gives 15 and is raised to 17; a text height of 14 gives 22.
  int32 height = size.y + 8;
  return height < 17 ? 17 : height;
}

ParlecDestListViewItem::ParlecDestListViewItem(Adresse* contact_, int32 type_, int32 index_, bool complete_)
    : contact(contact_),
      type(type_),
      index(index_),
      complete(complete_),
      text_style(parlec_chooser_row_style(complete_)),
      baseline(0)
{
}

// The null contact is what marks a group row for CompareColumn, ColumnText, DrawItem and Go; none
// of them looks at type.
ParlecDestListViewItem::ParlecDestListViewItem(const char* group, const char* third, int32 type_, bool complete_)
    : contact(nullptr),
      group_name(Or(group)),
      third_text(Or(third)),
      type(type_),
      index(-1),
      complete(complete_),
      text_style(parlec_chooser_row_style(complete_)),
      baseline(0)
{
}

// Names and books come back as pointers into the String that holds them, so use the result before
// the row or its contact changes or goes away.
const char* ParlecDestListViewItem::ColumnText(uint32 id) const
{
  switch (id) {
    case 0: return contact != nullptr ? Text(contact->nickname) : Text(group_name);
    case 1: return contact != nullptr ? Or(contact->email(index)) : "";
    case 2: return contact != nullptr ? Text(contact->addressbook) : Text(third_text);
    default: return "";
  }
}

bool ParlecDestListViewItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  // This is an exact comparison, not a bit test: a press that combines the primary button with
  // another one is swallowed too.
  if (buttons != B_PRIMARY_MOUSE_BUTTON)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecDestListViewItem::MouseHold(QVPoint<int32>, uint32) {}

// Also stores the baseline that DrawItem passes on. It is 0 until this has run, so setup has to
// come before drawing.
void ParlecDestListViewItem::RenderSetup(QVControl* target)
{
  SetHeight(parlec_chooser_row_height(target, &baseline));
}

void ParlecDestListViewItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                      QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  target->SetHighPen(QV_PEN_TEXT);
  if (column != nullptr)
    parlec_chooser_draw_cell(target, cell, column->ID(), contact != nullptr ? icone_person : icone_group,
                             ColumnText(column->ID()), Height(), baseline, &text_style);
}

void parlec_chooser_draw_cell(QVControl* target, QVRect<int32> cell, uint32 column, const BBitmap* icon,
                              const char* text, int32 height, int32 baseline, qv_text_style* style)
{
  // In columns other than 0, a cell from 200 to 350 gives a width of 142 and text starting at 205,
  // so the text ends by 347, inside the cell.
  const int32 width = cell.right - cell.left - 8;
  int32 x = cell.left + 5;
  // The icon is centred in the row: a bitmap whose bounds are 15 high sits 3 pixels down in a row
  // of 22. The text moves to 22 even when there is no icon, which keeps the names aligned.
  if (column == 0) {
    if (icon != nullptr) {
      int32 h = int32(icon->Bounds().Height());
      target->DrawBitmap(icon, QVPoint<int32>(cell.left + 5, cell.top + (height - h) / 2));
    }
    x = cell.left + 22;
  }
  if (width > 0 && text != nullptr && text[0] != 0)
    target->DrawString(text, QVPoint<int32>(x, cell.top + baseline + 4), style, width);
}

// A compare function receives no column id, so each column has its own small wrapper that supplies
// it to CompareColumn.
static int32 compare_mail_nickname(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 0);
}

static int32 compare_mail_email(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 1);
}

static int32 compare_mail_addressbook(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 2);
}

ParlecDestListViewColumn::ParlecDestListViewColumn(uint32 id, const char* label)
{
  SetID(id);
  SetLabel(label);
  SetWidth(150);
  SetMinWidth(100);
  SetMaxWidth(300);
}

void ParlecDestListViewColumn::Sort()
{
  // The table is indexed by column id and must keep the order of the ids given out in the
  // ParlecDestListView constructor. A column with an id of 3 or more is left unsorted.
  static const qv_list_compare kCompare[3] = {compare_mail_nickname, compare_mail_email,
                                              compare_mail_addressbook};
  if (ListView() != nullptr && ID() < 3)
    ListView()->SortItems(kCompare[ID()], SortOrder(), false, true);
}

ParlecChooserListView::ParlecChooserListView() : QVListView(nullptr, 0)
{
  SetListMode(0);
  SetMessage('okad');
  SetPersonalMode(1);
  HideHideButton(true, false);
}

ParlecChooserListView::~ParlecChooserListView()
{
  // Removing a column moves the next one to place 0, so the loop ends when none is left. Each is
  // taken out before its deletion so that the list never holds a freed column.
  while (QVListColumn* column = ColumnAt(0)) {
    RemoveColumn(column);
    delete column;
  }
}

bool ParlecChooserListView::MouseMoved(QVPoint<int32>, int32, const BMessage*)
{
  return true;
}

bool ParlecChooserListView::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // Escape is posted, not acted on here, so a cancel takes the same path through MessageReceived
  // as any other decision.
  if (bytes != nullptr && bytes[0] == B_ESCAPE) {
    if (Window() != nullptr)
      Window()->PostMessage('caad');
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

ParlecDestListView::ParlecDestListView()
{
  AddColumn(new ParlecDestListViewColumn(0, qv_locale_string(1843, "Nickname")), -1);
  AddColumn(new ParlecDestListViewColumn(1, qv_locale_string(1844, "email")), -1);
  AddColumn(new ParlecDestListViewColumn(2, qv_locale_string(1845, "address book")), -1);
}

// --- The shared wait ------------------------------------------------------------------------

ParlecChooserFit parlec_chooser_fit(QVRect<int32> window, int32 rows_bottom, QVRect<int32> screen)
{
  ParlecChooserFit fit{};
  const int32 screen_height = screen.bottom - screen.top;
  const int32 screen_width = screen.right - screen.left;
  // With a window from 200 to 300 on a screen 768 high, rows reaching 180 pass the test (490 <
  // 758) and give a height of 190. Rows reaching 600 fail it (910), and the height becomes 768 -
  // 10 - 200 = 558, which stops 10 pixels above the screen's bottom.
  if (window.bottom + rows_bottom + 10 < screen_height - 10)
    fit.height = rows_bottom + 10;
  else
    fit.height = screen_height - 10 - window.top;
  // The size limits of the window bound the fitted height.
  if (fit.height < 150)
    fit.height = 150;
  if (fit.height > 5000)
    fit.height = 5000;
  const int32 width = window.right - window.left;
  // A window 375 wide at 500 would reach 875 on a screen 800 wide, so it moves to 800 - 375 - 10 =
  // 415.
  fit.move = window.left + width > screen_width;
  fit.left = fit.move ? screen_width - width - 10 : window.left;
  return fit;
}

ParlecChooserWindow::ParlecChooserWindow(QVListView* list)
    : QVWindow(QVRect<int32>(50, 50, 425, 150), qv_locale_string(1841, "Address"), B_FLOATING_WINDOW_LOOK,
               B_FLOATING_SUBSET_WINDOW_FEEL, B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE, B_CURRENT_WORKSPACE),
      wait_sem(-1),
      result(false),
      done(false),
      chooser_list(list)
{
  // parlec_chooser_fit clamps to the same 150 and 5000; change both together.
  SetSizeLimits(150, 5000, 150, 5000);
  auto* root = new QVControl(nullptr, 0);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(list, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 475, 100), "view");
  container->SetContent(root);
  AddChild(container);
}

void ParlecChooserWindow::Decide(bool ok)
{
  // The outcome is stored before the release, since the waiting thread may run as soon as the
  // semaphore is free.
  result = ok;
  done = true;
  // Clearing wait_sem first means one release per wait: a second decision, such as a close right
  // after a double click, finds -1 and releases nothing.
  if (wait_sem >= 0) {
    sem_id waiting = wait_sem;
    wait_sem = -1;
    parlec_modal_release(waiting);
  }
}

void ParlecChooserWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'okad': Decide(true); return;
    case 'caad': Decide(false); return;
    default: QVWindow::MessageReceived(message); return;
  }
}

bool ParlecChooserWindow::QuitRequested()
{
  // The first close is refused because Wait and Go still have to lock the window and read the
  // selection. Once done is set, the quit that Go posts is accepted.
  if (done)
    return true;
  Decide(false);
  return false;
}

void ParlecChooserWindow::ForceQuit()
{
  // The waiting thread is released before Quit, which destroys the window; nothing may touch it
  // after that, not even an Unlock.
  if (Lock()) {
    Decide(false);
    Quit();
  }
}

int32 ParlecChooserWindow::Wait(QVListView* list, const char* sem_name, QVPoint<int32> where, const char* typed)
{
  // The count starts at 0, so the wait below blocks until Decide releases it.
  sem_id waiting = create_sem(0, sem_name);
  BWindow* caller = parlec_calling_window();
  // With the English text, typing bo gives the title Matching "bo"; a null entry gives empty
  // quotes.
  std::string title = std::string(qv_locale_string(1842, "Matching \"")) + Or(typed) + "\"";
  if (Lock()) {
    // Set under the lock and before Show, so no decision can arrive while there is still no
    // semaphore to release.
    wait_sem = waiting;
    SetTitle(title.c_str());
    // The list must have at least one column. Sorting comes before the last row is measured and
    // row 0 is selected, since both depend on the final order.
    QVListColumn* first = list->ColumnAt(0);
    first->SetSelected(true);
    first->SetSortOrder(true);
    first->Sort();
    MoveTo(where.x, where.y);
    Show();
    // The keys go to the chooser (Enter, Escape, arrows), not to the
    // waiting window.
    Activate(true);
    // An empty list keeps the window's size and gets no selection.
    if (list->CountItems() > 0) {
      QVRect<int32> last = list->ItemRect(list->CountItems() - 1);
      int32 y = list->ConvertToListView(QVPoint<int32>(last.left, last.bottom)).y;
      BRect frame = Frame();
      BRect screen = BScreen(this).Frame();
      ParlecChooserFit fit = parlec_chooser_fit(
          QVRect<int32>(int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)), y,
          QVRect<int32>(int32(screen.left), int32(screen.top), int32(screen.right), int32(screen.bottom)));
      ResizeTo(frame.Width(), fit.height);
      if (fit.move)
        MoveTo(fit.left, Frame().top);
      list->Select(0, false);
    }
    list->MakeFocus(true);
    if (list->Container() != nullptr)
      list->Container()->Invalidate();
    Unlock();
  }
  // The window must be unlocked by now: its thread needs the lock to handle the message that ends
  // this wait.
  parlec_modal_wait(waiting, caller);
  // Stays -1 after a cancel, or when the window can no longer be locked.
  int32 selected = -1;
  if (Lock()) {
    if (result)
      selected = list->CurrentSelection();
    Unlock();
  }
  return selected;
}

// --- The window -----------------------------------------------------------------------------

ParlecDestWindow::ParlecDestWindow() : ParlecChooserWindow(new ParlecDestListView)
{
  // The cast holds because the constructor has just passed a ParlecDestListView to the base class.
  list_view = static_cast<ParlecDestListView*>(chooser_list);
}

void ParlecDestWindow::AddEntry(Adresse* contact, int32 type, int32 index, bool complete)
{
  if (contact == nullptr)
    return;
  const char* email = contact->email(-1);
  // A repeat needs the same index, the same email(-1) and the same nickname, byte for byte. One
  // contact added with index 0 and then 1 therefore gets two rows, and a contact without an
  // address never counts as a repeat.
  for (int32 i = 0; i < list_view->CountItems(); i++) {
    auto* row = static_cast<ParlecDestListViewItem*>(list_view->ItemAt(i));
    if (row->contact == nullptr || row->index != index)
      continue;
    const char* row_email = row->contact->email(-1);
    if (email != nullptr && row_email != nullptr && strcmp(email, row_email) == 0 &&
        row->contact->nickname == Text(contact->nickname))
      return;
  }
  list_view->AddItem(new ParlecDestListViewItem(contact, type, index, complete), -1, false);
}

void ParlecDestWindow::AddEntry(const char* group_name, const char* third_text, int32 type, bool complete)
{
  // Groups are added without a check for repeats.
  list_view->AddItem(new ParlecDestListViewItem(group_name, third_text, type, complete), -1, false);
}

bool ParlecDestWindow::Go(QVPoint<int32> where, const char* typed, String* out, int32* index, Adresse** contact)
{
  // When the user gives up, index is -1 and out is empty, but contact keeps whatever the caller
  // had in it.
  if (index != nullptr)
    *index = -1;
  int32 selected = Wait(list_view, "ParlecDestWindow", where, typed);
  bool answer = false;
  if (out != nullptr)
    *out = "";
  if (Lock()) {
    // The row belongs to the window's list, so its values are handed out under the lock and before
    // the quit is posted.
    if (selected >= 0) {
      auto* row = static_cast<ParlecDestListViewItem*>(list_view->ItemAt(selected));
      if (row->contact != nullptr) {
        if (contact != nullptr)
          *contact = row->contact;
        if (out != nullptr)
          *out = Text(row->contact->nickname);
        if (index != nullptr)
          *index = row->index;
      } else {
        if (contact != nullptr)
          *contact = nullptr;
        if (out != nullptr)
          *out = Text(row->group_name);
        if (index != nullptr)
          *index = -1;
      }
      answer = true;
    }
    Unlock();
  }
  // Decide has set done by now, so QuitRequested agrees. The window may vanish at any moment after
  // this, which is why the answer is kept in a local variable.
  PostMessage(B_QUIT_REQUESTED);
  return answer;
}
