// The start-up splash screen's status line, as the engine sees it: the
// application shell's splash window derives from this class and sets
// qv_splash_screen while it is shown.
#ifndef QV_SPLASH_SCREEN_H
#define QV_SPLASH_SCREEN_H

class QVSplashScreen {
public:
	virtual ~QVSplashScreen();
	// Shows `text` as the status line; a null text shows nothing.
	virtual void SetStatus(const char* text);
};

// The splash screen while one is shown, else null.
extern QVSplashScreen* qv_splash_screen;

#endif
