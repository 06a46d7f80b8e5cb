/*
 * Keeps the editable text of an entity as a zero-terminated UTF-8 buffer, with its attributes,
 * insertion point and anchor. Capacity is counted in bytes, while the length and both indices
 * count characters, so every edit here has to change fLength by the number of characters it adds
 * or removes. The QVText functions do the byte work; keys reach them through _EditKey and
 * _DeleteSelection. An entity sets up buffer and attributes first and calls _FreeText before it
 * goes, since the destructor releases just the buffer.
 */
#include "QVTextContent.h"

#include <algorithm>
#include <cstdlib>

#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVFontDataFreetype.h"
#include "QVTextBuffer.h"
#include "QVTextPaint.h"

namespace {

const int32 kInitialCapacity = 24;

}	// namespace


QVTextContent::QVTextContent()
	:
	fText(nullptr),
	fCapacity(0),
	fLength(0),
	fAtt(nullptr),
	fCaret(0),
	fAnchor(0),
	fEditing(false),
	fMadeOutlineGradient(nullptr),
	fMadeTextFillGradient(nullptr)
{
}


QVTextContent::~QVTextContent()
{
	// The entity frees its attributes with its own id and manager; what is
	// left here is only what it did not.
	std::free(fText);
}


void
QVTextContent::_NewBuffer()
{
	std::free(fText);
	fText = static_cast<char*>(std::calloc(kInitialCapacity, 1));
	// Capacity 0 after a failed allocation lets a later insert try again: QVTextGrow steps from 0
	// to 24 and reallocates from null.
	fCapacity = fText != nullptr ? kInitialCapacity : 0;
}


void
QVTextContent::_NewTextAttributes(int32 id, QVEnvelopManager* manager,
	double size)
{
	fAtt = QVTextAttAlloc(id, manager);
	if (fAtt == nullptr)
		return;
	fAtt->direction = true;
	fAtt->size_h->SetValue(size);
	fAtt->size_v->SetValue(size);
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


void
QVTextContent::_FreeText(int32 id, QVEnvelopManager* manager)
{
	std::free(fText);
	fText = nullptr;
	fCapacity = fLength = 0;
	if (fAtt != nullptr) {
		// The font is reached through fAtt, so it has to go before the attributes do.
		delete fAtt->font;
		QVTextAttFree(fAtt, id, manager);
		fAtt = nullptr;
	}
	// Freed through their own pointers, because QVTextPaintFromAttributes may have pointed the
	// attributes at other containers.
	QVFreeMadeGradient(fMadeOutlineGradient);
	fMadeOutlineGradient = nullptr;
	QVFreeMadeGradient(fMadeTextFillGradient);
	fMadeTextFillGradient = nullptr;
}


QVFontDataFreetype*
QVTextContent::Font() const
{
	return fAtt != nullptr ? static_cast<QVFontDataFreetype*>(fAtt->font)
		: nullptr;
}


// #pragma mark - buffer


int
QVTextContent::stringLen()
{
	return QVTextLength(fText);
}


int
QVTextContent::stringLen(int32 a, int32 b)
{
	return QVTextBytes(fText, a, b);
}


char*
QVTextContent::stringAt(char* s, int32 n)
{
	return QVTextAt(s, n);
}


void
QVTextContent::stringShift(int32 n)
{
	QVTextRemove(fText, fCaret, n);
}


void
QVTextContent::setString(char*)
{
}


char*
QVTextContent::string()
{
	return fText;
}


bool
QVTextContent::_InsertAtCaret(const char* ch)
{
	if (!QVTextInsert(fText, fCapacity, fCaret, ch))
		return false;
	fLength++;
	fCaret++;
	fAnchor++;
	return true;
}


void
QVTextContent::_DeleteSelection()
{
	const int32 n = std::abs(fAnchor - fCaret);
	// The count is taken before the indices meet, and the caret must be at the lower end before
	// stringShift removes from there. Caret 5 and anchor 2 give n = 3, both indices 2, and
	// characters 2 to 4 go.
	fCaret = fAnchor = std::min(fAnchor, fCaret);
	stringShift(n);
	fLength -= n;
}


// #pragma mark - keys


QVTextContent::key_effect
QVTextContent::_EditKey(unsigned char key, bool shift, bool* erased)
{
	*erased = false;
	switch (key) {
		case kKeyPageDown:
			fCaret = fAnchor = fLength;
			return kKeyMoved;
		case kKeyEnd:
			fCaret = fLength;
			if (!shift)
				fAnchor = fCaret;
			return kKeyMoved;
		case kKeyHome:
			fCaret = 0;
			if (!shift)
				fAnchor = 0;
			return kKeyMoved;
		case kKeyBackspace:
		case kKeyDelete:
		{
			const bool back = key == kKeyBackspace;
			if (fCaret != fAnchor) {
				_DeleteSelection();
				*erased = true;
			} else if (back ? fCaret > 0 : fCaret < fLength) {
				// Stepping back first lets one removal serve both keys: at caret 3, Backspace
				// removes character 2 and Delete character 3.
				if (back) {
					fCaret--;
					fAnchor--;
				}
				stringShift(1);
				fLength--;
				*erased = true;
			}
			// Also returned when nothing could go, such as Backspace at index 0; `erased` then
			// stays false.
			return kKeyErased;
		}
		default:
			return kKeyNotHandled;
	}
}


void
QVTextContent::_MoveIndex(int32 step, bool shift)
{
	int32& moved = shift ? fAnchor : fCaret;
	moved = std::max(int32(0), std::min(fLength, moved + step));
	if (!shift)
		fAnchor = fCaret;
}
