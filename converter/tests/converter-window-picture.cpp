// Writes what the toolkit draws of the converter's window, on the headless
// display, to a PNG file; the display smoke test compares the real
// program's window on the screen with it.
#include <cstdio>

#include "Converter30App.h"
#include "Converter30Window.h"
#include "ConverterGlobals.h"
#include "DemoSnapshot.h"
#include "Display.h"
#include "Messenger.h"

namespace {

class PictureApp : public Converter30App {
public:
  explicit PictureApp(const char* path) : fPath(path) {}

  void ReadyToRun() override
  {
    Converter30Window* window = fenetre;
    BMessage reply;
    BMessenger(nullptr, window).SendMessage(B_PULSE, &reply);
    if (window->Lock()) {
      window->UpdateIfNeeded();
      fWritten = demo_snapshot::WritePng(window->_BackingStore(), fPath);
      window->Unlock();
    }
    PostMessage(B_QUIT_REQUESTED);
  }

  bool Written() const { return fWritten; }

private:
  const char* fPath;
  bool fWritten = false;
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: converter-window-picture OUT.png\n");
    return 2;
  }
  Display::UseHeadless();
  auto* app = new PictureApp(argv[1]);
  my_app = app;
  app->Run();
  bool written = app->Written();
  delete app;
  my_app = nullptr;
  return written ? 0 : 1;
}
