// Installs the services of the program's later layers, in one place that
// main calls, rather than from objects made before main in an order the
// linker chooses.
#include "ParlecProgramServices.h"

#include "AdressBookWindow.h"
#include "ParlecAccountWindow.h"
#include "ParlecAddressBookStart.h"
#include "ParlecApp.h"
#include "ParlecFilterWindow.h"
#include "ParlecFiltersLooper.h"
#include "ParlecGroupeStatus.h"
#include "ParlecPrefsWindow.h"
#include "ParlecSignaturesWindow.h"
#include "ParlecStartThreads.h"

void install_parlec_services()
{
  // The address book model, started and stopped with the application.
  parlec_addressbook_model.start = parlec_addressbook_start;
  parlec_addressbook_model.stop = parlec_addressbook_stop;
  parlec_addressbook_model.add = parlec_addressbook_add;
  // The filters engine, made with the status bar.
  make_filters_looper = parlec_filters_start;
  // The tool windows and the message windows.
  install_addressbook_window();
  install_filters_window();
  install_account_window();
  install_prefs_window();
  install_viewer_window();
  install_signature_windows();
}
