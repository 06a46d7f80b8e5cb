// The splitter bar: the resize cursors, and the boundary moved by giving
// the two neighbours weights in proportion to the extents they should have
// and laying the parent out again in place.
#include "QVBalance.h"

#include "Message.h"

// Draws a thin bar between two sibling gadgets and lets the pointer drag the boundary between
// them. MouseDown records where the bar was gripped, MouseHold turns each pointer position into
// new weights for the neighbours, and MouseUp ends the drag. MouseHold relies on the grip offset,
// so a press must come first. Sizes, cursors and drag axis all follow the parent's orientation,
// and the boundary moves only while the bar is the middle of exactly three children.
const uint8 QVBalance::kUpDownCursor[B_CURSOR_DATA_SIZE] = {
    16, 1, 7, 7,
    0x00, 0x00, 0x1f, 0xf0, 0x08, 0x20, 0x04, 0x40, 0x02, 0x80, 0x01, 0x00, 0x7f, 0xfc, 0x40, 0x04,
    0x7f, 0xfc, 0x01, 0x00, 0x02, 0x80, 0x04, 0x40, 0x08, 0x20, 0x1f, 0xf0, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x1f, 0xf0, 0x0f, 0xe0, 0x07, 0xc0, 0x03, 0x80, 0x01, 0x00, 0x7f, 0xfc, 0x7f, 0xfc,
    0x7f, 0xfc, 0x01, 0x00, 0x03, 0x80, 0x07, 0xc0, 0x0f, 0xe0, 0x1f, 0xf0, 0x00, 0x00, 0x00, 0x00};

const uint8 QVBalance::kLeftRightCursor[B_CURSOR_DATA_SIZE] = {
    16, 1, 7, 7,
    0x00, 0x00, 0x00, 0x00, 0x03, 0x80, 0x42, 0x84, 0x62, 0x8c, 0x52, 0x94, 0x4a, 0xa4, 0x46, 0xc4,
    0x4a, 0xa4, 0x52, 0x94, 0x62, 0x8c, 0x42, 0x84, 0x03, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x03, 0x80, 0x43, 0x84, 0x63, 0x8c, 0x73, 0x9c, 0x7b, 0xbc, 0x7f, 0xfc,
    0x7b, 0xbc, 0x73, 0x9c, 0x63, 0x8c, 0x43, 0x84, 0x03, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

namespace {
constexpr int32 kThickness = 3;
constexpr int32 kWeightOne = 65536;
// Transits of MouseMoved.
constexpr int32 kEntered = 0;
constexpr int32 kExited = 2;
}  // namespace

QVBalance::QVBalance(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetFrameType(QV_FRAME_THIN_RAISED);
  // Bits 4 to 11 of the state survive and the low four become 1, so 0x123 turns into 0x121.
  SetFrameState((FrameState() & 0xff0) | 1);
}

QVBalance::~QVBalance() = default;

QVPoint<int32> QVBalance::MinSize()
{
  return QVPoint<int32>(kThickness, kThickness);
}

// The bar stays 3 thick along the parent's layout axis and may stretch across it; without a parent
// it is fixed both ways.
QVPoint<int32> QVBalance::MaxSize()
{
  QVControl* parent = ParentControl();
  if (parent == nullptr) return QVPoint<int32>(kThickness, kThickness);
  if (parent->Orientation() == 0) return QVPoint<int32>(kThickness, kMaxExtent);
  return QVPoint<int32>(kMaxExtent, kThickness);
}

void QVBalance::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  SetHighPen(fDragging ? QV_PEN_MARK : QV_PEN_PAINT);
  FillRect(CutFrame(Frame()));
}

void QVBalance::SetResizeCursor()
{
  QVControl* parent = ParentControl();
  if (parent == nullptr) return;
  platform_set_cursor(parent->Orientation() == 1 ? kUpDownCursor : kLeftRightCursor);
}

bool QVBalance::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!IsEnabled()) return false;
  if (transit == kEntered) {
    SetResizeCursor();
    return true;
  }
  if (transit == kExited) {
    // During a drag the pointer may leave the bar, so the resize cursor stays until MouseUp picks
    // one.
    if (!fDragging) SetHandCursor();
    return true;
  }
  return false;
}

QVControl* QVBalance::ParentControl()
{
  return dynamic_cast<QVControl*>(Parent());
}

// A true result also guarantees a parent, which is why MouseDown and MouseHold use it unchecked.
bool QVBalance::IsMiddleOfThree()
{
  QVControl* parent = ParentControl();
  return parent != nullptr && parent->CountChilds() == 3 && parent->IndexOf(this) == 1;
}

bool QVBalance::MouseDown(QVPoint<int32> point, uint32, int32)
{
  fDragging = true;
  RedrawSelf();
  if (IsMiddleOfThree()) {
    const QVRect<int32> frame = Frame();
    fGrabOffset = ParentControl()->Orientation() == 1 ? point.y - frame.top + 1 : point.x - frame.left + 1;
  }
  return true;
}

void QVBalance::MouseHold(QVPoint<int32> point, uint32)
{
  if (!IsMiddleOfThree()) return;
  QVControl* parent = ParentControl();
  QVControl* a = parent->ChildAt(0);
  QVControl* b = parent->ChildAt(2);
  const bool vertical = parent->Orientation() == 1;
  const QVRect<int32> fa = a->Frame();
  const QVRect<int32> fb = b->Frame();
  const int32 extentA = vertical ? fa.bottom - fa.top : fa.right - fa.left;
  const int32 extentB = vertical ? fb.bottom - fb.top : fb.right - fb.left;
  const int32 total = extentA + extentB;
  // Neighbours with no extent between them give nothing to share.
  if (total <= 0) return;
  const int32 minA = vertical ? a->CurrentMinSize().y : a->CurrentMinSize().x;
  const int32 minB = vertical ? b->CurrentMinSize().y : b->CurrentMinSize().x;
  // With a from 0 to 100, Space() 2 and the bar starting at 103, a press at 104 stores offset 2;
  // holding there gives 104 - 0 - 2 - 2 = 100, the present extent, so nothing moves.
  int32 wanted = (vertical ? point.y - fa.top : point.x - fa.left) - Space() - fGrabOffset;
  if (wanted < minA) wanted = minA;
  // Checked last, so b's minimum wins when both cannot fit: total 100 with minimums 60 and 50
  // gives a 50.
  if (total - wanted < minB) wanted = total - minB;
  if (wanted == extentA) return;

  // The product needs 64 bits, since it passes the 32-bit range from 32768 on. 300 of 400 gives
  // 49152, and b takes the remaining 16384, so rounding never changes the sum.
  const int32 weightA = int32((int64(wanted) * kWeightOne) / total);
  const int32 weightB = kWeightOne - weightA;
  if (vertical) {
    a->SetWeight(QVPoint<int32>(a->Weight().x, weightA));
    b->SetWeight(QVPoint<int32>(b->Weight().x, weightB));
  } else {
    a->SetWeight(QVPoint<int32>(weightA, a->Weight().y));
    b->SetWeight(QVPoint<int32>(weightB, b->Weight().y));
  }
  // Saved before SetFrame replaces it: the parent is laid out at the origin in its old size, then
  // pass 4 gets the old corner.
  const QVRect<int32> p = parent->Frame();
  parent->SetFrame(QVRect<int32>(0, 0, p.right - p.left, p.bottom - p.top));
  parent->RenderPass3(false);
  parent->RenderPass4(QVPoint<int32>(p.left, p.top), false);
  parent->RedrawSelf();
}

void QVBalance::MouseUp(QVPoint<int32> point)
{
  fDragging = false;
  if (Frame().Contains(point)) {
    SetResizeCursor();
  } else {
    SetHandCursor();
  }
  RedrawSelf();
}
