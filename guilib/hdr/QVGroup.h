// QVGroup: the layout node of the gadget tree. Every gadget can arrange its
// children in one line or in a grid, horizontally or vertically, with a
// border, a space between neighbours, weights that share out extra room,
// minimum and maximum sizes, alignment, hiding and folding. Layout runs in
// four passes: minimum sizes and maximum sizes bottom-up, then the sharing of
// the room and the positions top-down. All sizes are extents (right - left),
// one less than pixel counts.
#ifndef QVGROUP_H
#define QVGROUP_H

#include <vector>

#include "QVBase.h"

class QVGroup : public QVBase {
public:
  QVGroup(const char* name, uint32 flags);
  ~QVGroup() override;

  // The largest extent the layout works with.
  static constexpr int32 kMaxExtent = 65536;

  virtual void FrameModified(QVRect<int32> frame, bool refresh);
  virtual QVPoint<int32> MinSize();
  virtual QVPoint<int32> MaxSize();
  virtual void SetFrame(QVRect<int32> frame);
  virtual void SetOffset(QVPoint<int32> offset);
  virtual void SetUserMaxSize(QVPoint<int32> size);
  virtual void SetUserMinSize(QVPoint<int32> size);
  virtual void SetColumns(int32 columns);
  virtual void SetOrientation(int32 orientation);
  virtual void SetSpace(int32 space);
  virtual void SetAlignment(int32 alignment);
  virtual void SetBorder(QVRect<int32> border);
  virtual void SetWeight(QVPoint<int32> weight);
  virtual void Hide(bool hidden);
  virtual bool IsHidden();
  virtual void SetAutomaticLayout(bool automatic);
  virtual void ResetLayout(bool force, bool refresh);
  virtual void SetFollowMode(int32 mode);
  virtual void SetForceMode(int32 mode);
  virtual bool IsFolded();
  virtual void Fold(bool folded);
  virtual QVRect<int32> ClipRect();
  virtual void SetClipRect(QVRect<int32> clip);
  virtual QVRect<int32> VirtualClip();
  virtual void RenderPass1(bool refresh);
  virtual void RenderPass2(bool refresh);
  virtual void RenderPass3(bool refresh);
  virtual void RenderPass4(QVPoint<int32> origin, bool refresh);

  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;

  void CalcMinSizes(bool refresh);
  void CalcFullLayout(QVRect<int32> r, bool refresh);
  void CalcResizeLayout(QVRect<int32> r, bool refresh);
  QVPoint<int32> CurrentMinSize() const { return fCurrentMin; }
  QVPoint<int32> CurrentMaxSize() const { return fCurrentMax; }
  void SetCurrentMinSize(QVPoint<int32> size) { fCurrentMin = size; }
  void SetCurrentMaxSize(QVPoint<int32> size) { fCurrentMax = size; }
  void SafetyCheck();

  QVRect<int32> Border() const { return fBorder; }
  int32 Alignment() const { return fAlignment; }
  QVPoint<int32> Weight() const { return fWeight; }
  int32 FollowMode() const { return fFollowMode; }
  int32 ForceMode() const { return fForceMode; }
  int32 Space() const { return fStep - 1; }
  int32 Orientation() const { return fOrientation; }
  int32 Columns() const { return fColumns; }
  QVPoint<int32> UserMaxSize() const { return fUserMax; }
  QVPoint<int32> UserMinSize() const { return fUserMin; }
  QVPoint<int32> Offset() const { return fOffset; }
  bool AutomaticLayout() const { return fAutomaticLayout; }
  void ClearFrame();
  QVRect<int32> Frame();
  QVRect<int32> FrameLocal() const { return fFrame; }
  QVRect<int32> ClipRectLocal() const { return fClipRect; }

  // The clip bound: an absolute limit of the clip, in container
  // coordinates. Gadgets that scroll their content narrow it on the gadgets
  // inside them.
  QVRect<int32> ClipBound() const { return fClipBound; }
  void SetClipBound(QVRect<int32> bound) { fClipBound = bound; }
  // The extents granted so far by the parent's third pass.
  QVPoint<int32> GivenSize() const { return fGiven; }

private:
  // One line of the room-sharing pass: its cells as child indices.
  struct Line;

  bool IsHorizontal() const { return fOrientation == 0; }
  int32 ColumnCount() const { return fColumns < 1 ? 1 : fColumns; }
  QVPoint<int32> OffsetSum();
  void EnsureArrays(int32 count);
  QVGroup* ChildGroup(int32 index) const;
  void ShareAxis(std::vector<Line>& lines, bool alongX, bool mainLines, int32 room, int32 n);
  void ApplyFollowMode(int32 n);
  void PlaceLine(int32 n);
  void PlaceGrid(int32 n);

  QVPoint<int32> fCurrentMin;
  QVPoint<int32> fCurrentMax;
  QVPoint<int32> fGiven;
  // Working arrays of the passes, kept between layouts and grown only when
  // the child count passes their size.
  std::vector<QVPoint<int32>> fSizes;
  std::vector<QVPoint<int32>> fOffsets;
  std::vector<QVPoint<int32>> fPositions;
  std::vector<bool> fVisible;
  int32 fVisibleCount;
  QVRect<int32> fBorder;
  QVRect<int32> fFrame;
  QVRect<int32> fClipRect;
  QVRect<int32> fClipBound;
  QVPoint<int32> fUserMin;
  QVPoint<int32> fUserMax;
  QVPoint<int32> fWeight;
  QVPoint<int32> fOffset;
  int32 fColumns;
  int32 fStep;
  int32 fOrientation;
  int32 fAlignment;
  int32 fFollowMode;
  int32 fForceMode;
  bool fHidden;
  bool fAutomaticLayout;
  bool fFolded;
};

#endif
