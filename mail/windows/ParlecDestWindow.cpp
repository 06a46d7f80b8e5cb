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

void ParlecDestList::ajouter(Adresse* contact, const char* nickname, const char* email,
                             const char* addressbook, int32 type, int32 index, bool complete)
{
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecDestListItem* item = Item(i);
    if (item->index == index && item->nickname == Or(nickname) && item->email == Or(email))
      return;
  }
  if (type == 0 && (email == nullptr || email[0] == 0))
    return;
  AddItem(new ParlecDestListItem(contact, nickname, email, addressbook, type, index, complete));
}

// --- Rows -----------------------------------------------------------------------------------

namespace {

qv_text_style RowStyle(bool complete)
{
  qv_text_style style{};
  style.pen = -1;
  style.color = complete ? qv_color(255, 0, 0, 255) : qv_color(0, 0, 255, 255);
  return style;
}

}  // namespace

ParlecDestListViewItem::ParlecDestListViewItem(Adresse* contact_, int32 type_, int32 index_, bool complete_)
    : contact(contact_),
      type(type_),
      index(index_),
      complete(complete_),
      text_style(RowStyle(complete_)),
      baseline(0)
{
}

ParlecDestListViewItem::ParlecDestListViewItem(const char* group, const char* third, int32 type_, bool complete_)
    : contact(nullptr),
      group_name(Or(group)),
      third_text(Or(third)),
      type(type_),
      index(-1),
      complete(complete_),
      text_style(RowStyle(complete_)),
      baseline(0)
{
}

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
  if (buttons != B_PRIMARY_MOUSE_BUTTON)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecDestListViewItem::MouseHold(QVPoint<int32>, uint32) {}

void ParlecDestListViewItem::RenderSetup(QVControl* target)
{
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize("Test", &ascent, nullptr, -1, 0, false);
  baseline = ascent;
  int32 height = size.y + 8;
  SetHeight(height < 17 ? 17 : height);
}

void ParlecDestListViewItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                      QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  target->SetHighPen(QV_PEN_TEXT);
  if (column == nullptr)
    return;
  const int32 width = cell.right - cell.left - 8;
  const uint32 id = column->ID();
  int32 x = cell.left + 5;
  if (id == 0) {
    const BBitmap* icon = contact != nullptr ? icone_person : icone_group;
    if (icon != nullptr) {
      int32 h = int32(icon->Bounds().Height());
      target->DrawBitmap(icon, QVPoint<int32>(cell.left + 5, cell.top + (Height() - h) / 2));
    }
    x = cell.left + 22;
  }
  if (width <= 0 || id > 2)
    return;
  const char* text = ColumnText(id);
  if (text[0] != 0)
    target->DrawString(text, QVPoint<int32>(x, cell.top + baseline + 4), &text_style, width);
}

int32 compare_mail_nickname(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 0);
}

int32 compare_mail_email(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 1);
}

int32 compare_mail_addressbook(const QVListItem* a, const QVListItem* b, bool ascending)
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
  static const qv_list_compare kCompare[3] = {compare_mail_nickname, compare_mail_email,
                                              compare_mail_addressbook};
  if (ListView() != nullptr && ID() < 3)
    ListView()->SortItems(kCompare[ID()], SortOrder(), false, true);
}

ParlecDestListView::ParlecDestListView() : QVListView(nullptr, 0)
{
  SetListMode(0);
  SetMessage('okad');
  SetPersonalMode(1);
  HideHideButton(true, false);
  AddColumn(new ParlecDestListViewColumn(0, qv_locale_string(1843, "Nickname")), -1);
  AddColumn(new ParlecDestListViewColumn(1, qv_locale_string(1844, "email")), -1);
  AddColumn(new ParlecDestListViewColumn(2, qv_locale_string(1845, "address book")), -1);
}

ParlecDestListView::~ParlecDestListView()
{
  while (QVListColumn* column = ColumnAt(0)) {
    RemoveColumn(column);
    delete column;
  }
}

bool ParlecDestListView::MouseMoved(QVPoint<int32>, int32, const BMessage*)
{
  return true;
}

bool ParlecDestListView::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && bytes[0] == B_ESCAPE) {
    if (Window() != nullptr)
      Window()->PostMessage('caad');
    return true;
  }
  return QVListView::KeyDown(bytes, modifiers, key);
}

// --- The shared wait ------------------------------------------------------------------------

ParlecChooserFit parlec_chooser_fit(QVRect<int32> window, int32 rows_bottom, QVRect<int32> screen)
{
  ParlecChooserFit fit{};
  const int32 screen_height = screen.bottom - screen.top;
  const int32 screen_width = screen.right - screen.left;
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
  fit.move = window.left + width > screen_width;
  fit.left = fit.move ? screen_width - width - 10 : window.left;
  return fit;
}

void parlec_chooser_run(QVWindow* window, QVListView* list, QVListColumn* first_column, sem_id* wait_sem,
                        const char* sem_name, QVPoint<int32> where, const char* typed)
{
  sem_id waiting = create_sem(0, sem_name);
  BWindow* caller = parlec_calling_window();
  std::string title = std::string(qv_locale_string(1842, "Matching \"")) + Or(typed) + "\"";
  if (window->Lock()) {
    *wait_sem = waiting;
    window->SetTitle(title.c_str());
    first_column->SetSelected(true);
    first_column->SetSortOrder(true);
    first_column->Sort();
    window->MoveTo(where.x, where.y);
    window->Show();
    if (list->CountItems() > 0) {
      QVRect<int32> last = list->ItemRect(list->CountItems() - 1);
      int32 y = list->ConvertToListView(QVPoint<int32>(last.left, last.bottom)).y;
      BRect frame = window->Frame();
      BRect screen = BScreen(window).Frame();
      ParlecChooserFit fit = parlec_chooser_fit(
          QVRect<int32>(int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)), y,
          QVRect<int32>(int32(screen.left), int32(screen.top), int32(screen.right), int32(screen.bottom)));
      window->ResizeTo(frame.Width(), fit.height);
      if (fit.move)
        window->MoveTo(fit.left, window->Frame().top);
      list->Select(0, false);
    }
    list->MakeFocus(true);
    if (list->Container() != nullptr)
      list->Container()->Invalidate();
    window->Unlock();
  }
  parlec_modal_wait(waiting, caller);
}

// --- The window -----------------------------------------------------------------------------

ParlecDestWindow::ParlecDestWindow()
    : QVWindow(QVRect<int32>(50, 50, 425, 150), qv_locale_string(1841, "Address"), B_FLOATING_WINDOW_LOOK,
               B_FLOATING_SUBSET_WINDOW_FEEL, B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE, B_CURRENT_WORKSPACE),
      list_view(new ParlecDestListView),
      wait_sem(-1),
      result(false),
      done(false)
{
  SetSizeLimits(150, 5000, 150, 5000);
  auto* root = new QVControl(nullptr, 0);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  root->AddChild(list_view, nullptr);
  auto* container = new QVContainer(QVRect<int32>(0, 0, 475, 100), "view");
  container->SetContent(root);
  AddChild(container);
}

void ParlecDestWindow::AddEntry(Adresse* contact, int32 type, int32 index, bool complete)
{
  if (contact == nullptr)
    return;
  const char* email = contact->email(-1);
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
  list_view->AddItem(new ParlecDestListViewItem(group_name, third_text, type, complete), -1, false);
}

void ParlecDestWindow::Decide(bool ok)
{
  result = ok;
  done = true;
  if (wait_sem >= 0) {
    sem_id waiting = wait_sem;
    wait_sem = -1;
    delete_sem(waiting);
  }
}

void ParlecDestWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'okad': Decide(true); return;
    case 'caad': Decide(false); return;
    default: QVWindow::MessageReceived(message); return;
  }
}

bool ParlecDestWindow::QuitRequested()
{
  if (done)
    return true;
  // Closed while waiting: that is a Cancel; Go then asks again.
  Decide(false);
  return false;
}

void ParlecDestWindow::ForceQuit()
{
  if (Lock()) {
    Decide(false);
    Quit();
  }
}

bool ParlecDestWindow::Go(QVPoint<int32> where, const char* typed, String* out, int32* index, Adresse** contact)
{
  if (index != nullptr)
    *index = -1;
  parlec_chooser_run(this, list_view, list_view->ColumnAt(0), &wait_sem, "ParlecDestWindow", where, typed);
  bool answer = false;
  if (out != nullptr)
    *out = "";
  if (Lock()) {
    int32 selected = list_view->CurrentSelection();
    if (result && selected >= 0) {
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
  PostMessage(B_QUIT_REQUESTED);
  return answer;
}
