// The fixture of the accounts window tests: the transport's and news
// fixture (mail folders, account lists, news folder and server list), the
// accounts window built hidden as the start-up builds it, a looper that
// records what the window relays to the connections looper, and a window
// standing for the main window that counts the 'upac' notices.
#ifndef MAIL_SETTINGS_ACCOUNTS_TEST_H
#define MAIL_SETTINGS_ACCOUNTS_TEST_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "Application.h"
#include "Looper.h"
#include "NewsTest.h"
#include "ParlecAccountWindow.h"
#include "ParlecSaisieMailAccountWindow.h"
#include "ParlecSaisieNewsAccountWindow.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "PlatformTest.h"
#include "Window.h"

// Records every message it is sent, fields included.
class RelayRecorder : public BLooper {
public:
  RelayRecorder() : BLooper("relay recorder") { Run(); }
  void MessageReceived(BMessage* message) override {
    std::lock_guard<std::mutex> hold(fLock);
    fMessages.push_back(*message);
  }
  std::vector<BMessage> Messages() {
    std::lock_guard<std::mutex> hold(fLock);
    return fMessages;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

// Stands for the main window: counts 'upac' and keeps the last one.
class UpacWindow : public BWindow {
public:
  UpacWindow() : BWindow(BRect(0, 0, 10, 10), "main", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0) {
    Run();
  }
  void MessageReceived(BMessage* message) override {
    if (message->what == 'upac') {
      int8 mail = 0;
      int8 news = 0;
      message->FindInt8("status_mail", &mail);
      message->FindInt8("status_news", &news);
      last_mail = mail;
      last_news = news;
      upac++;
      return;
    }
    BWindow::MessageReceived(message);
  }
  std::atomic<int> upac{0};
  std::atomic<int> last_mail{0};
  std::atomic<int> last_news{0};
};

class AccountsTest : public NewsTest {
protected:
  void SetUp() override {
    NewsTest::SetUp();
    sRecorder = new RelayRecorder;
    ParlecAccountWindow::relay_target = [] { return static_cast<BLooper*>(sRecorder); };
    // Printing records what it is asked, from the window's thread.
    ParlecAccountPrinting& printing = account_printing();
    printing.page_setup = [this](const char* job) { Printed(std::string("PageSetup ") + job); };
    printing.print_mail_accounts = [this] { Printed("PrintMailAccount"); };
    printing.print_news_accounts = [this] { Printed("PrintNewsAccount"); };
    liste_signatures = new SignaturesList;
    main = new UpacWindow;
    set_receiver_test(kReceiverMails,
                      [this](BWindow* w) { return w == static_cast<BWindow*>(main); });
    window = new ParlecAccountWindow();
    fenetre_account = window;
  }

  void TearDown() override {
    CloseEditors();
    on_quitte = true;
    if (window->Lock()) window->Quit();
    on_quitte = false;
    fenetre_account = nullptr;
    if (main->Lock()) main->Quit();
    if (sRecorder->Lock()) sRecorder->Quit();
    sRecorder = nullptr;
    ParlecAccountWindow::relay_target = [] { return static_cast<BLooper*>(looper_connection); };
    delete liste_signatures;
    liste_signatures = nullptr;
    account_printing().page_setup.reset();
    account_printing().print_mail_accounts.reset();
    account_printing().print_news_accounts.reset();
    NewsTest::TearDown();
  }

  void Printed(const std::string& line) {
    std::lock_guard<std::mutex> hold(fPrintedLock);
    fPrinted.push_back(line);
  }
  std::vector<std::string> PrintRecord() {
    std::lock_guard<std::mutex> hold(fPrintedLock);
    return fPrinted;
  }
  std::mutex fPrintedLock;
  std::vector<std::string> fPrinted;

  // A mail account with the given name and default flag, in the list.
  ParlecMailAccountData* Mail(const char* name, int8 isDefault = 0) {
    auto* record = new ParlecMailAccountData;
    record->account_name = name;
    record->par_default = isDefault;
    liste_mail_accounts->Lock();
    liste_mail_accounts->AddItem(record);
    liste_mail_accounts->Unlock();
    return record;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    liste_mail_accounts->Lock();
    for (int32 i = 0; i < liste_mail_accounts->CountItems(); i++)
      names.push_back(liste_mail_accounts->Record(i)->account_name.Text());
    liste_mail_accounts->Unlock();
    return names;
  }

  // Shows the window (which rebuilds its rows) and waits for it.
  void ShowWindow() {
    window->Show();
    ASSERT_TRUE(SyncLooper(window));
  }

  // Posts a code and waits until it and what its handling posted to the
  // same looper (a list's selection notice) are handled.
  void Send(BLooper* looper, uint32 code) {
    looper->PostMessage(code);
    ASSERT_TRUE(SyncLooper(looper));
    ASSERT_TRUE(SyncLooper(looper));
  }

  void Locked(BWindow* w, const std::function<void()>& action) {
    ASSERT_TRUE(w->Lock());
    action();
    w->Unlock();
  }

  // The one open editor of that class, once it has come.
  template <class Editor>
  Editor* FindEditor() {
    Editor* found = nullptr;
    WaitForCondition([&] {
      std::vector<Editor*> editors = WindowsOf<Editor>();
      if (!editors.empty()) found = editors.back();
      return found != nullptr;
    });
    if (found != nullptr) SyncLooper(found);
    return found;
  }

  template <class Editor>
  int CountEditors() {
    return static_cast<int>(WindowsOf<Editor>().size());
  }

  bool EditorsGone() {
    return WaitForCondition([&] {
      return CountEditors<ParlecSaisieMailAccountWindow>() == 0 &&
             CountEditors<ParlecSaisieNewsAccountWindow>() == 0;
    });
  }

  void CloseEditors() {
    ForEachWindow([](BWindow* w) {
      if (dynamic_cast<ParlecSaisieMailAccountWindow*>(w) != nullptr ||
          dynamic_cast<ParlecSaisieNewsAccountWindow*>(w) != nullptr)
        w->PostMessage(B_QUIT_REQUESTED);
      return false;
    });
    EditorsGone();
  }

  // Opens a mail editor as the window's "Add mail account…" does.
  ParlecSaisieMailAccountWindow* NewMailEditor() {
    window->PostMessage('adam');
    SyncLooper(window);  // the editor is made and sent 'adam' meanwhile
    return FindEditor<ParlecSaisieMailAccountWindow>();
  }

  static inline RelayRecorder* sRecorder = nullptr;
  ParlecAccountWindow* window = nullptr;
  UpacWindow* main = nullptr;
};

#endif
