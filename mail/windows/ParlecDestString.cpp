/*
 * Treats the field's text as the only store of recipients: Entries cuts it at the commas, and each
 * operation builds a new string and puts it back with SetText. Two flags steer completion.
 * `completed` is set by auto_complete and cleared by AddEntry and by typing, and
 * `no_blur_completion` keeps FocusChanged from completing a field that was not edited or that
 * Enter or Tab is already completing. Contacts come from the shared `liste_adresse`, tested for
 * null before use, and groups from an IndexGroupList built afresh for each completion or list.
 * Text positions are byte offsets here but characters in QVString, so they pass through the
 * parlec_utf8 functions at that border.
 */
#include "ParlecDestString.h"

#include <strings.h>

#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "Adresse.h"
#include "AdressesList.h"
#include "Clipboard.h"
#include "FavoriteList.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "MenuItem.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAddress.h"
#include "ParlecDestWindow.h"
#include "ParlecGroupeList.h"
#include "ParlecMenu.h"
#include "ParlecSaisieAdresseWindow.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVWindow.h"
#include "TypeConstants.h"
#include "Window.h"

namespace {

std::vector<std::string> Entries(const char* text)
{
  // Commas inside a quoted display name ("Lee, Ann" <ann@x.org>) belong to
  // the name.
  std::vector<std::string> entries;
  const std::string all = text != nullptr ? text : "";
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= all.size(); i++) {
    // An escaped character inside quotes is stepped over whole, so that \" does not end the quoted
    // name. This reads back what NamedAddress writes.
    if (i < all.size() && all[i] == '\\' && quoted && i + 1 < all.size()) {
      i++;
      continue;
    }
    if (i < all.size() && all[i] == '"')
      quoted = !quoted;
    if (i < all.size() && (all[i] != ',' || quoted))
      continue;
    std::string element = all.substr(start, i - start);
    // Moved on before the empty check, so that a skipped piece does not stick to the next one.
    start = i + 1;
    if (element.empty())
      continue;
    if (element.front() == ' ')
      element.erase(0, 1);
    if (!element.empty() && element.back() == ' ')
      element.pop_back();
    entries.push_back(element);
  }
  return entries;
}

// Turns a null text into "", since building a std::string from a null pointer is undefined.
const char* Str(const String& text)
{
  return text.Text() != nullptr ? text.Text() : "";
}

// "name <address>" as a recipient list keeps it: a name holding a comma, a
// quote or another special character goes between quotes, its quotes and
// backslashes escaped; without a name, the address alone.
std::string NamedAddress(const std::string& name, const char* address)
{
  if (name.empty())
    return address;
  std::string shown = name;
  // The name Lee, Ann becomes "Lee, Ann" with its quotes, which Entries then keeps as one entry; a
  // plain name such as Ann Lee stays bare.
  if (name.find_first_of("()<>@,;:\\\".[]") != std::string::npos) {
    shown = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\')
        shown += '\\';
      shown += c;
    }
    shown += "\"";
  }
  return shown + " <" + address + ">";
}

// The e-mail attribute of a person file (a comma-separated list); false
// when the file or its attribute cannot be read.
bool PersonEmail(entry_ref* ref, String* out)
{
  ParlecAddress person(ref);
  return person.get_email(out) && out->Length() > 0;
}

// A node that cannot be opened, a folder, or a file without a type gives false; `type` starts
// empty so that it is a valid string in any case.
bool IsPersonFile(entry_ref* ref)
{
  BNode node(ref);
  if (node.InitCheck() != B_OK || !node.IsFile())
    return false;
  BNodeInfo info(&node);
  char type[B_MIME_TYPE_LENGTH] = "";
  return info.GetType(type) == B_OK && strcmp(type, "application/x-person") == 0;
}

// The groups in use, as ParlecGroupeList(nullptr) finds them (the non-blank
// pieces of each contact's group list, in order of first sight), read from
// the contact index's records, which keep each person file's group list,
// instead of opening every person file again.
void IndexGroups(ParlecGroupeList* groups)
{
  // Held for the whole walk: `liste_adresse` is tested and its records are read under the same
  // lock, and `text` points into a record.
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_adresse == nullptr)
    return;
  std::unordered_set<std::string> seen;
  for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
    const String& list = liste_adresse->Item(i)->groupes;
    const char* text = Str(list);
    size_t length = list.Length(), start = 0;
    // Goes up to and including `length`, so that the last piece, which no comma follows, is taken
    // too. "work,,home" gives "work" and "home"; blanks around a name are kept, so " home" counts
    // as another group than "home".
    for (size_t at = 0; at <= length; at++) {
      if (at < length && text[at] != ',')
        continue;
      std::string piece(text + start, at - start);
      start = at + 1;
      if (piece.find_first_not_of(' ') == std::string::npos)
        continue;
      if (seen.insert(piece).second)
        groups->ajouter(piece.c_str());
    }
  }
}

// A group list filled by IndexGroups: made for a book no contact has.
class IndexGroupList : public ParlecGroupeList {
public:
  // The base class is built first, then filled from the index, so each object is a snapshot of the
  // groups at that moment.
  IndexGroupList() : ParlecGroupeList("\x01") { IndexGroups(this); }
};

}  // namespace

// The contact editor opened for a new contact of `book` (the default
// address book), filled with a nickname and an address.
std::function<void(const char*, const char*, const char*)> parlec_dest_new_contact =
    [](const char* book, const char* nickname, const char* email) {
      auto* editor = new ParlecSaisieAdresseWindow(book);
      BMessage fill('nusa');
      fill.AddString("nickname", nickname);
      if (email != nullptr)
        fill.AddString("email", email);
      editor->PostMessage(&fill);
    };

std::vector<std::string> parlec_field_entries(const char* text)
{
  return Entries(text);
}

QVPoint<int32> parlec_field_chooser_point(QVString* field)
{
  // The point is right of the text by its measured width plus 5, and below the frame by the text
  // height plus 10. A field not yet in a container has no screen position, and its own coordinates
  // are returned unconverted.
  QVRect<int32> frame = field->Frame();
  int32 ascent = 0;
  QVPoint<int32> size = field->StringSize(field->Text(), &ascent, nullptr, -1, 0, false);
  QVPoint<int32> point(frame.left + size.x + 5, frame.bottom + size.y + 10);
  return field->Container() != nullptr ? field->ConvertToScreen(point) : point;
}

void parlec_field_selected_text(QVString* field, String* out)
{
  // The selection is counted in characters and the text is cut in bytes, so both ends are
  // converted first. Equal or reversed ends give an empty string.
  const char* text = field->Text();
  int32 from = parlec_utf8_offset(text, field->SelectionStart());
  int32 to = parlec_utf8_offset(text, field->SelectionEnd());
  *out = to > from ? std::string(text + from, size_t(to - from)).c_str() : "";
}

int32 parlec_utf8_offset(const char* text, int32 chars)
{
  if (text == nullptr)
    return 0;
  // Each round takes one lead byte and then the continuation bytes (10xxxxxx) behind it. In "aéb",
  // where é takes two bytes, character 2 is at byte 3. The terminating zero is no continuation
  // byte, so the inner loop stops there too; a zero or negative `chars` gives 0.
  int32 offset = 0;
  for (int32 seen = 0; text[offset] != 0 && seen < chars; seen++) {
    offset++;
    while ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
      offset++;
  }
  return offset;
}

int32 parlec_utf8_chars(const char* text, int32 bytes)
{
  // Counts the bytes that start a character: in "aéb" the first 3 bytes hold 2 characters. An
  // offset in the middle of a character counts that character as well.
  int32 chars = 0;
  for (int32 i = 0; text != nullptr && i < bytes && text[i] != 0; i++) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      chars++;
  }
  return chars;
}

bool parlec_clipboard_strip_prefix(const char* prefix)
{
  // False without a clipboard or without its lock; past this point, both outcomes must reach the
  // Unlock below.
  if (be_clipboard == nullptr || !be_clipboard->Lock())
    return false;
  bool stripped = false;
  BMessage* clip = be_clipboard->Data();
  const void* data = nullptr;
  ssize_t length = 0;
  size_t prefix_length = strlen(prefix);
  // The clipboard data has a length and need not end in a zero, so the length is checked before
  // the bytes are compared.
  if (clip != nullptr && clip->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK &&
      size_t(length) >= prefix_length && memcmp(data, prefix, prefix_length) == 0) {
    // Copied before Clear, because `data` points into the clipboard's own message, which Clear
    // empties. Commit then makes the shortened text visible to other applications.
    std::string rest(static_cast<const char*>(data) + prefix_length, size_t(length) - prefix_length);
    be_clipboard->Clear();
    be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, rest.data(), ssize_t(rest.size()));
    be_clipboard->Commit();
    stripped = true;
  }
  be_clipboard->Unlock();
  return stripped;
}

ParlecDestString::ParlecDestString(int32 format)
    : QVString(nullptr, 0),
      completed(false),
      no_blur_completion(false),
      address_format(format),
      popup_menu(new ParlecPopUpMenu("ParlecDestString"))
{
  SetMessage('modi');
  SetKeyInvoke(true);
  // The menu keeps a plain pointer back to the field; the field owns the menu and deletes it in
  // its destructor.
  popup_menu->target = this;
}

ParlecDestString::~ParlecDestString()
{
  delete popup_menu;
}

// `index` says which of the contact's addresses to write, and -1 stands for the default one
// elsewhere in this code. A null contact or an unknown format leaves `out` empty; in format 2, a
// contact without that address gives "nickname <>".
void ParlecDestString::formatter_adresse(String* out, Adresse* contact, int32 index)
{
  *out = "";
  if (contact == nullptr)
    return;
  const char* email = contact->email(index);
  switch (address_format) {
    case 0: *out = Str(contact->nickname); break;
    case 1: *out = email != nullptr ? email : ""; break;
    case 2: {
      std::string both = std::string(Str(contact->nickname)) + " <" + (email != nullptr ? email : "") + ">";
      *out = both.c_str();
      break;
    }
    default: break;
  }
}

void ParlecDestString::AddEntry(const char* address, bool use_book)
{
  if (address == nullptr)
    return;
  std::string text = Text();
  std::string entry = address;
  // An address given with its display name is kept as it is.
  if (use_book && liste_adresse != nullptr && strchr(address, '<') == nullptr) {
    int32 index = 0;
    // An address is matched whole, so that jo@ex.com never becomes the
    // contact of jo@ex.com.au; a partial text by its beginning.
    bool whole = strchr(address, '@') != nullptr;
    // Gives the contact's position, and in `index` which of its addresses matched, so that the
    // entry is written with that address and not with the default one.
    int32 found = liste_adresse->recherche_email(address, &index, whole);
    if (found >= 0) {
      String formatted;
      formatter_adresse(&formatted, liste_adresse->retourne(found), index);
      entry = Str(formatted);
    }
  }
  if (!text.empty())
    text += ",";
  text += entry;
  SetText(text.c_str(), true);
  // The new entry has not been through completion, so the next auto_complete must look at the text
  // again.
  completed = false;
}

void ParlecDestString::AddEntry(entry_ref* person)
{
  String email;
  if (person != nullptr && PersonEmail(person, &email))
    AddEntry(Str(email), true);
}

// Rebuilds the whole text entry by entry: the candidates of each entry are gathered, then none
// keeps the typed text, a single one replaces it, and several open the chooser. With `force`, a
// single candidate goes to the chooser as well. Once `completed` is set, a call returns at once,
// so repeated calls cost nothing until an edit clears the flag.
bool ParlecDestString::auto_complete(bool force)
{
  if (completed)
    return true;
  std::string text = Text();
  if (text.empty())
    return completed;
  std::vector<std::string> entries = Entries(text.c_str());
  std::string result;
  bool cancelled = false;
  IndexGroupList groups;
  for (const std::string& entry : entries) {
    if (!result.empty())
      result += ",";
    const char* typed = entry.c_str();
    ParlecDestList candidates;
    BList exact_people, other_people, exact_groups, other_groups;
    ParlecAdressesSearchList exact_emails, other_emails;
    if (liste_adresse != nullptr) {
      liste_adresse->recherche_people_liste(typed, &exact_people, true);
      liste_adresse->recherche_people_liste(typed, &other_people, false);
      liste_adresse->recherche_email_liste(typed, &exact_emails, true);
      liste_adresse->recherche_email_liste(typed, &other_emails, false);
    }
    groups.recherche_liste(typed, &exact_groups, true);
    groups.recherche_liste(typed, &other_groups, false);
    // A contact without a default address is left out, as there would be nothing to send to.
    auto people = [&](BList& list, bool complete) {
      for (int32 i = 0; i < list.CountItems(); i++) {
        auto* contact = static_cast<Adresse*>(list.ItemAt(i));
        if (contact->email(-1) != nullptr)
          candidates.ajouter(contact, Str(contact->nickname), contact->email(-1), "", 0, 0, complete);
      }
    };
    auto group_names = [&](BList& list, bool complete) {
      for (int32 i = 0; i < list.CountItems(); i++) {
        char* name = static_cast<char*>(list.ItemAt(i));
        candidates.ajouter(nullptr, name, name, "", 1, 0, complete);
        // The names found by recherche_liste are handed over to the caller, so they are freed here
        // once the candidate has been added; contacts are not, as they belong to the address book.
        delete[] name;
      }
    };
    auto emails = [&](ParlecAdressesSearchList& list, bool complete) {
      for (int32 i = 0; i < list.CountItems(); i++) {
        ParlecAdressesSearchListItem* found = list.Item(i);
        candidates.ajouter(found->contact, Str(found->contact->nickname), found->contact->email(found->position),
                           "", 0, found->position, complete);
      }
    };
    // Full matches are added before partial ones, and names and groups before addresses, so this
    // order decides how the candidates follow one another.
    people(exact_people, true);
    group_names(exact_groups, true);
    people(other_people, false);
    group_names(other_groups, false);
    emails(exact_emails, true);
    emails(other_emails, false);

    const int32 count = candidates.CountItems();
    if (count == 0) {
      result += entry;
      // The default domain completes a bare name only: an address keeps
      // its own domain.
      if (domain.Length() > 0 && entry.find('@') == std::string::npos)
        result += std::string("@") + Str(domain);
    } else if (count == 1 && !force) {
      ParlecDestListItem* only = candidates.Item(0);
      // Type 1 is a group: it has no contact, and its name was stored in the nickname, so it must
      // not reach formatter_adresse, which would return an empty text.
      if (only->type == 1) {
        result += Str(only->nickname);
      } else {
        String formatted;
        formatter_adresse(&formatted, only->contact, only->index);
        result += Str(formatted);
      }
    } else {
      auto* chooser = new ParlecDestWindow;
      for (int32 i = 0; i < count; i++) {
        ParlecDestListItem* item = candidates.Item(i);
        if (item->type == 0)
          chooser->AddEntry(item->contact, item->type, item->index, item->complete);
        else
          chooser->AddEntry(Str(item->nickname), "", item->type, item->complete);
      }
      String chosen;
      int32 index = -1;
      Adresse* contact = nullptr;
      // Go waits for the choice. `contact` stays null when the pick is not a contact, such as a
      // group, and `chosen` then holds the text to insert.
      if (chooser->Go(parlec_field_chooser_point(this), typed, &chosen, &index, &contact)) {
        if (contact != nullptr) {
          String formatted;
          formatter_adresse(&formatted, contact, index);
          result += Str(formatted);
        } else {
          result += Str(chosen);
        }
      } else {
        cancelled = true;
      }
    }
  }
  SetText(result.c_str(), true);
  // Set only now, after all entries were handled; a cancelled chooser leaves it false, so that a
  // later call completes the text again.
  completed = !cancelled;
  return completed;
}

void ParlecDestString::chaine_dest(String* out, int32* count, bool addresses)
{
  std::string list;
  int32 n = 0;
  IndexGroupList groups;
  auto add = [&](const char* piece) {
    if (!list.empty())
      list += ",";
    list += piece;
  };
  for (const std::string& entry : Entries(Text())) {
    int32 person = liste_adresse != nullptr ? liste_adresse->recherche_people(entry.c_str(), true) : -1;
    bool group = groups.recherche(entry.c_str(), true) >= 0;
    if (addresses) {
      n++;
      if (person >= 0) {
        // A contact goes with its name (its nickname when it has none).
        Adresse* contact = liste_adresse->retourne(person);
        const char* email = contact->email(-1);
        if (email != nullptr)
          add(NamedAddress(Str(contact->name.Length() > 0 ? contact->name : contact->nickname), email).c_str());
      } else if (!group) {
        add(entry.c_str());
      }
    } else if (group) {
      add(entry.c_str());
      n++;
    }
  }
  if (out != nullptr)
    *out = list.c_str();
  if (count != nullptr)
    *count = n;
}

// `text_out` is only read: when it holds text, that is searched instead of the field's. In
// "ann,bob", cursor 5 gives "bob" with the range [4, 7). A cursor on a comma or at the very end
// belongs to no entry: the result is false, `entry` is empty, and `start` and `end` are left
// untouched.
bool ParlecDestString::recherche_index(uint32 cursor, String* text_out, String* entry, int32* start, int32* end)
{
  *entry = "";
  std::string text = text_out != nullptr && text_out->Length() > 0 ? Str(*text_out) : std::string(Text());
  size_t offset = 0;
  while (offset < text.size()) {
    size_t comma = text.find(',', offset);
    size_t stop = comma == std::string::npos ? text.size() : comma;
    size_t length = stop - offset;
    // A leading or doubled comma encloses nothing and is stepped over.
    if (length == 0) {
      offset++;
      continue;
    }
    if (cursor >= offset && cursor < offset + length) {
      *entry = text.substr(offset, length).c_str();
      *start = int32(offset);
      *end = int32(offset + length);
      return true;
    }
    offset = stop + 1;
  }
  return false;
}

void ParlecDestString::SetDomainString(const char* text)
{
  // An empty domain, which null also sets, turns off the domain completion in auto_complete.
  domain = text != nullptr ? text : "";
}

void ParlecDestString::GetSelectedText(String* out)
{
  parlec_field_selected_text(this, out);
}

void ParlecDestString::Hide(bool hidden)
{
  if (hidden == IsHidden())
    return;
  QVString::Hide(hidden);
}

void ParlecDestString::FocusChanged(bool focused)
{
  // Gaining focus blocks completion on blur until a key edits the text, so passing through the
  // field without typing changes nothing. KeyDown lifts the block.
  if (focused)
    no_blur_completion = true;
  else if (!no_blur_completion)
    auto_complete(false);
  QVString::FocusChanged(focused);
}

// Returns false, leaving the key to its normal work, when the cursor is on no entry or the entry's
// text is not found among the contacts. A cursor behind the last character is on no entry, so
// Backspace there removes a single character.
bool ParlecDestString::DeleteEntry()
{
  const char* current = Text();
  int32 cursor = parlec_utf8_offset(current, Cursor());
  String entry;
  int32 start = 0, end = 0;
  if (!recherche_index(uint32(cursor), nullptr, &entry, &start, &end))
    return false;
  std::string nickname = Str(entry);
  // The blanks around a typed entry are not part of a nickname.
  while (!nickname.empty() && nickname.front() == ' ')
    nickname.erase(0, 1);
  while (!nickname.empty() && nickname.back() == ' ')
    nickname.pop_back();
  if (liste_adresse == nullptr || nickname.empty() || liste_adresse->recherche_people(nickname.c_str(), false) < 0)
    return false;
  std::string text = current;
  text.erase(size_t(start), size_t(end - start));
  // Removing the entry leaves its comma behind. "ann,bob" without "ann" is ",bob" and becomes
  // "bob" here; "ann,bob,eve" without "bob" is "ann,,eve", and the check below makes it "ann,eve".
  // Without its last entry, "ann,bob" stays "ann,". `start` follows the text when a character
  // before it goes.
  if (!text.empty() && text[0] == ',') {
    text.erase(0, 1);
    if (start > 0)
      start--;
  }
  if (size_t(start) < text.size() && text[size_t(start)] == ',')
    text.erase(size_t(start), 1);
  SetText(text.c_str(), false);
  // `start` is a byte offset and the cursor counts characters. The selection is then closed at the
  // cursor, so that no old range remains over the shortened text.
  SetCursor(parlec_utf8_chars(text.c_str(), start));
  SetSelection(1, Cursor(), Cursor());
  RedrawSelf();
  return true;
}

bool ParlecDestString::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes == nullptr || bytes[0] == 0)
    return QVString::KeyDown(bytes, modifiers, key);
  if ((modifiers & B_COMMAND_KEY) != 0) {
    // Must come before the base class handles the paste, which then finds the shortened text. The
    // clipboard itself is changed, so a later paste elsewhere gets it without the prefix too.
    if (bytes[0] == 'V' || bytes[0] == 'v')
      parlec_clipboard_strip_prefix("mailto:");
    return QVString::KeyDown(bytes, modifiers, key);
  }
  switch (bytes[0]) {
    case B_ENTER:
    case B_TAB: {
      // Set before completing, so that a focus change caused by the chooser or by the Tab below
      // does not start a second completion; it is lifted once the base class has handled the key.
      no_blur_completion = true;
      if (Text()[0] != 0)
        auto_complete(false);
      // Enter is passed on as a Tab, so both keys have the same effect in the base class.
      bool taken = QVString::KeyDown("\t", modifiers, key);
      no_blur_completion = false;
      return taken;
    }
    case B_BACKSPACE:
    case B_DELETE:
      if (Text()[0] == 0)
        return QVString::KeyDown(bytes, modifiers, key);
      completed = false;
      no_blur_completion = false;
      if (DeleteEntry()) {
        // The key never reaches the base class in this case, so the change is announced from here.
        Invoke(nullptr);
        return true;
      }
      return QVString::KeyDown(bytes, modifiers, key);
    case B_HOME:
    case B_END:
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
    case B_DOWN_ARROW:
      // Moving the cursor edits nothing, so both completion flags keep their values.
      return QVString::KeyDown(bytes, modifiers, key);
    default:
      completed = false;
      no_blur_completion = false;
      return QVString::KeyDown(bytes, modifiers, key);
  }
}

bool ParlecDestString::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  if (buttons != B_SECONDARY_MOUSE_BUTTON)
    return QVString::MouseDown(point, buttons, clicks);
  if (Text()[0] == 0 && count_favorites() == 0)
    return QVString::MouseDown(point, buttons, clicks);
  // The menu is reused for every click, so the items of the last one go first; RemoveItem gives up
  // ownership, hence the delete.
  while (BMenuItem* item = popup_menu->RemoveItem(int32(0)))
    delete item;
  QVPoint<int32> screen = ConvertToScreen(point);
  std::vector<std::string> entries = Entries(Text());
  if (entries.empty())
    return true;
  for (const std::string& entry : entries) {
    auto* message = new BMessage('poad');
    // The item carries its entry's text, which comes back to MessageReceived as 'poad' and leads
    // to AskAddToBook.
    message->AddString("name", entry.c_str());
    popup_menu->AddItem(new BMenuItem(entry.c_str(), message));
  }
  // Sets the target of the items present in the menu, so it has to follow the loop that adds them.
  popup_menu->SetTargetForItems(this);
  BPoint where(screen.x, screen.y);
  // The last argument makes the call synchronous: it returns once the menu is closed.
  popup_menu->Go(where, true, true, BRect(where.x - 5, where.y - 5, where.x + 5, where.y + 5), false);
  return true;
}

void ParlecDestString::AskAddToBook(const char* name)
{
  String whole(name);
  String nickname(name), email(name);
  whole.coupure_addresse(&nickname, &email, false);
  String book;
  default_addressbook_name(&book);
  if (liste_adresse == nullptr)
    return;
  int32 index = -1;
  // The nickname is tried first, then the address, both by full match. `by_email` remembers which
  // one hit, because `index` names a usable address only in the second case.
  int32 found = liste_adresse->recherche_people(Str(nickname), true);
  bool by_email = false;
  if (found < 0) {
    found = liste_adresse->recherche_email(Str(email), &index, true);
    by_email = found >= 0;
  }
  if (found < 0) {
    parlec_dest_new_contact(Str(book), Str(nickname), Str(email));
    return;
  }
  auto* alert = new QVAlert(qv_locale_string(1840, "This address is already in the address book. Do you want to add it again?"),
                            qv_locale_string(4, "No"), qv_locale_string(3, "Yes"), nullptr, nullptr,
                            dynamic_cast<QVWindow*>(Window()));
  // The buttons count from 0, so 1 is "Yes"; any other result leaves the book alone.
  if (alert->Go() != 1)
    return;
  Adresse* contact = liste_adresse->retourne(found);
  // The editor is filled from the contact found, not from the clicked text: with the address that
  // matched, or the default one when the nickname did.
  const char* address = contact->email(by_email ? index : -1);
  parlec_dest_new_contact(Str(book), Str(contact->nickname), address);
}

void ParlecDestString::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'poad': {
      const char* name = nullptr;
      if (message->FindString("name", &name) == B_OK)
        AskAddToBook(name);
      return;
    }
    case 'poaf': {
      const char* name = nullptr;
      if (message->FindString("name", &name) == B_OK) {
        // Added without the book, as auto_complete looks the entry up right after and can open the
        // chooser if it is ambiguous. AddEntry has cleared `completed`, so that call does run.
        AddEntry(name, false);
        auto_complete(false);
      }
      return;
    }
    default: QVString::MessageReceived(message); return;
  }
}

bool ParlecDestString::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  switch (message->what) {
    case 'MIME': {
      const void* data = nullptr;
      ssize_t length = 0;
      if (message->FindData("text/plain", B_MIME_TYPE, &data, &length) == B_OK && length > 0) {
        // The dropped bytes need not end in a zero, so they are copied by length and then cut at
        // the first zero byte, if there is one.
        std::string text(static_cast<const char*>(data), size_t(length));
        text.resize(strnlen(text.c_str(), text.size()));
        AddEntry(text.c_str(), true);
      }
      return false;
    }
    case 'DATA': {
      entry_ref ref;
      if (message->FindRef("refs", 0, &ref) != B_OK)
        return QVString::MessageDropped(message, point);
      bool added = false;
      // Files that are not person files, or have no address, are passed over. If none was usable,
      // the base class gets the drop; otherwise the change is announced once, after the last file.
      for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
        String email;
        if (IsPersonFile(&ref) && PersonEmail(&ref, &email)) {
          AddEntry(Str(email), true);
          added = true;
        }
      }
      if (!added)
        return QVString::MessageDropped(message, point);
      Invoke(nullptr);
      return true;
    }
    case 'daus': {
      bool added = false;
      // "type" has one value per dropped item, while "refs" and "group" hold only the items of
      // their own kind, so each needs its own counter. Types 0, 1, 0 read ref 0, group 0, ref 1.
      // `next_ref` advances even when a person has no address, which keeps the later ones in step.
      int32 type = 0, next_ref = 0, next_group = 0;
      for (int32 i = 0; message->FindInt32("type", i, &type) == B_OK; i++) {
        if (type == 0) {
          entry_ref ref;
          String email;
          if (message->FindRef("refs", next_ref++, &ref) == B_OK && PersonEmail(&ref, &email)) {
            AddEntry(Str(email), true);
            added = true;
          }
        } else if (type == 1) {
          const char* group = nullptr;
          if (message->FindString("group", next_group++, &group) == B_OK) {
            // Without the book, so that a group name is not taken for the beginning of a contact's
            // address.
            AddEntry(group, false);
            added = true;
          }
        }
      }
      if (added)
        Invoke(nullptr);
      return false;
    }
    default: return false;
  }
}
