// The vector entity base: construction, the archive, the paint set-up of
// drawing, the attribute records and the kinds' factory. Editing is in
// QVVectorEntity_Editing.cpp.
#include "QVVectorEntity.h"

#include "QVTextPaint.h"

#include <cmath>
#include <cstring>

#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVSharedBitmap.h"


// Holds what the drawn kinds share: point and segment lists, stroke attributes for each segment,
// one fill, line ends and rotation. An entity starts from a first point or from an archive, and
// both ways begin by setting every field to a default that the destructor can handle. For drawing,
// _SetUpPaint moves the stroke and fill into the sketcher and must run before the line mode is
// chosen, because the dash it sets decides that mode. Gradient buffers made for one drawing belong
// to the DrawPaint of the caller. Attribute records are read from the first segment and written to
// all of them.
void
QVVectorEntity::_Init()
{
	fSegments = seg_cont{ nullptr, 0, 0, nullptr };
	fPoints = pt_cont{ nullptr, 0, 0 };
	fKnobs = pt_cont{ nullptr, 0, 0 };
	fManager = nullptr;
	fID = 0;
	// Off is not the same as none: an entity that is off still has its fill colour and can be
	// given a fill later, while none means that it has no fill at all.
	fFillColorFlag = QV_PAINT_OFF;
	fFillColor = nullptr;
	QVCopyName(fFillPatternName, "Default", sizeof(fFillPatternName));
	fFillPatternAlpha = nullptr;
	fFillPatternLock = false;
	fFillGradient = nullptr;
	fJoin = QV_BEVEL_JOIN;
	fFirstCap = QV_BUTT_CAP;
	fLastCap = QV_BUTT_CAP;
	fMiterLimit = 2.0;
	fDisplay = QV_PREVIEW_FULL;
	fLocked = false;
	fRotAngle = 0;
	fTransCenter = QVPoint<double>();
	fGlobalAngle = 0;
	fGlobalCenter = QVPoint<double>();
	fEditMode = 1;
	fSelectionState = 0;
	fCreationBounds = QVRect<double>(0, 0, 0, 0);
	fBounds = QVRect<double>(0, 0, 0, 0);
	// The box starts inverted, with its right edge left of its left edge.
	fBox = QVRect<double>(1, 1, -1, -1);
	fSelectionIndex = 0;
	fKnobIndex = 0;
	fAnchorKnobIndex = 0;
	fDraggingOffset = QVPoint<double>();
	fMadeFillGradient = nullptr;
	fRestored = true;
}


QVVectorEntity::QVVectorEntity()
{
	_Init();
}


QVVectorEntity::QVVectorEntity(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
{
	_Init();
	fManager = manager;
	fID = id;
	fCreationBounds = QVRect<double>(first->x, first->y, first->x, first->y);
	fBounds = fCreationBounds;

	seg_att* att = QVSegAttAlloc(id, manager);
	// While this constructor runs, the virtual call reaches the version of this class, which
	// returns 1, even when a derived kind is being built. So 3 points and 2 segments are asked for
	// here.
	QVPtListExtendIfNecessary(&fPoints, segmentGranularity() + 2);
	QVSegListExtendIfNecessary(&fSegments, segmentGranularity() + 1);
	// Each of the three allocations may have failed, so all are tested before anything is written.
	if (att != nullptr && fPoints.capacity >= 2 && fSegments.capacity >= 1) {
		att->color_flag = QV_PAINT_COLOR;
		att->color->SetValue(qv_color(0, 0, 0, 255));
		att->width->SetValue(0.0);
		att->pattern_alpha->SetValue(255.0);
		att->pattern_lock = false;
		QVCopyName(att->pattern_name, "Default", sizeof(att->pattern_name));
		att->gradient = nullptr;
		att->dash = nullptr;
		// Both ends start at the same place, which gives a first segment of zero length from point
		// 0 to point 1.
		fPoints.items[0] = *first;
		fPoints.items[1] = *first;
		fPoints.count = 2;
		fSegments.items[0] = seg_rec{ 0, 1, 0, att };
		fSegments.count = 1;
	} else {
		// Without memory for the first segment the entity stays empty and
		// the end of its creation refuses it.
		QVSegAttFree(att, id, manager);
		fRestored = false;
	}

	// The fill envelopes are made even when the segment could not be. They hold opaque white, but
	// the fill flag stays off, so nothing is filled yet.
	fFillColor = new QVEnvelopColor(uint32(id), "fill_color");
	QVRegisterEnvelop(manager, fFillColor);
	fFillPatternAlpha = new QVEnvelopDouble(uint32(id), "fill_pattern_alpha");
	QVRegisterEnvelop(manager, fFillPatternAlpha);
	fFillColor->SetValue(qv_color(255, 255, 255, 255));
	fFillPatternAlpha->SetValue(255.0);
}


QVVectorEntity::QVVectorEntity(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
{
	_Init();
	fManager = manager;
	fID = id;
	fBounds = QVRect<double>(0, 0, 0, 0);
	fEditMode = 0;

	QVReadPtCont(archive, &fPoints);
	QVReadSegCont(archive, &fSegments, id, manager);

	archive->FindInt16("fill_color_flag", &fFillColorFlag);
	// Without a fill the envelopes and the gradient stay null, as _Init left them.
	if (fFillColorFlag != QV_PAINT_NONE) {
		fFillColor = QVReadColorEnvelop(archive, "fill_color", 0, id,
			qv_color(255, 255, 255, 255));
		QVRegisterEnvelop(manager, fFillColor);
		const char* name = nullptr;
		// If the archive has no pattern name, the pattern alpha stays null; QVAlphaByte and
		// getAttributes then take 255.
		if (archive->FindString("fill_pattern_name", &name)) {
			QVCopyName(fFillPatternName, name, sizeof(fFillPatternName));
			fFillPatternAlpha = QVReadDoubleEnvelop(archive,
				"fill_pattern_alpha", 0, id, 255.0);
			QVRegisterEnvelop(manager, fFillPatternAlpha);
			archive->FindBool("fill_pattern_lock", &fFillPatternLock);
			if (fFillPatternName[0] != '\0')
				QVRegisterPattern(archive, fFillPatternName,
					"fill_pattern_buffer");
		}
		QVMessage nested;
		if (archive->FindMessage("fill_gradient", &nested))
			fMadeFillGradient = new QVGradientContainer(&nested);
		else
			fMadeFillGradient = new QVGradientContainer();
		// fFillGradient is the container in use and may be exchanged by setFillAndColor.
		// fMadeFillGradient keeps the one made here, so that the destructor can free it.
		fFillGradient = fMadeFillGradient;
	}

	archive->FindInt32("join_flag", &fJoin);
	archive->FindInt32("cap_first_flag", &fFirstCap);
	archive->FindInt32("cap_last_flag", &fLastCap);
	archive->FindDouble("miter_limit", &fMiterLimit);
	archive->FindBool("locked_flag", &fLocked);
	archive->FindDouble("rot_angle", &fRotAngle);
	archive->FindDouble("transCenter_x", &fTransCenter.x);
	archive->FindDouble("transCenter_y", &fTransCenter.y);
	archive->FindDouble("glob_rot_angle", &fGlobalAngle);
	archive->FindDouble("glob_rot_center_x", &fGlobalCenter.x);
	archive->FindDouble("glob_rot_center_y", &fGlobalCenter.y);
	// The lists come from outside, so their indexes are tested once everything is read; fRestored
	// holds the result.
	_CheckRestored();
}


QVVectorEntity::~QVVectorEntity()
{
	QVSegListFree(&fSegments, fID, fManager);
	QVPtListFree(&fPoints);
	QVPtListFree(&fKnobs);
	QVDropEnvelop(fManager, fFillColor);
	QVDropEnvelop(fManager, fFillPatternAlpha);
	// Only the container made by the archive constructor is deleted, together with its gradient.
	// One handed in through setFillAndColor is left alone.
	if (fMadeFillGradient != nullptr) {
		delete fMadeFillGradient->GetGradient();
		delete fMadeFillGradient;
	}
}


bool
QVVectorEntity::_GeometryUsable()
{
	// Drawing code tests this before it follows a segment's indexes into the point list. An entity
	// without segments is not usable either.
	return fSegments.count >= 1 && QVSegContIndexesValid(&fSegments, &fPoints);
}


void
QVVectorEntity::_CheckRestored()
{
	fRestored = _GeometryUsable();
}


bool
QVVectorEntity::_AppendPoint(QVPoint<double> p)
{
	// The list may fail to grow, so the capacity is tested afterwards; false means that the point
	// was not stored.
	QVPtListExtendIfNecessary(&fPoints, segmentGranularity());
	if (fPoints.count >= fPoints.capacity)
		return false;
	fPoints.items[fPoints.count++] = p;
	return true;
}


void
QVVectorEntity::_RemoveFill()
{
	QVDropEnvelop(fManager, fFillColor);
	QVDropEnvelop(fManager, fFillPatternAlpha);
	// The pointers are cleared because the destructor drops both envelopes again. The flag set to
	// none makes setFillAndColor refuse a new fill and ArchiveIn leave the fill out.
	fFillColor = nullptr;
	fFillPatternAlpha = nullptr;
	fFillColorFlag = QV_PAINT_NONE;
}


seg_att*
QVVectorEntity::_FirstAtt() const
{
	// This is null for an entity without segments, so callers have to test it.
	return fSegments.count > 0 ? fSegments.items[0].att : nullptr;
}


double
QVVectorEntity::_AttWidth(seg_att* att) const
{
	// A missing attribute or width envelope counts as width 0.
	if (att == nullptr || att->width == nullptr)
		return 0;
	return att->width->Value();
}


double
QVVectorEntity::_FirstWidth() const
{
	return _AttWidth(_FirstAtt());
}


QVPoint<double>
QVVectorEntity::_Turned(QVPoint<double> p) const
{
	// rotatePt takes pointers, so both the point and the centre are copies and the entity itself
	// is not turned.
	QVPoint<double> centre = fGlobalCenter;
	rotatePt(&p, fGlobalAngle, &centre);
	return p;
}


int
QVVectorEntity::segmentGranularity()
{
	return 1;
}


bool
QVVectorEntity::modifyPoint(int index, QVPoint<double>*, int)
{
	// The base moves nothing and only tells whether the index names a segment: with 3 segments, 0
	// to 2 are accepted.
	return index >= 0 && index < fSegments.count;
}


void
QVVectorEntity::insertNewPointOnSegment(int, int)
{
}


bool
QVVectorEntity::insertPointWithTol(QVPoint<double>*, double)
{
	return false;
}


QVVectorEntity*
QVVectorEntity::cutWithTol(QVPoint<double>*, double)
{
	return nullptr;
}


bool
QVVectorEntity::mergeWithTol(QVVectorEntity*, double)
{
	return false;
}


int
QVVectorEntity::deleteSelectedPart()
{
	return 0;
}


QVVectorEntity*
QVVectorEntity::copy()
{
	return _CopyAs<QVVectorEntity>();
}


QVVectorEntity*
QVVectorEntity::initCopy(QVVectorEntity*)
{
	return nullptr;
}


int
QVVectorEntity::Type()
{
	return QV_ENTITY_BASE;
}


void
QVVectorEntity::Awake()
{
	// This is the edit mode an archived entity starts with, whereas a newly created one starts
	// with 1.
	fEditMode = 0;
	fSelectionState = 0;
}


void
QVVectorEntity::DxfWriteTo(FILE*, double, char*)
{
}


void
QVVectorEntity::AIWriteTo(FILE*, double, double, QVPoint<double>*)
{
}


// #pragma mark - archive


void
QVVectorEntity::ArchiveIn(QVMessage* archive)
{
	// Derived kinds call this first and then replace the type. The field names must match those
	// read by the archive constructor, or a saved value is lost on reading.
	archive->AddInt32("object_type", QV_ENTITY_BASE);
	QVWritePtCont(archive, &fPoints);
	QVWriteSegCont(archive, &fSegments);
	archive->AddInt16("fill_color_flag", fFillColorFlag);
	// The reader tests the same flag before it looks for the fill fields, so they are left out for
	// an entity without a fill.
	if (fFillColorFlag != QV_PAINT_NONE) {
		QVWriteEnvelop(archive, "fill_color", fFillColor);
		archive->AddString("fill_pattern_name", fFillPatternName);
		QVWriteEnvelop(archive, "fill_pattern_alpha", fFillPatternAlpha);
		archive->AddBool("fill_pattern_lock", fFillPatternLock);
		QVWritePatternBuffer(archive, fFillPatternName, "fill_pattern_buffer");
		QVWriteGradient(archive, "fill_gradient", fFillGradient);
	}
	archive->AddInt32("join_flag", fJoin);
	archive->AddInt32("cap_first_flag", fFirstCap);
	archive->AddInt32("cap_last_flag", fLastCap);
	archive->AddDouble("miter_limit", fMiterLimit);
	archive->AddBool("locked_flag", fLocked);
	archive->AddDouble("rot_angle", fRotAngle);
	archive->AddDouble("transCenter_x", fTransCenter.x);
	archive->AddDouble("transCenter_y", fTransCenter.y);
	archive->AddDouble("glob_rot_angle", fGlobalAngle);
	archive->AddDouble("glob_rot_center_x", fGlobalCenter.x);
	archive->AddDouble("glob_rot_center_y", fGlobalCenter.y);
}


// #pragma mark - drawing


QVVectorEntity::DrawPaint::~DrawPaint()
{
	// The sketcher is given these buffers as plain pointers, so the DrawPaint has to live until
	// the drawing call has returned. A buffer that was not needed is null, and deleting null does
	// nothing.
	delete stroke;
	delete fill;
}


namespace {

}	// namespace


QVGradientBuffer*
QVMakeGradientBuffer(QVGradientContainer* container, QVRect<int32> frame,
	QVPoint<double> start, QVPoint<double> end)
{
	// The container itself must not be null, but its gradient may be; the buffer is then made
	// without one. The caller owns the buffer.
	QVGradientBuffer* buffer = container->GetGradient() != nullptr
		? new QVGradientBuffer(frame, "tmp_gradient", container->GetGradient(),
			false)
		: new QVGradientBuffer(frame, "tmp_gradient", false);
	buffer->SetGradientType(container->GetGradientType());
	buffer->SetOffset(container->GetOffset());
	buffer->SetFreq(container->GetFreq());
	buffer->SetAmplitude(container->GetAmplitude());
	buffer->SetStrech(container->GetStrech());
	buffer->SetSxSy(start.x, start.y);
	buffer->SetExEy(end.x, end.y);
	return buffer;
}


// A coordinate cut toward zero to an integer, held to a range every
// rasteriser frame fits in (a damaged archive may hold any double).
int32
QVFrameCoordinate(double value)
{
	// The test is written so that a NaN fails it too and becomes 0. A value of -3.7 gives -3 and
	// 2e9 gives 1000000000; converting a double beyond the range of int32 would be undefined.
	if (!(value > -1e9))
		return value != value ? 0 : -1000000000;
	if (value > 1e9)
		return 1000000000;
	return int32(value);
}


QVPattern*
QVRosterPattern(const char* name)
{
	QVSharedBitmap* bitmap = qv_bitmaproster->Bitmap(name);
	// Null means that the roster has no bitmap of this name; callers then paint nothing for it.
	return bitmap != nullptr ? bitmap->Pattern() : nullptr;
}


uint8
QVAlphaByte(QVEnvelopDouble* alpha)
{
	// A missing envelope counts as opaque. 127.9 gives 127, 300 gives 255, and a negative value or
	// a NaN gives 0.
	const double value = alpha != nullptr ? alpha->Value() : 255.0;
	// Truncated to a byte; values beyond the range are held to it.
	if (!(value > 0))
		return 0;
	if (value >= 255)
		return 255;
	return uint8(value);
}


void
QVVectorEntity::_SetUpPaint(QVSketcher* sketcher, DrawPaint& paint,
	const QVPoint<double>* gradientStart, const QVPoint<double>* gradientEnd)
{
	const QVRect<int32> frame(QVFrameCoordinate(fBounds.left),
		QVFrameCoordinate(fBounds.top), QVFrameCoordinate(fBounds.right),
		QVFrameCoordinate(fBounds.bottom));
	// The qualified name matters: a virtual call would reach the derived drawIn that called this
	// method and never end. The base version only sets the display mode.
	QVVectorEntity::drawIn(sketcher, false);

	const QVPoint<double> centre((fBox.left + fBox.right) / 2,
		(fBox.top + fBox.bottom) / 2);
	// The default gradient runs from the centre of the box to the middle of its right edge, turned
	// about the centre. For a box from (0, 0) to (10, 4) that is (5, 2) to (10, 2) before turning.
	auto boxEnd = [&](QVGradientContainer* container) {
		QVPoint<double> end(fBox.right, centre.y);
		QVPoint<double> c = centre;
		rotatePt(&end, container->Angle() + fGlobalAngle, &c);
		return end;
	};

	seg_att* att = _FirstAtt();
	// An entity without a first segment counts as having no stroke, so the pattern and gradient
	// branches can use att without testing it again.
	const int16 strokeFlag = att != nullptr ? att->color_flag
		: int16(QV_PAINT_NONE);
	// The style is none until a branch has all it needs, so a pattern missing from the roster or a
	// null gradient leaves no stroke instead of one from an earlier entity.
	sketcher->SetStrokeStyle(QV_STYLE_NONE);
	if (strokeFlag == QV_PAINT_COLOR && att->color != nullptr) {
		sketcher->SetStrokeStyle(QV_STYLE_COLOR);
		sketcher->SetStrokeColor(att->color->Value());
	} else if (strokeFlag == QV_PAINT_PATTERN) {
		QVPattern* pattern = QVRosterPattern(att->pattern_name);
		if (pattern != nullptr) {
			sketcher->SetStrokeStyle(QV_STYLE_PATTERN);
			sketcher->SetStrokePattern(pattern);
			sketcher->SetStrokePatternAlpha(QVAlphaByte(att->pattern_alpha));
			// A locked pattern turns with the entity's global rotation; an unlocked one stays
			// upright.
			sketcher->SetStrokePatternRotation(fGlobalCenter,
				att->pattern_lock ? fGlobalAngle : 0);
			sketcher->SetStrokePatternRefPoint(fGlobalCenter);
		}
	} else if (strokeFlag == QV_PAINT_GRADIENT && att->gradient != nullptr) {
		// A derived kind may give its own end points for the stroke gradient. The fill gradient
		// below always uses the box.
		QVPoint<double> start = gradientStart != nullptr ? *gradientStart
			: centre;
		QVPoint<double> end = gradientEnd != nullptr ? *gradientEnd
			: boxEnd(att->gradient);
		// The buffer is stored in paint before the sketcher gets it, so the caller's DrawPaint
		// frees it after drawing.
		paint.stroke = QVMakeGradientBuffer(att->gradient, frame, start, end);
		sketcher->SetStrokeStyle(QV_STYLE_GRADIENT);
		sketcher->SetStrokeGradient(paint.stroke);
	}

	sketcher->SetFillStyle(QV_STYLE_NONE);
	if (fFillColorFlag == QV_PAINT_COLOR && fFillColor != nullptr) {
		sketcher->SetFillStyle(QV_STYLE_COLOR);
		sketcher->SetFillColor(fFillColor->Value());
	} else if (fFillColorFlag == QV_PAINT_PATTERN) {
		QVPattern* pattern = QVRosterPattern(fFillPatternName);
		if (pattern != nullptr) {
			sketcher->SetFillStyle(QV_STYLE_PATTERN);
			sketcher->SetFillPattern(pattern);
			sketcher->SetFillPatternAlpha(QVAlphaByte(fFillPatternAlpha));
			// A locked fill pattern is tied to the centre of the box and turns with it; an
			// unlocked one is tied to the origin, whatever the position of the entity.
			if (fFillPatternLock) {
				sketcher->SetFillPatternRotation(centre, fGlobalAngle);
				sketcher->SetFillPatternRefPoint(centre);
			} else {
				sketcher->SetFillPatternRotation(QVPoint<double>(), 0);
				sketcher->SetFillPatternRefPoint(QVPoint<double>());
			}
		}
	} else if (fFillColorFlag == QV_PAINT_GRADIENT && fFillGradient != nullptr) {
		paint.fill = QVMakeGradientBuffer(fFillGradient, frame, centre,
			boxEnd(fFillGradient));
		sketcher->SetFillStyle(QV_STYLE_GRADIENT);
		sketcher->SetFillGradient(paint.fill);
	}

	// The dash has to be in the sketcher before _SetUpLineMode or a derived drawIn asks for
	// StrokeDash.
	sketcher->SetStrokeDash(att != nullptr ? att->dash : nullptr);
	sketcher->SetWidth(_FirstWidth());
}


void
QVVectorEntity::_SetLineModeAndAntg(QVSketcher* sketcher, bool final,
	qv_cap_mode first, qv_cap_mode last)
{
	// The join and the limit are fixed here; the entity's own fJoin and fMiterLimit are not used.
	sketcher->SetLineMode(first, last, QV_BEVEL_JOIN, 10.0);
	sketcher->SetAntgMode(final ? QV_ANTG_ON : QV_ANTG_OFF);
}


void
QVVectorEntity::_SetUpLineMode(QVSketcher* sketcher, bool final)
{
	// Only an undashed stroke uses the entity's own join and miter limit. A dashed one keeps the
	// caps but takes the fixed bevel join.
	if (sketcher->StrokeDash() == nullptr) {
		sketcher->SetLineMode(qv_cap_mode(fFirstCap), qv_cap_mode(fLastCap),
			qv_join_mode(fJoin), fMiterLimit);
		sketcher->SetAntgMode(final ? QV_ANTG_ON : QV_ANTG_OFF);
	} else {
		_SetLineModeAndAntg(sketcher, final, qv_cap_mode(fFirstCap),
			qv_cap_mode(fLastCap));
	}
}


void
QVVectorEntity::drawIn(QVSketcher* sketcher, bool)
{
	sketcher->SetDisplay(Display());
}


bool
QVVectorEntity::patternLock()
{
	// The result stays true when no pattern is in use. Only patterns found in the roster count,
	// and every one in use must be locked: a locked stroke with an unlocked fill gives false.
	bool result = true;
	seg_att* att = _FirstAtt();
	if (att != nullptr && att->color_flag == QV_PAINT_PATTERN
		&& QVRosterPattern(att->pattern_name) != nullptr)
		result = att->pattern_lock;
	if (fFillColorFlag == QV_PAINT_PATTERN
		&& QVRosterPattern(fFillPatternName) != nullptr)
		result = result && fFillPatternLock;
	return result;
}


// #pragma mark - attributes


void
QVVectorEntity::_SetIfDiffers(QVEnvelopColor* envelope, qv_color value)
{
	if (envelope != nullptr && envelope->Value() != value)
		envelope->SetValue(value);
}


void
QVVectorEntity::_SetIfDiffers(QVEnvelopDouble* envelope, double value)
{
	if (envelope != nullptr && envelope->Value() != value)
		envelope->SetValue(value);
}


void
QVVectorEntity::_SetStroke(seg_att* att, qv_color color, int16 flag,
	QVGradientContainer* gradient, double alpha, bool lock, const char* name)
{
	if (att == nullptr)
		return;
	// The colour and the alpha are kept even when the flag selects another kind of paint, so they
	// are still there when the flag changes back.
	_SetIfDiffers(att->color, color);
	QVCopyName(att->pattern_name, name, sizeof(att->pattern_name));
	_SetIfDiffers(att->pattern_alpha, alpha);
	att->pattern_lock = lock;
	att->color_flag = flag;
	// Only the pointer is stored, so all segments set in one call share the same container.
	att->gradient = gradient;
}


void
QVVectorEntity::setStrokeAndColor(qv_color color, int16 flag,
	QVGradientContainer* gradient, double alpha, bool lock, const char* name)
{
	for (int32 i = 0; i < fSegments.count; i++)
		_SetStroke(fSegments.items[i].att, color, flag, gradient, alpha, lock,
			name);
}


void
QVVectorEntity::setFillAndColor(qv_color color, int16 flag,
	QVGradientContainer* gradient, double alpha, bool lock, const char* name)
{
	// A shape without a fill gets none here, and a record without one (a
	// path reports none while one of its segments is selected) leaves the
	// fill alone: only _RemoveFill takes a fill away.
	if (fFillColorFlag == QV_PAINT_NONE || flag == QV_PAINT_NONE)
		return;
	_SetIfDiffers(fFillColor, color);
	QVCopyName(fFillPatternName, name, sizeof(fFillPatternName));
	_SetIfDiffers(fFillPatternAlpha, alpha);
	fFillPatternLock = lock;
	fFillColorFlag = flag;
	// The former container is not deleted here; one made from an archive remains reachable through
	// fMadeFillGradient.
	fFillGradient = gradient;
}


void
QVVectorEntity::setWidth(double width)
{
	for (int32 i = 0; i < fSegments.count; i++) {
		seg_att* att = fSegments.items[i].att;
		// Segments without attributes are passed over, here as in setDash.
		if (att != nullptr)
			_SetIfDiffers(att->width, width);
	}
}


void
QVVectorEntity::setDash(QVDash* dash)
{
	for (int32 i = 0; i < fSegments.count; i++) {
		if (fSegments.items[i].att != nullptr)
			fSegments.items[i].att->dash = dash;
	}
}


void
QVVectorEntity::setCapJoin(qv_cap_mode first, qv_cap_mode last,
	qv_join_mode join)
{
	fFirstCap = first;
	fLastCap = last;
	fJoin = join;
}


void
QVVectorEntity::setMiterLimit(double limit)
{
	fMiterLimit = limit;
}


void
QVVectorEntity::_GetStroke(seg_att* att, attributes* a)
{
	// Without attributes the stroke fields of the record keep what the caller put there.
	if (att == nullptr)
		return;
	a->stroke_color_flag = att->color_flag;
	a->stroke_color = att->color != nullptr ? att->color->Value()
		: qv_color(0, 0, 0, 255);
	QVCopyName(a->stroke_pattern_name, att->pattern_name,
		sizeof(a->stroke_pattern_name));
	a->stroke_gradient = att->gradient;
	a->width = _AttWidth(att);
	a->dash = att->dash;
	a->stroke_pattern_alpha = att->pattern_alpha != nullptr
		? att->pattern_alpha->Value() : 255.0;
	a->stroke_pattern_lock = att->pattern_lock;
}


void
QVVectorEntity::getAttributes(attributes* a)
{
	// The flags are cleared first because the loop below only ever sets them.
	a->stroke_multiple = false;
	a->width_multiple = false;
	a->dash_multiple = false;
	a->fill_multiple = false;
	_GetStroke(_FirstAtt(), a);
	// Without a fill the fill fields of the record are left as they were, so the caller should
	// prepare them.
	if (fFillColorFlag != QV_PAINT_NONE) {
		a->fill_color_flag = fFillColorFlag;
		a->fill_color = fFillColor != nullptr ? fFillColor->Value()
			: qv_color(255, 255, 255, 255);
		QVCopyName(a->fill_pattern_name, fFillPatternName,
			sizeof(a->fill_pattern_name));
		a->fill_pattern_alpha = fFillPatternAlpha != nullptr
			? fFillPatternAlpha->Value() : 255.0;
		a->fill_pattern_lock = fFillPatternLock;
		a->fill_gradient = fFillGradient;
	}
	a->join = fJoin;
	a->first_cap = fFirstCap;
	a->last_cap = fLastCap;
	a->miter_limit = fMiterLimit;
	// The first segment is the reference for the rest. Widths of 2, 2 and 5 give a width of 2 with
	// width_multiple set.
	for (int32 i = 1; i < fSegments.count; i++) {
		seg_att* att = fSegments.items[i].att;
		if (att == nullptr)
			continue;
		if (!a->stroke_multiple && ((att->color != nullptr
				&& att->color->Value() != a->stroke_color)
			|| std::strcmp(att->pattern_name, a->stroke_pattern_name) != 0))
			a->stroke_multiple = true;
		if (!a->dash_multiple && att->dash != a->dash)
			a->dash_multiple = true;
		if (!a->width_multiple && _AttWidth(att) != a->width)
			a->width_multiple = true;
	}
}


void
QVVectorEntity::setAttributes(attributes* a)
{
	// Every segment takes the same width, dash and stroke, so a path whose segments differed
	// becomes uniform.
	setWidth(a->width);
	setCapJoin(qv_cap_mode(a->first_cap), qv_cap_mode(a->last_cap),
		qv_join_mode(a->join));
	setMiterLimit(a->miter_limit);
	setDash(a->dash);
	setFillAndColor(a->fill_color, a->fill_color_flag, a->fill_gradient,
		a->fill_pattern_alpha, a->fill_pattern_lock, a->fill_pattern_name);
	setStrokeAndColor(a->stroke_color, a->stroke_color_flag,
		a->stroke_gradient, a->stroke_pattern_alpha, a->stroke_pattern_lock,
		a->stroke_pattern_name);
	// The knobs are rebuilt last, once all attributes are in place.
	resetKnobs();
}
