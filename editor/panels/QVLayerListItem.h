// The rows of the layers panel and the list that holds them. A row shows one
// user layer in five cells (eye, link or current mark, effects mark, name,
// thumbnail), turns clicks on the eye and the effects mark into layer
// messages and starts a drag when the pointer moves with the button held;
// the list turns a row dropped on it into a 'move' for its window.
#ifndef QV_LAYER_LIST_ITEM_H
#define QV_LAYER_LIST_ITEM_H

#include "QVColor.h"
#include "QVListItem.h"
#include "QVListView.h"

class BBitmap;
class QVBitmap;
class QVUserLayer;

// Where a canvas's thumbnail lies in the 40 by 32 area of a row.
struct qv_thumbnail_place {
	QVRect<int32> rect;		// origin (0, 0)
	QVPoint<int32> offset;	// centring inside the area
};

class LayerListItem : public QVListItem {
public:
	LayerListItem(const char* name, bool hidden, bool linked, bool fxOn,
		QVUserLayer* layer, int32 viewerID);
	~LayerListItem() override;

	bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> where, uint32 buttons) override;
	void DrawItem(QVControl* control, QVRect<int32> cell, QVPoint<int32> offset,
		QVListColumn* column, int32 flags) override;

	// Makes the thumbnail anew from the layer's bitmap (null: none).
	void UpdateImage(QVBitmap* bitmap);
	void SetShown(bool shown);
	void SetLink(bool linked) { fLinked = linked; }
	void SetFX(bool on) { fFxOn = on; }
	void SetLayer(QVUserLayer* layer) { fLayer = layer; }
	void SetColor(qv_color color) { fColor = color; }
	void SetName(const char* name);
	// The layer's own name, without a copy suffix, or "Unnamed".
	void UpdateName();
	void ReDrawSelf();

	void SetCurrent(bool current) { fCurrent = current; }
	bool IsCurrent() const { return fCurrent; }
	bool DragStarted() const { return fDragStarted; }
	void SetDragStarted(bool started) { fDragStarted = started; }

	QVUserLayer* Layer() const { return fLayer; }
	bool IsFXOn() const { return fFxOn; }
	const char* Name() const { return fName; }
	bool IsLinked() const { return fLinked; }
	bool IsHidden() const { return fHidden; }
	const BBitmap* Thumbnail() const { return fThumbnail; }
	QVRect<int32> ThumbRect() const { return fThumbRect; }
	QVPoint<int32> ThumbOffset() const { return fThumbOffset; }
	qv_color Color() const { return fColor; }

	// The thumbnail's place for a canvas of `width` by `height` pixels,
	// at least one pixel wide and high.
	static qv_thumbnail_place ThumbnailPlace(int32 width, int32 height);

private:
	// Hides or shows the layer in the row's view when it is not the
	// current one there, and shows on the eye what the layer then is.
	void _SwitchEye();
	void _Send(uint32 what);

	bool fCurrent;
	bool fDragStarted;
	BBitmap* fThumbnail;
	QVRect<int32> fThumbRect;
	QVPoint<int32> fThumbOffset;
	char* fName;
	int32 fViewerID;
	bool fHidden;
	bool fLinked;
	bool fFxOn;
	QVUserLayer* fLayer;
	qv_color fColor;
	QVPoint<int32> fClickPoint;
};

class LayerListView : public QVListView {
public:
	LayerListView();
	~LayerListView() override;

	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> where) override;
	void FrameModified(QVRect<int32> frame, bool refresh) override;
};

#endif
