// parlec-transport: checks and sends the mail of the accounts of a virtual
// root, showing the connection status bar in a window of its own until the
// main window hosts it; the new-mail notification follows a check that
// brought mail. It ends when the transfers have ended (and any notice
// window is closed), or goes on with --stay.
//
//   parlec-transport [--root DIR] [--check] [--send] [--account NAME] [--stay]
//                    [--fixed] [--report] [--headless-dir DIR]
//                    [--notify-picture FILE] [--notify-log TEXT]
//   parlec-transport [--root DIR] --add-account NAME --host HOST
//                    [--pop3-port P] [--smtp-port S] [--login L] [--apop]
//                    [--smtp-auth] [--timeout SECONDS] [--imap-port P]
//                    [--server-mode 0|1|2]
//
//   --root DIR        the virtual root (else VANDORAL_ROOT or the user's own)
//   --check, --send   checks the POP3 accounts, sends the waiting mail
//   --account NAME    only that account
//   --stay            keeps the window once the transfers have ended
//   --fixed           the same picture every run: the notice window stays
//   --report          prints "ready", the screen point of the POP3 Stop
//                     symbol ("stop pop3 X Y"), "fetched N" as messages
//                     arrive, "check ended" and "send ended"
//   --headless-dir DIR  draws the idle bar and a notice window (with the
//                     notification picture) on the headless display into
//                     DIR/status.png and DIR/newmail.png and quits
//   --add-account     writes a mail account into the root's account list
//                     and quits; its password is the first line of the
//                     standard input, never an argument; with
//                     --imap-port an IMAP account on that port; with
//                     --server-mode what the server keeps: 0 everything,
//                     1 nothing (each message deleted once stored), 2
//                     nothing after the check
//
// A start first finishes what a killed check left in "in". What the
// transfers log (a server that cannot be reached, a refused login, a full
// disk) goes to the standard error, and the exit status is 1 when a
// transfer failed, 0 otherwise.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Directory.h"
#include "MailList.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGlobals.h"
#include "ParlecGroupeStatus.h"
#include "ParlecHierarchieList.h"
#include "ParlecLogWindow.h"
#include "ParlecMailLooper.h"
#include "ParlecPOP3.h"
#include "ParlecSmallWindows.h"
#include "ParlecStatusLooper.h"
#include "ParlecWindow.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVSymbol.h"
#include "Screen.h"
#include "View.h"

namespace {

struct Options {
  std::string root, account, headless_dir, notify_picture, notify_log;
  bool check = false, send = false, stay = false, fixed = false, report = false;
  std::string add_account, host = "127.0.0.1", pop3_port = "110", smtp_port = "25", login, timeout, imap_port,
      server_mode;
  bool apop = false, smtp_auth = false;
} gOptions;

// The transfers' failures logged so far: the lines of type 0 (the other
// types are notices, such as the new-mail notification's).
std::atomic<int32> gFailuresLogged{0};

// There is no log window: the log's lines go to the standard error.
void EchoLog(const char* line, int32 type)
{
  std::fprintf(stderr, "%s\n", line);
  if (type == 0)
    gFailuresLogged++;
}

void Report(const std::string& line)
{
  if (gOptions.report)
    demo_snapshot::Report(line);
}

const char* const kMailFolder = "/boot/home/mail";

// The folders, lists and preferences the transport works with.
void SetUpMailClient()
{
  init_globals();
  for (const char* name : {"in", "out"})
    create_directory((std::string(kMailFolder) + "/" + name).c_str(), 0700);
  dossier_inbox.SetTo((std::string(kMailFolder) + "/in").c_str());
  dossier_outbox.SetTo((std::string(kMailFolder) + "/out").c_str());
  preferences = new Preferences;
  liste_hierarchique = new ParlecHierarchieList;
  liste_hierarchique->charge_liste();
  liste_hierarchique->init();
  liste_mails = new MailList;
  liste_mails->charge_liste();
  liste_mail_accounts = new ParlecMailAccountsList;
  // What a check killed on the way left in "in" is put right before any
  // new check.
  parlec_recover_fetched_messages();
}

int AddAccount()
{
  init_globals();
  liste_mail_accounts = new ParlecMailAccountsList;
  std::string password;
  std::getline(std::cin, password);
  liste_mail_accounts->Lock();
  ParlecMailAccountData* account = liste_mail_accounts->Find(gOptions.add_account.c_str());
  if (account == nullptr) {
    account = new ParlecMailAccountData;
    liste_mail_accounts->AddItem(account);
  }
  account->account_name = gOptions.add_account.c_str();
  account->account = gOptions.login.c_str();
  account->email = (gOptions.login + "@" + gOptions.host).c_str();
  account->password = password.c_str();
  account->POP3_server = gOptions.host.c_str();
  account->SMTP_server = gOptions.host.c_str();
  account->POP3_port = static_cast<uint16>(std::stoi(gOptions.pop3_port));
  account->SMTP_port = static_cast<uint16>(std::stoi(gOptions.smtp_port));
  account->POP3_authentication = gOptions.apop ? 1 : 0;
  if (gOptions.smtp_auth) {
    account->SMTP_authentification = 1;
    account->SMTP_esmtp = 1;
  }
  if (!gOptions.timeout.empty())
    account->timeout = std::stoi(gOptions.timeout);
  if (!gOptions.server_mode.empty())
    account->POP3_server_mode = static_cast<int8>(std::stoi(gOptions.server_mode));
  if (!gOptions.imap_port.empty()) {
    // An IMAP account: read on its server, not fetched.
    account->type = 1;
    account->IMAP_server = gOptions.host.c_str();
    account->IMAP_port = static_cast<int16>(std::stoi(gOptions.imap_port));
  }
  account->message_limit = 0;
  std::fill(password.begin(), password.end(), '\0');
  liste_mail_accounts->Unlock();
  bool saved = liste_mail_accounts->sauve_liste();
  std::printf("%s account %s\n", saved ? "saved" : "could not save", gOptions.add_account.c_str());
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
  return saved ? 0 : 1;
}

int32 CountInbox()
{
  int32 count = 0;
  std::error_code error;
  for (auto& item : std::filesystem::directory_iterator(
           PathMapping::ToReal(std::string(kMailFolder) + "/in"), error)) {
    (void)item;
    count++;
  }
  return count;
}

bool Running(bool* flag)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  return *flag;
}

// This tool runs no filters: the mail it fetches stays where it is stored,
// and its filters looper only takes the notices of received and sent mail
// in.
class NoFilters : public BLooper {
public:
  NoFilters() : BLooper("ParlecFiltersLooper", 10, 100) { Run(); }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != kParlecMailReceived)
      BLooper::MessageReceived(message);
  }
};

BLooper* StartNoFilters()
{
  return new NoFilters;
}

// The window that hosts the connection status bar.
class TransportWindow : public ParlecWindow {
public:
  TransportWindow()
      : ParlecWindow(QVRect<int32>(40, 40, 440, 140), "Parlec Transport", B_TITLED_WINDOW_LOOK,
                     B_NOT_ZOOMABLE)
  {
    bar = new ParlecGroupeStatus;
    bar->SetBorder(QVRect<int32>(6, 6, 6, 6));
    auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 100), "status");
    container->SetContent(bar);
    AddChild(container);
    AddCommonFilter(new demo_snapshot::QuitWithWindow());
  }

  ParlecGroupeStatus* bar;
};

class TransportApplication : public BApplication {
public:
  TransportApplication() : BApplication("application/x-vnd.Vandoral-ParlecTransport") {}

  void ReadyToRun() override
  {
    SetUpMailClient();
    if (gOptions.fixed || !gOptions.headless_dir.empty())
      ParlecYouHaveMailWindow::close_delay = 3600000000LL;
    if (!gOptions.notify_picture.empty()) {
      preferences->notify_picture = 1;
      preferences->notify_picture_file = gOptions.notify_picture.c_str();
    }
    if (!gOptions.notify_log.empty()) {
      preferences->notify_text_log = 1;
      preferences->notify_text_log_string = gOptions.notify_log.c_str();
    }

    fWindow = new TransportWindow;
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    // The bar is in its window: the status looper may change it now.
    looper_status->SetGroupeStatus(fWindow->bar);

    if (!gOptions.headless_dir.empty()) {
      Snapshot(fWindow, "status.png");
      if (!gOptions.notify_picture.empty()) {
        auto* notice = new ParlecYouHaveMailWindow(gOptions.notify_picture.c_str());
        demo_snapshot::SyncWindow(notice);
        Snapshot(notice, "newmail.png");
      }
      PostMessage(B_QUIT_REQUESTED);
      return;
    }

    ReportStop();
    Report("ready");
    fInboxAtStart = CountInbox();
    BMessage check('chek'), send('sepm');
    if (!gOptions.account.empty()) {
      check.AddString("account_name", gOptions.account.c_str());
      send.AddString("account_name", gOptions.account.c_str());
    }
    if (gOptions.send)
      looper_connection->PostMessage(&send);
    if (gOptions.check)
      looper_connection->PostMessage(&check);
    fWatcher = std::thread([this] { Watch(); });
  }

  bool QuitRequested() override
  {
    fQuitting = true;
    on_quitte = true;
    dont_call_timer = true;
    if (fWatcher.joinable())
      fWatcher.join();
    // Transfers still running are stopped, and end before the program does.
    if (looper_connection != nullptr) {
      looper_connection->PostMessage(kStopPop3);
      looper_connection->PostMessage(kStopSmtp);
    }
    for (int i = 0; i < 200 && (Running(&check_mail_en_cours) || Running(&send_mail_en_cours)); i++)
      snooze(25000);
    // The windows go before the program ends: the status bar's window ends
    // the status looper, and with it the filters, incoming-mail and
    // connection loopers, and waits for their threads. Left open, the
    // status looper could still be drawing while the program's static
    // objects go. The bar is taken from the status looper first, as the
    // main window does: the looper must not wait for the window's lock
    // while the closing window waits for the looper.
    if (looper_status != nullptr)
      looper_status->SetGroupeStatus(nullptr);
    fWindow = nullptr;
    for (int32 left = CountWindows(); left > 0; left--) {
      BWindow* window = WindowAt(0);
      if (window == nullptr || !window->Lock())
        break;
      window->Quit();
    }
    return BApplication::QuitRequested();
  }

  ~TransportApplication() override
  {
    if (liste_mails != nullptr)
      liste_mails->sauve_liste(true);
  }

private:
  // Follows the transfers from a thread of its own: reports the messages as
  // they arrive and the ends, then quits unless asked to stay.
  void Watch()
  {
    // The scheduler starts the requests in order: wait for it first.
    Sync(looper_connection);
    bool checking = gOptions.check, sending = gOptions.send;
    int32 reported = 0;
    while (!fQuitting && (checking || sending)) {
      snooze(50000);
      int32 fetched = CountInbox() - fInboxAtStart;
      if (fetched != reported) {
        reported = fetched;
        Report("fetched " + std::to_string(fetched));
      }
      if (checking && !Running(&check_mail_en_cours)) {
        checking = false;
        Report("check ended");
      }
      if (sending && !Running(&send_mail_en_cours)) {
        sending = false;
        Report("send ended");
      }
    }
    if (fQuitting)
      return;
    // The notification may open its window: it stays until closed.
    while (!fQuitting && Running(&thread_mail_notification_en_cours))
      snooze(50000);
    // The messages fetched are finished before the end.
    Sync(looper_mail);
    if (gOptions.stay || fQuitting)
      return;
    if (CountWindows() > 1)
      Report("notice shown");
    while (!fQuitting && CountWindows() > 1)
      snooze(50000);
    if (!fQuitting)
      PostMessage(B_QUIT_REQUESTED);
  }

  static void Sync(BLooper* looper)
  {
    if (looper == nullptr)
      return;
    BMessage reply;
    BMessenger(looper).SendMessage(B_PULSE, &reply);
  }

  void ReportStop()
  {
    if (!fWindow->Lock())
      return;
    QVRect<int32> frame = fWindow->bar->stop_pop3->Frame();
    BView* view = fWindow->ChildAt(0);
    BPoint centre((frame.left + frame.right) / 2.0f, (frame.top + frame.bottom) / 2.0f);
    if (view != nullptr)
      centre = view->ConvertToScreen(centre);
    fWindow->Unlock();
    Report("stop pop3 " + demo_program::Point(int32(centre.x), int32(centre.y)));
  }

  void Snapshot(BWindow* window, const char* name)
  {
    if (!window->Lock())
      return;
    window->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name;
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-transport: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  TransportWindow* fWindow = nullptr;
  std::thread fWatcher;
  std::atomic<bool> fQuitting{false};
  int32 fInboxAtStart = 0;
};

}  // namespace

int main(int argc, char** argv)
{
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::ValueOption("--root", &gOptions.root),
       demo_program::FlagOption("--check", &gOptions.check),
       demo_program::FlagOption("--send", &gOptions.send),
       demo_program::ValueOption("--account", &gOptions.account),
       demo_program::FlagOption("--stay", &gOptions.stay),
       demo_program::FlagOption("--fixed", &gOptions.fixed),
       demo_program::FlagOption("--report", &gOptions.report),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir),
       demo_program::ValueOption("--notify-picture", &gOptions.notify_picture),
       demo_program::ValueOption("--notify-log", &gOptions.notify_log),
       demo_program::ValueOption("--add-account", &gOptions.add_account),
       demo_program::ValueOption("--host", &gOptions.host),
       demo_program::ValueOption("--pop3-port", &gOptions.pop3_port),
       demo_program::ValueOption("--imap-port", &gOptions.imap_port),
       demo_program::ValueOption("--smtp-port", &gOptions.smtp_port),
       demo_program::ValueOption("--login", &gOptions.login),
       demo_program::ValueOption("--timeout", &gOptions.timeout),
       demo_program::ValueOption("--server-mode", &gOptions.server_mode),
       demo_program::FlagOption("--apop", &gOptions.apop),
       demo_program::FlagOption("--smtp-auth", &gOptions.smtp_auth)});
  if (!known) {
    std::fprintf(stderr,
                 "usage: parlec-transport [--root DIR] [--check] [--send] [--account NAME] [--stay]\n"
                 "                        [--fixed] [--report] [--headless-dir DIR]\n"
                 "                        [--notify-picture FILE] [--notify-log TEXT]\n"
                 "       parlec-transport [--root DIR] --add-account NAME --host HOST [--pop3-port P]\n"
                 "                        [--smtp-port S] [--login L] [--apop] [--smtp-auth]\n"
                 "                        [--timeout SECONDS] [--server-mode 0|1|2]\n"
                 "                        (password on standard input)\n");
    return 2;
  }
  if (!gOptions.root.empty())
    setenv("VANDORAL_ROOT", gOptions.root.c_str(), 1);
  if (!gOptions.add_account.empty())
    return AddAccount();
  if (!gOptions.headless_dir.empty())
    setenv("VANDORAL_DISPLAY", "headless", 1);
  open_ParlecLogger();
  parlec_log_echo = EchoLog;
  make_filters_looper = StartNoFilters;
  auto app = std::make_unique<TransportApplication>();
  app->Run();
  app.reset();
  close_ParlecLogger();
  return gFailuresLogged.load() > 0 ? 1 : 0;
}
