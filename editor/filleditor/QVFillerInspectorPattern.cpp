/*
 * Shows a pattern's picture in a small well and edits its path, opacity and lock. The well holds
 * the one qv_pattern being edited; the inspector around it writes the slider and check box values
 * into that same object. A new picture comes by drop or from the open panel, and both end in
 * _TakeFiles, which loads the file and invokes the well's message. The inspector answers that
 * message by putting its own opacity and lock back into the pattern, then reports to its owner.
 */
#include "QVFillerInspectorPattern.h"

#include <cstring>
#include <string>

#include "Bitmap.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "QVBitmapRoster.h"
#include "QVCheckBox.h"
#include "QVColorSlider.h"
#include "QVGradientFiles.h"
#include "QVPattern.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"
#include "QVRasterFile.h"
#include "QVSharedBitmap.h"
#include "QVTitleGroup.h"
#include "Window.h"

// #pragma mark - QVPatternShow


const char* const QVPatternShow::kPanelTitle = "Open Pattern";


QVPatternShow::QVPatternShow()
	:
	QVControl(NULL, 0),
	fPicture(nullptr),
	fPanel(nullptr)
{
	SetUserMinSize(QVPoint<int32>(100, 100));
	SetUserMaxSize(QVPoint<int32>(100, 100));
	SetFrameType(QV_FRAME_FIELD);
	SetBubbleHelp("Click to choose a picture, or drop one here");
}


QVPatternShow::~QVPatternShow()
{
	delete fPanel;
	delete fPicture;
}


void
QVPatternShow::_CopyPattern(qv_pattern* pattern)
{
	// Just the path, opacity and lock are taken over; the caller must then load the picture that
	// belongs to the path.
	fPattern.SetPathName(pattern->GetPathNamePointer());
	fPattern.SetRealPatternAlpha(pattern->GetRealPatternAlpha());
	fPattern.SetLockedPosition(pattern->GetLockedPosition());
}


void
QVPatternShow::_Redraw()
{
	if (Container() != nullptr && Window() != nullptr && !IsHidden())
		RedrawSelf();
}


void
QVPatternShow::SetPattern(qv_pattern* pattern)
{
	if (pattern == nullptr)
		return;
	_CopyPattern(pattern);
	// The old picture goes before the lookup, so a path with no usable picture leaves the well
	// empty instead of showing the previous one.
	delete fPicture;
	fPicture = nullptr;
	const char* path = fPattern.GetPathNamePointer();
	QVSharedBitmap* shared = path != nullptr && qv_bitmaproster != nullptr
		? qv_bitmaproster->Bitmap(path) : nullptr;
	QVPattern* picture = shared != nullptr ? shared->Pattern() : nullptr;
	if (picture != nullptr && picture->Data() != nullptr
			&& picture->Width() > 0 && picture->Height() > 0) {
		fPicture = qv_bitmap_from_pixels(picture->Data(),
			picture->BytesPerRow(), picture->Width(), picture->Height());
	}
	_Redraw();
}


void
QVPatternShow::SetPatternDrop(qv_pattern* pattern)
{
	if (pattern == nullptr)
		return;
	_CopyPattern(pattern);
	delete fPicture;
	fPicture = nullptr;
	const char* path = fPattern.GetPathNamePointer();
	if (path != nullptr) {
		QVRasterFile file(path, false);
		// The raster is detached to outlive the local file object. After the well's bitmap is made
		// from it, it goes to the roster, or is deleted here when there is none.
		QVRaster* raster = file.DetachRaster();
		if (raster != nullptr) {
			fPicture = qv_bitmap_from_pixels(raster->Bits(),
				raster->BytesPerRow(), raster->Width(), raster->Height());
			if (qv_bitmaproster != nullptr)
				qv_bitmaproster->AddBitmap(raster, path);
			else
				delete raster;
		}
	}
	_Redraw();
}


bool
QVPatternShow::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	if (message == nullptr
			|| (message->what != 'DATA' && message->what != '_RRC'))
		return QVControl::MessageDropped(message, point);
	// The drop counts as handled even if no usable file was in it.
	_TakeFiles(message);
	return true;
}


void
QVPatternShow::_TakeFiles(BMessage* message)
{
	enum { kMaxFiles = 64 };
	std::string paths[kMaxFiles];
	int32 count = 0;
	qv_gradient_files::DroppedFiles(message, paths, &count, kMaxFiles);
	for (int32 i = 0; i < count; i++) {
		// A fresh pattern brings default opacity and lock, which overwrite those in the well. The
		// inspector restores them from its gadgets when it gets kDropped.
		qv_pattern fresh;
		fresh.SetPathName(paths[i].c_str());
		SetPatternDrop(&fresh);
		Invoke(NULL);
	}
}


bool
QVPatternShow::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	QVControl::MouseDown(point, buttons, clicks);
	// Runs in the window's thread with the window locked; the panel is a
	// window of its own and answers this gadget through its looper.
	if (Looper() == nullptr)
		return true;
	if (fPanel == nullptr) {
		BMessenger self(this);
		BMessage chosen(kPanelChosen);
		// Single selection, files only, and hidden rather than destroyed when done, so the same
		// panel can be shown again at the next click.
		fPanel = new BFilePanel(B_OPEN_PANEL, &self, nullptr, B_FILE_NODE,
			false, &chosen, nullptr, true, true);
		BWindow* window = fPanel->Window();
		if (window != nullptr && window->Lock()) {
			window->SetTitle(kPanelTitle);
			window->Unlock();
		}
	}
	fPanel->Show();
	return true;
}


void
QVPatternShow::MessageReceived(BMessage* message)
{
	if (message->what == kPanelChosen) {
		_TakeFiles(message);
		return;
	}
	QVControl::MessageReceived(message);
}


void
QVPatternShow::SetBitmap(BBitmap* bitmap)
{
	// While the well is off screen the bitmap is not taken and stays the caller's; past this test
	// the well owns it and frees it.
	if (Container() == nullptr || Window() == nullptr || IsHidden())
		return;
	const QVRect<int32> inner = CutFrame(Frame());
	// Draw passes fPicture itself, and without this comparison it would delete the picture it is
	// about to draw.
	if (bitmap != fPicture) {
		delete fPicture;
		fPicture = bitmap;
	}
	if (!Lock())
		return;
	if (fPicture != nullptr) {
		DrawBitmap(fPicture, QVRect<int32>(inner.left + 2, inner.top + 2,
			inner.right - 2, inner.bottom - 2));
	}
	Unlock();
}


void
QVPatternShow::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	SetBitmap(fPicture);
}


// #pragma mark - QVFillerInspectorPattern


QVFillerInspectorPattern::QVFillerInspectorPattern()
	:
	QVControl(NULL, 0)
{
	QVControl* holder = new QVControl(NULL, 0);
	QVTitleGroup* title = new QVTitleGroup(NULL, 0);
	title->SetLabel("Preview", false);
	fWell = new QVPatternShow();
	fWell->SetMessage(kDropped);
	fWell->SetTarget(this, nullptr);
	title->AddChild(fWell, nullptr);
	holder->AddChild(title, nullptr);
	AddChild(holder, nullptr);

	fAlpha = new QVAlphaColorSlider();
	fAlpha->SetValue(1.0f);
	// The slider fades from opaque to fully transparent black. The colours are set before
	// UpdateBitmap.
	fAlpha->SetFadingColors(qv_color(0, 0, 0, 255), qv_color(0, 0, 0, 0));
	fAlpha->UpdateBitmap();
	fAlpha->SetMessage(kAlpha);
	fAlpha->SetTarget(this, nullptr);
	AddChild(fAlpha, nullptr);

	QVControl* row = new QVControl(NULL, 0);
	row->AddChild(new QVControl(NULL, 0), nullptr);
	fLock = new QVCheckBox(NULL, 0);
	fLock->SetLabel("Lock pattern", false);
	fLock->SetMessage(kLock);
	fLock->SetTarget(this, nullptr);
	row->AddChild(fLock, nullptr);
	row->AddChild(new QVControl(NULL, 0), nullptr);
	AddChild(row, nullptr);
	SetOrientation(1);
}


QVFillerInspectorPattern::~QVFillerInspectorPattern()
{
}


void
QVFillerInspectorPattern::SetPattern(qv_pattern* pattern)
{
	if (pattern == nullptr)
		return;
	// This goes by way of the roster and does not read the file, unlike a drop.
	fWell->SetPattern(pattern);
	fAlpha->SetValue(pattern->GetRealPatternAlpha());
	fLock->SetValue(pattern->GetLockedPosition());
}


void
QVFillerInspectorPattern::MessageReceived(BMessage* message)
{
	// This is the well's own pattern, edited in place, so Pattern() shows the new values by the
	// time Invoke runs.
	qv_pattern* pattern = fWell->GetPattern();
	switch (message->what) {
		case kDropped:
			pattern->SetRealPatternAlpha(fAlpha->Value());
			pattern->SetLockedPosition(fLock->Value());
			Invoke(NULL);
			break;
		case kAlpha:
			pattern->SetRealPatternAlpha(fAlpha->Value());
			Invoke(NULL);
			break;
		case kLock:
			pattern->SetLockedPosition(fLock->Value());
			Invoke(NULL);
			break;
		default:
			QVControl::MessageReceived(message);
	}
}
