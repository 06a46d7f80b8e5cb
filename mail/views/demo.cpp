// parlec-text-demo: the mail text view with a sample message: header lines
// with clickable addresses, a body with five levels of quoted lines, a link
// of each kind, and a text/enriched part with bold, italic, coloured and
// larger spans. Space pages through the text (at its end the window is told
// 'nxum', reported), a right click on a link shows the link menu, a click
// on an address asks for the contact editor (reported).
//
//   --report            prints what a display test needs: the screen points
//                       of a link and of an address, and what happened
//   --headless-dir DIR  draws on the headless display, writes the window's
//                       pixels to DIR/text.png (and after one Space to
//                       DIR/text-paged.png) and quits
//   --ftp-link URL      the FTP link of the sample instead of its own (a
//                       click on it opens Drovi on that server)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "ParlecGlobals.h"
#include "ParlecTextView.h"
#include "Preferences.h"
#include "Window.h"

namespace {

struct Options {
  bool report = false;
  std::string headless_dir;
  std::string ftp_link;
} gOptions;

void Report(const std::string& line)
{
  if (gOptions.report || !gOptions.headless_dir.empty())
    demo_snapshot::Report(line);
}

const char kHeader[] =
    "From        : Ann Example <Ann@Example.org>\n"
    "To          : bob@example.org\n"
    "              carol@example.net\n"
    "Subject     : Re: the meeting notes\n"
    "__________________________________________\n"
    "\n";

const char kBody[] =
    "Hello Ann,\n"
    "\n"
    "> Level one: the notes are at http://www.example.org/notes.html.\n"
    ">> Level two: the secure copy is https://files.example.net/notes\n"
    ">>> Level three: fetch ftp://anonymous@ftp.example.com/pub/notes/all.txt\n"
    ">>>> Level four: or write to mailto:notes@example.org?subject=Notes\n"
    ">>>>> Level five: the local copy file:///boot/home/notes.txt\n"
    "\n"
    "See also www.example.com (the old page).\n"
    "\n"
    "The rest of the notes, to page through with Space:\n"
    "1. Budget for the next quarter, as agreed last week.\n"
    "2. Planning of the release and of its announcement.\n"
    "3. The new folder layout for the shared documents.\n"
    "4. Who answers the questions of the users this month.\n"
    "5. The date of the next meeting.\n"
    "6. Anything else that comes up before then.\n"
    "\n";

const char kEnriched[] =
    "The <bold>agenda</bold> is <italic>short</italic>: the <color><param>red</param>budget</color>,\n"
    "the <bigger><bigger>planning</bigger></bigger> and the <bold italic>questions</bold italic>.\n"
    "\n"
    "Thanks,\n"
    "Bob\n";

class DemoWindow : public BWindow {
public:
  DemoWindow() : BWindow(BRect(40, 40, 679, 399), "Parlec Text Demo", B_TITLED_WINDOW, 0)
  {
    view = new ParlecTextView(Bounds(), false, 'nxum');
    AddChild(view);
    view->change_font();
    view->SetText(kHeader);
    std::string body = kBody;
    if (!gOptions.ftp_link.empty()) {
      const std::string sample = "ftp://anonymous@ftp.example.com/pub/notes/all.txt";
      body.replace(body.find(sample), sample.size(), gOptions.ftp_link);
    }
    view->Insert_bloc(body.c_str());
    view->displayed_header_length = view->TextLength();
    String plain;
    view->parse_enriched_text(kEnriched, &plain);
    view->marque_reply();
    view->parse_hyper_links();
    view->parse_addresses();
    view->Select(0, 0);
    AddCommonFilter(new demo_snapshot::QuitWithWindow());
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'nxum') {
      Report("end of text: next unread message");
      return;
    }
    BWindow::MessageReceived(message);
  }

  ParlecTextView* view;
};

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecTextDemo") {}

  void ReadyToRun() override
  {
    preferences = new Preferences;
    // A colour of its own for each quoting level.
    const rgb_color levels[5] = {{0, 0, 255, 255}, {0, 128, 0, 255}, {160, 0, 160, 255},
                                 {0, 128, 128, 255}, {128, 96, 0, 255}};
    for (int level = 0; level < 5; level++)
      preferences->quoted_color[level] = levels[level];
    parlec_open_contact_editor = [](const char* book, const BMessage& message) {
      const char* email = "";
      message.FindString("email", &email);
      Report(std::string("contact editor for ") + email + " in " + book);
    };
    fWindow = new DemoWindow();
    if (fWindow->Lock()) {
      fWindow->view->MakeFocus(true);
      fWindow->Unlock();
    }
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (fWindow->Lock()) {
      ParlecTextView* view = fWindow->view;
      for (int32 i = 0; i < view->hyper_links.CountItems(); i++) {
        ParlecHyperLink* link = view->hyper_links.LinkAt(i);
        BPoint point = view->PointAt((link->start + link->end) / 2);
        view->ConvertToScreen(&point);
        Report("link " + std::to_string(link->kind) + " " +
               demo_program::Point(int32(point.x), int32(point.y + 5)));
      }
      for (int32 i = 0; i < view->CountAddressLinks(); i++) {
        ParlecHyperLink* link = view->AddressLink(i);
        BPoint point = view->PointAt(link->start + 2);
        view->ConvertToScreen(&point);
        Report("address " + demo_program::Point(int32(point.x), int32(point.y + 5)));
      }
      fWindow->Unlock();
    }
    Report("ready");
    if (!gOptions.headless_dir.empty()) {
      WriteSnapshot("text.png");
      demo_snapshot::PostTyping(fWindow, " ");
      demo_snapshot::SyncWindow(fWindow);
      WriteSnapshot("text-paged.png");
      fWindow->PostMessage(B_QUIT_REQUESTED);
    }
  }

  void WriteSnapshot(const char* name)
  {
    if (!fWindow->Lock())
      return;
    fWindow->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name;
    if (!demo_snapshot::WritePng(fWindow->_BackingStore(), path))
      std::fprintf(stderr, "parlec-text-demo: cannot write %s\n", path.c_str());
    fWindow->Unlock();
  }

  DemoWindow* fWindow = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--report", &gOptions.report),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir),
       demo_program::ValueOption("--ftp-link", &gOptions.ftp_link)});
  if (!known) {
    std::fprintf(stderr, "usage: parlec-text-demo [--report] [--headless-dir DIR] [--ftp-link URL]\n");
    return 2;
  }
  if (!gOptions.headless_dir.empty())
    setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app.reset();
  delete preferences;
  preferences = nullptr;
  return 0;
}
