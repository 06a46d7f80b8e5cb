// The ten drawing tools' containers. Each keeps its creation option control
// for its whole life (and deletes it with itself), answers the drawing
// group 2, and makes the layer of its type: a vector object of its kind, or
// for the brush a brush stroke.
#ifndef QV_TOOL_CONTAINERS_H
#define QV_TOOL_CONTAINERS_H

#include "QVOptionControlFactory.h"
#include "QVToolContainer.h"

// What the ten kinds share; each kind gives its class name (for the
// allocation message), its type name, its control's kind, its vector kind
// (-1 for the brush) and its icon cell.
class QVDrawingToolContainer : public QVToolContainer {
public:
	~QVDrawingToolContainer() override;

	QVObjectLayer* GetNewObjectLayer(int32 number, const char* name) override;
	QVObjectLayer* GetNewObjectLayer(QVMessage* archive,
		QVEnvelopManager* envelopes) override;
	QVOptionControl* GetCreationOptionControl() override;
	QVOptionControl* GetNewOptionControl() override;
	int32 GetBehavior() override;
	const void* GetIcon(bool on) override;

	int32 IconCell() const { return fIconCell; }

protected:
	QVDrawingToolContainer(const char* className, const char* type,
		QVOptionControlKind control, int32 vectorKind, int32 iconCell);

private:
	QVObjectLayer* _Checked(QVObjectLayer* layer) const;

	const char* fClassName;
	QVOptionControlKind fControlKind;
	int32 fVectorKind;
	int32 fIconCell;
	QVOptionControl* fCreationControl;
};

class QVToolContainerVFreeHand : public QVDrawingToolContainer {
public:
	QVToolContainerVFreeHand();
};

class QVToolContainerBBrush : public QVDrawingToolContainer {
public:
	QVToolContainerBBrush();
};

class QVToolContainerVLine : public QVDrawingToolContainer {
public:
	QVToolContainerVLine();
};

class QVToolContainerVPolyLine : public QVDrawingToolContainer {
public:
	QVToolContainerVPolyLine();
};

class QVToolContainerVBezier : public QVDrawingToolContainer {
public:
	QVToolContainerVBezier();
};

class QVToolContainerVText : public QVDrawingToolContainer {
public:
	QVToolContainerVText();
};

class QVToolContainerVRectangle : public QVDrawingToolContainer {
public:
	QVToolContainerVRectangle();
};

class QVToolContainerVRoundRectangle : public QVDrawingToolContainer {
public:
	QVToolContainerVRoundRectangle();
};

class QVToolContainerVCircle : public QVDrawingToolContainer {
public:
	QVToolContainerVCircle();
};

class QVToolContainerVArc : public QVDrawingToolContainer {
public:
	QVToolContainerVArc();
};

#endif
