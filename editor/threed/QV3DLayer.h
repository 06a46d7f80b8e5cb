// The object that shows a 3D mesh: rendered off screen with OSMesa into a
// raster of its box's size and kept in its own bitmap, which it composes
// like an image. Three animated rotations turn the mesh about X, Y and Z
// (one unit turns it by 2 pi / 10 degrees); the user turns it by dragging
// in local editing, resets it with R, or sets the rotations through the
// option messages. While the mouse drags, large meshes are drawn in flat
// colour (1,000 faces or more) or as a wire frame (50,000 or more).
//
// Archive keys, after the object's: "Class" "QV3DLayer", the rotation
// envelopes "QVLWL:x_Rot", "QVLWL:y_Rot", "QVLWL:z_Rot", and the mesh's
// "3D:" items when there is a mesh.
#ifndef QV_3D_LAYER_H
#define QV_3D_LAYER_H

#include "QVBitmap.h"
#include "QVEnvelopDouble.h"
#include "QVObjectLayer.h"

class QV3DObject;
class QVEnvelopManager;

class QV3DLayer : public QVObjectLayer {
public:
	QV3DLayer(int32 id, const char* name);
	explicit QV3DLayer(QVMessage* archive);
	// Unregisters and deletes the rotation envelopes with the mesh.
	~QV3DLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	void Hide(bool hidden) override;
	void Lock(bool locked) override;
	void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits) override;
	bool MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks,
		int32 tool) override;
	bool MouseMoved(QVPoint<double> point, uint32 buttons, int32 tool)
		override;
	bool MouseUp(QVPoint<double> point, int32 tool) override;
	// The event manager hands on the key's modifiers and its key code.
	bool KeyDown(const char* bytes, uint32 modifiers, uint32 key,
		int32 tool) override;
	bool KeyUp(const char* bytes, uint32 modifiers, uint32 key,
		int32 tool) override;
	QVRect<int32> Frame() override;
	void SelfAdded() override;
	void SelfRemoved() override;
	void MessageReceived(QVMessage* message) override;
	QVLayer* Replicate() override { return nullptr; }
	void ObjectModeChanged(qv_object_mode previous) override;
	const char* Type() override { return "3D object"; }
	bool SupportsResize() override { return true; }
	bool SupportsLocal() override { return true; }
	QVList<QVPoint<double> > GetKnobTab() override;
	QVList<QVPoint<double> > GetSelectedKnobTab() override;
	QVList<QVPoint<double> > GetHandleTab() override;
	QVList<QVPoint<double> > GetSelectionAreas() override;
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

	// Reads the object file into a new mesh; false for another file.
	bool Load(const char* path, QVPoint<int32> where = QVPoint<int32>(0, 0));
	static bool Check(const char* path);
	// Renders the mesh over the rectangle with the rotations; a layer
	// without a mesh (or with an empty one) renders nothing.
	void Render(QVRect<int32> rect, float x, float y, float z);
	// The drawing mode the next rendering uses: 0 lit, 1 flat, 2 wire.
	int32 DrawingMode() const;

	void FillWithAttributes(QVMessage* message);
	void ExtractAttributes(QVMessage* message);

	QV3DObject* Mesh() const { return fMesh; }
	float RotationX() const { return fX; }
	float RotationY() const { return fY; }
	float RotationZ() const { return fZ; }
	bool IsDraft() const { return fDraft; }
	// How many renderings the layer made; a pure move makes none.
	int32 RenderCount() const { return fRenders; }
	QVEnvelopDouble* RotationEnvelop(int32 axis) const
		{ return axis >= 0 && axis < 3 ? fEnvelopes[axis] : nullptr; }

private:
	QVRect<int32> _BoxRect();
	void _RenderAndInvalidate();
	void _CommitRotations();
	// Commits the turn made while the object is edited in place as one
	// undo step.
	void _CommitTurn();
	void _Register(bool add);

	bool fRotationChanged;
	// R was pressed here (not taken by a menu's shortcut), so its release
	// sets the rotation back.
	bool fResetPressed = false;
	bool fDraft;
	QV3DObject* fMesh;
	float fX;
	float fY;
	float fZ;
	QVPoint<int32> fLastDrag;
	QVBitmap fBitmap;
	QVEnvelopDouble* fEnvelopes[3];
	QVEnvelopManager* fManager = nullptr;
	int32 fRenders;
};

#endif
