// The about box's credits over the turning point field.
#include "SplashScrollView.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Screen.h"
#include "Window.h"

namespace {

// Each axis keeps its last angle with its cosine and sine, so that a frame
// of points costs one pair of calls per axis. Only the frame thread turns
// points.
struct AxisCache {
	double angle = 0;
	double cosine = 1;
	double sine = 0;

	void Set(double a)
	{
		// The cache starts with angle 0, cosine 1 and sine 0, so it is correct before the first
		// call. All points of one turn pass the same angle, so at most the first of them pays for
		// the calls.
		if (a == angle)
			return;
		angle = a;
		cosine = std::cos(a);
		sine = std::sin(a);
	}
};

AxisCache sAxisX, sAxisY, sAxisZ;

double
random_unit()
{
	return double(rand()) / double(RAND_MAX);
}

const char* const kShortCredits[] = {"Vandoral Vellumix", "", "",
	"Programming", "", "- The Vellumix developers", "", "", "Pictures", "",
	"- The Vandoral artists", "", "", "Thanks", "",
	"- Everyone who tried it", "- Everyone who reported faults"};

const char* const kLongCredits[] = {"Vandoral Vellumix", "", "",
	"Programming", "", "- The Vellumix developers",
	"   documents, layers and tools", "",
	"- The engine developers", "   outlines, fills and glyphs", "", "",
	"Pictures", "", "- The Vandoral artists", "   splash and icons", "", "",
	"Thanks", "", "- Everyone who tried it", "   and kept drawing", "",
	"- Everyone who reported faults", "   and waited for the mends", ""};

// Times are in microseconds, so frames are at least 15 ms apart.
const bigtime_t kFrameDelay = 15000;
const bigtime_t kPollDelay = 25000;
// The threads wait at most 50 ms for the window and then look at their stop flags again. Without
// this limit they could never end while _StopThreads waits for them with the window locked.
const bigtime_t kLockWait = 50000;

} // namespace


void
Point3D::RotateX(double angle)
{
	sAxisX.Set(angle);
	// Both new values are worked out before either is stored, as each needs the old y and z.
	const double ny = y * sAxisX.cosine - z * sAxisX.sine;
	const double nz = y * sAxisX.sine + z * sAxisX.cosine;
	y = ny;
	z = nz;
}


void
Point3D::RotateY(double angle)
{
	sAxisY.Set(angle);
	const double nz = z * sAxisY.cosine - x * sAxisY.sine;
	const double nx = z * sAxisY.sine + x * sAxisY.cosine;
	z = nz;
	x = nx;
}


void
Point3D::RotateZ(double angle)
{
	sAxisZ.Set(angle);
	const double nx = x * sAxisZ.cosine - y * sAxisZ.sine;
	const double ny = x * sAxisZ.sine + y * sAxisZ.cosine;
	x = nx;
	y = ny;
}


SView::SView(BRect frame)
	:
	BView(frame, "AreaView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fBitmap(nullptr),
	fBitmap8Bit(nullptr)
{
	SetViewColor(0, 0, 0, 255);
}


SView::~SView()
{
	delete fBitmap8Bit;
}


// Keeps the bitmap without owning it and draws at once instead of waiting for an update, so the
// caller must hold the window's lock, as _Scroll does. On an 8-bit screen the palette copy is made
// anew on each call, because the frame changes under the same pointer.
void
SView::SetBitmap(BBitmap* bitmap)
{
	fBitmap = bitmap;
	delete fBitmap8Bit;
	fBitmap8Bit = nullptr;
	if (BScreen(B_MAIN_SCREEN_ID).ColorSpace() == B_CMAP8)
		fBitmap8Bit = MakeBitmap8Bit(bitmap, 1);
	Draw(Bounds());
}


void
SView::Draw(BRect)
{
	BBitmap* shown = fBitmap8Bit != nullptr ? fBitmap8Bit : fBitmap;
	if (shown != nullptr)
		DrawBitmap(shown, BPoint(0, 0));
}


// The area view covers the whole panel and receives its clicks, so it hands them up to
// SplashScrollView::MouseDown.
void
SView::MouseDown(BPoint where)
{
	if (BView* parent = Parent())
		parent->MouseDown(where);
}


// Samples one pixel in each step by step block and rounds the size down: 201 by 312 with step 2
// gives 100 by 156. The source must have four bytes a pixel. The caller owns the result, which is
// null when there is no source, the step is below 1 or a side shrinks to nothing.
BBitmap*
SView::MakeBitmap8Bit(BBitmap* source, int step)
{
	if (source == nullptr || step < 1)
		return nullptr;
	const BRect bounds = source->Bounds();
	const int32 width = bounds.IntegerWidth() + 1;
	const int32 height = bounds.IntegerHeight() + 1;
	const int32 outWidth = width / step;
	const int32 outHeight = height / step;
	if (outWidth < 1 || outHeight < 1)
		return nullptr;
	BBitmap* result = new BBitmap(BRect(0, 0, outWidth - 1, outHeight - 1),
		B_CMAP8);
	const uint8* bits = static_cast<const uint8*>(source->Bits());
	std::vector<uint8> row(size_t(outWidth) * 3);
	for (int32 y = 0; y < outHeight; y++) {
		const uint8* line = bits + size_t(y) * step * source->BytesPerRow();
		for (int32 x = 0; x < outWidth; x++) {
			const uint8* pixel = line + size_t(x) * step * 4;
			// The source holds blue, green, red, while SetBits takes packed red, green, blue
			// triples for B_RGB32, so the order is reversed and the fourth byte dropped.
			row[x * 3] = pixel[2];
			row[x * 3 + 1] = pixel[1];
			row[x * 3 + 2] = pixel[0];
		}
		result->SetBits(row.data(), int32(row.size()),
			y * result->BytesPerRow(), B_RGB32);
	}
	return result;
}


SplashScrollView::SplashScrollView(BRect frame, uint32 keys)
	:
	BView(frame, "", B_FOLLOW_NONE, B_WILL_DRAW),
	fPointCount(0),
	fLongCredits(false),
	fShape(0),
	fTrails(true),
	fFade(200),
	fAreaView(nullptr),
	fPointsBitmap(nullptr),
	fBitmapWidth(0),
	fBitmapHeight(0),
	fFrameBitmap(nullptr),
	fFrameView(nullptr),
	fScrollThread(-1),
	fPollThread(-1),
	fScrollStop(false),
	fPollStop(false)
{
	SetViewColor(0, 0, 0, 255);
	// Without Shift the count stays 0 and the point methods do nothing. It must be set before
	// CreatePoints runs.
	if ((keys & B_SHIFT_KEY) != 0)
		fPointCount = kPoints;
	const uint32 all = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY
		| B_COMMAND_KEY;
	fLongCredits = (keys & all) == all;
	CreatePoints();
	fAreaView = new SView(Bounds());
	AddChild(fAreaView);
	_LoadMainBitmap();
	if (fLongCredits)
		fCredits.assign(std::begin(kLongCredits), std::end(kLongCredits));
	else
		fCredits.assign(std::begin(kShortCredits), std::end(kShortCredits));
}


SplashScrollView::~SplashScrollView()
{
	// The frame thread draws into both bitmaps, so it must have ended before they go. Deleting
	// fFrameBitmap also deletes its child fFrameView.
	_StopThreads();
	delete fPointsBitmap;
	delete fFrameBitmap;
}


void
SplashScrollView::SeedRandom(unsigned seed)
{
	srand(seed);
}


void
SplashScrollView::CreatePoints()
{
	// Shape 4 is a grid of escape counts and uses no random numbers. 1024 points give k = 32. The
	// first sample has c = (2, 1.5), whose squared length 6.25 ends the loop at n = 1, so the
	// point is (140, 105, -24.25). Samples that never escape stop at n = 100, height 50.
	if (fShape == 4) {
		const int32 k = int32(std::sqrt(double(fPointCount)));
		const double step = k > 0 ? 1.0 / k : 1.0;
		int32 index = 0;
		for (int32 row = 0; row < k && index < fPointCount; row++) {
			const double v = row * step;
			for (int32 column = 0; column < k && index < fPointCount;
					column++) {
				const double u = column * step;
				const std::complex<double> c(2 - 2.5 * u, 1.5 - 3 * v);
				std::complex<double> z(0, 0);
				int32 n = 0;
				do {
					z = z * z - c;
					n++;
				} while (std::norm(z) < 4 && n < 100);
				fPoints[index++] = Point3D(70 * c.real(), 70 * c.imag(),
					0.75 * n - 25);
			}
		}
		// A count that is not a square leaves points over; they go to the origin.
		for (; index < fPointCount; index++)
			fPoints[index] = Point3D();
		return;
	}
	for (int32 i = 0; i < fPointCount; i++) {
		Point3D& point = fPoints[i];
		switch (fShape) {
			case 1:
			{
				// A disc of radius 150, thickest in the middle: the height reaches 30 either way
				// at t = 0 and shrinks to 0 at t = 1.
				const double a = 2 * M_PI * random_unit();
				const double t = random_unit();
				const double u = 2 * random_unit() - 1;
				point = Point3D(150 * t * std::cos(a),
					150 * 0.1 * u * (1 + std::cos(M_PI * t)),
					150 * t * std::sin(a));
				break;
			}
			case 2:
			{
				const double p = random_unit() - 0.5;
				const double q = random_unit() - 0.5;
				point = Point3D(150 * p, 150 * q,
					100 * std::sin(2 * M_PI * p) * std::cos(2 * M_PI * q));
				break;
			}
			case 3:
			{
				double p = 2 * (random_unit() - 0.5);
				double q = 2 * (random_unit() - 0.5);
				// The power pulls values towards 0 and the sign is put back, so points crowd round
				// the funnel's steep middle: 0.5 becomes about 0.38 * 5 = 1.9 instead of 2.5.
				p = (p < 0 ? -1 : 1) * std::pow(std::fabs(p), 1.4) * 5;
				q = (q < 0 ? -1 : 1) * std::pow(std::fabs(q), 1.4) * 5;
				const double r = std::sqrt(p * p + q * q);
				// The centre itself would be infinitely high; it sits on
				// the funnel's rim instead.
				point = Point3D(28 * p, r > 0 ? 28 / r : 0, 28 * q);
				break;
			}
			default:
			{
				const double x = 280 * (random_unit() - 0.5);
				const double y = 280 * (random_unit() - 0.5);
				const double z = 280 * (random_unit() - 0.5);
				point = Point3D(x, y, z);
			}
		}
	}
}


void
SplashScrollView::RotatePoints(double ax, double ay, double az)
{
	if (fPointCount == 0)
		return;
	// The turns stay in the points, so the angles are steps added frame by frame. The order X, Y,
	// Z matters: another order ends in another position.
	if (ax != 0) {
		for (int32 i = 0; i < fPointCount; i++)
			fPoints[i].RotateX(ax);
	}
	if (ay != 0) {
		for (int32 i = 0; i < fPointCount; i++)
			fPoints[i].RotateY(ay);
	}
	if (az != 0) {
		for (int32 i = 0; i < fPointCount; i++)
			fPoints[i].RotateZ(az);
	}
}


void
SplashScrollView::_LoadMainBitmap()
{
	fBitmapWidth = 201;
	fBitmapHeight = 312;
	const BRect bounds(0, 0, fBitmapWidth - 1, fBitmapHeight - 1);
	fPointsBitmap = new BBitmap(bounds, B_RGB32);
	memset(fPointsBitmap->Bits(), 0, size_t(fPointsBitmap->BitsLength()));
	// The last argument lets this bitmap take a child view, through which DrawBitmap and
	// DrawString work off screen.
	fFrameBitmap = new BBitmap(bounds, B_RGB32, true);
	memset(fFrameBitmap->Bits(), 0, size_t(fFrameBitmap->BitsLength()));
	fFrameView = new BView(bounds, "", B_FOLLOW_NONE, B_WILL_DRAW);
	fFrameBitmap->AddChild(fFrameView);
}


void
SplashScrollView::DrawPoints()
{
	if (fPointCount == 0 || fPointsBitmap == nullptr)
		return;
	const BRect frame = fFrameView->Bounds();
	const int32 cx = int32(std::ceil(frame.Width())) / 2;
	const int32 cy = int32(std::ceil(frame.Height())) / 2;
	const BRect bounds = fPointsBitmap->Bounds();
	// A BRect's width is right minus left, so 201 pixels give 200 here. The fading loops therefore
	// include the end value.
	const int32 width = int32(std::ceil(bounds.Width()));
	const int32 height = int32(std::ceil(bounds.Height()));
	uint8* bits = static_cast<uint8*>(fPointsBitmap->Bits());
	const int32 bytesPerRow = fPointsBitmap->BytesPerRow();
	const int32 fade = fFade.load();
	if (fTrails) {
		for (int32 y = 0; y <= height; y++) {
			uint8* pixel = bits + size_t(y) * bytesPerRow;
			for (int32 x = 0; x <= width; x++, pixel += 4) {
				// Blue starts at 255 in every point drawn, so it tells the age of the whole pixel.
				// With fade 200 it goes 255, 199, 155 and on down until 5 or less clears the
				// pixel; with 256 nothing fades.
				if (pixel[0] > 5) {
					pixel[0] = uint8((pixel[0] * fade) >> 8);
					pixel[1] = uint8((pixel[1] * fade) >> 8);
					pixel[2] = uint8((pixel[2] * fade) >> 8);
				} else if (pixel[0] > 0) {
					memset(pixel, 0, 4);
				}
			}
		}
	} else {
		memset(bits, 0, size_t(fPointsBitmap->BitsLength()));
	}
	for (int32 i = 0; i < fPointCount; i++) {
		const Point3D& point = fPoints[i];
		// Depth becomes brightness: z = -150 gives 55, 0 gives 155 and 150 gives 255. Only red and
		// green take the level, so far points look blue and near ones white. Clamping keeps the
		// level within a uint8.
		double level = 55 + 200 * (point.z + 150) / 300;
		if (point.z < -150)
			level = 55;
		else if (point.z > 150)
			level = 255;
		const int32 x = int32(point.x) + cx;
		const int32 y = int32(point.y) + cy;
		if (x < 0 || x >= width || y < 0 || y >= height)
			continue;
		uint8* pixel = bits + size_t(y) * bytesPerRow + size_t(x) * 4;
		pixel[0] = 255;
		pixel[1] = pixel[2] = uint8(level);
	}
}


bool
SplashScrollView::_DrawCredits(BPoint start)
{
	const float bottom = float(fBitmapHeight - 5);
	fFrameView->SetHighColor(0, 0, 0, 255);
	fFrameView->SetLowColor(0, 0, 0, 255);
	float y = start.y;
	for (const char* line : fCredits) {
		// Later lines lie lower still, so the run cannot be over.
		if (y > bottom)
			return false;
		uint8 level = 255;
		const float d = bottom - y;
		if (d < 20)
			level = uint8(d * 12.75f);
		const float e = y - 5;
		if (e < 20)
			level = e < 0 ? 0 : uint8(e * 12.75f);
		fFrameView->SetHighColor(level, level, level, 255);
		fFrameView->DrawString(line, BPoint(start.x, y));
		y += 10;
	}
	return y < 0;
}


// The outer loop starts a run of the credits; the inner one draws a frame and moves the text up a
// pixel. The window lock also keeps Click from changing points or shape in mid-frame. Since t
// lives outside both loops, the turning goes on smoothly when the credits restart.
int32
SplashScrollView::_Scroll(void* data)
{
	SplashScrollView* view = static_cast<SplashScrollView*>(data);
	BWindow* window = view->Window();
	if (window == nullptr)
		return 0;
	double t = 0;
	while (!view->fScrollStop.load()) {
		BPoint position(10, float(view->fBitmapHeight - 5));
		while (!view->fScrollStop.load()) {
			if (window->LockWithTimeout(kLockWait) != B_OK)
				continue;
			// Nothing is drawn before the about box is on screen: it is
			// still being built and sized until then.
			if (window->IsHidden()) {
				window->Unlock();
				snooze(kFrameDelay);
				continue;
			}
			view->fFrameBitmap->Lock();
			view->RotatePoints(0.025 * std::cos(t) * std::sin(0.1 * t), 0.035,
				0.025 * std::cos(t) * std::sin(0.3 * t));
			t += 0.01;
			view->DrawPoints();
			view->fFrameView->DrawBitmap(view->fPointsBitmap, BPoint(0, 0));
			const bool over = view->_DrawCredits(position);
			// Both locks must be released before leaving the inner loop.
			if (over) {
				view->fFrameBitmap->Unlock();
				window->Unlock();
				break;
			}
			// Drawing commands are queued, so this waits until the frame is complete before it is
			// shown.
			view->fFrameView->Sync();
			view->fFrameBitmap->Unlock();
			view->fAreaView->SetBitmap(view->fFrameBitmap);
			window->Unlock();
			position.y -= 1;
			snooze(kFrameDelay);
		}
	}
	return 0;
}


void
SplashScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (fPointsBitmap == nullptr || fScrollThread >= 0)
		return;
	// _StopThreads leaves the flag set, so it is cleared before the new thread can read it.
	fScrollStop.store(false);
	fScrollThread = spawn_thread(&SplashScrollView::_Scroll, "Scroll",
		B_NORMAL_PRIORITY, this);
	if (fScrollThread >= 0)
		resume_thread(fScrollThread);
}


void
SplashScrollView::DetachedFromWindow()
{
	_StopThreads();
	BView::DetachedFromWindow();
}


void
SplashScrollView::_StopThreads()
{
	status_t result;
	// Both flags go up before either wait, so the threads wind down together. The ids return to
	// -1, which makes a second call harmless and lets a later attach start afresh.
	fScrollStop.store(true);
	fPollStop.store(true);
	if (fScrollThread >= 0) {
		wait_for_thread(fScrollThread, &result);
		fScrollThread = -1;
	}
	if (fPollThread >= 0) {
		wait_for_thread(fPollThread, &result);
		fPollThread = -1;
	}
}


// Limits the factor to 150 through 256: from 200, a drag of -80 gives 150 and one of 100 gives
// 256.
int32
SplashScrollView::FadeForDrag(int32 start, float dx)
{
	int32 fade = int32(dx) + start;
	if (fade < 150)
		fade = 150;
	if (fade > 256)
		fade = 256;
	return fade;
}


void
SplashScrollView::Click(uint32 buttons)
{
	if (buttons == B_SECONDARY_MOUSE_BUTTON) {
		if (fPointCount == 0 || Window() == nullptr)
			return;
		if (fPollThread >= 0) {
			// The previous drag's thread has ended or is ending.
			status_t result;
			wait_for_thread(fPollThread, &result);
			fPollThread = -1;
		}
		fPollStop.store(false);
		fPollThread = spawn_thread(&SplashScrollView::_MousePoll, "mouse poll",
			B_NORMAL_PRIORITY, this);
		if (fPollThread >= 0)
			resume_thread(fPollThread);
		return;
	}
	fTrails = !fTrails;
	// The shape moves on only when the trails come back, so each shape is seen with trails and
	// then without; after shape 4 comes 0.
	if (fTrails) {
		fShape = fShape >= 4 ? 0 : fShape + 1;
		CreatePoints();
	}
}


void
SplashScrollView::MouseDown(BPoint)
{
	int32 buttons = 0;
	if (BMessage* current = Window() != nullptr
			? Window()->CurrentMessage() : nullptr)
		current->FindInt32("buttons", &buttons);
	Click(uint32(buttons));
}


int32
SplashScrollView::_MousePoll(void* data)
{
	SplashScrollView* view = static_cast<SplashScrollView*>(data);
	BLooper* looper = view->Looper();
	if (looper == nullptr || looper->LockWithTimeout(kLockWait) != B_OK)
		return 0;
	BPoint where;
	uint32 buttons = 0;
	view->GetMouse(&where, &buttons, false);
	looper->Unlock();
	// Readings are measured from the drag's first position and fade, so dragging back restores the
	// old length.
	const float x0 = where.x;
	const int32 start = view->fFade.load();
	while (!view->fPollStop.load()) {
		if (buttons == 0)
			break;
		view->fFade.store(FadeForDrag(start, where.x - x0));
		snooze(kPollDelay);
		if (looper->LockWithTimeout(kLockWait) != B_OK)
			continue;
		view->GetMouse(&where, &buttons, true);
		looper->Unlock();
	}
	view->fPollStop.store(true);
	return 0;
}
