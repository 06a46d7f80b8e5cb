// Fixture of the combo gadgets' tests: a shown window holding a combo and a
// filler to its right, an injector for the pop-up window too, and waits on
// the pop-up's state and on its watcher's polls.
#ifndef TESSALINE_TESTS_COMBO_FIXTURE_H
#define TESSALINE_TESTS_COMBO_FIXTURE_H

#include <memory>

#include "EventInjector.h"
#include "QVComboPopUp.h"
#include "QVContainer.h"
#include "WindowFixture.h"

class ComboFixture : public WindowFixture {
protected:
  ComboFixture(const char* scratch, const char* looper, uint32 only)
      : WindowFixture(scratch, looper, only)
  {
  }

  // Opens a window at `frame` with `combo` (sending `what` to the catcher)
  // at its left and a filler at its right.
  void Open(QVComboPopUp* combo, uint32 what, QVRect<int32> frame = QVRect<int32>(40, 40, 279, 99))
  {
    fCombo = combo;
    auto* root = new QVControl(nullptr, 0);
    combo->SetMessage(what);
    combo->SetTarget(&fCatcher, fLooper);
    combo->SetWeight(QVPoint<int32>(1, 0));
    root->AddChild(combo, nullptr);
    fFiller = new QVControl(nullptr, 0);
    fFiller->SetUserMinSize(QVPoint<int32>(60, 20));
    root->AddChild(fFiller, nullptr);
    OpenWindow(frame, "combo", root);
    fInput = std::make_unique<EventInjector>(fWindow);
    fPopUp = combo->PopUpWindow();
    fPopUpInput = std::make_unique<EventInjector>(fPopUp);
  }

  bool Shown()
  {
    bool shown = false;
    InWindow([&] { shown = fCombo->IsPopUpShown(); });
    return shown;
  }

  bool WaitShown(bool shown)
  {
    return WaitForCondition([&] {
      if (!fPopUp->Lock()) return false;
      bool now = !fPopUp->IsHidden();
      fPopUp->Unlock();
      return now == shown;
    });
  }

  // Waits until the pop-up has handled the events posted to it (so the
  // mouse state is theirs) and the watcher has made two more polls: at
  // least one whole poll then saw the mouse as it is now.
  bool WatcherLooked()
  {
    if (!fPopUpInput->Sync() || !fInput->Sync()) return false;
    int32 start = fPopUp->WatcherPolls();
    return WaitForCondition([&] { return fPopUp->WatcherPolls() >= start + 2; });
  }

  // The inner gadgets reach the combo by messages posted while its window
  // handles an event; the pop-up's list reaches it the same way.
  size_t Sent()
  {
    EXPECT_TRUE(SyncLooper(fPopUp));
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fWindow));
    EXPECT_TRUE(SyncLooper(fLooper));
    return fCatcher.Messages().size();
  }

  QVRect<int32> FrameOf(QVControl* gadget)
  {
    QVRect<int32> frame;
    InWindow([&] { frame = gadget->Frame(); });
    return frame;
  }

  static BPoint Centre(QVRect<int32> r) { return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  BRect PopUpFrame()
  {
    BRect frame;
    if (fPopUp->Lock()) {
      frame = fPopUp->Frame();
      fPopUp->Unlock();
    }
    return frame;
  }

  // The centre of row `row` of the pop-up's list, in pop-up coordinates.
  BPoint RowPoint(int32 row)
  {
    QVRect<int32> rect;
    QVListView* list = fCombo->PopUpList();
    if (fPopUp->Lock()) {
      rect = list->ItemRect(row);
      QVPoint<int32> top = list->ConvertToListView(QVPoint<int32>(rect.left, rect.top));
      rect = QVRect<int32>(top.x, top.y, top.x + 10, top.y + rect.bottom - rect.top);
      fPopUp->Unlock();
    }
    return Centre(rect);
  }

  QVComboPopUp* fCombo = nullptr;
  QVControl* fFiller = nullptr;
  QVComboPopUpWindow* fPopUp = nullptr;
  std::unique_ptr<EventInjector> fInput;
  std::unique_ptr<EventInjector> fPopUpInput;
};

#endif
