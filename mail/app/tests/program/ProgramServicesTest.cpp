// The Parlec program started as main starts it, with every layer it links
// and the services they install at its start: once its main window shows,
// no service hook is left missing, the preview is the enclosure tab group,
// and the filter editor and the add-ons' menu item are reached from the
// main window as a user reaches them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdressBookWindow.h"
#include "FilterWindowParts.h"
#include "MailJourney.h"
#include "ParlecArchive.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGroupeStatus.h"
#include "ParlecListOpeners.h"
#include "ParlecMessageOpeners.h"
#include "ParlecMimeTypesList.h"
#include "ParlecMultiListItem.h"
#include "ParlecNewsWindows.h"
#include "ParlecProgramServices.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecSearchLooper.h"
#include "ParlecWriter_Window.h"

namespace {

class ProgramServicesTest : public MailJourney {
protected:
  // As main does, with no stand-in of the test's own.
  void InstallServices() override { install_parlec_services(); }

  // A message from Ann in the folder "in", which the start shows.
  void PrepareRoot() override
  {
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
    std::ofstream(Real("/boot/home/mail/in/hello"))
        << "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: Hello\n\nHi.\n";
  }
};

struct Hook {
  const char* name;
  bool installed;
};

// Every hook a lower layer of the mail client calls, asked whether the
// program's start filled it.
std::vector<Hook> ProgramHooks()
{
  ParlecShellServices& shell = shell_services();
  ParlecTransportServices& transport = transport_services();
  ParlecFiltersServices& filters = filters_services();
  ParlecAccountPrinting& accounts = account_printing();
  return {
      {"count_favorites", shell.count_favorites.installed()},
      {"favorites_menu", shell.favorites_menu.installed()},
      {"count_stationery", shell.count_stationery.installed()},
      {"stationery_menu", shell.stationery_menu.installed()},
      {"addon_lists_exist", shell.addon_lists_exist.installed()},
      {"count_addons", shell.count_addons.installed()},
      {"text_addons_menu", shell.text_addons_menu.installed()},
      {"folder_menu", shell.folder_menu.installed()},
      {"open_addon_window", shell.open_addon_window.installed()},
      {"open_finder_window", shell.open_finder_window.installed()},
      {"open_searcher_window", shell.open_searcher_window.installed()},
      {"open_web_page", shell.open_web_page.installed()},
      {"make_prefs_window", make_prefs_window != nullptr},
      {"make_account_window", make_account_window != nullptr},
      {"make_addressbook_window", make_addressbook_window != nullptr},
      {"make_filters_window", make_filters_window != nullptr},
      {"make_signatures_window", make_signatures_window != nullptr},
      {"make_stationery_window", make_stationery_window != nullptr},
      {"list start_viewer", parlec_list_openers.start_viewer.installed()},
      {"list find_writer", parlec_list_openers.find_writer.installed()},
      {"list open_writer", parlec_list_openers.open_writer.installed()},
      {"list open_filter_editor", parlec_list_openers.open_filter_editor.installed()},
      {"list imap_session", parlec_list_openers.imap_session.installed()},
      {"list news_folder", parlec_list_openers.news_folder.installed()},
      {"list news_group", parlec_list_openers.news_group.installed()},
      {"list imap_messages", parlec_list_openers.imap_messages.installed()},
      {"viewer with list", parlec_viewer_with_list != nullptr},
      {"composer", parlec_writer_open != nullptr},
      {"accounts_relay", transport.accounts_relay.installed()},
      {"composer_has", transport.composer_has.installed()},
      {"ask_password", transport.ask_password.installed()},
      {"make_filters_looper", make_filters_looper != nullptr},
      {"filter action Open", filters.start_viewer.installed()},
      {"filter action Print", filters.print_mail.installed()},
      {"filter action Execute", filters.execute.installed()},
      {"filter picture alert", filters.picture_alert.installed()},
      {"filter text alert", filters.text_alert.installed()},
      {"filter sound alert", filters.sound_alert.installed()},
      {"address book chooser", filter_address_chooser().installed()},
      {"print filters", filter_printing().print_filters.installed()},
      {"filters page setup", filter_printing().page_setup.installed()},
      {"accounts page setup", accounts.page_setup.installed()},
      {"print mail accounts", accounts.print_mail_accounts.installed()},
      {"print news accounts", accounts.print_news_accounts.installed()},
      {"contacts page setup", AdressBookWindow::mise_en_page.installed()},
      {"print contacts", AdressBookWindow::impression.installed()},
      {"address book", parlec_addressbook_model.start.installed()},
      {"address book stop", parlec_addressbook_model.stop.installed()},
      {"address book add", parlec_addressbook_model.add.installed()},
      {"make_window", ParlecSearchLooper::make_window.installed()},
      {"addon_loaded", ParlecMimeTypesList::addon_loaded.installed()},
      {"parlec_writer_stationery_saved", parlec_writer_stationery_saved().installed()},
      {"parlec_writer_stationery_name", parlec_writer_stationery_name().installed()},
      {"news_account_editor", parlec_news_account_editor.installed()},
      {"maj_fenetre_mail_rapport", maj_fenetre_mail_rapport.installed()},
      {"check_filters_fileto", check_filters_fileto.installed()},
      {"maj_fenetre_mail", maj_fenetre_mail.installed()},
      {"update_dossier_redraw", update_dossier_redraw.installed()},
      {"parlec_make_preview_pane", parlec_make_preview_pane.installed()},
  };
}

}  // namespace

// Each hook is filled once the main window shows: none would say it is
// missing when first used. The preview beside the list is the enclosure
// tab group, not the plain pane a program without the viewer's layer gets.
TEST_F(ProgramServicesTest, NoServiceIsMissingOnceTheMainWindowShows)
{
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  for (const Hook& hook : ProgramHooks())
    EXPECT_TRUE(hook.installed) << "missing service: " << hook.name;
  EXPECT_TRUE(fJourney->Read(window, [&] {
    return dynamic_cast<ParlecEnclosuresTabGroup*>(window->view->liste_archives->preview) != nullptr;
  }));
}

// Mail > Create Filter… with a message selected opens the filter editor
// on the selected mail.
TEST_F(ProgramServicesTest, CreateFilterOpensTheFilterEditor)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ParlecMultiList* messages = window->view->liste_archives;
  ASSERT_TRUE(user.WaitFor([&] { return user.Read(window, [&] { return messages->CountItems() == 1; }); },
                           "the message in the list"));
  ASSERT_TRUE(ClickRow(window, messages, 0));
  ASSERT_TRUE(user.ChooseMenu(window, {"Mail", "Create Filter…"}));
  BWindow* editor = user.Window("Filter from mail list");
  ASSERT_NE(nullptr, editor);
  EXPECT_NE(nullptr, dynamic_cast<ParlecSaisieFilterWindow*>(editor));
}

// The Help menu asks whether the add-on lists exist and how many add-ons
// they hold: with none in the add-ons folder, "About Add-ons…" is dimmed.
TEST_F(ProgramServicesTest, TheHelpMenuAsksForTheAddOns)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* window = MainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(user.OpenMenu(window, {"Help"}));
  BMenuItem* item = user.MenuItem(window, {"Help", "About Add-ons…"});
  ASSERT_NE(nullptr, item);
  EXPECT_FALSE(user.Read(window, [&] { return item->IsEnabled(); }));
  EXPECT_TRUE(user.CloseMenus());
}
