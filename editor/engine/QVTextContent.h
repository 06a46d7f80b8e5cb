// What the two text entities (the text and the text on a path) share: the
// UTF-8 buffer with its insertion point and selection anchor, the text
// attributes with their starting values, the gradients made while reading
// an archive, and the keys that move the insertion point or erase.
#ifndef QV_TEXT_CONTENT_H
#define QV_TEXT_CONTENT_H

#include "QVUtilities.h"

class QVEnvelopManager;
class QVFontDataFreetype;
class QVGradientContainer;

class QVTextContent {
public:
	virtual ~QVTextContent();

	// The buffer, indices counting characters.
	virtual int stringLen();
	virtual int stringLen(int32 a, int32 b);
	virtual char* stringAt(char* s, int32 n);
	// Removes n characters at the insertion point.
	virtual void stringShift(int32 n);
	virtual void setString(char* s);
	virtual char* string();

	int32 Capacity() const { return fCapacity; }
	int32 Length() const { return fLength; }
	int32 CaretIndex() const { return fCaret; }
	int32 AnchorIndex() const { return fAnchor; }
	bool IsEditing() const { return fEditing; }
	text_att* TextAttributes() const { return fAtt; }
	QVFontDataFreetype* Font() const;

protected:
	// What a key did to the buffer or the indices.
	enum key_effect {
		kKeyNotHandled,
		kKeyMoved,
		kKeyErased
	};

	// The editing keys both entities know.
	enum {
		kKeyHome = 0x01,
		kKeyEnd = 0x04,
		kKeyBackspace = 0x08,
		kKeyPageUp = 0x0B,
		kKeyPageDown = 0x0C,
		kKeyLeft = 0x1C,
		kKeyRight = 0x1D,
		kKeyUp = 0x1E,
		kKeyDown = 0x1F,
		kKeyDelete = 0x7F
	};

	QVTextContent();

	// A new empty buffer.
	void _NewBuffer();
	// Attributes whose envelopes all hold a value from the start, so that
	// they can be read before the panel or an archive gives another:
	// horizontal, `size` points, no flip, spacing or shear, no outline and
	// an opaque black fill.
	void _NewTextAttributes(int32 id, QVEnvelopManager* manager, double size);
	// Frees the buffer, the attributes with their font, and the gradients.
	void _FreeText(int32 id, QVEnvelopManager* manager);

	// Inserts the first character of `ch` at the insertion point, moving
	// both indices past it; false when nothing was inserted.
	bool _InsertAtCaret(const char* ch);
	void _DeleteSelection();
	// Home, End and Page Down move the indices; Backspace and Delete erase
	// the selection or one character. `erased` tells whether characters
	// went. Other keys are left to the entity.
	key_effect _EditKey(unsigned char key, bool shift, bool* erased);
	// Moves the insertion point (or, with shift, the anchor) by `step`
	// within the text.
	void _MoveIndex(int32 step, bool shift);

	char* fText;
	int32 fCapacity;
	int32 fLength;
	text_att* fAtt;
	int32 fCaret;
	int32 fAnchor;
	bool fEditing;
	QVGradientContainer* fMadeOutlineGradient;
	QVGradientContainer* fMadeTextFillGradient;
};

#endif
