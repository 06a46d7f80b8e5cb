// The contact record and its e-mail list.
#include "Adresse.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "List.h"
#include "ParlecAddress.h"
#include "QVLocale.h"

namespace {

// A field begins with `text`: A to Z compared without case, an empty text
// beginning every non-empty field, an empty field beginning with nothing.
bool Begins(const String& field, const char* text)
{
  if (field.Length() == 0)
    return false;
  // Findn gives the offset of the first match, so only a match at 0 is a prefix; text found
  // further in, as "bo" in "abbot", does not count.
  return field.Findn(text, 0, -1) == 0;
}

}  // namespace

// ParlecEmailList

void ParlecEmailList::set(const char* list)
{
  // Appends to what the list already holds, so a caller that wants a replacement must empty it
  // first, as Adresse::read() does. A null or empty text adds nothing.
  if (list == nullptr || list[0] == 0)
    return;
  String text(list);
  BList pieces;
  text.transforme_liste(&pieces, ",");
  for (int32 i = 0; i < pieces.CountItems(); i++) {
    // Each piece is an array this loop must free. It goes right after the item is made, so the
    // item has to keep its own copy of the text.
    char* piece = static_cast<char*>(pieces.ItemAt(i));
    ajouter(piece);
    delete[] piece;
  }
  pieces.MakeEmpty();
}

// No check for duplicates or empty text. Order matters: the first address added is the default
// one.
void ParlecEmailList::ajouter(const char* address) { AddItem(new ParlecEmailListItem(address)); }

bool ParlecEmailList::Matches(const String& address, const char* text, bool exact)
{
  if (exact)
    return strcasecmp(address.Text(), text) == 0;
  return Begins(address, text);
}

ParlecEmailListItem* ParlecEmailList::recherche(const char* text, int32* index, bool exact) const
{
  *index = 0;
  // On failure the index is 0, the same as for a match in the first row, so callers must test the
  // returned pointer and not the index.
  if (text == nullptr)
    return nullptr;
  for (int32 i = 0; i < CountItems(); i++) {
    if (Matches(Item(i)->email, text, exact)) {
      *index = i;
      return Item(i);
    }
  }
  return nullptr;
}

bool ParlecEmailList::recherche(const char* text, int32 index, bool exact) const
{
  ParlecEmailListItem* item = Item(index);
  return item != nullptr && text != nullptr && Matches(item->email, text, exact);
}

const char* ParlecEmailList::DefaultEmail() const
{
  // The text belongs to the first item, so the pointer goes stale once the list is emptied or that
  // item changes.
  return CountItems() > 0 ? Item(0)->email.Text() : nullptr;
}

ParlecEmailListItem* ParlecEmailList::Default() const { return CountItems() > 0 ? Item(0) : nullptr; }

void ParlecEmailList::PrintToStream()
{
  for (int32 i = 0; i < CountItems(); i++)
    printf("email %ld : -%s-\n", (long)i, Item(i)->email.Text());
}

// Adresse

Adresse::Adresse(entry_ref* ref)
    : encoding((int32)'deft'), favorite_list(0), ref(new entry_ref(ref != nullptr ? *ref : entry_ref()))
{
}

Adresse::Adresse(entry_ref&& taken) : encoding((int32)'deft'), favorite_list(0), ref(new entry_ref)
{
  // Swapping with a fresh entry_ref hands over the members without copying and leaves `taken`
  // holding the fresh values, so each side still destroys only what it owns.
  std::swap(ref->device, taken.device);
  std::swap(ref->directory, taken.directory);
  std::swap(ref->name, taken.name);
  ref->folder.swap(taken.folder);
}

Adresse::~Adresse() { delete ref; }

void Adresse::reload()
{
  ParlecAddress file(ref, true);
  // Everything read() fetches is then overwritten from the file, so unsaved changes to those
  // fields are lost.
  file.make_person();
  load(&file);
}

void Adresse::load(ParlecAddress* file)
{
  // The file is written only when read() had to make or alter the nickname; a contact with a
  // usable one is loaded without touching its file.
  if (read(file))
    file->set_nickname(nickname.Text());
}

bool Adresse::read(ParlecAddress* opened)
{
  ParlecAddress& file = *opened;
  String text;
  file.get_nickname(&nickname);
  file.get_name(&name);
  file.get_email(&text);
  // Needed because set() appends: without it a reload would list every address twice.
  emails.MakeEmpty(true);
  emails.set(text.Text());
  file.get_comments(&comments);
  file.get_group(&groupes);
  signed char favourite = 0;
  file.get_favorite_list(&favourite);
  favorite_list = favourite;
  file.get_encoding(&encoding);
  file.get_company(&company);
  file.get_address(&address);
  file.get_city(&city);
  file.get_state(&state);
  file.get_zip_code(&zip_code);
  file.get_country(&country);
  file.get_hphone(&hphone);
  file.get_wphone(&wphone);
  file.get_fax(&fax);
  file.get_url(&url);
  file.get_icq(&icq);
  file.get_cphone(&cphone);
  file.get_company_title(&company_title);
  file.get_pager(&pager);
  file.get_birthday(&birthday);
  file.get_pgp_key(&pgp_key);

  bool changed = false;
  // The nickname falls back to the name, then to the first address. This comes before the comma
  // step so that a borrowed name is cleaned too: "Sales, North" becomes "Sales_ North".
  if (nickname.Length() == 0) {
    nickname = name;
    if (nickname.Length() == 0 && emails.DefaultEmail() != nullptr)
      nickname = emails.DefaultEmail();
    changed = true;
  }
  if (nickname.Find(',', 0) >= 0) {
    nickname.Replace(',', '_');
    changed = true;
  }
  return changed;
}

const char* Adresse::email(int32 n) const
{
  // -1 asks for the default address, which is the first one, so -1 and 0 give the same result.
  ParlecEmailListItem* item = emails.Item(n == -1 ? 0 : n);
  return item != nullptr ? item->email.Text() : nullptr;
}

void Adresse::Compose(String* card) const
{
  *card += name;
  *card += "\n";
  struct Line {
    const char* value;
    uint32 id;
    const char* label;
  };
  // A contact may have no address, and the loop below reads value[0], so null is turned into an
  // empty text in the table.
  const char* main_address = email(-1);
  const Line lines[] = {
      {nickname.Text(), 2803, "Nickname"},
      {main_address != nullptr ? main_address : "", 2805, "Email"},
      {comments.Text(), 2828, "Comments"},
      {company.Text(), 2812, "Company"},
      {address.Text(), 2813, "Address"},
      {city.Text(), 2814, "City"},
      {state.Text(), 2815, "State"},
      {zip_code.Text(), 2816, "Zip"},
      {country.Text(), 2817, "Country"},
      {hphone.Text(), 2821, "Home Phone"},
      {wphone.Text(), 2822, "Work Phone"},
      {fax.Text(), 2823, "Fax"},
      {url.Text(), 2818, "URL"},
      {icq.Text(), 2830, "ICQ UIN"},
      {cphone.Text(), 2824, "Cellular Phone"},
      {company_title.Text(), 2811, "Title"},
      {pager.Text(), 2825, "Pager"},
      {birthday.Text(), 2827, "Birthday"},
      {pgp_key.Text(), 2829, "PGP Key"},
  };
  for (const Line& line : lines) {
    if (line.value[0] == 0)
      continue;
    *card += "\t";
    *card += qv_locale_string(line.id, line.label);
    *card += " : ";
    *card += line.value;
    *card += "\n";
  }
  if (favorite_list != 0) {
    char value[8];
    snprintf(value, sizeof(value), "%d", (int)favorite_list);
    *card += "\t";
    *card += qv_locale_string(2832, "Add the entry in the \"Favorites List\"");
    *card += " : ";
    *card += value;
    *card += "\n";
  }
}

bool parlec_group_in_list(const char* list, const char* group)
{
  if (list == nullptr || group == nullptr)
    return false;
  size_t length = strlen(group);
  const char* piece = list;
  for (;;) {
    const char* end = strchr(piece, ',');
    size_t size = end != nullptr ? (size_t)(end - piece) : strlen(piece);
    // Sizes are compared first, so "Work" is not found in "Workshop,Home". The match is exact in
    // case and spaces. An empty group would match an empty piece, as in "a,,b", which is why
    // contient_groupe() refuses one beforehand.
    if (size == length && memcmp(piece, group, length) == 0)
      return true;
    if (end == nullptr)
      return false;
    piece = end + 1;
  }
}

bool Adresse::contient_groupe(const char* group) const
{
  return group != nullptr && group[0] != 0 && parlec_group_in_list(groupes.Text(), group);
}

bool parlec_rename_book_path(String* path, const char* old_path, const char* new_path)
{
  if (old_path == nullptr || new_path == nullptr || old_path[0] == 0)
    return false;
  if (*path == old_path) {
    *path = new_path;
    return true;
  }
  size_t length = strlen(old_path);
  // The slash test keeps the match to whole path parts. Renaming "Main/Work" (length 9) to
  // "Main/Jobs" turns "Main/Work/Old" into "Main/Jobs/Old", while "Main/Workshop" has 's' at
  // position 9 and stays.
  if (path->Length() > length && strncmp(path->Text(), old_path, length) == 0 &&
      path->Text()[length] == '/') {
    // The tail, with its leading slash, is copied out before the path is overwritten, since it is
    // read from the path's own text.
    String rest(path->Text() + length);
    *path = new_path;
    *path += rest;
    return true;
  }
  return false;
}

void Adresse::renommer_addressbook(const char* old_path, const char* new_path)
{
  // The result is dropped because a contact outside the renamed book simply keeps its path. Only
  // the record in memory changes here.
  parlec_rename_book_path(&addressbook, old_path, new_path);
}

void Adresse::PrintToStream()
{
  printf("nickname : -%s-\n", nickname.Text());
  emails.PrintToStream();
  printf("comments : -%s-\n", comments.Text());
  printf("groupes : -%s-\n", groupes.Text());
  printf("addressbook : -%s-\n", addressbook.Text());
  printf("favorite_list : %d\n", (int)favorite_list);
  printf("encoding : %ld\n", (long)encoding);
}
