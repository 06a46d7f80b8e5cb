// Cached composition: the split cache around the edited layer, the cache
// bitmap with effects and filters, the merge into the target, and the
// properties that steer it (filters, merge mode, opacity) with their archive
// and commands.
#include "QVCacheLayer.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"

namespace {

constexpr int32 kFilterMode = QV_BITMAP_FILTER;
constexpr int32 kLastMode = 20;

}	// namespace


QVCacheLayer::QVCacheLayer(int32 id, const char*)
	:
	QVEffectLayer(uint32(id)),
	fCache(nullptr, QV_RGBA_COLOR_SPACE),
	fBelow(nullptr, QV_RGBA_COLOR_SPACE),
	fAbove(nullptr, QV_RGBA_COLOR_SPACE),
	fOrigins(nullptr, 16),
	fFilters(nullptr, 16)
{
	_Init(id, nullptr);
}


QVCacheLayer::QVCacheLayer(int32 id, QVEnvelopInt32* opacity)
	:
	QVEffectLayer(uint32(id)),
	fCache(nullptr, QV_RGBA_COLOR_SPACE),
	fBelow(nullptr, QV_RGBA_COLOR_SPACE),
	fAbove(nullptr, QV_RGBA_COLOR_SPACE),
	fOrigins(nullptr, 16),
	fFilters(nullptr, 16)
{
	_Init(id, opacity);
}


QVCacheLayer::QVCacheLayer(QVMessage* archive)
	:
	QVEffectLayer(archive),
	fCache(nullptr, QV_RGBA_COLOR_SPACE),
	fBelow(nullptr, QV_RGBA_COLOR_SPACE),
	fAbove(nullptr, QV_RGBA_COLOR_SPACE),
	fOrigins(nullptr, 16),
	fFilters(nullptr, 16)
{
	fOpacity = nullptr;
	QVMessage envelop(uint32(0));
	if (archive != nullptr && archive->FindMessage("QVCL:GlobalAlpha", &envelop))
		fOpacity = new QVEnvelopInt32(&envelop, uint32(ID()));
	_Init(ID(), fOpacity);
	_ReadArchive(archive);
}


void
QVCacheLayer::_Init(int32 id, QVEnvelopInt32* opacity)
{
	SetTakesSplits();
	fFiltersOn = false;
	fBelowValid = false;
	fAboveValid = false;
	fSplitLayer = nullptr;
	fRunFirst = nullptr;
	fRunLast = nullptr;
	fRunFirstIndex = -1;
	fRunLastIndex = -1;
	fSplitLive = false;
	fSplitInside = false;
	fSingle = false;
	fMergeMode = 0;
	fMergeFilter = nullptr;
	fFxEnabled = true;
	fEffectGuard = false;
	fObjectAdded = false;
	fCacheInUse = false;
	fOpacity = opacity;
	if (fOpacity == nullptr)
		fOpacity = new QVEnvelopInt32(uint32(id), "Opacity");
	// An envelope without keys would answer nothing (and alert): it starts
	// opaque at its first frame.
	if (fOpacity->CountKeyFrames() <= 0)
		fOpacity->SetValue(255, fOpacity->MinFrame());
	TouchLayer(true);
}


void
QVCacheLayer::_ReadArchive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	int8 mode = 0;
	if (archive->FindInt8("QVCL:MergeMethod", &mode) && mode >= 0
		&& mode <= kLastMode) {
		fMergeMode = mode;
	}
	// Filters are rebuilt by the filter manager from their own archives; a
	// filter it does not know is left out.
	QVMessage filterArchive(uint32(0));
	if (fMergeMode == kFilterMode
		&& archive->FindMessage("QVCL:MergeFilter", &filterArchive)
		&& qv_filter_manager != nullptr) {
		fMergeFilter = qv_filter_manager->InstantiateFilter(&filterArchive);
	}
	for (int32 i = 0; archive->FindMessage("QVCL:Filter", i, &filterArchive);
			i++) {
		fFiltersOn = true;
		QVGenericFilter* filter = qv_filter_manager != nullptr
			? qv_filter_manager->InstantiateFilter(&filterArchive) : nullptr;
		if (filter != nullptr)
			fFilters.AddItem(filter);
	}
}


QVCacheLayer::~QVCacheLayer()
{
	while (fFilters.CountItems() > 0)
		delete fFilters.RemoveItem(fFilters.CountItems() - 1);
	delete fMergeFilter;
	delete fOpacity;
}


void
QVCacheLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVEffectLayer::Archive(archive, deep);
	archive->ReplaceString("Class", "QVCacheLayer");
	QVMessage envelop(uint32(0));
	fOpacity->Archive(&envelop);
	archive->AddMessage("QVCL:GlobalAlpha", &envelop);
	archive->AddInt8("QVCL:MergeMethod", int8(fMergeMode));
	if (fMergeMode == kFilterMode && fMergeFilter != nullptr) {
		QVMessage filter(uint32(0));
		fMergeFilter->Archive(&filter);
		archive->AddMessage("QVCL:MergeFilter", &filter);
	}
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		QVGenericFilter* filter = fFilters.ItemAt(i);
		if (filter == nullptr)
			continue;
		QVMessage filterArchive(uint32(0));
		filter->Archive(&filterArchive);
		archive->AddMessage("QVCL:Filter", &filterArchive);
	}
}


bool
QVCacheLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVCacheLayer") == 0)
		return true;
	return QVEffectLayer::InheritsFrom(className);
}


void
QVCacheLayer::InvalidateLayer(QVRect<int32> area, bool allViews,
	QVLayer* origin)
{
	if (area.IsValid()) {
		int32 radius = EffectRadius();
		area.Set(area.left - radius, area.top - radius, area.right + radius,
			area.bottom + radius);
		area = ChangeFrameWithFilter(area);
	}
	TouchLayer(true);

	if (origin != this && fOrigins.IndexOf(origin) < 0) {
		if (origin == qv_origin_all_below()) {
			fOrigins.MakeEmpty();
			fOrigins.AddItem(origin);
		} else if (fOrigins.IndexOf(qv_origin_all_below()) >= 0) {
			// Everything is rebuilt anyway.
		} else if (origin == qv_origin_fold()) {
			fOrigins.MakeEmpty();
			fOrigins.AddItem(origin);
		} else if (fOrigins.IndexOf(qv_origin_fold()) < 0)
			fOrigins.AddItem(origin);
	}
	QVLayer::InvalidateLayer(area, allViews, origin);
}


bool
QVCacheLayer::_NeedsCache()
{
	return IsEffectEnabled() || GetGlobalAlpha() != 255
		|| (fFilters.CountItems() > 0 && fFiltersOn && fFxEnabled)
		|| fMergeMode != 0;
}


QVLayer*
QVCacheLayer::_ChildHolding(QVLayer* layer)
{
	if (layer == nullptr || qv_is_origin_marker(layer))
		return nullptr;
	// Climbing from the layer finds the child in the depth of the tree.
	for (QVLayer* child = layer; child != nullptr; child = child->Parent()) {
		if (child->Parent() == this)
			return child;
	}
	return nullptr;
}


std::vector<QVLayer*>
QVCacheLayer::_LiveChildren()
{
	std::vector<QVLayer*> live;
	if (fRunFirst == nullptr || fRunLast == nullptr) {
		if (QVLayer* child = _ChildHolding(fSplitLayer))
			live.push_back(child);
		return live;
	}
	if (ChildAt(fRunFirstIndex) != fRunFirst)
		fRunFirstIndex = IndexOfChild(fRunFirst);
	if (ChildAt(fRunLastIndex) != fRunLast)
		fRunLastIndex = IndexOfChild(fRunLast);
	if (fRunFirstIndex < 0 || fRunLastIndex < fRunFirstIndex)
		return live;
	for (int32 i = fRunFirstIndex; i <= fRunLastIndex; i++)
		live.push_back(ChildAt(i));
	return live;
}


void
QVCacheLayer::_ComposeChildren(QVBitmap* destination, QVRect<int32> rect)
{
	if (!fBelowValid && !fSplitLive && !fAboveValid) {
		// Not prepared yet (no batch has ended since the layer was made):
		// the children are composed directly rather than not at all.
		QVLayer::ComposeLayer(destination, rect);
		return;
	}
	if (fBelowValid)
		destination->MergeWith(&fBelow, rect, QV_BITMAP_NORMAL, 255);
	if (fSplitLive) {
		for (QVLayer* child : _LiveChildren())
			child->ComposeLayer(destination, rect);
	}
	if (fAboveValid)
		destination->MergeWith(&fAbove, rect, QV_BITMAP_NORMAL, 255);
}


bool
QVCacheLayer::_FiltersRun()
{
	return fFilters.CountItems() > 0 && fFiltersOn && fFxEnabled;
}


void
QVCacheLayer::_MergeCache(QVBitmap* target, QVRect<int32> rect,
	QVBitmap* content)
{
	if (fMergeMode == kFilterMode && fMergeFilter != nullptr) {
		QVRect<int32> area = rect & target->Frame();
		if (!area.IsValid())
			return;
		if (fMergeFilter->UseSrcBitmapAsDest())
			fMergeFilter->PerformFilter(target, target, content, area, true);
		else {
			QVBitmap copy(*target);
			fMergeFilter->PerformFilter(&copy, target, content, area, true);
		}
		return;
	}
	bool effects = fFxEnabled && IsEffectEnabled();
	if (effects)
		ComposeBeforeEffect(target, rect, QV_BITMAP_NORMAL);
	int32 opacity = GetGlobalAlpha();
	if (opacity > 255) {
		// Above 100 % the cache's alpha is raised, each result held to 255.
		QVBitmap raised(nullptr, QV_RGBA_COLOR_SPACE);
		QVRect<int32> area = rect & content->Frame();
		if (area.IsValid()) {
			std::vector<uint32> row(size_t(area.PixelWidth()));
			for (int32 y = area.top; y <= area.bottom; y++) {
				content->GetLineAt(y, area.left, area.right, false, row.data());
				for (uint32& pixel : row) {
					int64 alpha = std::min<int64>(255,
						int64(pixel >> 24) * opacity / 255);
					pixel = (uint32(alpha) << 24) | (pixel & 0x00ffffff);
				}
				raised.SetLineAt(row.data(), y, area.left, area.right);
			}
			target->MergeWith(&raised, rect, fMergeMode, 255);
		}
	} else
		target->MergeWith(content, rect, fMergeMode, std::max(0, opacity));
	if (effects)
		ComposeAfterEffect(target, rect, QV_BITMAP_NORMAL);
}


void
QVCacheLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr)
		return;
	const bool needed = _NeedsCache();
	if (fEffectGuard) {
		// The effects are being rendered from the content this layer has
		// just built into its cache.
		if (needed)
			_MergeCache(target, rect, &fCache);
		else
			_ComposeChildren(target, rect);
		return;
	}
	if (!needed) {
		fCacheInUse = false;
		_ComposeChildren(target, rect);
		TouchLayer(false);
		return;
	}
	const bool whole = IsEffectEnabled() || _FiltersRun();
	if (!whole && fSingle && fBelowValid && !fSplitLive && !fAboveValid) {
		// Only an opacity or a merge mode: the below bitmap holds the whole
		// content already and is merged as it is, without a copy.
		fCacheInUse = false;
		_MergeCache(target, rect, &fBelow);
		TouchLayer(false);
		return;
	}
	fCacheInUse = true;
	if (LayerTouched()) {
		fCache.MakeEmpty();
		fCacheArea = qv_empty_rect();
		if (whole) {
			// Effects and filters need the whole content: the cache is
			// refilled and filtered over the whole frame, so that a later
			// composition of another area finds what belongs there.
			QVRect<int32> frame = Frame();
			if (frame.IsValid()) {
				fCache.AddFrame(frame);
				_ComposeChildren(&fCache, frame);
			}
			fEffectGuard = true;
			ProcessEffect();
			fEffectGuard = false;
			fCacheArea = frame;
			ApplyFilters(&frame);
		}
	}
	if (!whole && !fCacheArea.Contains(rect)) {
		// Without effects and filters the cache is filled where it is
		// composed; an area it does not hold yet is filled before it is
		// merged.
		QVRect<int32> area = rect & Frame();
		if (area.IsValid()) {
			fCache.AddFrame(area);
			fCache.Erase(area);
			_ComposeChildren(&fCache, area);
		}
		fCacheArea = rect;
	}
	_MergeCache(target, rect, &fCache);
	TouchLayer(false);
}


bool
QVCacheLayer::_BelowOpaque(QVRect<int32> rect)
{
	const QVRect<int32> frame = fBelow.Frame();
	if (!rect.IsValid() || !frame.IsValid() || !frame.Contains(rect))
		return false;
	// Squares of the block size in document coordinates (shifts round
	// towards minus infinity).
	for (int32 by = rect.top >> kQVBlockShift;
			by <= rect.bottom >> kQVBlockShift; by++) {
		for (int32 bx = rect.left >> kQVBlockShift;
				bx <= rect.right >> kQVBlockShift; bx++) {
			// Each block's opacity within the frame is learnt once; where
			// the block is not opaque as a whole, the part asked about may
			// still be.
			const uint64 key = (uint64(uint32(by)) << 32) | uint32(bx);
			auto known = fBelowOpaqueBlocks.find(key);
			if (known == fBelowOpaqueBlocks.end()) {
				QVRect<int32> block(bx * kQVBlockSize, by * kQVBlockSize,
					bx * kQVBlockSize + kQVBlockSize - 1,
					by * kQVBlockSize + kQVBlockSize - 1);
				known = fBelowOpaqueBlocks.emplace(key,
					fBelow.IsOpaque(block & frame)).first;
			}
			if (known->second)
				continue;
			QVRect<int32> block(bx * kQVBlockSize, by * kQVBlockSize,
				bx * kQVBlockSize + kQVBlockSize - 1,
				by * kQVBlockSize + kQVBlockSize - 1);
			if (!fBelow.IsOpaque(block & rect))
				return false;
		}
	}
	return true;
}


bool
QVCacheLayer::ComposesOpaque(QVRect<int32> rect)
{
	// Composed without a cache, the layer merges the below bitmap in Normal
	// mode at full strength, then composes the child holding the split
	// layer and merges the above bitmap over it: the layer covers when the
	// below bitmap's opaque pixels or that child replace every pixel. Not
	// prepared yet, it composes its children in turn: it covers when one
	// of them does.
	if (fEffectGuard || _NeedsCache())
		return false;
	if (!fBelowValid && !fSplitLive && !fAboveValid) {
		for (int32 i = CountChildren() - 1; i >= 0; i--) {
			QVLayer* child = ChildAt(i);
			if (qv_frames_meet(child->Frame(), rect)
				&& child->ComposesOpaque(rect)) {
				return true;
			}
		}
		return false;
	}
	if (fBelowValid && _BelowOpaque(rect))
		return true;
	if (fSplitLive) {
		for (QVLayer* child : _LiveChildren()) {
			if (child->ComposesOpaque(rect))
				return true;
		}
	}
	return false;
}


bool
QVCacheLayer::SkipComposition(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr)
		return true;
	if (fEffectGuard || _NeedsCache())
		return false;
	// What ComposeLayer does then, but the pixels of the merges: the
	// target's frame grows as each merge grows it, and the children do
	// what they do (composed in full where they cannot skip).
	fCacheInUse = false;
	auto grow = [target](QVBitmap& source) {
		if (!target->IsFrameLocked())
			target->AddFrame(source.Frame());
	};
	auto pass = [target, rect](QVLayer* child) {
		if (!child->SkipComposition(target, rect))
			child->ComposeLayer(target, rect);
	};
	if (!fBelowValid && !fSplitLive && !fAboveValid) {
		for (int32 i = 0; i < CountChildren(); i++) {
			QVLayer* child = ChildAt(i);
			if (qv_frames_meet(child->Frame(), rect))
				pass(child);
		}
	} else {
		if (fBelowValid)
			grow(fBelow);
		if (fSplitLive) {
			for (QVLayer* child : _LiveChildren())
				pass(child);
		}
		if (fAboveValid)
			grow(fAbove);
	}
	TouchLayer(false);
	return true;
}


void
QVCacheLayer::ApplyFilters(QVRect<int32>* rect)
{
	if (rect == nullptr || !fFiltersOn || !fFxEnabled
		|| fFilters.CountItems() == 0) {
		return;
	}
	QVRect<int32> current = *rect;
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		QVGenericFilter* filter = fFilters.ItemAt(i);
		if (filter == nullptr)
			continue;
		QVRect<int32> previous = current;
		current = filter->Frame(current);
		if (filter->UseSrcBitmapAsDest()) {
			fCache.AddFrame(current);
			filter->PerformFilter(&fCache, &fCache, &fCache, previous, false);
		} else if (fCache.Frame().IsValid()) {
			QVBitmap copy(fCache);
			fCache.AddFrame(current);
			filter->PerformFilter(&copy, &fCache, &copy, previous, false);
		}
	}
	*rect = current;
}


QVRect<int32>
QVCacheLayer::ChangeFrameWithFilter(QVRect<int32> rect)
{
	if (!fFiltersOn || !fFxEnabled || !rect.IsValid())
		return rect;
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		QVGenericFilter* filter = fFilters.ItemAt(i);
		if (filter != nullptr)
			rect = filter->Frame(rect);
	}
	return rect;
}


QVRect<int32>
QVCacheLayer::Frame()
{
	QVRect<int32> frame = qv_frame_union(QVEffectLayer::Frame(),
		QVLayer::Frame());
	return ChangeFrameWithFilter(frame);
}


QVRect<int32>
QVCacheLayer::RealFrame()
{
	QVRect<int32> frame = qv_frame_union(QVEffectLayer::RealFrame(),
		QVLayer::RealFrame());
	return ChangeFrameWithFilter(frame);
}


QVBitmap*
QVCacheLayer::Bitmap()
{
	if (!fCacheInUse || !fCacheArea.Contains(Frame())) {
		QVRect<int32> frame = Frame();
		fCacheArea = frame;
		fCache.MakeEmpty();
		for (int32 i = 0; i < CountChildren() && frame.IsValid(); i++)
			ChildAt(i)->ComposeLayer(&fCache, frame);
		ApplyFilters(&frame);
	}
	return &fCache;
}


void
QVCacheLayer::OffSetBitmap(QVPoint<int32> delta)
{
	if (CountChildren() == 1 && fFiltersOn && fFxEnabled
		&& fFilters.CountItems() > 0) {
		fCache.MoveBy(delta);
		TouchLayer(false);
	}
}


void
QVCacheLayer::SwitchFrame()
{
	if (ChangeWithFrame())
		InvalidateLayer(Frame(), true, qv_origin_all_below());
	QVLayer::SwitchFrame();
}


void
QVCacheLayer::PreSplit()
{
	fOrigins.MakeEmpty();
	QVLayer::PreSplit();
}


void
QVCacheLayer::PostSplit()
{
	QVLayer::PostSplit();
	if (fOrigins.CountItems() > 0)
		PrepareSplit();
	fOrigins.MakeEmpty();
}


bool
QVCacheLayer::ObjectAdded()
{
	bool added = fObjectAdded;
	fObjectAdded = false;
	return added;
}


void
QVCacheLayer::_SetSingleState()
{
	fBelowValid = true;
	fSingle = true;
	fSplitLayer = nullptr;
	fRunFirst = nullptr;
	fRunLast = nullptr;
	fSplitLive = false;
	fSplitInside = false;
	fAboveValid = false;
	fObjectAdded = false;
}


void
QVCacheLayer::PrepareSingleBitmap()
{
	_BelowChanged();
	fBelow.MakeEmpty();
	QVRect<int32> frame = Frame();
	for (int32 i = 0; i < CountChildren() && frame.IsValid(); i++)
		ChildAt(i)->ComposeLayer(&fBelow, frame);
	_SetSingleState();
}


void
QVCacheLayer::_FoldSplit()
{
	_BelowChanged();
	// The child that holds the split layer is composed, as the live
	// composition does, so that a dedicated cache layer between them keeps
	// its filters, opacity and merge mode.
	QVRect<int32> frame = Frame();
	if (fSplitLive && frame.IsValid()
		&& (fRunFirst != nullptr || HirarchyHasItem(fSplitLayer, this))) {
		for (QVLayer* child : _LiveChildren())
			child->ComposeLayer(&fBelow, frame);
	}
	if (fAboveValid && frame.IsValid())
		fBelow.MergeWith(&fAbove, frame, QV_BITMAP_NORMAL, 255);
}


bool
QVCacheLayer::_LaterLayerMerges(QVLayer* origin)
{
	QVLayer* user = origin != nullptr ? origin->UserLayer() : nullptr;
	if (user == nullptr)
		return false;
	for (QVLayer* layer = origin->IterateHirarchyToNext("QVObjectLayer", user);
			layer != nullptr;
			layer = layer->IterateHirarchyToNext("QVObjectLayer", user)) {
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer);
		if (object != nullptr && object->MergeMethod() != 0)
			return true;
	}
	for (QVLayer* layer = origin->IterateHirarchyToNext("QVCacheLayer", user);
			layer != nullptr;
			layer = layer->IterateHirarchyToNext("QVCacheLayer", user)) {
		QVCacheLayer* cache = dynamic_cast<QVCacheLayer*>(layer);
		if (cache != nullptr && cache->GetMergeMethod() != 0)
			return true;
	}
	return false;
}


bool
QVCacheLayer::_LaterLayerMergesAny()
{
	// The layers after the first edited layer of a user layer, in the
	// order of the walk, hold those after every other edited layer of it:
	// the first one answers for all. (Asking each in turn walked the rest
	// of the layer once per edited object, a thousand times for a paste of
	// a thousand.)
	std::unordered_set<QVLayer*> origins;
	std::vector<QVLayer*> users;
	for (int32 i = 0; i < fOrigins.CountItems(); i++) {
		QVLayer* origin = fOrigins.ItemAt(i);
		QVLayer* user = origin != nullptr ? origin->UserLayer() : nullptr;
		if (user == nullptr)
			continue;
		if (origin == user) {
			if (_LaterLayerMerges(user))
				return true;
			continue;
		}
		origins.insert(origin);
		if (std::find(users.begin(), users.end(), user) == users.end())
			users.push_back(user);
	}
	for (QVLayer* user : users) {
		for (QVLayer* layer = user->IterateHirarchyToNext(user);
				layer != nullptr; layer = layer->IterateHirarchyToNext(user)) {
			if (origins.count(layer) != 0) {
				if (_LaterLayerMerges(layer))
					return true;
				break;
			}
		}
	}
	return false;
}


void
QVCacheLayer::PrepareSplit()
{
	_BelowChanged();
	if (fOrigins.CountItems() > 1
		&& fOrigins.IndexOf(qv_origin_all_below()) < 0
		&& fOrigins.IndexOf(qv_origin_fold()) < 0) {
		_PrepareRunSplit();
		return;
	}
	if (fOrigins.CountItems() != 1
		|| fOrigins.ItemAt(0) == qv_origin_all_below()) {
		PrepareSingleBitmap();
		return;
	}
	QVLayer* origin = fOrigins.ItemAt(0);
	if (origin == qv_origin_fold()) {
		if (fBelowValid || fSplitLive || fAboveValid)
			_FoldSplit();
		else
			PrepareSingleBitmap();
		_SetSingleState();
		return;
	}

	// The same layer edited again: nothing changes. (Checked before the
	// merge-mode guard: a change of merge mode invalidates with "everything
	// below changed", which ends the split, so a kept split layer passed the
	// guard when it was split.)
	const bool inside = HirarchyHasItem(origin, this);
	if (origin == fSplitLayer && inside == fSplitInside)
		return;

	// A layer after the edited one that merges in another mode than Normal
	// needs what lies below it composed each time: no split.
	if (_LaterLayerMerges(origin)) {
		PrepareSingleBitmap();
		return;
	}

	fSplitInside = inside;
	if (!inside) {
		PrepareSingleBitmap();
		return;
	}

	QVLayer* top = CountChildren() > 0 ? ChildAt(CountChildren() - 1) : nullptr;
	if (ObjectAdded()
		&& (origin == top || (top != nullptr && top->HirarchyHasItem(origin, top)))) {
		if (fSingle) {
			// The below bitmap already holds everything under the new top.
		} else if (fBelowValid || fSplitLive || fAboveValid)
			_FoldSplit();
		else {
			fBelow.MakeEmpty();
			QVRect<int32> frame = Frame();
			for (int32 i = 0; i < CountChildren() - 1 && frame.IsValid(); i++)
				ChildAt(i)->ComposeLayer(&fBelow, frame);
		}
		fBelowValid = true;
		fSplitLayer = origin;
		fRunFirst = nullptr;
		fRunLast = nullptr;
		fSplitLive = true;
		fSplitInside = true;
		fAboveValid = false;
		fSingle = false;
		fObjectAdded = false;
		return;
	}

	fRunFirst = nullptr;
	fRunLast = nullptr;
	fBelowValid = false;
	fSplitLive = false;
	fAboveValid = false;
	fSingle = false;
	fBelow.MakeEmpty();
	fBelowValid = true;
	QVRect<int32> frame = Frame();
	bool passed = false;
	for (int32 i = 0; i < CountChildren(); i++) {
		QVLayer* child = ChildAt(i);
		if (!passed) {
			if (child == origin || child->HirarchyHasItem(origin, child)) {
				passed = true;
				fSplitLayer = origin;
				fSplitLive = true;
				continue;
			}
			if (frame.IsValid())
				child->ComposeLayer(&fBelow, frame);
			continue;
		}
		if (!fAboveValid) {
			fAbove.MakeEmpty();
			fAboveValid = true;
		}
		if (frame.IsValid())
			child->ComposeLayer(&fAbove, frame);
	}
}


void
QVCacheLayer::_PrepareRunSplit()
{
	// The children holding the edited layers; one outside this layer ends
	// the split.
	int32 first = -1;
	int32 last = -1;
	for (int32 i = 0; i < fOrigins.CountItems(); i++) {
		QVLayer* child = _ChildHolding(fOrigins.ItemAt(i));
		const int32 index = child != nullptr ? IndexOfChild(child) : -1;
		if (index < 0) {
			PrepareSingleBitmap();
			return;
		}
		first = first < 0 ? index : std::min(first, index);
		last = std::max(last, index);
	}
	// A run of every child leaves nothing to keep apart.
	if (first == 0 && last == CountChildren() - 1) {
		PrepareSingleBitmap();
		return;
	}

	// The same run edited again: nothing changes.
	if (fSplitLive && fSplitInside && fRunFirst == ChildAt(first)
		&& fRunLast == ChildAt(last)) {
		return;
	}

	if (_LaterLayerMergesAny()) {
		PrepareSingleBitmap();
		return;
	}

	fSingle = false;
	fObjectAdded = false;
	fSplitLayer = fOrigins.ItemAt(0);
	fSplitInside = true;
	fSplitLive = true;
	fRunFirst = ChildAt(first);
	fRunLast = ChildAt(last);
	fRunFirstIndex = first;
	fRunLastIndex = last;
	fBelow.MakeEmpty();
	fBelowValid = true;
	fAboveValid = false;
	const QVRect<int32> frame = Frame();
	if (!frame.IsValid())
		return;
	for (int32 i = 0; i < first; i++)
		ChildAt(i)->ComposeLayer(&fBelow, frame);
	for (int32 i = last + 1; i < CountChildren(); i++) {
		if (!fAboveValid) {
			fAbove.MakeEmpty();
			fAboveValid = true;
		}
		ChildAt(i)->ComposeLayer(&fAbove, frame);
	}
}


void
QVCacheLayer::_Register(QVGenericFilter* filter)
{
	QVEnvelopManager* manager = EnvelopManager();
	if (filter != nullptr && manager != nullptr)
		filter->AddEnvelopToManager(manager);
}


void
QVCacheLayer::_Unregister(QVGenericFilter* filter)
{
	QVEnvelopManager* manager = EnvelopManager();
	if (filter != nullptr && manager != nullptr)
		filter->RemoveEnvelopFromManager(manager);
}


QVEnvelopInt32*
QVCacheLayer::ReleaseOpacityEnvelop()
{
	QVEnvelopInt32* opacity = fOpacity;
	fOpacity = nullptr;
	return opacity;
}


void
QVCacheLayer::SelfAdded()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (manager != nullptr) {
		manager->Lock();
		manager->AddEnvelop(fOpacity);
		for (int32 i = 0; i < fFilters.CountItems(); i++) {
			QVGenericFilter* filter = fFilters.ItemAt(i);
			if (filter == nullptr)
				continue;
			filter->SetEnvelopOwner(ID(), ID());
			filter->AddEnvelopToManager(manager);
		}
		// The merge filter's parameters are animated like the chain's.
		if (fMergeFilter != nullptr) {
			fMergeFilter->SetEnvelopOwner(ID(), ID());
			fMergeFilter->AddEnvelopToManager(manager);
		}
		manager->Unlock();
	}
	QVLayer::SelfAdded();
	if (manager != nullptr)
		manager->ObjectAdded(uint32(ID()));
}


void
QVCacheLayer::SelfRemoved()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (manager != nullptr) {
		manager->Lock();
		manager->RemoveEnvelop(fOpacity);
		for (int32 i = 0; i < fFilters.CountItems(); i++) {
			if (fFilters.ItemAt(i) != nullptr)
				fFilters.ItemAt(i)->RemoveEnvelopFromManager(manager);
		}
		if (fMergeFilter != nullptr)
			fMergeFilter->RemoveEnvelopFromManager(manager);
		manager->Unlock();
	}
	QVLayer::SelfRemoved();
	if (manager != nullptr)
		manager->ObjectRemoved(uint32(ID()));
}


bool
QVCacheLayer::AddFilter(QVGenericFilter* filter)
{
	return AddFilter(filter, fFilters.CountItems());
}


bool
QVCacheLayer::AddFilter(QVGenericFilter* filter, int32 index)
{
	if (filter == nullptr || index < 0 || index > fFilters.CountItems()
		|| fFilters.IndexOf(filter) >= 0 || filter == fMergeFilter
		|| !fFilters.AddItem(filter, index)) {
		return false;
	}
	filter->SetEnvelopOwner(int32(fOpacity->Owner()), ID());
	_Register(filter);
	fFiltersOn = true;
	InvalidateLayer(filter->Frame(Frame()), true, qv_origin_all_below());
	return true;
}


QVGenericFilter*
QVCacheLayer::RemoveFilter(int32 index)
{
	QVGenericFilter* filter = fFilters.RemoveItem(index);
	if (filter == nullptr)
		return nullptr;
	InvalidateLayer(Frame(), true, qv_origin_all_below());
	_Unregister(filter);
	return filter;
}


bool
QVCacheLayer::RemoveFilter(QVGenericFilter* filter)
{
	if (filter == nullptr)
		return false;
	int32 index = fFilters.IndexOf(filter);
	if (index >= 0)
		fFilters.RemoveItem(index);
	InvalidateLayer(Frame(), true, qv_origin_all_below());
	if (index >= 0)
		_Unregister(filter);
	return index >= 0;
}


void
QVCacheLayer::DeleteFilter(int32 index)
{
	delete RemoveFilter(index);
}


void
QVCacheLayer::DeleteFilter(QVGenericFilter* filter)
{
	if (RemoveFilter(filter))
		delete filter;
}


void
QVCacheLayer::DeleteAllFilters()
{
	QVRect<int32> kept = Frame();
	while (fFilters.CountItems() > 0) {
		QVGenericFilter* filter = fFilters.RemoveItem(0);
		_Unregister(filter);
		delete filter;
	}
	InvalidateLayer(kept, true, qv_origin_all_below());
}


void
QVCacheLayer::SetFilterParent(BLooper* looper)
{
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		if (fFilters.ItemAt(i) != nullptr)
			fFilters.ItemAt(i)->SetParent(looper);
	}
}


void
QVCacheLayer::SetMergeMethod(int32 mode, QVGenericFilter* filter)
{
	if (mode == kFilterMode) {
		if (filter == nullptr || fFilters.IndexOf(filter) >= 0)
			return;
		if (fMergeFilter != nullptr && fMergeFilter != filter) {
			_Unregister(fMergeFilter);
			delete fMergeFilter;
		}
		fMergeMode = mode;
		fMergeFilter = filter;
		filter->SetEnvelopOwner(int32(fOpacity->Owner()), ID());
		_Register(filter);
		fFiltersOn = true;
	} else
		fMergeMode = mode;
	InvalidateLayer(Frame(), true, qv_origin_all_below());
}


void
QVCacheLayer::SetGlobalAlpha(int32 opacity)
{
	fOpacity->SetValue(opacity);
	InvalidateLayer(Frame(), true, qv_origin_all_below());
	BroadcastMessage(InheritsFrom("QVUserLayer") ? uint32('lOPA')
		: uint32('oOPA'));
}


int32
QVCacheLayer::GetGlobalAlpha()
{
	if (fOpacity == nullptr || fOpacity->CountKeyFrames() <= 0)
		return 255;
	return fOpacity->Value();
}


void
QVCacheLayer::SetEnvelopsID(int32 owner)
{
	fOpacity->SetOwner(uint32(owner));
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		if (fFilters.ItemAt(i) != nullptr)
			fFilters.ItemAt(i)->SetEnvelopOwner(owner, ID());
	}
	if (fMergeFilter != nullptr)
		fMergeFilter->SetEnvelopOwner(owner, ID());
}


void
QVCacheLayer::SetFxEnabled(bool on)
{
	if (on == fFxEnabled)
		return;
	QVRect<int32> before = Frame();
	fFxEnabled = on;
	QVRect<int32> after = Frame();
	InvalidateLayer(qv_frame_union(before, after), true, nullptr);
}


bool
QVCacheLayer::SetFiltersOff(bool suspend)
{
	if (Parent() != nullptr)
		Parent()->SetFiltersOff(suspend);
	if (suspend && (fFiltersOn || IsEffectEnabled())) {
		QVRect<int32> kept = Frame();
		fFiltersOn = false;
		bool effects = QVEffectLayer::SetFiltersOff(suspend);
		if (effects || fFilters.CountItems() > 0 || fMergeMode == kFilterMode) {
			InvalidateLayer(kept, true, qv_origin_all_below());
			return true;
		}
	}
	return false;
}


bool
QVCacheLayer::SetFiltersOn()
{
	if (Parent() != nullptr)
		Parent()->SetFiltersOn();
	const bool wasOff = !fFiltersOn;
	const bool hasFilters = fFilters.CountItems() > 0 || fMergeMode == kFilterMode;
	bool effects = QVEffectLayer::SetFiltersOn();
	if (effects || (wasOff && hasFilters)) {
		QVRect<int32> kept = Frame();
		if (hasFilters)
			fFiltersOn = true;
		InvalidateLayer(kept, true, qv_origin_all_below());
		return true;
	}
	return false;
}


void
QVCacheLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	QVEnvelopManager* manager = EnvelopManager();
	switch (message->what) {
		case 'lOPA':
		{
			int32 opacity;
			if (message->FindInt32("opacity", &opacity))
				SetGlobalAlpha(opacity);
			break;
		}
		case 'lMRG':
		{
			int32 mode;
			if (!message->FindInt32("merge_method", &mode))
				break;
			if (mode != kFilterMode) {
				SetMergeMethod(mode, nullptr);
				break;
			}
			// The filter object comes from a panel of this program.
			void* filter = nullptr;
			if (!message->FindPointer("merge_filter", &filter)
				|| filter == nullptr) {
				break;
			}
			if (manager != nullptr)
				manager->SetAcceptRedraw(false, true);
			SetMergeMethod(kFilterMode, static_cast<QVGenericFilter*>(filter));
			if (manager != nullptr) {
				manager->SetAcceptRedraw(true, false);
				manager->ObjectModified(uint32(ID()));
			}
			break;
		}
		case 'lFLT':
		{
			void* filter = nullptr;
			if (!message->FindPointer("filter", &filter) || filter == nullptr)
				break;
			if (manager != nullptr)
				manager->SetAcceptRedraw(false, true);
			AddFilter(static_cast<QVGenericFilter*>(filter));
			if (manager != nullptr) {
				manager->SetAcceptRedraw(true, false);
				manager->ObjectModified(uint32(ID()));
			}
			break;
		}
		case 'lFxn':
			SetFxEnabled(true);
			break;
		case 'lFxf':
			SetFxEnabled(false);
			break;
		default:
			QVEffectLayer::MessageReceived(message);
			break;
	}
}
