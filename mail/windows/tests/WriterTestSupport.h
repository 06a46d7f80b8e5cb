// What the composer's save and send tests share: an application that
// records what the composers hand it, accounts, composers made and closed,
// message files read back, and the fixed clock of the golden texts.
#ifndef MAIL_WINDOWS_WRITER_TEST_SUPPORT_H
#define MAIL_WINDOWS_WRITER_TEST_SUPPORT_H

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "CloseComposers.h"
#include "Entry.h"
#include "FolderData.h"
#include "ParlecAccounts.h"
#include "ParlecApp.h"
#include "ParlecDataCache.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecTempFiles.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "PathMapping.h"

// The clock of the golden texts: Message-IDs, dates and boundaries.
const bigtime_t kWriterTestClock = 0x0005e0d1c0ffee00LL;

// Records the codes and files posted to the application.
class RecordingApp : public BApplication {
public:
  RecordingApp() : BApplication("application/x-vnd.Test-Writer") {}

  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'send' || message->what == 'adww') {
      std::lock_guard<std::mutex> hold(fLock);
      if (message->what == 'send') {
        fCodes.push_back(message->what);
        entry_ref ref;
        message->FindRef("ref", &ref);
        fRefs.push_back(ref);
      }
      return;
    }
    BApplication::MessageReceived(message);
  }

  std::vector<uint32> Codes()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fCodes;
  }
  std::vector<entry_ref> Refs()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fRefs;
  }

private:
  std::mutex fLock;
  std::vector<uint32> fCodes;
  std::vector<entry_ref> fRefs;
};

class WriterTestSupport {
protected:
  static constexpr const char* kStationery = "/boot/home/config/settings/Vandoral/Parlec/Stationery";

  void SetUpWriters(void*)
  {
    setenv("TZ", "UTC", 1);
    tzset();
    parlec_set_clock_for_testing(kWriterTestClock);
    liste_news_accounts = new ParlecNewsAccountsList;
    std::filesystem::create_directories(PathMapping::ToReal(kStationery));
    dossier_stationery.SetTo(kStationery);
    install_writer_window();
  }

  void TearDownWriters()
  {
    CloseComposers();
    dossier_stationery = BDirectory();
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    parlec_set_clock_for_testing(0);
  }

  static bool WaitFor(const std::function<bool()>& done, int tenths = 100)
  {
    for (int i = 0; i < tenths * 20; i++) {
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  static std::vector<uint32> AppCodes() { return static_cast<RecordingApp*>(be_app)->Codes(); }
  static std::vector<entry_ref> AppRefs() { return static_cast<RecordingApp*>(be_app)->Refs(); }

  static ParlecMailAccountData* AddMailAccount(const char* name, const char* real_name, const char* email,
                                               const char* server, int port = 25)
  {
    auto* account = new ParlecMailAccountData;
    account->account_name = name;
    account->name = real_name;
    account->email = email;
    account->SMTP_server = server;
    account->SMTP_port = uint16(port);
    account->timeout = 20;
    liste_mail_accounts->Lock();
    liste_mail_accounts->AddItem(account);
    liste_mail_accounts->Unlock();
    return account;
  }

  static ParlecNewsAccountData* AddNewsAccount(const char* name, const char* real_name, const char* email,
                                               const char* server, int port)
  {
    auto* account = new ParlecNewsAccountData;
    account->account_name = name;
    account->name = real_name;
    account->email = email;
    account->NNTP_server = server;
    account->NNTP_port = uint16(port);
    account->timeout = 20;
    liste_news_accounts->Lock();
    liste_news_accounts->AddItem(account);
    liste_news_accounts->Unlock();
    return account;
  }

  // A composer as its filling leaves it: the text in the font of its
  // character set.
  static ParlecWriter_Window* Filled(ParlecWriter_Window* window)
  {
    if (window->Lock()) {
      window->text_view->change_font();
      window->Unlock();
    }
    return window;
  }
  // The body as typed: in the font of its character set. The window is
  // locked.
  static void SetBody(ParlecWriter_Window* window, const char* text)
  {
    window->text_view->SetText(text);
    window->text_view->SelectAll();
    window->text_view->change_font();
    window->text_view->Select(0, 0);
  }
  static ParlecWriter_Window* Composer(signed char kind) { return Filled(new ParlecWriter_Window(kind, false)); }
  static ParlecWriter_Window* Reply(entry_ref answered, signed char mode)
  {
    return Filled(new ParlecWriter_Window(0, answered, -1, -1, mode, 0, nullptr));
  }
  // Closes a composer that stays open. One that closes itself (a draft
  // saved, a message sent or given up, a stationery saved) is waited for
  // on the list of composers instead: its thread may have deleted it.
  static void Close(ParlecWriter_Window* window)
  {
    if (window->Lock())
      window->Quit();
  }

  // A received message in "in".
  static entry_ref PutIn(const char* name)
  {
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home/mail/in"));
    std::string path = std::string("/boot/home/mail/in/") + name;
    std::ofstream(PathMapping::ToReal(path)) << "Subject: s\r\nMessage-ID: <orig@example.net>\r\n\r\nbody\r\n";
    return Ref(path);
  }

  static entry_ref Ref(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // An open message file (its reference kept alive with it).
  struct Opened {
    explicit Opened(const std::string& path) : ref(Ref(path)), mail(&ref) {}
    entry_ref ref;
    ParlecMail mail;
  };

  static std::string ReadReal(const std::string& path)
  {
    std::ifstream in(PathMapping::ToReal(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::string Golden(const char* name)
  {
    std::ifstream in(std::string(WINDOWS_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  template <typename... Extra>
  static std::string Get(bool (ParlecMail::*getter)(String*, Extra...), ParlecMail& mail, Extra... extra)
  {
    String value;
    if (!(mail.*getter)(&value, extra...))
      return "";
    return value.Text();
  }

  static ParlecDataCache* OutRecord(const char* name)
  {
    auto* out = static_cast<FolderData*>(liste_hierarchique->recherche_item_full("out"));
    entry_ref ref = Ref(std::string("/boot/home/mail/out/") + name);
    return out != nullptr ? out->recherche_cache(&ref) : nullptr;
  }
};

#endif
