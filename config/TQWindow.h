// TQWindow: the configuration window. Closing it ends the program without
// writing the settings.
#ifndef TESSALINE_CONFIG_TQWINDOW_H
#define TESSALINE_CONFIG_TQWINDOW_H

#include "QVWindow.h"

class TQWindow : public QVWindow {
public:
	TQWindow(QVRect<int32> frame, const char* title);
	bool QuitRequested() override;
};

#endif
