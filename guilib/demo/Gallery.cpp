// tessaline-gallery: one toolkit window that shows what the toolkit's
// gadgets look like: every frame type, push pads with bubble help, an
// expander with its targets, title groups, tabs whose pages hold nested
// groups of both orientations with borders, an open group, the toolkit's
// fonts and some of its icons, labels and a status line. It lays itself out
// again when the window is resized or the toolkit's settings change.
//
// Options: --report prints "ready W H" once the window has been drawn and a
// line for each pad pressed; --png OUT writes the window's pixels to a PNG
// once drawn; --smoke (for the display smoke test) also resizes the window
// once before it reports, reports where the first pad is ("pad First X Y",
// window coordinates), then quits by itself once a pad has been pressed, or
// after --smoke-seconds (default 60) when none is.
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
#include "GalleryGadgets.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVBox.h"
#include "QVFlexLabel.h"
#include "QVGroupExpander.h"
#include "QVIconManager.h"
#include "QVLabel.h"
#include "QVOpenGroup.h"
#include "QVPicture.h"
#include "QVSeparator.h"
#include "QVStatusText.h"
#include "QVTabGroup.h"
#include "QVTitleGroup.h"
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
};

Options gOptions;

// Sent to a window only to learn that it has handled and drawn everything
// posted before; the toolkit window drops it.
const uint32 kSync = 'gSyn';

void Report(const std::string& line)
{
  if (!gOptions.report) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool WritePng(const BBitmap* pixels, const std::string& path)
{
  BBitmapStream stream(new BBitmap(pixels));
  BMallocIO png;
  if (BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &png, B_PNG_FORMAT) !=
      B_OK)
    return false;
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(png.Buffer()), static_cast<std::streamsize>(png.BufferLength()));
  return static_cast<bool>(out);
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

const char* const kFrameNames[] = {"none",        "groove",   "button", "field",  "blank",
                                   "thin sunken", "outlined", "thin raised", "list", "focus",
                                   "paint",       "custom",   "flat",   "header", "field button"};

QVBox* MakeBox(const char* name, int32 orientation, int32 space, int32 border,
               qv_frame_type frame = QV_FRAME_NONE, qv_pen background = -2)
{
  auto* box = new QVBox(name, 0);
  box->SetOrientation(orientation);
  box->SetSpace(space);
  box->SetFrameType(frame);
  QVRect<int32> insets = box->FrameRect();
  box->SetBorder(QVRect<int32>(insets.left + border, insets.top + border, insets.right + border,
                               insets.bottom + border));
  box->SetBackgroundPen(background);
  return box;
}

QVTitleGroup* MakeTitled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

// A centred line of text that stretches with its row.
QVFlexLabel* MakeLabel(const char* text, qv_font font)
{
  auto* label = new QVFlexLabel(text, 0);
  label->SetLabel(text, false);
  label->SetFont(font);
  label->SetAlignment(0);
  return label;
}

// Every frame type, five to a row, each a swatch numbered by its position
// (which is its type) with the type's name below.
QVControl* FrameTypes()
{
  QVTitleGroup* group = MakeTitled("Frame types", 1);
  group->SetColumns(5);
  for (int32 type = QV_FRAME_NONE; type <= QV_FRAME_FIELD_BUTTON; type++) {
    QVBox* cell = MakeBox("frame cell", 1, 2, 0);
    cell->AddChild(new GallerySwatch(std::to_string(type).c_str(), type, QV_PEN_BG_HIGH, true),
                   nullptr);
    cell->AddChild(MakeLabel(kFrameNames[type], QV_FONT_SMALL), nullptr);
    group->AddChild(cell, nullptr);
  }
  return group;
}

// Push pads with bubble help, a separator, and an expander that shows or
// hides the group below it. `first` is set to the first pad.
QVControl* Controls(GalleryPad** first)
{
  QVTitleGroup* group = MakeTitled("Controls", 1);
  *first = new GalleryPad("First", "The first pad: press it to see the status line change.", false);
  group->AddChild(*first, nullptr);
  group->AddChild(new GalleryPad("Second", "Tab and Shift-Tab move between the pads.", false),
                  nullptr);
  group->AddChild(new GalleryPad("Toggle", "This pad stays on until it is pressed again.", true),
                  nullptr);
  auto* disabled = new GalleryPad("Disabled", "A disabled pad takes no clicks.", false);
  disabled->SetEnabled(false, false);
  group->AddChild(disabled, nullptr);
  group->AddChild(new QVSeparator("separator", 0), nullptr);

  auto* expander = new QVGroupExpander("Details", 0);
  expander->SetLabel("Details", false);
  expander->SetBubbleHelp("Shows or hides the details below.");
  group->AddChild(expander, nullptr);
  QVBox* details = MakeBox("details", 1, 2, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  const char* lines[] = {"Labels left,", "centred", "and right."};
  for (int32 i = 0; i < 3; i++) {
    auto* line = new QVFlexLabel(lines[i], 0);
    line->SetLabel(lines[i], false);
    line->SetAlignment(i == 0 ? 1 : i == 1 ? 0 : 2);
    details->AddChild(line, nullptr);
  }
  group->AddChild(details, nullptr);
  expander->AddTarget(details);
  return group;
}

// Groups inside groups: a column, a row, a two-column grid and three levels
// of nesting, each with its own border and background.
QVControl* Groups()
{
  QVBox* group = MakeBox("groups page", 0, 6, 6);

  QVBox* column = MakeBox("column", 1, 3, 4, QV_FRAME_GROOVE, QV_PEN_BG_HIGH);
  for (const char* name : {"A1", "A2", "A3"})
    column->AddChild(new GallerySwatch(name, QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  group->AddChild(column, nullptr);

  QVBox* row = MakeBox("row", 0, 3, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_LOW);
  for (const char* name : {"B1", "B2", "B3"})
    row->AddChild(new GallerySwatch(name, QV_FRAME_THIN_RAISED, QV_PEN_BG_BUTTON, true), nullptr);
  group->AddChild(row, nullptr);

  QVBox* grid = MakeBox("grid", 1, 3, 4, QV_FRAME_OUTLINED, QV_PEN_BG_READ);
  grid->SetColumns(2);
  for (const char* name : {"C1", "C2", "C3", "C4"})
    grid->AddChild(new GallerySwatch(name, QV_FRAME_FIELD, QV_PEN_BG_EDIT, true), nullptr);
  group->AddChild(grid, nullptr);

  QVBox* outer = MakeBox("outer", 0, 3, 6, QV_FRAME_BLANK, QV_PEN_BG_SLIDER);
  QVBox* middle = MakeBox("middle", 1, 3, 6, QV_FRAME_THIN_RAISED, QV_PEN_BG_HIGH);
  QVBox* inner = MakeBox("inner", 0, 3, 6, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  inner->AddChild(new GallerySwatch("D1", QV_FRAME_FLAT, QV_PEN_PAINT, true), nullptr);
  inner->AddChild(new GallerySwatch("D2", QV_FRAME_FLAT, QV_PEN_PAINT, true), nullptr);
  middle->AddChild(inner, nullptr);
  middle->AddChild(new GallerySwatch("D3", QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  outer->AddChild(middle, nullptr);
  outer->AddChild(new GallerySwatch("D4", QV_FRAME_FLAT, QV_PEN_PAINTSHINE, true), nullptr);
  group->AddChild(outer, nullptr);
  return group;
}

// An open group: a row that may be narrower than its tiles, which it clips.
// It draws only inside its inner area, so the field frame around it belongs
// to a plain group that holds it.
QVControl* OpenRow()
{
  auto* row = new QVOpenGroup("open row", 0);
  row->SetOrientation(0);
  row->SetSpace(3);
  row->SetBorder(QVRect<int32>(4, 4, 4, 4));
  row->SetBackgroundPen(QV_PEN_BG_LIST);
  for (int32 i = 1; i <= 12; i++) {
    std::string name = "E" + std::to_string(i);
    row->AddChild(new GallerySwatch(name.c_str(), QV_FRAME_THIN_RAISED, QV_PEN_BG_BUTTON, false),
                  nullptr);
  }
  auto* field = new QVControl("open row field", 0);
  field->SetFrameType(QV_FRAME_FIELD);
  field->SetBackgroundPen(QV_PEN_BG_LIST);
  field->AddChild(row, nullptr);
  return field;
}

// The toolkit's fonts and a few of its icons.
QVControl* TextAndPictures()
{
  QVBox* page = MakeBox("text page", 1, 4, 6);
  const struct {
    const char* text;
    qv_font font;
  } samples[] = {{"The normal font", QV_FONT_NORMAL},
                 {"The fixed font", QV_FONT_FIXED},
                 {"The title font", QV_FONT_TITLE},
                 {"The small font", QV_FONT_SMALL},
                 {"The large font", QV_FONT_LARGE}};
  for (const auto& sample : samples) page->AddChild(MakeLabel(sample.text, sample.font), nullptr);
  // Pictures keep their own size; empty stretching swatches on both sides
  // let the row, and so the window, grow.
  QVBox* icons = MakeBox("icons", 0, 8, 4, QV_FRAME_THIN_SUNKEN, QV_PEN_BG_EDIT);
  icons->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  for (const char* name : {"ArrowLeft", "ArrowUp", "ArrowDown", "ArrowRight", "Checkmark",
                           "Crystal", "Cycle"}) {
    auto* picture = new QVPicture(name, 0);
    picture->SetBitmap(QVIconManager::GetIcon(name, QV_ICON_NORMAL));
    picture->SetBubbleHelp(name);
    icons->AddChild(picture, nullptr);
  }
  icons->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  page->AddChild(icons, nullptr);
  page->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  return page;
}

// Pages under tabs: the layout demonstrations, an open group, and text.
QVControl* Tabs()
{
  auto* tabs = new QVTabGroup("tabs", 0);
  tabs->SetBubbleHelp("Click a tab, or use the arrow keys while the tabs have the focus. "
                      "Drag a tab away to tear its page off into a window of its own.");
  tabs->EnableTabDragging(true);
  QVControl* groups = Groups();
  groups->SetLabel("Groups and borders", false);
  tabs->AddChild(groups, nullptr);
  QVBox* open = MakeBox("open page", 1, 6, 6);
  open->SetLabel("Open group", false);
  open->AddChild(MakeLabel("This row may be made narrower than its tiles; it clips them.",
                           QV_FONT_NORMAL),
                 nullptr);
  open->AddChild(OpenRow(), nullptr);
  open->AddChild(new GallerySwatch("", QV_FRAME_NONE, -2, true), nullptr);
  tabs->AddChild(open, nullptr);
  QVControl* text = TextAndPictures();
  text->SetLabel("Fonts and icons", false);
  tabs->AddChild(text, nullptr);
  return tabs;
}

class GalleryApplication : public QVApplication {
public:
  GalleryApplication() : QVApplication("application/x-vnd.Tessaline-Gallery", "TessalineGallery")
  {
  }

  ~GalleryApplication() override { StopWatchdog(); }

  void ReadyToRun() override
  {
    QVBox* root = MakeBox("gallery", 1, 6, 8, QV_FRAME_NONE, QV_PEN_BG_MED);
    root->AddChild(MakeLabel("Tessaline gallery", QV_FONT_LARGE), nullptr);
    QVBox* top = MakeBox("top", 0, 8, 0);
    top->AddChild(FrameTypes(), nullptr);
    top->AddChild(Controls(&fFirstPad), nullptr);
    root->AddChild(top, nullptr);
    root->AddChild(Tabs(), nullptr);
    QVBox* statusRow = MakeBox("status row", 0, 4, 0);
    auto* statusLabel = new QVLabel("status label", 0);
    statusLabel->SetLabel("Status:", false);
    statusRow->AddChild(statusLabel, nullptr);
    fStatus = new QVStatusText("status", 0);
    fStatus->SetLabel("Ready. Resize the window to see the layout follow.", false);
    statusRow->AddChild(fStatus, nullptr);
    root->AddChild(statusRow, nullptr);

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
      QVRect<int32> pad = fFirstPad->Frame();
      if (!gOptions.png.empty() && !WritePng(fWindow->_BackingStore(), gOptions.png))
        std::fprintf(stderr, "tessaline-gallery: cannot write %s\n", gOptions.png.c_str());
      fWindow->Unlock();
      Report("ready " + std::to_string(static_cast<int>(bounds.Width()) + 1) + " " +
             std::to_string(static_cast<int>(bounds.Height()) + 1));
      Report("pad First " + std::to_string((pad.left + pad.right) / 2) + " " +
             std::to_string((pad.top + pad.bottom) / 2));
    }
    if (gOptions.smoke) StartWatchdog();
  }

  void MessageReceived(BMessage* message) override
  {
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
      fStatus->SetLabel(text.c_str(), true);
      fWindow->Unlock();
    }
    if (gOptions.smoke) PostMessage(B_QUIT_REQUESTED);
  }

  bool TimedOut() const { return fTimedOut; }

private:
  void SyncWindow()
  {
    BMessage reply;
    BMessenger(nullptr, fWindow).SendMessage(kSync, &reply);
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
  QVStatusText* fStatus = nullptr;
  GalleryPad* fFirstPad = nullptr;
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
                 "usage: tessaline-gallery [--report] [--png OUT] [--smoke [--smoke-seconds N]]\n");
    return 2;
  }
  auto app = std::make_unique<GalleryApplication>();
  app->Run();
  bool timedOut = app->TimedOut();
  app.reset();
  Report("quit");
  return timedOut ? 3 : 0;
}
