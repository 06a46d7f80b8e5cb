// The filter panel and its preview, update, cancel and apply threads.
#include "QVFilterPanel.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "BackgroundWork.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVButton.h"
#include "QVCacheLayer.h"
#include "QVEffectPanel.h"
#include "QVGenericFilter.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVProgressBar.h"
#include "QVRootServices.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "QVUserLayer.h"
#include "QVVandoralFilter.h"
#include "QVViewerLayer.h"

namespace {

enum : uint32 {
	kReady = 'redy',
	kUpdate = 'updt',
	kProgress = 'pinc',
	kApply = 'aply',
	kCancel = 'cncl',
	// From the panel's threads to its window.
	kButtons = 'fpBt'
};

const int32 kFilterMergeMode = 19;


QVViewerLayer*
viewer_of(QVLayer* target)
{
	return target != nullptr ? dynamic_cast<QVViewerLayer*>(target->TopParent())
		: nullptr;
}


void
name_thread(const char* name)
{
	pthread_setname_np(pthread_self(), name);
}


void
join(std::thread& thread)
{
	if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
		thread.join();
}


// Starts one of the panel's threads, counted as the program's work from the
// message that starts it until it has posted its last message: whatever
// waits for the program to be idle (a settled screen, a test's next step)
// waits for the preview to reach the layer and its progress to be shown,
// not only for the panel's window.
template <typename Body>
std::thread
counted_thread(Body body)
{
	auto work = std::make_shared<BackgroundWork>();
	return std::thread([body, work] { body(); });
}


// The undo step of an applied filter: Undo takes the filter off the layer
// or the object again (and gives back the merge method and merge filter it
// had, and the object its place outside the cache layer made for the
// filter); Redo puts a copy of the applied filter back. The step keeps
// copies of the filters, never the layer's own.
class FilterUndo : public QVUndoModify {
public:
	FilterUndo(QVLayer* target, bool object, bool merge, QVGenericFilter* filter,
		int32 index, int32 oldMergeMethod, QVGenericFilter* oldMergeFilter,
		int32 madeHolderID)
		:
		fTarget(target),
		fObject(object),
		fMerge(merge),
		fFilter(filter),
		fIndex(index),
		fOldMergeMethod(oldMergeMethod),
		fOldMergeFilter(oldMergeFilter),
		fMadeHolderID(madeHolderID),
		fName(filter->Name() != nullptr ? filter->Name() : "Filter")
	{
	}

	~FilterUndo() override
	{
		delete fFilter;
		delete fOldMergeFilter;
	}

	const char* Name() override { return fName.c_str(); }

	void Undo() override
	{
		QVUndoFrame frame(this, false, false);
		if (!frame.Valid())
			return;
		if (fMerge) {
			QVMessage message(fObject ? 'oMRG' : 'lMRG');
			message.AddInt32("merge_method", fOldMergeMethod);
			if (fOldMergeMethod == kFilterMergeMode && fOldMergeFilter != nullptr)
				message.AddPointer("merge_filter", fOldMergeFilter->Duplicate());
			frame.Root()->SendMessage(fTarget, &message);
		} else {
			QVCacheLayer* holder = dynamic_cast<QVCacheLayer*>(
				fObject ? fTarget->Parent() : fTarget);
			if (holder != nullptr && fIndex >= 0 && fIndex < holder->CountFilters())
				holder->DeleteFilter(fIndex);
		}
		if (fMadeHolderID >= 0)
			static_cast<QVObjectLayer*>(fTarget)->LeaveDedicatedParent();
		frame.Root()->InvalidateLayer(fTarget->Frame(), true, fTarget);
	}

	void Redo() override
	{
		QVUndoFrame frame(this, false, false);
		if (!frame.Valid())
			return;
		QVMessage message(uint32(0));
		if (fMerge) {
			message.what = fObject ? 'oMRG' : 'lMRG';
			message.AddInt32("merge_method", kFilterMergeMode);
			message.AddPointer("merge_filter", fFilter->Duplicate());
		} else {
			message.what = fObject ? 'oFLT' : 'lFLT';
			message.AddPointer("filter", fFilter->Duplicate());
		}
		// The object's cache layer comes back as it was, identifier and all.
		if (fMadeHolderID >= 0)
			message.AddInt32("holder_id", fMadeHolderID);
		frame.Root()->SendMessage(fTarget, &message);
		frame.Root()->InvalidateLayer(fTarget->Frame(), true, fTarget);
	}

private:
	QVLayer* fTarget;
	bool fObject;
	bool fMerge;
	QVGenericFilter* fFilter;
	int32 fIndex;				// in the chain, when not a merge filter
	int32 fOldMergeMethod;
	QVGenericFilter* fOldMergeFilter;
	// The cache layer that the filter panel made for the object, -1 for
	// none.
	int32 fMadeHolderID;
	std::string fName;
};

}	// namespace


QVFilterPanel::QVFilterPanel(QVGenericFilter* filter, QVObjectLayer* object,
	bool merge)
	:
	QVGenericPanel(0, QV_PANEL_LEFT, filter->Name(), qv_window_feel(0), false,
		false, false, 0, true),
	fFilter(filter),
	fObject(true),
	fMerge(merge)
{
	_Init(object);
}


QVFilterPanel::QVFilterPanel(QVGenericFilter* filter, QVUserLayer* layer,
	bool merge)
	:
	QVGenericPanel(0, QV_PANEL_LEFT, filter->Name(), qv_window_feel(0), false,
		false, false, 255, true),
	fFilter(filter),
	fObject(false),
	fMerge(merge)
{
	_Init(layer);
}


QVFilterPanel::~QVFilterPanel()
{
	// The end thread joins the others itself: it is joined first, so that
	// no thread is joined from two threads at once.
	join(fEndThread);
	join(fFirstPreviewThread);
	join(fUpdateThread);
	if (fDocument != nullptr)
		fDocument->RemoveDependentWindow(this);
	PanelSaveSettings("Filter");
	if (fOptionControl != nullptr && fContent != nullptr)
		fContent->RemoveChild(fOptionControl);
	// A filter never handed over is still the panel's; the copy of the old
	// merge filter is the panel's unless a cancel gave it back.
	if (!fHandedOver)
		delete fFilter;
	delete fOldMergeFilter;
}


void
QVFilterPanel::_Init(QVLayer* target)
{
	fRoot = target->TopParent();
	QVViewerLayer* viewer = dynamic_cast<QVViewerLayer*>(fRoot);
	fDocument = viewer != nullptr
		? dynamic_cast<QVLayerDocument*>(viewer->Document()) : nullptr;
	if (fDocument != nullptr)
		fDocument->AddDependentWindow(this);
	fTargetID = target->ID();
	fOldMergeMethod = 0;
	fOldMergeFilter = nullptr;
	fOptionControl = nullptr;
	fContent = nullptr;
	fProgressBar = nullptr;
	fStatusText = nullptr;
	fApplyButton = nullptr;
	fCancelButton = nullptr;
	fUpdateRunning = false;
	fUpdateAgain = false;
	fCancelling = false;
	fEnded = false;
	fRestoreOnQuit = true;
	fHandedOver = false;
	fMadeHolder = false;
	fUpdatesDone = 0;
	if (fMerge) {
		QVGenericFilter* current = nullptr;
		if (fObject) {
			QVObjectLayer* object = static_cast<QVObjectLayer*>(target);
			fOldMergeMethod = object->MergeMethod();
			if (object->DedicatedParent() != nullptr)
				current = object->DedicatedParent()->GetMergeFilter();
		} else {
			QVCacheLayer* layer = static_cast<QVCacheLayer*>(target);
			fOldMergeMethod = layer->GetMergeMethod();
			current = layer->GetMergeFilter();
		}
		if (fOldMergeMethod == kFilterMergeMode && current != nullptr)
			fOldMergeFilter = current->Duplicate();
	}
	_InitUI();
}


void
QVFilterPanel::_InitUI()
{
	fContent = new QVControl(nullptr, 0);
	fContent->SetOrientation(1);
	fContent->SetBorder(QVRect<int32>(3, 3, 3, 3));
	if (strcmp(fFilter->ParentClassName(), "QVVandoralFilter") == 0) {
		fOptionControl
			= static_cast<QVVandoralFilter*>(fFilter)->CreateOptionQVControl();
		if (fOptionControl != nullptr)
			fContent->AddChild(fOptionControl, nullptr);
	}
	fContent->AddChild(new QVSeparator(nullptr, 0), nullptr);
	fStatusText = new QVStatusText(nullptr, 0);
	fStatusText->SetFrameType(0);
	fStatusText->SetLabel("Filters progress:", false);
	fContent->AddChild(fStatusText, nullptr);
	fProgressBar = new QVProgressBar(nullptr, 0);
	fContent->AddChild(fProgressBar, nullptr);
	QVControl* row = new QVControl(nullptr, 0);
	fApplyButton = new QVButton(nullptr, 0);
	fApplyButton->SetLabel("Apply", false);
	fApplyButton->SetMessage(kApply);
	fApplyButton->SetTarget(this, nullptr);
	row->AddChild(fApplyButton, nullptr);
	fCancelButton = new QVButton(nullptr, 0);
	fCancelButton->SetLabel("Cancel", false);
	fCancelButton->SetMessage(kCancel);
	fCancelButton->SetTarget(this, nullptr);
	row->AddChild(fCancelButton, nullptr);
	fContent->AddChild(row, nullptr);
	SetContentControl(fContent);

	CenterOnScreen();
	PanelLoadSettings("Filter");
	Show();
	PostMessage(kReady);
}


void
QVFilterPanel::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kReady:
			fProgressBar->SetMaxValue(100);
			fProgressBar->SetValue(0);
			fFirstPreviewThread = counted_thread([this] { _FirstPreview(); });
			break;
		case kUpdate:
		{
			BMessageQueue* queue = MessageQueue();
			if ((queue != nullptr && queue->FindMessage(kUpdate, 0) != nullptr)
				|| fCancelling) {
				break;
			}
			if (fUpdateRunning) {
				// The running update starts one more when it ends.
				fUpdateAgain = true;
				break;
			}
			_StartUpdate();
			break;
		}
		case kProgress:
		{
			float value = 0;
			if (message->FindFloat("value", &value) == B_OK)
				fProgressBar->SetValue(value);
			break;
		}
		case kButtons:
		{
			bool enabled = true;
			if (message->FindBool("enabled", &enabled) == B_OK) {
				fApplyButton->SetEnabled(enabled, true);
				fCancelButton->SetEnabled(enabled, true);
			}
			break;
		}
		case kApply:
			if (fCancelling)
				break;
			// Nothing more is previewed; the end thread waits for the
			// previews without holding this window.
			fCancelling = true;
			SetButtonsEnabled(false);
			fStatusText->SetLabel("Applying\xE2\x80\xA6", true);
			join(fEndThread);
			fEndThread = counted_thread([this] { _Finish(); });
			break;
		case kCancel:
			_StartCancel();
			break;
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


bool
QVFilterPanel::QuitRequested()
{
	// An apply or a cancel under way asks for the quit itself once the
	// layer is as it must stay: a request before then (the close box, the
	// opener) would take the window away while the layer still shows the
	// preview that the cancel is taking off.
	if (fCancelling)
		return fEnded;
	// Without its target the panel has nothing to restore; the destructor
	// still waits for the previews.
	if (fRestoreOnQuit && viewer_of(_Target()) != nullptr) {
		_StartCancel();
		return false;
	}
	return true;
}


void
QVFilterPanel::SetButtonsEnabled(bool enabled)
{
	if (!Lock())
		return;
	fApplyButton->SetEnabled(enabled, true);
	fCancelButton->SetEnabled(enabled, true);
	Unlock();
}


QVLayer*
QVFilterPanel::_Target()
{
	return qv_find_layer(fRoot, fTargetID);
}


QVCacheLayer*
QVFilterPanel::_Holder(QVLayer* target)
{
	if (target == nullptr)
		return nullptr;
	if (fObject)
		return dynamic_cast<QVCacheLayer*>(target->Parent());
	return dynamic_cast<QVCacheLayer*>(target);
}


void
QVFilterPanel::_StartUpdate()
{
	join(fUpdateThread);
	fUpdateRunning = true;
	fUpdateThread = counted_thread([this] { _Update(); });
}


void
QVFilterPanel::_StartCancel()
{
	if (fCancelling)
		return;
	fCancelling = true;
	SetButtonsEnabled(false);
	fStatusText->SetLabel("Back to old image\xE2\x80\xA6", true);
	fRestoreOnQuit = false;
	// The option gadget leaves the window before its filter may go; the
	// filter keeps it from then on.
	if (fOptionControl != nullptr) {
		fContent->RemoveChild(fOptionControl);
		fOptionControl = nullptr;
		fContent->ResetLayout(true, true);
	}
	join(fEndThread);
	fEndThread = counted_thread([this] { _Cancel(); });
}


void
QVFilterPanel::_FirstPreview()
{
	name_thread("Filter thread");
	QVLayer* target = _Target();
	QVViewerLayer* viewer = viewer_of(target);
	if (viewer == nullptr || !viewer->LockHirarchy())
		return;
	viewer->BeginInvalidate();
	QVMessage message(uint32(0));
	if (fMerge) {
		message.what = fObject ? 'oMRG' : 'lMRG';
		message.AddInt32("merge_method", kFilterMergeMode);
		message.AddPointer("merge_filter", fFilter);
	} else {
		message.what = fObject ? 'oFLT' : 'lFLT';
		message.AddPointer("filter", fFilter);
	}
	QVLayerDocument* document
		= dynamic_cast<QVLayerDocument*>(viewer->Document());
	// An object without a cache layer of its own gets one to hold the
	// filter; a cancel takes it away again.
	fMadeHolder = fObject
		&& static_cast<QVObjectLayer*>(target)->DedicatedParent() == nullptr;
	bool delivered = document != nullptr
		&& document->SendMessage(target, &message);
	QVCacheLayer* holder = _Holder(target);
	if (delivered && holder != nullptr) {
		bool found = fMerge && holder->GetMergeFilter() == fFilter;
		for (int32 i = 0; !fMerge && i < holder->CountFilters(); i++)
			found = found || holder->FilterAt(i) == fFilter;
		delivered = found;
	}
	if (delivered) {
		fHandedOver = true;
		holder->SetFilterParent(this);
		fFilter->SetParent(this);
	}
	_PostProgress(0);
	viewer->EndInvalidate();
	viewer->UnlockHirarchy();
	_PostProgress(100);
}


void
QVFilterPanel::_Update()
{
	name_thread("Update thread");
	for (;;) {
		_PostButtons(false);
		QVLayer* target = _Target();
		QVViewerLayer* viewer = viewer_of(target);
		if (viewer != nullptr && viewer->LockHirarchy()) {
			viewer->BeginInvalidate();
			target->InvalidateLayer(target->Frame(), true, nullptr);
			_PostProgress(0);
			viewer->EndInvalidate();
			viewer->UnlockHirarchy();
			_PostProgress(100);
		}
		fUpdatesDone++;
		_PostButtons(true);
		// Requests that came during this update make exactly one more.
		if (!fUpdateAgain.exchange(false) || fCancelling)
			break;
	}
	fUpdateRunning = false;
}


void
QVFilterPanel::_Cancel()
{
	name_thread("Filter thread");
	join(fFirstPreviewThread);
	join(fUpdateThread);
	QVLayer* target = _Target();
	QVViewerLayer* viewer = viewer_of(target);
	if (viewer != nullptr && viewer->LockHirarchy()) {
		viewer->BeginInvalidate();
		QVCacheLayer* holder = _Holder(target);
		if (fMerge) {
			QVMessage message(fObject ? 'oMRG' : 'lMRG');
			message.AddInt32("merge_method", fOldMergeMethod);
			if (fOldMergeMethod == kFilterMergeMode && fOldMergeFilter != nullptr) {
				message.AddPointer("merge_filter", fOldMergeFilter);
			}
			// The layer deletes this panel's filter when it takes back an
			// old merge filter.
			if (fHandedOver)
				fFilter->SetParent(nullptr);
			QVLayerDocument* document
				= dynamic_cast<QVLayerDocument*>(viewer->Document());
			if (document != nullptr && document->SendMessage(target, &message)
				&& holder != nullptr && fOldMergeFilter != nullptr
				&& holder->GetMergeFilter() == fOldMergeFilter) {
				// The layer owns the old filter again.
				fOldMergeFilter = nullptr;
				fFilter = nullptr;
			}
		} else if (holder != nullptr && fHandedOver) {
			holder->DeleteFilter(fFilter);
			fFilter = nullptr;
		}
		// The object leaves the cache layer that the preview made for it,
		// so that the document is the one it was before the panel opened.
		if (fMadeHolder && static_cast<QVObjectLayer*>(target)
				->LeaveDedicatedParent()) {
			holder = nullptr;
		}
		_PostProgress(0);
		viewer->EndInvalidate();
		viewer->UnlockHirarchy();
		_PostProgress(100);
		if (holder != nullptr)
			holder->SetFilterParent(nullptr);
	}
	fEnded = true;
	PostMessage(B_QUIT_REQUESTED);
}


void
QVFilterPanel::_Finish()
{
	name_thread("Filter thread");
	join(fFirstPreviewThread);
	join(fUpdateThread);
	QVLayer* target = _Target();
	QVViewerLayer* viewer = viewer_of(target);
	FilterUndo* step = nullptr;
	if (viewer != nullptr && viewer->LockHirarchy()) {
		QVCacheLayer* holder = _Holder(target);
		if (holder != nullptr)
			holder->SetFilterParent(nullptr);
		if (fHandedOver) {
			fFilter->SetParent(nullptr);
			int32 index = -1;
			for (int32 i = 0; !fMerge && holder != nullptr
					&& i < holder->CountFilters(); i++) {
				if (holder->FilterAt(i) == fFilter)
					index = i;
			}
			step = new FilterUndo(target, fObject, fMerge, fFilter->Duplicate(),
				index, fOldMergeMethod, fOldMergeFilter,
				fMadeHolder && holder != nullptr ? int32(holder->ID()) : -1);
			fOldMergeFilter = nullptr;
		}
		viewer->UnlockHirarchy();
	}
	// Recorded outside the layer-tree lock: an undo takes the undo lock
	// before that one.
	if (step != nullptr)
		viewer->AddUndoItem(step, true);
	fRestoreOnQuit = false;
	fEnded = true;
	PostMessage(B_QUIT_REQUESTED);
}


void
QVFilterPanel::_PostProgress(float value)
{
	BMessage message(kProgress);
	message.AddFloat("value", value);
	PostMessage(&message);
}


void
QVFilterPanel::_PostButtons(bool enabled)
{
	BMessage message(kButtons);
	message.AddBool("enabled", enabled);
	PostMessage(&message);
}
