// The user layer: its name, its per-view selection and visibility, its
// archive and the layer panel's commands.
#include "QVUserLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVMessage.h"

namespace {

// Accepts -1 for all views and 0 to 7 for a single one; 8 or -2 is refused. Callers test this
// before touching the per-view arrays.
bool
valid_view(int32 view)
{
	return view == kQVAllViews || (view >= 0 && view < kQVViewCount);
}

}	// namespace


QVUserLayer::QVUserLayer(int32 id, const char* name)
	:
	QVCacheLayer(id, name),
	fGroups(nullptr, 16)
{
	_Init(name);
}


QVUserLayer::QVUserLayer(QVMessage* archive)
	:
	QVCacheLayer(archive),
	fGroups(nullptr, 16)
{
	// Sets the defaults before reading, so a null archive or a missing item leaves the layer
	// unnamed, unselected and visible.
	_Init(nullptr);
	if (archive == nullptr)
		return;
	const char* name = nullptr;
	if (archive->FindString("QVUL:name", &name))
		fName = strdup(name);
	archive->FindInt32("QVUL:CopyNumber", &fCopyNumber);
	for (int32 view = 0; view < kQVViewCount; view++) {
		archive->FindBool("QVUL:selected", view, &fSelected[view]);
		archive->FindBool("QVUL:hidden", view, &fHiddenIn[view]);
	}
}


// For constructors only: it overwrites fName without freeing it.
void
QVUserLayer::_Init(const char* name)
{
	for (int32 view = 0; view < kQVViewCount; view++) {
		fSelected[view] = false;
		fHiddenIn[view] = false;
	}
	fName = name != nullptr ? strdup(name) : nullptr;
	fCopyNumber = 0;
}


QVUserLayer::~QVUserLayer()
{
	free(fName);
}


bool
QVUserLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVUserLayer") == 0)
		return true;
	return QVCacheLayer::InheritsFrom(className);
}


void
QVUserLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVCacheLayer::Archive(archive, deep);
	// Comes after the base class's part, so that the name left under "Class" is this one.
	archive->ReplaceString("Class", "QVUserLayer");
	if (fName != nullptr)
		archive->AddString("QVUL:name", fName);
	archive->AddInt32("QVUL:CopyNumber", fCopyNumber);
	// The position of each bool is its view number; the archive constructor reads them back by the
	// same index.
	for (int32 view = 0; view < kQVViewCount; view++)
		archive->AddBool("QVUL:selected", fSelected[view]);
	for (int32 view = 0; view < kQVViewCount; view++)
		archive->AddBool("QVUL:hidden", fHiddenIn[view]);
}


// The substitute text is never stored: Archive writes no name while fName is null.
const char*
QVUserLayer::Name() const
{
	return fName != nullptr ? fName : "Unnamed";
}


void
QVUserLayer::SetName(const char* name)
{
	if (name == nullptr)
		return;
	// Copied before the old name is freed. A failed copy then keeps the old name, and the argument
	// may be the pointer that Name() returned.
	char* copy = strdup(name);
	if (copy == nullptr)
		return;
	free(fName);
	fName = copy;
	// The copy number belonged to the old name, so a renamed layer starts without a copy suffix.
	fCopyNumber = 0;
	QVMessage notice('lREN');
	notice.AddPointer("Layer", this);
	BroadcastMessage(&notice);
}


void
QVUserLayer::GetFullName(char* buffer, size_t size) const
{
	qv_copy_name(buffer, size, Name(), fCopyNumber);
}


// A single view is expected: kQVAllViews is out of range here and gives false.
bool
QVUserLayer::IsUserLayerSelected(int32 view)
{
	return view >= 0 && view < kQVViewCount && fSelected[view];
}


bool
QVUserLayer::IsUserLayerHidden(int32 view)
{
	return view >= 0 && view < kQVViewCount && fHiddenIn[view];
}


// Tests the view given by ViewerID(); an ID outside 0 to 7 counts as not hidden.
bool
QVUserLayer::_HiddenHere()
{
	return IsUserLayerHidden(ViewerID());
}


bool
QVUserLayer::IsHidden()
{
	return QVLayer::IsHidden() || _HiddenHere();
}


// Selecting a hidden layer also shows it, while deselecting leaves visibility alone. With all
// views selected and the layer hidden in 2 and 5, ShowUserLayer runs twice and sends two notices.
void
QVUserLayer::SelectUserLayer(bool select, int32 view)
{
	if (!valid_view(view))
		return;
	for (int32 v = 0; v < kQVViewCount; v++) {
		if (view != kQVAllViews && v != view)
			continue;
		fSelected[v] = select;
		if (select && IsUserLayerHidden(v))
			ShowUserLayer(v);
	}
}


void
QVUserLayer::HideUserLayer(int32 view)
{
	if (!valid_view(view))
		return;
	for (int32 v = 0; v < kQVViewCount; v++) {
		if (view == kQVAllViews || v == view)
			fHiddenIn[v] = true;
	}
	QVMessage notice('lHID');
	notice.AddPointer("Layer", this);
	BroadcastMessage(&notice);
	// The own InvalidateLayer would drop the request now that the layer is
	// hidden.
	QVCacheLayer::InvalidateLayer(Frame(), view == kQVAllViews,
		qv_origin_all_below());
}


void
QVUserLayer::ShowUserLayer(int32 view)
{
	if (!valid_view(view))
		return;
	for (int32 v = 0; v < kQVViewCount; v++) {
		if (view == kQVAllViews || v == view)
			fHiddenIn[v] = false;
	}
	QVMessage notice('lSHW');
	notice.AddPointer("Layer", this);
	BroadcastMessage(&notice);
	// The flags must be cleared by now, or the hidden test in InvalidateLayer could drop this
	// request.
	InvalidateLayer(Frame(), view == kQVAllViews, qv_origin_all_below());
}


void
QVUserLayer::InvalidateLayer(QVRect<int32> area, bool allViews,
	QVLayer* origin)
{
	// A request for all views passes even when the layer is hidden here, since another view may
	// still show it.
	if (!allViews && _HiddenHere())
		return;
	QVCacheLayer::InvalidateLayer(area, allViews,
		origin != nullptr ? origin : this);
}


void
QVUserLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (_HiddenHere())
		return;
	QVCacheLayer::ComposeLayer(target, rect);
}


// A layer hidden in this view draws nothing, so it must not claim to cover what lies below.
bool
QVUserLayer::ComposesOpaque(QVRect<int32> rect)
{
	return !_HiddenHere() && QVCacheLayer::ComposesOpaque(rect);
}


bool
QVUserLayer::SkipComposition(QVBitmap* target, QVRect<int32> rect)
{
	// Hidden in this view, it composes nothing at all.
	return _HiddenHere() || QVCacheLayer::SkipComposition(target, rect);
}


// Calls the base class directly to get past the hidden test in ComposeLayer.
void
QVUserLayer::ForceComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	QVCacheLayer::ComposeLayer(target, rect);
}


bool
QVUserLayer::SetFiltersOff(bool suspend)
{
	// The end of the suspension chain: nothing above a user layer filters.
	if (!FiltersOn() && !IsEffectEnabled())
		return false;
	// Read before the flag and effects change, so the area redrawn is the frame as it was until
	// then.
	QVRect<int32> kept = Frame();
	_SetFiltersFlag(false);
	bool effects = QVEffectLayer::SetFiltersOff(suspend);
	bool filtering = CountFilters() > 0 || GetMergeMethod() == QV_BITMAP_FILTER;
	// True means that something visible changed. Without effects, filters or the filter merge
	// method there is nothing to redraw.
	if (effects || filtering) {
		InvalidateLayer(kept, true, nullptr);
		return true;
	}
	return false;
}


bool
QVUserLayer::SetFiltersOn()
{
	bool effects = QVEffectLayer::SetFiltersOn();
	bool filtering = CountFilters() > 0 || GetMergeMethod() == QV_BITMAP_FILTER;
	if (!effects && !filtering)
		return false;
	QVRect<int32> kept = Frame();
	_SetFiltersFlag(true);
	InvalidateLayer(kept, true, nullptr);
	return true;
}


void
QVUserLayer::MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits)
{
	if (!_HiddenHere())
		QVLayer::MousePoint(point, hits);
}


void
QVUserLayer::MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits)
{
	if (_HiddenHere())
		return;
	// Only the children are asked; the layer does not add itself to the hits.
	for (int32 i = 0; i < CountChildren(); i++)
		ChildAt(i)->MouseRectangle(rect, hits);
}


// Copies by a round trip through a shallow archive, so the new layer takes over name, copy number
// and per-view flags. The group list is not archived and starts empty. The caller receives a newly
// allocated layer.
QVLayer*
QVUserLayer::Replicate()
{
	QVMessage archive(uint32(0));
	Archive(&archive, false);
	return new QVUserLayer(&archive);
}


void
QVUserLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'lSHW':
		case 'lHID':
		{
			// Stays at all views when the message names no viewer.
			int32 view = kQVAllViews;
			message->FindInt32("viewer", &view);
			if (message->what == 'lSHW')
				ShowUserLayer(view);
			else
				HideUserLayer(view);
			break;
		}
		case 'sNAM':
		{
			const char* name = nullptr;
			if (message->FindString("name", &name))
				SetName(name);
			break;
		}
		// Swallowed on purpose of this case: the base class does not get to see these two.
		case 'lLNK':
		case 'lULK':
			break;
		default:
			QVCacheLayer::MessageReceived(message);
			break;
	}
}


void
QVUserLayer::AddGroup(QVGroupLayer* group)
{
	if (group != nullptr)
		fGroups.AddItem(group);
}


void
QVUserLayer::RemoveGroup(QVGroupLayer* group)
{
	// A group that is not listed is ignored; otherwise one entry is removed and the group itself
	// is left alone.
	int32 index = fGroups.IndexOf(group);
	if (index >= 0)
		fGroups.RemoveItem(index);
}
