/*
 * Builds and tears down the three global lists under the address book lock, with one flag telling
 * whether they exist, and swaps two hooks of the shared services, whose former values are kept for
 * the stop.
 */
#include "ParlecAddressBookStart.h"

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AdressesList.h"
#include "FavoriteList.h"
#include "ParlecShellServices.h"

namespace {

ParlecShellServices gSaved;
bool gStarted = false;

}  // namespace

void parlec_addressbook_start()
{
  {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    // A second start leaves the whole function here, so gSaved is not overwritten with the hooks
    // installed below.
    if (gStarted)
      return;
    gStarted = true;
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }
  ParlecShellServices& services = shell_services();
  gSaved = services;
  services.count_favorites = [] { return count_favorites(); };
  services.favorites_menu = [](BMenu* menu, uint32 code) {
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    if (liste_favorite != nullptr)
      liste_favorite->update_menu(menu, code);
  };
}

void parlec_addressbook_stop()
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (!gStarted)
    return;
  gStarted = false;
  ParlecShellServices& services = shell_services();
  services.count_favorites = gSaved.count_favorites;
  services.favorites_menu = gSaved.favorites_menu;
  delete liste_adresse;
  liste_adresse = nullptr;
  delete liste_favorite;
  liste_favorite = nullptr;
  delete liste_addressbook;
  liste_addressbook = nullptr;
}

void parlec_addressbook_add(const entry_ref& ref, const char* book)
{
  ParlecAddressBookLocker hold(parlec_addressbook_lock());
  if (!gStarted || liste_adresse == nullptr)
    return;
  // ajouter takes a pointer to a reference it could change, so it gets a local copy and not the
  // caller's.
  entry_ref copy(ref);
  liste_adresse->ajouter(&copy, book);
}
