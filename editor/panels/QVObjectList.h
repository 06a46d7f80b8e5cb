// The Objects panel's list: one row per object of a user layer, the
// front-most first. A row shows an eye (click: hide or show the object), a
// padlock (click: lock or unlock it) and the object's name; dragging a row
// reorders the objects, Shift with Up or Down moves the selected one a step.
// The information area under the list shows the selected object's kind,
// bounds and composite method.
#ifndef QV_OBJECT_LIST_H
#define QV_OBJECT_LIST_H

#include "QVControl.h"
#include "QVListItem.h"
#include "QVListView.h"

class QVDocument;
class QVLayer;
class QVStatusText;

// The child index a 'dObj' drop moves from and the position it moves to,
// for a list of `rows` rows, the dragged row `dragged` and the drop row
// `target` (`rows` below the last row).
void qv_object_drop_move(int32 rows, int32 dragged, int32 target,
	int32* from, int32* to);

class ObjectListItem : public QVListItem {
public:
	ObjectListItem(const char* name, bool hidden, bool locked, QVLayer* object);
	~ObjectListItem() override;

	bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> where, uint32 buttons) override;
	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;

	void SetShown(bool shown) { fHidden = !shown; }
	void SetLock(bool locked);
	void ReDrawSelf();
	// Composes the object's full name again (cut to 127 bytes).
	void UpdateName();

	void SetLayer(QVLayer* object) { fObject = object; }
	QVLayer* Layer() const { return fObject; }
	const char* Name() const { return fName; }
	bool IsLocked() const { return fLocked; }
	bool IsHidden() const { return fHidden; }
	void ClearDrag() { fDragStarted = false; }
	bool DragStarted() const { return fDragStarted; }

	// Where the eye and padlock messages go ('oHID', 'oSHW', 'oLOC',
	// 'oULC'); by default the current document.
	typedef void (*Sender)(QVLayer* object, uint32 what);
	static void SetSender(Sender sender);

private:
	void _Send(uint32 what);

	bool fDragStarted;
	QVLayer* fObject;
	char* fName;
	bool fHidden;
	bool fLocked;
	QVPoint<int32> fMouseDown;
};

class ObjectListView : public QVListView {
public:
	ObjectListView();
	~ObjectListView() override;

	bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

private:
	void _Post(BMessage* message);
};

class ObjectInfoDisplay : public QVControl {
public:
	ObjectInfoDisplay();
	~ObjectInfoDisplay() override;
	void SetTool(const char* tool, QVRect<int32> bounds);
	// The texts: tool, left, top, right, bottom, width, height.
	QVStatusText* Text(int32 index) const { return fTexts[index]; }

private:
	QVStatusText* fTexts[7];
};

class MergerInfoDisplay : public QVControl {
public:
	MergerInfoDisplay();
	~MergerInfoDisplay() override;
	void SetMerger(const char* name);
	QVStatusText* Text() const { return fText; }

private:
	QVStatusText* fText;
};

class ObjectInformation : public QVControl {
public:
	explicit ObjectInformation(BWindow* window);
	~ObjectInformation() override;

	// Bit 1: kind and bounds; bit 4: composite method.
	void SetDisplay(int32 mask);
	void AddDisplay(int32 mask);
	void SetTool(const char* tool, QVRect<int32> bounds);
	void SetMerger(const char* name);

	ObjectInfoDisplay* ObjectDisplay() const { return fObject; }
	MergerInfoDisplay* MergerDisplay() const { return fMerger; }

private:
	ObjectInfoDisplay* fObject;
	MergerInfoDisplay* fMerger;
};

#endif
