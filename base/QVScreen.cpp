// The main screen for the suite's windows: placement code asks it for the
// screen's frame as an integer rectangle.
#include "QVScreen.h"

QVScreen::QVScreen()
	: BScreen(B_MAIN_SCREEN_ID)
{
}

QVScreen::~QVScreen() = default;

QVRect<int32>
QVScreen::Frame() const
{
	return QVRect<int32>(BScreen::Frame());
}
