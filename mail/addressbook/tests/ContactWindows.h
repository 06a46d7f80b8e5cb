// A running application on the headless display over a scratch people
// folder, for the tests of the contact manager's commands and its editors:
// person files written and read back, the contact manager made on demand,
// the editor windows found among the application's windows, and the
// notices and mail requests the windows post recorded.
#ifndef MAIL_ADDRESSBOOK_CONTACT_WINDOWS_H
#define MAIL_ADDRESSBOOK_CONTACT_WINDOWS_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AddressBookList.h"
#include "AdressBookWindow.h"
#include "AdressesList.h"
#include "Application.h"
#include "Directory.h"
#include "Entry.h"
#include "FavoriteList.h"
#include "MessageFilter.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "Preferences.h"
#include "TypeConstants.h"

// Keeps a copy of every message of the given codes that reaches a looper,
// swallowing them on request.
class RecordingFilter : public BMessageFilter {
public:
  explicit RecordingFilter(std::vector<uint32> codes, bool swallow = false)
      : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fCodes(std::move(codes)), fSwallow(swallow)
  {
  }
  filter_result Filter(BMessage* message, BHandler**) override
  {
    if (std::find(fCodes.begin(), fCodes.end(), message->what) == fCodes.end())
      return B_DISPATCH_MESSAGE;
    std::lock_guard<std::mutex> hold(fLock);
    fMessages.push_back(*message);
    return fSwallow ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
  }
  std::vector<BMessage> Messages()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fMessages;
  }

private:
  std::vector<uint32> fCodes;
  bool fSwallow;
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

// A string or int32 field of a message ("" or -99 when missing), and the
// number of values of a field.
inline std::string Field(const BMessage& message, const char* name, int32 index = 0)
{
  const char* text = nullptr;
  return message.FindString(name, index, &text) == B_OK && text != nullptr ? text : "";
}
inline int32 Number(const BMessage& message, const char* name, int32 index = 0)
{
  int32 value = -99;
  message.FindInt32(name, index, &value);
  return value;
}
inline int32 Count(const BMessage& message, const char* name)
{
  type_code type;
  int32 count = 0;
  return message.GetInfo(name, &type, &count) == B_OK ? count : 0;
}

// The application keeps the mail requests ('scrp') the windows post.
class RecordingApp : public BApplication {
public:
  RecordingApp() : BApplication("application/x-vnd.test-contacts") {}
  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'scrp') {
      std::lock_guard<std::mutex> hold(fLock);
      scripts.push_back(*message);
      return;
    }
    BApplication::MessageReceived(message);
  }
  std::vector<BMessage> Scripts()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return scripts;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> scripts;
};

class ContactWindows : public PlatformTest {
protected:
  static constexpr const char* kPeople = "/boot/home/people";

  BApplication* CreateApplication() override { return new RecordingApp; }
  RecordingApp* Recorder() { return static_cast<RecordingApp*>(App()); }

  void SetUp() override
  {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/contact-windows-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    std::filesystem::create_directories(PathMapping::ToReal(kPeople));
    dossier_adresses.SetTo(kPeople);
    preferences = new Preferences;
  }

  void TearDown() override
  {
    CloseWindows();
    on_quitte = false;
    delete liste_adresse;
    liste_adresse = nullptr;
    delete liste_favorite;
    liste_favorite = nullptr;
    delete liste_addressbook;
    liste_addressbook = nullptr;
    delete preferences;
    preferences = nullptr;
    PlatformTest::TearDown();
    dossier_adresses.Unset();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  // Makes the three globals and walks the people folder.
  void Load()
  {
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
  }

  // The contact manager, showing the book of tree row `row`, its notices
  // recorded.
  AdressBookWindow* Manager(int32 row = 0)
  {
    auto* window = new AdressBookWindow(QVRect<int32>(50, 50, 650, 450));
    fenetre_addressbook = window;
    fNotices = new RecordingFilter({'maad'});
    if (window->Lock()) {
      window->AddCommonFilter(fNotices);
      window->vue_carnets->Select(row, false);
      BMessage clab('clab');
      window->vue_carnets->MessageReceived(&clab);
      window->Unlock();
    }
    fManager = window;
    return window;
  }

  // Posts a message to a window and waits until it and what it posted to
  // itself meanwhile are handled.
  static void Post(BLooper* looper, BMessage* message)
  {
    looper->PostMessage(message);
    ASSERT_TRUE(SyncLooper(looper));
    ASSERT_TRUE(SyncLooper(looper));
  }
  static void Post(BLooper* looper, uint32 what)
  {
    BMessage message(what);
    Post(looper, &message);
  }

  // The windows of a class that the application has now.
  template <class W>
  static std::vector<W*> Windows()
  {
    return WindowsOf<W>();
  }

  // Waits for one window of a class to come and handle its first messages.
  template <class W>
  static W* WaitForWindow(size_t count = 1)
  {
    W* found = nullptr;
    WaitForCondition([&] {
      std::vector<W*> windows = Windows<W>();
      if (windows.size() < count)
        return false;
      found = windows.back();
      return true;
    });
    if (found != nullptr)
      SyncLooper(found);
    return found;
  }

  void CloseWindows()
  {
    on_quitte = true;
    for (int pass = 0; pass < 50 && be_app != nullptr && be_app->CountWindows() > 0; pass++) {
      // The first window still there: one asked before may have closed
      // others on its way out.
      BMessenger first;
      ForEachWindow([&](BWindow* window) {
        first = BMessenger(window);
        return true;
      });
      if (!first.IsValid())
        break;
      first.SendMessage(B_QUIT_REQUESTED);
      WaitForCondition([&] { return !first.IsValid(); }, 2000000);
    }
    fenetre_addressbook = nullptr;
    fManager = nullptr;
  }

  static std::string PeoplePath(const std::string& relative)
  {
    return relative.empty() ? std::string(kPeople) : std::string(kPeople) + "/" + relative;
  }
  static void Folder(const std::string& relative)
  {
    std::filesystem::create_directories(PathMapping::ToReal(PeoplePath(relative)));
  }
  static std::string Real(const std::string& path) { return PathMapping::ToReal(path); }
  static bool Exists(const std::string& relative) { return std::filesystem::exists(Real(PeoplePath(relative))); }

  // A person file with string fields ("email" stands for "META:email").
  static entry_ref Person(const std::string& relative, const std::map<std::string, std::string>& fields)
  {
    std::string path = PeoplePath(relative);
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    { std::ofstream(Real(path)) << ""; }
    BNode node(path.c_str());
    for (const auto& field : fields) {
      std::string name = "META:" + field.first;
      node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, field.second.c_str(), field.second.size() + 1);
    }
    BNodeInfo(&node).SetType("application/x-person");
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // A string attribute without its ending zero, or "<missing>".
  static std::string Attr(const std::string& relative, const char* name)
  {
    BNode node(PeoplePath(relative).c_str());
    attr_info info;
    if (node.GetAttrInfo(name, &info) != B_OK)
      return "<missing>";
    std::string bytes((size_t)info.size, '\0');
    node.ReadAttr(name, info.type, 0, &bytes[0], bytes.size());
    if (info.type == B_STRING_TYPE && !bytes.empty() && bytes.back() == 0)
      bytes.pop_back();
    return bytes;
  }

  // The person files of a book folder, by name.
  static std::vector<std::string> Files(const std::string& relative = "")
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Real(PeoplePath(relative))))
      if (entry.is_regular_file())
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string fFolder;
  AdressBookWindow* fManager = nullptr;
  RecordingFilter* fNotices = nullptr;
};

#endif
