// The outline and fill paint of the text entities: reading them from an
// archive with defaults for what it leaves out, writing the dash index, and
// setting them on the stroking engine (colour, roster pattern, or a
// temporary gradient buffer that lives until the drawing ends).
#ifndef QV_TEXT_PAINT_H
#define QV_TEXT_PAINT_H

#include <functional>

#include "QVPoint.h"
#include "QVRect.h"
#include "QVUtilities.h"

class QVGradientBuffer;
class QVPattern;
class QVSketcher;

// Helpers the entities share for their paint.
QVGradientBuffer* QVMakeGradientBuffer(QVGradientContainer* container,
	QVRect<int32> frame, QVPoint<double> start, QVPoint<double> end);
// A coordinate cut toward zero and held to a range every frame fits in.
int32 QVFrameCoordinate(double value);
QVPattern* QVRosterPattern(const char* name);
// An alpha envelope's value as a byte, held to 0 .. 255.
uint8 QVAlphaByte(QVEnvelopDouble* alpha);

// One paint (outline or fill) of a text, as pointers to its fields.
struct QVTextPaintSide {
	int16* flag;
	QVEnvelopColor** color;
	char* patternName;
	size_t patternSize;
	QVEnvelopDouble** alpha;
	bool* lock;
	QVGradientContainer** gradient;
};

QVTextPaintSide QVTextOutlineSide(text_att* att);
QVTextPaintSide QVTextFillSide(text_att* att);

// Reads one paint. The flag first; the colour, pattern and alpha only when
// the flag is not 2 or `always` is set. The gradient comes from its key or
// is a new default one, returned for the caller to own.
QVGradientContainer* QVReadTextPaint(QVMessage* archive,
	const QVTextPaintSide& side, const char* flagKey, const char* colorKey,
	const char* patternKey, const char* alphaKey, const char* lockKey,
	const char* bufferKey, const char* gradientKey, int32 id,
	QVEnvelopManager* manager, bool always);

// Deletes a gradient container made when reading, with its segment list.
void QVFreeMadeGradient(QVGradientContainer* made);

// Adds the dash's index in TabDash once per matching entry (0 for none).
void QVWriteDashIndexes(QVMessage* archive, const char* key, QVDash* dash);
// The dash of a stored index; indexes outside 0 to 6 give the solid one.
QVDash* QVDashFromIndex(int32 index);

bool QVTextRosterHas(const char* name);

// Puts an envelope read from an archive in place of the one in `slot`;
// nothing when none was read.
template <class Envelop>
void
QVReplaceEnvelop(Envelop*& slot, Envelop* restored, QVEnvelopManager* manager)
{
	if (restored == nullptr)
		return;
	QVDropEnvelop(manager, slot);
	slot = restored;
	QVRegisterEnvelop(manager, slot);
}

// A flag envelope from a nested archive, false when it holds no key frame;
// null when the archive has none.
QVEnvelopBool* QVReadBoolEnvelop(QVMessage* archive, const char* key,
	int32 id);

// A text's stored outline and fill paint, with the outline's width and
// dash. Every key carries `prefix`; the pattern lock keys exist only when
// `locks` is set. The fill's colour and pattern are read whatever its flag
// when `fillAlways` is set. The gradients made are returned for the entity
// to own.
void QVReadTextPaints(QVMessage* archive, text_att* att, const char* prefix,
	bool locks, bool fillAlways, int32 id, QVEnvelopManager* manager,
	QVGradientContainer** madeOutline, QVGradientContainer** madeFill);
void QVWriteTextPaints(QVMessage* archive, text_att* att, const char* prefix,
	bool locks);

// A text's outline and fill paint into an attribute record, and back.
void QVTextPaintToAttributes(text_att* att, attributes* a);
void QVTextPaintFromAttributes(text_att* att, const attributes* a);
// A text's flips, spacing, shear, sizes and direction from a record; an
// envelope changes only when its value differs.
void QVTextShapeFromAttributes(text_att* att, const attributes* a);

// Where patterns and gradients are placed.
struct QVPatternPlace {
	QVPoint<double> center;
	double angle = 0;
	QVPoint<double> ref;
};

struct QVTextPaintPlacement {
	QVRect<int32> frame;
	QVPoint<double> gradientStart;
	std::function<QVPoint<double>(QVGradientContainer*)> gradientEnd;
	QVPatternPlace strokeLocked;
	QVPatternPlace strokeUnlocked;
	QVPatternPlace fillLocked;
	QVPatternPlace fillUnlocked;
};

// The temporary gradient buffers of one drawing.
struct QVTextPaintBuffers {
	QVGradientBuffer* stroke = nullptr;
	QVGradientBuffer* fill = nullptr;
	~QVTextPaintBuffers();
};

QVRect<int32> QVTextPaintFrame(const QVRect<double>& bounds);

void QVSetTextPaint(QVSketcher* sketcher, const QVTextPaintSide& outline,
	const QVTextPaintSide& fill, const QVTextPaintPlacement& place,
	QVTextPaintBuffers& buffers);

#endif
