// Lock helpers of the list view's sources.
#ifndef QVLISTVIEWPRIVATE_H
#define QVLISTVIEWPRIVATE_H

#include "QVListView.h"

// Tries the window lock for a public operation; without it, the thread
// draws nothing until the operation ends.
class QVListView::WindowTry {
public:
  explicit WindowTry(QVListView* view);
  ~WindowTry();
  WindowTry(const WindowTry&) = delete;
  WindowTry& operator=(const WindowTry&) = delete;
  bool Locked() const { return fLocked; }

private:
  QVListView* fView;
  bool fLocked;
};

// Holds the item lock for a scope.
class QVListView::ItemsGuard {
public:
  explicit ItemsGuard(QVListView* view) : fView(view), fLocked(view->LockItems()) {}
  ~ItemsGuard()
  {
    if (fLocked) fView->UnlockItems();
  }
  ItemsGuard(const ItemsGuard&) = delete;
  ItemsGuard& operator=(const ItemsGuard&) = delete;
  explicit operator bool() const { return fLocked; }

private:
  QVListView* fView;
  bool fLocked;
};

#endif
