// The gadget tree: adding and removing children, ownership and deletion
// order, the dispatch of clicks, pointer movement and drops, and joining the
// looper of the container that hosts the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Cursor.h"
#include "Looper.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"

namespace {

// A gadget that writes what happens to it into a shared log and accepts
// clicks and drops inside its frame when asked to.
class Probe : public QVControl {
public:
  Probe(const std::string& tag, std::vector<std::string>* log, bool takesClicks = false)
      : QVControl(nullptr, 0), fTag(tag), fLog(log), fTakesClicks(takesClicks)
  {
  }
  // Runs before the base destructor, which removes and deletes the children, so a parent's note
  // stands in the log ahead of its children's notes.
  ~Probe() override { Note("deleted"); }

  void SelfAdded() override
  {
    Note("added");
    QVControl::SelfAdded();
  }
  void SelfRemoved() override
  {
    // Noted before the base call, which passes the removal down the tree, so a parent logs ahead
    // of its children.
    Note("removed");
    QVControl::SelfRemoved();
  }
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override
  {
    // The base offers the click to the children first. When one of them takes it, this gadget
    // stays out of the log, so a click leaves one note, from the gadget that took it.
    if (QVControl::MouseDown(point, buttons, clicks)) return true;
    if (fTakesClicks) Note("click");
    return fTakesClicks;
  }
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override
  {
    // The transit is logged as the parent handed it over: 0 for entered, 1 for inside, 2 for left.
    Note("moved " + std::to_string(transit));
    QVControl::MouseMoved(point, transit, drag);
    return true;
  }
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override
  {
    if (QVControl::MessageDropped(message, point)) return true;
    if (fTakesClicks) Note("drop");
    return fTakesClicks;
  }

  void Place(QVRect<int32> frame) { SetFrame(frame); }

private:
  void Note(const std::string& what)
  {
    if (fLog != nullptr) fLog->push_back(fTag + " " + what);
  }

  std::string fTag;
  // Not owned, and may be null for a silent probe. It must outlive the probe, because the
  // destructor still writes to it; tests with a root on the stack declare the log first, so that
  // it is destroyed last.
  std::vector<std::string>* fLog;
  bool fTakesClicks;
};

TEST(QVBaseTest, AddingKeepsOrder)
{
  QVControl root(nullptr, 0);
  // Children come from new because their parent deletes them. The root and the stranger never
  // become children and can live on the stack.
  QVControl* a = new QVControl(nullptr, 0);
  QVControl* b = new QVControl(nullptr, 0);
  QVControl* c = new QVControl(nullptr, 0);
  QVControl* d = new QVControl(nullptr, 0);
  QVControl stranger(nullptr, 0);
  root.AddChild(a, nullptr);
  root.AddChild(b, &stranger);  // not a child: appends
  root.AddChildAt(c, 0);
  // The second argument names the child to insert before. The order goes from a, b to c, a, b with
  // the insertion at index 0, and then to c, a, d, b.
  root.AddChild(d, b);
  ASSERT_EQ(root.CountChilds(), 4);
  EXPECT_EQ(root.ChildAt(0), c);
  EXPECT_EQ(root.ChildAt(1), a);
  EXPECT_EQ(root.ChildAt(2), d);
  EXPECT_EQ(root.ChildAt(3), b);
  EXPECT_EQ(root.ChildAt(4), nullptr);
  EXPECT_EQ(root.ChildAt(-1), nullptr);
  EXPECT_EQ(root.IndexOf(d), 2);
  EXPECT_EQ(root.IndexOf(&stranger), -1);
  EXPECT_EQ(root.IndexOf(nullptr), -1);
  EXPECT_TRUE(d->IsAdded());
  EXPECT_EQ(d->Parent(), &root);
  EXPECT_FALSE(root.IsAdded());

  QVControl* e = new QVControl(nullptr, 0);
  // An index of -1 appends, so e lands behind the four others at index 4.
  root.AddChildAt(e, -1);
  EXPECT_EQ(root.ChildAt(4), e);
  // Null children are ignored by both calls, and the count stays at 5.
  root.AddChild(nullptr, nullptr);
  root.AddChildAt(nullptr, 0);
  EXPECT_EQ(root.CountChilds(), 5);
}

TEST(QVBaseTest, AddChildAtPastTheEndChangesNothing)
{
  std::vector<std::string> log;
  QVControl root(nullptr, 0);
  QVContainer container(QVRect<int32>(0, 0, 99, 99), "container");
  root.AddChild(new QVControl(nullptr, 0), nullptr);
  container.SetContent(&root);

  Probe* probe = new Probe("p", &log);
  // With one child the valid indexes are 0 and 1, where 1 appends. Index 2 is refused before the
  // probe hears anything, and the caller still owns it.
  root.AddChildAt(probe, 2);
  EXPECT_EQ(root.CountChilds(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(probe->IsAdded());
  EXPECT_EQ(probe->Parent(), nullptr);
  EXPECT_EQ(probe->Container(), nullptr);

  // The same gadget can still be added at a valid index.
  root.AddChildAt(probe, 1);
  EXPECT_EQ(root.ChildAt(1), probe);
  EXPECT_EQ(probe->Container(), &container);
  // A container deletes the content it still holds when it goes. This root is on the stack, so it
  // has to be detached first.
  container.SetContent(nullptr);
}

TEST(QVBaseTest, RemoveHandsTheChildBack)
{
  std::vector<std::string> log;
  QVControl root(nullptr, 0);
  Probe* probe = new Probe("p", &log);
  root.AddChild(probe, nullptr);
  EXPECT_EQ(root.RemoveChild(probe), probe);
  // The probe is no longer a child, so the second call returns null and adds no "removed" note to
  // the log checked below.
  EXPECT_EQ(root.RemoveChild(probe), nullptr);
  EXPECT_EQ(root.RemoveChild(nullptr), nullptr);
  EXPECT_FALSE(probe->IsAdded());
  EXPECT_EQ(probe->Parent(), nullptr);
  EXPECT_EQ(root.CountChilds(), 0);

  QVControl other(nullptr, 0);
  other.AddChild(probe, nullptr);
  probe->RemoveSelf();
  EXPECT_EQ(other.CountChilds(), 0);
  // Removal gave ownership back to the test, so neither former parent will delete the probe.
  delete probe;
  EXPECT_EQ(log, (std::vector<std::string>{"p added", "p removed", "p added", "p removed", "p deleted"}));
}

TEST(QVBaseTest, DeletingAParentDeletesChildrenFirstToLast)
{
  std::vector<std::string> log;
  Probe* root = new Probe("root", &log);
  Probe* a = new Probe("a", &log);
  root->AddChild(a, nullptr);
  root->AddChild(new Probe("b", &log), nullptr);
  a->AddChild(new Probe("a1", &log), nullptr);
  // Drops the "added" notes so that only the deletion is compared.
  log.clear();
  delete root;
  // The note "a1 removed" appears twice: once when root removes a and the removal travels down to
  // a1, and again when the destructor of a removes a1 itself before deleting it.
  EXPECT_EQ(log, (std::vector<std::string>{"root deleted", "a removed", "a1 removed", "a deleted",
                                           "a1 removed", "a1 deleted",
                                           "b removed", "b deleted"}));
}

TEST(QVBaseTest, ClicksGoToTheFirstChildThatTakesThem)
{
  std::vector<std::string> log;
  QVControl root(nullptr, 0);
  Probe* low = new Probe("low", &log, true);
  Probe* high = new Probe("high", &log, true);
  Probe* refuser = new Probe("refuser", &log, false);
  Probe* hidden = new Probe("hidden", &log, true);
  root.AddChild(refuser, nullptr);
  root.AddChild(hidden, nullptr);
  root.AddChild(low, nullptr);
  root.AddChild(high, nullptr);
  for (Probe* p : {low, high, refuser, hidden}) p->Place(QVRect<int32>(0, 0, 9, 9));
  // Still covers (7, 7), so high could take the click too. It loses only because low comes earlier
  // among the children.
  high->Place(QVRect<int32>(5, 5, 19, 19));
  hidden->Hide(true);
  log.clear();

  EXPECT_TRUE(root.MouseDown(QVPoint<int32>(7, 7), 1, 1));
  // The refuser is asked first but returns false and logs nothing, hidden is skipped, and low ends
  // the search before high is reached.
  EXPECT_EQ(log, std::vector<std::string>{"low click"});
  EXPECT_EQ(root.MouseDownTarget(), low);

  // A click that no child takes leaves the target empty.
  QVControl other(nullptr, 0);
  Probe* lone = new Probe("lone", &log, true);
  other.AddChild(lone, nullptr);
  lone->Place(QVRect<int32>(0, 0, 9, 9));
  // The x of 10 lies one pixel beyond the frame's right edge of 9.
  EXPECT_FALSE(other.MouseDown(QVPoint<int32>(10, 3), 1, 1));
  EXPECT_EQ(other.MouseDownTarget(), nullptr);

  // The deepest gadget that took the click becomes the target.
  QVControl top(nullptr, 0);
  QVControl* group = new QVControl(nullptr, 0);
  Probe* leaf = new Probe("leaf", &log, true);
  top.AddChild(group, nullptr);
  group->AddChild(leaf, nullptr);
  // The group needs a frame around the click point as well, since the click reaches the leaf
  // through it.
  group->SetFrame(QVRect<int32>(0, 0, 50, 50));
  leaf->Place(QVRect<int32>(10, 10, 20, 20));
  EXPECT_TRUE(top.MouseDown(QVPoint<int32>(15, 15), 1, 2));
  EXPECT_EQ(top.MouseDownTarget(), leaf);

  // Drops take the same road, and skip hidden gadgets.
  log.clear();
  BMessage dropped('drop');
  EXPECT_TRUE(root.MessageDropped(&dropped, QVPoint<int32>(2, 2)));
  EXPECT_EQ(log, std::vector<std::string>{"low drop"});
}

TEST(QVBaseTest, PointerTransitCodes)
{
  std::vector<std::string> log;
  QVControl root(nullptr, 0);
  Probe* probe = new Probe("p", &log);
  root.AddChild(probe, nullptr);
  probe->Place(QVRect<int32>(10, 10, 19, 19));
  log.clear();
  // The root is told "inside" on each call; the child's transit is worked out from its own frame
  // and whether the pointer was on it before. This first point is outside, so nothing is logged.
  root.MouseMoved(QVPoint<int32>(0, 0), 1, nullptr);
  root.MouseMoved(QVPoint<int32>(12, 12), 1, nullptr);
  root.MouseMoved(QVPoint<int32>(13, 12), 1, nullptr);
  root.MouseMoved(QVPoint<int32>(14, 12), 1, nullptr);
  // Hidden while the pointer is on it: it still hears that it was left.
  probe->Hide(true);
  // The frame still contains the next point (15, 12), so the "left" note comes from the hiding and
  // not from the position.
  probe->Place(QVRect<int32>(10, 10, 19, 19));
  root.MouseMoved(QVPoint<int32>(15, 12), 1, nullptr);
  root.MouseMoved(QVPoint<int32>(40, 40), 1, nullptr);
  // Back inside the frame, but the probe is hidden and has already been left, so no further note
  // follows.
  root.MouseMoved(QVPoint<int32>(12, 12), 1, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"p moved 0", "p moved 1", "p moved 1", "p moved 2"}));
}

TEST(QVBaseTest, TreeJoinsTheLooperOfItsContainer)
{
  BLooper* looper = new BLooper("window");
  looper->Run();
  QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 99, 99), "container");
  looper->AddHandler(container);

  QVControl* root = new QVControl(nullptr, 0);
  QVControl* child = new QVControl(nullptr, 0);
  root->AddChild(child, nullptr);
  // The child was added before there was a container, so setting the content has to join the whole
  // tree and not just its root.
  container->SetContent(root);
  EXPECT_EQ(root->Container(), container);
  EXPECT_EQ(child->Container(), container);
  EXPECT_EQ(root->Looper(), looper);
  EXPECT_EQ(child->Looper(), looper);

  // A gadget added later joins at once; a removed one leaves.
  QVControl* late = new QVControl(nullptr, 0);
  child->AddChild(late, nullptr);
  EXPECT_EQ(late->Looper(), looper);
  EXPECT_EQ(late->Container(), container);
  EXPECT_EQ(child->RemoveChild(late), late);
  EXPECT_EQ(late->Looper(), nullptr);
  EXPECT_EQ(late->Container(), nullptr);
  delete late;

  // The focus request goes through the container.
  child->MakeFocus(true);
  EXPECT_TRUE(child->IsFocus());
  EXPECT_EQ(container->QVFocus(), child);
  child->MakeFocus(false);
  EXPECT_EQ(container->QVFocus(), nullptr);

  delete container;  // deletes the tree
  ASSERT_TRUE(looper->Lock());
  // The looper counts itself as a handler, so 1 means that the container and its gadgets have all
  // left.
  EXPECT_EQ(looper->CountHandlers(), 1);
  // Quit needs the looper locked, which the assertion above ensures, and it also deletes the
  // looper.
  looper->Quit();
}

TEST(QVBaseTest, GadgetsCreateTheSettingsAndSetCursors)
{
  QVControl gadget(nullptr, 0);
  // No test code sets the preferences here; constructing a gadget is enough to make them exist.
  EXPECT_NE(qv_preferences, nullptr);
  gadget.SetWaitCursor();
  // Compares the cursor's raw data bytes, so the check does not depend on which cursor object was
  // used to set it.
  EXPECT_EQ(std::memcmp(platform_current_cursor(), QVBase::kWaitCursor, B_CURSOR_DATA_SIZE), 0);
  EXPECT_TRUE(BCursor(QVBase::kWaitCursor).IsValid());
  gadget.SetIBeamCursor();
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE), 0);
  gadget.SetHandCursor();
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE), 0);
}

}  // namespace
