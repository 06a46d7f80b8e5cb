// Drovi, the FTP client: prints its banner and runs the application.
#include <cstdio>

#include "OstrelApplication.h"

int main()
{
	printf("Drovi 1.0, an FTP client\n");
	printf("Vandoral Software\n");
	fflush(stdout);
	OstrelApplication* application = new OstrelApplication();
	// A second start has handed its files to the running Drovi and ends.
	if (!application->HandedOver())
		application->Run();
	delete application;
	return 0;
}
