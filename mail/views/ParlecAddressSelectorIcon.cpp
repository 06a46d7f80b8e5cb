// The recipient field's address pop-up button.
#include "ParlecAddressSelectorIcon.h"

#include <algorithm>
#include <iterator>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AdressesList.h"
#include "Adresse.h"
#include "FavoriteList.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecGroupeList.h"
#include "ParlecIconMenuItem.h"
#include "ParlecMenu.h"
#include "ParlecMenuToolBarIcon.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "Window.h"

ParlecAddressSelectorIcon::ParlecAddressSelectorIcon(const char* name, QVRect<int32> frame,
                                                     long id, bool active, bool navigable,
                                                     signed char field_)
    : ParlecQVToolBarIcon(name, frame, id, 0, nullptr, active, navigable, qv_toolbaricon_mode(0)),
      field(field_)
{
  Setup();
}

ParlecAddressSelectorIcon::ParlecAddressSelectorIcon(const char* name, QVRect<int32> frame,
                                                     long id, long disabled_id, bool active,
                                                     bool navigable, signed char field_)
    : ParlecQVToolBarIcon(name, frame, id, disabled_id, 0, nullptr, active, navigable,
                          qv_toolbaricon_mode(0)),
      field(field_)
{
  Setup();
}

// Both constructors end here. The four submenus and the items that open them are made once and
// kept for the button's life; later clicks only change what the submenus hold.
void ParlecAddressSelectorIcon::Setup()
{
  SetWeight(QVPoint<int32>(0, 100));
  SetMode(qv_toolbaricon_mode(4));
  popup = new ParlecPopUpMenu("");
  people_menu = new ParlecMenu(qv_locale_string(1846, "People"), true);
  favorites_menu = new ParlecMenu(qv_locale_string(1847, "Favorites"), true);
  groups_menu = new ParlecMenu(qv_locale_string(1848, "Groups"), true);
  newsgroups_menu = new ParlecMenu(qv_locale_string(1849, "Newsgroups"), true);
  // This order fixes the indexes prepare uses: 0 people, 1 favorites, 2 groups, 3 newsgroups.
  ParlecMenu* menus[] = {people_menu, favorites_menu, groups_menu, newsgroups_menu};
  for (int32 i = 0; i < 4; i++)
    fOpeners[i] = new BMenuItem(menus[i]);
}

ParlecAddressSelectorIcon::~ParlecAddressSelectorIcon()
{
  // Must come before the pop-up is deleted: a menu deletes the items still in it, and the loop
  // below would then delete the same openers a second time.
  Detach();
  delete popup;
  for (BMenuItem* opener : fOpeners)
    delete opener;  // and the submenu it opens
}

void ParlecAddressSelectorIcon::Detach()
{
  // The items that open the four submenus stay this button's; the
  // separator goes.
  while (popup->CountItems() > 0) {
    // The cast picks the overload that takes an index, since a bare 0 could also mean a null item
    // pointer. RemoveItem hands the item back without deleting it.
    BMenuItem* item = popup->RemoveItem(int32(0));
    if (std::find(std::begin(fOpeners), std::end(fOpeners), item) == std::end(fOpeners))
      delete item;
  }
}

void ParlecAddressSelectorIcon::prepare()
{
  // An item can sit in one menu only once, so the openers are taken out before they are added
  // again.
  Detach();
  BWindow* window = Container() != nullptr ? Container()->Window() : nullptr;
  // Set before the fill, because AddBook copies its holder's target into each submenu it makes.
  for (ParlecMenu* menu : {people_menu, favorites_menu, groups_menu, newsgroups_menu})
    menu->target = window;
  const bool news = field == 4 || field == 5;
  if (news) {
    popup->AddItem(fOpeners[3]);
  } else {
    popup->AddItem(fOpeners[0]);
    popup->AddItem(fOpeners[1]);
    popup->AddSeparatorItem();
    popup->AddItem(fOpeners[2]);
  }
  // The fill comes before the targets below are set, since SetTargetForItems reaches only the
  // items already present, and only the pop-up's own; the submenus get theirs from the separate
  // call.
  init(news);
  popup->target = window;
  popup->SetTargetForItems(window);
  parlec_menu_target_submenus(popup, window);
}

bool ParlecAddressSelectorIcon::MouseDown(QVPoint<int32>, uint32, int32)
{
  prepare();
  parlec_popup_at_pointer(popup, Container());
  return false;
}

void ParlecAddressSelectorIcon::init(bool news)
{
  // All four are emptied, whichever the field shows, so nothing from an earlier click stays
  // behind. The removed items are deleted, and the sub-book menus go with them.
  for (ParlecMenu* menu : {people_menu, favorites_menu, groups_menu, newsgroups_menu})
    menu->RemoveItems(0, menu->CountItems(), true);
  if (news) {
    init_newsgroups();
    return;
  }
  init_addressbook();
  init_favorites();
  init_groupes();
}

namespace {

// Adds the book at `*index` of the tree to `holder`, as a submenu of its
// contacts' addresses followed by its sub-books, and moves `*index` past
// them.
void AddBook(ParlecMenu* holder, int32* index, signed char field)
{
  // The tree is a flat list in which a book's sub-books follow it one level deeper. With levels 0,
  // 1, 1, 0 the first call takes three entries and leaves the index at 3, the second root. This
  // function takes no lock itself: its callers hold the address book lock.
  AddressBook* book = liste_addressbook->Book(*index);
  // The index moves on even for a null entry, or the caller's next round would meet the same one.
  if (book == nullptr) {
    (*index)++;
    return;
  }
  auto* submenu = new ParlecMenu(book->nom.Text() != nullptr ? book->nom.Text() : "", true);
  submenu->target = holder->target;
  auto* opener = new ParlecIconMenuItem(submenu, nullptr);
  opener->SetStaticBitmap(icone_petit_adressbook);
  holder->AddItem(opener);

  // Taken while the index still points to this book; it moves on only after the sub-books are
  // counted.
  const String path = liste_addressbook->Path(*index);
  if (liste_adresse != nullptr) {
    for (int32 i = 0; i < liste_adresse->CountItems(); i++) {
      Adresse* contact = liste_adresse->Item(i);
      const char* email = contact != nullptr ? contact->email(-1) : nullptr;
      // Contacts are matched by the full path of their book, so those of a sub-book appear in its
      // own submenu and not in the parent's. A contact without an address is left out, as there
      // would be nothing to post.
      if (email == nullptr || *email == '\0' || contact->addressbook != path)
        continue;
      String label(contact->name.Text() != nullptr ? contact->name.Text() : "");
      label += " (";
      label += email;
      label += ")";
      auto* message = new BMessage('iads');
      message->AddString("email", email);
      message->AddInt8("field", field);
      auto* item = new ParlecIconMenuItem(label.Text(), message);
      item->SetStaticBitmap(icone_person);
      submenu->AddItem(item);
    }
  }

  // Counts the direct sub-books, starting at the entry after this one. Each recursive call moves
  // the shared index past a whole branch, so the loop goes from one sub-book to the next.
  const int32 children = liste_addressbook->meme_level(book->level + 1, *index + 1, false);
  (*index)++;
  for (int32 i = 0; i < children; i++)
    AddBook(submenu, index, field);
}

void AddBooks(ParlecMenu* people, signed char field)
{
  // Held for the whole walk, because the indexes and the contact pointers are good only while the
  // lists stay unchanged.
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (liste_addressbook == nullptr)
    return;
  int32 index = 0;
  const int32 roots = liste_addressbook->compte_level(0);
  for (int32 i = 0; i < roots; i++)
    AddBook(people, &index, field);
}

void AddFavorites(ParlecMenu* favorites, signed char field)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  for (int32 i = 0; i < count_favorites(); i++) {
    // The stored address serves both as the item's label and as the "email" it posts.
    const std::string address = liste_favorite->NicknameAt(i);
    auto* message = new BMessage('ifas');
    message->AddString("email", address.c_str());
    message->AddInt8("field", field);
    auto* item = new ParlecIconMenuItem(address.c_str(), message);
    item->SetStaticBitmap(icone_person);
    favorites->AddItem(item);
  }
}

void AddGroups(ParlecMenu* groups, signed char field)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  ParlecGroupeList list(nullptr);
  for (int32 i = 0; i < list.CountItems(); i++) {
    const char* name = list.retourne(i);
    if (name == nullptr)
      continue;
    auto* message = new BMessage('igps');
    // AddString copies the name, so the message outlives the local list the name comes from.
    message->AddString("nom", name);
    message->AddInt8("field", field);
    auto* item = new ParlecIconMenuItem(name, message);
    item->SetStaticBitmap(icone_group);
    groups->AddItem(item);
  }
}

}  // namespace

// Unlike the button, which keeps its submenus, this builds new ones at each call and leaves them
// to the pop-up. It must not be given a button's own pop-up: the removal below would delete the
// openers that the button still holds.
void parlec_fill_address_popup(ParlecPopUpMenu* popup, signed char field, BHandler* target)
{
  // Each item deleted takes its submenu with it.
  popup->RemoveItems(0, popup->CountItems(), true);
  auto* people = new ParlecMenu(qv_locale_string(1846, "People"), true);
  auto* favorites = new ParlecMenu(qv_locale_string(1847, "Favorites"), true);
  auto* groups = new ParlecMenu(qv_locale_string(1848, "Groups"), true);
  // Comes before AddBooks, which hands this target down to the submenu of each book.
  for (ParlecMenu* menu : {people, favorites, groups})
    menu->target = target;
  AddBooks(people, field);
  AddFavorites(favorites, field);
  AddGroups(groups, field);
  popup->AddItem(new BMenuItem(people));
  popup->AddItem(new BMenuItem(favorites));
  popup->AddSeparatorItem();
  popup->AddItem(new BMenuItem(groups));
  popup->target = target;
  // Comes after the items are added, since it reaches only those already in the pop-up.
  popup->SetTargetForItems(target);
  parlec_menu_target_submenus(popup, target);
}

void ParlecAddressSelectorIcon::init_addressbook()
{
  AddBooks(people_menu, field);
}

// Adds a single book with its branch, to the People submenu when no parent is given, and leaves
// the index at the entry after the branch. liste_addressbook must exist by then: only AddBooks
// tests for it.
void ParlecAddressSelectorIcon::init_addressbook(ParlecMenu* parent, int32* index)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  AddBook(parent != nullptr ? parent : people_menu, index, field);
}

void ParlecAddressSelectorIcon::init_favorites()
{
  AddFavorites(favorites_menu, field);
}

void ParlecAddressSelectorIcon::init_groupes()
{
  AddGroups(groups_menu, field);
}

void ParlecAddressSelectorIcon::init_newsgroups() {}
