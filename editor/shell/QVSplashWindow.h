// The splash screen and the about box: one window class showing the
// picture "lib/Vellumix-splashscreen.jpg" of the program's folder with the
// version line and a status line; the about box adds the credits panel
// with its point field (SplashScrollView) on the right. The window is the
// engine's QVSplashScreen (qv_splash_screen) while it exists.
#ifndef QV_SPLASH_WINDOW_H
#define QV_SPLASH_WINDOW_H

#include <atomic>
#include <functional>
#include <string>

#include "QVSplashScreen.h"
#include "View.h"
#include "Window.h"

class QVRaster;
class SplashScrollView;

class SplashScreenView : public BView {
public:
	SplashScreenView(BRect frame, bool lowerPriority,
		const std::string& picturePath);
	~SplashScreenView() override;

	void AttachedToWindow() override;
	void Draw(BRect update) override;

	// Takes the picture over (as 'stra' does).
	void SetSingle(QVRaster* picture);
	// Takes over the picture the loading thread read, once.
	void TakePicture(QVRaster* picture);
	// Replaces the status line: erases the old text, draws the new one.
	void SetStatusText(const char* text);
	const char* Status() const { return fStatus; }
	bool HasPicture() const { return fPicture != nullptr; }
	// Waits for the loading thread.
	void StopThread();

	static int32 ThreadWrapper(void* view);

private:
	int32 _PlayThread();
	void _UpdateStatus();
	void _DrawStatus();
	void _DrawInfo();
	// Where the status and version lines end, inside the right edge.
	float _TextEnd();
	void _DrawRaster(BRect rect);

	char fStatus[512];
	bool fErasing;
	QVRaster* fPicture;
	std::atomic<QVRaster*> fPending;
	std::string fVersion;
	std::string fPicturePath;
	int32 fVersionHalfWidth;
	thread_id fPlayThread;
	font_height fFontHeight;
	bool fLowerPriority;
	bool fThreadRunning;
};

class QVSplashWindow : public BWindow, public QVSplashScreen {
public:
	// The splash (`about` false) or the about box; the picture is read
	// from "lib" in `appFolder` (null: the program's folder).
	explicit QVSplashWindow(bool about, const char* appFolder = nullptr);
	~QVSplashWindow() override;

	// Shows the window and waits until it is on screen.
	void Go();
	// From any thread; locks the window itself.
	void SetStatus(const char* text) override;
	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;

	SplashScreenView* View() const { return fView; }
	SplashScrollView* ScrollView() const { return fScroll; }

	// Copies `text` into `buffer` of `size` bytes, cut on a UTF-8
	// character boundary when it does not fit.
	static void CopyStatus(char* buffer, size_t size, const char* text);
	// The about box's extra width for the modifier keys held.
	static int32 AboutExtraWidth(uint32 modifierKeys);

	// Test hook: called with every status text set, in the caller's
	// thread, before the window shows it.
	typedef std::function<void(const char*)> StatusObserver;
	static void SetStatusObserver(StatusObserver observer);

private:
	SplashScreenView* fView;
	SplashScrollView* fScroll;
};

// The splash or about window while one exists (the same object as
// qv_splash_screen), else null.
QVSplashWindow* vellumix_splash_window();

#endif
