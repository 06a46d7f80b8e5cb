// The model under threads, and its start and stop within the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AddressBookLock.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecAddressBookStart.h"
#include "ParlecShellServices.h"
#include "PeopleFolder.h"

namespace {

class AddressBookThreadsTest : public PeopleFolder {};

// One thread adds and removes contacts while two complete names and
// addresses, holding the lock while they read the records found, and one
// rebuilds the favourites and fills a menu from them.
TEST_F(AddressBookThreadsTest, ChangesAndSearchesFromSeveralThreads)
{
  for (int i = 0; i < 40; i++)
    Person("p" + std::to_string(i), {{"nickname", "ann" + std::to_string(i)},
                                     {"email", "ann" + std::to_string(i) + "@x.org"}});
  for (int i = 0; i < 40; i += 3)
    BNode(PeoplePath("p" + std::to_string(i)).c_str()).WriteAttr("META:favorite", B_INT8_TYPE, 0, "\1", 1);
  Load();
  std::atomic<bool> done{false};
  std::atomic<int> searches{0};
  std::thread writer([&] {
    for (int round = 0; round < 60; round++) {
      entry_ref ref = RefOf(PeoplePath("p" + std::to_string(round % 40)));
      liste_adresse->enlever(&ref);
      liste_adresse->ajouter(&ref, kMainAddressBook);
    }
    // At least one search runs before the end, even when the writer ran
    // ahead of the searchers.
    while (searches.load() == 0)
      std::this_thread::yield();
    done = true;
  });
  auto searcher = [&] {
    while (!done) {
      {
        ParlecAddressBookLocker hold(parlec_addressbook_lock());
        BList found;
        liste_adresse->recherche_people_liste("ann", &found, false);
        for (int32 i = 0; i < found.CountItems(); i++)
          EXPECT_EQ(0, strncmp("ann", static_cast<Adresse*>(found.ItemAt(i))->nickname.Text(), 3));
        ParlecAdressesSearchList mails;
        liste_adresse->recherche_email_liste("ann1", &mails, false);
        for (int32 i = 0; i < mails.CountItems(); i++)
          EXPECT_NE(nullptr, mails.Item(i)->contact->email(mails.Item(i)->position));
      }
      int32 index = 0;
      liste_adresse->recherche_email("ann7@x.org", &index, true);
      searches++;
    }
  };
  std::thread first(searcher), second(searcher);
  std::thread favourites([&] {
    BMenu menu("favourites");
    while (!done) {
      liste_adresse->update_favorite_list();
      liste_favorite->update_menu(&menu, 'fmat');
      count_favorites();
    }
  });
  writer.join();
  first.join();
  second.join();
  favourites.join();
  EXPECT_GT(searches.load(), 0);
  EXPECT_EQ(40, liste_adresse->CountItems());
  EXPECT_EQ(14, count_favorites());
}

TEST_F(AddressBookThreadsTest, StartFillsTheModelAndTheMenusAndStopEndsIt)
{
  Person("Friends/ann", {{"nickname", "ann"}});
  BNode(PeoplePath("Friends/ann").c_str()).WriteAttr("META:favorite", B_INT8_TYPE, 0, "\1", 1);
  bool yes = true;
  BDirectory(PeoplePath("Friends").c_str()).WriteAttr("default", B_BOOL_TYPE, 0, &yes, 1);
  reset_shell_services();
  parlec_addressbook_start();
  ASSERT_NE(nullptr, liste_adresse);
  EXPECT_EQ(1, liste_adresse->CountItems());
  EXPECT_EQ(2, count_addressbook());
  EXPECT_EQ(1, shell_services().count_favorites());
  BMenu menu("sub");
  shell_services().favorites_menu(&menu, 'rdmt');
  ASSERT_EQ(1, menu.CountItems());
  EXPECT_STREQ("ann", menu.ItemAt(0)->Label());

  // The user makes the Main Address Book the default; the stop writes it.
  liste_addressbook->Book(0)->is_default = true;
  liste_addressbook->Book(1)->is_default = false;
  parlec_addressbook_stop();
  EXPECT_EQ(nullptr, liste_adresse);
  EXPECT_EQ(nullptr, liste_favorite);
  EXPECT_EQ(nullptr, liste_addressbook);
  EXPECT_EQ(std::string(1, '\0'), RawAttr(PeoplePath("Friends"), "default"));
  EXPECT_EQ(std::string(1, '\1'), RawAttr(kPeople, "default"));
  // The favourites go with the model: nothing answers for them until the
  // next start.
  EXPECT_FALSE(shell_services().count_favorites.installed());
  EXPECT_FALSE(shell_services().favorites_menu.installed());
  reset_shell_services();
}

}  // namespace
