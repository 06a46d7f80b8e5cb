// The splash screen and about box window, and the picture view with its
// status and version lines.
#include "QVSplashWindow.h"

#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Application.h"
#include "Font.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVScreen.h"
#include "QVVellumix.h"
#include "Region.h"
#include "QVDocumentWindow.h"
#include "SplashScrollView.h"

namespace {

// Draws the splash picture with a status and a version line, and as an about box adds the credits
// panel. A thread of the view reads the picture, parks it in fPending and posts its pointer to the
// window, whose thread takes it over once and redraws. Status texts come in through SetStatus,
// which holds the window's lock while the view erases the old line and draws the new one. The
// loading thread hands over through fPending and does not touch fPicture.
const uint32 kPictureReady = 'stra';
const uint32 kRedraw = 'anim';

QVSplashWindow::StatusObserver sStatusObserver;

// A given folder wins, even an empty one. Without a QVVellumix that knows its path the result is
// empty, which leaves the picture's path relative to the current folder.
std::string
app_folder(const char* given)
{
	if (given != nullptr)
		return given;
	if (QVVellumix* app = dynamic_cast<QVVellumix*>(be_app)) {
		if (app->AppPath()[0] != '\0')
			return app->AppPath();
	}
	return std::string();
}

} // namespace


QVSplashWindow*
vellumix_splash_window()
{
	return dynamic_cast<QVSplashWindow*>(qv_splash_screen);
}


SplashScreenView::SplashScreenView(BRect frame, bool lowerPriority,
	const std::string& picturePath)
	:
	BView(frame, "", B_FOLLOW_NONE, B_WILL_DRAW),
	fErasing(false),
	fPicture(nullptr),
	fPending(nullptr),
	fPicturePath(picturePath),
	fVersionHalfWidth(0),
	fPlayThread(-1),
	fLowerPriority(lowerPriority),
	fThreadRunning(false)
{
	SetLowColor(0, 0, 0, 255);
	// The system paints no background, so nothing flashes before a redraw; _DrawRaster covers the
	// whole rectangle itself.
	SetViewColor(B_TRANSPARENT_32_BIT);
	fVersion = std::string("Vandoral Vellumix 1.0: ") + __DATE__ + " "
		+ __TIME__;
	SetFont(be_plain_font);
	be_plain_font->GetHeight(&fFontHeight);
	fVersionHalfWidth = int32(StringWidth(fVersion.c_str())) / 2;
	fStatus[0] = '\0';
}


SplashScreenView::~SplashScreenView()
{
	// The thread uses this view and stores into fPending, so it has to end before either raster is
	// freed.
	StopThread();
	delete fPicture;
	delete fPending.exchange(nullptr);
}


// The exchange succeeds only while fPending still holds this very pointer. A second message with
// the same pointer finds null there and changes nothing, so the raster gets one owner.
void
SplashScreenView::TakePicture(QVRaster* picture)
{
	QVRaster* expected = picture;
	if (picture != nullptr && fPending.compare_exchange_strong(expected,
			nullptr))
		SetSingle(picture);
}


void
SplashScreenView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (fThreadRunning)
		return;
	// Started here and not in the constructor, because _PlayThread needs Window(), which is null
	// until the view is attached.
	fPlayThread = spawn_thread(&SplashScreenView::ThreadWrapper, "PlayTread",
		B_NORMAL_PRIORITY, this);
	if (fPlayThread >= 0 && resume_thread(fPlayThread) == B_OK)
		fThreadRunning = true;
}


int32
SplashScreenView::ThreadWrapper(void* view)
{
	if (view == nullptr)
		return -1;
	return static_cast<SplashScreenView*>(view)->_PlayThread();
}


int32
SplashScreenView::_PlayThread()
{
	BWindow* window = Window();
	if (window == nullptr)
		return -1;
	// The splash reads its picture one step lower, 10 becoming 9, which leaves the processor to
	// the start-up work. The about box keeps normal priority.
	if (fLowerPriority) {
		thread_info info;
		if (get_thread_info(find_thread(nullptr), &info) == B_OK)
			set_thread_priority(find_thread(nullptr), info.priority - 1);
	}
	QVRasterFile file(fPicturePath.c_str(), true);
	QVRaster* picture = file.DetachRaster();
	if (picture == nullptr)
		return 0;
	// The picture waits here until the window takes it over; one the
	// window never took goes with the view.
	fPending.store(picture);
	BMessage ready(kPictureReady);
	ready.AddPointer("singleraster", picture);
	// The queue keeps its order, so the redraw finds the picture already taken over.
	if (window->PostMessage(&ready) == B_OK)
		window->PostMessage(kRedraw);
	return 0;
}


void
SplashScreenView::StopThread()
{
	if (!fThreadRunning)
		return;
	status_t result;
	wait_for_thread(fPlayThread, &result);
	fThreadRunning = false;
}


void
SplashScreenView::SetSingle(QVRaster* picture)
{
	// Setting the same raster again must not free the one being kept.
	if (picture == fPicture)
		return;
	delete fPicture;
	fPicture = picture;
}


void
SplashScreenView::SetStatusText(const char* text)
{
	// The erasing comes first because its rectangle is measured from the old text, which
	// CopyStatus then overwrites.
	fErasing = true;
	_UpdateStatus();
	QVSplashWindow::CopyStatus(fStatus, sizeof(fStatus), text);
	fErasing = false;
	_UpdateStatus();
}


void
SplashScreenView::Draw(BRect update)
{
	_DrawRaster(update);
	_DrawStatus();
	_DrawInfo();
}


void
SplashScreenView::_UpdateStatus()
{
	if (!fErasing) {
		_DrawStatus();
		return;
	}
	const BRect bounds = Bounds();
	const float width = std::ceil(StringWidth(fStatus));
	const float line = fFontHeight.ascent + fFontHeight.descent;
	// One line high, just above the version line. With ascent 9, descent 3 and bottom 310 the
	// strip runs from 286 to 298, and _DrawStatus sets its baseline at 295, so the letters fit
	// inside.
	_DrawRaster(BRect(_TextEnd() - width - 1, bounds.bottom - 2 * line,
		bounds.right, bounds.bottom - line));
}


void
SplashScreenView::_DrawStatus()
{
	SetDrawingMode(B_OP_OVER);
	if (fPicture != nullptr)
		SetHighColor(0, 0, 0, 255);
	else
		SetHighColor(180, 180, 180, 255);
	const BRect bounds = Bounds();
	const float width = std::ceil(StringWidth(fStatus));
	DrawString(fStatus, BPoint(_TextEnd() - width,
		bounds.bottom - fFontHeight.ascent - 2 * fFontHeight.descent));
}


void
SplashScreenView::_DrawInfo()
{
	SetDrawingMode(B_OP_OVER);
	SetHighColor(0, 0, 0, 255);
	const BRect bounds = Bounds();
	DrawString(fVersion.c_str(), BPoint(_TextEnd() - 2 * fVersionHalfWidth,
		bounds.bottom - fFontHeight.descent));
}


float
SplashScreenView::_TextEnd()
{
	// The lines end a space short of the right edge, so that the last
	// letter shows whole.
	return Bounds().right - std::ceil(StringWidth(" "));
}


void
SplashScreenView::_DrawRaster(BRect rect)
{
	SetDrawingMode(B_OP_COPY);
	BBitmap* bitmap = fPicture != nullptr ? fPicture->GetBBitmap() : nullptr;
	if (bitmap != nullptr) {
		// Source and target are the same rectangle, so the picture is not scaled and only the
		// asked part is drawn.
		DrawBitmap(bitmap, rect, rect);
		return;
	}
	// The welcome text is drawn only inside `rect`, so that a part drawn
	// again looks the same as a whole drawing.
	PushState();
	BRegion clip(rect);
	ConstrainClippingRegion(&clip);
	SetHighColor(0, 0, 0, 255);
	FillRect(rect);
	SetDrawingMode(B_OP_OVER);
	SetHighColor(240, 240, 240, 255);
	const BRect bounds = Bounds();
	const char* welcome = "Welcome to Vellumix !";
	const int32 x = (int32(std::ceil(bounds.Width()))
		- int32(StringWidth(welcome))) / 2;
	DrawString(welcome, BPoint(x, bounds.bottom * 0.5f));
	// Lifts the clipping again; otherwise the status and version lines would be cut to `rect`.
	PopState();
}


QVSplashWindow::QVSplashWindow(bool about, const char* appFolder)
	:
	BWindow(BRect(80, 80, 568, 390), "Vandoral Vellumix",
		about ? B_TITLED_WINDOW_LOOK : B_MODAL_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE,
		B_CURRENT_WORKSPACE),
	fView(nullptr),
	fScroll(nullptr)
{
	std::string path = app_folder(appFolder);
	// An empty folder gets no slash, since that would make the path start at the root.
	if (!path.empty() && path.back() != '/')
		path += "/";
	path += "lib/Vellumix-splashscreen.jpg";
	// The picture's view is the window's size: a pixel more cut the last
	// column of the text lines.
	fView = new SplashScreenView(BRect(0, 0, 488, 310), !about, path);
	AddChild(fView);
	if (about) {
		// Read once, so that the width and the credits panel go by the same keys.
		const uint32 keys = modifiers();
		const int32 extra = AboutExtraWidth(keys);
		fScroll = new SplashScrollView(BRect(489, 0, 488 + extra, 310), keys);
		AddChild(fScroll);
		ResizeBy(extra, 0);
	}
	const QVRect<int32> screen = QVScreen().Frame();
	// Half of the picture's 489 x 311 pixels. The about box is centred by its picture alone, and
	// its extra width reaches further right.
	MoveTo(screen.right * 0.5f - 244.5f, screen.bottom * 0.5f - 155.5f);
}


QVSplashWindow::~QVSplashWindow()
{
	// Cleared here as well as in QuitRequested, because a window ended by a direct Quit() does not
	// pass through that.
	if (qv_splash_screen == this)
		qv_splash_screen = nullptr;
	// The dispatcher forgets this window only: a newer one may be the
	// splash screen by the time the notice arrives.
	if (BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher)) {
		BMessage closed('aWcl');
		// With two base classes the address depends on the type, so the notice carries the same
		// type as qv_splash_screen.
		closed.AddPointer("window", static_cast<QVSplashScreen*>(this));
		dispatcher->PostMessage(&closed);
	}
}


int32
QVSplashWindow::AboutExtraWidth(uint32 keys)
{
	return (keys & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
		!= 0 ? 200 : 115;
}


void
QVSplashWindow::CopyStatus(char* buffer, size_t size, const char* text)
{
	if (size == 0)
		return;
	// strnlen stops at `size`, so a length equal to `size` means that the text and its end do not
	// fit. With size 4 and the bytes 61 62 C3 A9 the length drops to 3, then to 2 because A9 is a
	// continuation byte, and "ab" is copied.
	size_t length = text != nullptr ? strnlen(text, size) : 0;
	if (length >= size) {
		length = size - 1;
		// Back over continuation bytes so that no character is cut.
		while (length > 0 && (uint8(text[length]) & 0xC0) == 0x80)
			length--;
	}
	if (length > 0)
		memcpy(buffer, text, length);
	buffer[length] = '\0';
}


void
QVSplashWindow::Go()
{
	Show();
	// The first drawing is made here, before the caller goes on with its
	// work: the splash shows at once even when the machine is busy.
	if (Lock()) {
		fView->Draw(fView->Bounds());
		Unlock();
	}
	Sync();
}


void
QVSplashWindow::SetStatusObserver(StatusObserver observer)
{
	sStatusObserver = std::move(observer);
}


void
QVSplashWindow::SetStatus(const char* text)
{
	if (text != nullptr && sStatusObserver)
		sStatusObserver(text);
	if (text == nullptr || !Lock())
		return;
	fView->SetStatusText(text);
	Sync();
	Unlock();
}


bool
QVSplashWindow::QuitRequested()
{
	if (qv_splash_screen == this)
		qv_splash_screen = nullptr;
	return true;
}


void
QVSplashWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kPictureReady:
		{
			void* picture = nullptr;
			if (message->FindPointer("singleraster", &picture) == B_OK
				&& picture != nullptr)
				fView->TakePicture(static_cast<QVRaster*>(picture));
			break;
		}
		case kRedraw:
			fView->Draw(fView->Bounds());
			fView->Invalidate();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}
