// The fixture of the message list's tests: a running application on the
// headless display, a scratch virtual root with the mail folders "in",
// "Work" and "Deleted Mail" in the folder tree, the fetched-message
// database, and a message list attached to an off-screen container, sorted
// by When unless a test chooses otherwise. Notices ('marc') are kept.
#ifndef MAIL_VIEWS_TEST_H
#define MAIL_VIEWS_TEST_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AdressesList.h"
#include "Bitmap.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVListColumn.h"
#include "QVPreferences.h"
#include "Entry.h"
#include "MailList.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ShellTest.h"

class ViewsTest : public ShellTest {
protected:
  static constexpr const char* kMail = "/boot/home/mail";
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 300;

  void SetUp() override
  {
    ShellTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    for (const char* folder : {"in", "Work", "Deleted Mail"})
      std::filesystem::create_directories(Real(std::string(kMail) + "/" + folder));
    dossier_files.SetTo(kMail);
    dossier_inbox.SetTo((std::string(kMail) + "/in").c_str());
    deleted_mails.SetTo((std::string(kMail) + "/Deleted Mail").c_str());
    liste_hierarchique = new ParlecHierarchieList;
    for (const char* folder : {"in", "Work", "Deleted Mail"})
      liste_hierarchique->ajouter(folder, 0);
    liste_mails = new MailList;
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
    maj_fenetre_mail_rapport = [this](BMessage* report) {
      std::lock_guard<std::mutex> hold(fReportsLock);
      fReports.push_back(*report);
    };
    reset_progress();
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    fBitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true);
    fContainer = new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "container");
    fBitmap->AddChild(fContainer);
    fRoot = new QVControl("root", 0);
    fRoot->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fRoot->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fContainer->SetContent(fRoot);
    fList = new ParlecMultiList();
    fRoot->AddChild(fList, nullptr);
    fList->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fList->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fList->FrameModified(fList->Frame(), true);
    fList->RenderSetup(false);
    SortBy(6);
  }

  void TearDown() override
  {
    fBitmap.reset();  // the container, its gadgets and the list go with it
    fRows.clear();
    maj_fenetre_mail_rapport = nullptr;
    parlec_message_moved.reset();
    delete liste_mails;
    liste_mails = nullptr;
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    delete liste_adresse;
    liste_adresse = nullptr;
    delete qv_preferences;
    qv_preferences = nullptr;
    for (BDirectory* folder : {&dossier_files, &dossier_inbox, &deleted_mails})
      *folder = BDirectory();
    ShellTest::TearDown();
  }

  // Makes the column with identifier `id` the sort column, ascending, as a
  // click on its header does (the sort column before it becomes the
  // previous one); the sort column already sorts again.
  void SortBy(uint32 id)
  {
    for (int32 i = 0; i < fList->CountColumns(); i++) {
      QVListColumn* column = fList->ColumnAt(i);
      if (column->ID() == id) {
        column->SetSortOrder(true);
        if (column->Selected())
          column->Sort();
        else
          column->ColumnClicked(true);
        return;
      }
    }
  }

  static void WriteFile(const std::string& path, const std::string& bytes)
  {
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    std::ofstream(Real(path), std::ios::binary) << bytes;
  }

  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // A message file of a folder with a status, parsed, and its row.
  ParlecMultiListItem* Message(const std::string& folder, const std::string& name,
                               const std::string& headers, int32 status)
  {
    std::string path = std::string(kMail) + "/" + folder + "/" + name;
    WriteFile(path, headers + "\r\nbody\r\n");
    entry_ref ref = RefOf(path);
    {
      ParlecMail mail(&ref);
      mail.re_parse(true);
      mail.set_status(status);
    }
    auto* row = new ParlecMultiListItem(&ref);
    row->mise_a_jour(nullptr, -1);
    fRecords.emplace_back(row->cache);
    fRows.push_back(row);
    return row;
  }

  // A row with a record of its own and no file.
  ParlecMultiListItem* Row(const char* subject, int32 status = 2, int64 size = 0)
  {
    auto* record = new ParlecDataCache;
    record->sujet = subject;
    record->status = status;
    record->size = size;
    fRecords.emplace_back(record);
    auto* row = new ParlecMultiListItem;
    row->cache = record;
    row->mise_a_jour_cache();
    fRows.push_back(row);
    return row;
  }

  std::vector<BMessage> Reports()
  {
    std::lock_guard<std::mutex> hold(fReportsLock);
    return fReports;
  }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;
  QVControl* fRoot = nullptr;
  ParlecMultiList* fList = nullptr;
  std::vector<ParlecMultiListItem*> fRows;  // owned by the list once added
  std::vector<std::unique_ptr<ParlecDataCache>> fRecords;
  std::mutex fReportsLock;
  std::vector<BMessage> fReports;
};

#endif
