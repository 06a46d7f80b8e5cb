// The text entity: its model, the glyph source set-up, box and bounds,
// drawing, attributes, direct manipulation and archive.
#include "QVVectorText.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "QVDash.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVFontDataFreetype.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVSketcher.h"
#include "QVTextBuffer.h"
#include "QVTextPaint.h"
#include "UTFChar.h"

namespace {

// Keeps a string as a drawable entity: an anchor point, a text buffer and the record fAtt, which
// holds the paint, the size envelopes and the font object. Changes go into fAtt first; rawSetFont
// then hands them to the font, and resetBox and resetBounds derive the boxes from what the font
// measures. Drawing relies on those boxes without recomputing them, so they must be current by
// then. The segments and fill inherited from the base are dropped, since text is painted from
// fAtt.
typedef QVPoint<double> Pt;

// Stands in for a missing envelope with the fallback, so callers need no null test of their own;
// the overload for flags gives false.
double
value_of(QVEnvelopDouble* envelope, double fallback = 0)
{
	return envelope != nullptr ? envelope->Value() : fallback;
}

bool
value_of(QVEnvelopBool* envelope)
{
	return envelope != nullptr && envelope->Value();
}

}	// namespace


QVVectorText::QVVectorText()
	:
	QVVectorEntity()
{
	_InitText();
	fTextFrame = QVRect<double>(1, 1, 1, 1);
	fFillColorFlag = QV_PAINT_NONE;
}


QVVectorText::QVVectorText(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorEntity(first, id, manager)
{
	_InitText();
	// The base constructor was given a point and may have set up a segment and a fill, which text
	// does not use.
	_DropBaseFill();
	_NewTextAttributes(id, manager, 24.0);
	_NewBuffer();
}


QVVectorText::QVVectorText(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorEntity()
{
	_InitText();
	// The base was built by its default constructor, so identity, manager and edit mode are set
	// here, before the envelopes that depend on them are made or dropped.
	fID = id;
	fManager = manager;
	fEditMode = 0;
	_NewTextAttributes(id, manager, 24.0);

	QVReadPtCont(archive, &fPoints);
	// The layout and drawing code reads point 0 as the anchor, so an archive without points is
	// given one.
	if (fPoints.count < 1) {
		QVPtListSetCapacity(&fPoints, 1);
		if (fPoints.capacity >= 1)
			fPoints.items[fPoints.count++] = Pt();
	}

	// The buffer holds the stored text whatever "buf_len" says; text that
	// is not valid UTF-8 has its stray bytes turned into "?".
	int32 requested = 0;
	archive->FindInt32("buf_len", &requested);
	const char* stored = "";
	archive->FindString("text_buffer", &stored);
	fText = QVTextFromArchive(stored, requested, &fCapacity);

	if (fAtt != nullptr) {
		QVEnvelopDouble* h = QVReadDoubleEnvelop(archive, "horizontal_size", 0,
			id, 24.0);
		QVEnvelopDouble* v = QVReadDoubleEnvelop(archive, "vertical_size", 0,
			id, 24.0);
		// The newer form needs both sizes. If only one was read it is thrown away, and deleting
		// the null one does nothing.
		if (h != nullptr && v != nullptr) {
			QVReplaceEnvelop(fAtt->size_h, h, manager);
			QVReplaceEnvelop(fAtt->size_v, v, manager);
		} else {
			delete h;
			delete v;
			// Archives of an earlier form: one size for both directions,
			// or two plain numbers.
			QVDropEnvelop(manager, fAtt->size_h);
			QVDropEnvelop(manager, fAtt->size_v);
			fAtt->size_h = new QVEnvelopDouble(uint32(id), "horizontal size");
			fAtt->size_v = new QVEnvelopDouble(uint32(id), "vertical size");
			QVRegisterEnvelop(manager, fAtt->size_h);
			QVRegisterEnvelop(manager, fAtt->size_v);
			// Values every reading can rely on until a size key gives one.
			fAtt->size_h->SetValue(24.0);
			fAtt->size_v->SetValue(24.0);
			double size = 0;
			// The common size goes in first and the separate ones override it: 30 for both
			// followed by a vertical 40 gives 30 by 40.
			if (archive->FindDouble("text_break_size", &size)) {
				fAtt->size_h->SetValue(size);
				fAtt->size_v->SetValue(size);
			}
			if (archive->FindDouble("text_break_size_h", &size))
				fAtt->size_h->SetValue(size);
			if (archive->FindDouble("text_break_size_v", &size))
				fAtt->size_v->SetValue(size);
		}

		fAtt->direction = true;
		archive->FindBool("text_direction", &fAtt->direction);
		archive->FindDouble("text_break_rotation", &fAtt->break_rotation);
	}
	archive->FindDouble("glob_rot_angle", &fGlobalAngle);
	archive->FindDouble("glob_rot_center_x", &fGlobalCenter.x);
	archive->FindDouble("glob_rot_center_y", &fGlobalCenter.y);

	if (fAtt != nullptr) {
		QVReplaceEnvelop(fAtt->flip_h,
			QVReadBoolEnvelop(archive, "horizontal_flip", id), manager);
		QVReplaceEnvelop(fAtt->flip_v,
			QVReadBoolEnvelop(archive, "vertical_flip", id), manager);
		QVReplaceEnvelop(fAtt->spacing,
			QVReadDoubleEnvelop(archive, "spacing", 0, id, 0.0), manager);
		QVReplaceEnvelop(fAtt->shearing,
			QVReadDoubleEnvelop(archive, "shearing", 0, id, 0.0), manager);

		// Without a font file the default font serves.
		const char* font = nullptr;
		if (!archive->FindString("text_break_font", &font) || font[0] == '\0')
			font = QVFontDataFreetype::DefaultFontFile();
		fAtt->font = new QVFontDataFreetype(font);

		QVReadTextPaints(archive, fAtt, "", true, true, id, manager,
			&fMadeOutlineGradient, &fMadeTextFillGradient);
	}

	_DropBaseFill();
	if (manager != nullptr)
		manager->ObjectModified(uint32(id));
	// The length must be known before rawSetFont, because the measuring it triggers uses a bar in
	// place of the text while fLength is 0.
	fLength = stringLen();
	rawSetFont();
}


QVVectorText::~QVVectorText()
{
	_FreeText(fID, fManager);
}


void
QVVectorText::_InitText()
{
	fRequestedFont[0] = '\0';
	fRedraw = 0;
	fWriteMode = fPendingWriteMode = false;
	fTextFrame = QVRect<double>(0, 0, 0, 0);
}


// Releases the inherited segments and fill envelopes through the manager and resets the plain fill
// fields with them, so that no pointer to a dropped envelope and no old pattern name remains.
void
QVVectorText::_DropBaseFill()
{
	QVSegListFree(&fSegments, fID, fManager);
	QVDropEnvelop(fManager, fFillColor);
	fFillColor = nullptr;
	QVDropEnvelop(fManager, fFillPatternAlpha);
	fFillPatternAlpha = nullptr;
	fFillPatternName[0] = '\0';
	fFillPatternLock = false;
	fFillColorFlag = QV_PAINT_NONE;
}


int
QVVectorText::segmentGranularity()
{
	return 1;
}


// Text hangs on its single anchor point, so further points are ignored.
void
QVVectorText::addPoint(QVPoint<double>*, int)
{
}


QVVectorEntity*
QVVectorText::endCreationWithTol(double)
{
	return endTextEdit();
}


// #pragma mark - layout


QVPoint<double>
QVVectorText::_Turn(QVPoint<double> p, double angle) const
{
	// p is a copy, so the caller's point stays as it was and the turned one is returned.
	QVPoint<double> c = fGlobalCenter;
	rotatePt(&p, angle, &c);
	return p;
}


void
QVVectorText::rawSetFont()
{
	if (fAtt == nullptr)
		return;
	// The global angle is copied before the font is tested, so the record that gets archived
	// agrees with the entity even when no font is loaded.
	fAtt->break_rotation = fGlobalAngle;
	QVFontData* font = fAtt->font;
	if (font == nullptr)
		return;
	font->SetSize(value_of(fAtt->size_h), value_of(fAtt->size_v));
	font->SetDirection(fAtt->direction ? 1.0 : 0.0);
	font->SetSpacing(value_of(fAtt->spacing));
	font->SetShearing(value_of(fAtt->shearing));
	font->SetRotation(fAtt->break_rotation);
	_MeasureCurrent();
}


void
QVVectorText::_MeasureCurrent()
{
	if (fAtt == nullptr || fAtt->font == nullptr)
		return;
	// An empty text is measured as a bar, which gives the font a glyph to take its height from.
	// The returned height is not used here.
	char bar[] = "|";
	fAtt->font->GetHeight(fLength > 0 && fText != nullptr ? fText : bar, 0);
}


void
QVVectorText::resetBox()
{
	if (fAtt == nullptr || fAtt->font == nullptr || fPoints.count < 1)
		return;
	// The font must have the current size, spacing and shearing before its width, ascent and
	// descent are read.
	rawSetFont();
	QVFontData* font = fAtt->font;
	char empty[] = "";
	char* text = fText != nullptr ? fText : empty;
	const double w = font->StringWidth(text, 0);
	const Pt o = fPoints.items[0];
	if (fAtt->direction) {
		// The anchor sits on the baseline at the left. With anchor (100, 50), width 80, ascent 18
		// and descent 6 the box runs from (100, 32) to (180, 56).
		fBox = QVRect<double>(o.x, o.y - font->Ascent(), o.x + w,
			o.y + font->Descent());
	} else {
		font->GetHeight(text, 0);
		// In the vertical direction the roles of the axes swap: the same numbers give a box from
		// (82, 50) to (106, 130), with the text running down from the anchor.
		fBox = QVRect<double>(o.x - font->Ascent(), o.y,
			o.x + font->Descent(), o.y + w);
	}
	// An empty text gets 4 extra units on the right, so that its box still has some width.
	if (fLength == 0)
		fBox.right += 4.0;
}


void
QVVectorText::resetBounds()
{
	if (fAtt == nullptr || fAtt->font == nullptr || fPoints.count < 1)
		return;
	rawSetFont();
	fTextFrame = fAtt->font->GetBoundingBox(fText != nullptr ? fText : "",
		fPoints.items[0], 0);
	// Half of the outline lies outside the glyph edge, so a width of 6 grows the frame by 3 on
	// each side; an empty text grows by 4 instead.
	const double grow = fLength == 0 ? 4.0
		: value_of(fAtt->outline.width) / 2;
	fTextFrame.left -= grow;
	fTextFrame.top -= grow;
	fTextFrame.right += grow;
	fTextFrame.bottom += grow;
	fBounds = fTextFrame;
	// fTextFrame stays unturned while fBounds encloses the turned frame. The helper overwrites the
	// rectangle it is given, hence the copy.
	if (fGlobalAngle != 0) {
		QVRect<double> r = fTextFrame;
		makeBoundsFromRotatedRect(&r, fGlobalAngle, &fGlobalCenter);
		fBounds = r;
	}
}


void
QVVectorText::drawIn(QVSketcher* s, bool final)
{
	if (fAtt == nullptr)
		return;
	QVTextPaintBuffers buffers;
	const QVRect<int32> frame = QVTextPaintFrame(fBounds);
	QVVectorEntity::drawIn(s, false);

	// The centre comes from the unturned fBox, whereas the paint frame above comes from fBounds,
	// which includes the global rotation.
	const Pt centre((fBox.left + fBox.right) / 2, (fBox.top + fBox.bottom) / 2);
	QVTextPaintPlacement place;
	place.frame = frame;
	place.gradientStart = centre;
	place.gradientEnd = [&](QVGradientContainer* g) {
		// The gradient ends at the middle of the right edge, turned about the centre by its own
		// angle plus the global one. For a box from (0, 0) to (80, 20) and no rotation it runs
		// from (40, 10) to (80, 10).
		Pt end(fBox.right, centre.y);
		Pt c = centre;
		rotatePt(&end, g->Angle() + fGlobalAngle, &c);
		return end;
	};
	// A locked pattern takes the global angle and so turns with the text; the unlocked stroke
	// pattern keeps angle 0.
	place.strokeLocked = QVPatternPlace{ fGlobalCenter, fGlobalAngle,
		fGlobalCenter };
	place.strokeUnlocked = QVPatternPlace{ fGlobalCenter, 0, fGlobalCenter };
	place.fillLocked = QVPatternPlace{ centre, fGlobalAngle, centre };
	place.fillUnlocked = QVPatternPlace{};
	QVSetTextPaint(s, QVTextOutlineSide(fAtt), QVTextFillSide(fAtt), place,
		buffers);

	s->SetStrokeDash(fAtt->outline.dash);
	s->SetWidth(value_of(fAtt->outline.width));
	s->SetLineMode(qv_cap_mode(4), qv_cap_mode(4), qv_join_mode(3), 10.0);
	// Until the final pass the text is drawn black with a thin white outline. This has to come
	// after the real paint is set, because it overrides it.
	if (!final) {
		s->SetFillColor(qv_color(0, 0, 0, 255));
		s->SetFillStyle(QV_STYLE_COLOR);
		s->SetStrokeColor(qv_color(255, 255, 255, 255));
		s->SetStrokeStyle(QV_STYLE_COLOR);
		s->SetStrokeDash(nullptr);
		s->SetWidth(1.0);
	}
	s->SetAntgMode(antg_mode(1));
	// Read after the draft settings have cleared the dash, so a draft outline is marked closed.
	s->SetClosed(s->StrokeDash() == nullptr);

	QVFontData* font = fAtt->font;
	if (font != nullptr) {
		const bool flipH = value_of(fAtt->flip_h);
		const bool flipV = value_of(fAtt->flip_v);
		// The font is given its complete state again here, including the flips, which rawSetFont
		// does not pass on.
		font->SetRotation(fGlobalAngle);
		font->SetSize(value_of(fAtt->size_h), value_of(fAtt->size_v));
		font->SetFlip(flipH ? 1.0 : 0.0, flipV ? 1.0 : 0.0);
		font->SetDirection(fAtt->direction ? 1.0 : 0.0);
		font->SetSpacing(value_of(fAtt->spacing));
		font->SetShearing(value_of(fAtt->shearing));
		s->SetFontData(font);
		if (fLength > 0 && fText != nullptr && fPoints.count > 0) {
			// The font turns the glyphs, but the anchor has to be turned separately about the
			// global centre.
			const Pt origin = _Turn(fPoints.items[0], fGlobalAngle);
			// Outside write mode the whole string is drawn; in write mode drawing may begin at
			// fRedraw.
			int32 start = 0;
			if (fWriteMode && (std::fmod(fGlobalAngle, M_PI) <= 0.000001
					|| flipH || flipV))
				start = fRedraw;
			s->DrawString(fText, origin, start);
		}
	}
	// Write mode takes effect only after this pass, so the pass that finds the request pending is
	// not yet shortened by it.
	if (fPendingWriteMode) {
		fPendingWriteMode = false;
		fWriteMode = true;
	}
}


// #pragma mark - attributes


void
QVVectorText::getAttributes(attributes* a)
{
	if (fAtt == nullptr)
		return;
	QVTextPaintToAttributes(fAtt, a);
	a->flip_h = value_of(fAtt->flip_h);
	a->flip_v = value_of(fAtt->flip_v);
	a->spacing = value_of(fAtt->spacing);
	a->shearing = value_of(fAtt->shearing);
	a->size_h = value_of(fAtt->size_h);
	a->size_v = value_of(fAtt->size_v);
	a->direction = fAtt->direction;
	// With no text the requested name is reported, since setAttributes may have loaded the default
	// font in its place.
	const char* font = fLength > 0 && fAtt->font != nullptr
		? fAtt->font->Descriptor() : fRequestedFont;
	QVCopyName(a->font, font, sizeof(a->font));
}


void
QVVectorText::setAttributes(attributes* a)
{
	// An empty font name rejects the whole set, paint and shape included.
	if (fAtt == nullptr || a->font[0] == '\0')
		return;
	QVTextPaintFromAttributes(fAtt, a);
	QVTextShapeFromAttributes(fAtt, a);

	QVFontData* font = fAtt->font;
	if (font != nullptr) {
		// The font object is rebuilt only when the descriptor differs, so a change of colour or
		// size keeps the loaded one.
		if (std::strcmp(font->Descriptor(), a->font) != 0) {
			delete font;
			fAtt->font = new QVFontDataFreetype(a->font);
		}
	} else if (fLength > 0) {
		fAtt->font = new QVFontDataFreetype(a->font);
	} else {
		// With neither text nor font, the wanted name is only remembered and the default font is
		// loaded.
		QVCopyName(fRequestedFont, a->font, sizeof(fRequestedFont));
		fAtt->font = new QVFontDataFreetype(
			QVFontDataFreetype::DefaultFontFile());
	}
	// A newly made font object has none of the sizes, spacing or rotation yet, so they are handed
	// over last.
	rawSetFont();
}


void
QVVectorText::endSelect()
{
	QVVectorEntity::endSelect();
	fWriteMode = false;
}


// Answers false only if the outline or the fill is painted with a pattern found in the roster and
// that pattern is unlocked. Plain colours, gradients and unknown pattern names count as locked.
bool
QVVectorText::patternLock()
{
	if (fAtt == nullptr)
		return true;
	if (fAtt->outline.color_flag == QV_PAINT_PATTERN
		&& QVTextRosterHas(fAtt->outline.pattern_name)
		&& !fAtt->outline.pattern_lock)
		return false;
	if (fAtt->fill_color_flag == QV_PAINT_PATTERN
		&& QVTextRosterHas(fAtt->fill_pattern_name)
		&& !fAtt->fill_pattern_lock)
		return false;
	return true;
}


// #pragma mark - direct manipulation


void
QVVectorText::draggingTo(QVPoint<double>* p, int)
{
	const Pt t = fTransCenter;
	if (fEditMode == 2) {
		Pt ref;
		Pt offset;
		getDraggingRef(&ref);
		getDraggingOffset(&offset);
		// This is where the grabbed spot lies now; moving by the pointer's distance from it keeps
		// that spot under the pointer.
		const Pt r = ref + offset;
		if (fKnobIndex == 4 && fSelectionState == 4 && fLength > 0) {
			// A reference on the centre's line gives that axis no factor.
			auto factor = [](double pointer, double grabbed, double centre) {
				const double d = pointer - centre;
				const double span = grabbed - centre;
				// With centre 100, a grab at 150 and the pointer at 175 the factor is 75 / 50 =
				// 1.5. A pointer within 2 of the centre or on its far side gives 1, so the text
				// neither collapses nor turns over.
				if (std::fabs(d) < 2.0 || span == 0)
					return 1.0;
				const double f = d / span;
				return f < 0 ? 1.0 : f;
			};
			rawResize(factor(p->x, r.x, t.x), factor(p->y, r.y, t.y), false);
		} else {
			Pt delta = *p - r;
			rawTranslation(&delta);
		}
	} else if (fEditMode == 3) {
		Pt& ref = fDraggingOffset;
		const double ax = ref.x - t.x;
		const double ay = t.y - ref.y;
		const double bx = p->x - t.x;
		const double by = t.y - p->y;
		// Cross and dot product give the signed angle between the two arms from the centre, with y
		// negated because it grows downwards. Reference (10, 0) and pointer (0, -10) about (0, 0)
		// give a quarter turn.
		const double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
		rawRotate(angle);
		Pt c = t;
		// ref is fDraggingOffset itself. Turning it along means the next call measures only the
		// further movement; otherwise the whole angle would be applied again.
		rotatePt(&ref, angle, &c);
	}
	// Any drag changes the whole string, so the next drawing must not start partway through it.
	fWriteMode = false;
}


void
QVVectorText::rawResize(double sx, double sy, bool keep)
{
	if (fAtt == nullptr)
		return;
	// With keep set the sizes stay and the font is merely refreshed; otherwise size 24 with factor
	// 1.5 becomes 36.
	if (!keep) {
		fAtt->size_h->SetValue(value_of(fAtt->size_h) * sx);
		fAtt->size_v->SetValue(value_of(fAtt->size_v) * sy);
	}
	rawSetFont();
}


// #pragma mark - copy and archive


QVVectorEntity*
QVVectorText::copy()
{
	return nullptr;
}


QVVectorEntity*
QVVectorText::initCopy(QVVectorEntity*)
{
	return nullptr;
}


int
QVVectorText::Type()
{
	return QV_ENTITY_TEXT;
}


void
QVVectorText::ArchiveIn(QVMessage* m)
{
	if (fAtt == nullptr)
		return;
	QVWritePtCont(m, &fPoints);
	// The base ArchiveIn is not called here, so the type is added and not replaced.
	m->AddInt32("object_type", QV_ENTITY_TEXT);
	m->AddInt32("buf_len", fCapacity);
	m->AddString("text_buffer", fText != nullptr ? fText : "");
	// Writing both size envelopes lets the archive constructor take its first branch and skip the
	// plain-number keys. The names must match the ones read there.
	QVWriteEnvelop(m, "horizontal_size", fAtt->size_h);
	QVWriteEnvelop(m, "vertical_size", fAtt->size_v);
	m->AddBool("text_direction", fAtt->direction);
	m->AddDouble("text_break_rotation", fAtt->break_rotation);
	m->AddDouble("glob_rot_angle", fGlobalAngle);
	m->AddDouble("glob_rot_center_x", fGlobalCenter.x);
	m->AddDouble("glob_rot_center_y", fGlobalCenter.y);
	QVWriteEnvelop(m, "horizontal_flip", fAtt->flip_h);
	QVWriteEnvelop(m, "vertical_flip", fAtt->flip_v);
	QVWriteEnvelop(m, "spacing", fAtt->spacing);
	QVWriteEnvelop(m, "shearing", fAtt->shearing);
	// An empty name makes the archive constructor fall back to the default font.
	m->AddString("text_break_font",
		fAtt->font != nullptr ? fAtt->font->Name() : "");
	QVWriteTextPaints(m, fAtt, "", true);
}


void
QVVectorText::DxfWriteTo(FILE*, double, char*)
{
}


void
QVVectorText::AIWriteTo(FILE*, double, double, QVPoint<double>*)
{
}
