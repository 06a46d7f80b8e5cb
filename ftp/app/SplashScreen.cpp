// The start-up splash, the about window with its scrolling credits, and
// their built-in pictures.
#include "SplashScreen.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "AppDefs.h"
#include "Font.h"
#include "Screen.h"

namespace {

// The pictures are drawn once, on first use, by these small painters: a
// blue disc with a white ring for the splash, a warm band with stripes for
// the about window.
std::vector<uint8> PaintDrovi()
{
	std::vector<uint8> pixels(kDroviPicBytes);
	for (int y = 0; y < 256; y++) {
		for (int x = 0; x < 256; x++) {
			// 127.5 is the middle of 0..255, so the disc sits evenly between the four central
			// pixels.
			double dx = x - 127.5, dy = y - 127.5;
			double r = std::sqrt(dx * dx + dy * dy);
			uint8 blue = 40, green = 30, red = 20;
			if (r < 110) {
				// Inside radius 110 blue runs from about 229 down to 120 and green from about 119
				// down to 65, so the casts cannot wrap.
				blue = static_cast<uint8>(230 - r);
				green = static_cast<uint8>(120 - r / 2);
				red = 30;
			}
			if (r >= 80 && r < 92)
				blue = green = red = 250;
			// A letter stroke across the disc.
			if (x >= 96 && x < 112 && y >= 72 && y < 184)
				blue = green = red = 250;
			size_t at = (static_cast<size_t>(y) * 256 + x) * 4;
			pixels[at] = blue;
			pixels[at + 1] = green;
			pixels[at + 2] = red;
			pixels[at + 3] = 255;
		}
	}
	return pixels;
}

std::vector<uint8> PaintVandoral()
{
	std::vector<uint8> pixels(kVandoralPicBytes);
	for (int y = 0; y < 165; y++) {
		for (int x = 0; x < 495; x++) {
			uint8 red = static_cast<uint8>(255 - y / 3);
			uint8 green = static_cast<uint8>(250 - y / 2);
			uint8 blue = static_cast<uint8>(235 - y / 2);
			// Diagonal stripes in the left 200 columns, three pixels wide along a row and 40
			// apart: on row 0 they cover x = 0 to 2, 40 to 42 and so on.
			if ((x + y) % 40 < 3 && x < 200)
				red = green = blue = 200;
			size_t at = (static_cast<size_t>(y) * 495 + x) * 4;
			pixels[at] = blue;
			pixels[at + 1] = green;
			pixels[at + 2] = red;
			pixels[at + 3] = 255;
		}
	}
	return pixels;
}

const char* const kCredits[] = {"Drovi 1.0", "", "Vandoral Software", "Vandoral Software team",
	"", "Written by", "the Drovi developers", "", "Software for everyone",
	"www.vandoral.example"};

const char* const kAlternative[] = {"Drovi 1.0", "", "Behind the scenes", "", "The FTP client",
	"took many evenings,", "much coffee", "and a good deal of patience.", "", "Thanks to",
	"everyone who tried it,", "reported faults", "and asked for features.", "", "Thanks to",
	"the people who wrote", "the servers it was", "tested against.", "", "Thanks to",
	"the cat, who sat", "on the keyboard", "at the right moments.", "", "Remember:", "binary",
	"for pictures,", "ASCII", "for text,", "passive", "behind firewalls.", "", "Keep your",
	"passwords", "to yourself.", "", "Mirror", "servers", "are friends.", "", "Nothing",
	"more", "to see", "here.", "", "Really.", "", "Go back", "to work.", "", "Bye!", ""};

// Centres `window` on the main screen and shows `picture` less its last two
// columns and rows.
void Place(BWindow* window, BRect picture)
{
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	window->MoveTo(screen.right / 2 - picture.right / 2, screen.bottom / 2 - picture.bottom / 2);
	// Right and bottom name the last pixel, not a size: the about picture's 494 x 164 becomes 492
	// x 162, which is 493 columns by 163 rows.
	window->ResizeTo(picture.right - 2, picture.bottom - 2);
}

bool ScreenIs8Bit()
{
	return BScreen(B_MAIN_SCREEN_ID).ColorSpace() == B_CMAP8;
}

}  // namespace

const uint8* DroviPic()
{
	// Painted on the first call and kept until the program ends, so the pointer stays valid
	// between calls and callers must not free it.
	static const std::vector<uint8> pixels = PaintDrovi();
	return pixels.data();
}

const uint8* VandoralPic()
{
	static const std::vector<uint8> pixels = PaintVandoral();
	return pixels.data();
}

BBitmap* MakeBitmap8Bit(BBitmap* source, int step)
{
	if (source == nullptr || source->ColorSpace() != B_RGB32)
		return nullptr;
	if (step < 1)
		step = 1;
	BRect bounds = source->Bounds();
	BBitmap* palette = new BBitmap(bounds, B_CMAP8);
	if (palette->InitCheck() != B_OK) {
		delete palette;
		return nullptr;
	}
	// Bounds are inclusive: a right edge of 255 means 256 columns.
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	std::vector<uint8> row(static_cast<size_t>(width) * 3);
	const uint8* bits = static_cast<const uint8*>(source->Bits());
	for (int32 y = 0; y < height; y += step) {
		const uint8* from = bits + static_cast<size_t>(y) * source->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			// The source holds blue, green, red and an unused byte, while SetBits() takes B_RGB32
			// input as packed red, green, blue triples. The order is turned round and the fourth
			// byte dropped.
			row[static_cast<size_t>(x) * 3] = from[x * 4 + 2];
			row[static_cast<size_t>(x) * 3 + 1] = from[x * 4 + 1];
			row[static_cast<size_t>(x) * 3 + 2] = from[x * 4];
		}
		// The offset counts bytes in the palette bitmap, whose rows may be padded, so it uses that
		// bitmap's own row length instead of the width.
		palette->SetBits(row.data(), static_cast<int32>(row.size()), y * palette->BytesPerRow(),
			B_RGB32);
	}
	return palette;
}

// The picture is borrowed: SWin owns it and has to keep it alive for as long as the view may draw.
SView::SView(BRect frame, BBitmap* picture)
	: BView(frame, "AreaView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fPicture(picture)
{
	SetViewColor(0, 0, 0, 255);
}

SView::~SView() = default;

void SView::Draw(BRect)
{
	if (fPicture != nullptr)
		DrawBitmap(fPicture, BPoint(0, 0));
}

SWin::SWin()
	: BWindow(BRect(250, 250, 650, 500), "Splash screen", B_BORDERED_WINDOW, 0), fView(nullptr),
	  fPicture(nullptr)
{
	Lock();
	fPicture = new BBitmap(BRect(0, 0, 255, 255), B_RGB32);
	memcpy(fPicture->Bits(), DroviPic(),
		static_cast<size_t>(std::min(fPicture->BitsLength(), kDroviPicBytes)));
	if (BScreen(this).ColorSpace() == B_CMAP8) {
		// The conversion comes before the view is made, because the view keeps the pointer it is
		// given and the 32-bit bitmap is deleted here. If the conversion fails, the 32-bit bitmap
		// stays in use.
		BBitmap* palette = MakeBitmap8Bit(fPicture, 1);
		if (palette != nullptr) {
			delete fPicture;
			fPicture = palette;
		}
	}
	fView = new SView(Bounds(), fPicture);
	AddChild(fView);
	Place(this, fPicture->Bounds());
	Unlock();
}

SWin::~SWin()
{
	delete fPicture;
}

void SWin::MessageReceived(BMessage*) {}

bool SWin::QuitRequested()
{
	return true;
}

SplashView::SplashView(BRect frame)
	: BView(frame, "AreaView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fBitmap(nullptr), fCopy(nullptr)
{
}

SplashView::~SplashView()
{
	delete fCopy;
}

// The bitmap stays the caller's; only the palette copy belongs to the view. Scroll passes the same
// bitmap with new contents for each frame, so the copy is remade even when the pointer has not
// changed. Drawing happens at once, so the caller must hold the window's lock.
void SplashView::SetBitmap(BBitmap* bitmap)
{
	fBitmap = bitmap;
	delete fCopy;
	fCopy = nullptr;
	if (ScreenIs8Bit())
		fCopy = MakeBitmap8Bit(bitmap, 1);
	Draw(Bounds());
	Flush();
}

void SplashView::Draw(BRect)
{
	if (fCopy != nullptr)
		DrawBitmap(fCopy, BPoint(0, 0));
	else if (fBitmap != nullptr)
		DrawBitmap(fBitmap, BPoint(0, 0));
}

void SplashView::MouseDown(BPoint)
{
	BWindow* window = Window();
	// Hide() and Show() calls are counted, and Scroll calls Show() again each time the credits
	// restart, so one Hide() may not be enough. Once the window is hidden, Scroll sees it and
	// ends.
	while (window != nullptr && !window->IsHidden())
		window->Hide();
}

SplashScreen::SplashScreen()
	: BWindow(BRect(10, 10, 20, 20), "", B_MODAL_WINDOW, B_NOT_RESIZABLE), fAboutView(nullptr),
	  fPicture(nullptr), fDrawing(nullptr), fDrawingView(nullptr), fClosing(false)
{
	Lock();
	fAboutView = new SplashView(Bounds());
	AddChild(fAboutView);
	LoadMainBitmap();
	uint32 keys = modifiers();
	uint32 all = B_OPTION_KEY | B_CONTROL_KEY | B_SHIFT_KEY;
	// All three keys must be down as the window is built; Option and Shift without Control still
	// give the ordinary credits. Other keys held as well make no difference.
	if ((keys & all) == all)
		fCredits.assign(std::begin(kAlternative), std::end(kAlternative));
	else
		fCredits.assign(std::begin(kCredits), std::end(kCredits));
	Unlock();
	Run();
}

void SplashScreen::LoadMainBitmap()
{
	BRect bounds(0, 0, 494, 164);
	fPicture = new BBitmap(bounds, B_RGB32);
	// The last argument lets the bitmap take a child view, through which frames are drawn off
	// screen. The bitmap owns that view once it is added, so the destructor deletes only the
	// bitmap.
	fDrawing = new BBitmap(bounds, B_RGB32, true);
	fDrawingView = new BView(bounds, nullptr, B_FOLLOW_NONE, B_WILL_DRAW);
	fDrawing->AddChild(fDrawingView);
	memcpy(fPicture->Bits(), VandoralPic(),
		static_cast<size_t>(std::min(fPicture->BitsLength(), kVandoralPicBytes)));
	Place(this, bounds);
	if (fDrawing->Lock()) {
		BFont font;
		font.SetFamilyAndStyle("Swis721 BT", "Bold");
		font.SetSize(12);
		fDrawingView->SetFont(&font, B_FONT_ALL);
		fDrawing->Unlock();
	}
}

SplashScreen::~SplashScreen()
{
	// The scrolling threads take this window's lock; it is let go while
	// they see the window closing and end.
	fClosing = true;
	int32 locks = CountLocks();
	for (int32 i = 0; i < locks; i++)
		Unlock();
	// The threads draw with fDrawing and fPicture, so they must have ended before either is
	// deleted.
	WaitForScrolls();
	for (int32 i = 0; i < locks; i++)
		Lock();
	delete fDrawing;
	delete fPicture;
}

// Call this without the window's lock unless the window is closing: a scrolling thread needs that
// lock to find out that the window is hidden.
void SplashScreen::WaitForScrolls()
{
	std::vector<thread_id> threads;
	{
		std::lock_guard<std::mutex> hold(fThreadLock);
		// Taking the whole list out leaves fThreadLock free during the wait, and no later call
		// waits for the same threads again.
		threads.swap(fThreads);
	}
	for (thread_id thread : threads) {
		status_t result;
		wait_for_thread(thread, &result);
	}
}

void SplashScreen::MessageReceived(BMessage*) {}

bool SplashScreen::QuitRequested()
{
	return true;
}

void SplashScreen::Go()
{
	thread_id thread = spawn_thread(Scroll, "Scroll", 10, this);
	if (thread < 0)
		return;
	{
		std::lock_guard<std::mutex> hold(fThreadLock);
		fThreads.push_back(thread);
	}
	resume_thread(thread);
}

int32 SplashScreen::Scroll(void* data)
{
	SplashScreen* window = static_cast<SplashScreen*>(data);
	// Returns true with the window locked, or false without the lock once the window is closing.
	// It waits 50 ms at a time so that a blocked thread notices fClosing, and looks again after
	// getting the lock because the flag may have been set meanwhile.
	auto lock = [window] {
		while (!window->fClosing) {
			if (window->LockWithTimeout(50000) == B_OK) {
				if (!window->fClosing)
					return true;
				window->Unlock();
				return false;
			}
		}
		return false;
	};
	for (;;) {
		BPoint point(235, kBandBottom);
		if (!lock())
			return 0;
		window->Show();
		window->Unlock();
		for (;;) {
			if (!lock())
				return 0;
			bool hidden = window->IsHidden();
			window->Unlock();
			if (hidden)
				return 0;
			window->fDrawing->Lock();
			// Redrawing the picture wipes out the text of the frame before.
			window->fDrawingView->DrawBitmap(window->fPicture, BPoint(0, 0));
			bool done = window->DrawCredits(point, false);
			if (done) {
				window->fDrawing->Unlock();
				break;
			}
			// The drawing must have reached the bitmap before the window shows it.
			window->fDrawingView->Sync();
			window->fDrawing->Unlock();
			if (!lock())
				return 0;
			window->fAboutView->SetBitmap(window->fDrawing);
			window->Unlock();
			// One pixel every 60 ms, so a 14-pixel line takes at least 840 ms to move up by its
			// own height.
			point.y -= 1;
			snooze(60000);
		}
	}
}

// Draws one frame with the first baseline at point.y and returns true once all lines have passed
// the top. Ten lines take 140 pixels, so the ordinary credits end when point.y reaches -141.
bool SplashScreen::DrawCredits(BPoint point, bool)
{
	fDrawingView->Sync();
	fDrawingView->SetHighColor(0, 0, 0);
	float y = point.y;
	for (const char* line : fCredits) {
		// The lines after this one lie lower still, so none of them can be visible yet.
		if (y > kBandBottom)
			return false;
		uint8 grey = 0;
		float d = kBandBottom - y;
		// Text fades from white to black over the lowest 20 pixels: at y = 75 grey is 255, at y =
		// 65 it is 127, and from y = 55 upward it is 0.
		if (d < 20)
			grey = static_cast<uint8>(static_cast<int32>(255 - 12.75 * d));
		float e = y - 5;
		if (e < 20)
			grey = static_cast<uint8>(static_cast<int32>(255 - 12.75 * e));
		// Above y = 5 the formula passes 255 and would wrap to a dark grey: y = 4 gives 267,
		// stored as 11. Such lines are forced to white.
		if (e < 0)
			grey = 255;
		fDrawingView->SetHighColor(grey, grey, grey, 255);
		fDrawingView->DrawString(line, BPoint(point.x, y));
		y += kLineHeight;
	}
	return y < 0;
}
