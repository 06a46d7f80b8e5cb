// The converter's application object.
#include "Converter30App.h"

#include "Converter30Window.h"
#include "ConverterGlobals.h"

// Creates the window along with the application and frees the application object once its message
// loop returns.
Converter30App::Converter30App()
    : QVApplication("application/x-vnd.Vandoral-Parlec30 Converter", "Parlec30_Converter.catalog")
{
  fenetre = new Converter30Window();
}

int run_converter(int argc, char** argv)
{
  // Set first, because the window's constructor reads it.
  dont_ask = unattended_arguments(argc, argv);
  my_app = new Converter30App();
  my_app->Run();
  delete my_app;
  my_app = nullptr;
  return 0;
}
