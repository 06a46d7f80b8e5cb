// The paint of the text entities.
#include "QVTextPaint.h"

#include <string>

#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVSharedBitmap.h"
#include "QVSketcher.h"

// The result points into `att`, so writing through it changes the attributes directly, and it must
// not be used after `att` is freed. Colour and alpha are pointers to the envelope pointers, which
// lets QVReadTextPaint swap in a new envelope.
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
			// The old envelope is dropped while the slot still points to it. When no colour could
			// be read, this block is skipped and the envelope already in the slot stays.
			QVDropEnvelop(manager, *side.color);
			*side.color = color;
			QVRegisterEnvelop(manager, color);
		}
		const char* name = nullptr;
		// Alpha, lock and bitmap belong to the pattern: without a stored name none of them is
		// read, and the fields keep what they had.
		if (archive->FindString(patternKey, &name)) {
			QVCopyName(side.patternName, name, side.patternSize);
			if (QVEnvelopDouble* alpha = QVReadDoubleEnvelop(archive, alphaKey,
					0, id, 255.0)) {
				QVDropEnvelop(manager, *side.alpha);
				*side.alpha = alpha;
				QVRegisterEnvelop(manager, alpha);
			}
			// A null key means that this kind of archive has no lock, so the field is left alone.
			if (lockKey != nullptr)
				archive->FindBool(lockKey, side.lock);
			if (side.patternName[0] != '\0')
				QVRegisterPattern(archive, side.patternName, bufferKey);
		}
	}
	// A container is made on both paths, so the slot is not null afterwards, even for a paint with
	// no gradient stored. It is returned as well as stored, because the slot may later be pointed
	// at another container while the caller still has to free this one.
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
	if (made == nullptr)
		return;
	// The gradient is fetched through the container, so it must be deleted before the container
	// is.
	delete made->GetGradient();
	delete made;
}


void
QVWriteDashIndexes(QVMessage* archive, const char* key, QVDash* dash)
{
	if (dash == nullptr) {
		archive->AddInt32(key, 0);
		return;
	}
	// There is no break, so a dash found in two entries adds two values under the same key. A dash
	// missing from the table adds none, and QVReadTextPaints starts from index 0 for that case.
	for (int32 k = 0; k < 7; k++) {
		if (TabDash[k] == dash)
			archive->AddInt32(key, k);
	}
}


QVDash*
QVDashFromIndex(int32 index)
{
	return TabDash[index >= 0 && index < 7 ? index : 0];
}


bool
QVTextRosterHas(const char* name)
{
	return qv_bitmaproster->Bitmap(name) != nullptr;
}


// The sketcher is handed these same pointers by QVSetTextPaint, so the struct has to stay in scope
// until the drawing that uses them has ended.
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


// Runs the same steps twice, first for the outline and then for the fill. The style starts as none
// on each pass and changes only once the colour, pattern or gradient is known to exist, so a
// pattern missing from the roster leaves that side unpainted instead of using a stale one.
void
QVSetTextPaint(QVSketcher* s, const QVTextPaintSide& outline,
	const QVTextPaintSide& fill, const QVTextPaintPlacement& place,
	QVTextPaintBuffers& buffers)
{
	for (int side = 0; side < 2; side++) {
		const bool stroke = side == 0;
		const QVTextPaintSide& paint = stroke ? outline : fill;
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
				// The lock chooses between two placements prepared by the caller, and the side
				// chooses the pair: a locked fill takes fillLocked, an unlocked outline
				// strokeUnlocked.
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
				// gradientEnd is called only here, with the container at hand. The caller must
				// have set it when a gradient may be painted, as calling an empty std::function
				// throws.
				QVGradientBuffer* buffer = QVMakeGradientBuffer(g, place.frame,
					place.gradientStart, place.gradientEnd(g));
				if (stroke) {
					// Frees the buffer of an earlier call when the same `buffers` is used again.
					// The sketcher gets the new pointer right after, before anything else is set.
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
		// Set even when the style is none, so that a style left from an earlier shape does not
		// carry over.
		if (stroke)
			s->SetStrokeStyle(style);
		else
			s->SetFillStyle(style);
	}
}


// #pragma mark - stored paint and attribute records


namespace {

template <class Envelop, class Value>
void
set_if_differs(Envelop* envelope, Value value)
{
	// A missing envelope is passed over, and its value in the record is then ignored. Comparing
	// first means that copying back an unchanged record calls no SetValue.
	if (envelope != nullptr && envelope->Value() != value)
		envelope->SetValue(value);
}

// The key `name` with the prefix in front.
struct PrefixedKey {
	PrefixedKey(const char* prefix, const char* name)
		:
		text(std::string(prefix) + name)
	{
	}

	// The pointer leads into `text` and is valid only as long as this object. A temporary in an
	// argument list lives until the whole call is done, which is enough for the uses below.
	operator const char*() const { return text.c_str(); }

	std::string text;
};

}	// namespace


QVEnvelopBool*
QVReadBoolEnvelop(QVMessage* archive, const char* key, int32 id)
{
	QVMessage nested;
	// Null tells the caller that nothing was stored; QVReplaceEnvelop then keeps the envelope in
	// place.
	if (!archive->FindMessage(key, &nested))
		return nullptr;
	QVEnvelopBool* envelope = new QVEnvelopBool(&nested, uint32(id));
	// Without a key frame the envelope would have no stored value to give, so it gets one here.
	if (envelope->CountKeyFrames() <= 0)
		envelope->SetValue(false);
	return envelope;
}


void
QVReadTextPaints(QVMessage* archive, text_att* att, const char* p, bool locks,
	bool fillAlways, int32 id, QVEnvelopManager* manager,
	QVGradientContainer** madeOutline, QVGradientContainer** madeFill)
{
	const PrefixedKey outlineLock(p, "outline_pattern_lock");
	*madeOutline = QVReadTextPaint(archive, QVTextOutlineSide(att),
		PrefixedKey(p, "outline_color_flag"), PrefixedKey(p, "outline_color"),
		PrefixedKey(p, "outline_pattern_name"),
		PrefixedKey(p, "outline_pattern_alpha"),
		locks ? static_cast<const char*>(outlineLock) : nullptr,
		PrefixedKey(p, "outline_pattern_buffer"),
		PrefixedKey(p, "stroke_gradient"), id, manager, false);
	// Width and dash are read whatever the outline's flag, unlike its colour and pattern, which
	// QVReadTextPaint skips for an outline without paint.
	QVReplaceEnvelop(att->outline.width, QVReadDoubleEnvelop(archive,
		PrefixedKey(p, "outline_width"), 0, id, 1.0), manager);
	int32 dash = 0;
	archive->FindInt32(PrefixedKey(p, "outline_dash"), &dash);
	att->outline.dash = QVDashFromIndex(dash);
	const PrefixedKey fillLock(p, "fill_pattern_lock");
	*madeFill = QVReadTextPaint(archive, QVTextFillSide(att),
		PrefixedKey(p, "fill_color_flag"), PrefixedKey(p, "fill_color"),
		PrefixedKey(p, "fill_pattern_name"),
		PrefixedKey(p, "fill_pattern_alpha"),
		locks ? static_cast<const char*>(fillLock) : nullptr,
		PrefixedKey(p, "fill_pattern_buffer"), PrefixedKey(p, "fill_gradient"),
		id, manager, fillAlways);
}


// Writes colour, pattern and gradient whatever the flags say, leaving it to the reader to skip
// what a flag makes needless. The key names must match those in QVReadTextPaints, and `prefix` and
// `locks` should be the same for both.
void
QVWriteTextPaints(QVMessage* m, text_att* att, const char* p, bool locks)
{
	seg_att& o = att->outline;
	m->AddInt16(PrefixedKey(p, "outline_color_flag"), o.color_flag);
	QVWriteEnvelop(m, PrefixedKey(p, "outline_color"), o.color);
	m->AddString(PrefixedKey(p, "outline_pattern_name"), o.pattern_name);
	QVWriteEnvelop(m, PrefixedKey(p, "outline_pattern_alpha"),
		o.pattern_alpha);
	if (locks)
		m->AddBool(PrefixedKey(p, "outline_pattern_lock"), o.pattern_lock);
	QVWritePatternBuffer(m, o.pattern_name,
		PrefixedKey(p, "outline_pattern_buffer"));
	QVWriteGradient(m, PrefixedKey(p, "stroke_gradient"), o.gradient);
	QVWriteEnvelop(m, PrefixedKey(p, "outline_width"), o.width);
	QVWriteDashIndexes(m, PrefixedKey(p, "outline_dash"), o.dash);
	m->AddInt16(PrefixedKey(p, "fill_color_flag"), att->fill_color_flag);
	QVWriteEnvelop(m, PrefixedKey(p, "fill_color"), att->fill_color);
	m->AddString(PrefixedKey(p, "fill_pattern_name"), att->fill_pattern_name);
	QVWriteEnvelop(m, PrefixedKey(p, "fill_pattern_alpha"),
		att->fill_pattern_alpha);
	if (locks)
		m->AddBool(PrefixedKey(p, "fill_pattern_lock"), att->fill_pattern_lock);
	QVWritePatternBuffer(m, att->fill_pattern_name,
		PrefixedKey(p, "fill_pattern_buffer"));
	QVWriteGradient(m, PrefixedKey(p, "fill_gradient"), att->fill_gradient);
}


void
QVTextPaintToAttributes(text_att* att, attributes* a)
{
	a->stroke_multiple = a->width_multiple = a->dash_multiple = false;
	a->fill_multiple = false;
	seg_att& o = att->outline;
	a->stroke_color_flag = o.color_flag;
	// Attributes may lack an envelope, so each read has a fallback: a default colour, alpha 255
	// and, further down, width 0.
	a->stroke_color = o.color != nullptr ? o.color->Value() : qv_color();
	QVCopyName(a->stroke_pattern_name, o.pattern_name,
		sizeof(a->stroke_pattern_name));
	a->stroke_pattern_alpha = o.pattern_alpha != nullptr
		? o.pattern_alpha->Value() : 255.0;
	a->stroke_pattern_lock = o.pattern_lock;
	// Only the pointer is copied. Record and text then share one container, which the record does
	// not own and must not outlive.
	a->stroke_gradient = o.gradient;
	a->width = o.width != nullptr ? o.width->Value() : 0;
	a->dash = o.dash;
	a->fill_color_flag = att->fill_color_flag;
	a->fill_color = att->fill_color != nullptr ? att->fill_color->Value()
		: qv_color();
	QVCopyName(a->fill_pattern_name, att->fill_pattern_name,
		sizeof(a->fill_pattern_name));
	a->fill_pattern_alpha = att->fill_pattern_alpha != nullptr
		? att->fill_pattern_alpha->Value() : 255.0;
	a->fill_pattern_lock = att->fill_pattern_lock;
	a->fill_gradient = att->fill_gradient;
}


void
QVTextPaintFromAttributes(text_att* att, const attributes* a)
{
	seg_att& o = att->outline;
	o.color_flag = a->stroke_color_flag;
	set_if_differs(o.color, a->stroke_color);
	QVCopyName(o.pattern_name, a->stroke_pattern_name, sizeof(o.pattern_name));
	set_if_differs(o.pattern_alpha, a->stroke_pattern_alpha);
	o.pattern_lock = a->stroke_pattern_lock;
	// Takes over the record's pointer without freeing the former container; those made while
	// reading are still held, and freed, by the entity.
	o.gradient = a->stroke_gradient;
	set_if_differs(o.width, a->width);
	o.dash = a->dash;
	att->fill_color_flag = a->fill_color_flag;
	set_if_differs(att->fill_color, a->fill_color);
	QVCopyName(att->fill_pattern_name, a->fill_pattern_name,
		sizeof(att->fill_pattern_name));
	set_if_differs(att->fill_pattern_alpha, a->fill_pattern_alpha);
	att->fill_pattern_lock = a->fill_pattern_lock;
	att->fill_gradient = a->fill_gradient;
}


// Expects a record whose shape fields were filled elsewhere, as QVTextPaintToAttributes sets only
// the paint. Direction is a plain field and is assigned without a comparison.
void
QVTextShapeFromAttributes(text_att* att, const attributes* a)
{
	set_if_differs(att->flip_h, a->flip_h);
	set_if_differs(att->flip_v, a->flip_v);
	set_if_differs(att->spacing, a->spacing);
	set_if_differs(att->shearing, a->shearing);
	set_if_differs(att->size_h, a->size_h);
	set_if_differs(att->size_v, a->size_v);
	att->direction = a->direction;
}
