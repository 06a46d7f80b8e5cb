// The paint of the text entities.
#include "QVTextPaint.h"

#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVSharedBitmap.h"
#include "QVSketcher.h"

// Moves the paint of a text entity between its attribute block, its archive and the sketcher. A
// side is a bundle of pointers into the text_att, so the same reader and the same drawing routine
// serve outline and fill, and writing through a side changes the entity itself. The text_att must
// therefore outlive the sides made from it. Reading returns a gradient container that is freed
// through QVFreeMadeGradient(), while drawing leaves its gradient buffers in a QVTextPaintBuffers,
// which deletes them when it goes out of scope.
QVTextPaintSide
QVTextOutlineSide(text_att* att)
{
	seg_att& o = att->outline;
	return QVTextPaintSide{ &o.color_flag, &o.color, o.pattern_name,
		sizeof(o.pattern_name), &o.pattern_alpha, &o.pattern_lock,
		&o.gradient };
}


QVTextPaintSide
QVTextFillSide(text_att* att)
{
	return QVTextPaintSide{ &att->fill_color_flag, &att->fill_color,
		att->fill_pattern_name, sizeof(att->fill_pattern_name),
		&att->fill_pattern_alpha, &att->fill_pattern_lock,
		&att->fill_gradient };
}


QVGradientContainer*
QVReadTextPaint(QVMessage* archive, const QVTextPaintSide& side,
	const char* flagKey, const char* colorKey, const char* patternKey,
	const char* alphaKey, const char* lockKey, const char* bufferKey,
	const char* gradientKey, int32 id, QVEnvelopManager* manager, bool always)
{
	archive->FindInt16(flagKey, side.flag);
	QVMessage nested;
	if (*side.flag != QV_PAINT_NONE || always) {
		if (QVEnvelopColor* color = QVReadColorEnvelop(archive, colorKey, 0,
				id, qv_color(0, 0, 0, 255))) {
			// The old envelope has to be dropped before the slot is overwritten, because the slot
			// is where its pointer is taken from.
			QVDropEnvelop(manager, *side.color);
			*side.color = color;
			QVRegisterEnvelop(manager, color);
		}
		const char* name = nullptr;
		if (archive->FindString(patternKey, &name)) {
			QVCopyName(side.patternName, name, side.patternSize);
			if (QVEnvelopDouble* alpha = QVReadDoubleEnvelop(archive, alphaKey,
					0, id, 255.0)) {
				QVDropEnvelop(manager, *side.alpha);
				*side.alpha = alpha;
				QVRegisterEnvelop(manager, alpha);
			}
			// Alpha and lock are looked up only beside a pattern name. A null key means the
			// archive has no lock for this side, and the field keeps its value.
			if (lockKey != nullptr)
				archive->FindBool(lockKey, side.lock);
			if (side.patternName[0] != '\0')
				QVRegisterPattern(archive, side.patternName, bufferKey);
		}
	}
	// A container is made even when no gradient was archived, so the side's gradient is not null
	// afterwards. The caller also gets the pointer, as the side may later be pointed at another
	// container.
	QVGradientContainer* made = nullptr;
	if ((*side.flag != QV_PAINT_NONE || always)
		&& archive->FindMessage(gradientKey, &nested))
		made = new QVGradientContainer(&nested);
	else
		made = new QVGradientContainer();
	*side.gradient = made;
	return made;
}


void
QVFreeMadeGradient(QVGradientContainer* made)
{
	// Null is normal for an entity that was not read from an archive. The gradient goes first
	// because it is reached through the container.
	if (made == nullptr)
		return;
	delete made->GetGradient();
	delete made;
}


void
QVWriteDashIndexes(QVMessage* archive, const char* key, QVDash* dash)
{
	// No dash is stored as 0, which reads back as the first table entry; the dash at TabDash[3] is
	// stored as 3.
	if (dash == nullptr) {
		archive->AddInt32(key, 0);
		return;
	}
	for (int32 k = 0; k < 7; k++) {
		if (TabDash[k] == dash)
			archive->AddInt32(key, k);
	}
}


QVDash*
QVDashFromIndex(int32 index)
{
	// An index outside 0 to 6, such as -1 or 7, falls back to entry 0.
	return TabDash[index >= 0 && index < 7 ? index : 0];
}


bool
QVTextRosterHas(const char* name)
{
	return qv_bitmaproster->Bitmap(name) != nullptr;
}


QVTextPaintBuffers::~QVTextPaintBuffers()
{
	delete stroke;
	delete fill;
}


QVRect<int32>
QVTextPaintFrame(const QVRect<double>& bounds)
{
	return QVRect<int32>(QVFrameCoordinate(bounds.left),
		QVFrameCoordinate(bounds.top), QVFrameCoordinate(bounds.right),
		QVFrameCoordinate(bounds.bottom));
}


void
QVSetTextPaint(QVSketcher* s, const QVTextPaintSide& outline,
	const QVTextPaintSide& fill, const QVTextPaintPlacement& place,
	QVTextPaintBuffers& buffers)
{
	for (int side = 0; side < 2; side++) {
		const bool stroke = side == 0;
		const QVTextPaintSide& paint = stroke ? outline : fill;
		// Stays at none when the flag's colour, pattern or gradient is missing. It is set at the
		// end of both passes, so a style left over in the sketcher does not survive.
		style_mode style = QV_STYLE_NONE;
		switch (*paint.flag) {
			case QV_PAINT_COLOR:
				if (*paint.color == nullptr)
					break;
				style = QV_STYLE_COLOR;
				if (stroke)
					s->SetStrokeColor((*paint.color)->Value());
				else
					s->SetFillColor((*paint.color)->Value());
				break;
			case QV_PAINT_PATTERN:
			{
				QVPattern* pattern = QVRosterPattern(paint.patternName);
				if (pattern == nullptr)
					break;
				style = QV_STYLE_PATTERN;
				const QVPatternPlace& where = *paint.lock
					? (stroke ? place.strokeLocked : place.fillLocked)
					: (stroke ? place.strokeUnlocked : place.fillUnlocked);
				if (stroke) {
					s->SetStrokePattern(pattern);
					s->SetStrokePatternAlpha(QVAlphaByte(*paint.alpha));
					s->SetStrokePatternRotation(where.center, where.angle);
					s->SetStrokePatternRefPoint(where.ref);
				} else {
					s->SetFillPattern(pattern);
					s->SetFillPatternAlpha(QVAlphaByte(*paint.alpha));
					s->SetFillPatternRotation(where.center, where.angle);
					s->SetFillPatternRefPoint(where.ref);
				}
				break;
			}
			case QV_PAINT_GRADIENT:
			{
				QVGradientContainer* g = *paint.gradient;
				if (g == nullptr)
					break;
				style = QV_STYLE_GRADIENT;
				QVGradientBuffer* buffer = QVMakeGradientBuffer(g, place.frame,
					place.gradientStart, place.gradientEnd(g));
				if (stroke) {
					// Deleting the previous buffer lets one QVTextPaintBuffers serve several calls
					// without a leak.
					delete buffers.stroke;
					buffers.stroke = buffer;
					s->SetStrokeGradient(buffer);
				} else {
					delete buffers.fill;
					buffers.fill = buffer;
					s->SetFillGradient(buffer);
				}
				break;
			}
			default:
				break;
		}
		if (stroke)
			s->SetStrokeStyle(style);
		else
			s->SetFillStyle(style);
	}
}
