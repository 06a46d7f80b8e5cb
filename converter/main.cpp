// Parlec30_Converter: converts the mail client's data of earlier versions.
// The argument "1" runs the conversion without waiting for "Go".
#include "Converter30App.h"

int main(int argc, char** argv)
{
  return run_converter(argc, argv);
}
