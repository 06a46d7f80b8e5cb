// TessalineConfig: edits the toolkit's settings shared by every program
// built on it, and tells the running programs to read them again.
#include "TQApplication.h"

int main()
{
	TQApplication* app = new TQApplication();
	app->Run();
	delete app;
	return 0;
}
