// One row of the animation window's time line: an animated owner (object or
// user layer), a group of properties sharing a sub-name, or one property
// (an envelope). The "Properties" cell shows an icon and the name; the
// "Frames" cell one 15-pixel cell per frame with the current frame marked
// and, on property rows, a mark at each key frame. A click on a property
// row selects the key under the pointer (dragging moves it to a free
// frame); a click on another row goes to that frame.
#ifndef QV_KEY_LIST_ITEM_H
#define QV_KEY_LIST_ITEM_H

#include "QVListItem.h"

class BMessage;
class QVEnvelop;
class QVEnvelopManager;
class QVKeyFrame;

// Width of one frame cell.
const int32 kQVFrameCellWidth = 15;

// Left edge of frame `frame` in a "Frames" cell starting at `cellLeft`,
// with frames up to `firstShown` scrolled out of view.
int32 qv_timeline_frame_left(int32 cellLeft, int32 frame, int32 firstShown);
// The frame under row position `x` (row coordinates, the first column
// `firstColumnWidth` wide), or -1 left of the "Frames" column.
int32 qv_timeline_frame_at(int32 x, int32 firstColumnWidth, int32 firstShown);

// Whether the envelope still holds that key, compared by address only (a
// key taken out may be gone).
bool qv_envelop_holds_key(const QVEnvelop* envelope, const QVKeyFrame* key);

class QVKeyListItem : public QVListItem {
public:
	QVKeyListItem();
	~QVKeyListItem() override;

	bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> where, uint32 buttons) override;
	void MouseUp(QVPoint<int32> where) override;
	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;

	// A private copy; null is ignored.
	void SetName1(const char* name);
	const char* Name1() const { return fName; }
	void SetEnvelop(QVEnvelop* envelope) { fEnvelop = envelope; }
	QVEnvelop* Envelop() const { return fEnvelop; }
	void SetEnvelopManager(QVEnvelopManager* manager) { fManager = manager; }
	QVEnvelopManager* EnvelopManager() const { return fManager; }
	// True for property rows, which show key marks.
	void SetDisplayMode(bool keys) { fKeyRow = keys; }
	bool DisplayMode() const { return fKeyRow; }
	void SetOffsetScroll(float firstShown) { fFirstShown = int32(firstShown); }
	int32 OffsetScroll() const { return fFirstShown; }
	// The envelope's owner, 0 without envelope.
	uint32 Owner() const;
	void UnselectKey() { fSelectedKey = nullptr; }
	// The key last clicked in this row while its envelope still holds it.
	QVKeyFrame* SelectedKey() const;
	// Posts code 34 ("keyframe", "envelop") to the list view's window.
	void SendKeyFrameToWindow(QVKeyFrame* key);

	// Rows made and not yet freed.
	static int32 LiveCount();

private:
	bool _Drawable() const;
	void _DrawColumn1(QVControl* target, QVRect<int32> cell);
	void _DrawColumn2(QVControl* target, QVRect<int32> cell);
	void _DrawDefinedFrame(QVControl* target, QVRect<int32> cell);
	void _DrawCurrentFrame(QVControl* target, QVRect<int32> cell);
	int32 _FirstColumnWidth() const;
	void _Post(BMessage* message);

	char* fName;
	bool fMoved;
	int32 fDragStart;
	QVKeyFrame* fSelectedKey;
	QVEnvelop* fEnvelop;
	QVEnvelopManager* fManager;
	bool fKeyRow;
	int32 fFirstShown;
};

#endif
