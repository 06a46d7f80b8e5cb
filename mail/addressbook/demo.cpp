// parlec-contacts-demo: the contact manager alone, on the people folder of
// the current virtual root, with factory preferences.
//
//   --make-root N       fills the people folder with the books Family, Work
//                       and Work/Team and N contacts spread over the four
//                       books (some in groups, some without an address), and
//                       quits; with --one-book all N go to Main Address Book
//   --report            prints the screen points of the tree rows ("book N X
//                       Y"), of the column headers ("header ID X Y") and of
//                       the search field ("search X Y"), then "ready" once the
//                       window is drawn, and "book N" each time the shown
//                       book changes
//   --headless-dir DIR  draws on the headless display, selects the books 0
//                       to 3 in order, writes each to DIR/book-N.png and
//                       quits
//   --editors           also opens the contact editor on Anna0, the group
//                       editor on Friends and the import panel; with
//                       --headless-dir writes them to DIR/editor-contact.png,
//                       DIR/editor-group.png and DIR/panel-import.png, with
//                       --report prints "editors ready" once they are drawn
//   --measure           times, on the headless display, showing a book (its
//                       rows sorted), a keystroke in the search field, a
//                       screenful of rows drawn and sorting by each column,
//                       prints the times and quits
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AdressBookWindow.h"
#include "AdressesList.h"
#include "AppDefs.h"
#include "Application.h"
#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Directory.h"
#include "OS.h"
#include "ParlecAddress.h"
#include "ParlecAddressBookStart.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecSaisieGroupeWindow.h"
#include "ParlecGlobals.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVListColumn.h"

namespace {

struct Options {
  bool report = false;
  bool measure = false;
  bool one_book = false;
  bool editors = false;
  std::string make_root;
  std::string headless_dir;
} gOptions;

const char* const kBooks[4] = {"Main Address Book", "Family", "Work", "Work/Team"};

bool OpenPeople()
{
  create_directory("/boot/home/people", 0755);
  dossier_adresses.SetTo("/boot/home/people");
  return dossier_adresses.InitCheck() == B_OK;
}

// The contacts of the sample root: names and domains from small tables, so
// that every column has text and sorting has something to do.
int MakeRoot(int32 count)
{
  if (!OpenPeople()) {
    std::fprintf(stderr, "parlec-contacts-demo: no people folder\n");
    return 1;
  }
  BDirectory people("/boot/home/people");
  people.CreateDirectory("Family", nullptr);
  people.CreateDirectory("Work", nullptr);
  BDirectory work("/boot/home/people/Work");
  work.CreateDirectory("Team", nullptr);
  static const char* const first[] = {"Anna", "Ben", "Carla", "Dmitri", "Eva", "Farid", "Greta", "Hugo",
                                      "Ines", "Jonas", "Kira", "Lars", "Maja", "Nils", "Olga", "Pavel"};
  static const char* const last[] = {"Adler", "Berg", "Costa", "Dahl", "Engel", "Fox", "Gray", "Holm",
                                     "Ivers", "Jung", "Kahn", "Lind", "Moss"};
  static const char* const domains[] = {"mail.example.org", "example.com", "post.example.net",
                                        "lists.example.org", "example.de"};
  static const char* const cities[] = {"Oslo", "Bergen", "Lyon", "Porto", "Graz", ""};
  for (int32 i = 0; i < count; i++) {
    std::string nick = std::string(first[i % 16]) + std::to_string(i);
    std::string name = std::string(first[i % 16]) + " " + last[(i / 16) % 13];
    ParlecAddress file(nick.c_str(), gOptions.one_book ? kBooks[0] : kBooks[i % 4]);
    if (!file.Exists())
      continue;
    file.set_nickname(nick.c_str());
    file.set_name(name.c_str());
    if (i % 7 != 3) {
      std::string email = std::string(first[i % 16]) + "." + last[(i / 16) % 13] + "@" + domains[i % 5];
      for (char& c : email)
        c = char(std::tolower(static_cast<unsigned char>(c)));
      file.set_email(email.c_str());
    }
    file.set_city(cities[i % 6]);
    file.set_company(i % 3 == 0 ? "Northwind" : "Contoso");
    file.set_wphone(("555-" + std::to_string(1000 + i)).c_str());
    if (i % 9 == 0)
      file.set_comments("met at the conference");
    if (i % 11 == 0)
      file.set_group(i % 2 == 0 ? "Friends" : "Board", nullptr);
  }
  return 0;
}

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-ParlecContactsDemo") {}

  void ReadyToRun() override
  {
    preferences = new Preferences;
    init_globals_bitmaps();
    OpenPeople();
    parlec_addressbook_start();
    if (gOptions.measure) {
      Measure();
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    fWindow = new AdressBookWindow(QVRect<int32>(60, 60, 700, 480));
    fWindow->AddCommonFilter(new demo_snapshot::QuitWithWindow());
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    if (!gOptions.headless_dir.empty()) {
      for (int32 book = 0; book < 4; book++) {
        Select(book);
        Write("book-" + std::to_string(book));
      }
      if (gOptions.editors) {
        Select(0);
        OpenEditors();
        Write(fContact, "editor-contact");
        Write(fGroup, "editor-group");
        Write(Titled("Open"), "panel-import");
      }
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    if (gOptions.editors) {
      Select(0);
      OpenEditors();
      if (gOptions.report)
        demo_snapshot::Report("editors ready");
    }
    if (gOptions.report) {
      ReportPoints();
      demo_snapshot::Report("ready");
      fWatch = std::make_unique<demo_program::Ticker>();
      fWatch->Start(this, 'tick');
    }
  }

  void MessageReceived(BMessage* message) override
  {
    if (message->what != 'tick') {
      BApplication::MessageReceived(message);
      return;
    }
    if (!fWindow->Lock())
      return;
    int32 shown = fWindow->vue_carnets->CurrentSelection();
    fWindow->Unlock();
    if (shown != fShown) {
      fShown = shown;
      demo_snapshot::SyncWindow(fWindow);
      demo_snapshot::Report("book " + std::to_string(shown));
    }
  }

  bool QuitRequested() override
  {
    fWatch.reset();
    on_quitte = true;
    for (BWindow* editor : {fContact, fGroup})
      if (editor != nullptr && BMessenger(editor).IsValid() && editor->Lock())
        editor->Quit();
    fContact = fGroup = nullptr;
    if (fWindow != nullptr && fWindow->Lock())
      fWindow->Quit();
    fWindow = nullptr;
    parlec_addressbook_stop();
    return true;
  }

private:
  static double Ms(bigtime_t from, bigtime_t to) { return double(to - from) / 1000.0; }

  void Select(int32 book)
  {
    if (!fWindow->Lock())
      return;
    // As a click on the row does: the tree takes the focus.
    fWindow->vue_carnets->MakeFocus(true);
    fWindow->vue_carnets->Select(book, true);
    fWindow->Unlock();
    demo_snapshot::SyncWindow(fWindow);
    demo_snapshot::SyncWindow(fWindow);
  }

  // The contact editor on Anna0, the group editor on Friends and the
  // import panel, each drawn.
  void OpenEditors()
  {
    entry_ref ref;
    BEntry("/boot/home/people/Anna0").GetRef(&ref);
    fContact = new ParlecSaisieAdresseWindow("Main Address Book");
    BMessage contact('maad');
    contact.AddRef("ref", &ref);
    fContact->PostMessage(&contact);
    demo_snapshot::SyncWindow(fContact);
    demo_snapshot::SyncWindow(fContact);
    fGroup = new ParlecSaisieGroupeWindow(fWindow, "Main Address Book");
    BMessage group('maad');
    group.AddString("groupe", "Friends");
    fGroup->PostMessage(&group);
    demo_snapshot::SyncWindow(fGroup);
    demo_snapshot::SyncWindow(fGroup);
    fWindow->PostMessage('imad');
    demo_snapshot::SyncWindow(fWindow);
    if (BWindow* panel = Titled("Open")) {
      demo_snapshot::SyncWindow(panel);
      demo_snapshot::SyncWindow(panel);
    }
  }

  static BWindow* Titled(const char* title)
  {
    for (int32 i = 0; i < be_app->CountWindows(); i++) {
      BWindow* window = be_app->WindowAt(i);
      if (window != nullptr && window->Title() != nullptr && std::string(window->Title()) == title)
        return window;
    }
    return nullptr;
  }

  void Write(BWindow* window, const std::string& name)
  {
    if (window == nullptr || !window->Lock())
      return;
    window->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name + ".png";
    if (!demo_snapshot::WritePng(window->_BackingStore(), path))
      std::fprintf(stderr, "parlec-contacts-demo: cannot write %s\n", path.c_str());
    window->Unlock();
  }

  void Write(const std::string& name)
  {
    if (!fWindow->Lock())
      return;
    fWindow->UpdateIfNeeded();
    std::string path = gOptions.headless_dir + "/" + name + ".png";
    if (!demo_snapshot::WritePng(fWindow->_BackingStore(), path))
      std::fprintf(stderr, "parlec-contacts-demo: cannot write %s\n", path.c_str());
    fWindow->Unlock();
  }

  void ReportPoints()
  {
    if (!fWindow->Lock())
      return;
    BRect frame = fWindow->Frame();
    auto screen = [&](QVControl* gadget, int32 x, int32 y) {
      QVRect<int32> at = gadget->Frame();
      return demo_program::Point(int32(frame.left) + at.left + x, int32(frame.top) + at.top + y);
    };
    // Rows are placed in list coordinates; the list turns them into the
    // window's.
    auto row_point = [&](QVListView* list, int32 index) {
      QVRect<int32> row = list->ItemRect(index);
      QVPoint<int32> at = list->ConvertToListView(QVPoint<int32>(40, (row.top + row.bottom) / 2));
      return demo_program::Point(int32(frame.left) + at.x, int32(frame.top) + at.y);
    };
    ParlecAdressBookList* tree = fWindow->vue_carnets;
    for (int32 i = 0; i < tree->CountItems(); i++)
      demo_snapshot::Report("book " + std::to_string(i) + " " + row_point(tree, i));
    ParlecAdressesList* list = fWindow->vue_contacts;
    QVRect<int32> area = list->ItemsArea();
    int32 x = area.left;
    for (int32 i = 0; i < list->CountColumns(); i++) {
      QVListColumn* column = list->ColumnAt(i);
      if (column->IsHidden())
        continue;
      demo_snapshot::Report("header " + std::to_string(column->ID()) + " " +
                            demo_program::Point(int32(frame.left) + x + column->Width() / 2,
                                                int32(frame.top) + area.top - 8));
      x += column->Width();
    }
    demo_snapshot::Report("search " + screen(fWindow->saisie_recherche, fWindow->saisie_recherche->Frame().Width() - 20, 8));
    fWindow->Unlock();
  }

  void Measure()
  {
    int32 contacts = liste_adresse != nullptr ? liste_adresse->CountItems() : 0;
    demo_snapshot::Report("contacts in the index: " + std::to_string(contacts));
    fWindow = new AdressBookWindow(QVRect<int32>(60, 60, 760, 660));
    fWindow->Show();
    demo_snapshot::SyncWindow(fWindow);
    char line[256];
    for (int32 round = 0; round < 3; round++) {
      // Showing a book: the other book first, so that the selection changes.
      if (!fWindow->Lock())
        return;
      ParlecAdressBookList* tree = fWindow->vue_carnets;
      ParlecAdressesList* list = fWindow->vue_contacts;
      tree->Select(1, false);
      BMessage clab('clab');
      tree->MessageReceived(&clab);
      tree->Select(0, false);
      bigtime_t start = system_time();
      tree->MessageReceived(&clab);
      bigtime_t shown = system_time();
      int32 rows = list->CountItems();
      // A keystroke in the search field.
      list->texte_recherche = "a";
      bigtime_t typed = system_time();
      list->mise_a_jour();
      bigtime_t refilled = system_time();
      list->texte_recherche = "";
      list->mise_a_jour();
      // A screenful of rows drawn.
      bigtime_t draw_start = system_time();
      list->RedrawSelf();
      fWindow->UpdateIfNeeded();
      bigtime_t drawn = system_time();
      // Sorting by each column, the slowest kept.
      double slowest = 0;
      for (int32 i = 0; i < list->CountColumns(); i++) {
        bigtime_t before = system_time();
        list->ColumnAt(i)->SetSelected(true);
        list->ColumnAt(i)->Sort();
        double ms = Ms(before, system_time());
        if (ms > slowest)
          slowest = ms;
      }
      fWindow->Unlock();
      std::snprintf(line, sizeof line,
                    "round %ld: %ld rows shown sorted in %.2f ms, search keystroke refill %.2f ms, "
                    "screenful drawn %.2f ms, slowest column sort %.2f ms",
                    long(round), long(rows), Ms(start, shown), Ms(typed, refilled), Ms(draw_start, drawn),
                    slowest);
      demo_snapshot::Report(line);
    }
  }

  AdressBookWindow* fWindow = nullptr;
  BWindow* fContact = nullptr;
  BWindow* fGroup = nullptr;
  std::unique_ptr<demo_program::Ticker> fWatch;
  int32 fShown = -2;
};

}  // namespace

int main(int argc, char** argv)
{
  bool known = demo_program::ReadOptions(
      argc, argv,
      {demo_program::FlagOption("--report", &gOptions.report),
       demo_program::FlagOption("--measure", &gOptions.measure),
       demo_program::FlagOption("--one-book", &gOptions.one_book),
       demo_program::FlagOption("--editors", &gOptions.editors),
       demo_program::ValueOption("--make-root", &gOptions.make_root),
       demo_program::ValueOption("--headless-dir", &gOptions.headless_dir)});
  if (!known) {
    std::fprintf(stderr,
                 "usage: parlec-contacts-demo [--make-root N [--one-book]] [--report] [--editors] [--measure] "
                 "[--headless-dir DIR]\n");
    return 2;
  }
  if (!gOptions.make_root.empty())
    return MakeRoot(std::atoi(gOptions.make_root.c_str()));
  if (!gOptions.headless_dir.empty() || gOptions.measure)
    setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  app.reset();
  delete preferences;
  preferences = nullptr;
  return 0;
}
