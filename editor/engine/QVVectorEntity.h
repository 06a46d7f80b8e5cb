// The base class of every editable vector shape: points joined by segments
// with per-segment stroke paint, a fill paint, caps, join and miter limit, a
// lock, a global rotation applied when drawing, and the editing state
// (creation, selection, knobs, dragging). Paint values are envelopes
// registered with the document's envelope manager under the owning layer's
// id. The vector object layer creates, edits, draws and archives entities;
// it uses one entity on its document window's thread, so entities have no
// lock of their own.
//
// Archive: "object_type" (the kind's number), the points and segments, then
// "fill_color_flag" and, unless the fill is absent (flag 2), "fill_color",
// "fill_pattern_name", "fill_pattern_alpha", "fill_pattern_lock",
// "fill_pattern_buffer" (once per pattern and save) and "fill_gradient";
// then "join_flag", "cap_first_flag", "cap_last_flag", "miter_limit",
// "locked_flag", "rot_angle", "transCenter_x", "transCenter_y",
// "glob_rot_angle", "glob_rot_center_x" and "glob_rot_center_y".
#ifndef QV_VECTOR_ENTITY_H
#define QV_VECTOR_ENTITY_H

#include <cstdio>

#include "QVColor.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVSketcher.h"
#include "QVUtilities.h"
#include "SupportDefs.h"

class QVDash;
class QVEnvelopColor;
class QVEnvelopDouble;
class QVEnvelopManager;
class QVGradientBuffer;
class QVGradientContainer;
class QVMessage;

// Type numbers, archived as "object_type".
enum {
	QV_ENTITY_BASE = 0,
	QV_ENTITY_ARC = 1,
	QV_ENTITY_BEZIER = 2,
	QV_ENTITY_ELLIPSE = 3,
	QV_ENTITY_FREEHAND = 4,
	QV_ENTITY_POLYLINE = 7,
	QV_ENTITY_RECTANGLE = 8,
	QV_ENTITY_ROUNDRECT = 9,
	QV_ENTITY_TEXT = 10,
	QV_ENTITY_TEXT_BEZIER = 11
};

class QVVectorEntity {
public:
	QVVectorEntity();
	// Restores an entity; see IsRestored() for archives that cannot give one.
	QVVectorEntity(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	// A new entity at the point, in creation (edit mode 1): two points at p
	// and one rubber-band segment with a black hairline, the fill switched
	// off (white).
	QVVectorEntity(QVPoint<double>* first, int32 id, QVEnvelopManager* manager);
	virtual ~QVVectorEntity();

	QVVectorEntity(const QVVectorEntity&) = delete;
	QVVectorEntity& operator=(const QVVectorEntity&) = delete;

	virtual int segmentGranularity();
	virtual void constrainSegment(int segment, int constrain);
	virtual void nextPoint(QVPoint<double>* p, int constrain);
	virtual bool modifyPoint(int index, QVPoint<double>* p, int constrain);
	virtual void addPoint(QVPoint<double>* p, int constrain);
	virtual QVVectorEntity* endCreationWithTol(double tol);
	virtual void insertNewPointOnSegment(int point, int segment);
	virtual bool insertPointWithTol(QVPoint<double>* p, double tol);
	virtual QVVectorEntity* cutWithTol(QVPoint<double>* p, double tol);
	virtual bool mergeWithTol(QVVectorEntity* other, double tol);
	virtual bool beginModification_atPoint_withTol(int mode, QVPoint<double>* p,
		double tol);
	virtual void setDraggingOffsetFromPoint(QVPoint<double>* p);
	virtual void getDraggingOffset(QVPoint<double>* out);
	virtual void getDraggingRef(QVPoint<double>* out);
	virtual void draggingTo(QVPoint<double>* p, int constrain);
	virtual void translate(QVPoint<double>* delta);
	virtual void rawTranslation(QVPoint<double>* delta);
	virtual void rawTranslateTo(QVPoint<double>* p);
	virtual void setTransformationCenter(QVPoint<double>* p);
	virtual void resizeWithCenter(double sx, double sy, QVPoint<double>* centre,
		bool keep);
	virtual void rawResize(double sx, double sy, bool keep);
	virtual void rotate_about(double angle, QVPoint<double>* centre);
	virtual void setGlobalRotation(double angle, QVPoint<double>* centre);
	virtual void rawRotate(double angle);
	virtual void endModification(double tol);
	virtual void setHorizontalAlignment(double v, int how);
	virtual void setVerticalAlignment(double v, int how);
	virtual int deleteSelectedPart();
	virtual void setStrokeAndColor(qv_color color, int16 flag,
		QVGradientContainer* gradient, double alpha, bool lock,
		const char* name);
	virtual void setFillAndColor(qv_color color, int16 flag,
		QVGradientContainer* gradient, double alpha, bool lock,
		const char* name);
	virtual void setWidth(double width);
	virtual void setDash(QVDash* dash);
	virtual void getAttributes(attributes* a);
	virtual void setAttributes(attributes* a);
	virtual void getSelectionDimensions(dimensions* d);
	virtual void getDimensions_ofSegmentNumber(dimensions* d, int segment);
	virtual void getLastSegmentDimensions(dimensions* d);
	virtual void setLength_andAngle_forSegmentNumber(double length,
		double angle, int segment);
	virtual void setCapJoin(qv_cap_mode first, qv_cap_mode last,
		qv_join_mode join);
	virtual void setMiterLimit(double limit);
	virtual int rawHitAtTol(QVPoint<double>* p, double tol);
	virtual int hitAtTol(QVPoint<double>* p, double tol);
	virtual int selectAtTol(QVPoint<double>* p, double tol, bool deep);
	virtual bool onKnob(QVPoint<double>* p, double tol);
	virtual int selectionState();
	virtual int selectionIndex();
	virtual bool select();
	virtual bool selectPartInRect(QVRect<double>* r);
	virtual bool select_type(int index, int state);
	virtual bool selectIfColorMatch(qv_color color);
	virtual void endSelect();
	virtual void lock();
	virtual void unlock();
	virtual bool isLocked();
	virtual bool entityInRect(QVRect<double>* r);
	virtual bool entityIntersectRect(QVRect<double>* r);
	virtual pt_cont* knobList();
	virtual void resetKnobs();
	virtual void resetKnobsFromBox();
	virtual void setBounds(QVRect<double> bounds);
	virtual void getBounds(QVRect<double>* out);
	virtual void resetBounds();
	virtual void setBox(QVRect<double> box);
	virtual void getBox(QVRect<double>* out);
	virtual void resetBox();
	virtual void drawIn(QVSketcher* sketcher, bool final);
	virtual QVVectorEntity* copy();
	virtual QVVectorEntity* initCopy(QVVectorEntity* entity);
	virtual int Type();
	virtual void Awake();
	virtual void ArchiveIn(QVMessage* archive);
	virtual void DxfWriteTo(FILE* file, double scale, char* layer);
	virtual void AIWriteTo(FILE* file, double scale, double height,
		QVPoint<double>* origin);
	virtual bool patternLock();

	QVEnvelopManager* EnvelopManager() const { return fManager; }
	int32 ID() const { return fID; }
	void SetEnvelopManager(QVEnvelopManager* manager) { fManager = manager; }
	void SetID(int32 id) { fID = id; }
	pt_cont* pointList() { return &fPoints; }
	seg_cont* segmentList() { return &fSegments; }
	double Angle() const { return fGlobalAngle; }
	QVPoint<double>* RefPoint() { return fPoints.items; }
	void SetDisplay(qv_object_preview display) { fDisplay = display; }
	qv_object_preview Display() const { return fDisplay; }

	// Whether the archive gave an entity: false when a segment names a point
	// that does not exist or the kind's geometry is missing. The layer then
	// makes no entity (see QVInstantiateEntity).
	bool IsRestored() const { return fRestored; }
	int32 EditMode() const { return fEditMode; }
	int16 FillColorFlag() const { return fFillColorFlag; }
	QVEnvelopColor* FillColor() const { return fFillColor; }
	QVEnvelopDouble* FillPatternAlpha() const { return fFillPatternAlpha; }
	QVGradientContainer* FillGradient() const { return fFillGradient; }
	const char* FillPatternName() const { return fFillPatternName; }
	bool FillPatternLock() const { return fFillPatternLock; }
	int32 KnobIndex() const { return fKnobIndex; }
	int32 AnchorKnobIndex() const { return fAnchorKnobIndex; }
	qv_join_mode JoinMode() const { return qv_join_mode(fJoin); }
	double MiterLimit() const { return fMiterLimit; }
	QVPoint<double> TransformationCenter() const { return fTransCenter; }

protected:
	// The temporary gradient buffers of one drawing, deleted at its end.
	struct DrawPaint {
		QVGradientBuffer* stroke = nullptr;
		QVGradientBuffer* fill = nullptr;
		~DrawPaint();
	};

	// Steps shared by every kind's drawing: the display mode, the stroke
	// paint of the first segment, the fill paint, the dash and the width.
	// A stroke gradient runs from the box centre unless the kind gives its
	// own start and end.
	void _SetUpPaint(QVSketcher* sketcher, DrawPaint& paint,
		const QVPoint<double>* gradientStart = nullptr,
		const QVPoint<double>* gradientEnd = nullptr);
	// The line mode (a dashed stroke always gets bevel joins and miter limit
	// 10) and the anti-aliasing.
	void _SetUpLineMode(QVSketcher* sketcher, bool final);
	void _SetLineModeAndAntg(QVSketcher* sketcher, bool final,
		qv_cap_mode first, qv_cap_mode last);
	QVPoint<double> _Turned(QVPoint<double> p) const;
	// The first segment's paint, or null without segments.
	seg_att* _FirstAtt() const;
	// The first segment's width at the current frame; 0 without one.
	double _FirstWidth() const;
	double _AttWidth(seg_att* att) const;
	QVPoint<double>* _Point(int32 i) { return &fPoints.items[i]; }
	QVPoint<double>* _Begin(int32 segment)
		{ return &fPoints.items[fSegments.items[segment].begin]; }
	QVPoint<double>* _End(int32 segment)
		{ return &fPoints.items[fSegments.items[segment].end]; }
	// Grown by tol / 2 on every side, borders inside.
	bool _InGrownBounds(QVPoint<double>* p, double tol);
	// The first knob within tol of p, or -1.
	int32 _KnobAt(QVPoint<double>* p, double tol);
	// State 4 on knob j, the anchor the opposite knob.
	void _GrabKnob(int32 j);
	// Sets an envelope when its value differs.
	static void _SetIfDiffers(QVEnvelopColor* envelope, qv_color value);
	static void _SetIfDiffers(QVEnvelopDouble* envelope, double value);
	// The stroke paint setter and the reading of a record into attributes,
	// for the whole entity or one segment.
	void _SetStroke(seg_att* att, qv_color color, int16 flag,
		QVGradientContainer* gradient, double alpha, bool lock,
		const char* name);
	void _GetStroke(seg_att* att, attributes* a);
	// Drops the fill envelopes and marks the fill absent.
	void _RemoveFill();
	// Checks the geometry read from an archive; kinds ask for more.
	virtual bool _GeometryUsable();
	void _CheckRestored();
	// A new entity of the kind from its void constructor, handed to
	// initCopy(); the new entity is deleted unless initCopy keeps it.
	template <class Kind>
	QVVectorEntity* _CopyAs()
	{
		QVVectorEntity* made = new Kind();
		QVVectorEntity* result = initCopy(made);
		if (result != made)
			delete made;
		return result;
	}
	// The four-corner kinds (rectangle, rounded rectangle and the kinds
	// derived from it): corner i with its opposite i + 2, next i + 1 and
	// previous i - 1 (modulo 4). Moving a corner rebuilds its neighbours so
	// that the corners stay an axis-parallel rectangle; the square
	// constraint puts the corner on the diagonal through the opposite one.
	bool _ModifyCorner(int corner, QVPoint<double>* p, int constrain);
	void _SquareCorner(int corner);
	// Closes the ring of four corners made from a first point: three more
	// points at it, the last segment ending at point 0.
	void _MakeCornerRing(QVPoint<double>* p);
	// Appends a point; false when the array cannot grow.
	bool _AppendPoint(QVPoint<double> p);

	seg_cont fSegments;
	pt_cont fPoints;
	pt_cont fKnobs;
	QVEnvelopManager* fManager;
	int32 fID;
	int16 fFillColorFlag;
	QVEnvelopColor* fFillColor;
	char fFillPatternName[256];
	QVEnvelopDouble* fFillPatternAlpha;
	bool fFillPatternLock;
	QVGradientContainer* fFillGradient;
	int32 fJoin;
	int32 fFirstCap;
	int32 fLastCap;
	double fMiterLimit;
	qv_object_preview fDisplay;
	bool fLocked;
	double fRotAngle;
	QVPoint<double> fTransCenter;
	double fGlobalAngle;
	QVPoint<double> fGlobalCenter;
	int32 fEditMode;
	int32 fSelectionState;
	QVRect<double> fCreationBounds;
	QVRect<double> fBounds;
	QVRect<double> fBox;
	int32 fSelectionIndex;
	int32 fKnobIndex;
	int32 fAnchorKnobIndex;
	QVPoint<double> fDraggingOffset;

private:
	void _Init();

	// The fill gradient container made when reading, with its segment
	// list: the entity's own, whatever the panels set later.
	QVGradientContainer* fMadeFillGradient;
	bool fRestored;
};

// The entity of an archive's "object_type", restored and woken, or null for
// an unknown kind or an archive that gives none.
QVVectorEntity* QVInstantiateEntity(QVMessage* archive, int32 id,
	QVEnvelopManager* manager);

#endif
