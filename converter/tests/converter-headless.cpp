// The converter on the headless display with every alert answered by its
// first button, for the tests that run it as a separate process (and kill
// it). Each alert's text is printed as "alert TEXT" before it is answered.
#include <cstdio>

#include "Alert.h"
#include "Converter30App.h"
#include "Display.h"

int main(int argc, char** argv)
{
  Display::UseHeadless();
  BAlert::SetAnswerer([](const BAlert& alert) -> int32 {
    printf("alert %s\n", alert.Text());
    fflush(stdout);
    return 0;
  });
  return run_converter(argc, argv);
}
