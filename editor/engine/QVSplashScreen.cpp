// The splash screen's status line; without a window nothing is shown.
#include "QVSplashScreen.h"

QVSplashScreen* qv_splash_screen = nullptr;


QVSplashScreen::~QVSplashScreen()
{
}


void
QVSplashScreen::SetStatus(const char*)
{
}
