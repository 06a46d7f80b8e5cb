// Small helpers the export windows and their option gadgets share: a check
// box wired to its target, message fields with a fallback, the place an
// export starts from, and centring a window on the main screen.
#ifndef QV_EXPORT_GADGETS_H
#define QV_EXPORT_GADGETS_H

#include <string>

#include "SupportDefs.h"

class BWindow;
class QVCheckBox;
class QVControl;
class QVMessage;
class QVRasterIO;

namespace QVExportGadgets {

QVCheckBox* CheckBox(const char* text, uint32 what, bool value,
	QVControl* target);
bool FindBool(const QVMessage& message, const char* name, bool fallback);
int32 FindInt32(const QVMessage& message, const char* name, int32 fallback);

// The handler's last folder and file name joined; when both are empty,
// "/boot/home/image" with `extension`, which the handler then remembers.
std::string StartPath(QVRasterIO* io, const char* extension);

// Moves the window so that it stands in the middle of the main screen.
void CenterOnScreen(BWindow* window);

}	// namespace QVExportGadgets

#endif
