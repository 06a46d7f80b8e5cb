// Layout of the gadget tree: the four passes (minimum sizes, maximum sizes,
// sharing of the room, positions), hiding, folding and clipping.
#include "QVGroup.h"

#include <algorithm>
#include <string_view>

#include "QVContainer.h"
#include "QVControl.h"
#include "QVSafetyGroup.h"
#include "QVViewHost.h"

namespace {

// Limits are worked out from the children up, then each group divides its frame among its
// children, and last the extents are turned into positions. CalcFullLayout() runs all of this,
// while CalcResizeLayout() runs only the last two passes and builds on the fCurrentMin and
// fCurrentMax of an earlier run. The passes share fSizes, fPositions and fVisible, which are
// indexed by child. Hiding and folding just clear frames and mark the container; the gadgets move
// when the layout is next run.
int32 Along(const QVPoint<int32>& p, bool x)
{
  return x ? p.x : p.y;
}

void SetAlong(QVPoint<int32>& p, bool x, int32 value)
{
  if (x)
    p.x = value;
  else
    p.y = value;
}

int32 ExtentAlong(const QVRect<int32>& r, bool x)
{
  return x ? r.right : r.bottom;
}

void SetExtentAlong(QVRect<int32>& r, bool x, int32 value)
{
  if (x)
    r.right = value;
  else
    r.bottom = value;
}

int32 Clamp(int32 value, int32 low, int32 high)
{
  return std::max(std::min(value, high), low);
}

// Offset of a cell of thickness `thickness` and extent `extent` by an
// alignment along x (low four bits: 0 centre, 2 end) or y (next four bits:
// 0x00 centre, 0x20 end); any other value keeps it at the start.
int32 AlignOffset(int32 alignment, bool x, int32 thickness, int32 extent)
{
  int32 d = thickness - extent;
  if (d <= 0) return 0;
  int32 bits = x ? (alignment & 0x0F) : (alignment & 0xF0);
  if (bits == 0) return (d + 1) / 2;
  if (bits == (x ? 0x02 : 0x20)) return d;
  return 0;
}

}  // namespace

struct QVGroup::Line {
  std::vector<int32> cells;
};

QVGroup::QVGroup(const char* name, uint32 flags)
    : QVBase(name, flags),
      fCurrentMin(0, 0),
      fCurrentMax(0, 0),
      fGiven(0, 0),
      fVisibleCount(0),
      fBorder(0, 0, 0, 0),
      fFrame(0, 0, 0, 0),
      fClipRect(0, 0, 0, 0),
      fClipBound(0, 0, 65535, 65535),
      fUserMin(0, 0),
      fUserMax(kMaxExtent, kMaxExtent),
      fWeight(100, 100),
      fOffset(0, 0),
      fColumns(1),
      fStep(4),
      fOrientation(0),
      fAlignment(0),
      fFollowMode(3),
      fForceMode(0),
      fHidden(false),
      fAutomaticLayout(true),
      fFolded(false)
{
}

QVGroup::~QVGroup() = default;

void QVGroup::FrameModified(QVRect<int32>, bool) {}

// A negative component makes RenderPass1() measure the gadget from its children. With both at zero
// or above, the pass takes the answer as a size in pixels and does not descend into that child.
QVPoint<int32> QVGroup::MinSize()
{
  return QVPoint<int32>(-1, -1);
}

QVPoint<int32> QVGroup::MaxSize()
{
  return QVPoint<int32>(-1, -1);
}

void QVGroup::SetFrame(QVRect<int32> frame)
{
  fFrame = frame;
}

void QVGroup::SetOffset(QVPoint<int32> offset)
{
  fOffset = offset;
}

void QVGroup::SetUserMaxSize(QVPoint<int32> size)
{
  fUserMax = size;
}

void QVGroup::SetUserMinSize(QVPoint<int32> size)
{
  fUserMin = size;
}

void QVGroup::SetColumns(int32 columns)
{
  fColumns = columns;
}

void QVGroup::SetOrientation(int32 orientation)
{
  fOrientation = orientation;
}

void QVGroup::SetSpace(int32 space)
{
  // The step runs from the last pixel of one gadget to the first of the next, hence the extra one:
  // a space of 3 makes a step of 4, so a gadget at 0 to 99 is followed by one at 103, and 100 to
  // 102 stay free.
  fStep = space + 1;
}

void QVGroup::SetAlignment(int32 alignment)
{
  fAlignment = alignment;
}

void QVGroup::SetBorder(QVRect<int32> border)
{
  fBorder = border;
}

void QVGroup::SetWeight(QVPoint<int32> weight)
{
  fWeight = weight;
}

void QVGroup::Hide(bool hidden)
{
  if (Container() != nullptr && hidden != fHidden) Container()->SetNeedToResetLayout();
  ClearFrame();
  bool changed = hidden != fHidden;
  fHidden = hidden;
  // Comes last, once fHidden holds the new value, and only when the flag has really changed.
  if (changed) qv_detail::SyncHostedViews(this);
}

bool QVGroup::IsHidden()
{
  for (QVBase* gadget = this; gadget != nullptr; gadget = gadget->Parent()) {
    QVGroup* group = dynamic_cast<QVGroup*>(gadget);
    if (group != nullptr && group->fHidden) return true;
  }
  return false;
}

void QVGroup::SetAutomaticLayout(bool automatic)
{
  fAutomaticLayout = automatic;
}

void QVGroup::ResetLayout(bool force, bool refresh)
{
  QVContainer* container = Container();
  if (container != nullptr && (force || container->NeedToResetLayout()))
    container->ResetLayout(nullptr, refresh);
}

void QVGroup::SetFollowMode(int32 mode)
{
  fFollowMode = mode;
}

// Bit 2 gives the children equal minimum widths and bit 1 equal minimum heights, see
// RenderPass1(). Any mode but 0 also asks for the sizes of hidden children.
void QVGroup::SetForceMode(int32 mode)
{
  fForceMode = mode;
  SetNeedHiddenSize(mode != 0);
}

bool QVGroup::IsFolded()
{
  for (QVBase* gadget = this; gadget != nullptr; gadget = gadget->Parent()) {
    QVGroup* group = dynamic_cast<QVGroup*>(gadget);
    if (group != nullptr && group->fFolded) return true;
  }
  return false;
}

void QVGroup::Fold(bool folded)
{
  if (Container() != nullptr && folded != fFolded) Container()->SetNeedToResetLayout();
  ClearFrame();
  bool changed = folded != fFolded;
  fFolded = folded;
  if (changed) qv_detail::SyncHostedViews(this);
}

// The gadget's clip is shifted by the offsets of the whole chain before it is cut with that of the
// parent, which goes through the same steps. fClipBound is applied after the shift, so the offsets
// do not move it.
QVRect<int32> QVGroup::ClipRect()
{
  QVRect<int32> clip = fClipRect;
  clip.OffsetBy(OffsetSum());
  if (QVGroup* parent = dynamic_cast<QVGroup*>(Parent())) clip = clip & parent->ClipRect();
  return clip & fClipBound;
}

void QVGroup::SetClipRect(QVRect<int32> clip)
{
  fClipRect = clip;
}

QVRect<int32> QVGroup::VirtualClip()
{
  return ClipRect();
}

void QVGroup::RenderSetup(bool) {}

const char* QVGroup::GadgetType()
{
  return "ThisWillCrash";
}

// The order matters: RenderPass2() reuses the visible flags that RenderPass1() sets and takes
// fCurrentMin as the floor of fCurrentMax.
void QVGroup::CalcMinSizes(bool refresh)
{
  RenderPass1(refresh);
  RenderPass2(refresh);
}

void QVGroup::CalcFullLayout(QVRect<int32> r, bool refresh)
{
  CalcMinSizes(refresh);
  CalcResizeLayout(r, refresh);
}

// Needs the minimums and maximums of an earlier CalcMinSizes(). The frame starts at 0, 0 so that
// its right and bottom are plain extents while RenderPass3() shares them out; RenderPass4() then
// moves it to its real place.
void QVGroup::CalcResizeLayout(QVRect<int32> r, bool refresh)
{
  SetFrame(QVRect<int32>(0, 0, r.right - r.left, r.bottom - r.top));
  RenderPass3(refresh);
  RenderPass4(QVPoint<int32>(r.left, r.top), refresh);
}

void QVGroup::SafetyCheck()
{
  if (fColumns < 2) return;
  int32 count = CountChilds();
  if (count % fColumns != 0) {
    // Fills up the last run: 7 children in 3 columns leave a remainder of 1, so i takes 1 and 2,
    // and two fillers bring the count to 9.
    for (int32 i = count % fColumns; i < fColumns; i++) AddChild(new QVSafetyGroup(nullptr, 0), nullptr);
  }
  if (CountChilds() == 0) {
    for (int32 i = 0; i < fColumns; i++) AddChild(new QVSafetyGroup(nullptr, 0), nullptr);
  }
}

void QVGroup::ClearFrame()
{
  fFrame.Set(-1, -1, -1, -1);
  // With automatic layout off, the frames of the children are input: RenderPass3() lays each child
  // out in the frame it already has, so they must not be cleared.
  if (!fAutomaticLayout) return;
  for (int32 i = 0; i < CountChilds(); i++) ChildGroup(i)->ClearFrame();
}

QVRect<int32> QVGroup::Frame()
{
  QVRect<int32> frame = fFrame;
  frame.OffsetBy(OffsetSum());
  return frame;
}

QVPoint<int32> QVGroup::OffsetSum()
{
  QVPoint<int32> sum(0, 0);
  for (QVBase* gadget = this; gadget != nullptr; gadget = gadget->Parent()) {
    if (QVGroup* group = dynamic_cast<QVGroup*>(gadget)) sum += group->fOffset;
  }
  return sum;
}

// The arrays only grow, and growing throws their contents away. RenderPass2() therefore relies on
// RenderPass1() having sized them for the same children, or the visible flags would read as false.
void QVGroup::EnsureArrays(int32 count)
{
  size_t cells = static_cast<size_t>(count) + static_cast<size_t>(ColumnCount());
  if (fSizes.size() < cells) {
    fSizes.assign(cells, QVPoint<int32>(0, 0));
    fOffsets.assign(cells, QVPoint<int32>(0, 0));
    fPositions.assign(cells, QVPoint<int32>(0, 0));
  }
  if (fVisible.size() < static_cast<size_t>(count)) fVisible.assign(count, false);
}

QVGroup* QVGroup::ChildGroup(int32 index) const
{
  return ChildAt(index);
}

void QVGroup::RenderPass1(bool refresh)
{
  // May add children, so it has to come before the count is read.
  SafetyCheck();
  const int32 n = CountChilds();
  const int32 c = ColumnCount();
  const bool horizontal = IsHorizontal();
  fCurrentMin.Set(0, 0);
  if (n > 0) EnsureArrays(n);

  fVisibleCount = 0;
  // Under a forced group the hidden children are measured too; inside such
  // a hidden child its own children count by their own flag, so the hidden
  // child gets the size it has when shown.
  const bool measureHidden = NeedHiddenSize();
  for (int32 i = 0; i < n; i++) {
    QVGroup* child = ChildGroup(i);
    bool visible = (measureHidden ? !child->fHidden : !child->IsHidden()) && !child->IsFolded();
    fVisible[i] = visible;
    if (visible) fVisibleCount++;
    QVPoint<int32> size = child->MinSize();
    QVPoint<int32> minimum;
    if (size.x < 0 || size.y < 0) {
      child->RenderPass1(refresh);
      minimum = child->fCurrentMin;
    } else {
      // MinSize() answers in pixels, while the passes work with extents, the distance from the
      // first pixel to the last: 80 pixels become 79.
      minimum.Set(size.x - 1, size.y - 1);
    }
    minimum.x = std::max(minimum.x, child->fUserMin.x);
    minimum.y = std::max(minimum.y, child->fUserMin.y);
    child->fCurrentMin = minimum;
    fSizes[i] = minimum;
  }

  // Force mode evens out the minimums of all children, hidden ones too.
  if ((fForceMode & 3) != 0 && n > 0) {
    QVPoint<int32> largest(0, 0);
    for (int32 i = 0; i < n; i++) {
      largest.x = std::max(largest.x, fSizes[i].x);
      largest.y = std::max(largest.y, fSizes[i].y);
    }
    for (int32 i = 0; i < n; i++) {
      if (fForceMode & 2) fSizes[i].x = largest.x;
      if (fForceMode & 1) fSizes[i].y = largest.y;
      // Written back to the child as well, since ShareAxis() reads fCurrentMin and not fSizes.
      ChildGroup(i)->fCurrentMin = fSizes[i];
    }
  }

  int32 mainMin = 0;
  int32 crossMin = 0;
  if (c < 2) {
    for (int32 i = 0; i < n; i++) {
      if (!fVisible[i]) continue;
      mainMin += Along(fSizes[i], horizontal);
      crossMin = std::max(crossMin, Along(fSizes[i], !horizontal));
    }
    // Gaps lie between visible children only: extents of 30 and 50 with a step of 4 make 84.
    mainMin += (fVisibleCount - 1) * fStep;
  } else {
    const int32 runs = n / c;
    for (int32 r = 0; r < runs; r++) {
      bool counted = false;
      int32 thickness = 0;
      for (int32 i = r * c; i < r * c + c && i < n; i++) {
        if (!fVisible[i]) continue;
        counted = true;
        thickness = std::max(thickness, Along(fSizes[i], horizontal));
      }
      // Each counted line brings a step, and the one too many is taken off below: 34 + 54 - 4 = 84
      // for lines of 30 and 50. A line with no visible cell adds neither thickness nor step.
      if (counted) mainMin += thickness + fStep;
    }
    for (int32 p = 0; p < c; p++) {
      bool counted = false;
      int32 thickness = 0;
      for (int32 i = p; i < n; i += c) {
        if (!fVisible[i]) continue;
        counted = true;
        thickness = std::max(thickness, Along(fSizes[i], !horizontal));
      }
      if (counted) crossMin += thickness + fStep;
    }
    if (fVisibleCount > 0) {
      mainMin -= fStep;
      crossMin -= fStep;
    }
  }
  SetAlong(fCurrentMin, horizontal, mainMin);
  SetAlong(fCurrentMin, !horizontal, crossMin);
  if (n > 0) {
    fCurrentMin.x += fBorder.left + fBorder.right;
    fCurrentMin.y += fBorder.top + fBorder.bottom;
  }
  fCurrentMin.x = std::max(fCurrentMin.x, fUserMin.x);
  fCurrentMin.y = std::max(fCurrentMin.y, fUserMin.y);
}

void QVGroup::RenderPass2(bool refresh)
{
  const int32 n = CountChilds();
  const int32 c = ColumnCount();
  const bool horizontal = IsHorizontal();
  fCurrentMax.Set(kMaxExtent, kMaxExtent);
  if (n > 0) EnsureArrays(n);

  for (int32 i = 0; i < n; i++) {
    QVGroup* child = ChildGroup(i);
    QVPoint<int32> size = child->MaxSize();
    QVPoint<int32> maximum;
    if (size.x < 0 || size.y < 0) {
      child->RenderPass2(refresh);
      maximum = child->fCurrentMax;
    } else {
      maximum.Set(size.x - 1, size.y - 1);
    }
    maximum.x = std::max(std::min(maximum.x, child->fUserMax.x), child->fUserMin.x);
    maximum.y = std::max(std::min(maximum.y, child->fUserMax.y), child->fUserMin.y);
    child->fCurrentMax = maximum;
    fSizes[i] = maximum;
  }

  int32 mainMax = 0;
  // Across a single line the strictest child decides, so this starts high and only falls. In a
  // grid the cross lines add up, hence the restart from 0.
  int32 crossMax = kMaxExtent;
  if (c < 2) {
    for (int32 i = 0; i < n; i++) {
      if (!fVisible[i]) continue;
      mainMax += Along(fSizes[i], horizontal);
      crossMax = std::min(crossMax, Along(fSizes[i], !horizontal));
    }
    mainMax += (fVisibleCount - 1) * fStep;
  } else {
    crossMax = 0;
    const int32 runs = n / c;
    for (int32 r = 0; r < runs; r++) {
      bool counted = false;
      int32 thickness = kMaxExtent;
      for (int32 i = r * c; i < r * c + c && i < n; i++) {
        if (!fVisible[i]) continue;
        counted = true;
        thickness = std::min(thickness, Along(fSizes[i], horizontal));
      }
      if (counted) mainMax += thickness + fStep;
    }
    for (int32 p = 0; p < c; p++) {
      bool counted = false;
      int32 thickness = kMaxExtent;
      for (int32 i = p; i < n; i += c) {
        if (!fVisible[i]) continue;
        counted = true;
        thickness = std::min(thickness, Along(fSizes[i], !horizontal));
      }
      if (counted) crossMax += thickness + fStep;
    }
    if (fVisibleCount > 0) {
      mainMax -= fStep;
      crossMax -= fStep;
    }
  }
  SetAlong(fCurrentMax, horizontal, mainMax);
  SetAlong(fCurrentMax, !horizontal, crossMax);
  fCurrentMax.x += fBorder.left + fBorder.right;
  fCurrentMax.y += fBorder.top + fBorder.bottom;
  // The user maximum gives way to the minimum of the first pass, so fCurrentMax does not end up
  // below fCurrentMin.
  fCurrentMax.x = std::max(std::min(fCurrentMax.x, fUserMax.x), fCurrentMin.x);
  fCurrentMax.y = std::max(std::min(fCurrentMax.y, fUserMax.y), fCurrentMin.y);
}

// Hands out room by weight, in sweeps: each line asks for what it has plus its weighted part of
// what is still free, and is held between its limits. What a limited line cannot take stays free
// for the next sweep. With 200 to share, equal weights and a first line limited to 50, the first
// sweep gives 50 and 100, later ones raise the second to 149, and the loop at the end adds the
// last pixel, making 150.
void QVGroup::ShareAxis(std::vector<Line>& lines, bool alongX, bool mainLines, int32 room, int32 n)
{
  const int32 c = ColumnCount();
  auto visible = [&](int32 cell) { return static_cast<bool>(fVisible[cell]); };
  // The representative of a line: its first visible cell, else its last.
  std::vector<int32> reps;
  int64 totalWeight = 0;
  for (const Line& line : lines) {
    // back() needs a cell in the line. RenderPass3() sees to that: it leaves early without
    // children and starts no cross line beyond the last child.
    int32 rep = line.cells.back();
    for (int32 cell : line.cells) {
      if (visible(cell)) {
        rep = cell;
        break;
      }
    }
    reps.push_back(rep);
    // A line with nothing visible still counts here. Its part stays free and goes to the other
    // lines in the following sweeps.
    totalWeight += Along(ChildGroup(rep)->fWeight, alongX);
  }

  // The largest maximum along the axis among the cells of the line that
  // crosses a cell (its cross line for a cell of a run, its run for a cell
  // of a cross line).
  auto crossingMax = [&](int32 cell) {
    int32 largest = 0;
    bool first = true;
    if (mainLines) {
      for (int32 i = cell % c; i < n; i += c) {
        int32 m = Along(ChildGroup(i)->fCurrentMax, alongX);
        largest = first ? m : std::max(largest, m);
        first = false;
      }
    } else {
      int32 run = cell / c;
      for (int32 i = run * c; i < run * c + c && i < n; i++) {
        int32 m = Along(ChildGroup(i)->fCurrentMax, alongX);
        largest = first ? m : std::max(largest, m);
        first = false;
      }
    }
    return largest;
  };

  int32 free = room;
  const int32 maxSweeps = 4 * n + 1;
  for (int32 sweep = 0; sweep < maxSweeps; sweep++) {
    const int32 prev = free;
    for (size_t l = 0; l < lines.size(); l++) {
      QVGroup* rep = ChildGroup(reps[l]);
      int32 given = Along(rep->fGiven, alongX);
      int32 weight = Along(rep->fWeight, alongX);
      int32 want;
      if (weight == 0 || totalWeight == 0)
        want = Along(rep->fCurrentMin, alongX);
      else
        want = static_cast<int32>((static_cast<int64>(prev) * weight + 1) / totalWeight) + given;

      // A line without a visible cell takes no room. Given its weighted
      // share, a grid column (or row) whose cells are all hidden would
      // show as an empty band of background between the visible ones and
      // move them about as cells are hidden and shown; taking no room, it
      // behaves like a hidden gadget in a single line, whose room the
      // visible gadgets share.
      int32 hi = 0;
      int32 lo = 0;
      bool anyVisible = false;
      for (int32 cell : lines[l].cells) {
        if (!visible(cell)) continue;
        QVGroup* child = ChildGroup(cell);
        if (!anyVisible) hi = kMaxExtent;
        anyVisible = true;
        hi = std::min(hi, Along(child->fCurrentMax, alongX));
        lo = std::max(lo, Along(child->fCurrentMin, alongX));
      }
      // When the limits of the cells conflict, the minimum wins: a cell of at least 60 beside one
      // of at most 40 gives a line of 60, and the frame of the second cell is then cut back to 40.
      int32 extent = Clamp(want, lo, hi);
      for (int32 cell : lines[l].cells) {
        if (!visible(cell)) continue;
        QVGroup* child = ChildGroup(cell);
        SetAlong(child->fGiven, alongX, std::min(extent, crossingMax(cell)));
        SetExtentAlong(child->fFrame, alongX,
                       Clamp(extent, Along(child->fCurrentMin, alongX), Along(child->fCurrentMax, alongX)));
      }
      // Charges only what goes beyond the amount recorded in fGiven by earlier sweeps. The balance
      // drops below zero when the minimums need more than the room, and the later steps then try
      // to shrink the lines.
      free -= extent - given;
    }
    if (free == prev) break;
  }

  // What is left over, or missing, goes out one pixel per line in turn.
  const int64 maxSteps = 128 * static_cast<int64>(n);
  int64 steps = 0;
  while (free != 0 && steps < maxSteps) {
    for (size_t l = 0; l < lines.size() && free != 0 && steps < maxSteps; l++, steps++) {
      const Line& line = lines[l];
      if (mainLines && !visible(line.cells.front())) continue;
      // A line without a visible cell takes no room, leftover included.
      bool eligible = false;
      for (int32 cell : line.cells) eligible = eligible || visible(cell);
      for (int32 cell : line.cells) {
        if (!visible(cell)) continue;
        QVGroup* child = ChildGroup(cell);
        int32 extent = ExtentAlong(child->fFrame, alongX);
        if (free > 0 ? extent >= Along(child->fCurrentMax, alongX)
                     : extent <= Along(child->fCurrentMin, alongX)) {
          eligible = false;
          break;
        }
      }
      if (!eligible) continue;
      int32 delta = free > 0 ? 1 : -1;
      for (int32 cell : line.cells) {
        QVGroup* child = ChildGroup(cell);
        SetExtentAlong(child->fFrame, alongX, ExtentAlong(child->fFrame, alongX) + delta);
      }
      free -= delta;
    }
  }
}

// Stretches children of type "Group" to the largest extent in their line, without regard to their
// maximum; other gadgets keep theirs. Bit 2 of the mode is the switch for a horizontal group and
// bit 1 for a vertical one; the other bit adds the second direction in a grid.
void QVGroup::ApplyFollowMode(int32 n)
{
  const int32 c = ColumnCount();
  auto isGroup = [](QVGroup* child) {
    const char* type = child->GadgetType();
    return type != nullptr && std::string_view(type) == "Group";
  };
  // The largest extent along an axis among the visible cells of a run or
  // of a cross line.
  auto largestInRun = [&](int32 cell, bool x) {
    int32 largest = 0;
    int32 run = cell / c;
    for (int32 i = run * c; i < run * c + c && i < n; i++) {
      if (fVisible[i]) largest = std::max(largest, ExtentAlong(ChildGroup(i)->fFrame, x));
    }
    return largest;
  };
  auto largestInCross = [&](int32 cell, bool x) {
    int32 largest = 0;
    for (int32 i = cell % c; i < n; i += c) {
      if (fVisible[i]) largest = std::max(largest, ExtentAlong(ChildGroup(i)->fFrame, x));
    }
    return largest;
  };

  if (IsHorizontal()) {
    if ((fFollowMode & 2) == 0) return;
    if (c < 2) {
      int32 largest = 0;
      for (int32 i = 0; i < n; i++) largest = std::max(largest, ChildGroup(i)->fFrame.bottom);
      for (int32 i = 0; i < n; i++) {
        if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.bottom = largest;
      }
      return;
    }
    if (fFollowMode & 1) {
      for (int32 i = 0; i < n; i++) {
        if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.bottom = largestInCross(i, false);
      }
    }
    for (int32 i = 0; i < n; i++) {
      if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.right = largestInRun(i, true);
    }
  } else {
    if ((fFollowMode & 1) == 0) return;
    if (c < 2) {
      int32 largest = 0;
      for (int32 i = 0; i < n; i++) largest = std::max(largest, ChildGroup(i)->fFrame.right);
      for (int32 i = 0; i < n; i++) {
        if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.right = largest;
      }
      return;
    }
    for (int32 i = 0; i < n; i++) {
      if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.bottom = largestInRun(i, false);
    }
    if (fFollowMode & 2) {
      for (int32 i = 0; i < n; i++) {
        if (isGroup(ChildGroup(i))) ChildGroup(i)->fFrame.right = largestInCross(i, true);
      }
    }
  }
}

void QVGroup::RenderPass3(bool refresh)
{
  const int32 n = CountChilds();
  if (n == 0 || !fAutomaticLayout) {
    // RenderPass4() does not visit the children of a group without automatic layout, so each child
    // gets all four passes here, inside the frame it already has.
    for (int32 i = 0; i < n; i++) ChildGroup(i)->CalcFullLayout(ChildGroup(i)->fFrame, false);
    return;
  }
  // The visible flags of the last first pass may be stale or short when the
  // tree changed since; read them again.
  EnsureArrays(n);
  fVisibleCount = 0;
  for (int32 i = 0; i < n; i++) {
    fVisible[i] = !ChildGroup(i)->IsHidden() && !ChildGroup(i)->IsFolded();
    if (fVisible[i]) fVisibleCount++;
  }

  const int32 c = ColumnCount();
  const bool horizontal = IsHorizontal();
  int32 width = fFrame.right - fBorder.left - fBorder.right;
  int32 height = fFrame.bottom - fBorder.top - fBorder.bottom;
  for (int32 i = 0; i < n; i++) {
    // With left and top at 0, right and bottom are extents for ShareAxis() to write. fGiven must
    // restart at 0 too, or the room of an earlier layout would count as handed out already.
    ChildGroup(i)->fFrame.Set(0, 0, 0, 0);
    ChildGroup(i)->fGiven.Set(0, 0);
  }

  int32 mainRoom = horizontal ? width : height;
  int32 crossRoom = horizontal ? height : width;
  std::vector<Line> mainLines;
  std::vector<Line> crossLines;
  if (c < 2) {
    mainRoom -= (fVisibleCount - 1) * fStep;
    crossLines.emplace_back();
    for (int32 i = 0; i < n; i++) {
      // In a single line each child is a main line of its own, and all of them together form the
      // one cross line, so each may take the full cross room.
      mainLines.push_back(Line{{i}});
      crossLines.back().cells.push_back(i);
    }
  } else {
    const int32 runs = (n + c - 1) / c;
    // A grid sets aside the gaps between all its lines, also those with nothing visible, since
    // PlaceGrid() moves on by a step there as well.
    mainRoom -= (runs - 1) * fStep;
    crossRoom -= (c - 1) * fStep;
    for (int32 r = 0; r < runs; r++) {
      Line line;
      for (int32 i = r * c; i < r * c + c && i < n; i++) line.cells.push_back(i);
      mainLines.push_back(line);
    }
    for (int32 p = 0; p < c && p < n; p++) {
      Line line;
      for (int32 i = p; i < n; i += c) line.cells.push_back(i);
      crossLines.push_back(line);
    }
  }
  ShareAxis(mainLines, horizontal, true, mainRoom, n);
  ShareAxis(crossLines, !horizontal, false, crossRoom, n);

  // Has to come after both axes are shared, which sets the extents it compares, and before the
  // children divide their own frames in the loop below.
  ApplyFollowMode(n);
  for (int32 i = 0; i < n; i++) {
    if (horizontal || fVisible[i]) ChildGroup(i)->RenderPass3(refresh);
  }
}

void QVGroup::PlaceLine(int32 n)
{
  const bool horizontal = IsHorizontal();
  int32 total = 0;
  for (int32 i = 0; i < n; i++) {
    if (fVisible[i]) total += ExtentAlong(ChildGroup(i)->fFrame, horizontal);
  }
  if (fVisibleCount > 1) total += (fVisibleCount - 1) * fStep;
  const int32 inner = horizontal ? fFrame.Width() - fBorder.left - fBorder.right
                                 : fFrame.Height() - fBorder.top - fBorder.bottom;
  const int32 innerCross = horizontal ? fFrame.Height() - fBorder.top - fBorder.bottom
                                      : fFrame.Width() - fBorder.left - fBorder.right;
  int32 lead = 0;
  // Spare room goes before the first child by the low four bits of the group's own alignment, in a
  // vertical group too: 30 to spare give a lead of 15 for 0, 30 for 2 and none for other values. A
  // line that is too long starts at the border and runs past the end.
  if (total < inner) {
    int32 extra = inner - total;
    if ((fAlignment & 0x0F) == 0)
      lead = extra / 2;
    else if ((fAlignment & 0x0F) == 2)
      lead = extra;
  }
  int32 cursor = horizontal ? fBorder.left : fBorder.top;
  for (int32 i = 0; i < n; i++) {
    QVGroup* child = ChildGroup(i);
    if (!fVisible[i]) {
      fPositions[i].Set(0, 0);
      continue;
    }
    int32 across = horizontal ? fBorder.top : fBorder.left;
    int32 extent = ExtentAlong(child->fFrame, !horizontal);
    if (extent < innerCross) {
      // Across the line the child's own alignment counts. An odd spare pixel goes before the
      // child: d = 5 gives a centred offset of 3.
      int32 d = innerCross - extent;
      int32 bits = horizontal ? (child->fAlignment & 0xF0) : (child->fAlignment & 0x0F);
      if (bits == 0)
        across += (d + 1) / 2;
      else if (bits == (horizontal ? 0x20 : 0x02))
        across += d;
    }
    if (horizontal)
      fPositions[i].Set(fFrame.left + lead + cursor, fFrame.top + across);
    else
      fPositions[i].Set(fFrame.left + across, fFrame.top + lead + cursor);
    cursor += ExtentAlong(child->fFrame, horizontal) + fStep;
  }
}

void QVGroup::PlaceGrid(int32 n)
{
  const int32 c = ColumnCount();
  const bool horizontal = IsHorizontal();
  for (int32 i = 0; i < n; i++) {
    // Reuses fSizes for the final extents, so the maximums RenderPass2() left there are lost;
    // fCurrentMax of the child still has them.
    fSizes[i].Set(ChildGroup(i)->fFrame.right, ChildGroup(i)->fFrame.bottom);
    fPositions[i].Set(0, 0);
  }
  // Runs along the main axis.
  int32 cursor = horizontal ? fBorder.left : fBorder.top;
  const int32 runs = (n + c - 1) / c;
  for (int32 r = 0; r < runs; r++) {
    int32 thickness = 0;
    for (int32 i = r * c; i < r * c + c && i < n; i++) {
      if (fVisible[i]) thickness = std::max(thickness, Along(fSizes[i], horizontal));
    }
    for (int32 i = r * c; i < r * c + c && i < n; i++) {
      if (!fVisible[i]) continue;
      int32 offset = AlignOffset(ChildGroup(i)->fAlignment, horizontal, thickness, Along(fSizes[i], horizontal));
      SetAlong(fPositions[i], horizontal, cursor + offset);
    }
    // The largest visible cell sets the distance to the next line: extents of 40 and 60 with a
    // step of 4 put it 64 further on, and the cell of 40 is moved in by 10 when centred.
    cursor += thickness + fStep;
  }
  // Cross lines along the cross axis.
  cursor = horizontal ? fBorder.top : fBorder.left;
  for (int32 p = 0; p < c && p < n; p++) {
    int32 thickness = 0;
    for (int32 i = p; i < n; i += c) {
      if (fVisible[i]) thickness = std::max(thickness, Along(fSizes[i], !horizontal));
    }
    for (int32 i = p; i < n; i += c) {
      if (!fVisible[i]) continue;
      int32 offset = AlignOffset(ChildGroup(i)->fAlignment, !horizontal, thickness, Along(fSizes[i], !horizontal));
      SetAlong(fPositions[i], !horizontal, cursor + offset);
    }
    cursor += thickness + fStep;
  }
  // The cursors started from the border alone, so the group's own position is added here. Hidden
  // children stay at 0, 0.
  for (int32 i = 0; i < n; i++) {
    if (fVisible[i]) fPositions[i] += QVPoint<int32>(fFrame.left, fFrame.top);
  }
}

void QVGroup::RenderPass4(QVPoint<int32> origin, bool refresh)
{
  fFrame.OffsetTo(origin.x, origin.y);
  SetClipRect(fFrame);
  const int32 n = CountChilds();
  if (fAutomaticLayout && n > 0) {
    EnsureArrays(n);
    fVisibleCount = 0;
    for (int32 i = 0; i < n; i++) {
      fVisible[i] = !ChildGroup(i)->IsHidden() && !ChildGroup(i)->IsFolded();
      if (fVisible[i]) fVisibleCount++;
    }
    if (ColumnCount() < 2)
      PlaceLine(n);
    else
      PlaceGrid(n);
    for (int32 i = 0; i < n; i++) ChildGroup(i)->RenderPass4(fPositions[i], refresh);
  }
  SetClipRect(FrameLocal());
  // The children have finished their own pass by now, so their FrameModified() calls come before
  // this one. The frame passed on includes the offsets, which fFrame does not.
  FrameModified(Frame(), refresh);
}
