// tessaline-gallery: one toolkit window that shows what the toolkit's
// gadgets look like (the content is built in GalleryContent.cpp). It lays
// itself out again when the window is resized or the toolkit's settings
// change.
//
// Options: --tab N shows the tab group's page N first; --report prints
// "ready W H" once the window has been drawn and a
// line for each pad pressed, each tab chosen ("tab N") and each time the
// details open or close; --png OUT writes the window's pixels to a PNG once
// drawn, and again after each change of the details or of the tab shown;
// --smoke (for the display smoke test) also resizes the window once before it reports,
// reports where the first pad, the details expander and the first tab are
// ("pad First X Y", "details X Y", "tab0 X Y", and "splitter X Y" for each
// splitter bar shown, window coordinates), checks
// after each change of the details that the window equals a new window of
// the same layout ("details open same" or "... differs N"), then quits by
// itself once a pad has been pressed, or after --smoke-seconds (default 60)
// when none is.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "GalleryContent.h"
#include "GalleryOutput.h"
#include "GalleryGadgets.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVBalance.h"
#include "QVGroupExpander.h"
#include "QVTabGroup.h"
#include "QVStatusText.h"
#include "QVWindow.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "Window.h"

namespace {

struct Options {
  bool report = false;
  bool smoke = false;
  bigtime_t smokeTime = 60000000;
  std::string png;
  int32 tab = -1;
};

Options gOptions;

// Sent to a window only to learn that it has handled and drawn everything
// posted before; the toolkit window drops it.
const uint32 kSync = 'gSyn';
// Sent by the tab group and the details expander when the user uses them.
const uint32 kTabChosen = 'gTab';
const uint32 kDetailsToggled = 'gDet';

void Report(const std::string& line)
{
  if (!gOptions.report) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Closing the gallery's window ends the program.
class QuitWithWindow : public BMessageFilter {
public:
  QuitWithWindow() : BMessageFilter(B_QUIT_REQUESTED) {}
  filter_result Filter(BMessage*, BHandler**) override
  {
    be_app->PostMessage(B_QUIT_REQUESTED);
    return B_DISPATCH_MESSAGE;
  }
};

class GalleryApplication : public QVApplication {
public:
  GalleryApplication() : QVApplication("application/x-vnd.Tessaline-Gallery", "TessalineGallery")
  {
  }

  ~GalleryApplication() override { StopWatchdog(); }

  void ReadyToRun() override
  {
    QVControl* root = MakeGalleryContent(&fParts);
    fParts.tabs->SetMessage(kTabChosen);
    fParts.tabs->SetTarget(this, this);
    fParts.details->SetMessage(kDetailsToggled);
    fParts.details->SetTarget(this, this);

    if (gOptions.tab >= 0) fParts.tabs->Select(gOptions.tab);
    fWindow = root->CreateWindow(QVRect<int32>(60, 60, 679, 519), "Tessaline gallery",
                                 B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    fWindow->AddCommonFilter(new QuitWithWindow());
    fWindow->Show();
    SyncWindow();
    if (gOptions.smoke && fWindow->Lock()) {
      // Shows that the content follows the window's size.
      fWindow->ResizeBy(40, 30);
      fWindow->Unlock();
      SyncWindow();
    }
    if (fWindow->Lock()) {
      BRect bounds = fWindow->Bounds();
      // The container fills the window, so its coordinates are the window's.
      QVRect<int32> pad = fParts.firstPad->Frame();
      if (!gOptions.png.empty() && !WritePng(fWindow->_BackingStore(), gOptions.png))
        std::fprintf(stderr, "tessaline-gallery: cannot write %s\n", gOptions.png.c_str());
      fWindow->Unlock();
      Report("ready " + std::to_string(static_cast<int>(bounds.Width()) + 1) + " " +
             std::to_string(static_cast<int>(bounds.Height()) + 1));
      Report("pad First " + Middle(pad));
      Report("details " + Middle(fParts.details->Frame()));
      QVRect<int32> tabs = fParts.tabs->Frame();
      float width = 0;
      fParts.tabs->Labels()->FindFloat("RealWidth", 0, &width);
      Report("tab0 " + std::to_string(tabs.left + int32(width) / 2) + " " +
             std::to_string(tabs.top + 6));
      ReportSplitters(root);
    }
    if (gOptions.smoke) StartWatchdog();
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what == kTabChosen) {
      int32 selection = -1;
      // The new page is drawn before the picture is written out again.
      if (fWindow != nullptr) SyncWindow();
      if (fWindow != nullptr && fWindow->Lock()) {
        selection = fParts.tabs->CurrentSelection();
        if (!gOptions.png.empty()) WritePng(fWindow->_BackingStore(), gOptions.png);
        fWindow->Unlock();
      }
      Report("tab " + std::to_string(selection));
      return;
    }
    if (message->what == kDetailsToggled) {
      DetailsToggled();
      return;
    }
    if (message->what != GalleryPad::kPressed) {
      QVApplication::MessageReceived(message);
      return;
    }
    const char* pad = nullptr;
    bool on = false;
    message->FindString("pad", &pad);
    message->FindBool("on", &on);
    std::string text = std::string("Pressed ") + (pad != nullptr ? pad : "?");
    if (pad != nullptr && std::strcmp(pad, "Toggle") == 0) text += on ? " (on)" : " (off)";
    Report(text);
    if (fWindow != nullptr && fWindow->Lock()) {
      fParts.status->SetLabel(text.c_str(), true);
      fWindow->Unlock();
    }
    if (gOptions.smoke) PostMessage(B_QUIT_REQUESTED);
  }

  bool TimedOut() const { return fTimedOut; }

private:
  static std::string Middle(QVRect<int32> r)
  {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  }

  // The splitter bars shown ("splitter X Y" at each bar's middle), for the
  // smoke tests that drag them.
  static void ReportSplitters(QVControl* gadget)
  {
    if (gadget->IsHidden() || gadget->IsFolded()) return;
    if (dynamic_cast<QVBalance*>(gadget) != nullptr) Report("splitter " + Middle(gadget->Frame()));
    for (int32 i = 0; i < gadget->CountChilds(); i++) ReportSplitters(gadget->ChildAt(i));
  }

  static void SyncWindow(BWindow* window)
  {
    BMessage reply;
    BMessenger(nullptr, window).SendMessage(kSync, &reply);
  }

  void SyncWindow() { SyncWindow(fWindow); }

  // The details opened or closed: the window is written out again, and in
  // a smoke run compared with a new window of the same layout and size.
  void DetailsToggled()
  {
    SyncWindow();
    bool open = false;
    BRect frame;
    if (!fWindow->Lock()) return;
    open = fParts.details->Value();
    frame = fWindow->Frame();
    if (!gOptions.png.empty()) WritePng(fWindow->_BackingStore(), gOptions.png);
    std::unique_ptr<BBitmap> have(new BBitmap(fWindow->_BackingStore()));
    fWindow->Unlock();
    std::string line = std::string("details ") + (open ? "open" : "closed");
    if (gOptions.smoke) {
      GalleryParts parts;
      QVControl* root = MakeGalleryContent(&parts);
      if (!open) parts.details->SetValue(false);
      QVWindow* fresh = root->CreateWindow(
          QVRect<int32>(int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)),
          "Tessaline gallery check", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
      fresh->Show();
      SyncWindow(fresh);
      int32 differing = 0;
      if (fresh->Lock()) {
        const BBitmap* want = fresh->_BackingStore();
        if (want->Bounds() != have->Bounds()) {
          differing = -1;
        } else {
          const int32 words = (have->Bounds().IntegerWidth() + 1);
          for (int32 y = 0; y <= have->Bounds().IntegerHeight(); y++) {
            const uint8* a = static_cast<const uint8*>(have->Bits()) + y * have->BytesPerRow();
            const uint8* b = static_cast<const uint8*>(want->Bits()) + y * want->BytesPerRow();
            for (int32 x = 0; x < words; x++)
              if (std::memcmp(a + 4 * x, b + 4 * x, 3) != 0) differing++;
          }
        }
        fresh->Quit();
      }
      line += differing == 0 ? " same" : " differs " + std::to_string(differing);
    }
    Report(line);
  }

  // Ends a smoke run that got no click in time.
  void StartWatchdog()
  {
    fWatchdogSem = create_sem(0, "gallery watchdog");
    fWatchdog = spawn_thread(WatchdogThread, "gallery watchdog", B_NORMAL_PRIORITY, this);
    if (fWatchdog >= 0) resume_thread(fWatchdog);
  }

  void StopWatchdog()
  {
    if (fWatchdogSem >= 0) delete_sem(fWatchdogSem);
    if (fWatchdog >= 0) wait_for_thread(fWatchdog, nullptr);
    fWatchdogSem = -1;
    fWatchdog = -1;
  }

  static int32 WatchdogThread(void* data)
  {
    auto* app = static_cast<GalleryApplication*>(data);
    if (acquire_sem_etc(app->fWatchdogSem, 1, B_RELATIVE_TIMEOUT, gOptions.smokeTime) ==
        B_TIMED_OUT) {
      app->fTimedOut = true;
      Report("timed out");
      app->PostMessage(B_QUIT_REQUESTED);
    }
    return 0;
  }

  QVWindow* fWindow = nullptr;
  GalleryParts fParts;
  sem_id fWatchdogSem = -1;
  thread_id fWatchdog = -1;
  std::atomic<bool> fTimedOut{false};
};

bool ParseOptions(int argc, char** argv)
{
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--report") {
      gOptions.report = true;
    } else if (arg == "--smoke") {
      gOptions.smoke = true;
    } else if (arg == "--smoke-seconds" && i + 1 < argc) {
      int seconds = std::atoi(argv[++i]);
      if (seconds <= 0) return false;
      gOptions.smokeTime = static_cast<bigtime_t>(seconds) * 1000000;
    } else if (arg == "--tab" && i + 1 < argc) {
      gOptions.tab = std::atoi(argv[++i]);
      if (gOptions.tab < 0) return false;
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
    std::fprintf(stderr,
                 "usage: tessaline-gallery [--report] [--tab N] [--png OUT] [--smoke [--smoke-seconds N]]\n");
    return 2;
  }
  auto app = std::make_unique<GalleryApplication>();
  app->Run();
  bool timedOut = app->TimedOut();
  app.reset();
  Report("quit");
  return timedOut ? 3 : 0;
}
