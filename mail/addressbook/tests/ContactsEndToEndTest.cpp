// The contact manager from end to end on the headless display: a vCard file
// imported through the panel into a nested book, one imported contact
// edited, a group made of the three, and the book exported as
// comma-separated values that Python's csv module reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "AddressBookFilePanel.h"
#include "ContactWindows.h"
#include "MenuItem.h"
#include "ParlecImportExportAddressLooper.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecSaisieGroupeWindow.h"
#include "ParlecWrappers.h"
#include "PopUpMenu.h"

namespace {

// Drives the contact manager through its own messages and checks the outcome in the files on disk.
// The import fills a nested book, the editors change the attributes of those same person files,
// and the export must show the changes, so each stage builds on the one before. Windows and the
// import looper run in threads of their own, so the test locks a window before touching its views
// and waits for a condition instead of reading a result straight after a post.
class ContactsEndToEndTest : public ContactWindows {
protected:
  void TearDown() override
  {
    BFilePanel::SetAnswerer(nullptr);
    // The test's sender holds a bare pointer to the manager window, so it is taken out before the
    // base class closes that window.
    ParlecImportExportAddressLooper::envoi_notice = fSend;
    ContactWindows::TearDown();
  }

  static std::string Nicknames(AdressBookWindow* window)
  {
    std::string text;
    window->Lock();
    for (int32 i = 0; i < window->vue_contacts->CountItems(); i++)
      text += (text.empty() ? "" : ",") + std::string(window->vue_contacts->Row(i)->nom.Text());
    window->Unlock();
    return text;
  }

  // Saved while the fixture is built, before the test body puts its own sender in place.
  std::function<void(BMessage*)> fSend = ParlecImportExportAddressLooper::envoi_notice;
};

TEST_F(ContactsEndToEndTest, ImportEditGroupAndExport)
{
  // The book must be on disk before Load(), which walks the people folder.
  Folder("Work/Team");
  std::filesystem::create_directories(Real("/boot/home/transfer"));
  {
    std::ofstream cards(Real("/boot/home/transfer/cards.vcf"));
    for (const char* who : {"Ann Lee", "Bo Berg", "Cy Cho"}) {
      std::string first(who, std::strchr(who, ' ') - who);
      cards << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << who << "\r\nN:" << (std::strchr(who, ' ') + 1) << ";"
            << first << "\r\nEMAIL:" << first << "@example.org\r\nEND:VCARD\r\n";
    }
  }
  Load();
  AdressBookWindow* window = Manager(2);
  window->Lock();
  ASSERT_STREQ("Work/Team", window->vue_contacts->nom_carnet.Text());
  window->Unlock();
  ParlecImportExportAddressLooper::envoi_notice = [window](BMessage* notice) { window->PostMessage(notice); };

  // The panels answer like a user: the format, then the file or name.
  BFilePanel::SetAnswerer([](BFilePanel& panel) {
    auto* ours = dynamic_cast<AddressBookFilePanel*>(&panel);
    ASSERT_NE(nullptr, ours);
    panel.SetPanelDirectory("/boot/home/transfer");
    // One answerer serves both panels and tells them apart by mode: item 10 is vCard for the
    // import, item 7 comma-separated values for the export.
    if (panel.PanelMode() == B_OPEN_PANEL) {
      ours->menu_format->ItemAt(10)->SetMarked(true);
      panel._SelectNames({"cards.vcf"});
    } else {
      ours->menu_format->ItemAt(7)->SetMarked(true);
      panel.SetSaveText("team.csv");
    }
    panel._Confirm();
  });
  Post(window, 'imad');
  ASSERT_TRUE(WaitForCondition([&] { return Files("Work/Team").size() == 3; }));
  // The rows follow the files separately, once the window has handled its notices, so they need a
  // wait of their own.
  ASSERT_TRUE(WaitForCondition([&] {
    window->Lock();
    int32 rows = window->vue_contacts->CountItems();
    window->Unlock();
    return rows == 3;
  }));
  std::string shown = Nicknames(window);

  // Edit the first row's contact: a new name.
  window->Lock();
  window->vue_contacts->Select(0, false);
  // A copy, so the file's name is still at hand after the lock is released, whatever becomes of
  // the row.
  entry_ref edited = *window->vue_contacts->Row(0)->adresse->ref;
  window->Unlock();
  Post(window, 'euse');
  auto* editor = WaitForWindow<ParlecSaisieAdresseWindow>();
  ASSERT_NE(nullptr, editor);
  editor->Lock();
  editor->champs[ParlecSaisieAdresseWindow::kName]->SetText("Ann Renamed");
  editor->Unlock();
  {
    // The editor's pointer is useless once the window has closed; a messenger made beforehand can
    // still be asked and turns invalid when it is gone.
    BMessenger messenger(editor);
    editor->PostMessage('okad');
    ASSERT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
  }
  EXPECT_EQ("Ann Renamed", Attr(std::string("Work/Team/") + edited.name, "META:name"));

  // A group of the three.
  window->Lock();
  window->vue_contacts->SelectAll(false);
  window->Unlock();
  Post(window, 'mkgr');
  auto* group = WaitForWindow<ParlecSaisieGroupeWindow>();
  ASSERT_NE(nullptr, group);
  SyncLooper(group);
  group->Lock();
  EXPECT_EQ(3, group->liste_membres->CountItems());
  group->champ_nom->SetText("Trio");
  group->Unlock();
  {
    BMessenger messenger(group);
    group->PostMessage('okad');
    ASSERT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
  }
  for (const std::string& name : Files("Work/Team"))
    EXPECT_EQ("Trio", Attr("Work/Team/" + name, "META:group")) << name;
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_NE(std::string::npos, Nicknames(window).find("Trio"));

  // Export as Outlook comma-separated values.
  Post(window, 'eadm');
  std::string exported = Real("/boot/home/transfer/team.csv");
  ASSERT_TRUE(WaitForCondition([&] { return std::filesystem::exists(exported); }));
  window->Lock();
  ParlecImportExportAddressLooper* looper = window->looper_import_export;
  window->Unlock();
  ASSERT_NE(nullptr, looper);
  // The file can exist before all of it is written. Once the looper has answered, the export it
  // was busy with is done and Python reads the whole file.
  ASSERT_TRUE(SyncLooper(looper));
  std::string command = "python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=''))); "
                        "print(len(rows)); print(sorted(r[0] for r in rows[1:]))\" '" +
                        exported + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  char buffer[512] = "";
  std::string out;
  while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  EXPECT_EQ(0, pclose(pipe));
  // Four rows are the header and the three contacts; the group adds none. The nicknames seen after
  // the import are printed on failure.
  EXPECT_EQ("4\n['Ann Renamed', 'Bo Berg', 'Cy Cho']\n", out) << shown;
}

}  // namespace
