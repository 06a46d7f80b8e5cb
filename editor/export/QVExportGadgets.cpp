/*
 * Builds check boxes already wired to their target, reads message fields with a fallback, finds
 * the path an export starts from and centres a window. The functions keep no state between calls.
 * StartPath may change the handler it is given, so a later call then finds the default it stored.
 */
#include "QVExportGadgets.h"

#include "QVCheckBox.h"
#include "QVMessage.h"
#include "QVRasterIO.h"
#include "QVScreen.h"
#include "Window.h"


QVCheckBox*
QVExportGadgets::CheckBox(const char* text, uint32 what, bool value,
	QVControl* target)
{
	QVCheckBox* box = new QVCheckBox(nullptr, 0);
	box->SetLabel(text, false);
	box->SetValue(value);
	box->SetMessage(what);
	box->SetTarget(target, nullptr);
	return box;
}


bool
QVExportGadgets::FindBool(const QVMessage& message, const char* name,
	bool fallback)
{
	bool value;
	return message.FindBool(name, &value) ? value : fallback;
}


int32
QVExportGadgets::FindInt32(const QVMessage& message, const char* name,
	int32 fallback)
{
	int32 value;
	return message.FindInt32(name, &value) ? value : fallback;
}


std::string
QVExportGadgets::StartPath(QVRasterIO* io, const char* extension)
{
	std::string folder = io->LastFolder().data != nullptr
		? io->LastFolder().data : "";
	const std::string file = io->LastFileName().data != nullptr
		? io->LastFileName().data : "";
	if (folder.empty() && file.empty()) {
		io->LastFolder().use("/boot/home");
		io->LastFileName().use((std::string("image") + extension).c_str());
		return std::string("/boot/home/image") + extension;
	}
	// Avoids a doubled slash: "/pics" and "a.gif" give "/pics/a.gif", as does "/pics/". With no
	// folder the file name is returned alone.
	if (!folder.empty() && folder.back() != '/')
		folder += '/';
	return folder + file;
}


void
QVExportGadgets::CenterOnScreen(BWindow* window)
{
	QVScreen screen;
	const QVRect<int32> area = screen.Frame();
	const BRect frame = window->Frame();
	// Half of the free space goes on either side, and the conversion to int32 drops a half pixel:
	// 623 free pixels give 311.
	window->MoveTo(
		float(int32(((area.right - area.left) - int32(frame.Width())) * 0.5)),
		float(int32(((area.bottom - area.top) - int32(frame.Height())) * 0.5)));
}
