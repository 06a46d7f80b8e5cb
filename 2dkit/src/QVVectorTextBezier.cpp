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

// Keeps a string that runs along a Bézier curve, with an outline and fill of its own beside the
// curve's. Drawing hands the string and the curve's control points to the sketcher, and clicks,
// selections and caret limits are then measured against the placements found there, so the editing
// calls need the sketcher that drew this text. The caret and the anchor count characters, which
// may take several bytes, and the span between them is the selection; when they are equal there is
// only a caret. The text, its capacity and its length have to be kept in step by whatever edits
// them.
typedef QVPoint<double> Pt;

const int32 kInitialCapacity = 24;

// Key codes as the platform delivers them in the first byte of a key event. keyStroke() tests for
// them before it takes the bytes as text.
enum {
	kHome = 0x01,
	kEnd = 0x04,
	kBackspace = 0x08,
	kPageUp = 0x0B,
	kPageDown = 0x0C,
	kLeft = 0x1C,
	kRight = 0x1D,
	kDelete = 0x7F
};

// Puts an envelope read from the archive in place of the default one. A null means the archive had
// none, and the default stays. The old envelope is dropped while the slot still points at it.
template <class Envelop>
void
replace_envelop(Envelop*& slot, Envelop* restored, QVEnvelopManager* manager)
{
	if (restored == nullptr)
		return;
	QVDropEnvelop(manager, slot);
	slot = restored;
	QVRegisterEnvelop(manager, slot);
}

// Returns null for a missing key, which replace_envelop() takes as "keep the default". An envelope
// restored without key frames is given false explicitly.
QVEnvelopBool*
read_bool_envelop(QVMessage* archive, const char* key, int32 id)
{
	QVMessage nested;
	if (!archive->FindMessage(key, &nested))
		return nullptr;
	QVEnvelopBool* envelope = new QVEnvelopBool(&nested, uint32(id));
	if (envelope->CountKeyFrames() <= 0)
		envelope->SetValue(false);
	return envelope;
}

// Leaves an envelope alone when it already has the value, so applying unchanged attributes does
// not write to it.
template <class Envelop, class Value>
void
set_if_differs(Envelop* envelope, Value value)
{
	if (envelope != nullptr && envelope->Value() != value)
		envelope->SetValue(value);
}

Pt
turned(Pt p, double angle, Pt centre)
{
	rotatePt(&p, angle, &centre);
	return p;
}

}	// namespace


// Leaves the entity without attributes or buffer, which is one reason why the methods test fAtt
// and fText for null.
QVVectorTextBezier::QVVectorTextBezier()
	:
	QVVectorBezier()
{
	_InitText();
}


QVVectorTextBezier::QVVectorTextBezier(QVPoint<double>* first, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorBezier(first, id, manager)
{
	// Must come before _NewText(), as it clears the fAtt pointer that _NewText() fills.
	_InitText();
	_NewText(id, manager);
	// The zeroed block is already a valid empty string. If the allocation fails, the capacity
	// stays 0 to match the null buffer.
	fText = static_cast<char*>(std::calloc(kInitialCapacity, 1));
	fCapacity = fText != nullptr ? kInitialCapacity : 0;
}


QVVectorTextBezier::QVVectorTextBezier(QVMessage* archive, int32 id,
	QVEnvelopManager* manager)
	:
	QVVectorBezier(archive, id, manager)
{
	_InitText();
	// Sets the defaults first; the archive then replaces only what it holds.
	_NewText(id, manager);

	int32 requested = 0;
	archive->FindInt32("buf_len", &requested);
	const char* stored = "";
	archive->FindString("text_buffer", &stored);
	fText = QVTextFromArchive(stored, requested, &fCapacity);

	if (fAtt != nullptr) {
		archive->FindDouble("text_break_rotation", &fAtt->break_rotation);
		replace_envelop(fAtt->flip_h,
			read_bool_envelop(archive, "text_horizontal_flip", id), manager);
		replace_envelop(fAtt->flip_v,
			read_bool_envelop(archive, "text_vertical_flip", id), manager);
		const char* font = nullptr;
		// ArchiveIn() writes an empty name for a text without a font, so empty and missing are
		// treated alike.
		if (!archive->FindString("text_break_font", &font) || font[0] == '\0')
			font = QVFontDataFreetype::DefaultFontFile();
		fAtt->font = new QVFontDataFreetype(font);

		// The container is remembered apart from outline.gradient, because setAttributes() can
		// point that field at a container this entity does not own. Only the remembered one is
		// freed in the destructor.
		fMadeOutlineGradient = QVReadTextPaint(archive,
			QVTextOutlineSide(fAtt), "text_outline_color_flag",
			"text_outline_color", "text_outline_pattern_name",
			"text_outline_pattern_alpha", nullptr,
			"text_outline_pattern_buffer", "text_stroke_gradient", id, manager,
			false);
		replace_envelop(fAtt->outline.width, QVReadDoubleEnvelop(archive,
			"text_outline_width", 0, id, 1.0), manager);
		int32 dash = 0;
		archive->FindInt32("text_outline_dash", &dash);
		fAtt->outline.dash = QVDashFromIndex(dash);
		fMadeTextFillGradient = QVReadTextPaint(archive, QVTextFillSide(fAtt),
			"text_fill_color_flag", "text_fill_color",
			"text_fill_pattern_name", "text_fill_pattern_alpha", nullptr,
			"text_fill_pattern_buffer", "text_fill_gradient", id, manager,
			false);
	}
	// The length is counted from the restored text and not taken from the archive, so it cannot
	// disagree with the buffer.
	fLength = stringLen();
	fCaret = fAnchor = 0;
	rawSetFont();
}


// The font is deleted before the attribute block through which it is reached. The gradients made
// from the archive go last, after the block that may still point at them.
QVVectorTextBezier::~QVVectorTextBezier()
{
	std::free(fText);
	if (fAtt != nullptr) {
		delete fAtt->font;
		QVTextAttFree(fAtt, fID, fManager);
	}
	QVFreeMadeGradient(fMadeOutlineGradient);
	QVFreeMadeGradient(fMadeTextFillGradient);
}


void
QVVectorTextBezier::_InitText()
{
	fText = nullptr;
	fCapacity = 0;
	fLength = 0;
	fAtt = nullptr;
	fCaret = fAnchor = 0;
	fEditing = false;
	fMadeOutlineGradient = nullptr;
	fMadeTextFillGradient = nullptr;
}


void
QVVectorTextBezier::_NewText(int32 id, QVEnvelopManager* manager)
{
	// If this fails, fAtt stays null and the entity carries on as a plain curve.
	fAtt = QVTextAttAlloc(id, manager);
	if (fAtt == nullptr)
		return;
	fAtt->direction = true;
	fAtt->size_h->SetValue(10.0);
	fAtt->size_v->SetValue(10.0);
	fAtt->flip_h->SetValue(false);
	fAtt->flip_v->SetValue(false);
	fAtt->spacing->SetValue(0.0);
	fAtt->shearing->SetValue(0.0);
	fAtt->outline.color_flag = QV_PAINT_NONE;
	fAtt->outline.color->SetValue(qv_color(0, 0, 0, 255));
	fAtt->outline.pattern_alpha->SetValue(255.0);
	fAtt->outline.width->SetValue(1.0);
	fAtt->fill_color_flag = QV_PAINT_COLOR;
	fAtt->fill_color->SetValue(qv_color(0, 0, 0, 255));
	fAtt->fill_pattern_alpha->SetValue(255.0);
}


QVFontDataFreetype*
QVVectorTextBezier::Font() const
{
	return fAtt != nullptr ? static_cast<QVFontDataFreetype*>(fAtt->font)
		: nullptr;
}


int
QVVectorTextBezier::Type()
{
	return QV_ENTITY_TEXT_BEZIER;
}


// The text takes its rotation from the curve. This has to run again whenever the font object is
// replaced, since a new one does not know the angle.
void
QVVectorTextBezier::rawSetFont()
{
	if (fAtt == nullptr)
		return;
	fAtt->break_rotation = fGlobalAngle;
	if (fAtt->font != nullptr)
		fAtt->font->SetRotation(fAtt->break_rotation);
}


// Glyphs stand off the curve, so the curve's bounds are widened by two font heights on each side.
// With a height of 12, a left edge of 100 and a right edge of 200 become 76 and 224. The inherited
// call comes first because the margins are added to its result.
void
QVVectorTextBezier::resetBounds()
{
	QVVectorBezier::resetBounds();
	if (fAtt == nullptr || fAtt->font == nullptr)
		return;
	// An array and not a literal, so that both arms of the choice below are plain char pointers.
	char empty[] = "";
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
	// The curve is drawn first, so the glyphs lie over it and the settings below replace those it
	// left in the sketcher.
	QVVectorBezier::drawIn(s, final);
	if (fAtt == nullptr)
		return;
	QVList<Pt> controls = _CurveList(true);

	// Declared here so that the gradient buffers live until DrawString() has finished.
	QVTextPaintBuffers buffers;
	QVTextPaintPlacement place;
	place.frame = QVTextPaintFrame(fBounds);
	// The gradient runs from the middle of the bounds to the right edge at the same height. Bounds
	// from (0, 0) to (100, 40) give (50, 20) to (100, 20).
	const Pt middle((fBounds.left + fBounds.right) * 0.5,
		(fBounds.top + fBounds.bottom) * 0.5);
	place.gradientStart = middle;
	const Pt end(fBounds.right, middle.y);
	place.gradientEnd = [end](QVGradientContainer*) { return end; };
	// Patterns hang on the centre of the box, not of the bounds, which include the font margin,
	// and turn with the entity.
	const Pt centre((fBox.left + fBox.right) / 2, (fBox.top + fBox.bottom) / 2);
	place.strokeLocked = QVPatternPlace{ centre, fGlobalAngle, centre };
	place.fillLocked = place.strokeLocked;
	QVSetTextPaint(s, QVTextOutlineSide(fAtt), QVTextFillSide(fAtt), place,
		buffers);

	s->SetStrokeDash(fAtt->outline.dash);
	s->SetWidth(fAtt->outline.width != nullptr ? fAtt->outline.width->Value()
		: 0);
	s->SetLineMode(qv_cap_mode(4), qv_cap_mode(4), qv_join_mode(3), 10.0);
	// A drawing that is not final gets no outline. This has to follow QVSetTextPaint(), whose
	// styles it overrides.
	if (!final) {
		if (fFillColorFlag != QV_PAINT_COLOR) {
			s->SetFillColor(qv_color(0, 0, 0, 255));
			s->SetFillStyle(QV_STYLE_COLOR);
		}
		s->SetStrokeStyle(QV_STYLE_NONE);
	}
	s->SetAntgMode(antg_mode(1));
	// Reads back the dash set above: only an undashed outline is closed.
	s->SetClosed(s->StrokeDash() == nullptr);
	if (fAtt->font != nullptr) {
		fAtt->font->SetRotation(fGlobalAngle);
		fAtt->font->SetDirection(1.0);
		s->SetFontData(fAtt->font);
		// Without text or control points no string is drawn, so this call leaves no new placements
		// for the editing methods.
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
	// The caller passes an array of at least two: the first entry is for the curve and the
	// text-wide settings, the second for the paint of the glyphs.
	attributes* glyphs = a + 1;
	glyphs->stroke_multiple = glyphs->width_multiple = false;
	glyphs->dash_multiple = glyphs->fill_multiple = false;
	seg_att& o = fAtt->outline;
	glyphs->stroke_color_flag = o.color_flag;
	glyphs->stroke_color = o.color != nullptr ? o.color->Value() : qv_color();
	QVCopyName(glyphs->stroke_pattern_name, o.pattern_name,
		sizeof(glyphs->stroke_pattern_name));
	glyphs->stroke_pattern_alpha = o.pattern_alpha != nullptr
		? o.pattern_alpha->Value() : 255.0;
	glyphs->stroke_pattern_lock = o.pattern_lock;
	// Only the pointer is handed out; the container is not copied and its ownership does not
	// change.
	glyphs->stroke_gradient = o.gradient;
	glyphs->width = o.width != nullptr ? o.width->Value() : 0;
	glyphs->dash = o.dash;
	glyphs->fill_color_flag = fAtt->fill_color_flag;
	glyphs->fill_color = fAtt->fill_color != nullptr
		? fAtt->fill_color->Value() : qv_color();
	QVCopyName(glyphs->fill_pattern_name, fAtt->fill_pattern_name,
		sizeof(glyphs->fill_pattern_name));
	glyphs->fill_pattern_alpha = fAtt->fill_pattern_alpha != nullptr
		? fAtt->fill_pattern_alpha->Value() : 255.0;
	glyphs->fill_pattern_lock = fAtt->fill_pattern_lock;
	glyphs->fill_gradient = fAtt->fill_gradient;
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
	// Same layout as in getAttributes(): the glyphs' paint is in the second entry, while size,
	// spacing, flips and font are in the first.
	attributes* glyphs = a + 1;
	seg_att& o = fAtt->outline;
	o.color_flag = glyphs->stroke_color_flag;
	set_if_differs(o.color, glyphs->stroke_color);
	QVCopyName(o.pattern_name, glyphs->stroke_pattern_name,
		sizeof(o.pattern_name));
	set_if_differs(o.pattern_alpha, glyphs->stroke_pattern_alpha);
	o.pattern_lock = glyphs->stroke_pattern_lock;
	// The container is borrowed from the caller. The one made from the archive, if there is one,
	// stays in fMadeOutlineGradient until the destructor.
	o.gradient = glyphs->stroke_gradient;
	set_if_differs(o.width, glyphs->width);
	o.dash = glyphs->dash;
	set_if_differs(fAtt->flip_h, a->flip_h);
	set_if_differs(fAtt->flip_v, a->flip_v);
	set_if_differs(fAtt->spacing, a->spacing);
	set_if_differs(fAtt->shearing, a->shearing);
	fAtt->fill_color_flag = glyphs->fill_color_flag;
	set_if_differs(fAtt->fill_color, glyphs->fill_color);
	QVCopyName(fAtt->fill_pattern_name, glyphs->fill_pattern_name,
		sizeof(fAtt->fill_pattern_name));
	set_if_differs(fAtt->fill_pattern_alpha, glyphs->fill_pattern_alpha);
	fAtt->fill_pattern_lock = glyphs->fill_pattern_lock;
	fAtt->fill_gradient = glyphs->fill_gradient;
	set_if_differs(fAtt->size_h, a->size_h);
	set_if_differs(fAtt->size_v, a->size_v);
	fAtt->direction = a->direction;
	// The font object is rebuilt only when the name differs. The rotation is lost with the old
	// object, so rawSetFont() has to follow.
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
	// The inherited method has already stored its own type under this key, so the value is
	// replaced and not added a second time.
	m->ReplaceInt32("object_type", QV_ENTITY_TEXT_BEZIER);
	if (fAtt == nullptr)
		return;
	// This is the size of the buffer, not the number of characters. The archive constructor passes
	// it on as the requested capacity.
	m->AddInt32("buf_len", fCapacity);
	m->AddString("text_buffer", fText != nullptr ? fText : "");
	QVWriteEnvelop(m, "text_horizontal_flip", fAtt->flip_h);
	QVWriteEnvelop(m, "text_vertical_flip", fAtt->flip_v);
	m->AddString("text_break_font",
		fAtt->font != nullptr ? fAtt->font->Name() : "");
	// These keys must match those in the archive constructor, which passes a null lock key for
	// both sides because no pattern lock is written here.
	m->AddInt16("text_outline_color_flag", fAtt->outline.color_flag);
	QVWriteEnvelop(m, "text_outline_color", fAtt->outline.color);
	m->AddString("text_outline_pattern_name", fAtt->outline.pattern_name);
	QVWriteEnvelop(m, "text_outline_pattern_alpha",
		fAtt->outline.pattern_alpha);
	QVWritePatternBuffer(m, fAtt->outline.pattern_name,
		"text_outline_pattern_buffer");
	QVWriteGradient(m, "text_stroke_gradient", fAtt->outline.gradient);
	QVWriteEnvelop(m, "text_outline_width", fAtt->outline.width);
	QVWriteDashIndexes(m, "text_outline_dash", fAtt->outline.dash);
	m->AddInt16("text_fill_color_flag", fAtt->fill_color_flag);
	QVWriteEnvelop(m, "text_fill_color", fAtt->fill_color);
	m->AddString("text_fill_pattern_name", fAtt->fill_pattern_name);
	QVWriteEnvelop(m, "text_fill_pattern_alpha", fAtt->fill_pattern_alpha);
	QVWritePatternBuffer(m, fAtt->fill_pattern_name,
		"text_fill_pattern_buffer");
	QVWriteGradient(m, "text_fill_gradient", fAtt->fill_gradient);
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


int
QVVectorTextBezier::stringLen()
{
	return QVTextLength(fText);
}


int
QVVectorTextBezier::stringLen(int32 a, int32 b)
{
	return QVTextBytes(fText, a, b);
}


// Steps n characters on from s, which may lie in the middle of the text. Stepping by 1 therefore
// finds where a character's bytes end.
char*
QVVectorTextBezier::stringAt(char* s, int32 n)
{
	return QVTextAt(s, n);
}


// Removes n characters starting at the caret. Callers place the caret first and correct fLength
// themselves.
void
QVVectorTextBezier::stringShift(int32 n)
{
	QVTextRemove(fText, fCaret, n);
}


void
QVVectorTextBezier::insertChar(char* ch)
{
	// If the insertion fails, the length and both indices must stay as they were.
	if (!QVTextInsert(fText, fCapacity, fCaret, ch))
		return;
	fLength++;
	// Both ends move together, so a bare caret remains one. A selection has to be deleted
	// beforehand, as keyStroke() does.
	fCaret++;
	fAnchor++;
}


void
QVVectorTextBezier::setString(char*)
{
}


char*
QVVectorTextBezier::string()
{
	return fText;
}


// With the anchor at 6 and the caret at 2, four characters go and both ends land on 2. The ends
// must be moved to the lower index before stringShift(), which removes from the caret onwards.
void
QVVectorTextBezier::_DeleteSelection()
{
	const int32 n = std::abs(fAnchor - fCaret);
	fCaret = fAnchor = std::min(fAnchor, fCaret);
	stringShift(n);
	fLength -= n;
}


// #pragma mark - editing by placements


int32
QVVectorTextBezier::_LastPlacement(QVSketcher& s)
{
	// Gives -1 when nothing has been placed, so callers raise the result to 0 before using it as
	// an index.
	QVList<path_item>* path = s.StringPath();
	return path != nullptr ? path->CountItems() - 1 : -1;
}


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
		// The last placement is taken unconditionally to start the search. Going backwards with
		// "<=" lets the lower index win a tie: if placements 1 and 3 are both 5 away, the result
		// is 1.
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
	// Only the anchor moves; the caret stays as the fixed end of the selection.
	fAnchor = bufferIndFromPoint(s, p);
	return fAnchor;
}


int
QVVectorTextBezier::selectAll(QVSketcher& s)
{
	fCaret = 0;
	// Six placements put the anchor at 5. With none, both ends are 0 and nothing is selected.
	fAnchor = std::max(int32(0), _LastPlacement(s));
	return fAnchor;
}


void
QVVectorTextBezier::selectWordAtPoint(QVSketcher& s, QVPoint<double>* p)
{
	if (fLength == 0 || fText == nullptr)
		return;
	const int32 i = bufferIndFromPoint(s, p);
	// Keeps the forward scan inside both the text and the placements, whichever ends first.
	const int32 bound = std::max(int32(0), std::min(_LastPlacement(s),
		fLength));
	fCaret = fAnchor = i;
	// In "ab cd" with the click at 4, the caret walks back to the space at 2 and is then moved on
	// to 3. The anchor runs forward to 5, which selects "cd".
	while (fCaret > 0 && *stringAt(fText, fCaret) != ' ')
		fCaret--;
	if (fCaret != 0 && fCaret != i)
		fCaret++;
	while (fAnchor < bound && *stringAt(fText, fAnchor) != ' ')
		fAnchor++;
	// A click on a space moves neither end, so the space itself is selected.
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
	// An empty text yields null instead of the entity.
	if (fLength < 1)
		return nullptr;
	fEditMode = 0;
	fKnobIndex = 0;
	fEditing = false;
	return this;
}


// Returns true only when the text itself changed; moving the caret or the selection gives false.
bool
QVVectorTextBezier::keyStroke(QVSketcher& s, char* bytes, uint32 modifiers)
{
	if (bytes == nullptr || bytes[0] == '\0')
		return false;
	const bool shift = (modifiers & 1) != 0;
	bool changed = false;
	switch (static_cast<unsigned char>(bytes[0])) {
		case kPageDown:
			fCaret = fAnchor = fLength;
			break;
		case kEnd:
			fCaret = fLength;
			if (!shift)
				fAnchor = fCaret;
			break;
		case kHome:
			fCaret = 0;
			if (!shift)
				fAnchor = 0;
			break;
		case kPageUp:
			selectAll(s);
			break;
		case kBackspace:
		case kDelete:
		{
			const bool back = bytes[0] == kBackspace;
			if (fCaret != fAnchor) {
				_DeleteSelection();
				changed = true;
			} else if (back ? fCaret > 0 : fCaret < fLength) {
				// Backspace first steps back over the character, after which both keys remove the
				// one at the caret. At 3 in "abcd", backspace takes "c" and delete takes "d".
				if (back) {
					fCaret--;
					fAnchor--;
				}
				stringShift(1);
				fLength--;
				changed = true;
			}
			break;
		}
		case kLeft:
		case kRight:
		{
			if (fAtt != nullptr && !fAtt->direction)
				break;
			const int32 step = bytes[0] == kLeft ? -1 : 1;
			// With shift the anchor moves and the caret holds the other end. Without it the anchor
			// joins the caret: from caret 2 and anchor 5, the right arrow leaves both at 3.
			int32& moved = shift ? fAnchor : fCaret;
			moved = std::max(int32(0), std::min(fLength, moved + step));
			if (!shift)
				fAnchor = fCaret;
			break;
		}
		// These two codes are swallowed so that they do not end up in the text.
		case 0x1E:
		case 0x1F:
			break;
		default:
			// Typing replaces the selection, which must be gone before the insertion because that
			// happens at the caret.
			if (fCaret != fAnchor)
				_DeleteSelection();
			insertChar(bytes);
			changed = true;
			break;
	}
	// The indices stay on what the last drawing placed.
	const int32 last = std::max(int32(0), _LastPlacement(s));
	fCaret = std::max(int32(0), std::min(fCaret, last));
	fAnchor = std::max(int32(0), std::min(fAnchor, last));
	return changed;
}


// Appends four corner points for each selected character to the list, without clearing it first.
// The return value tells whether the text is being edited, not whether points were added.
bool
QVVectorTextBezier::getSelection(QVSketcher& s, QVList<QVPoint<double> >* list)
{
	if (fLength == 0 || fText == nullptr || fAtt == nullptr
		|| fAtt->font == nullptr || list == nullptr)
		return false;
	QVList<path_item>* path = s.StringPath();
	QVFontData* font = fAtt->font;
	font->GetHeight(fText, 0);
	const double A = font->Ascent();
	const double D = font->Descent();
	// The anchor may lie before the caret, so the ends are sorted first.
	const int32 lo = std::min(fCaret, fAnchor);
	const int32 hi = std::max(fCaret, fAnchor);
	const int32 count = path != nullptr ? path->CountItems() : 0;
	if (lo == hi) {
		if (lo < count) {
			const path_item item = path->ItemAt(lo);
			const Pt o(item.x, item.y);
			// The corners are set out upright and then turned about the placement by its angle.
			// With an origin at y 80, an ascent of 10 and a descent of 3, the line runs from 70 to
			// 83 before turning.
			const Pt p1 = turned(Pt(o.x, o.y - A), item.angle, o);
			const Pt p2 = turned(Pt(o.x, o.y + D), item.angle, o);
			list->AddItem(p1);
			list->AddItem(p2);
			// The two points are repeated in reverse, so that a bare caret is also a group of
			// four: a rectangle without width.
			list->AddItem(p2);
			list->AddItem(p1);
		}
		return fEditing;
	}
	// The upper end is excluded: 2 and 5 cover characters 2, 3 and 4. Characters beyond the last
	// placement are left out.
	for (int32 i = lo; i < hi && i < count; i++) {
		const path_item item = path->ItemAt(i);
		const Pt o(item.x, item.y);
		char* start = stringAt(fText, i);
		// Copies the bytes of this one character into a terminated string, so that only its own
		// width is measured.
		std::string one(start, size_t(stringAt(start, 1) - start));
		const double w = font->StringWidth(&one[0], 0);
		list->AddItem(turned(Pt(o.x, o.y - A), item.angle, o));
		list->AddItem(turned(Pt(o.x + w, o.y - A), item.angle, o));
		list->AddItem(turned(Pt(o.x + w, o.y + D), item.angle, o));
		list->AddItem(turned(Pt(o.x, o.y + D), item.angle, o));
	}
	return fEditing;
}
