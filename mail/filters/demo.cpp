// parlec-filters-demo: the filters window over three sample rules, the
// filter editor on the first rule and the three parameter windows of its
// automatic actions, in a scratch mail folder tree, so that every run draws
// the same pixels.
//
//   --headless-dir DIR  draws on the headless display and writes the
//                       filters window (filters.png), the editor with each
//                       of its five tabs (editor-N.png) and the parameter
//                       windows (reply.png, forward.png, redirect.png), then
//                       quits
//   --report            shows the filters window and prints the screen
//                       points a script clicks ("button Add X Y", "row N X
//                       Y", "tab N X Y", "details N X Y", "field name X Y"),
//                       "ready", then "order A,B,C" whenever the rules'
//                       order changes, "editor" when an editor opens and
//                       "tab N" when its tab changes
//   --measure           times, on the headless display, showing and
//                       redrawing the filters window with 1,000 rules, a
//                       dragged row's move, and opening the editor on a
//                       rule of 10 conditions with every action set
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Directory.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecAutoParametersWindows.h"
#include "ParlecFilterWindow.h"
#include "ParlecFiltersList.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecSaisieFilterWindow.h"
#include "ParlecShellServices.h"
#include "ParlecViewExpertMode.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVTabGroup.h"

namespace {

// ReadOptions fills these in main before the application exists; the application only reads them.
// When several are given, ReadyToRun settles the order: measure first, then a non-empty
// headless_dir, then report.
struct Options {
  bool report = false;
  bool measure = false;
  std::string headless_dir;
} gOptions;

// Both are paths as the program sees them. Setup maps them with PathMapping::ToReal to create the
// real directories, but hands them unmapped to dossier_settings and dossier_files.
const char* const kSettings = "/boot/home/config/settings/Vandoral/Parlec";
const char* const kMail = "/boot/home/mail";

// Builds a rule whose conditions depend only on its name and count. Sample("Invoices", 2) gives
// field 0, operator 0, "Invoices 0", then field 1, operator 1, "Invoices 1".
FilterDescription Sample(const char* name, int32 conditions)
{
  FilterDescription rule(name);
  // The field wraps after 4, so ten conditions use fields 0 to 4 twice, and the operator
  // alternates between 0 and 1.
  for (int32 i = 0; i < conditions; i++)
    rule.add_filter(Filter((int8)(i % 5), kTestContains, (int8)(i % 2),
                           (std::string(name) + " " + std::to_string(i)).c_str()));
  return rule;
}

// Every action of a rule on.
void AllActions(FilterDescription* rule)
{
  // A reference, so that the assignments land in the caller's rule; a copy would be lost on
  // return.
  FilterAction& a = rule->actions;
  a.archiver = a.copier = a.status = a.priority = a.label = a.subject = 1;
  a.archiver_d = "Work";
  a.copier_d = "Sent Mail";
  a.subject_v = "[filed] ";
  a.al_txt = a.al_txt_log = a.autoreply = a.autoforward = a.autoredirect = 1;
  a.al_txt_v = "New mail";
  a.al_txt_log_v = "Filed";
  a.autoforward_to = "boss@example.org";
  a.autoredirect_cc = "team@example.org";
  a.print = a.open = a.delete_server = a.remove_sender_addressbook = 1;
  a.disallow_opened_deskbar = 1;
}

// system_time counts microseconds. The difference is converted before the division, which keeps
// the fraction: 2500 gives 2.5.
double Milliseconds(bigtime_t from, bigtime_t to) { return double(to - from) / 1000.0; }

// ReadyToRun chooses one of the modes. With --report a ticker then drives MessageReceived, which
// compares the windows with what the fields remember from the last tick. The global lists made in
// Setup outlive this object, since main deletes them after it.
class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecFiltersDemo") {}

  // The measuring and headless modes post B_QUIT_REQUESTED instead of ending the program here, so
  // that the windows they leave open are closed by QuitRequested.
  void ReadyToRun() override
  {
    // Has to come first: it creates liste_filtres, which Measure and the lines below use at once.
    Setup();
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    // Rules the list already holds are kept and shown; the samples go only into an empty list.
    if (liste_filtres->CountItems() == 0) {
      // This rule becomes item 0, the one Headless opens in the editor, so it carries the three
      // automatic actions.
      FilterDescription invoices = Sample("Invoices", 2);
      invoices.actions.archiver = 1;
      invoices.actions.archiver_d = "Work";
      invoices.actions.autoreply = invoices.actions.autoforward = 1;
      invoices.actions.autoredirect = 1;
      invoices.actions.autoforward_to = "accounts@example.org";
      liste_filtres->AddItem(invoices);
      FilterDescription lists = Sample("Mailing lists", 1);
      lists.active = 0;
      liste_filtres->AddItem(lists);
      liste_filtres->AddItem(Sample("Family", 3));
    }
    fWindow = new ParlecFilterWindow();
    fenetre_filtres = fWindow;
    fWindow->AddCommonFilter(new demo_snapshot::QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    // Returns before the report branch, so with both options given no points are printed and no
    // ticker starts.
    if (!gOptions.headless_dir.empty()) {
      Headless();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    // "ready" follows the points, so a script that reads up to it has the position of each button
    // and row.
    if (gOptions.report) {
      ReportFilters();
      demo_snapshot::Report("ready");
      fWatch = std::make_unique<demo_program::Ticker>();
      fWatch->Start(this, 'tick');
    }
  }

  // Works by polling: each tick prints only what differs from the last one, so a change undone
  // between two ticks goes unreported. fOrder starts empty, so the first tick prints the starting
  // order, with the samples "order Invoices,Mailing lists,Family".
  void MessageReceived(BMessage* message) override
  {
    if (message->what != 'tick') {
      BApplication::MessageReceived(message);
      return;
    }
    std::string order;
    for (const FilterRule& rule : liste_filtres->Snapshot())
      order += std::string(order.empty() ? "" : ",") + rule->nom.Text();
    if (order != fOrder) {
      fOrder = order;
      demo_snapshot::SyncWindow(fWindow);
      demo_snapshot::Report("order " + order);
    }
    // A failed cast stores null in editor, so the loop ends with the first editor found or with
    // null when there is none. With several editors open only the first is followed.
    ParlecSaisieFilterWindow* editor = nullptr;
    for (int32 i = 0; i < CountWindows(); i++)
      if ((editor = dynamic_cast<ParlecSaisieFilterWindow*>(WindowAt(i))) != nullptr)
        break;
    // Setting fTab to -1 makes the tab comparison further down differ for a new editor: if its
    // first tab is 0, "editor" is followed by "tab 0" in the same tick.
    if (editor != fEditor) {
      fEditor = editor;
      fEditorMessenger = editor != nullptr ? BMessenger(editor) : BMessenger();
      fTab = -1;
      if (editor != nullptr) {
        demo_snapshot::SyncWindow(editor);
        // Without the caret in the name field every run draws the same.
        if (editor->Lock()) {
          editor->name_field->TextObject()->MakeFocus(false);
          editor->Unlock();
        }
        demo_snapshot::SyncWindow(editor);
        ReportEditor(editor);
        demo_snapshot::Report("editor");
      } else {
        demo_snapshot::Report("editor closed");
      }
    }
    // Where to close each parameter window once it shows.
    // The editor and its parameter windows quit on threads of their own
    // (the editor's Cancel): each is locked through a messenger, which
    // fails once its window is gone instead of reaching freed memory.
    for (int32 kind = 0; fEditor != nullptr && kind < 3; kind++) {
      ParlecAutoParametersWindow* window = nullptr;
      BMessenger parameters;
      // The messenger for the parameter window is made while the editor is still locked and the
      // pointer fresh. The editor is released before the parameter window is locked, so the two
      // locks are not held together.
      if (fEditorMessenger.LockTarget()) {
        window = fEditor->parameters(kind);
        if (window != nullptr)
          parameters = BMessenger(window);
        fEditor->Unlock();
      }
      bool shown = false;
      if (window != nullptr && parameters.LockTarget()) {
        shown = !window->IsHidden();
        if (shown && !fCancelReported[kind])
          demo_snapshot::Report("cancel " + std::to_string(kind) + " " +
                                Center(window, window->cancel_button));
        window->Unlock();
      }
      // Remembers the present state, not just the report: a window that closes sets this back to
      // false, so its next opening prints "cancel" again.
      fCancelReported[kind] = shown;
    }
    if (fEditor != nullptr && fEditorMessenger.LockTarget()) {
      QVTabGroup* tabs = Tabs(fEditor);
      // -1 stands for an editor whose tab group was not found, the same value fTab has before the
      // first comparison.
      const int32 tab = tabs != nullptr ? tabs->CurrentSelection() : -1;
      fEditor->Unlock();
      if (tab != fTab) {
        fTab = tab;
        demo_snapshot::SyncWindow(fEditor);
        // The gadgets of the tab shown have their places now.
        ReportEditor(fEditor);
        demo_snapshot::Report("tab " + std::to_string(tab));
      }
    }
  }

  // The order matters: the ticker stops, then the editors go, then the filters window. Only after
  // the true returned here does Run end and main delete the lists the windows use.
  bool QuitRequested() override
  {
    fWatch.reset();
    on_quitte = true;
    // The editors first: they take their parameter windows and file
    // panels with them.
    std::vector<BMessenger> editors;
    // Messengers are collected before any window is asked to quit, because a closing window would
    // shift the indexes WindowAt uses.
    for (int32 i = 0; i < CountWindows(); i++)
      if (auto* editor = dynamic_cast<ParlecSaisieFilterWindow*>(WindowAt(i)))
        editors.emplace_back(editor);
    for (BMessenger& editor : editors) {
      editor.SendMessage(B_QUIT_REQUESTED);
      // Quitting happens on the editor's own thread, so this polls every 2 ms until the messenger
      // has no target. There is no time limit: the wait relies on the editor accepting the
      // request.
      while (editor.IsValid())
        snooze(2000);
    }
    // Quit needs the window locked and destroys it, so no Unlock follows.
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
    fenetre_filtres = nullptr;
    return true;
  }

private:
  // The directories are made before SetTo, which needs them to exist. create_directories accepts
  // those already there, so a second run in the same tree works.
  void Setup()
  {
    std::filesystem::create_directories(PathMapping::ToReal(kSettings));
    for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
      std::filesystem::create_directories(PathMapping::ToReal(std::string(kMail) + "/" + folder));
    dossier_settings.SetTo(kSettings);
    dossier_files.SetTo(kMail);
    preferences = new Preferences;
    // The names match the folders created above and have to stay alike in both loops: the sample
    // rules name "Work" and "Sent Mail" as their targets.
    liste_hierarchique = new ParlecHierarchieList;
    for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail", "out"})
      liste_hierarchique->ajouter(folder, 0);
    liste_filtres = new ParlecFiltersList;
  }

  // Climbs from archiver_box to its page and from there to the tab group, so it depends on that
  // box lying directly on a page. It gives null when a step is missing, which callers test. The
  // editor has to be locked.
  static QVTabGroup* Tabs(ParlecSaisieFilterWindow* editor)
  {
    QVControl* page = editor->archiver_box->Parent() != nullptr
                          ? static_cast<QVControl*>(editor->archiver_box->Parent())
                          : nullptr;
    return page != nullptr ? dynamic_cast<QVTabGroup*>(page->Parent()) : nullptr;
  }

  // Adds the window's screen corner to the middle of the control's frame; the window has to be
  // locked. A window at (100, 50) and a frame from (10, 20) to (50, 40) give (130, 80).
  static std::string Center(BWindow* window, QVControl* control)
  {
    QVRect<int32> frame = control->Frame();
    BPoint corner = window->Frame().LeftTop();
    return demo_program::Point(int32(corner.x) + (frame.left + frame.right) / 2,
                               int32(corner.y) + (frame.top + frame.bottom) / 2);
  }

  void ReportFilters()
  {
    if (!fWindow->Lock())
      return;
    demo_snapshot::Report("button Add " + Center(fWindow, fWindow->add_button));
    demo_snapshot::Report("button Modify " + Center(fWindow, fWindow->modify_button));
    QVRect<int32> list = fWindow->liste->Frame();
    BPoint corner = fWindow->Frame().LeftTop();
    // A row's name, beside its check box.
    for (int32 i = 0; i < fWindow->liste->CountItems(); i++) {
      // The height is the middle of the row's check box, the horizontal place a fixed 60 pixels
      // from the list's left edge. A box from 40 to 56 gives 48 below the window's corner.
      QVRect<int32> box = fWindow->liste->Row(i)->box->Frame();
      demo_snapshot::Report("row " + std::to_string(i) + " " +
                            demo_program::Point(int32(corner.x) + list.left + 60,
                                                int32(corner.y) + (box.top + box.bottom) / 2));
    }
    fWindow->Unlock();
  }

  // Runs when an editor is found and again after each tab change, so a script should use the
  // latest points. It prints nothing if the window cannot be locked.
  void ReportEditor(ParlecSaisieFilterWindow* editor)
  {
    if (!editor->Lock())
      return;
    BPoint corner = editor->Frame().LeftTop();
    if (QVTabGroup* tabs = Tabs(editor)) {
      QVRect<int32> frame = tabs->Frame();
      // Runs along the labels, each starting where the one before ends. With a left edge of 10 and
      // widths of 80 and 60, the centres lie at 50 and 120.
      float left = frame.left;
      for (int32 i = 0; i < tabs->CountChilds(); i++) {
        float width = 0;
        QVPoint<int32> size;
        tabs->Labels()->FindFloat("RealWidth", i, &width);
        tabs->Labels()->FindPoint("LabelsSize", i, &size);
        demo_snapshot::Report("tab-at " + std::to_string(i) + " " +
                              demo_program::Point(int32(corner.x + left + width / 2),
                                                  int32(corner.y) + frame.top + size.y / 2 + 3));
        left += width;
      }
    }
    demo_snapshot::Report("field name " + Center(editor, editor->name_field->TextObject()));
    // Same order as the kinds passed to parameters(), so "details 1" opens the window whose button
    // is reported as "cancel 1".
    ParlecButton* details[] = {editor->reply_details, editor->forward_details,
                               editor->redirect_details};
    for (int32 i = 0; i < 3; i++)
      demo_snapshot::Report("details " + std::to_string(i) + " " + Center(editor, details[i]));
    demo_snapshot::Report("box reply " + Center(editor, editor->reply_box));
    demo_snapshot::Report("editor cancel " + Center(editor, editor->cancel_button));
    editor->Unlock();
  }

  // Holds the lock while the backing store is read, so the window's thread cannot draw into it
  // meanwhile. A picture that cannot be written is reported on stderr and the run goes on.
  static void Write(BWindow* window, const std::string& name)
  {
    demo_snapshot::SyncWindow(window);
    if (!window->Lock())
      return;
    // Carries out pending drawing first; otherwise the picture could show the state before the
    // last change.
    window->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name + ".png";
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-filters-demo: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  // The editor and its parameter windows stay open at the end; the quit posted by ReadyToRun
  // closes them through QuitRequested.
  void Headless()
  {
    Write(fWindow, "filters");
    auto* editor = new ParlecSaisieFilterWindow(false);
    editor->edit(liste_filtres->ItemAt(0), 0);
    demo_snapshot::SyncWindow(editor);
    for (int32 tab = 0; tab < 5; tab++) {
      if (editor->Lock()) {
        // As a click on the tab leaves it: shown, with the focus.
        if (QVTabGroup* tabs = Tabs(editor)) {
          tabs->Select(tab);
          tabs->MakeFocus(true);
        }
        editor->Unlock();
      }
      Write(editor, "editor-" + std::to_string(tab));
    }
    // The two arrays run in parallel, and their index is also the kind given to parameters().
    const char* names[] = {"reply", "forward", "redirect"};
    const uint32 codes[] = {'paar', 'paaf', 'paad'};
    for (int32 kind = 0; kind < 3; kind++) {
      // PostMessage returns before the editor has acted, so the sync has to come before
      // parameters() is asked for the window.
      editor->PostMessage(codes[kind]);
      demo_snapshot::SyncWindow(editor);
      if (ParlecAutoParametersWindow* window = editor->parameters(kind))
        Write(window, names[kind]);
    }
  }

  // Times the filters window first, then the editor, three rounds each, so that the first showing
  // can be told from later ones.
  void Measure()
  {
    for (int32 i = 0; i < 1000; i++)
      liste_filtres->AddItem(Sample(("Rule " + std::to_string(i)).c_str(), 1));
    fWindow = new ParlecFilterWindow();
    fenetre_filtres = fWindow;
    for (int round = 0; round < 3; round++) {
      // Four time stamps bound three spans that touch: showing, redrawing and moving. Each
      // includes the waiting and locking done within it.
      bigtime_t start = system_time();
      fWindow->Show();
      demo_snapshot::SyncWindow(fWindow);
      bigtime_t shown = system_time();
      if (fWindow->Lock()) {
        fWindow->liste->RedrawSelf();
        // Draws at once on this thread, so that the drawing falls inside the timed span and not
        // after it.
        fWindow->UpdateIfNeeded();
        fWindow->Unlock();
      }
      bigtime_t redrawn = system_time();
      if (fWindow->Lock()) {
        fWindow->liste->Select(0, true);
        // Calls the list's move directly, without a drag message. The order it leaves carries over
        // into the next round.
        fWindow->liste->deplacer(0, 3);
        fWindow->UpdateIfNeeded();
        fWindow->Unlock();
      }
      bigtime_t moved = system_time();
      std::printf("filters window, 1,000 rules, round %d: shown %.2f ms, redrawn %.2f ms, "
                  "'drfi' move %.2f ms\n",
                  round, Milliseconds(start, shown), Milliseconds(shown, redrawn),
                  Milliseconds(redrawn, moved));
      // Hidden again so that the next round's Show has a window to bring up; Show and Hide calls
      // are counted and have to balance.
      if (fWindow->Lock()) {
        fWindow->Hide();
        fWindow->Unlock();
      }
    }
    FilterDescription big = Sample("Big", 10);
    AllActions(&big);
    // Inserted at index 0, which is where the loop below fetches it with ItemAt(0).
    liste_filtres->AddItem(big, 0);
    for (int round = 0; round < 3; round++) {
      bigtime_t start = system_time();
      auto* editor = new ParlecSaisieFilterWindow(false);
      editor->edit(liste_filtres->ItemAt(0), 0);
      demo_snapshot::SyncWindow(editor);
      bigtime_t opened = system_time();
      std::printf("editor on 10 conditions and every action, round %d: %.2f ms\n", round,
                  Milliseconds(start, opened));
      // Each round builds a new editor, and Quit destroys it outside the timed span.
      if (editor->Lock())
        editor->Quit();
    }
    // Standard output to a pipe or file is buffered; this hands the results over before the
    // windows are closed.
    std::fflush(stdout);
  }

  ParlecFilterWindow* fWindow = nullptr;
  // The editor the last tick found, not owned. It can close between ticks, so fEditorMessenger is
  // renewed with it and used to lock it.
  ParlecSaisieFilterWindow* fEditor = nullptr;
  BMessenger fEditorMessenger;
  int32 fTab = -1;
  bool fCancelReported[3] = {false, false, false};
  std::string fOrder;
  // Set only with --report; in the other modes it is null and the reset in QuitRequested does
  // nothing.
  std::unique_ptr<demo_program::Ticker> fWatch;
};

}  // namespace

// Returns 2 after a usage line when the options cannot be read, before any window or folder is
// made.
int main(int argc, char** argv)
{
  if (!demo_program::ReadOptions(argc, argv,
                                 {demo_program::FlagOption("--report", &gOptions.report),
                                  demo_program::FlagOption("--measure", &gOptions.measure),
                                  demo_program::ValueOption("--headless-dir",
                                                            &gOptions.headless_dir)})) {
    std::fprintf(stderr,
                 "usage: parlec-filters-demo [--report] [--measure] [--headless-dir DIR]\n");
    return 2;
  }
  // Has to be set before the application is created below. The 1 replaces a value from the user's
  // environment; --report alone leaves that value as it is.
  if (!gOptions.headless_dir.empty() || gOptions.measure)
    setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  // The application goes first, since it and its windows use the three globals deleted next.
  app.reset();
  delete liste_filtres;
  liste_filtres = nullptr;
  delete liste_hierarchique;
  liste_hierarchique = nullptr;
  delete preferences;
  preferences = nullptr;
  return 0;
}
