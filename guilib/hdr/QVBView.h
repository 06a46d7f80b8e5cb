// Gadgets that give platform views a place in a gadget tree: QVBView hosts
// any toolkit view, QVMenuBar a platform menu bar it creates. The hosted
// view is a child of the container view, kept at the gadget's place and
// size, shown and hidden with it; the gadgets never delete it.
#ifndef QVBVIEW_H
#define QVBVIEW_H

#include "QVControl.h"
#include "QVViewHost.h"

class BMenuBar;
class QVView;

class QVBView : public QVControl, public qv_detail::ViewHost {
public:
  QVBView(const char* name, uint32 flags);
  ~QVBView() override;

  // Removes the present view from the container view and hosts `view`
  // instead; NULL only removes it (the gadget forgets it too).
  virtual void SetView(QVView* view);
  QVView* GetView() const { return fView; }

  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void RenderSetup(bool refresh) override;
  void SelfAdded() override;
  void SelfRemoved() override;
  void FillDataMessage(BMessage* message) override;
  BView* HostedView() const override;

private:
  QVView* fView = nullptr;
};

class QVMenuBar : public QVControl, public qv_detail::ViewHost {
public:
  QVMenuBar(const char* name, uint32 flags);
  ~QVMenuBar() override;

  // The platform menu bar, for the program to fill with menus.
  BMenuBar* MenuBar() const { return fMenuBar; }

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FrameModified(QVRect<int32> frame, bool refresh) override;
  BView* HostedView() const override;

private:
  int32 Height() const;

  BMenuBar* fMenuBar;
  bool fAttached = false;
};

namespace qv_detail {
// Adds `view` to the container view of `gadget` unless it is already a
// child there, or takes it out; under the window's lock when there is a
// window. False when that lock fails.
bool HostView(QVControl* gadget, BView* view, bool add);
// Shows or hides `view`, hosted by `gadget`, as the gadget now is (hidden or
// folded, itself or by a parent).
void SyncHostedView(QVControl* gadget, BView* view);
}  // namespace qv_detail

#endif
