// QVScreen: the main screen, with its frame in whole pixels.
#ifndef QV_SCREEN_H
#define QV_SCREEN_H

#include "QVRect.h"
#include "Screen.h"
#include "SupportDefs.h"

class QVScreen : public BScreen {
public:
	// Opens the main screen; the destructor closes it.
	QVScreen();
	~QVScreen();

	// The screen's frame with each edge truncated toward zero.
	QVRect<int32> Frame() const;
};

#endif
