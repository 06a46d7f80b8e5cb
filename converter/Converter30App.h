// The converter's application object: it creates the window.
#ifndef CONVERTER_CONVERTER30_APP_H
#define CONVERTER_CONVERTER30_APP_H

#include "QVApplication.h"

class Converter30App : public QVApplication {
public:
  Converter30App();
};

// The program: reads the argument, runs the application and returns the
// exit status.
int run_converter(int argc, char** argv);

#endif
