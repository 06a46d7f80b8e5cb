// The fixture of the filters' tests: a scratch virtual root with the mail
// folders "in", "Work", "Sent Mail", "Deleted Mail" and "out" in the folder
// tree, the settings folder, the people folder with its address book, an
// empty filters list, a fixed clock, and the log written to a file.
#ifndef MAIL_FILTERS_TEST_H
#define MAIL_FILTERS_TEST_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AdressesList.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "MailList.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecArchive.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFolderViews.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "Path.h"
#include "ShellTest.h"

// The services the engine asks of later parts, as tests see them: each
// request is noted ("print /in/invoice", "start_viewer /Work/invoice").
inline std::mutex& filters_services_lock()
{
  static std::mutex lock;
  return lock;
}

inline std::vector<std::string>& filters_services_lines()
{
  static std::vector<std::string> lines;
  return lines;
}

inline void note_filters_service(const std::string& line)
{
  std::lock_guard<std::mutex> hold(filters_services_lock());
  filters_services_lines().push_back(line);
}

inline std::vector<std::string> filters_services_record()
{
  std::lock_guard<std::mutex> hold(filters_services_lock());
  return filters_services_lines();
}

inline void clear_filters_services_record()
{
  std::lock_guard<std::mutex> hold(filters_services_lock());
  filters_services_lines().clear();
}

inline void install_recording_filters_services()
{
  auto path = [](const entry_ref& ref) {
    BPath path(&ref);
    return std::string(path.Path() != nullptr ? path.Path() : "");
  };
  ParlecFiltersServices& services = filters_services();
  services.start_viewer = [path](const entry_ref& ref) {
    note_filters_service("start_viewer " + path(ref));
  };
  services.print_mail = [path](const entry_ref& ref) { note_filters_service("print " + path(ref)); };
  services.execute = [path](const entry_ref& ref) { note_filters_service("execute " + path(ref)); };
  services.picture_alert = [](const std::string& picture) {
    note_filters_service("picture_alert " + picture);
  };
  services.text_alert = [](const std::string& text) { note_filters_service("text_alert " + text); };
  services.sound_alert = [](const std::string& sound) {
    note_filters_service("sound_alert " + sound);
  };
}

class FiltersTest : public ShellTest {
protected:
  static constexpr const char* kMail = "/boot/home/mail";
  static constexpr const char* kSettings = "/boot/home/config/settings/Vandoral/Parlec";
  static constexpr const char* kPeople = "/boot/home/people";
  static constexpr const char* kLog = "/boot/home/parlec.log";
  // 2026-06-15 12:00:00 UTC.
  static constexpr time_t kNow = 1781524800;

  void SetUp() override
  {
    ShellTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
      std::filesystem::create_directories(Real(std::string(kMail) + "/" + folder));
    std::filesystem::create_directories(Real(kPeople));
    dossier_files.SetTo(kMail);
    dossier_inbox.SetTo((std::string(kMail) + "/in").c_str());
    dossier_outbox.SetTo((std::string(kMail) + "/out").c_str());
    sent_mails.SetTo((std::string(kMail) + "/Sent Mail").c_str());
    deleted_mails.SetTo((std::string(kMail) + "/Deleted Mail").c_str());
    dossier_adresses.SetTo(kPeople);
    liste_hierarchique = new ParlecHierarchieList;
    for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
      liste_hierarchique->ajouter(folder, 0);
    liste_mails = new MailList;
    preferences->attention_log_redirect = 1;
    preferences->attention_log_redirect_file = kLog;
    install_recording_filters_services();
    clear_filters_services_record();
    filters_services().now = [] { return kNow; };
    liste_filtres = new ParlecFiltersList;
    maj_fenetre_mail = [this](const entry_ref& ref, int32 etat) {
      fNotices.push_back(std::string(ref.name) + "/" + std::to_string(etat));
    };
    maj_fenetre_mail_rapport = [this](BMessage* report) { fReports.push_back(*report); };
    // No folder tree is shown: a changed unread count has nothing to redraw.
    update_dossier_redraw = [] {};
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
  }

  void TearDown() override
  {
    maj_fenetre_mail = nullptr;
    maj_fenetre_mail_rapport = nullptr;
    update_dossier_redraw = nullptr;
    parlec_message_moved.reset();
    delete liste_filtres;
    liste_filtres = nullptr;
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    delete liste_mails;
    liste_mails = nullptr;
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    reset_filters_services();
    for (BDirectory* folder : {&dossier_files, &dossier_inbox, &dossier_outbox, &sent_mails,
                               &deleted_mails, &dossier_adresses})
      *folder = BDirectory();
    ShellTest::TearDown();
  }

  static std::string Settings(const std::string& name) { return std::string(kSettings) + "/" + name; }

  static std::string ReadReal(const std::string& real)
  {
    std::ifstream in(real, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string Read(const std::string& path) { return ReadReal(Real(path)); }
  static void WriteFile(const std::string& path, const std::string& bytes)
  {
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    std::ofstream(Real(path), std::ios::binary) << bytes;
  }

  // The log's lines.
  static std::vector<std::string> LogLines()
  {
    std::vector<std::string> lines;
    std::ifstream in(Real(kLog));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // A message file in a mail folder, parsed as the intake parses it, with a
  // status and a summary record in its folder.
  static entry_ref Message(const std::string& folder, const std::string& name,
                           const std::string& bytes, int32 status = 1)
  {
    std::string path = std::string(kMail) + "/" + folder + "/" + name;
    WriteFile(path, bytes);
    entry_ref ref = RefOf(path);
    FolderData* record_folder = liste_hierarchique->mail_folder(&ref);
    auto* record = new ParlecDataCache;
    record->ref = new entry_ref(ref);
    record_folder->ajouter(record);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    mail.set_status(status);
    return ref;
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(Real(path)); }

  static std::vector<std::string> Names(const std::string& folder)
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Real(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A person file in a book ("" is the people folder itself).
  static void Person(const std::string& book, const std::string& file, const std::string& email,
                     const std::string& group = "")
  {
    std::string path = std::string(kPeople) + (book.empty() ? "" : "/" + book) + "/" + file;
    WriteFile(path, "");
    BNode node(path.c_str());
    node.WriteAttr("META:name", B_STRING_TYPE, 0, file.c_str(), file.size() + 1);
    node.WriteAttr("META:email", B_STRING_TYPE, 0, email.c_str(), email.size() + 1);
    if (!group.empty())
      node.WriteAttr("META:group", B_STRING_TYPE, 0, group.c_str(), group.size() + 1);
    BNodeInfo(&node).SetType("application/x-person");
  }

  static void LoadBook()
  {
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  std::vector<std::string> fNotices;
  std::vector<BMessage> fReports;
};

#endif
