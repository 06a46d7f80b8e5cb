// Vellumix, the image and drawing editor: the entry point.
#include "QVExportWindows.h"
#include "QVVellumix.h"
#ifdef VELLUMIX_PANEL_KIT
#include "QVPanelKit.h"
#endif

// Installs the export part before the application exists, then runs it. An exception from its
// construction, run or deletion is reported by type, and the status stays 0.
int
main()
{
	QVExportInstall::Install();
#ifdef VELLUMIX_PANEL_KIT
	QVPanelKit::Install();
#endif
	try {
		QVVellumix* app = new QVVellumix();
		app->Run();
		delete app;
	} catch (const char* text) {
		vellumix_report_exception(text);
	} catch (long value) {
		vellumix_report_exception(value);
	} catch (...) {
		vellumix_report_exception();
	}
	return 0;
}
