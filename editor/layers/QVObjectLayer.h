// The base of every object a user places in a user layer (an image, a brush
// stroke, a vector shape, a 3D mesh). An object carries an animated box (a
// position, four corner vectors, a rotation centre and angle), visibility and
// opacity, each an envelope registered with the document's animation while
// the object is in the tree; a real-valued copy of the box that editing
// changes and then commits; a name, a merge method, a preview mode and one
// object mode per view. Its opacity, filters and a merge through a filter
// live in a dedicated cache layer that it puts between itself and its user
// layer when it first needs one.
//
// Archive keys: "Class" "QVObjectLayer", "QVOL:Name", "QVOL:CopyNumber",
// "QVOL:Ratio0" to "QVOL:Ratio3", "QVOL:PreviewMode", "QVOL:MergeMethod"
// (int8), the envelopes "QVOL:HiddenE", "QVOL:PositionE", "QVOL:LeftTopE",
// "QVOL:RightTopE", "QVOL:RightBottomE", "QVOL:LeftBottomE",
// "QVOL:RotationVectorE", "QVOL:RotationE" and, when it has one,
// "QVOL:Opacity".
#ifndef QV_OBJECT_LAYER_H
#define QV_OBJECT_LAYER_H

#include <cstddef>

#include "QVEffectLayer.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopQVPointDouble.h"
#include "QVSketcher.h"

class BApplication;
class QVCacheLayer;
class QVUndoEnvelopModification;

// The editor's application object, which shows the pointer cursors; null in
// tools and tests, where cursor changes do nothing.
extern BApplication* the_app;

// One per view: 1 idle, 2 being created, 4 inert, 8 selected, 16 selected
// for free distortion, 32 local editing, 64 just restored.
typedef int32 qv_object_mode;
// The preview modes (0 full, 1 outline, 2 wireframe) are the rendering
// engine's qv_object_preview.
// What lies under a point of an object: nothing, its inside, the band for
// turning it just outside its box, a corner or edge knob, or the knob on its
// rotation centre.
typedef int32 qv_knob_type;
// The pointer cursors an object shows.
typedef int32 qv_cursor_type;

enum : qv_knob_type {
	QV_KNOB_NONE = 0,
	QV_KNOB_INSIDE = 1,
	QV_KNOB_ROTATE = 2,
	QV_KNOB_LEFT_TOP = 10,
	QV_KNOB_RIGHT_TOP = 11,
	QV_KNOB_RIGHT_BOTTOM = 12,
	QV_KNOB_LEFT_BOTTOM = 13,
	QV_KNOB_TOP = 20,
	QV_KNOB_RIGHT = 21,
	QV_KNOB_BOTTOM = 22,
	QV_KNOB_LEFT = 23,
	QV_KNOB_ROTATION_CENTER = 30
};

enum : qv_cursor_type {
	QV_CURSOR_TOOL = 0,
	QV_CURSOR_MOVING = 1,
	QV_CURSOR_CROSSHAIR = 2,
	QV_CURSOR_ROTATE = 3,
	QV_CURSOR_LEFTTOP = 4,
	QV_CURSOR_TOPRIGHT = 5,
	QV_CURSOR_TOPBOTTOM = 6,
	QV_CURSOR_LEFTRIGHT = 7
};

// The seven cursor blocks (16 x 16, one bit a pixel, hot spot at row 7,
// column 7), by cursor type 1 to 7; null for any other type.
const uint8* qv_object_cursor(qv_cursor_type type);

enum : qv_object_mode {
	QV_OBJECT_IDLE = 1,
	QV_OBJECT_CREATING = 2,
	QV_OBJECT_INERT = 4,
	QV_OBJECT_SELECTED = 8,
	QV_OBJECT_DISTORT = 16,
	QV_OBJECT_LOCAL = 32,
	QV_OBJECT_RESTORED = 64
};

class QVObjectLayer : public QVEffectLayer {
public:
	// From a tool; the last argument is not used.
	QVObjectLayer(int32 id, const char* name, int32 unused);
	explicit QVObjectLayer(QVMessage* archive);
	~QVObjectLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void SwitchFrame() override;
	void Hide(bool hidden) override;
	void Lock(bool locked) override;
	QVRect<int32> Frame() override;
	QVRect<int32> RealFrame() override;
	void SelfRemoved() override;
	void SelfAdded() override;
	void MessageReceived(QVMessage* message) override;
	QVLayer* Replicate() override;
	// Appends the object when the point hits its box, a knob or its band.
	void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits) override;
	// Appends the object when its whole (turned) box lies in the rectangle.
	void MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits) override;
	// Dragging a selected object: inside moves it, the band turns it, the
	// knobs resize it (mode 8; symmetric with Control, proportional with
	// Shift) or distort it (mode 16), the centre knob moves the rotation
	// centre.
	bool MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks,
		int32 tool) override;
	bool MouseMoved(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseHold(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseUp(QVPoint<double> point, int32 tool) override;

	virtual void BeginInvalidate(bool force);
	virtual void EndInvalidate(QVList<QVUndoEnvelopModification*>* steps);
	// The view -1 is the current one; another index outside 0 to 7 has no
	// mode (0).
	virtual qv_object_mode ObjectMode(int32 view);
	virtual void SetObjectMode(qv_object_mode mode, bool allViews);
	virtual void ObjectModeChanged(qv_object_mode previous);
	virtual bool IsValid() { return true; }
	virtual const char* Type() { return "Unknown"; }
	virtual void FinishObject() {}
	virtual void NotifyPreviewModification() {}
	virtual bool SupportsRotation() { return false; }
	virtual bool SupportsResize() { return false; }
	virtual bool SupportsTransform() { return false; }
	virtual bool SupportsLocal() { return false; }
	virtual QVObjectLayer* DuplicateWithNewParameters(QVMessage*)
		{ return nullptr; }
	virtual bool WantToContinue(QVPoint<double>, const char*) { return false; }
	virtual QVBitmap* Bitmap() { return nullptr; }
	// What the canvas draws over a selected object: the eight box knobs
	// while it is the one selected object of its user layer, and the box
	// outline (segments: left-top start, right-bottom end) with the cross on
	// the rotation centre. The other three lists are empty for the base.
	virtual QVList<QVPoint<double> > GetKnobTab();
	virtual QVList<QVPoint<double> > GetSelectedKnobTab();
	virtual QVList<QVPoint<double> > GetHandleTab();
	virtual QVList<QVPoint<double> > GetSelectionAreas();
	virtual QVList<QVRect<double> > GetOutline();
	// The object's natural box for its content.
	virtual void AskBoundingBox(QVPoint<double>& position,
		QVPoint<double>& leftTop, QVPoint<double>& rightTop,
		QVPoint<double>& rightBottom, QVPoint<double>& leftBottom,
		QVPoint<double>& rotationVector, double& rotation);
	// Adjusts the proposed box and renders the object for it.
	virtual void SuggestBoundingBox(QVPoint<double>& position,
		QVPoint<double>& leftTop, QVPoint<double>& rightTop,
		QVPoint<double>& rightBottom, QVPoint<double>& leftBottom,
		QVPoint<double>& rotationVector, double& rotation, bool redraw,
		bool frameSwitch);

	const char* Name() const;
	void SetName(const char* name);
	int32 CopyNumber() const { return fCopyNumber; }
	void SetCopyNumber(int32 number) { fCopyNumber = number; }
	// "Star", "Star copy", "Star copy 2", cut to the buffer's size.
	void GetFullName(char* buffer, size_t size) const;
	void ClaimParentsEnvelops();

	qv_object_preview PreviewMode() const { return fPreview; }
	void SetPreviewMode(qv_object_preview mode);
	double Ratio(int32 index) const
		{ return index >= 0 && index < 4 ? fRatio[index] : 0.0; }

	void ResetBoundingBox(bool redraw);
	void UpdateBoundingBox(bool redraw, bool frameSwitch);
	void ModifyBoundingBox(QVRect<double> rect);
	void ModifyBoundingBox(QVPoint<double> leftTop, QVPoint<double> rightTop,
		QVPoint<double> rightBottom, QVPoint<double> leftBottom);
	void MoveBoundingBoxBy(QVPoint<double> offset, bool wholePath);
	void MoveBoundingBoxTo(QVPoint<double> target);
	void ResizeBoundingBoxBy(QVPoint<double> delta);
	// Gives the box the width and height (0 keeps that side), keeping its
	// left-top corner.
	void ResizeBoundingBoxTo(QVPoint<double> size);
	void ModifyRotation(double angle);
	void TranslateFiltersBy(QVPoint<int32> offset);
	QVRect<double> BoundingBox();

	QVPoint<double> Center();
	QVPoint<double> LeftTopVector();
	QVPoint<double> RightTopVector();
	QVPoint<double> RightBottomVector();
	QVPoint<double> LeftBottomVector();
	QVPoint<double> RotationVector();
	double Rotation();
	QVPoint<double> OldCenter();
	QVPoint<double> OldLeftTopVector();
	QVPoint<double> OldRightTopVector();
	QVPoint<double> OldRightBottomVector();
	QVPoint<double> OldLeftBottomVector();
	QVPoint<double> OldRotationVector();
	double OldRotation();

	// The knob or region under the point; records the move offset (inside)
	// or the knob offset (a knob) that dragging measures from.
	qv_knob_type GetKnob(QVPoint<double> point);
	void SetCursor(QVPoint<double> point);
	// Local editing: the crosshair over the object, else the tool's cursor.
	void SetLocalCursor(QVPoint<double> point);
	// Types above 7 or below 0 change nothing.
	void SetCursor(qv_cursor_type type);
	// Even-odd rule, edges open at their upper end.
	static bool PointInPoly(QVPoint<double> point,
		QVList<QVPoint<double> > polygon);
	// Whether p lies in the square of half-side d around q, edges included.
	static bool IsAround(QVPoint<double> p, QVPoint<double> q, double d);
	// With Shift held, gives the cached corners their recorded proportions;
	// `grow` keeps the larger extent.
	void ApplyRatio(bool grow);
	// Tells the document that the object moved ('oPOS').
	void SendCoordinateUpdate();
	qv_knob_type DragKnob() const { return fDragKnob; }
	QVPoint<double> MoveOffset() const { return fMoveOffset; }
	QVPoint<double> KnobOffset() const { return fKnobOffset; }

	QVCacheLayer* DedicatedParent();
	// Takes the object's place back from its dedicated parent when that
	// holds nothing of its own any more (no filter, no merge through a
	// filter, no effect): the object gets back its merge method and opacity, and the
	// tree is as before the parent was made. False when there is no such
	// parent or it still holds something.
	bool LeaveDedicatedParent();
	// The reverse: puts the object into a new dedicated parent of the
	// identifier `id` (a new one when negative), which takes its merge
	// method and opacity. False when it has one already or the tree could
	// not take it.
	bool EnterDedicatedParent(int32 id = -1);
	int32 MergeMethod();
	int32 _MergeMethod() const { return fMergeMethod; }
	void UpdateOnSwitchFrame(bool changed);

	QVEnvelopBool* HiddenEnvelop() { return &fHiddenE; }
	QVEnvelopQVPointDouble* PositionEnvelop() { return &fPositionE; }
	QVEnvelopInt32* OpacityEnvelop() const { return fOpacity; }

protected:
	// The cached box: what editing changes before a commit.
	QVPoint<double> fBoxPosition;
	QVPoint<double> fBoxLeftTop;
	QVPoint<double> fBoxRightTop;
	QVPoint<double> fBoxRightBottom;
	QVPoint<double> fBoxLeftBottom;
	QVPoint<double> fBoxRotationVector;
	double fBoxRotation;

private:
	// The objects of the user layer selected in the current view (8 or 16);
	// 0 without a user layer or the tree lock. `where` names the caller in
	// the line of a failed conversion.
	int32 _CountSelected(const char* where);
	// The box at the current frame: the turn of the unturned box about its
	// rotation centre and its inverse.
	QVPoint<double> _Turn(QVPoint<double> q);
	QVPoint<double> _Unturn(QVPoint<double> p);
	// Step 5 of the knob test: inside any selected object's own box.
	bool _InsideSelected(QVPoint<double> point);
	void _ResizeSymmetric(QVPoint<double> point);
	void _ResizeOneSided(QVPoint<double> point);
	void _Distort(QVPoint<double> point);
	void _Init(int32 id, const char* name, qv_object_mode mode);
	void _NameEnvelops();
	// The seven geometry envelopes in the order of the undo bracket.
	QVEnvelop* _Geometry(int32 index);
	void _RefillCachedBox();
	void _WriteCachedBox();
	// Puts the object in a new cache layer of its own at its place; the
	// cache layer takes a new identifier unless `id` gives one.
	void _CreateDedicatedParent(int32 id = -1);
	// The identifier that 'oFLT' and 'oMRG' give the cache layer they make
	// ("holder_id", sent by an undo step that makes again the cache layer
	// it took away), -1 for a new one.
	static int32 _HolderID(QVMessage* message);
	void _ChangeOpacity(QVMessage* message);
	void _ChangeMergeMethod(QVMessage* message);
	void _ApplyFilter(QVMessage* message);
	void _Notify(uint32 what);

	char* fName;
	int32 fCopyNumber;
	qv_object_mode fModes[8];
	qv_object_preview fPreview;
	QVEnvelopBool fHiddenE;
	QVEnvelopDouble fRotationE;
	QVEnvelopQVPointDouble fRotationVectorE;
	QVEnvelopQVPointDouble fLeftTopE;
	QVEnvelopQVPointDouble fRightTopE;
	QVEnvelopQVPointDouble fRightBottomE;
	QVEnvelopQVPointDouble fLeftBottomE;
	QVEnvelopQVPointDouble fPositionE;
	QVEnvelopInt32* fOpacity;
	double fRatio[4];
	QVPoint<double> fMoveOffset;
	QVPoint<double> fKnobOffset;
	QVPoint<double> fLastPoint;
	qv_knob_type fDragKnob;
	int32 fMergeMethod;
};

#endif
