// The per-user message bus between programs against D-Bus, both on buses of
// the benchmark's own, with the listeners in processes of their own:
//   BM_BusBroadcastTo10Programs   one BRoster::Broadcast reaching 10 running
//                                 programs, each of which acknowledges it
//   BM_DBusSignalTo10Listeners    one D-Bus signal reaching 10 listeners of a
//                                 private dbus-daemon, each acknowledging it
//   BM_BusSend10000BySignature    10,000 small messages through a messenger
//                                 made by signature, to one program, which
//                                 acknowledges the last
//   BM_DBusSend10000Signals       10,000 small signals to one listener, which
//                                 acknowledges the last
// An iteration ends when every acknowledgement is back, so each figure is the
// time until the messages were handled on the other side.
// links: platform PkgConfig::DBUS
#include <benchmark/benchmark.h>

#include <dbus/dbus.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Roster.h"

namespace {

// Times two message systems by the same round trip: this process sends, other processes handle the
// messages and answer, and the benchmark thread blocks until the answers are counted. The first
// benchmark to ask for the shared environment builds it: a private bus folder, a D-Bus daemon, two
// groups of forked listeners, and then the home program on its own thread. Our bus counts answers
// in a semaphore that the home thread releases, while the D-Bus side reads them from the one
// connection on the benchmark thread. The set-up order matters, since every fork must come before
// the home thread starts.
const int kListeners = 10;
const int kSmallMessages = 10000;
const char* const kHomeSignature = "application/x-vnd.Bench-BusHome";
const char* const kPeerSignature = "application/x-vnd.Bench-BusPeer";
const uint32 kApply = platform_detail::FourCharCode("fAPL");
const uint32 kSmall = platform_detail::FourCharCode("smal");
const uint32 kAck = platform_detail::FourCharCode("ACK!");
const char* const kInterface = "org.example.BusBench";
const char* const kPath = "/org/example/BusBench";

// --- Programs on our bus ------------------------------------------------------

// A listening program: acknowledges every broadcast and every small message
// that asks for it.
class PeerApp : public BApplication {
public:
  PeerApp() : BApplication(kPeerSignature) {}
  void MessageReceived(BMessage* message) override {
    bool ack = message->what == kApply;
    if (message->what == kSmall) message->FindBool("ack", &ack);
    if (!ack) return;
    // Looked up at the first acknowledgement and then kept: the peers are forked before the home
    // program is created, so there is nothing to find while they are being constructed.
    if (fHome.Team() < 0) fHome = BMessenger(kHomeSignature);
    fHome.SendMessage(kAck);
  }

private:
  BMessenger fHome;
};

// The benchmark's own program: counts acknowledgements.
class HomeApp : public BApplication {
public:
  // Starts at zero and gains one per acknowledgement, so an answer that arrives before the wait
  // begins is still counted.
  HomeApp() : BApplication(kHomeSignature), fAcks(create_sem(0, "acks")) {}
  void MessageReceived(BMessage* message) override {
    if (message->what == kAck) release_sem(fAcks);
  }
  // Takes all the units in one call and without a timeout. Ten broadcast answers release ten
  // units, and taking ten leaves zero for the next iteration.
  void WaitForAcks(int32 count) { acquire_sem_etc(fAcks, count, 0, 0); }

private:
  sem_id fAcks;
};

int32 RunHome(void* app) {
  static_cast<BApplication*>(app)->Run();
  return 0;
}

// --- D-Bus listeners ---------------------------------------------------------

DBusConnection* Connect(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection is not registered by libdbus itself. Registering it obtains the unique
  // name that receivers see as the sender, which later serves as the address for replies.
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  if (connection == nullptr || !dbus_bus_register(connection, &error)) {
    fprintf(stderr, "dbus: %s\n", error.message ? error.message : "no connection");
    _exit(1);
  }
  return connection;
}

void AddMatch(DBusConnection* connection, const char* member) {
  std::string rule = std::string("type='signal',interface='") + kInterface + "',member='" +
                     member + "'";
  DBusError error;
  dbus_error_init(&error);
  // Passing an error makes libdbus wait for the daemon's reply, so the rule is in force on return
  // and a signal sent afterwards is not missed.
  dbus_bus_add_match(connection, rule.c_str(), &error);
  if (dbus_error_is_set(&error)) {
    fprintf(stderr, "dbus: %s\n", error.message);
    _exit(1);
  }
}

// With a null destination the signal goes to every connection with a matching rule; with a unique
// name it goes to that one. The number and the ack flag are used for "Small" alone.
void SendSignal(DBusConnection* connection, const char* member, const char* destination,
                int32 number = 0, bool ack = false) {
  DBusMessage* signal = dbus_message_new_signal(kPath, kInterface, member);
  if (destination != nullptr) dbus_message_set_destination(signal, destination);
  if (strcmp(member, "Small") == 0) {
    // The variadic call reads through pointers to D-Bus types. dbus_bool_t is 32 bits wide, so the
    // address of a C++ bool must not be passed instead.
    dbus_int32_t n = number;
    dbus_bool_t flag = ack;
    dbus_message_append_args(signal, DBUS_TYPE_INT32, &n, DBUS_TYPE_BOOLEAN, &flag,
                             DBUS_TYPE_INVALID);
  }
  // This queues the message and does not promise it is written, which is why callers flush before
  // they wait for an answer.
  dbus_connection_send(connection, signal, nullptr);
  dbus_message_unref(signal);
}

[[noreturn]] void RunDBusListener(const std::string& address) {
  DBusConnection* connection = Connect(address);
  AddMatch(connection, "Apply");
  AddMatch(connection, "Small");
  // Sent after both rules are in force, so "Ready" tells the parent that this listener will get
  // the signals, and its sender field gives the listener's unique name.
  SendSignal(connection, "Ready", nullptr);
  dbus_connection_flush(connection);
  while (dbus_connection_read_write(connection, -1)) {
    // One read can bring in several messages, so the queue is emptied before blocking on the
    // socket again; otherwise messages already read could sit unanswered.
    while (DBusMessage* message = dbus_connection_pop_message(connection)) {
      bool ack = false;
      if (dbus_message_is_signal(message, kInterface, "Apply")) {
        ack = true;
      } else if (dbus_message_is_signal(message, kInterface, "Small")) {
        dbus_int32_t n = 0;
        dbus_bool_t flag = FALSE;
        dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &n, DBUS_TYPE_BOOLEAN, &flag,
                              DBUS_TYPE_INVALID);
        ack = flag;
      }
      if (ack) {
        SendSignal(connection, "Ack", dbus_message_get_sender(message));
        dbus_connection_flush(connection);
      }
      dbus_message_unref(message);
    }
  }
  // Leaves without running exit handlers copied from the parent by fork.
  _exit(0);
}

// --- The shared set-up -------------------------------------------------------

class Environment {
public:
  static Environment& Get() {
    // Held by pointer and not destroyed at exit, so the exit handler can still reach it through
    // Get().
    static Environment* environment = new Environment;
    return *environment;
  }

  HomeApp* home = nullptr;
  DBusConnection* dbus = nullptr;
  std::vector<std::string> dbusListeners;  // their unique names
  // All ten peers share one signature; this team id singles out one of them for the test with a
  // single receiver.
  team_id firstPeer = -1;

  // Reads D-Bus messages until `count` acknowledgements came.
  void WaitForDBusAcks(int count) {
    while (count > 0 && dbus_connection_read_write(dbus, -1)) {
      while (DBusMessage* message = dbus_connection_pop_message(dbus)) {
        if (dbus_message_is_signal(message, kInterface, "Ack")) count--;
        dbus_message_unref(message);
      }
    }
  }

private:
  Environment() {
    // A bus of our own for the suite's programs.
    char folder[] = "/tmp/bus-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) abort();
    fBusFolder = folder;
    // Set before any fork or application object, so that the peers inherit it and meet the home
    // program on the same bus.
    setenv("VANDORAL_BUS_DIR", folder, 1);

    // A D-Bus daemon of our own, telling its address through a pipe.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) abort();
    fDaemon = fork();
    if (fDaemon == 0) {
      close(pipeFds[0]);
      std::string print = "--print-address=" + std::to_string(pipeFds[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // With the parent's copy of the write end closed, a daemon that fails to start ends the read
    // with end of file instead of blocking it forever.
    close(pipeFds[1]);
    std::string address;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
    close(pipeFds[0]);
    if (address.empty()) {
      fprintf(stderr, "dbus-daemon did not start\n");
      abort();
    }

    // Children are forked while this process still has one thread.
    dbus = Connect(address);
    // In force before the first listener is forked, so no early "Ready" is lost.
    AddMatch(dbus, "Ready");
    AddMatch(dbus, "Ack");
    for (int i = 0; i < kListeners; i++) {
      pid_t child = fork();
      // Does not return, so the child never continues this loop and forks listeners of its own.
      if (child == 0) RunDBusListener(address);
      fChildren.push_back(child);
    }
    for (int i = 0; i < kListeners; i++) {
      pid_t child = fork();
      if (child == 0) {
        PeerApp peer;
        peer.Run();
        _exit(0);
      }
      fChildren.push_back(child);
    }

    while (static_cast<int>(dbusListeners.size()) < kListeners &&
           dbus_connection_read_write(dbus, -1)) {
      while (DBusMessage* message = dbus_connection_pop_message(dbus)) {
        if (dbus_message_is_signal(message, kInterface, "Ready"))
          dbusListeners.push_back(dbus_message_get_sender(message));
        dbus_message_unref(message);
      }
    }

    home = new HomeApp;
    fHomeThread = spawn_thread(RunHome, "home", B_NORMAL_PRIORITY, home);
    resume_thread(fHomeThread);
    BList peers;
    while (peers.CountItems() < kListeners) {
      // Emptied so that each pass, 10 ms apart, counts only the programs registered at that
      // moment.
      peers.MakeEmpty();
      snooze(10000);
      be_roster->GetAppList(kPeerSignature, &peers);
    }
    firstPeer = be_roster->TeamFor(kPeerSignature);
    atexit([] { Get().Stop(); });
  }

  void Stop() {
    home->Quit();
    status_t result;
    // The thread is still inside Run() on this object until it ends, so the deletion has to wait
    // for it.
    wait_for_thread(fHomeThread, &result);
    delete home;
    home = nullptr;
    // All are signalled before any is reaped, so they end side by side. The listeners loop without
    // end and have no quit message.
    for (pid_t child : fChildren) kill(child, SIGKILL);
    for (pid_t child : fChildren) waitpid(child, nullptr, 0);
    kill(fDaemon, SIGTERM);
    waitpid(fDaemon, nullptr, 0);
    if (DIR* dir = opendir(fBusFolder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        // Skips "." and ".."; the rest must go because rmdir removes only an empty folder.
        if (entry->d_name[0] != '.') unlink((fBusFolder + "/" + entry->d_name).c_str());
      }
      closedir(dir);
    }
    rmdir(fBusFolder.c_str());
  }

  std::string fBusFolder;
  pid_t fDaemon = -1;
  thread_id fHomeThread = -1;
  std::vector<pid_t> fChildren;
};

void BM_BusBroadcastTo10Programs(benchmark::State& state) {
  Environment& environment = Environment::Get();
  BMessage apply(kApply);
  for (auto _ : state) {
    be_roster->Broadcast(&apply);
    environment.home->WaitForAcks(kListeners);
  }
  state.SetItemsProcessed(state.iterations() * kListeners);
}
// Real time is used because the handling happens in other processes, which this thread's CPU time
// would leave out.
BENCHMARK(BM_BusBroadcastTo10Programs)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DBusSignalTo10Listeners(benchmark::State& state) {
  Environment& environment = Environment::Get();
  for (auto _ : state) {
    SendSignal(environment.dbus, "Apply", nullptr);
    dbus_connection_flush(environment.dbus);
    environment.WaitForDBusAcks(kListeners);
  }
  state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_DBusSignalTo10Listeners)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BusSend10000BySignature(benchmark::State& state) {
  Environment& environment = Environment::Get();
  for (auto _ : state) {
    BMessenger peer(kPeerSignature, environment.firstPeer);
    for (int32 i = 0; i < kSmallMessages; i++) {
      BMessage small(kSmall);
      small.AddInt32("n", i);
      // True only for i = 9999, so a single answer is due per iteration and WaitForAcks(1) matches
      // it.
      small.AddBool("ack", i == kSmallMessages - 1);
      peer.SendMessage(&small);
    }
    environment.home->WaitForAcks(1);
  }
  state.SetItemsProcessed(state.iterations() * kSmallMessages);
}
BENCHMARK(BM_BusSend10000BySignature)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DBusSend10000Signals(benchmark::State& state) {
  Environment& environment = Environment::Get();
  // Stays valid because the list of names is not changed after set-up. Naming one listener keeps
  // the other nine, whose rules also match "Small", from receiving the signals.
  const char* listener = environment.dbusListeners.front().c_str();
  for (auto _ : state) {
    for (int32 i = 0; i < kSmallMessages; i++)
      SendSignal(environment.dbus, "Small", listener, i, i == kSmallMessages - 1);
    dbus_connection_flush(environment.dbus);
    environment.WaitForDBusAcks(1);
  }
  state.SetItemsProcessed(state.iterations() * kSmallMessages);
}
BENCHMARK(BM_DBusSend10000Signals)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
