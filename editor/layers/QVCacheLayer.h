// A layer that composes its children through caches of its own. Around the
// layer being edited it keeps what lies below and above in two bitmaps (the
// split cache), so that a drag recomposes only the edited layer; when it has
// effects, filters, a merge mode or an opacity it composes into a cache
// bitmap, runs effects and filters there when touched, and merges the result
// into the target. Every user layer is one, and so is an object's dedicated
// cache layer.
//
// Archive keys: "Class" "QVCacheLayer", "QVCL:GlobalAlpha" (the opacity
// envelope), "QVCL:MergeMethod" (int8), "QVCL:MergeFilter" (mode 19 only),
// one "QVCL:Filter" per filter of the chain.
#ifndef QV_CACHE_LAYER_H
#define QV_CACHE_LAYER_H

#include <unordered_map>
#include <vector>

#include "QVEffectLayer.h"

class BLooper;
class QVEnvelopInt32;
class QVGenericFilter;

class QVCacheLayer : public QVEffectLayer {
public:
	// The name is not kept by this class.
	QVCacheLayer(int32 id, const char* name);
	// Takes the given opacity envelope, when there is one.
	QVCacheLayer(int32 id, QVEnvelopInt32* opacity);
	explicit QVCacheLayer(QVMessage* archive);
	~QVCacheLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void InvalidateLayer(QVRect<int32> area, bool allViews,
		QVLayer* origin) override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	bool ComposesOpaque(QVRect<int32> rect) override;
	bool SkipComposition(QVBitmap* target, QVRect<int32> rect) override;
	void SwitchFrame() override;
	bool SetFiltersOff(bool suspend) override;
	bool SetFiltersOn() override;
	QVRect<int32> Frame() override;
	QVRect<int32> RealFrame() override;
	void SelfRemoved() override;
	void SelfAdded() override;
	void MessageReceived(QVMessage* message) override;
	void PreSplit() override;
	void PostSplit() override;
	void SetObjectAdded() override { fObjectAdded = true; }

	// The cache bitmap, rebuilt first when the last composition did not
	// use it.
	virtual QVBitmap* Bitmap();

	bool ObjectAdded();
	void PrepareSingleBitmap();
	void PrepareSplit();
	void ApplyFilters(QVRect<int32>* rect);
	QVRect<int32> ChangeFrameWithFilter(QVRect<int32> rect);
	void OffSetBitmap(QVPoint<int32> delta);

	bool AddFilter(QVGenericFilter* filter);
	bool AddFilter(QVGenericFilter* filter, int32 index);
	QVGenericFilter* RemoveFilter(int32 index);
	bool RemoveFilter(QVGenericFilter* filter);
	void DeleteFilter(int32 index);
	void DeleteFilter(QVGenericFilter* filter);
	void DeleteAllFilters();
	int32 CountFilters() const { return fFilters.CountItems(); }
	QVGenericFilter* FilterAt(int32 index) const
		{ return fFilters.ItemAt(index); }
	void SetFilterParent(BLooper* looper);
	void SetMergeMethod(int32 mode, QVGenericFilter* filter);
	int32 GetMergeMethod() const { return fMergeMode; }
	QVGenericFilter* GetMergeFilter() const { return fMergeFilter; }
	void SetGlobalAlpha(int32 opacity);
	int32 GetGlobalAlpha();
	void SetEnvelopsID(int32 owner);
	void SetFxEnabled(bool on);
	bool IsFxEnabled() const { return fFxEnabled; }
	QVEnvelopInt32* OpacityEnvelop() const { return fOpacity; }
	// Gives the opacity envelope to the caller, for an object that takes
	// its place back from a dedicated parent about to be deleted; the
	// layer must be out of the tree.
	QVEnvelopInt32* ReleaseOpacityEnvelop();

	// The split cache, for the layers and the tests.
	bool IsSingle() const { return fSingle; }
	bool IsSplit() const { return fSplitLive; }
	QVLayer* SplitLayer() const { return fSplitLayer; }
	bool BelowValid() const { return fBelowValid; }
	bool AboveValid() const { return fAboveValid; }
	bool FiltersOn() const { return fFiltersOn; }
	bool CacheInUse() const { return fCacheInUse; }

protected:
	void _SetFiltersFlag(bool on) { fFiltersOn = on; }

private:
	void _Init(int32 id, QVEnvelopInt32* opacity);
	void _ReadArchive(QVMessage* archive);
	bool _NeedsCache();
	// The child that is `layer` or holds it in its subtree, or null.
	QVLayer* _ChildHolding(QVLayer* layer);
	// The children composed live between the below and above bitmaps,
	// lowest first: the one holding the split layer, or the run of children
	// of a split made around several layers.
	std::vector<QVLayer*> _LiveChildren();
	// Whether a layer after `origin` in its user layer merges in another
	// mode than Normal, which needs what lies below composed each time.
	bool _LaterLayerMerges(QVLayer* origin);
	// The same for any of the edited layers, in one walk of each user
	// layer they are in.
	bool _LaterLayerMergesAny();
	// The split around several layers edited in one batch (several objects
	// dragged at once): the children from the lowest to the highest of
	// those holding them stay live.
	void _PrepareRunSplit();
	// Folds the split into the below bitmap: the child holding the split
	// layer composed into it, then the above bitmap merged over it.
	void _FoldSplit();
	void _SetSingleState();
	void _ComposeChildren(QVBitmap* destination, QVRect<int32> rect);
	// Merges the content (the cache bitmap, or the below bitmap when it
	// holds everything) into the target with the merge mode and opacity.
	void _MergeCache(QVBitmap* target, QVRect<int32> rect,
		QVBitmap* content);
	bool _FiltersRun();
	// Whether the below bitmap is opaque over `rect`.
	bool _BelowOpaque(QVRect<int32> rect);
	// Forgets what is known of the below bitmap's opacity; called before
	// the bitmap changes.
	void _BelowChanged() { fBelowOpaqueBlocks.clear(); }
	void _Register(QVGenericFilter* filter);
	void _Unregister(QVGenericFilter* filter);

	bool fFiltersOn;
	QVBitmap fCache;
	QVBitmap fBelow;
	// Opacity of the below bitmap's blocks (within its frame), by block.
	std::unordered_map<uint64, bool> fBelowOpaqueBlocks;
	bool fBelowValid;
	QVBitmap fAbove;
	bool fAboveValid;
	QVLayer* fSplitLayer;
	// A split around several layers: the lowest and highest child of the
	// live run (null when the split keeps the one child holding
	// fSplitLayer live), with their indexes when last looked up.
	QVLayer* fRunFirst;
	QVLayer* fRunLast;
	int32 fRunFirstIndex;
	int32 fRunLastIndex;
	bool fSplitLive;
	bool fSplitInside;
	bool fSingle;
	QVList<QVLayer*> fOrigins;
	int32 fMergeMode;
	QVGenericFilter* fMergeFilter;
	QVList<QVGenericFilter*> fFilters;
	bool fFxEnabled;
	QVEnvelopInt32* fOpacity;
	bool fEffectGuard;
	bool fObjectAdded;
	bool fCacheInUse;
	// Where the cache bitmap holds the content, when no effect or filter
	// needs it whole.
	QVRect<int32> fCacheArea;
};

#endif
