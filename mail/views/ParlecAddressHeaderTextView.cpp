/*
 * Turns the addresses in a block of header text into links to the contact editor. parse_addresses
 * scans the text line by line, colours each address and records its offsets in address_links; the
 * mouse methods then look up the offset under the pointer in that list. A click that WaitForClick
 * accepts goes to OpenAddress, which cuts the address out of the text, looks it up in
 * liste_adresse and sends an edit or an add message through parlec_open_contact_editor. The links
 * are plain offsets into the present text, so they must be dropped and parsed again whenever the
 * text changes.
 */
#include "ParlecAddressHeaderTextView.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AddressBookList.h"
#include "Adresse.h"
#include "AdressesList.h"
#include "AppDefs.h"
#include "Application.h"
#include "Cursor.h"
#include "ParlecGlobals.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecTextRules.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVBTextView.h"
#include "QVLocale.h"
#include "Window.h"

std::function<void(const char* book, const BMessage& message)> parlec_open_contact_editor =
    [](const char* book, const BMessage& message) {
      // PostMessage takes a pointer to a message it may modify, so the const message is copied
      // first.
      BMessage request(message);
      (new ParlecSaisieAdresseWindow(book))->PostMessage(&request);
    };

namespace {

const char kSeparator[] = "__________________________________________";

rgb_color TextColour()
{
  return preferences != nullptr ? preferences->text_color : rgb_color{0, 0, 0, 255};
}

std::string Label(uint32 id, const char* text)
{
  std::string label = qv_locale_string(id, text);
  // Pads but never cuts: "From" gets 8 blanks and then ": ", 14 characters in all, the width of
  // the blank prefix of a continuation line. A longer translation keeps its full length.
  while (label.size() < 12)
    label += ' ';
  return label + ": ";
}

void OpenEditor(const char* book, const BMessage& message)
{
  parlec_open_contact_editor(book, message);
}

}  // namespace

void parlec_colour_range(BTextView* view, int32 from, int32 to, rgb_color colour)
{
  if (from >= to)
    return;
  text_run_array* runs = view->RunArray(from, to);
  if (runs == nullptr)
    return;
  // The whole range takes the font of its first run, so a range of mixed fonts comes out in one
  // font.
  if (runs->count > 0) {
    // text_run_array has room for one run built in, so a single run needs no allocation.
    text_run_array one;
    one.count = 1;
    one.runs[0].offset = 0;
    one.runs[0].font = runs->runs[0].font;
    one.runs[0].color = colour;
    view->SetRunArray(from, to, &one);
  }
  // The array from RunArray belongs to the caller and is freed even when it holds no runs.
  BTextView::FreeRunArray(runs);
}

ParlecAddressHeaderTextView::ParlecAddressHeaderTextView(BRect frame)
    : WSTextView(frame, "texte", frame, B_FOLLOW_ALL_SIDES, B_WILL_DRAW), host_gadget(nullptr)
{
  // A BTextView that is not stylable keeps one style for its whole text, so the addresses could
  // not have a colour of their own.
  SetStylable(true);
}

ParlecAddressHeaderTextView::~ParlecAddressHeaderTextView()
{
  address_links.MakeEmpty(true);
}

void ParlecAddressHeaderTextView::parse_addresses()
{
  const std::string text(Text(), size_t(TextLength()));
  // The padding keeps the labels apart: in the default texts "Reply-To" is followed by 4 blanks
  // and "To" by 10, so a Reply-To line does not match the "To" label.
  const std::string prefixes[] = {Label(1856, "From"), Label(1861, "Reply-To"), Label(1859, "To"),
                                  Label(1860, "Cc"), std::string(14, ' ')};
  const rgb_color colour = preferences != nullptr ? preferences->url_mail_color : rgb_color{255, 0, 0, 255};
  size_t p = 0;
  while (true) {
    // Only lines closed by a newline are examined; the scan stops at the separator or after the
    // last newline.
    size_t feed = text.find('\n', p);
    if (feed == std::string::npos)
      break;
    const std::string line = text.substr(p, feed - p);
    if (line.find(kSeparator) != std::string::npos)
      break;
    const std::string* prefix = nullptr;
    // There is no break, so the last prefix that matches wins.
    for (const std::string& candidate : prefixes)
      if (line.find(candidate) != std::string::npos)
        prefix = &candidate;
    if (prefix != nullptr) {
      const std::string address = line.substr(line.find(*prefix) + prefix->size());
      // The search starts at the line's own offset, so the same address in an earlier line is not
      // found again. A label with nothing after it gives no link.
      size_t q = address.empty() ? std::string::npos : text.find(address, p);
      if (q != std::string::npos) {
        parlec_colour_range(this, int32(q), int32(q + address.size()), colour);
        // The colour range excludes its end and the link includes it, hence the -1: 9 bytes at
        // offset 114 are coloured as 114 to 123 and linked as 114 to 122.
        address_links.AddItem(
            new ParlecHyperLink(int32(q), int32(q + address.size()) - 1, kParlecLinkMail, nullptr));
      }
    }
    p = feed + 1;
  }
}

void ParlecAddressHeaderTextView::clear()
{
  const int32 length = TextLength();
  if (length > 1) {
    parlec_colour_range(this, 0, length - 1, TextColour());
    Invalidate();
  }
  // An attached view changes its text only under its looper's lock. If the lock fails, the text is
  // replaced only when there is no looper at all, that is, when the view is not attached.
  if (LockLooper()) {
    SetText("");
    UnlockLooper();
  } else if (Looper() == nullptr) {
    SetText("");
  }
}

void ParlecAddressHeaderTextView::clear_links()
{
  if (address_links.CountItems() > 0) {
    const int32 length = TextLength();
    text_run_array* runs = RunArray(0, length);
    if (runs != nullptr) {
      if (runs->count > 0) {
        runs->runs[0].color = TextColour();
        SetRunArray(0, length, runs);
      }
      FreeRunArray(runs);
    }
  }
  address_links.MakeEmpty(true);
}

ParlecHyperLink* ParlecAddressHeaderTextView::AddressLinkAt(int32 offset) const
{
  for (int32 i = 0; i < address_links.CountItems(); i++) {
    ParlecHyperLink* link = address_links.LinkAt(i);
    // Both ends count as inside: a link from 114 to 122 answers for 122 but not for 123.
    if (link->start <= offset && offset <= link->end)
      return link;
  }
  return nullptr;
}

void ParlecAddressHeaderTextView::ReadMouse(BPoint* where, uint32* buttons)
{
  // With false, GetMouse skips the mouse messages waiting in the queue and reads the present
  // state, which the polling in WaitForClick relies on.
  GetMouse(where, buttons, false);
}

uint32 ParlecAddressHeaderTextView::PressedButtons()
{
  int32 buttons = 0;
  if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
    Window()->CurrentMessage()->FindInt32("buttons", &buttons);
  return uint32(buttons);
}

bool ParlecAddressHeaderTextView::WaitForClick(BPoint where, bigtime_t step)
{
  // Half a second, used if the system gives no click speed.
  bigtime_t interval = 500000;
  get_click_speed(&interval);
  const bigtime_t deadline = system_time() + interval;
  BPoint now = where;
  // Starts as pressed, so that the loop takes at least one sample before it can see a release.
  uint32 buttons = 1;
  auto near = [&]() { return std::abs(int32(now.x - where.x)) <= 3 && std::abs(int32(now.y - where.y)) <= 3; };
  // Ends on release, on a move of more than 3 pixels either way, or at the deadline. The window's
  // thread is held here, so the deadline also limits how long the window stays unresponsive.
  while (buttons != 0 && near() && system_time() < deadline) {
    snooze(step);
    ReadMouse(&now, &buttons);
  }
  return system_time() < deadline && near();
}

void ParlecAddressHeaderTextView::MouseDown(BPoint where)
{
  if (host_gadget != nullptr && !host_gadget->IsFocus())
    host_gadget->MakeFocus(true);
  PressedButtons();
  ParlecHyperLink* link = AddressLinkAt(OffsetAt(where));
  if (link == nullptr) {
    WSTextView::MouseDown(where);
    return;
  }
  // A press held too long or dragged away is dropped here; it does not reach the base class, so no
  // text selection starts on an address.
  if (!WaitForClick(where, 10000))
    return;
  OpenAddress(link);
}

void ParlecAddressHeaderTextView::OpenAddress(ParlecHyperLink* link)
{
  // The link's end is inclusive: 114 to 122 is 9 bytes.
  const int32 length = link->end - link->start + 1;
  std::string text(Text() + link->start, size_t(length > 0 ? length : 0));
  String whole(text.c_str());
  String name, address;
  whole.coupure_addresse(&name, &address, false);
  // The lookup and a newly added contact both use the lower-case address.
  address.ToLower();
  int32 index = -1;
  Adresse* known = nullptr;
  if (liste_adresse != nullptr) {
    const int32 position = liste_adresse->recherche_email(address.Text(), &index, true);
    if (position >= 0)
      known = liste_adresse->retourne(position);
  }
  if (known != nullptr) {
    QVAlert* alert = new QVAlert(
        qv_locale_string(1853, "This address is already in the address book. Do you want to add it again?"),
        qv_locale_string(1854, "Edit the entry"), qv_locale_string(3, "Yes"), qv_locale_string(4, "No"),
        nullptr, nullptr);
    int32 answer = alert->Go();
    // The answers number the buttons from 0: edit, yes, no. A negative answer counts as "No".
    if (answer == 2 || answer < 0)
      return;
    // Editing needs the contact's ref; without one this choice goes on to the add below, as "Yes"
    // does.
    if (answer == 0 && known->ref != nullptr) {
      BMessage edit('maad');
      edit.AddRef("ref", known->ref);
      OpenEditor(known->addressbook.Text(), edit);
      return;
    }
  }
  String book;
  default_addressbook_name(&book);
  BMessage add('nusa');
  add.AddString("nickname", name.Text());
  add.AddString("nom", name.Text());
  add.AddString("email", address.Text());
  OpenEditor(book.Text(), add);
}

void ParlecAddressHeaderTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* drag)
{
  // The base class is not called over an address, so its own handling of the move cannot replace
  // the hand cursor.
  if (AddressLinkAt(OffsetAt(where)) != nullptr) {
    if (be_app != nullptr)
      be_app->SetCursor(B_HAND_CURSOR);
    return;
  }
  WSTextView::MouseMoved(where, transit, drag);
}
