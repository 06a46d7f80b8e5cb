// Text on a Bézier path: the text's model, paint and archive, and editing
// by the placements the stroking engine left in its string path.
#include "QVVectorTextBezier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

namespace {

// Keeps a string with its own glyph paint beside a Bézier path, draws the glyphs over the path,
// and edits the string by position along the curve. Drawing hands the control points and the text
// to a sketcher; the editing methods read the placements back from the sketcher they are given, so
// hit tests and selections describe its last drawing. fCaret and fAnchor are character indices
// shared by these methods, and the selection lies between them, empty when they are equal. Loading
// restores the text first, then the font and paints, and last the length and rotation that depend
// on them.
typedef QVPoint<double> Pt;

// Both points arrive as copies, so rotatePt can work through their addresses without moving the
// caller's points.
Pt
turned(Pt p, double angle, Pt centre)
{
	rotatePt(&p, angle, &centre);
	return p;
}

}	// namespace


// Sets up neither text attributes nor a buffer, which is one reason the other methods test fAtt
// and fText for null.
QVVectorTextBezier::QVVectorTextBezier()
	:
	QVVectorBezier()
{
}


QVVectorTextBezier::QVVectorTextBezier(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorBezier(first, id, manager)
{
	_NewTextAttributes(id, manager, 10.0);
	_NewBuffer();
}


QVVectorTextBezier::QVVectorTextBezier(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorBezier(archive, id, manager)
{
	_NewTextAttributes(id, manager, 10.0);

	// The defaults stand when a field is absent, so such a record gives an empty string and a
	// requested size of 0. The resulting size comes back in fCapacity, which ArchiveIn stores as
	// buf_len.
	int32 requested = 0;
	archive->FindInt32("buf_len", &requested);
	const char* stored = "";
	archive->FindString("text_buffer", &stored);
	fText = QVTextFromArchive(stored, requested, &fCapacity);

	if (fAtt != nullptr) {
		archive->FindDouble("text_break_rotation", &fAtt->break_rotation);
		QVReplaceEnvelop(fAtt->flip_h,
			QVReadBoolEnvelop(archive, "text_horizontal_flip", id), manager);
		QVReplaceEnvelop(fAtt->flip_v,
			QVReadBoolEnvelop(archive, "text_vertical_flip", id), manager);
		const char* font = nullptr;
		// The name is read only when the field was found; a missing and an empty name both lead to
		// the default font file.
		if (!archive->FindString("text_break_font", &font) || font[0] == '\0')
			font = QVFontDataFreetype::DefaultFontFile();
		fAtt->font = new QVFontDataFreetype(font);

		QVReadTextPaints(archive, fAtt, "text_", false, false, id, manager,
			&fMadeOutlineGradient, &fMadeTextFillGradient);
	}
	fLength = stringLen();
	fCaret = fAnchor = 0;
	rawSetFont();
}


QVVectorTextBezier::~QVVectorTextBezier()
{
	// A derived destructor's body runs before its bases are destroyed, so fID and fManager are
	// still usable here.
	_FreeText(fID, fManager);
}


int
QVVectorTextBezier::Type()
{
	return QV_ENTITY_TEXT_BEZIER;
}


// Passes the entity's angle to the text attributes and the font. It has to run again whenever the
// font object is replaced, because the new one has not been given the angle.
void
QVVectorTextBezier::rawSetFont()
{
	if (fAtt == nullptr)
		return;
	fAtt->break_rotation = fGlobalAngle;
	if (fAtt->font != nullptr)
		fAtt->font->SetRotation(fAtt->break_rotation);
}


void
QVVectorTextBezier::resetBounds()
{
	QVVectorBezier::resetBounds();
	if (fAtt == nullptr || fAtt->font == nullptr)
		return;
	char empty[] = "";
	// Height() is read right after GetHeight has measured the text. Twice that height is then
	// added on all four sides, since glyphs stand off the curve in whatever direction it takes: a
	// height of 12 widens each side by 24.
	fAtt->font->GetHeight(fText != nullptr ? fText : empty, 0);
	const double h = fAtt->font->Height();
	fBounds.left -= 2 * h;
	fBounds.top -= 2 * h;
	fBounds.right += 2 * h;
	fBounds.bottom += 2 * h;
}


void
QVVectorTextBezier::drawIn(QVSketcher* s, bool final)
{
	QVVectorBezier::drawIn(s, final);
	if (fAtt == nullptr)
		return;
	QVList<Pt> controls = _CurveList(true);

	// Declared at method level so that it outlives the DrawString call below, which paints with
	// what QVSetTextPaint prepared.
	QVTextPaintBuffers buffers;
	QVTextPaintPlacement place;
	place.frame = QVTextPaintFrame(fBounds);
	// The gradient runs from the middle of the bounds to the middle of their right edge: bounds
	// from (0, 0) to (100, 40) give (50, 20) and (100, 20). The lambda holds its end point by
	// value.
	const Pt middle((fBounds.left + fBounds.right) * 0.5,
		(fBounds.top + fBounds.bottom) * 0.5);
	place.gradientStart = middle;
	const Pt end(fBounds.right, middle.y);
	place.gradientEnd = [end](QVGradientContainer*) { return end; };
	const Pt centre((fBox.left + fBox.right) / 2, (fBox.top + fBox.bottom) / 2);
	place.strokeLocked = QVPatternPlace{ centre, fGlobalAngle, centre };
	place.fillLocked = place.strokeLocked;
	QVSetTextPaint(s, QVTextOutlineSide(fAtt), QVTextFillSide(fAtt), place,
		buffers);

	s->SetStrokeDash(fAtt->outline.dash);
	s->SetWidth(fAtt->outline.width != nullptr ? fAtt->outline.width->Value()
		: 0);
	s->SetLineMode(qv_cap_mode(4), qv_cap_mode(4), qv_join_mode(3), 10.0);
	// A drawing that is not final drops the glyph outline and may replace the fill with opaque
	// black. This must follow QVSetTextPaint, whose settings it overrides.
	if (!final) {
		if (fFillColorFlag != QV_PAINT_COLOR) {
			s->SetFillColor(qv_color(0, 0, 0, 255));
			s->SetFillStyle(QV_STYLE_COLOR);
		}
		s->SetStrokeStyle(QV_STYLE_NONE);
	}
	s->SetAntgMode(antg_mode(1));
	// Dashes are open pieces, so the outline is closed only without them; the dash must already be
	// set when it is read here.
	s->SetClosed(s->StrokeDash() == nullptr);
	if (fAtt->font != nullptr) {
		// Taken from fGlobalAngle at each drawing, so the glyphs follow the present angle even if
		// rawSetFont has not run since it changed.
		fAtt->font->SetRotation(fGlobalAngle);
		fAtt->font->SetDirection(1.0);
		s->SetFontData(fAtt->font);
		if (controls.CountItems() > 0 && fText != nullptr && fText[0] != '\0')
			s->DrawString(fText, controls, 0.0);
	}
}


// #pragma mark - attributes


void
QVVectorTextBezier::getAttributes(attributes* a)
{
	if (fAtt == nullptr)
		return;
	// The caller must supply room for both records, because a + 1 is written as well as a.
	QVTextPaintToAttributes(fAtt, a + 1);
	a->flip_h = fAtt->flip_h != nullptr && fAtt->flip_h->Value();
	a->flip_v = fAtt->flip_v != nullptr && fAtt->flip_v->Value();
	QVCopyName(a->font, fAtt->font != nullptr ? fAtt->font->Name() : "",
		sizeof(a->font));
	QVVectorBezier::getAttributes(a);
}


void
QVVectorTextBezier::setAttributes(attributes* a)
{
	if (fAtt == nullptr)
		return;
	QVTextPaintFromAttributes(fAtt, a + 1);
	QVTextShapeFromAttributes(fAtt, a);
	// The font object is rebuilt only when the name differs, so a change of paint alone keeps the
	// present one.
	if (fAtt->font == nullptr || std::strcmp(fAtt->font->Name(), a->font) != 0) {
		delete fAtt->font;
		fAtt->font = new QVFontDataFreetype(a->font);
	}
	rawSetFont();
	QVVectorEntity::setAttributes(a);
}


// #pragma mark - archive


void
QVVectorTextBezier::ArchiveIn(QVMessage* m)
{
	QVVectorBezier::ArchiveIn(m);
	m->ReplaceInt32("object_type", QV_ENTITY_TEXT_BEZIER);
	if (fAtt == nullptr)
		return;
	// The field names must match those the archive constructor looks up. A missing font is stored
	// as an empty name, which loads as the default font.
	m->AddInt32("buf_len", fCapacity);
	m->AddString("text_buffer", fText != nullptr ? fText : "");
	QVWriteEnvelop(m, "text_horizontal_flip", fAtt->flip_h);
	QVWriteEnvelop(m, "text_vertical_flip", fAtt->flip_v);
	m->AddString("text_break_font",
		fAtt->font != nullptr ? fAtt->font->Name() : "");
	QVWriteTextPaints(m, fAtt, "text_", false);
}


void
QVVectorTextBezier::DxfWriteTo(FILE*, double, char*)
{
}


void
QVVectorTextBezier::AIWriteTo(FILE*, double, double, QVPoint<double>*)
{
}


// #pragma mark - buffer


void
QVVectorTextBezier::insertChar(char* ch)
{
	_InsertAtCaret(ch);
}


// #pragma mark - editing by placements


int32
QVVectorTextBezier::_LastPlacement(QVSketcher& s)
{
	QVList<path_item>* path = s.StringPath();
	// Three characters have four placements, so the last index, 3, is also the end of the text. An
	// empty list gives -1 just as a missing one does, and the callers raise that to 0.
	return path != nullptr ? path->CountItems() - 1 : -1;
}


// Finds the nearest placement, walking from the end, whose distance seeds `best`. Equal distances
// are accepted, so a tie goes to the lower index: distances 5, 3, 3 give 1.
int
QVVectorTextBezier::bufferIndFromPoint(QVSketcher& s, QVPoint<double>* p)
{
	QVList<path_item>* path = s.StringPath();
	if (path == nullptr || path->CountItems() == 0 || p == nullptr)
		return 0;
	int result = 0;
	double best = 0;
	for (int32 i = path->CountItems() - 1; i >= 0; i--) {
		const path_item item = path->ItemAt(i);
		const double d = std::hypot(p->x - item.x, p->y - item.y);
		if (i == path->CountItems() - 1 || d <= best) {
			best = d;
			result = int(i);
		}
	}
	return result;
}


int
QVVectorTextBezier::selectUpToPoint(QVSketcher& s, QVPoint<double>* p)
{
	fAnchor = bufferIndFromPoint(s, p);
	return fAnchor;
}


int
QVVectorTextBezier::selectAll(QVSketcher& s)
{
	fCaret = 0;
	fAnchor = std::max(int32(0), _LastPlacement(s));
	return fAnchor;
}


// Walks outwards from the hit index to a space on either side. In "ab cd" index 4 goes back to the
// space at 2, steps forward to 3, and ends at 5, selecting "cd"; index 2 is itself a space and
// selects just that space.
void
QVVectorTextBezier::selectWordAtPoint(QVSketcher& s, QVPoint<double>* p)
{
	if (fLength == 0 || fText == nullptr)
		return;
	const int32 i = bufferIndFromPoint(s, p);
	const int32 bound = std::max(int32(0), std::min(_LastPlacement(s),
		fLength));
	fCaret = fAnchor = i;
	while (fCaret > 0 && *stringAt(fText, fCaret) != ' ')
		fCaret--;
	if (fCaret != 0 && fCaret != i)
		fCaret++;
	while (fAnchor < bound && *stringAt(fText, fAnchor) != ' ')
		fAnchor++;
	if (fAnchor == i && fAnchor < bound)
		fAnchor++;
}


int
QVVectorTextBezier::setInsertPoint(QVSketcher& s, QVPoint<double>* p)
{
	fCaret = fAnchor = bufferIndFromPoint(s, p);
	fEditing = true;
	return fCaret;
}


// Ignores the point and starts at index 0: finding a character needs a sketcher with placements,
// which setInsertPoint is given and this method is not.
void
QVVectorTextBezier::beginEdit(QVPoint<double>*)
{
	fLength = stringLen();
	fCaret = fAnchor = 0;
	fEditing = true;
}


QVVectorEntity*
QVVectorTextBezier::endTextEdit()
{
	// An empty text answers null before any editing state is reset, so the entity stays in
	// editing.
	if (fLength < 1)
		return nullptr;
	fEditMode = 0;
	fKnobIndex = 0;
	fEditing = false;
	return this;
}


bool
QVVectorTextBezier::keyStroke(QVSketcher& s, char* bytes, uint32 modifiers)
{
	if (bytes == nullptr || bytes[0] == '\0')
		return false;
	const bool shift = (modifiers & 1) != 0;
	// Unsigned, so that the bytes of a multi-byte UTF-8 character do not turn negative when
	// compared with key codes.
	const unsigned char key = static_cast<unsigned char>(bytes[0]);
	bool changed = false;
	if (_EditKey(key, shift, &changed) == kKeyNotHandled) {
		switch (key) {
			case kKeyPageUp:
				selectAll(s);
				break;
			case kKeyLeft:
			case kKeyRight:
				if (fAtt == nullptr || fAtt->direction)
					_MoveIndex(key == kKeyLeft ? -1 : 1, shift);
				break;
			// Listed so that these keys do not reach the default branch, which would insert them
			// as text.
			case kKeyUp:
			case kKeyDown:
				break;
			default:
				if (fCaret != fAnchor)
					_DeleteSelection();
				insertChar(bytes);
				changed = true;
				break;
		}
	}
	// The indices stay on what the last drawing placed.
	const int32 last = std::max(int32(0), _LastPlacement(s));
	fCaret = std::max(int32(0), std::min(fCaret, last));
	fAnchor = std::max(int32(0), std::min(fAnchor, last));
	return changed;
}


bool
QVVectorTextBezier::getSelection(QVSketcher& s, QVList<QVPoint<double> >* list)
{
	if (fLength == 0 || fText == nullptr || fAtt == nullptr
		|| fAtt->font == nullptr || list == nullptr)
		return false;
	QVList<path_item>* path = s.StringPath();
	QVFontData* font = fAtt->font;
	// Measured once for the whole text, so every quad gets the same ascent and descent.
	font->GetHeight(fText, 0);
	const double A = font->Ascent();
	const double D = font->Descent();
	const int32 lo = std::min(fCaret, fAnchor);
	const int32 hi = std::max(fCaret, fAnchor);
	const int32 count = path != nullptr ? path->CountItems() : 0;
	if (lo == hi) {
		if (lo < count) {
			const path_item item = path->ItemAt(lo);
			const Pt o(item.x, item.y);
			const Pt p1 = turned(Pt(o.x, o.y - A), item.angle, o);
			const Pt p2 = turned(Pt(o.x, o.y + D), item.angle, o);
			// A caret is a quad of no width, its two ends repeated, so the list still holds four
			// points per shape.
			list->AddItem(p1);
			list->AddItem(p2);
			list->AddItem(p2);
			list->AddItem(p1);
		}
		return fEditing;
	}
	for (int32 i = lo; i < hi && i < count; i++) {
		const path_item item = path->ItemAt(i);
		const Pt o(item.x, item.y);
		// Indices count characters, not bytes, so the distance to the next character gives the
		// byte length: 2 for "é". The copy is a terminated string that StringWidth can measure
		// alone.
		char* start = stringAt(fText, i);
		std::string one(start, size_t(stringAt(start, 1) - start));
		const double w = font->StringWidth(&one[0], 0);
		list->AddItem(turned(Pt(o.x, o.y - A), item.angle, o));
		list->AddItem(turned(Pt(o.x + w, o.y - A), item.angle, o));
		list->AddItem(turned(Pt(o.x + w, o.y + D), item.angle, o));
		list->AddItem(turned(Pt(o.x, o.y + D), item.angle, o));
	}
	return fEditing;
}
