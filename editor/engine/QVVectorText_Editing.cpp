// Editing a text entity: indices from points, the insertion point and the
// selection, the UTF-8 buffer, keystrokes, and the caret, selection and
// erase geometry the layer draws.
#include "QVVectorText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVFontDataFreetype.h"
#include "QVSketcher.h"
#include "QVTextBuffer.h"
#include "UTFChar.h"

namespace {

// Turns clicks and keys into character indices and buffer changes, and turns indices back into the
// shapes drawn for the caret, the selection and the erased tail. A key goes first to the shared
// _EditKey; what that leaves is handled here as select all, an arrow move or typed text. fCaret
// and fAnchor bound the selection, and fRedraw records the index from which the text has to be
// drawn again. Measuring part of the text changes what the font object reports, so methods that do
// so call _MeasureCurrent before they finish or before they read ascent and descent.
typedef QVPoint<double> Pt;

}	// namespace


// #pragma mark - buffer


void
QVVectorText::insertChar(char* ch)
{
	// Write mode goes on only when the character was really inserted.
	if (_InsertAtCaret(ch))
		fWriteMode = true;
}


void
QVVectorText::insertString(char* s)
{
	// Noted before the caret can move, so redrawing starts at the first inserted character.
	fRedraw = fCaret;
	if (s == nullptr)
		return;
	// The loop trusts each lead byte for the character's size, so the input is made valid first.
	// The copy also has to outlive `p`, which points into it.
	std::string valid = QVValidUTF8(s);
	for (const char* p = valid.c_str(); *p != '\0'; p = lr_utf8_next(p)) {
		// A UTF-8 character takes at most four bytes; the fifth stays zero and ends the string.
		char one[5] = {};
		std::memcpy(one, p, size_t(lr_utf8_size(p)));
		insertChar(one);
	}
	if (fText != nullptr)
		*stringAt(fText, fLength) = '\0';
}


void
QVVectorText::newStringFromSelection()
{
}


void
QVVectorText::setWriteMode(bool on)
{
	fWriteMode = on;
}


// #pragma mark - keys


bool
QVVectorText::keyStroke(char* bytes, uint32 modifiers, int& from)
{
	// Stays -1 unless the text changes; otherwise it receives the index from which the text
	// differs.
	from = -1;
	if (bytes == nullptr || bytes[0] == '\0')
		return false;
	const bool shift = (modifiers & 1) != 0;
	const bool horizontal = fAtt == nullptr || fAtt->direction;
	const unsigned char key = static_cast<unsigned char>(bytes[0]);
	bool changed = false;
	bool erased = false;
	switch (_EditKey(key, shift, &erased)) {
		case kKeyErased:
			from = fRedraw = fCaret;
			changed = true;
			break;
		case kKeyMoved:
			break;
		case kKeyNotHandled:
			switch (key) {
				case kKeyPageUp:
					selectAll();
					break;
				case kKeyLeft:
				case kKeyUp:
				case kKeyRight:
				case kKeyDown:
					// Only the arrows along the text's direction move.
					if ((key == kKeyLeft || key == kKeyRight) == horizontal)
						_MoveIndex(key == kKeyLeft || key == kKeyUp ? -1 : 1,
							shift);
					break;
				default:
					if (fCaret != fAnchor)
						_DeleteSelection();
					// Read after the selection is deleted, because the deletion can move the
					// caret, and before the insertion moves it on.
					from = fCaret;
					insertString(bytes);
					changed = true;
					break;
			}
			break;
	}
	_MeasureCurrent();
	return changed;
}


// #pragma mark - indices from points


double
QVVectorText::_Width(int32 a, int32 b)
{
	// An empty or reversed range has no width, which also keeps the byte count below from going
	// negative. Both indices must lie within the text.
	if (fText == nullptr || fAtt == nullptr || fAtt->font == nullptr || b <= a)
		return 0;
	char* start = stringAt(fText, a);
	std::string part(start, size_t(stringAt(fText, b) - start));
	return fAtt->font->StringWidth(&part[0], 0);
}


// Returns nothing: the result stays in the font, and the caller must read Height() before anything
// else is measured. A reversed range is measured as an empty string.
void
QVVectorText::_Height(int32 a, int32 b)
{
	if (fText == nullptr || fAtt == nullptr || fAtt->font == nullptr)
		return;
	char* start = stringAt(fText, a);
	std::string part(start, size_t(stringAt(fText, std::max(a, b)) - start));
	fAtt->font->GetHeight(&part[0], 0);
}


int
QVVectorText::bufferIndFromPoint(QVPoint<double>* p)
{
	if (fAtt == nullptr || fAtt->font == nullptr || fLength == 0
		|| fPoints.count < 1 || p == nullptr)
		return 0;
	// The click is turned back by the entity's angle, so the rest can compare along a plain x or y
	// axis.
	Pt q = *p;
	if (fGlobalAngle != 0)
		q = _Turn(q, -fGlobalAngle);
	const Pt o = fPoints.items[0];
	QVFontData* font = fAtt->font;
	// The insertion point goes before the last character from which the
	// rest of the text still reaches the click: the largest i whose part
	// [i, length) measures at least `limit`. A part measures no less than
	// any part that starts after it, so halving the range finds that i
	// with a logarithmic number of measures, where trying every i from the
	// end made a click cost the square of the text's length.
	auto last_reaching = [this](auto reaches) {
		// Index 0 is the answer when no later index qualifies, so the search itself starts at 1.
		int32 found = 0;
		int32 low = 1;
		int32 high = fLength;
		while (low <= high) {
			const int32 middle = low + (high - low) / 2;
			if (reaches(middle)) {
				found = middle;
				low = middle + 1;
			} else
				high = middle - 1;
		}
		return found;
	};
	int result = 0;
	if (fAtt->direction) {
		const double whole = _Width(0, fLength);
		// The limit is the width right of the click, less a fifth of the size, so a click just
		// before a character counts as on it. With ten characters of width 10, size 10 and a click
		// at 40, it is 100 - 40 - 2 = 58; the part from 4 measures 60 and the part from 5 only 50,
		// giving 4. A click past the end makes it negative and gives fLength.
		const double limit = whole - (q.x - o.x) - 0.2 * (fAtt->size_h != nullptr ? fAtt->size_h->Value() : 0);
		result = last_reaching([&](int32 i) {
			return _Width(i, fLength) >= limit;
		});
	} else {
		_Height(0, fLength);
		const double limit = font->Height() - (q.y - o.y)
			- 0.2 * (fAtt->size_v != nullptr ? fAtt->size_v->Value() : 0);
		result = last_reaching([&](int32 i) {
			_Height(i, fLength);
			return font->Height() >= limit;
		});
	}
	// The search leaves the font measured for some part of the text, so the measures are renewed
	// before returning.
	_MeasureCurrent();
	return result;
}


int
QVVectorText::selectUpToPoint(QVPoint<double>* p)
{
	fAnchor = bufferIndFromPoint(p);
	return fAnchor;
}


int
QVVectorText::selectAll()
{
	fAnchor = fLength;
	fRedraw = fCaret = 0;
	return fLength;
}


// In "one two" a hit at 5 goes back to the space at 3, steps to 4, and runs forward to 7. A hit on
// the space at 3 selects 3 to 4, the space alone.
void
QVVectorText::selectWordAtPoint(QVPoint<double>* p)
{
	if (fLength == 0 || fText == nullptr)
		return;
	const int32 i = bufferIndFromPoint(p);
	fCaret = fRedraw = fAnchor = i;
	while (fCaret > 0 && *stringAt(fText, fCaret) != ' ')
		fCaret--;
	if (fCaret != 0 && fCaret != i)
		fCaret++;
	fLength = stringLen();
	while (fAnchor < fLength && *stringAt(fText, fAnchor) != ' ')
		fAnchor++;
	if (fAnchor == i && fAnchor < fLength)
		fAnchor++;
}


// Unlike beginEdit, this leaves write mode off; insertChar turns it on with the first character
// inserted.
int
QVVectorText::setInsertPoint(QVPoint<double>* p)
{
	fCaret = fRedraw = fAnchor = bufferIndFromPoint(p);
	fEditing = true;
	fWriteMode = false;
	fPendingWriteMode = true;
	return fCaret;
}


void
QVVectorText::beginEdit(QVPoint<double>* p)
{
	// Counted before the hit test, which answers 0 for a length of 0 and searches only up to
	// fLength.
	fLength = stringLen();
	fCaret = p != nullptr ? bufferIndFromPoint(p) : 0;
	fRedraw = fAnchor = fCaret;
	fEditing = true;
	fWriteMode = true;
}


QVVectorEntity*
QVVectorText::endTextEdit()
{
	if (fLength < 1)
		return nullptr;
	fEditMode = 0;
	fKnobIndex = 0;
	fEditing = false;
	fWriteMode = false;
	if (fManager != nullptr)
		fManager->ObjectModified(uint32(fID));
	return this;
}


// #pragma mark - geometry


bool
QVVectorText::getSelection(QVPoint<double>* p1, QVPoint<double>* p2,
	QVPoint<double>* p3, QVPoint<double>* p4)
{
	if (fAtt == nullptr || fAtt->font == nullptr || fPoints.count < 1)
		return fEditing;
	QVFontData* font = fAtt->font;
	const int32 lo = std::min(fCaret, fAnchor);
	const int32 hi = std::max(fCaret, fAnchor);
	// The shear slants the box about the baseline: at 45 degrees the tangent is 1, so an ascent of
	// 8 moves the top 8 to the right and a descent of 2 moves the bottom 2 to the left.
	const double t = std::tan(font->Shearing() * M_PI / 180);
	const Pt o = fPoints.items[0];
	Pt c[4];
	if (fAtt->direction) {
		_MeasureCurrent();
		const double A = font->Ascent();
		const double D = font->Descent();
		const double a = A * t;
		const double d = -D * t;
		const double xlo = o.x + _Width(0, lo);
		const double w = _Width(lo, hi);
		c[0] = Pt(xlo + a, o.y - A);
		c[1] = Pt(xlo + w + a, o.y - A);
		c[2] = Pt(xlo + w + d, o.y + D);
		c[3] = Pt(xlo + d, o.y + D);
	} else {
		const double width = _Width(0, fLength);
		_Height(0, lo);
		// At index 0 nothing lies above, so the height is taken as 0 rather than from the measure
		// of an empty string. The same holds for an empty selection below.
		const double ylo = o.y + (lo > 0 ? font->Height() : 0);
		_Height(lo, hi);
		const double h = hi > lo ? font->Height() : 0;
		c[0] = Pt(o.x, ylo);
		c[1] = Pt(o.x, ylo + h);
		c[2] = Pt(o.x + width, ylo + h);
		c[3] = Pt(o.x + width, ylo);
		_MeasureCurrent();
	}
	// The corners were worked out unrotated and are turned only here; a null pointer skips its
	// corner.
	Pt* out[4] = { p1, p2, p3, p4 };
	for (int k = 0; k < 4; k++) {
		if (out[k] != nullptr)
			*out[k] = fGlobalAngle != 0 ? _Turn(c[k], fGlobalAngle) : c[k];
	}
	return fEditing;
}


void
QVVectorText::eraseFromPos(QVSketcher* s, int pos, QVRect<double> r)
{
	if (fAtt == nullptr || fAtt->font == nullptr || !fAtt->direction
		|| pos < 0 || fText == nullptr || fPoints.count < 1)
		return;
	QVFontData* font = fAtt->font;
	const Pt o = fPoints.items[0];
	const double x0 = o.x + (pos > 0 ? _Width(0, pos) : 0);
	// Written as a negated comparison so that a start that is not a number also returns.
	if (!(x0 < r.right) || r.left > r.right || r.top > r.bottom)
		return;
	_MeasureCurrent();
	const double t = std::tan(font->Shearing() * M_PI / 180);
	const double A = font->Ascent();
	const double D = font->Descent();
	const double a = A * t;
	const double d = -D * t;
	// The erased area reaches at least 4 above the ascent: with r.top 15, a baseline at 20 and an
	// ascent of 8, the top is 8.
	const double top = std::min(r.top, o.y - A - 4.0);
	const double bottom = std::max(r.bottom, o.y + D);
	QVList<Pt> polygon(Pt(), 16);
	polygon.AddItem(_Turn(Pt(x0 + a, top), fGlobalAngle));
	polygon.AddItem(_Turn(Pt(r.right + a, top), fGlobalAngle));
	polygon.AddItem(_Turn(Pt(r.right + d, bottom), fGlobalAngle));
	polygon.AddItem(_Turn(Pt(x0 + d, bottom), fGlobalAngle));
	QVRect<double> box(polygon.ItemAt(0).x, polygon.ItemAt(0).y,
		polygon.ItemAt(0).x, polygon.ItemAt(0).y);
	for (int32 i = 1; i < 4; i++) {
		const Pt& p = polygon.ItemAt(i);
		box.left = std::min(box.left, p.x);
		box.right = std::max(box.right, p.x);
		box.top = std::min(box.top, p.y);
		box.bottom = std::max(box.bottom, p.y);
	}
	s->SetStrokeStyle(QV_STYLE_NONE);
	s->SetFillStyle(QV_STYLE_COLOR);
	// Alpha 1 and not 0, because QVZipSketcher skips a fill whose alpha is 0.
	s->SetFillColor(qv_color(0, 0, 0, 1));
	// The casts drop fractions; QVZipSketcher::SetFrame adds a pixel on each side, which covers
	// the loss.
	s->SetFrame(QVRect<int32>(int32(box.left), int32(box.top),
		int32(box.right), int32(box.bottom)));
	s->SetStrokeDash(nullptr);
	s->SetWidth(0);
	s->SetLineMode(qv_cap_mode(4), qv_cap_mode(4), qv_join_mode(3), 10.0);
	s->SetAntgMode(antg_mode(0));
	s->SetClosed(true);
	s->DrawPolygon(polygon);
}
