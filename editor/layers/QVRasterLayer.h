// The vector object: an object that holds one editable vector shape (a
// line, Bézier path, rectangle, ellipse, polyline, arc, text, free-hand
// path, rounded rectangle or text on a Bézier path) and shows it as pixels
// of its own tiled bitmap, drawn by the one rasteriser that every vector
// object shares. Drawing tools make it with a kind and feed it mouse and key
// events; the document restores it from its archive. Its box and its shape
// are kept together: a change of the shape recomputes the box, a change of
// the box (dragging, values typed, another animation frame) fits the shape
// to it, and a move by whole pixels moves the drawn pixels instead of
// drawing again.
//
// Archive keys beyond the object's: "Class" (the kind's type name), the
// shape's keys ("object_type" among them), "type_id" (the kind) and
// "QVRL:Frame" (the drawn frame).
#ifndef QV_RASTER_LAYER_H
#define QV_RASTER_LAYER_H

#include "QVBitmap.h"
#include "QVObjectLayer.h"
#include "QVZipSketcher.h"

class QVGradientContainer;
class QVVectorEntity;
struct attributes;

// The rasteriser every vector object draws with, one drawing at a time.
extern QVZipSketcher cur_sketcher;

// Holds the rendering engine's drawing lock for one whole drawing through
// the shared rasteriser, from pointing it at a bitmap to the shape's end.
class QVDrawingHold {
public:
	QVDrawingHold() { lock_sketcher.Lock(); }
	~QVDrawingHold() { lock_sketcher.Unlock(); }
	QVDrawingHold(const QVDrawingHold&) = delete;
	QVDrawingHold& operator=(const QVDrawingHold&) = delete;
};

// The kinds of vector object, as the drawing tools make them.
enum {
	QV_VECTOR_LINE = 0,
	QV_VECTOR_BEZIER = 1,
	QV_VECTOR_RECTANGLE = 2,
	QV_VECTOR_ELLIPSE = 3,
	QV_VECTOR_POLYLINE = 4,
	QV_VECTOR_ARC = 5,
	QV_VECTOR_TEXT = 6,
	QV_VECTOR_FREEHAND = 7,
	QV_VECTOR_ROUNDRECT = 8,
	QV_VECTOR_TEXT_BEZIER = 9
};

// A real coordinate as a pixel coordinate: truncated toward zero and kept
// within ±2^30, so that a damaged shape's coordinates never overflow (a
// value that is not a number gives 0); and a real rectangle so converted.
int32 qv_pixel_of(double value);
QVRect<int32> qv_pixel_frame(const QVRect<double>& rect);

// The record of a shape's paint and drawing settings in the state every
// exchange starts from: no paint, no pattern, no gradient, no dash, no font.
void qv_init_attributes(attributes* record);

class QVRasterLayer : public QVObjectLayer {
public:
	// For a drawing tool: in creation, without a shape until the first
	// press.
	QVRasterLayer(int32 id, const char* name, int32 kind);
	// Restores the layer and its shape and draws it. An archive whose
	// "object_type" is missing or names no shape gives a layer without one,
	// which is not valid.
	QVRasterLayer(QVMessage* archive, QVEnvelopManager* manager);
	~QVRasterLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void InvalidateLayer(QVRect<int32> area, bool allViews, QVLayer* origin)
		override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	void Hide(bool hidden) override;
	void Lock(bool locked) override;
	void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits) override;
	void MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits) override;
	bool MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks,
		int32 tool) override;
	bool MouseMoved(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseHold(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseUp(QVPoint<double> point, int32 tool) override;
	// The bytes of the key, the modifier keys, a value of the event manager
	// and the tool.
	bool KeyDown(const char* bytes, uint32 modifiers, uint32 extra,
		int32 tool) override;
	bool KeyUp(const char* bytes, uint32 modifiers, uint32 extra,
		int32 tool) override;
	QVRect<int32> Frame() override;
	QVRect<int32> RealFrame() override;
	void SelfAdded() override;
	void MessageReceived(QVMessage* message) override;
	QVLayer* Replicate() override;
	void ObjectModeChanged(qv_object_mode previous) override;
	bool IsValid() override;
	const char* Type() override;
	void FinishObject() override;
	void NotifyPreviewModification() override;
	bool SupportsRotation() override;
	bool SupportsResize() override { return true; }
	bool SupportsTransform() override { return false; }
	bool SupportsLocal() override;
	QVList<QVPoint<double> > GetKnobTab() override;
	QVList<QVPoint<double> > GetSelectedKnobTab() override;
	QVList<QVPoint<double> > GetHandleTab() override;
	QVList<QVPoint<double> > GetSelectionAreas() override;
	QVList<QVRect<double> > GetOutline() override;
	bool WantToContinue(QVPoint<double>, const char*) override
		{ return false; }
	QVBitmap* Bitmap() override { return &fBitmap; }
	void AskBoundingBox(QVPoint<double>& position, QVPoint<double>& leftTop,
		QVPoint<double>& rightTop, QVPoint<double>& rightBottom,
		QVPoint<double>& leftBottom, QVPoint<double>& rotationVector,
		double& rotation) override;
	void SuggestBoundingBox(QVPoint<double>& position,
		QVPoint<double>& leftTop, QVPoint<double>& rightTop,
		QVPoint<double>& rightBottom, QVPoint<double>& leftBottom,
		QVPoint<double>& rotationVector, double& rotation, bool redraw,
		bool frameSwitch) override;

	// Draws the shape again into the own bitmap and invalidates the old and
	// new frames; a finished drawing (outside creation and local editing)
	// also renders the effects.
	void RedrawObject(bool finished);
	// Ends the creation or the local editing: keeps a usable shape (idle in
	// every view, drawn with its effects) or deletes one its own test
	// rejects and stays in creation without a shape.
	void EndCreation();
	bool EndCreationNotification();
	void ResetKnobs();
	void ResetSelection();

	// The records below are two in a row: the main one and the text paint
	// group of a text on a path (its first eighteen fields).
	// The drawing tool's options into a record; without a tool set the
	// record is left as it is.
	void GetAttributesFromPanel(attributes* record);
	// An option message of this object's kind into the record; any other
	// message leaves it untouched. Gradients read are new copies that the
	// record holds until they are handed to the shape.
	void ExtractAttributes(QVMessage* message, attributes* record);
	// Empties the message and writes the option message of this object's
	// kind, made from the record; the receiver owns its fill descriptions.
	void FillWithAttributes(QVMessage* message, attributes* record);

	QVVectorEntity* Entity() const { return fEntity; }
	int32 Kind() const { return fKind; }
	QVRect<int32> LastFrame() const { return fLastFrame; }
	int32 DrawCount() const { return fDrawCount; }

private:
	void _InitFields();
	QVRect<int32> _BitmapFrame() const;
	QVRect<int32> _BoundsFrame(bool knobs);
	void _ShowTextSelection();
	void _FreshAttributes();
	void _PartSelection(QVPoint<double>* point);
	void _InvalidateSelectionArea(QVRect<int32> rect);
	QVRect<int32> _KnobArea();
	bool _CreationPress(QVPoint<double> point, uint32 clicks);
	bool _LocalPress(QVPoint<double> point);
	void _DrawEntity(bool final);
	// Shows the point a free-hand path being made just got.
	void _DrawFreeHandStep();
	// Whether this mode shows the shape's own point lists.
	bool _ShowsOwnLists();
	// Gives the shape the record; the gradient copies in it stay this
	// object's, released once the shape no longer uses them.
	void _SetShapeAttributes(attributes* record);
	void _ReleaseUnusedGradients();
	// The shape's box, bounds and knobs recomputed; its bounds in pixels.
	QVRect<int32> _RefreshBounds();
	void _FreeGradients();

	QVVectorEntity* fEntity;
	QVBitmap fBitmap;
	bool fFresh;
	int32 fKind;
	int32 fMouseDown;
	uint32 fClicks;
	int32 fDragState;
	QVRect<int32> fLastFrame;
	QVPoint<double> fDownPoint;
	QVPoint<double> fLastPoint;
	QVPoint<double> fCentreCache;
	QVPoint<double> fOriginCache;
	QVList<QVPoint<double> > fKnobs;
	QVList<QVPoint<double> > fSelectedKnobs;
	QVList<QVPoint<double> > fHandles;
	QVList<QVPoint<double> > fSelectionAreas;
	bool fTextRedraw;
	// The gradients handed to the shape, which only borrows them.
	QVList<QVGradientContainer*> fGradients;
	// How often the shape was drawn (a full redraw or a key's drawing).
	int32 fDrawCount;
};

#endif
