// Frames: the insets of each frame type, the standard drawing of a gadget
// (children, background around them, frame), the pointer-inside state bit
// and the drawing of every frame type in every state.
#include "QVFrame.h"

#include <algorithm>

#include "Bitmap.h"
#include "QVControl.h"
#include "Region.h"
#include "View.h"
#include "private/QVGridCells.h"

namespace {

// A marker for "no insets", not a size. AddFrame and CutFrame compare against it, so it must
// differ from any inset a built-in type really uses.
const QVRect<int32> kNoInsets(1, 1, -1, -1);

// Edges are inclusive, so sharing one pixel column or row is enough: 0..4 meets 4..8 but not 5..8.
bool Meets(const QVRect<int32>& a, const QVRect<int32>& b)
{
  bool h = (a.left <= b.left && b.left <= a.right) || (b.left <= a.left && a.left <= b.right);
  bool v = (a.top <= b.top && b.top <= a.bottom) || (b.top <= a.top && a.top <= b.bottom);
  return h && v;
}

// Rectangles that don't overlap give an inverted result, not an error: 0..4 and 6..9 give left 6
// and right 4. Callers have to test for that where it matters.
QVRect<int32> Intersect(const QVRect<int32>& a, const QVRect<int32>& b)
{
  return QVRect<int32>(std::max(a.left, b.left), std::max(a.top, b.top),
                       std::min(a.right, b.right), std::min(a.bottom, b.bottom));
}

QVRect<int32> Inset(const QVRect<int32>& r, int32 k)
{
  return QVRect<int32>(r.left + k, r.top + k, r.right - k, r.bottom - k);
}

// With inclusive edges, left equal to right is still one pixel wide and therefore not empty.
bool IsEmpty(const QVRect<int32>& r)
{
  return r.left > r.right || r.top > r.bottom;
}

}  // namespace

QVFrame::QVFrame(const char* name, uint32 flags)
    : QVToolKit(name, flags), fFrameType(QV_FRAME_NONE), fFrameState(0), fCustomInsets(kNoInsets)
{
}

QVFrame::QVFrame(QVControl* model, QVView* view, const char* name, uint32 flags)
    : QVToolKit(model, view, name, 0),
      fFrameType(QV_FRAME_NONE),
      fFrameState(0),
      fCustomInsets(kNoInsets)
{
  (void)flags;
}

QVFrame::~QVFrame() = default;

// --- insets ---------------------------------------------------------------

QVRect<int32> QVFrame::FrameRect(qv_frame_type type)
{
  // The insets have to match the pixels that DrawFrame paints. A default button has two outlines
  // and a bevel, 3 pixels, where a normal one has one outline and a bevel, 2 pixels. Changing the
  // default state therefore changes the space left for the content.
  const bool isDefault = (fFrameState & QV_STATE_DEFAULT) != 0;
  switch (type) {
    case QV_FRAME_GROOVE:
    case QV_FRAME_FIELD:
    case QV_FRAME_BLANK:
    case QV_FRAME_OUTLINED:
    case QV_FRAME_LIST:
      return QVRect<int32>(2, 2, 2, 2);
    case QV_FRAME_BUTTON:
    case QV_FRAME_HEADER:
      return isDefault ? QVRect<int32>(3, 3, 3, 3) : QVRect<int32>(2, 2, 2, 2);
    case QV_FRAME_THIN_SUNKEN:
    case QV_FRAME_THIN_RAISED:
    case QV_FRAME_FOCUS:
    case QV_FRAME_FLAT:
      return QVRect<int32>(1, 1, 1, 1);
    case QV_FRAME_CUSTOM:
      return fCustomInsets;
    case QV_FRAME_FIELD_BUTTON:
      // The left side has a separator line and the bevel, the other sides just the bevel.
      return QVRect<int32>(2, 1, 1, 1);
    default:
      return kNoInsets;
  }
}

QVRect<int32> QVFrame::AddFrame(QVRect<int32> r, qv_frame_type type)
{
  // Types without insets leave the rectangle alone; the custom type applies
  // its insets whatever they are.
  if (type != QV_FRAME_CUSTOM && FrameRect(type) == kNoInsets) return r;
  QVRect<int32> i = FrameRect(type);
  // The reverse of CutFrame: with insets of 2, the rectangle 10,10,50,30 grows to 8,8,52,32.
  return QVRect<int32>(r.left - i.left, r.top - i.top, r.right + i.right, r.bottom + i.bottom);
}

QVRect<int32> QVFrame::CutFrame(QVRect<int32> r, qv_frame_type type)
{
  if (type != QV_FRAME_CUSTOM && FrameRect(type) == kNoInsets) return r;
  QVRect<int32> i = FrameRect(type);
  // A rectangle smaller than its insets comes out inverted: 0..2 with insets of 2 gives left 2 and
  // right 0.
  return QVRect<int32>(r.left + i.left, r.top + i.top, r.right - i.right, r.bottom - i.bottom);
}

void QVFrame::SetCustomFrame(QVRect<int32> insets)
{
  // This only stores the insets; it starts neither a layout nor a redraw. They count only while
  // the frame type is QV_FRAME_CUSTOM.
  fCustomInsets = insets;
}

QVRect<int32> QVFrame::CutBorder(QVRect<int32> r)
{
  QVRect<int32> b = Border();
  return QVRect<int32>(r.left + b.left, r.top + b.top, r.right - b.right, r.bottom - b.bottom);
}

// --- standard drawing -----------------------------------------------------

void QVFrame::UseBackgroundPen()
{
  // A negative background pen means that the plain background colour is used instead. StripFill
  // reads the pen set here, so this has to run before it.
  if (BackgroundPen() >= 0)
    SetHighPen(BackgroundPen());
  else
    SetHighColor(BackgroundColor());
}

void QVFrame::StripFill(const QVRect<int32>& cell, const QVRect<int32>& child)
{
  // The fill uses whatever high pen is current, so the caller must choose it first. Pens from
  // QV_PEN_NONE upwards paint nothing.
  if (HighPen() >= QV_PEN_NONE) return;
  BView* v = View();
  if (v == nullptr) return;
  // The top and bottom strips take the full width and the side strips only the child's height, so
  // no pixel is painted twice. For the cell 0..9 and the child 2..7 in both directions, the top
  // strip covers rows 0..1, the sides rows 2..7 and the bottom rows 8..9.
  const QVRect<int32> strips[4] = {
      QVRect<int32>(cell.left, cell.top, cell.right, child.top - 1),
      QVRect<int32>(cell.left, child.top, child.left - 1, child.bottom),
      QVRect<int32>(child.right + 1, child.top, cell.right, child.bottom),
      QVRect<int32>(cell.left, child.bottom + 1, cell.right, cell.bottom),
  };
  BBitmap* tile = HighPen() >= 0 && qv_preferences != nullptr
                      ? qv_preferences->Pattern(HighPen())
                      : nullptr;
  if (tile != nullptr) {
    BRect f = v->Frame();
    QVRect<int32> area(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
    // All strips are tiled against the same area and offset, so the pattern is laid out alike in
    // each of them.
    for (const QVRect<int32>& strip : strips)
      DrawTiled(tile, area, strip, QVPoint<int32>(0, 0), v);
    return;
  }
  // A child flush with an edge of its cell makes an inverted strip, which must stay out of the
  // region. The rest is painted in a single call.
  BRegion region;
  for (const QVRect<int32>& strip : strips)
    if (!IsEmpty(strip)) region.Include(BRect(strip.left, strip.top, strip.right, strip.bottom));
  v->FillRegion(&region, B_SOLID_HIGH);
}

void QVFrame::FillAround(QVRect<int32>& inner, QVRect<int32>& outer)
{
  // The arguments change places here: this method takes the inner rectangle first, StripFill the
  // outer one.
  StripFill(outer, inner);
}

void QVFrame::Draw(QVRect<int32> update)
{
  if (IsHidden() || IsFolded()) return;
  const int32 n = CountChilds();
  if (n == 0 || !HasVisibleChild()) {
    // Without a child to draw, the inside is filled like a leaf's, so a
    // group whose children are all hidden or folded leaves no stale pixels.
    DrawFrame(Frame());
    UseBackgroundPen();
    FillRect(Intersect(CutFrame(Frame()), update), QVPoint<int32>(-1, -1),
             QVRect<int32>(0, 0, 0, 0), 0);
    return;
  }
  // The list is a member so that its storage is reused; it grows only when there are more children
  // than it has held before.
  if (static_cast<size_t>(n) > fVisible.capacity()) fVisible.reserve(n);
  fVisible.clear();
  bool leftOut = false;
  for (int32 i = 0; i < n; i++) {
    QVControl* child = ChildAt(i);
    if (child == nullptr) continue;
    if (child->IsHidden() || child->IsFolded())
      leftOut = true;
    else
      fVisible.push_back(child);
  }
  // CellFill needs cells that can be worked out from the children. A single column can do without
  // the hidden ones, but in a grid a missing child would shift the others into wrong cells. That
  // case, and children placed by hand, go through clipping instead.
  if (!AutomaticLayout() || (Columns() > 1 && leftOut))
    ClippedFill(update);
  else
    CellFill(update);
}

bool QVFrame::HasVisibleChild()
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (child != nullptr && !child->IsHidden() && !child->IsFolded()) return true;
  }
  return false;
}

void QVFrame::ClippedFill(QVRect<int32> update)
{
  DrawFrame(Frame());
  // The children are drawn before the background pen is set, because drawing them may change the
  // pen.
  QVBase::Draw(update);
  UseBackgroundPen();
  ClipPush(false);
  // The clip starts as the inside of the frame, and the children's frames are then taken out, so
  // the fill below can cover the whole frame without touching them. ClipUpdate has to come after
  // the last exclusion and before the fill, and ClipPop undoes the ClipPush.
  ClipInclude(CutFrame(Frame()));
  const int32 n = CountChilds();
  for (int32 i = 0; i < n; i++) {
    QVControl* child = ChildAt(i);
    if (child == nullptr || child->IsHidden() || child->IsFolded()) continue;
    if (Meets(child->Frame(), update)) ClipExclude(child->Frame());
  }
  ClipUpdate();
  FillRect(Frame(), QVPoint<int32>(-1, -1), QVRect<int32>(0, 0, 0, 0), 0);
  ClipPop();
}

void QVFrame::CellFill(QVRect<int32> update)
{
  const QVRect<int32> inner = CutFrame(Frame());
  // With one column the visible children form a line; in a grid every
  // child takes part (no child is hidden or folded then).
  std::vector<QVControl*> children;
  if (Columns() <= 1) {
    children = fVisible;
  } else {
    for (int32 i = 0; i < CountChilds(); i++)
      if (QVControl* child = ChildAt(i)) children.push_back(child);
  }
  const int32 count = static_cast<int32>(children.size());
  std::vector<QVRect<int32>> frames;
  frames.reserve(count);
  for (QVControl* child : children) frames.push_back(child->Frame());

  std::vector<QVRect<int32>> cells;
  // A single child owns the whole inside, so no grid needs to be worked out.
  if (count == 1)
    cells.push_back(inner);
  else
    cells = qv_detail::GridCells(frames, Columns(), Orientation(), inner);

  // Cells, frames and children are matched by index below, so their counts must agree. Otherwise
  // only the frame is drawn.
  if (static_cast<int32>(cells.size()) == count && count > 0) {
    // Visit the grid row by row from the top. Only a grid laid out in
    // columns (orientation 0) holds its children in another order.
    std::vector<int32> order;
    order.reserve(count);
    if (Columns() > 1 && Orientation() == 0) {
      const int32 rows = Columns();
      // In this orientation Columns() holds the number of rows, and the division rounds up. Five
      // children in 2 rows need 3 columns: the top row visits 0, 2, 4 and the next 1, 3, where
      // index 5 is dropped because it doesn't exist.
      const int32 cols = (count + rows - 1) / rows;
      for (int32 y = 0; y < rows; y++)
        for (int32 x = 0; x < cols; x++)
          if (x * rows + y < count) order.push_back(x * rows + y);
    } else {
      for (int32 i = 0; i < count; i++) order.push_back(i);
    }
    for (int32 i : order) {
      QVControl* child = children[i];
      // Children outside the update area are skipped, but the strips around them are still filled.
      // The background pen is chosen anew for each child because the child's drawing may have
      // changed it.
      if (Meets(frames[i], update)) child->Draw(Intersect(child->ClipRect(), update));
      UseBackgroundPen();
      StripFill(cells[i], frames[i]);
    }
  }
  DrawFrame(Frame());
}

void QVFrame::RenderPass5() {}

void QVFrame::RenderSetup(bool refresh)
{
  // A background still marked -2 is taken from the parent before the base class does its own
  // setup.
  if (BackgroundPen() == -2) SetBackgroundFromParent();
  QVToolKit::RenderSetup(refresh);
}

bool QVFrame::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  // Transit 0 is the pointer entering the view and 2 leaving it; other values don't change the
  // bit. The bit and the redraw are handled under the lock, while the base class gets the event in
  // any case.
  if (transit == 0 || transit == 2) {
    if (Lock()) {
      if (transit == 0)
        fFrameState |= QV_STATE_INSIDE;
      else
        fFrameState &= ~static_cast<qv_frame_state>(QV_STATE_INSIDE);
      DrawFrame(Frame());
      Unlock();
    }
  }
  return QVBase::MouseMoved(point, transit, drag);
}

const char* QVFrame::GadgetType()
{
  return "ThisWillCrash";
}

// --- frame drawing --------------------------------------------------------

void QVFrame::Bevel(const QVRect<int32>& q, qv_pen a, qv_pen b)
{
  // The first pen draws the right and bottom edges, the second the top and left. The second is
  // drawn later, so it also takes the top right and bottom left corners; swapping the two halves
  // would change those pixels.
  SetHighPen(a);
  VLine(q.right, q.top, q.bottom);
  HLine(q.left, q.bottom, q.right);
  SetHighPen(b);
  HLine(q.left, q.top, q.right);
  VLine(q.left, q.top, q.bottom);
}

void QVFrame::Outline(const QVRect<int32>& q, qv_pen pen)
{
  SetHighPen(pen);
  StrokeRect(q, 0);
}

void QVFrame::Erase(const QVRect<int32>& q, QVToolKit* owner)
{
  // The owner decides which background shows through; without one a fixed background pen is used.
  if (owner == nullptr)
    SetHighPen(QV_PEN_BG_LOW);
  else if (owner->BackgroundPen() >= 0)
    SetHighPen(owner->BackgroundPen());
  else
    SetHighColor(owner->BackgroundColor());
  const QVPoint<int32> none(-1, -1);
  const QVRect<int32> bounds(0, 0, 0, 0);
  // Four fills, each one pixel thick, clear just the outline and leave the inside alone.
  FillRect(QVPoint<int32>(q.left, q.top), QVPoint<int32>(q.right, q.top), none, bounds, 0);
  FillRect(QVPoint<int32>(q.left, q.top), QVPoint<int32>(q.left, q.bottom), none, bounds, 0);
  FillRect(QVPoint<int32>(q.left, q.bottom), QVPoint<int32>(q.right, q.bottom), none, bounds, 0);
  FillRect(QVPoint<int32>(q.right, q.top), QVPoint<int32>(q.right, q.bottom), none, bounds, 0);
}

void QVFrame::DrawFrame(QVRect<int32> r)
{
  // The insets are cleared only for frames that would paint nothing over them.
  if (DrawsNothing()) EraseInsets(r);
  DrawFrame(r, fFrameType, fFrameState);
}

bool QVFrame::DrawsNothing()
{
  // The comparison relies on the up and down levels being the lowest ones. The types below that
  // return !upOrDown must match those that DrawFrame leaves early for other levels; a type added
  // to one switch needs the same change in the other.
  const bool upOrDown = (fFrameState & QV_STATE_LEVEL_MASK) <= QV_STATE_DOWN;
  switch (fFrameType) {
    case QV_FRAME_BLANK:
      return true;
    case QV_FRAME_CUSTOM:
      // Groups of the custom type draw their own border around the frame.
      return CountChilds() == 0;
    case QV_FRAME_GROOVE:
    case QV_FRAME_FIELD:
    case QV_FRAME_THIN_SUNKEN:
    case QV_FRAME_OUTLINED:
    case QV_FRAME_THIN_RAISED:
    case QV_FRAME_LIST:
    case QV_FRAME_FOCUS:
    case QV_FRAME_PAINT:
    case QV_FRAME_FLAT:
      return !upOrDown;
    default:
      return false;
  }
}

// A frame that draws nothing still owns the pixels of its insets: they show
// the parent's background, so that nothing drawn there before a layout
// change stays behind, and a fresh window looks the same.
void QVFrame::EraseInsets(QVRect<int32> r)
{
  // At the top of the tree, or under a parent that is no QVToolKit, the frame's own background is
  // used.
  QVToolKit* owner = dynamic_cast<QVToolKit*>(Parent());
  if (owner == nullptr) owner = this;
  if (owner->BackgroundPen() >= 0)
    SetHighPen(owner->BackgroundPen());
  else
    SetHighColor(owner->BackgroundColor());
  // The intersection keeps the inner rectangle within r even when custom insets are negative.
  QVRect<int32> inner = Intersect(CutFrame(r), r);
  // When the insets use up the whole rectangle there is no inside to spare, so all of it is
  // filled. A width of 3 with insets of 2 ends up here.
  if (inner.left > inner.right || inner.top > inner.bottom)
    FillRect(r);
  else
    StripFill(r, inner);
}

void QVFrame::DrawFrame(QVRect<int32> r, qv_frame_type type, qv_frame_state state)
{
  // The look depends on the type and state passed in, not on the members, so a caller can draw a
  // frame other than its own.
  const uint32 level = state & QV_STATE_LEVEL_MASK;
  const bool pressed = level == QV_STATE_DOWN;
  const bool upOrDown = level == QV_STATE_UP || pressed;
  const bool disabled = (state & QV_STATE_DISABLED) != 0;
  const bool focused = (state & QV_STATE_FOCUSED) != 0;
  const bool inside = (state & QV_STATE_INSIDE) != 0;
  const bool isDefault = (state & QV_STATE_DEFAULT) != 0;
  // The outline pen of buttons, fields and outlined frames: the focus ring
  // wins over the disabled look.
  const qv_pen outline = focused ? QV_PEN_MARK : disabled ? QV_PEN_HALFDARK : QV_PEN_DARK;

  switch (type) {
    case QV_FRAME_GROOVE:
      if (!upOrDown) return;
      // The inner bevel repeats the outer one with its pens swapped, which makes the line look
      // engraved.
      Bevel(r, QV_PEN_HALFSHINE, QV_PEN_HALFDARK);
      Bevel(Inset(r, 1), QV_PEN_HALFDARK, QV_PEN_HALFSHINE);
      return;
    case QV_FRAME_BUTTON:
    case QV_FRAME_HEADER: {
      Outline(r, outline);
      QVRect<int32> c = Inset(r, 1);
      // The second outline pushes the bevel one pixel further in, which is why FrameRect gives
      // default buttons 3 pixels instead of 2.
      if (isDefault) {
        Outline(c, outline);
        c = Inset(r, 2);
      }
      // Pressing swaps the light and dark sides, so the button seems to sink.
      if (!pressed)
        Bevel(c, QV_PEN_HALFDARK, QV_PEN_SHINE);
      else
        Bevel(c, disabled ? QV_PEN_HALFDARK : QV_PEN_SHINE, QV_PEN_HALFDARK);
      return;
    }
    case QV_FRAME_FIELD:
      if (!upOrDown) return;
      Bevel(r, disabled ? QV_PEN_HALFSHINE : QV_PEN_SHINE, QV_PEN_HALFDARK);
      Outline(Inset(r, 1), outline);
      return;
    case QV_FRAME_THIN_SUNKEN:
      if (!upOrDown) return;
      Bevel(r, disabled ? QV_PEN_HALFSHINE : QV_PEN_SHINE,
            disabled ? QV_PEN_HALFDARK : QV_PEN_DARK);
      return;
    case QV_FRAME_OUTLINED:
      if (!upOrDown) return;
      Outline(r, outline);
      Bevel(Inset(r, 1), QV_PEN_HALFDARK, disabled ? QV_PEN_HALFSHINE : QV_PEN_SHINE);
      return;
    case QV_FRAME_THIN_RAISED:
      if (!upOrDown) return;
      // The same pen on all four sides makes a disabled frame look flat.
      if (disabled)
        Bevel(r, QV_PEN_HALFDARK, QV_PEN_HALFDARK);
      else if (pressed)
        Bevel(r, QV_PEN_HALFSHINE, QV_PEN_DARK);
      else
        Bevel(r, QV_PEN_DARK, QV_PEN_HALFSHINE);
      return;
    case QV_FRAME_LIST:
      if (!upOrDown) return;
      // The outer pixel is kept for the focus ring. Without focus it is painted in the parent's
      // background, which also removes a ring drawn earlier.
      if (focused)
        Outline(r, QV_PEN_MARK);
      else
        Erase(r, dynamic_cast<QVToolKit*>(Parent()));
      if (disabled)
        Bevel(Inset(r, 1), QV_PEN_HALFDARK, QV_PEN_HALFDARK);
      else
        Bevel(Inset(r, 1), QV_PEN_SHINE, QV_PEN_DARK);
      return;
    case QV_FRAME_FOCUS:
      if (!upOrDown) return;
      // Unlike the list frame, this one clears its ring with its own background.
      if (focused)
        Outline(r, QV_PEN_MARK);
      else
        Erase(r, this);
      return;
    case QV_FRAME_PAINT:
      if (!upOrDown) return;
      if (pressed)
        Bevel(r, disabled ? QV_PEN_HALFSHINE : QV_PEN_PAINTSHINE,
              disabled ? QV_PEN_HALFDARK : QV_PEN_PAINTDARK);
      else
        Bevel(r, disabled ? QV_PEN_HALFDARK : QV_PEN_PAINTDARK,
              disabled ? QV_PEN_HALFSHINE : QV_PEN_PAINTSHINE);
      return;
    case QV_FRAME_FLAT:
      if (!upOrDown) return;
      // Pressed wins over the pointer being inside, and that over focus. A disabled frame gets no
      // bevel in the first two cases. With none of the three, the outline is erased so that an
      // earlier bevel or ring disappears.
      if (pressed) {
        if (!disabled) Bevel(r, QV_PEN_HALFSHINE, QV_PEN_HALFDARK);
      } else if (inside) {
        if (!disabled) Bevel(r, QV_PEN_HALFDARK, QV_PEN_HALFSHINE);
      } else if (focused) {
        Outline(r, QV_PEN_MARK);
      } else {
        Erase(r, this);
      }
      return;
    case QV_FRAME_FIELD_BUTTON: {
      SetHighPen(disabled ? QV_PEN_HALFDARK : QV_PEN_DARK);
      VLine(r.left, r.top, r.bottom);
      // The bevel starts one pixel to the right of the separator, which together make the left
      // inset of 2. Focus has no effect on this type.
      QVRect<int32> c(r.left + 1, r.top, r.right, r.bottom);
      if (pressed)
        Bevel(c, QV_PEN_SHINE, QV_PEN_HALFDARK);
      else
        Bevel(c, QV_PEN_HALFDARK, QV_PEN_SHINE);
      return;
    }
    default:
      // None, blank, custom and unknown types draw nothing.
      return;
  }
}
