// Parlec, the mail client: opens the system log, reads the workspace asked
// for on the command line, installs the services of its later layers (the
// address book model, the filters, the tool and message windows), builds
// the application and runs it.
#include "ParlecApp.h"
#include "ParlecFiltersLooper.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecProgramServices.h"
#include "ParlecSplash.h"
#include "ParlecStartup.h"

int main(int argc, char** argv)
{
  open_ParlecLogger();
  start_workspace = parlec_workspace_argument(argc, argv);
  install_parlec_services();
  my_app = new ParlecApp();
  if (my_app->handed_over) {
    // The running Parlec has this start's arguments.
    delete my_app;
    parlec_filters_stop();
    close_ParlecLogger();
    return 0;
  }
  if (splash_screen != nullptr) {
    splash_screen->may_quit = true;
    if (splash_screen->Lock())
      splash_screen->Quit();
    splash_screen = nullptr;
  }
  if (my_app->failed) {
    delete my_app;
    parlec_filters_stop();
    close_ParlecLogger();
    return -1;
  }
  my_app->Run();
  delete my_app;
  parlec_filters_stop();
  close_ParlecLogger();
  return 0;
}
