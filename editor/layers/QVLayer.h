// The node of a document's layer tree. A layer owns its children (index 0
// the bottom-most), knows its parent and carries the document-unique
// identifier and the hidden and locked flags. Its virtual operations are the
// interface through which the editor drives any layer: operations about the
// whole document climb to the root, operations about content go down to the
// children.
//
// Archive: "Class" "QVLayer", "QVL:ID", "QVL:hidden", "QVL:locked", then one
// nested "QVL:Child" per child, bottom-most first.
#ifndef QV_LAYER_H
#define QV_LAYER_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVBitmap;
class QVEnvelopManager;
class QVMessage;

class QVLayer;

// Origins of an invalidation that are no layer: everything below the layer
// changed (children removed, a frame switch, a whole cache changed), or the
// split cache is to be folded (the user layer stops being the current one).
inline QVLayer* qv_origin_all_below()
	{ return reinterpret_cast<QVLayer*>(intptr_t(-2)); }
inline QVLayer* qv_origin_fold()
	{ return reinterpret_cast<QVLayer*>(intptr_t(-1)); }
inline bool qv_is_origin_marker(const QVLayer* origin)
	{ return origin == qv_origin_all_below() || origin == qv_origin_fold(); }

// The empty rectangle that starts every union of frames.
inline QVRect<int32> qv_empty_rect() { return QVRect<int32>(1, 1, -1, -1); }
// The union of two frames, skipping an invalid one.
QVRect<int32> qv_frame_union(const QVRect<int32>& a, const QVRect<int32>& b);
// Whether two frames overlap on both axes, edges inclusive.
bool qv_frames_meet(const QVRect<int32>& a, const QVRect<int32>& b);
// The name shown for a layer or object: "Sky", "Sky copy", "Sky copy 2"...,
// within the caller's buffer.
void qv_copy_name(char* buffer, size_t size, const char* name, int32 copyNumber);

class QVLayer {
public:
	explicit QVLayer(uint32 id);
	// The identifier and flags come from the archive where present.
	explicit QVLayer(QVMessage* archive);
	// Deletes the children from the last to the first, without SelfRemoved
	// and without invalidation.
	virtual ~QVLayer();

	int32 ID() const { return fID; }
	void SetID(int32 id) { fID = id; }
	QVLayer* Parent() const { return fParent; }
	// The link only: no list change, no notification.
	void SetParent(QVLayer* parent) { fParent = parent; }
	const QVList<QVLayer*>* Children() const { return &fChildren; }
	int32 CountChildren() const { return fChildren.CountItems(); }
	QVLayer* ChildAt(int32 index) const { return fChildren.ItemAt(index); }
	int32 IndexOfChild(QVLayer* child) const { return fChildren.IndexOf(child); }

	// Removes and deletes the whole subtree.
	void EmptyLayer(bool notify);

	// One step of the pre-order walk of root's subtree (root excluded).
	QVLayer* IterateHirarchyToNext(QVLayer* root);
	QVLayer* IterateHirarchyToNext(const char* className, QVLayer* root);
	// One more than the number of matching layers after this one.
	int32 CountHirarchyItems(const char* className, QVLayer* root);
	// This layer for -1, the matching layers after it from 0 on.
	QVLayer* HirarchyItemAt(int32 index, const char* className, QVLayer* root);
	// Whether the walk from this layer meets `item` (this layer excluded).
	bool HirarchyHasItem(QVLayer* item, QVLayer* root);
	QVLayer* LayerByID(uint32 id);

	// Under the tree lock, ForwardMessage(this, message); the message stays
	// the caller's.
	void BroadcastMessage(QVMessage* message);
	void BroadcastMessage(uint32 what);
	bool ChangeWithFrame();

	// Replaces the children by replicas of the other's; identifier and
	// flags are not copied.
	QVLayer& operator=(const QVLayer& other);

	virtual void Archive(QVMessage* archive, bool deep);
	virtual bool InheritsFrom(const char* className);
	virtual void InvalidateSelection(QVRect<int32> area, bool allViews,
		QVLayer* origin);
	virtual void InvalidateTopLayer(QVRect<int32> area, bool allViews,
		QVLayer* origin);
	virtual void InvalidateLayer(QVRect<int32> area, bool allViews,
		QVLayer* origin);
	virtual void TouchLayer(bool touched) { fTouched = touched; }
	virtual bool LayerTouched() { return fTouched; }
	virtual void ComposeLayer(QVBitmap* target, QVRect<int32> rect);
	// Shortcuts of a composition in which this layer lies under others.
	// ComposesOpaque: composing this layer over `rect` of a target starts
	// by replacing every pixel there with an opaque one, so that nothing of
	// what lay below shows. SkipComposition: for a layer whose pixels in
	// `rect` are going to be covered so: does everything
	// that composing it over `rect` of `target` does except setting those
	// pixels, and answers true; false when the layer has to be composed.
	virtual bool ComposesOpaque(QVRect<int32>) { return false; }
	virtual bool SkipComposition(QVBitmap*, QVRect<int32>) { return false; }
	virtual void SwitchFrame();
	virtual bool SetFiltersOff(bool suspend);
	virtual bool SetFiltersOn();
	virtual void Hide(bool hidden) { fHidden = hidden; }
	virtual bool IsHidden() { return fHidden; }
	virtual void Lock(bool locked) { fLocked = locked; }
	virtual bool IsLocked();
	virtual QVEnvelopManager* EnvelopManager();
	virtual int32 ViewerID();
	virtual int32 PreviousFrame();
	virtual void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits);
	virtual void MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits);
	virtual bool MouseDown(QVPoint<double> point, uint32 buttons,
		uint32 clicks, int32 tool);
	virtual bool MouseMoved(QVPoint<double> point, uint32 buttons, int32 tool);
	virtual bool MouseHold(QVPoint<double> point, uint32 buttons, int32 tool);
	virtual bool MouseUp(QVPoint<double> point, int32 tool);
	virtual bool KeyDown(const char* bytes, uint32 count, uint32 modifiers,
		int32 tool);
	virtual bool KeyUp(const char* bytes, uint32 count, uint32 modifiers,
		int32 tool);
	virtual QVLayer* MousePointDestination() { return this; }
	virtual QVLayer* MouseRectangleDestination() { return this; }
	virtual QVLayer* MouseDownDestination() { return this; }
	virtual QVLayer* MouseMovedDestination() { return this; }
	virtual QVLayer* MouseHoldDestination() { return this; }
	virtual QVLayer* MouseUpDestination() { return this; }
	virtual QVLayer* KeyDownDestination() { return this; }
	virtual QVLayer* KeyUpDestination() { return this; }
	virtual QVRect<int32> Frame();
	virtual QVRect<int32> RealFrame();
	virtual bool LockHirarchy();
	virtual void UnlockHirarchy();
	virtual bool AddChild(QVLayer* child, bool notify);
	virtual bool AddChild(QVLayer* child, int32 index, bool notify);
	virtual QVLayer* RemoveChild(int32 index, bool notify);
	virtual bool RemoveChild(QVLayer* child, bool notify);
	virtual void SelfRemoved();
	virtual void SelfAdded();
	virtual void MessageReceived(QVMessage* message);
	virtual QVLayer* TopParent();
	virtual QVLayer* UserLayer();
	virtual bool IsUserLayerSelected(int32 view);
	virtual bool IsUserLayerHidden(int32 view);
	// The start and end of an invalidation batch, handed down the tree to
	// the layers that keep split caches and to those that hold such layers,
	// and to no other: a batch costs the same in a layer of thousands of
	// objects as in a layer of ten.
	virtual void PreSplit();
	virtual void PostSplit();
	virtual double KnobSize();
	virtual void SetObjectAdded();
	virtual QVLayer* Replicate() { return nullptr; }
	virtual void ForwardMessage(QVLayer* origin, QVMessage* message);

protected:
	// Set by the layers that override PreSplit() and PostSplit() to keep a
	// split cache.
	void SetTakesSplits();

private:
	QVLayer(const QVLayer&) = delete;
	// Takes the child out of the list at `index` and detaches it (tree lock
	// held by the caller).
	QVLayer* _Detach(int32 index, bool notify);
	// Whether the batch notices reach this layer: it keeps split caches or
	// holds a layer that does.
	bool _PassesSplits() const
		{ return fTakesSplits || !fSplitChildren.empty(); }
	// A child starts or stops passing the notices on; the parent follows
	// when this layer starts or stops.
	void _SplitChildAdded(QVLayer* child);
	void _SplitChildRemoved(QVLayer* child);

	bool fTouched;
	int32 fID;
	QVList<QVLayer*> fChildren;
	QVLayer* fParent;
	// Where the last walk found this layer among its parent's children: a
	// hint that the walk checks before it trusts it, so that walking a
	// layer of many children costs one step a child, not a search.
	mutable std::atomic<int32> fIndexHint{-1};
	bool fHidden;
	bool fLocked;
	bool fTakesSplits = false;
	// The children the batch notices go to.
	std::vector<QVLayer*> fSplitChildren;
};

#endif
