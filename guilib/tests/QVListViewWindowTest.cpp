// The list view in a shown window: items added from another thread while
// the window is busy, the selection message reaching its target, and a
// selection published by a list in another window.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "DisplayWindow.h"
#include "Journey.h"
#include "ListTestItems.h"
#include "QVListColumn.h"
#include "WindowFixture.h"

namespace {

constexpr uint32 kSelected = 'lsel';

// Records the threads that draw it.
class DrawRecorder : public QVListView {
public:
  explicit DrawRecorder(const char* name = nullptr) : QVListView(name, 0) {}
  void Draw(QVRect<int32> update) override
  {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fThreads.insert(find_thread(nullptr));
      fDraws++;
    }
    QVListView::Draw(update);
  }
  std::set<thread_id> Threads()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fThreads;
  }
  int32 Draws()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fDraws;
  }
  void Forget()
  {
    std::lock_guard<std::mutex> lock(fLock);
    fThreads.clear();
    fDraws = 0;
  }

private:
  std::mutex fLock;
  std::set<thread_id> fThreads;
  int32 fDraws = 0;
};

class QVListViewWindowTest : public WindowFixture {
protected:
  QVListViewWindowTest() : WindowFixture("list-window", "list-catcher", kSelected) {}

  // Shows a window whose only gadget is `view`.
  void OpenList(QVListView* view)
  {
    QVControl* root = new QVControl("root", 0);
    root->AddChild(view, nullptr);
    OpenWindow(QVRect<int32>(50, 50, 349, 249), "List", root);
  }
};

TEST_F(QVListViewWindowTest, AddingWhileTheWindowIsHeldDrawsLaterInTheWindowThread)
{
  DrawRecorder* view = new DrawRecorder();
  ASSERT_NO_FATAL_FAILURE(OpenList(view));
  view->SetWindowLockTimeout(20000);
  InWindow([&] { view->Forget(); });

  // This thread keeps the window locked while another one works on the list.
  ASSERT_TRUE(fWindow->Lock());
  std::atomic<bool> done{false};
  thread_id worker = -1;
  std::thread adder([&] {
    worker = find_thread(nullptr);
    for (int32 i = 0; i < 40; i++) view->AddItem(new NamedItem("row " + std::to_string(i)), -1, true);
    view->Select(3, true);
    view->SortItems(CompareByKey, false, false, true);
    delete view->RemoveItem(int32(0), true);
    done = true;
  });
  adder.join();  // it finishes although the window stays locked
  EXPECT_TRUE(done);
  EXPECT_EQ(0, view->Draws());
  EXPECT_EQ(39, view->CountItems());
  fWindow->Unlock();

  // The window's own thread makes the full redraw that was left out.
  ASSERT_TRUE(WaitForCondition([&] { return view->Draws() > 0; }));
  ASSERT_TRUE(SyncLooper(fWindow));
  std::set<thread_id> threads = view->Threads();
  EXPECT_EQ(0u, threads.count(worker));
  EXPECT_EQ(1u, threads.count(fWindow->Thread()));
}

TEST_F(QVListViewWindowTest, SelectionMessageReachesItsTarget)
{
  DrawRecorder* view = new DrawRecorder();
  ASSERT_NO_FATAL_FAILURE(OpenList(view));
  InWindow([&] {
    for (int32 i = 0; i < 5; i++) view->AddItem(new NamedItem("row " + std::to_string(i)), -1, true);
    view->SetSelectionMessage(kSelected);
    view->SetTarget(&fCatcher, nullptr);
    view->Select(2, true);
  });
  ASSERT_TRUE(WaitForCondition([&] { return !fCatcher.Whats().empty(); }));
  EXPECT_EQ(kSelected, fCatcher.Whats()[0]);
}

// A row selected in the window's thread outside an update (a click, a key)
// is drawn at once and must reach the screen then, not with the next update.
TEST_F(QVListViewWindowTest, SelectingOutsideAnUpdateFlushesTheRows)
{
  DrawRecorder* view = new DrawRecorder();
  ASSERT_NO_FATAL_FAILURE(OpenList(view));
  InWindow([&] {
    for (int32 i = 0; i < 5; i++) view->AddItem(new NamedItem("row " + std::to_string(i)), -1, true);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  for (int32 index : {2, -1}) {
    int64 before = 0;
    int64 after = 0;
    InWindow([&] {
      before = fWindow->_DisplayWindow()->FlushCount();
      view->Select(index, false);
      after = fWindow->_DisplayWindow()->FlushCount();
    });
    EXPECT_GT(after, before) << "select " << index;
  }
}

// The focus given to a list outside an update (by the program's own thread
// after the window first drew, as a window does when it is shown) is drawn
// at once and must reach the screen then: nothing else may come to show it.
TEST_F(QVListViewWindowTest, TheFocusFrameReachesTheScreenAtOnce)
{
  DrawRecorder* view = new DrawRecorder();
  ASSERT_NO_FATAL_FAILURE(OpenList(view));
  ASSERT_TRUE(SyncLooper(fWindow));
  for (bool focus : {true, false}) {
    ASSERT_TRUE(fWindow->Lock());
    const int64 before = fWindow->_DisplayWindow()->FlushCount();
    view->MakeFocus(focus);
    const int64 after = fWindow->_DisplayWindow()->FlushCount();
    fWindow->Unlock();
    EXPECT_GT(after, before) << "focus " << focus;
  }
}

}  // namespace

namespace {

// The list moved by the wheel as a person turns it over the list.
class ListWheelTest : public QVListViewWindowTest {
protected:
  void SetUp() override
  {
    fJourney = std::make_unique<Journey>();
    QVListViewWindowTest::SetUp();
  }

  void TearDown() override
  {
    fJourney.reset();
    QVListViewWindowTest::TearDown();
  }

  int32 Top(QVListView* view)
  {
    return fJourney->Read(fWindow, [&] { return view->ScrollPosition().y; });
  }

  std::unique_ptr<Journey> fJourney;
};

TEST_F(ListWheelTest, TheWheelOverAListScrollsItWithinItsRows)
{
  Journey& user = *fJourney;
  QVListView* view = new QVListView(nullptr, 0);
  ASSERT_NO_FATAL_FAILURE(OpenList(view));
  InWindow([&] {
    for (int32 i = 0; i < 60; i++) view->AddItem(new NamedItem("row " + std::to_string(i)), -1, true);
  });
  ASSERT_TRUE(SyncLooper(fWindow));
  const BPoint middle(100, 100);
  ASSERT_EQ(0, Top(view));
  ASSERT_TRUE(user.Wheel(fContainer, middle, 2));
  const int32 down = Top(view);
  EXPECT_GT(down, 0) << "the wheel did not scroll the list";
  ASSERT_TRUE(user.Wheel(fContainer, middle, -1));
  EXPECT_LT(Top(view), down);
  EXPECT_GT(Top(view), 0);
  // Turned far up, the list stops at its first row.
  ASSERT_TRUE(user.Wheel(fContainer, middle, -50));
  EXPECT_EQ(0, Top(view));
}

}  // namespace
