// The tray: replicants built from the archives of the views added, found and
// removed by name and number, removed by scripting through a messenger made
// from the tray's signature, and pulsed in the tray window.
#include <gtest/gtest.h>

#include <atomic>

#include "AppDefs.h"
#include "Archivable.h"
#include "Deskbar.h"
#include "Message.h"
#include "Messenger.h"
#include "PlatformTest.h"
#include "View.h"
#include "Window.h"

namespace {

// Counts pulses over all Lamps. It is atomic because the tray window's thread runs Pulse while the
// test thread reads the count.
std::atomic<int32> gPulses{0};
std::atomic<int32> gBuilt{0};

// A view that archives its colour and is rebuilt from the registry.
class Lamp : public BView, public BArchivable {
public:
  Lamp(const char* name, int32 colour)
      : BView(BRect(0, 0, 15, 15), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_PULSE_NEEDED),
        colour(colour) {}
  // Delegates so that the archive's view fields are unpacked once and then supply all four
  // arguments of the BView base.
  explicit Lamp(BMessage* archive) : Lamp(archive, unarchive_view_fields(archive)) {}

  // The class name stored here has to match the one registered and the one Instantiate checks, or
  // the archive cannot be rebuilt. The colour is added only after the view fields went in, so the
  // first error is the one returned.
  status_t Archive(BMessage* into, bool) const override {
    status_t status = archive_view_fields(this, "Lamp", into);
    if (status == B_OK) status = into->AddInt32("colour", colour);
    return status;
  }
  static BArchivable* Instantiate(BMessage* archive) {
    if (!validate_instantiation(archive, "Lamp")) return nullptr;
    gBuilt++;
    return new Lamp(archive);
  }
  void Pulse() override { gPulses++; }
  // Runs once the view belongs to a window. The result is kept so that a test can read it later
  // under the window's lock.
  void AttachedToWindow() override { attached_valid = BMessenger(this).IsValid(); }

  int32 colour;
  // Stays false in a Lamp made from a name and colour; only the archive constructor sets it, which
  // lets Shelf() tell a replicant from the caller's view.
  bool copy = false;
  bool attached_valid = false;

private:
  Lamp(BMessage* archive, const view_archive_fields& fields)
      : BView(fields.frame, fields.name.String(), fields.resizingMode, fields.flags), colour(0) {
    // The colour was set to 0 above, so an archive without one should give 0 rather than an
    // indeterminate value.
    archive->FindInt32("colour", &colour);
    copy = true;
  }
};

// Registers during static initialisation, before any test runs, and keeps the result for a test to
// assert.
const bool kRegistered = register_instantiation_func("Lamp", &Lamp::Instantiate) == B_OK;

class DeskbarTest : public PlatformTest {
protected:
  void TearDown() override {
    BDeskbar deskbar;
    // Several replicants can share a name, so removal repeats until it fails. A test that adds
    // views under names other than these two must remove them itself.
    while (deskbar.RemoveItem("lamp") == B_OK) {}
    while (deskbar.RemoveItem("other") == B_OK) {}
    PlatformTest::TearDown();
  }

  // The replicants on the shelf, in order, as "name:colour:copy".
  std::vector<std::string> Shelf() {
    // Reads the shelf under the tray window's lock, as the replicants belong to that window. An
    // empty result can also mean no tray, a failed lock or no "Status" view, so it does not alone
    // prove an empty shelf.
    std::vector<std::string> found;
    BWindow* tray = deskbar_tray_window();
    if (tray == nullptr || !tray->Lock()) return found;
    BView* shelf = tray->FindView("Status");
    for (int32 i = 0; shelf != nullptr && i < shelf->CountChildren(); i++) {
      // Children that are not Lamps are skipped.
      auto* lamp = dynamic_cast<Lamp*>(shelf->ChildAt(i));
      if (lamp != nullptr)
        found.push_back(std::string(lamp->Name()) + ":" + std::to_string(lamp->colour) + ":" +
                        (lamp->copy ? "copy" : "original"));
    }
    tray->Unlock();
    return found;
  }
};

BMessage DeleteRequest(const char* replicant, const char* view = "Status",
                       const char* window = "Deskbar") {
  // Specifiers go in from the innermost object outwards, because the receiver takes the last added
  // first: Window, then View, Shelf and Replicant. The shelf is given without a name, as a direct
  // specifier.
  BMessage request(B_DELETE_PROPERTY);
  add_specifier(&request, "Replicant", replicant);
  add_specifier(&request, "Shelf");
  add_specifier(&request, "View", view);
  add_specifier(&request, "Window", window);
  return request;
}

TEST_F(DeskbarTest, AddedViewsAreRebuiltFromTheirArchives) {
  ASSERT_TRUE(kRegistered);
  BDeskbar deskbar;
  EXPECT_FALSE(deskbar.HasItem("lamp"));
  EXPECT_EQ(deskbar.RemoveItem("lamp"), B_NAME_NOT_FOUND);

  // These live on the stack and stay the caller's; the tray shows copies rebuilt from their
  // archives.
  Lamp first("lamp", 7), second("other", 9);
  int32 id1 = -1, id2 = -1;
  ASSERT_EQ(deskbar.AddItem(&first, &id1), B_OK);
  ASSERT_EQ(deskbar.AddItem(&second, &id2), B_OK);
  EXPECT_NE(id1, id2);
  EXPECT_EQ(Shelf(), (std::vector<std::string>{"lamp:7:copy", "other:9:copy"}));
  // A replicant can address itself once attached.
  {
    BWindow* tray = deskbar_tray_window();
    ASSERT_TRUE(tray != nullptr && tray->Lock());
    auto* lamp = dynamic_cast<Lamp*>(tray->FindView("lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->attached_valid);
    tray->Unlock();
  }
  EXPECT_TRUE(deskbar.HasItem("lamp"));
  EXPECT_TRUE(deskbar.HasItem(id2));
  EXPECT_EQ(deskbar.CountItems(), 2);
  // The caller keeps its own view, outside any window.
  EXPECT_EQ(first.Window(), nullptr);

  BWindow* tray = deskbar_tray_window();
  ASSERT_NE(tray, nullptr);
  EXPECT_STREQ(tray->Title(), "Deskbar");
  EXPECT_TRUE(deskbar.Frame().IsValid());

  EXPECT_EQ(deskbar.RemoveItem(id1), B_OK);
  // A number is not handed on to the remaining replicant: with id1 gone, asking again fails
  // instead of removing "other".
  EXPECT_EQ(deskbar.RemoveItem(id1), B_BAD_INDEX);
  EXPECT_EQ(Shelf(), (std::vector<std::string>{"other:9:copy"}));
  EXPECT_EQ(deskbar.RemoveItem("other"), B_OK);
  EXPECT_EQ(deskbar.CountItems(), 0);
}

TEST_F(DeskbarTest, ViewsThatCannotBeRebuiltAreRefused) {
  BDeskbar deskbar;
  BView plain(BRect(0, 0, 15, 15), "lamp", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
  // A BView that is not also a BArchivable has no archive to offer, and is refused with the same
  // code as a null view.
  EXPECT_EQ(deskbar.AddItem(&plain), B_BAD_VALUE);
  EXPECT_EQ(deskbar.AddItem(nullptr), B_BAD_VALUE);

  // An archive naming a class that is not registered.
  class Stray : public BView, public BArchivable {
  public:
    Stray() : BView(BRect(0, 0, 15, 15), "lamp", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0) {}
    status_t Archive(BMessage* into, bool) const override {
      return archive_view_fields(this, "NotRegistered", into);
    }
  } stray;
  // Archiving succeeds here, and it is the rebuilding that fails, hence a different error from the
  // one for a plain view.
  EXPECT_EQ(deskbar.AddItem(&stray), B_ERROR);
  EXPECT_FALSE(deskbar.HasItem("lamp"));
}

TEST_F(DeskbarTest, ScriptedDeletionRemovesEveryReplicantOfTheName) {
  BDeskbar deskbar;
  Lamp lamp("lamp", 1), other("other", 2);
  ASSERT_EQ(deskbar.AddItem(&lamp), B_OK);
  ASSERT_EQ(deskbar.AddItem(&other), B_OK);
  // Adding the same view again makes a second replicant of the same name, so "lamp" stands on both
  // sides of "other".
  ASSERT_EQ(deskbar.AddItem(&lamp), B_OK);

  BMessenger messenger(kDeskbarSignature);
  ASSERT_TRUE(messenger.IsValid());

  // Specifiers naming another view or window are not understood.
  for (BMessage request : {DeleteRequest("lamp", "Clock"), DeleteRequest("lamp", "Status", "Tracker")}) {
    BMessage reply;
    // B_OK tells only that the request was delivered and answered; the refusal is in the reply's
    // code.
    ASSERT_EQ(messenger.SendMessage(&request, &reply), B_OK);
    EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
  }
  EXPECT_EQ(deskbar.CountItems(), 3);

  int32 removed = 0;
  // One request removes one replicant, so it is repeated until none of the name is left: two
  // replies of B_REPLY, then a third request that is not understood.
  for (;;) {
    BMessage request = DeleteRequest("lamp");
    BMessage reply;
    ASSERT_EQ(messenger.SendMessage(&request, &reply), B_OK);
    if (reply.what == uint32(B_MESSAGE_NOT_UNDERSTOOD)) break;
    EXPECT_EQ(reply.what, uint32(B_REPLY));
    // Bounds the loop, should the tray keep answering without removing anything.
    ASSERT_LT(++removed, 10);
  }
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(Shelf(), (std::vector<std::string>{"other:2:copy"}));
}

TEST_F(DeskbarTest, SpecifiersAreTakenFromTheLastAdded) {
  BMessage request = DeleteRequest("lamp");
  int32 what = 0;
  BString property, name;
  ASSERT_EQ(current_specifier(&request, &what, &property, &name), B_OK);
  EXPECT_EQ(property, "Window");
  EXPECT_EQ(name, "Deskbar");
  EXPECT_EQ(what, B_NAME_SPECIFIER);
  // Two pops take off Window and View, which leaves Shelf as the current specifier; the next two
  // take Shelf and Replicant and leave none.
  ASSERT_EQ(pop_specifier(&request), B_OK);
  ASSERT_EQ(pop_specifier(&request), B_OK);
  ASSERT_EQ(current_specifier(&request, &what, &property, &name), B_OK);
  EXPECT_EQ(property, "Shelf");
  EXPECT_EQ(what, B_DIRECT_SPECIFIER);
  ASSERT_EQ(pop_specifier(&request), B_OK);
  ASSERT_EQ(pop_specifier(&request), B_OK);
  // With every specifier popped, reading and popping fail with different codes.
  EXPECT_EQ(current_specifier(&request, &what, &property, &name), B_BAD_SCRIPT_SYNTAX);
  EXPECT_EQ(pop_specifier(&request), B_BAD_VALUE);
}

TEST_F(DeskbarTest, ReplicantsArePulsed) {
  BDeskbar deskbar;
  Lamp lamp("lamp", 1);
  ASSERT_EQ(deskbar.AddItem(&lamp), B_OK);
  // The counter is never reset between tests, so the wait is for a rise above the value read after
  // adding. The local lamp is in no window, so the pulses come from its replicant.
  int32 before = gPulses.load();
  EXPECT_TRUE(WaitForCondition([&] { return gPulses.load() > before; }));
  EXPECT_EQ(lamp.colour, 1);
}

// This desktop shows programs no task bar frame; a test can give one.
TEST(DeskbarFrame, AnErrorUnlessATestGivesOne) {
  // Starts from recognisable values, to show that a failed call leaves the caller's rectangle
  // untouched.
  BRect frame(1, 2, 3, 4);
  EXPECT_EQ(get_deskbar_frame(&frame), B_ERROR);
  EXPECT_EQ(frame, BRect(1, 2, 3, 4));
  EXPECT_EQ(get_deskbar_frame(nullptr), B_BAD_VALUE);
  const BRect given(0, 740, 1023, 767);
  platform_set_deskbar_frame(&given);
  EXPECT_EQ(get_deskbar_frame(&frame), B_OK);
  EXPECT_EQ(frame, given);
  // The frame given outlasts the call, so it is cleared again, which also brings back the error
  // for later callers.
  platform_set_deskbar_frame(nullptr);
  EXPECT_EQ(get_deskbar_frame(&frame), B_ERROR);
}

}  // namespace
