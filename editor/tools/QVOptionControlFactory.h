// Where the tool set and its containers get their option controls. The
// program registers the maker of the inspector's controls here before it
// makes the tool set; without a maker the tool set has no controls, and new
// objects keep the settings they start with.
#ifndef QV_OPTION_CONTROL_FACTORY_H
#define QV_OPTION_CONTROL_FACTORY_H

#include "QVOptionControl.h"

// The kinds of option control, by the tool or object type they serve.
enum class QVOptionControlKind {
	kNotImplemented,	// a placeholder titled by the caller
	kMarqueeSelection,	// "Selection"
	kBitmap,			// "Bitmap", "what" 3000
	k3D,				// "3D", "what" 2000
	kBitmapBrush,		// "Bitmap brush tool", "what" 1000
	kVectorLine,		// "Line tool", "what" 0
	kVectorBezier,		// "Bezier Tool", 1
	kVectorRectangle,	// "Rectangle Tool", 2
	kVectorCircle,		// "Circle Tool", 3
	kVectorPolyLine,	// "Polyline tool", 4
	kVectorArc,			// "Arc Tool", 5
	kVectorText,		// "Text Tool", 6
	kVectorFreeHand,	// "Freehand Tool", 7
	kVectorRoundRect	// "Vector round rectangle", 8
};

// Makes a new control of the kind; `title` names the placeholder and is
// ignored by the other kinds. Null when it makes none.
typedef QVOptionControl* (*QVOptionControlMaker)(QVOptionControlKind kind,
	const char* title);

class QVOptionControlFactory {
public:
	// A new control of the kind, owned by the caller; null without a maker.
	static QVOptionControl* Make(QVOptionControlKind kind,
		const char* title = nullptr);
	// Registers the maker of the controls; null removes it. Call it before
	// the tool set is made.
	static void SetMaker(QVOptionControlMaker maker);
};

#endif
