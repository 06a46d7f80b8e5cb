// controls-demo: one window with every control of the interface kit side by
// side: menu bar and menu field, text controls, check box, radio buttons,
// a box, string view, list and text views in scroll views, and buttons
// (the default one answers Enter). With --report it prints "ready" once
// drawn, "host: TEXT" as the host field changes, "menu: LABEL" for each
// menu command, "selection: TEXT" when the notes' selection is copied and
// "alert: N" for the button chosen in the alert that File > "Ask…" opens,
// and "minimize: 0" or "1" as the window is minimised and brought back
// (File > "Minimize briefly" minimises it and brings it back a second
// later).
// With --headless-png OUT it draws the window on the headless display,
// replays the smoke test's input (the menu command, a click at --click X,Y
// and the keys of --type TEXT), writes the window's pixels and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "Clipboard.h"
#include "Invoker.h"
#include "DemoSnapshot.h"
#include "ListView.h"
#include "ListItem.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

namespace {

// Builds a window of sample controls and turns what happens in it into report lines. The command
// line fills gOptions before the application exists; ReadyToRun then opens the window and, for a
// headless run, queues the input followed by a snapshot request. Menu items, buttons and the host
// field carry the message codes below, and the window's MessageReceived acts on most of them.
// Quitting goes through the application, so the menu, the close button and the snapshot all end
// the program the same way.
const uint32 kReady = platform_detail::FourCharCode("redy");
const uint32 kSnapshot = platform_detail::FourCharCode("snap");
const uint32 kReset = platform_detail::FourCharCode("rset");
const uint32 kQuit = platform_detail::FourCharCode("quit");
const uint32 kHostEdited = platform_detail::FourCharCode("host");
const uint32 kConnect = platform_detail::FourCharCode("conn");
const uint32 kCancel = platform_detail::FourCharCode("cncl");
const uint32 kMode = platform_detail::FourCharCode("mode");
const uint32 kAsk = platform_detail::FourCharCode("ask ");
const uint32 kAnswer = platform_detail::FourCharCode("answ");
const uint32 kMinimizeBriefly = platform_detail::FourCharCode("mini");
const uint32 kRestore = platform_detail::FourCharCode("rstr");

// An empty headlessPng means a normal interactive run. clickAt counts only while click is true.
struct Options {
  std::string headlessPng;
  bool click = false;
  BPoint clickAt;
  std::string type;
  bool report = false;
};

Options gOptions;

void Report(const std::string& line) {
  if (!gOptions.report) return;
  std::printf("%s\n", line.c_str());
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for a line
  // might not see it until much later.
  std::fflush(stdout);
}

// The notes: copying reports the copied text, so the smoke test can check
// what went to the clipboard.
class NotesView : public BTextView {
public:
  NotesView(BRect frame, BRect textRect)
      : BTextView(frame, "notes", textRect, B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE) {}
  void Copy(BClipboard* clipboard) override {
    // The base class copies first, so the line appears only after that call has returned.
    BTextView::Copy(clipboard);
    int32 start = 0, end = 0;
    GetSelection(&start, &end);
    // The offsets mark a half-open range: 0 and 5 at the start of the initial text give "Notes".
    // An empty selection gives an empty string after the label.
    Report("selection: " + std::string(Text() + start, end - start));
  }
};

class DemoWindow : public BWindow {
public:
  DemoWindow() : BWindow(BRect(80, 80, 599, 459), "Controls demo", B_TITLED_WINDOW, B_NOT_RESIZABLE) {
    BRect bounds = Bounds();
    auto* bar = new BMenuBar(BRect(0, 0, bounds.right, 18), "bar");
    auto* file = new BMenu("File");
    file->AddItem(new BMenuItem("Reset", new BMessage(kReset), 'R'));
    file->AddItem(new BMenuItem("Ask…", new BMessage(kAsk)));
    file->AddItem(new BMenuItem("Minimize briefly", new BMessage(kMinimizeBriefly)));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem("Quit", new BMessage(kQuit), 'Q'));
    bar->AddItem(file);
    auto* edit = new BMenu("Edit");
    // These four codes have no case in MessageReceived below, so the window leaves them to its
    // base class.
    edit->AddItem(new BMenuItem("Cut", new BMessage(B_CUT), 'X'));
    edit->AddItem(new BMenuItem("Copy", new BMessage(B_COPY), 'C'));
    edit->AddItem(new BMenuItem("Paste", new BMessage(B_PASTE), 'V'));
    edit->AddItem(new BMenuItem("Select All", new BMessage(B_SELECT_ALL), 'A'));
    bar->AddItem(edit);
    AddChild(bar);
    // A BMenuBar may resize itself to its items once attached, so its frame is read only after
    // AddChild. Frames include their last pixel, hence the 1: a bottom of 18 starts the panel at
    // 19.
    float top = bar->Frame().bottom + 1;

    // Everything below is placed in the panel's coordinates, or in the box's for controls inside
    // it, and not in the window's.
    auto* panel = new BView(BRect(0, top, bounds.right, bounds.bottom), "panel", B_FOLLOW_ALL,
                            B_WILL_DRAW);
    panel->SetViewColor(ui_panel_color());
    AddChild(panel);

    auto* box = new BBox(BRect(10, 8, 260, 178), "connection");
    box->SetLabel("Connection");
    panel->AddChild(box);
    // Kept as a member because the host and connect messages read its text later.
    fHost = new BTextControl(BRect(10, 22, 240, 42), "host", "Host:", "", nullptr);
    fHost->SetDivider(50);
    fHost->SetModificationMessage(new BMessage(kHostEdited));
    box->AddChild(fHost);
    auto* user = new BTextControl(BRect(10, 48, 240, 68), "user", "User:", "anonymous", nullptr);
    user->SetDivider(50);
    box->AddChild(user);
    box->AddChild(new BCheckBox(BRect(10, 76, 140, 94), "passive", "Passive mode", nullptr));
    // Radio buttons exclude each other among siblings, so both must be children of the same box.
    auto* binary = new BRadioButton(BRect(10, 100, 140, 118), "binary", "Binary", new BMessage(kMode));
    binary->SetValue(B_CONTROL_ON);
    box->AddChild(binary);
    box->AddChild(new BRadioButton(BRect(10, 122, 140, 140), "ascii", "ASCII", new BMessage(kMode)));
    auto* disabled = new BCheckBox(BRect(10, 146, 160, 164), "log", "Log (unavailable)", nullptr);
    disabled->SetEnabled(false);
    box->AddChild(disabled);

    auto* kinds = new BPopUpMenu("kind");
    kinds->AddItem(new BMenuItem("FTP", nullptr));
    kinds->AddItem(new BMenuItem("FTP over a firewall", nullptr));
    // The items must be in place before ItemAt(0) can find one to mark.
    kinds->ItemAt(0)->SetMarked(true);
    panel->AddChild(new BMenuField(BRect(10, 188, 260, 208), "kind", "Kind:", kinds));

    auto* list = new BListView(BRect(272, 12, 494, 118), "sites");
    for (const char* site : {"archive.example.org", "files.example.net", "mirror.example.com",
                             "updates.example.org", "music.example.net", "docs.example.com",
                             "tools.example.org"})
      list->AddItem(new BStringItem(site));
    list->Select(1);
    // The scroll view wraps its target and adds the vertical bar outside it, which is why the list
    // stops at 494 in a panel that reaches 519.
    panel->AddChild(new BScrollView("sites-scroll", list, B_FOLLOW_NONE, 0, false, true));

    // The second rectangle is the text area in the view's own coordinates. The view is 222 by 128,
    // so 219 and 125 leave a margin of 3 on each side.
    fNotes = new NotesView(BRect(272, 134, 494, 262), BRect(3, 3, 219, 125));
    fNotes->SetText("Notes: the notes take several lines and wrap long lines at the words. "
                    "Select some text and copy it.");
    panel->AddChild(new BScrollView("notes-scroll", fNotes, B_FOLLOW_NONE, 0, false, true));

    fStatus = new BStringView(BRect(10, 220, 260, 236), "status", "Not connected.");
    panel->AddChild(fStatus);

    auto* cancel = new BButton(BRect(330, 300, 405, 324), "cancel", "Cancel", new BMessage(kCancel));
    auto* connect = new BButton(BRect(420, 300, 495, 324), "connect", "Connect", new BMessage(kConnect));
    panel->AddChild(cancel);
    panel->AddChild(connect);
    connect->MakeDefault(true);
  }

  // Cases that are dealt with return. Whatever reaches the end goes to BWindow, which needs its
  // own messages.
  void MessageReceived(BMessage* message) override {
    switch (message->what) {
      case kReady: Report("ready"); return;
      case kSnapshot: {
        // A failed write is only printed; the quit below follows either way, so a headless run
        // does not hang.
        if (!demo_snapshot::WritePng(_BackingStore(), gOptions.headlessPng))
          std::fprintf(stderr, "controls-demo: cannot write %s\n", gOptions.headlessPng.c_str());
        be_app->PostMessage(B_QUIT_REQUESTED);
        return;
      }
      case kReset:
        fStatus->SetText("Settings reset.");
        Report("menu: Reset");
        return;
      case kQuit: be_app->PostMessage(B_QUIT_REQUESTED); return;
      // The text is read when the message is handled, so after quick edits a line may already show
      // a later state.
      case kHostEdited: Report(std::string("host: ") + fHost->Text()); return;
      case kConnect:
        fStatus->SetText((std::string("Connecting to ") + fHost->Text() + "...").c_str());
        Report("connect");
        return;
      case kCancel: Report("cancel"); return;
      case kAsk: {
        auto* alert = new BAlert("Reset settings", "Reset every setting of the demo?", "Cancel",
                                 "Reset", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        // Go with an invoker returns at once and the window keeps running. The choice arrives
        // later as kAnswer, with 0 for "Cancel" and 1 for "Reset".
        alert->Go(new BInvoker(new BMessage(kAnswer), this));
        return;
      }
      case kMinimizeBriefly: {
        Minimize(true);
        BMessenger self(this);
        // The wait runs on its own thread, since sleeping here would stop the window's message
        // loop. The thread holds a copy of the messenger instead of a window pointer, so it never
        // touches the window directly. snooze takes microseconds: 1000000 is one second.
        std::thread([self] {
          snooze(1000000);
          self.SendMessage(kRestore);
        }).detach();
        return;
      }
      case kRestore: Minimize(false); return;
      case kAnswer: {
        // Stays -1 if the message has no "which" field.
        int32 which = -1;
        message->FindInt32("which", &which);
        Report("alert: " + std::to_string(which));
        return;
      }
      default: break;
    }
    BWindow::MessageReceived(message);
  }

  // Overridden so that each call is reported, whether it comes from the menu item or from
  // elsewhere.
  void Minimize(bool minimize) override {
    BWindow::Minimize(minimize);
    Report(std::string("minimize: ") + (minimize ? "1" : "0"));
  }

  bool QuitRequested() override {
    // Closing the window alone would leave the application running, so it is told to quit too.
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
  }

private:
  BTextControl* fHost;
  NotesView* fNotes;
  BStringView* fStatus;
};

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ControlsDemo") {}

  void ReadyToRun() override {
    auto* window = new DemoWindow();
    window->Show();
    window->PostMessage(kReady);
    if (gOptions.headlessPng.empty()) return;
    // The smoke test's input, replayed: the menu command, the click, the keys.
    window->PostMessage(kReset);
    if (gOptions.click) demo_snapshot::PostClick(window, gOptions.clickAt);
    demo_snapshot::PostTyping(window, gOptions.type);
    // Must be posted last: the window handles its messages in order, so the picture shows the
    // effect of those queued before it.
    window->PostMessage(kSnapshot);
  }
};

// An option that lacks its value fails the i + 1 test and ends in the last branch, as an unknown
// option does.
bool ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--report") {
      gOptions.report = true;
    } else if (arg == "--headless-png" && i + 1 < argc) {
      gOptions.headlessPng = argv[++i];
    } else if (arg == "--type" && i + 1 < argc) {
      gOptions.type = argv[++i];
    } else if (arg == "--click" && i + 1 < argc) {
      int x = 0, y = 0;
      // "120,45" fills both numbers, while "120" fills one and is refused.
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return false;
      gOptions.click = true;
      gOptions.clickAt = BPoint(static_cast<float>(x), static_cast<float>(y));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr,
                 "usage: controls-demo [--report] [--headless-png OUT [--click X,Y] [--type TEXT]]\n");
    return 2;
  }
  // Set before the application object is made, so the choice is there for whatever reads it from
  // then on. The 1 replaces a value already in the environment.
  if (!gOptions.headlessPng.empty()) setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  return 0;
}
