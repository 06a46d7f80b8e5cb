// The option control maker.
#include "QVOptionControlMaker.h"

#include "QVOptionControlBitmaps.h"
#include "QVOptionControlText.h"
#include "QVOptionControlVector.h"


// Maps each listed control kind to a newly allocated control, which the caller receives as a plain
// pointer. The title is used for the placeholder alone; the other controls set their own or take
// none from here. A new kind needs its own case.
QVOptionControl*
qv_make_option_control(QVOptionControlKind kind, const char* title)
{
	switch (kind) {
		case QVOptionControlKind::kNotImplemented:
			return new QVOptionControlNotImplemented(title);
		case QVOptionControlKind::kMarqueeSelection:
			return new QVOptionControlMarqueeSelection();
		case QVOptionControlKind::kBitmap:
			return new QVOptionControlBitmap();
		case QVOptionControlKind::k3D:
			return new QVOptionControl3D();
		case QVOptionControlKind::kBitmapBrush:
			return new QVOptionControlBitmapBrush();
		case QVOptionControlKind::kVectorLine:
			return new QVOptionControlVectorLine();
		case QVOptionControlKind::kVectorBezier:
			return new QVOptionControlVectorBezier();
		case QVOptionControlKind::kVectorRectangle:
			return new QVOptionControlVectorRectangle();
		case QVOptionControlKind::kVectorCircle:
			return new QVOptionControlVectorCircle();
		case QVOptionControlKind::kVectorPolyLine:
			return new QVOptionControlVectorPolyLine();
		case QVOptionControlKind::kVectorArc:
			return new QVOptionControlVectorArc();
		case QVOptionControlKind::kVectorText:
			// Made without a font cache, so the constructor's default of null applies.
			return new QVOptionControlVectorText();
		case QVOptionControlKind::kVectorFreeHand:
			return new QVOptionControlVectorFreeHand();
		case QVOptionControlKind::kVectorRoundRect:
			return new QVOptionControlVectorRoundRect();
	}
	// Reached only by a value outside the listed cases. With no default label, compilers that
	// check enum switches can point out a kind that was left out.
	return nullptr;
}
