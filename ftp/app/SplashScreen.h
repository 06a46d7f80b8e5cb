// The FTP client's picture windows: the start-up splash (SWin), shown while
// the application builds its windows, and the about window (SplashScreen)
// whose credit lines scroll upward over a picture, drawn by a thread of its
// own.
#ifndef DROVI_SPLASH_SCREEN_H
#define DROVI_SPLASH_SCREEN_H

#include <atomic>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "OS.h"
#include "View.h"
#include "Window.h"

class BList;

// The built-in pictures: raw B_RGB32 pixels (blue, green, red, unused), rows
// top to bottom without padding.
const uint8* DroviPic();       // 256 x 256
const uint8* VandoralPic();    // 495 x 165
const int32 kDroviPicBytes = 256 * 256 * 4;
const int32 kVandoralPicBytes = 495 * 165 * 4;

// A palette copy of a 32-bit bitmap (null for anything else); the caller
// owns it. `step` is a reduction step; 1 keeps every pixel.
BBitmap* MakeBitmap8Bit(BBitmap* source, int step);

class SView : public BView {
public:
	SView(BRect frame, BBitmap* picture);
	~SView() override;
	void Draw(BRect updateRect) override;

private:
	BBitmap* fPicture;
};

class SWin : public BWindow {
public:
	SWin();
	~SWin() override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	BBitmap* MakeBitmap8Bit(BBitmap* source, int step) { return ::MakeBitmap8Bit(source, step); }

private:
	SView* fView;
	BBitmap* fPicture;
};

class SplashView : public BView {
public:
	explicit SplashView(BRect frame);
	~SplashView() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void SetBitmap(BBitmap* bitmap);
	BBitmap* MakeBitmap8Bit(BBitmap* source, int step) { return ::MakeBitmap8Bit(source, step); }
	BBitmap* Copy8Bit() const { return fCopy; }

private:
	BBitmap* fBitmap;
	BBitmap* fCopy;
};

class SplashScreen : public BWindow {
public:
	SplashScreen();
	~SplashScreen() override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Starts a "Scroll" thread that shows the window and animates it.
	void Go();
	static int32 Scroll(void* data);
	void LoadMainBitmap();
	bool DrawCredits(BPoint point, bool unused);

	int32 CountCredits() const { return static_cast<int32>(fCredits.size()); }
	const char* CreditAt(int32 index) const { return fCredits[static_cast<size_t>(index)]; }
	SplashView* AboutView() const { return fAboutView; }
	BBitmap* DrawingBitmap() const { return fDrawing; }
	// Waits for every scrolling thread (they end once the window hides).
	void WaitForScrolls();

	static const int32 kLineHeight = 14;
	static const int32 kBandBottom = 75;

private:
	std::vector<const char*> fCredits;
	SplashView* fAboutView;
	BBitmap* fPicture;
	BBitmap* fDrawing;
	BView* fDrawingView;
	std::atomic<bool> fClosing;
	std::mutex fThreadLock;
	std::vector<thread_id> fThreads;
};

#endif
