// The gadgets that host platform views (a toolkit view, a menu bar, a text
// view in its scroll view) keep them as children of the container view,
// where the platform draws them by itself. When a gadget is hidden or folded
// (directly, or because a group above it is, as the pages of a tab group
// that are not shown) its platform view must be hidden too, else it keeps
// drawing over the gadgets that took its place.
#ifndef QVVIEWHOST_H
#define QVVIEWHOST_H

class BView;
class QVBase;

namespace qv_detail {

class ViewHost {
public:
  virtual ~ViewHost() = default;
  // The platform view the gadget keeps in the container view, or NULL.
  virtual BView* HostedView() const = 0;
};

// Shows or hides the hosted views of `gadget` and of every gadget below it
// as those gadgets are now (hidden or folded, themselves or by a parent).
void SyncHostedViews(QVBase* gadget);

}  // namespace qv_detail

#endif
