// Vellumix, the image and drawing editor: the entry point.
#include "QVExportWindows.h"
#include "QVVellumix.h"

int
main()
{
	QVExportInstall::Install();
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
