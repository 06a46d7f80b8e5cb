// Tests of the data registry: propagation order and roles, joining rules,
// event messages, archives, linkers and the life of the registry.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "QVDataLinker.h"
#include "QVDataRegistry.h"
#include "QVDataSubscriber.h"

namespace {

// Drives the registry through subscribers that share an attribute name: a value set through one is
// expected in its peers, and the log shows who was told and in what order. Peer writes that log
// through this pointer, which the fixture aims at its own vector for the length of a test. The
// global qv_registry must be null before and after each test, so every subscriber has to be gone
// when the test body ends. Further tests cover archives, event messages, threads and linking two
// attributes.
std::vector<std::string>* gLog = nullptr;

// A subscriber that logs "<label>:<mask>" for every event it receives.
class Peer : public QVDataSubscriber {
public:
  Peer(const char* label, const char* name, uint32 mode = 0)
      : QVDataSubscriber(nullptr, 0), fLabel(label) {
    // Join after construction so that the joining events reach this class.
    if (name != nullptr) {
      // The probe lives to the end of this block, which spans both naming and subscribing.
      QVDataSubscriber probe("probe-for-name", 0);  // makes sure a registry exists
      DS_SetAttributeName(name);
      DS_Subscribe(mode, true);
    }
  }
  // The mask tells which values changed: 1 for the integer, 4 for the string, 255 when a whole set
  // is taken over. The results of the read and the write attempted here are stored, so that the
  // test can check them after the setter returns.
  void DS_EventReceived(uint32 touched_what) override {
    if (gLog != nullptr) gLog->push_back(fLabel + ":" + std::to_string(touched_what));
    fEvents++;
    // A busy subscriber reads its own values without deadlocking, and may
    // not set values of its own attribute.
    fSeen = DS_IntegerData();
    fBusyWrite = DS_SetStringData("not allowed", true);
  }
  // Keeps the last state reported, so a test also sees a removal made by the registry.
  void DS_Subscribed(bool subscribed) override { fSubscribed = subscribed; }

  std::string fLabel;
  int32 fEvents = 0;
  int64 fSeen = 0;
  int32 fBusyWrite = 0;
  bool fSubscribed = false;
};

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    gLog = &fLog;
    ASSERT_EQ(qv_registry, nullptr) << "an earlier test left subscribers behind";
  }
  void TearDown() override {
    // The vector dies with the fixture, so the pointer is dropped first.
    gLog = nullptr;
    EXPECT_EQ(qv_registry, nullptr);
  }
  std::vector<std::string> fLog;
};

}  // namespace

TEST_F(RegistryTest, PeersAreNotifiedOlderFirstThenNewerAndNeverTheSetter) {
  Peer s1("s1", "order"), s2("s2", "order"), s3("s3", "order"), s4("s4", "order");
  fLog.clear();
  for (Peer* p : {&s1, &s2, &s3, &s4}) p->fEvents = 0;  // joining took over values
  ASSERT_EQ(s2.DS_SetIntegerData(42, true), 0);
  // s2 sets the value, so its older peer s1 comes first, then the newer s3 and s4 in joining
  // order.
  EXPECT_EQ(fLog, (std::vector<std::string>{"s1:1", "s3:1", "s4:1"}));
  for (Peer* p : {&s1, &s3, &s4}) {
    EXPECT_EQ(p->DS_IntegerData(), 42);
    EXPECT_EQ(p->fSeen, 42);          // read inside its own event
    EXPECT_EQ(p->fBusyWrite, -1);     // refused while busy
  }
  EXPECT_EQ(s2.fEvents, 0);
  char text[8];
  EXPECT_EQ(s1.DS_StringData(text, 7), -1);  // the busy write changed nothing

  fLog.clear();
  // With false the value still reaches the peers, but no event is raised.
  ASSERT_EQ(s4.DS_SetFloatData(2.5, false), 0);
  EXPECT_TRUE(fLog.empty());
  EXPECT_EQ(s1.DS_FloatData(), 2.5);
}

TEST_F(RegistryTest, RolesDecideWhoReceivesAndWhoGives) {
  // Modes 2 and 3 take nothing from their peers: the 5 set by normal leaves both at 0 and the log
  // empty.
  Peer giver("giver", "roles", 2);
  Peer deaf("deaf", "roles", 3);
  Peer normal("normal", "roles", 0);
  fLog.clear();
  normal.DS_SetIntegerData(5, true);
  EXPECT_EQ(fLog, std::vector<std::string>{});
  EXPECT_EQ(giver.DS_IntegerData(), 0);
  EXPECT_EQ(deaf.DS_IntegerData(), 0);

  // A newcomer takes over from the newest peer of role 0 or 2, skipping a
  // newer one of role 1.
  Peer older("older", "takeover", 0);
  older.DS_SetStringData("from older", false);
  older.DS_SetIntegerData(17, false);
  Peer newer("newer", "takeover", 1);
  newer.DS_SetIntegerData(99, false);  // newer is role 1: its value reaches older too
  // Puts 17 back after newer's 99 overwrote it, so the newcomer has a known value to take over.
  older.DS_SetIntegerData(17, false);
  fLog.clear();
  Peer newcomer("newcomer", "takeover", 0);
  // Only the newcomer is told. Its peers keep what they had, so they get no event.
  EXPECT_EQ(fLog, std::vector<std::string>{"newcomer:255"});
  EXPECT_EQ(newcomer.DS_IntegerData(), 17);
  char text[32];
  ASSERT_EQ(newcomer.DS_StringData(text, -1), 0);
  EXPECT_STREQ(text, "from older");
  EXPECT_TRUE(newcomer.fSubscribed);
}

TEST_F(RegistryTest, NewcomerWithPushRuleOverwritesItsPeers) {
  Peer a("a", "push"), b("b", "push");
  a.DS_SetIntegerData(1, false);
  QVDataSubscriber pusher(nullptr, 0);
  pusher.DS_SetIntegerData(1000, false);  // unnamed: refused
  EXPECT_EQ(pusher.DS_IntegerData(), 0);

  // Made without a name, so that it can hold a value of its own before it joins.
  Peer loud("loud", nullptr);
  {
    QVDataSubscriber keep("push-keepalive", 0);
    ASSERT_EQ(loud.DS_SetAttributeName("push"), 0);
  }
  loud.DS_SetIntegerData(77, false);  // not subscribed: private
  EXPECT_EQ(a.DS_IntegerData(), 1);
  fLog.clear();
  // Mode 0x1000 reverses the takeover: the newcomer's 77 replaces the 1 held by a and b.
  ASSERT_EQ(loud.DS_Subscribe(0x1000, true), 0);
  EXPECT_EQ(a.DS_IntegerData(), 77);
  EXPECT_EQ(b.DS_IntegerData(), 77);
  // Older peers are told nearest first, so b comes before a, and loud itself gets no event.
  EXPECT_EQ(fLog, (std::vector<std::string>{"b:255", "a:255"}));
  // Subscribing twice is refused.
  EXPECT_EQ(loud.DS_Subscribe(0, true), -1);
}

TEST_F(RegistryTest, LocalOnlyAndDetachedSubscribersDoNotPropagate) {
  Peer peer("peer", "modes");
  Peer local("local", "modes", 0x10);
  // Mode 0x10 keeps a set value local even though notification was asked for.
  local.DS_SetIntegerData(3, true);
  EXPECT_EQ(peer.DS_IntegerData(), 0);
  fLog.clear();
  // Sending the event explicitly carries the stored 3 to the peer, with the integer's mask.
  local.DS_SendEvent(DS_INTEGER_DATA);  // still propagates
  EXPECT_EQ(peer.DS_IntegerData(), 3);
  EXPECT_EQ(fLog, std::vector<std::string>{"peer:1"});

  Peer detached("detached", nullptr);
  {
    QVDataSubscriber keep("modes-keepalive", 0);
    ASSERT_EQ(detached.DS_SetAttributeName("modes"), 0);
  }
  // Mode 0x100 makes the subscription itself fail, so the object stays outside the attribute.
  EXPECT_EQ(detached.DS_Subscribe(0x100, true), -1);
  EXPECT_FALSE(detached.DS_IsSubscribed());
}

TEST_F(RegistryTest, UnsubscribeAllExceptServerKeepsTheServer) {
  // Mode 0x10000 marks the subscriber that the bulk removal spares.
  Peer server("server", "picker", 0x10000);
  Peer* field1 = new Peer("field1", "picker");
  Peer* field2 = new Peer("field2", "picker");
  ASSERT_TRUE(qv_registry->DR_Lock());
  EXPECT_EQ(qv_registry->DR_UnSubscribeAllExceptServer("picker"), 0);
  // A name without any subscribers also answers 0.
  EXPECT_EQ(qv_registry->DR_UnSubscribeAllExceptServer("nothing"), 0);
  qv_registry->DR_Unlock();
  EXPECT_TRUE(server.DS_IsSubscribed());
  EXPECT_FALSE(field1->DS_IsSubscribed());
  EXPECT_FALSE(field2->DS_IsSubscribed());
  EXPECT_FALSE(field1->fSubscribed);
  // The registry only detached the fields; the test still owns them and must delete them.
  delete field1;
  delete field2;
}

// The registry lock's holder keeps the registry even when the last
// attribute leaves under it; it goes when the lock is let go.
TEST_F(RegistryTest, RegistryOutlivesTheLockHolder) {
  Peer* only = new Peer("only", "last");
  // Kept to compare with the global while the lock is held. It must not be used after the unlock
  // below.
  QVDataRegistry* registry = qv_registry;
  ASSERT_NE(registry, nullptr);
  ASSERT_TRUE(registry->DR_Lock());
  registry->DR_UnSubscribeAllExceptServer("last");
  EXPECT_EQ(registry->DR_CountAttributes(), 0);
  EXPECT_EQ(qv_registry, registry);
  registry->DR_Unlock();
  EXPECT_EQ(qv_registry, nullptr);
  // This destructor runs with no registry left, which works because the subscriber was already
  // detached.
  delete only;
}

TEST_F(RegistryTest, RegistryGoesWithTheLastSubscriberAndComesBack) {
  {
    QVDataSubscriber first("first", 0);
    QVDataSubscriber second("second", 0);
    ASSERT_NE(qv_registry, nullptr);
    ASSERT_TRUE(qv_registry->DR_Lock());
    EXPECT_EQ(qv_registry->DR_CountAttributes(), 2);
    char name[32];
    ASSERT_EQ(qv_registry->DR_AttributeAt(1, name), 0);
    // Attributes are indexed from 0 in the order they were created, so index 2 is past the end.
    EXPECT_STREQ(name, "second");
    EXPECT_EQ(qv_registry->DR_AttributeAt(2, name), -1);
    qv_registry->DR_Unlock();
  }
  EXPECT_EQ(qv_registry, nullptr);
  {
    QVDataSubscriber again("again", 0);
    EXPECT_NE(qv_registry, nullptr);
    EXPECT_TRUE(again.DS_IsSubscribed());
  }
  EXPECT_EQ(qv_registry, nullptr);
}

TEST_F(RegistryTest, ConcurrentSubscribersShareOneRegistry) {
  // Lives on this stack frame, so the test must wait for all threads before returning.
  struct Shared {
    std::atomic<int32> ready{0};
  } shared;
  std::vector<thread_id> threads;
  for (int32 i = 0; i < 8; i++) {
    // A lambda passed as a thread function cannot capture, and the data argument already carries
    // the index, so the shared counter travels through a static.
    static Shared* sShared;
    sShared = &shared;
    thread_id t = spawn_thread(
        [](void* data) -> int32 {
          int32 index = static_cast<int32>(reinterpret_cast<intptr_t>(data));
          sShared->ready++;
          // Spins until all eight threads have arrived, so that their first subscribers are
          // created as close together as possible.
          while (sShared->ready.load() < 8) {
          }
          for (int round = 0; round < 50; round++) {
            // Each round joins and leaves. Odd and even threads use two attributes, so both
            // sharing a name and creating or dropping the registry are exercised.
            QVDataSubscriber sub(index % 2 ? "odd" : "even", 0);
            sub.DS_SetIntegerData(round, true);
          }
          return 0;
        },
        "subscriber", B_NORMAL_PRIORITY, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    threads.push_back(t);
  }
  for (thread_id t : threads) resume_thread(t);
  for (thread_id t : threads) wait_for_thread(t, nullptr);
  EXPECT_EQ(qv_registry, nullptr);
}

TEST_F(RegistryTest, NamesAndStringAndRawReads) {
  QVDataSubscriber longName("0123456789012345678901234567890123456789", 0);
  // The 40 characters are cut to 31, which leaves room for the terminator in a 32-byte name.
  EXPECT_STREQ(longName.DS_AttributeName(), "0123456789012345678901234567890");

  QVDataSubscriber sub("reads", 0);
  ASSERT_EQ(sub.DS_SetStringData("abcdefgh", false), 0);
  char buffer[16];
  // Filled with x so that the zero after the five copied characters can only come from the call.
  memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(sub.DS_StringData(buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, 6), std::string("abcde\0", 6));
  // The size leaves out the terminator.
  EXPECT_EQ(sub.DS_StringDataSize(), 8);
  // A null string answers -1 but still empties the stored one, as the size of 0 shows.
  EXPECT_EQ(sub.DS_SetStringData(nullptr, false), -1);
  EXPECT_EQ(sub.DS_StringDataSize(), 0);

  // Raw reads never pass the stored block, whatever length is asked for.
  const char block[4] = {1, 2, 3, 4};
  ASSERT_EQ(sub.DS_SetRAWData(block, 4, false), 0);
  EXPECT_EQ(sub.DS_RAWDataSize(), 4);
  char out[64];
  memset(out, 0x55, sizeof out);
  ASSERT_EQ(sub.DS_RAWData(out, 64), 0);
  EXPECT_EQ(memcmp(out, block, 4), 0);
  // 64 bytes were asked for but 4 are stored, so the fifth byte keeps its fill value.
  EXPECT_EQ(out[4], 0x55);
  EXPECT_EQ(sub.DS_SetRAWData(nullptr, 3, false), -1);
  EXPECT_EQ(sub.DS_RAWData(out, -1), -1);

  QVDataSubscriber unnamed(nullptr, 0);
  EXPECT_EQ(unnamed.DS_AttributeName(), nullptr);
  // Without a name there is no attribute to hold a value, so writes and reads both answer -1.
  EXPECT_EQ(unnamed.DS_SetIntegerData(1, true), -1);
  EXPECT_EQ(unnamed.DS_StringData(buffer, 3), -1);
}

TEST_F(RegistryTest, EventMessageCarriesTouchedWhatOnceAndSource) {
  class Catcher : public BHandler {
  public:
    void MessageReceived(BMessage* message) override { fMessages.push_back(*message); }
    std::vector<BMessage> fMessages;
  };
  BLooper* looper = new BLooper("events");
  Catcher catcher;
  looper->AddHandler(&catcher);
  looper->Run();

  QVDataSubscriber setter("evented", 0);
  QVDataSubscriber watcher("evented", 0);
  ASSERT_EQ(watcher.DS_SetEventTarget(&catcher), 0);
  BMessage model(0x65767420);  // 'evt '
  model.AddPointer("Source", &model);  // replaced by the subscriber
  ASSERT_EQ(watcher.DS_SetEventMessage(&model), 0);
  setter.DS_SetIntegerData(1, true);
  setter.DS_SetStringData("two", true);

  BMessage reply;
  // Works as a barrier: the looper takes messages in queue order, so once this one is answered
  // both earlier events have been handled and fMessages can be read.
  ASSERT_EQ(BMessenger(nullptr, looper).SendMessage(0x73796e63u, &reply), B_OK);
  ASSERT_EQ(catcher.fMessages.size(), 2u);
  // The integer was set first, then the string.
  int32 touched[] = {1, 4};
  for (size_t i = 0; i < 2; i++) {
    const BMessage& m = catcher.fMessages[i];
    EXPECT_EQ(m.what, 0x65767420u);
    type_code type;
    int32 count = 0;
    ASSERT_EQ(m.GetInfo("touched_what", &type, &count), B_OK);
    // A count of one shows that the field is not piling up from one event to the next.
    EXPECT_EQ(count, 1);
    int32 value;
    ASSERT_EQ(m.FindInt32("touched_what", &value), B_OK);
    EXPECT_EQ(value, touched[i]);
    ASSERT_EQ(m.GetInfo("Source", &type, &count), B_OK);
    EXPECT_EQ(count, 1);
    void* source;
    ASSERT_EQ(m.FindPointer("Source", &source), B_OK);
    // The source is the subscriber that delivers the message, not the one that set the value.
    EXPECT_EQ(source, &watcher);
  }
  looper->RemoveHandler(&catcher);
  // Quit needs the looper locked and deletes it, so there is no delete here.
  ASSERT_TRUE(looper->Lock());
  looper->Quit();
}

TEST_F(RegistryTest, ArchiveRoundTripPropagates) {
  QVDataSubscriber source("archived", 0);
  source.DS_SetIntegerData(-5, false);
  source.DS_SetFloatData(0.25, false);
  source.DS_SetStringData("text", false);
  source.DS_SetRAWData("\x01\x02", 2, false);
  BMessage inner(0x696e6e72);
  inner.AddInt32("x", 3);
  source.DS_SetMessageData(&inner, false);

  BMessage archive;
  ASSERT_EQ(source.DS_Archive(&archive, DS_ALL_DATA), 0);
  // A second archive into the same message must replace the fields; appending would make the count
  // below 2.
  ASSERT_EQ(source.DS_Archive(&archive, DS_ALL_DATA), 0);  // replaces
  int32 count = 0;
  type_code type;
  ASSERT_EQ(archive.GetInfo("DS_INTEGER", &type, &count), B_OK);
  EXPECT_EQ(count, 1);
  const char* name;
  ASSERT_EQ(archive.FindString("DS_ATTRIBUTENAME", &name), B_OK);
  EXPECT_STREQ(name, "archived");

  // Uses another name than the archive does, so the values must go to the reader's own attribute
  // and not to the archived one.
  Peer reader("reader", "restored");
  Peer peer("peer", "restored");
  fLog.clear();
  ASSERT_EQ(reader.DS_UnArchive(&archive, true), 0);
  // The whole restore raises one event with mask 255 instead of one per value, and the reader is
  // not told.
  EXPECT_EQ(fLog, std::vector<std::string>{"peer:255"});
  EXPECT_EQ(peer.DS_IntegerData(), -5);
  EXPECT_EQ(peer.DS_FloatData(), 0.25);
  char text[8];
  ASSERT_EQ(peer.DS_StringData(text, -1), 0);
  EXPECT_STREQ(text, "text");
  EXPECT_EQ(peer.DS_RAWDataSize(), 2);
  BMessage restored;
  ASSERT_EQ(peer.DS_MessageData(&restored), 0);
  int32 x;
  ASSERT_EQ(restored.FindInt32("x", &x), B_OK);
  // The nested message must come through the archive and the propagation with its field intact.
  EXPECT_EQ(x, 3);
  EXPECT_EQ(reader.DS_UnArchive(nullptr, true), -1);
}

TEST_F(RegistryTest, LinkerTakesOverAndPassesChangesBothWays) {
  // Each side starts with a different kind of value, so it is clear which attribute a linker end
  // took its value from.
  QVDataSubscriber left("link_a", 0);
  left.DS_SetIntegerData(5, false);
  QVDataSubscriber right("link_b", 0);
  right.DS_SetStringData("right side", false);

  // Opens the linker's two inner subscribers to the test.
  class PeekLinker : public QVDataLinker {
  public:
    using QVDataLinker::QVDataLinker;
    QVDataSubscriber* A() { return fA; }
    QVDataSubscriber* B() { return fB; }
  };
  PeekLinker* linker = new PeekLinker("link_a", "link_b");
  // Each side took over its peer's value on joining.
  EXPECT_EQ(linker->A()->DS_IntegerData(), 5);
  char text[16];
  ASSERT_EQ(linker->B()->DS_StringData(text, -1), 0);
  EXPECT_STREQ(text, "right side");

  left.DS_SetIntegerData(9, true);
  // The 9 crosses from link_a to link_b through the linker, and the float below goes the other
  // way.
  EXPECT_EQ(right.DS_IntegerData(), 9);
  right.DS_SetFloatData(1.5, true);
  EXPECT_EQ(left.DS_FloatData(), 1.5);
  delete linker;

  left.DS_SetIntegerData(10, true);
  // With the linker gone the 10 stays in link_a, and right keeps the last value that was passed
  // on.
  EXPECT_EQ(right.DS_IntegerData(), 9);
}
