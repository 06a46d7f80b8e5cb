// tessaline-text-entry: the gallery's "Text" page alone in a window, for
// trying the text entries and for the text-entry smoke test.
//
// Options: --report prints "ready W H" once the window has been drawn,
// "entry I X Y" for the middle of each entry (window coordinates, I counts
// the entries from the top), "text I TEXT" each time entry I invokes (Enter,
// or leaving it after a change), and "quit" at the end; --png OUT writes the
// window's pixels to a PNG once drawn; --quit-when-drawn quits once the
// window is drawn (and written); --compose, on the SDL2 display, focuses the
// first entry, has the display push an editing event as an input method
// would, and reports "composed TEXT", "composition pen ok" (or "... wrong")
// when the composition is drawn on the composition pen, "entry-frame L T R
// B" of that entry and "input-rect L T R B", SDL's text-input rectangle;
// Escape quits; --smoke-seconds N (default 60) quits after N seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Display.h"
#include "GalleryOutput.h"
#include "GalleryPages.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVContainer.h"
#include "QVPreferences.h"
#include "QVString.h"
#include "QVWindow.h"
#include "SdlDisplay.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "Window.h"

namespace {

struct Options {
  bool report = false;
  bool quitWhenDrawn = false;
  bool compose = false;
  bigtime_t lifetime = 60000000;
  std::string png;
};

Options gOptions;

const uint32 kEntryInvoked = 'tInv';
const uint32 kCompose = 'tCmp';
const uint32 kSync = 'tSyn';

void Report(const std::string& line)
{
  if (!gOptions.report) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Rect(QVRect<int32> r)
{
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
         + std::to_string(r.bottom);
}

// Closing the window, or Escape that no gadget took, ends the program.
class QuitKeys : public BMessageFilter {
public:
  QuitKeys() : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE) {}
  filter_result Filter(BMessage* message, BHandler**) override
  {
    const char* bytes = nullptr;
    bool escape = message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK
                  && bytes != nullptr && bytes[0] == 0x1B;
    if (escape || message->what == B_QUIT_REQUESTED) be_app->PostMessage(B_QUIT_REQUESTED);
    return B_DISPATCH_MESSAGE;
  }
};

void Collect(QVControl* gadget, std::vector<QVString*>* entries)
{
  if (auto* entry = dynamic_cast<QVString*>(gadget)) entries->push_back(entry);
  for (int32 i = 0; i < gadget->CountChilds(); i++) Collect(gadget->ChildAt(i), entries);
}

class TextEntryApplication : public QVApplication {
public:
  TextEntryApplication() : QVApplication("application/x-vnd.Tessaline-TextEntry", "TessalineTextEntry")
  {
  }

  ~TextEntryApplication() override
  {
    if (fWatchdogSem >= 0) delete_sem(fWatchdogSem);
    if (fWatchdog >= 0) wait_for_thread(fWatchdog, nullptr);
  }

  void ReadyToRun() override
  {
    QVControl* root = MakeTextEntryPage();
    Collect(root, &fEntries);
    for (size_t i = 0; i < fEntries.size(); i++) {
      BMessage invoked(kEntryInvoked);
      invoked.AddInt32("index", int32(i));
      fEntries[i]->SetMessage(&invoked);
      fEntries[i]->SetTarget(this, this);
    }
    fWindow = root->CreateWindow(QVRect<int32>(80, 80, 479, 399), "Tessaline text entries",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitKeys());
    fWindow->Show();
    SyncWindow();
    if (fWindow->Lock()) {
      BRect bounds = fWindow->Bounds();
      if (!gOptions.png.empty() && !WritePng(fWindow->_BackingStore(), gOptions.png))
        std::fprintf(stderr, "tessaline-text-entry: cannot write %s\n", gOptions.png.c_str());
      std::vector<std::string> lines;
      for (size_t i = 0; i < fEntries.size(); i++) {
        QVRect<int32> f = fEntries[i]->Frame();
        lines.push_back("entry " + std::to_string(i) + " " + std::to_string((f.left + f.right) / 2)
                        + " " + std::to_string((f.top + f.bottom) / 2));
      }
      fWindow->Unlock();
      Report("ready " + std::to_string(int(bounds.Width()) + 1) + " "
             + std::to_string(int(bounds.Height()) + 1));
      for (const std::string& line : lines) Report(line);
    }
    if (gOptions.quitWhenDrawn) {
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    if (gOptions.compose) PostMessage(kCompose);
    fWatchdogSem = create_sem(0, "text entry watchdog");
    fWatchdog = spawn_thread(Watchdog, "text entry watchdog", B_NORMAL_PRIORITY, this);
    if (fWatchdog >= 0) resume_thread(fWatchdog);
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what == kEntryInvoked) {
      int32 index = -1;
      message->FindInt32("index", &index);
      std::string text;
      if (index >= 0 && size_t(index) < fEntries.size() && fWindow->Lock()) {
        text = fEntries[size_t(index)]->Text();
        fWindow->Unlock();
      }
      Report("text " + std::to_string(index) + " " + text);
      return;
    }
    if (message->what == kCompose) {
      Compose();
      return;
    }
    QVApplication::MessageReceived(message);
  }

private:
  void SyncWindow()
  {
    BMessage reply;
    BMessenger(nullptr, fWindow).SendMessage(kSync, &reply);
  }

  // Composes two characters in the first entry through the SDL2 display and
  // reports what the entry and SDL show.
  void Compose()
  {
    auto* display = dynamic_cast<SdlDisplay*>(Display::Current());
    if (display == nullptr || fEntries.empty()) {
      Report("composed (no SDL2 display)");
      return;
    }
    QVString* entry = fEntries[0];
    if (fWindow->Lock()) {
      fWindow->Activate(true);
      if (auto* container = dynamic_cast<QVContainer*>(fWindow->ChildAt(0))) container->MakeFocus(true);
      entry->MakeFocus(true);
      fWindow->Unlock();
    }
    SyncWindow();
    const std::string composition = "\xE6\xBC\xA2\xE5\xAD\x97";
    BRect rect;
    bool composed = false;
    // Bounded wait for the display thread, the window and the reply. A
    // composition that went nowhere (its start came before the entry held
    // the focus) is ended before it is pushed again, so the entry sees a
    // fresh start.
    bigtime_t deadline = system_time() + 60000000;
    for (int32 tries = 0; !composed && system_time() < deadline; tries++) {
      if (tries % 50 == 0) {
        if (tries > 0) display->_PushTextEditing(std::string(), 0, 0);
        display->_PushTextEditing(composition, 2, 0);
      }
      snooze(20000);
      SyncWindow();
      if (fWindow->Lock()) {
        composed = entry->SelectionMode() == 4 && std::string(entry->Text()) == composition;
        fWindow->Unlock();
      }
      composed = composed && display->_TextInputRect(&rect);
    }
    if (!fWindow->Lock()) return;
    QVRect<int32> frame = entry->Frame();
    QVRect<int32> area = entry->TextArea();
    // The first pixel row of the composition's background.
    const BBitmap* pixels = fWindow->_BackingStore();
    const uint8* row = static_cast<const uint8*>(pixels->Bits())
                       + (area.top + 1) * pixels->BytesPerRow();
    const uint8* pixel = row + 4 * (area.left + 3);
    qv_color paint = qv_preferences->Color(QV_PEN_PAINT);
    bool penOk = pixel[2] == paint.R() && pixel[1] == paint.G() && pixel[0] == paint.B();
    std::string text = entry->Text();
    if (!gOptions.png.empty()) WritePng(pixels, gOptions.png);
    fWindow->Unlock();
    Report("composed " + text);
    Report(std::string("composition pen ") + (penOk ? "ok" : "wrong"));
    Report("entry-frame " + Rect(frame));
    Report("input-rect " + Rect(QVRect<int32>(int32(rect.left), int32(rect.top), int32(rect.right),
                                             int32(rect.bottom))));
  }

  static int32 Watchdog(void* data)
  {
    auto* app = static_cast<TextEntryApplication*>(data);
    if (acquire_sem_etc(app->fWatchdogSem, 1, B_RELATIVE_TIMEOUT, gOptions.lifetime) == B_TIMED_OUT) {
      Report("timed out");
      app->PostMessage(B_QUIT_REQUESTED);
    }
    return 0;
  }

  QVWindow* fWindow = nullptr;
  std::vector<QVString*> fEntries;
  sem_id fWatchdogSem = -1;
  thread_id fWatchdog = -1;
};

bool ParseOptions(int argc, char** argv)
{
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--report") {
      gOptions.report = true;
    } else if (arg == "--quit-when-drawn") {
      gOptions.quitWhenDrawn = true;
    } else if (arg == "--compose") {
      gOptions.compose = true;
    } else if (arg == "--smoke-seconds" && i + 1 < argc) {
      int seconds = std::atoi(argv[++i]);
      if (seconds <= 0) return false;
      gOptions.lifetime = bigtime_t(seconds) * 1000000;
    } else if (arg == "--png" && i + 1 < argc) {
      gOptions.png = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr, "usage: tessaline-text-entry [--report] [--png OUT] [--quit-when-drawn] "
                         "[--compose] [--smoke-seconds N]\n");
    return 2;
  }
  auto app = std::make_unique<TextEntryApplication>();
  app->Run();
  app.reset();
  Report("quit");
  return 0;
}
