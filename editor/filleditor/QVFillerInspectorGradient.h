// The gradient inspector of the fill editor: the gradient composer (folded
// away under an expander), the gradient preview and the gradient catalog
// view together. It keeps its own copy of the edited gradient, follows the
// gadget the user worked in, feeds the composer when the gradient comes
// from elsewhere, loads gradients from dropped files, and invokes its
// message after each change.
#ifndef QV_FILLER_INSPECTOR_GRADIENT_H
#define QV_FILLER_INSPECTOR_GRADIENT_H

#include "QVControl.h"
#include "QVGradientContainer.h"

class QVFillerCatalogGradient;
class QVGradientComposer;
class QVGradientPreview;
class QVGroupExpander;

class QVFillerInspectorGradient : public QVControl {
public:
	enum { kEdited = 1, kCatalog = 2 };

	QVFillerInspectorGradient();
	~QVFillerInspectorGradient() override;

	void MessageReceived(BMessage* message) override;

	QVGradientContainer* Gradient() { return &fGradient; }
	// Hands the gradient to the composer and copies it; sends nothing.
	void SetGradient(QVGradientContainer* gradient);

	QVGradientComposer* Composer() const { return fComposer; }
	QVGradientPreview* Preview() const { return fPreview; }
	QVFillerCatalogGradient* Catalog() const { return fCatalog; }
	QVGroupExpander* Expander() const { return fExpander; }

private:
	// The held gradient takes `source`'s shape, parameters, points and a
	// copy of its segments.
	void _CopyFrom(QVGradientContainer* source);

	QVGradientComposer* fComposer;
	QVGradientPreview* fPreview;
	QVFillerCatalogGradient* fCatalog;
	QVGroupExpander* fExpander;
	QVGradientContainer fGradient;
};

#endif
