// The search windows on the headless display: the find window's request, the
// search window's rows, folders and search, the result list's insertion
// rules, and the result window's commands.
#include <gtest/gtest.h>

#include <cstring>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "DisplayWindow.h"
#include "ParlecFiltersList.h"
#include "ParlecFinderWindow.h"
#include "ParlecListSearchResult.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecSearcherWindow.h"
#include "MenuItem.h"
#include "Menu.h"
#include "ParlecMail.h"
#include "ParlecMultiListColumn.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecMimeTypesList.h"
#include "ParlecPreviewTextView.h"
#include "PlatformTest.h"
#include "PopUpScript.h"
#include "ParlecAddOnLists.h"
#include "ParlecCharsets.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVCycle.h"
#include "QVGroupExpander.h"
#include "TextView.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVTabGroup.h"
#include "SearchTest.h"

namespace {

template <typename Kind>
std::vector<Kind*> Open()
{
  return WindowsOf<Kind>();
}

// Waits until the application no longer lists a window that quits itself.
// Only the pointer is compared: the window is being destroyed meanwhile, and
// it leaves the list in its base destructor, after its own type has gone.
bool Gone(const BWindow* window)
{
  return WaitForCondition([window] {
    for (int32 i = 0; i < be_app->CountWindows(); i++)
      if (be_app->WindowAt(i) == window)
        return false;
    return true;
  });
}

void Close(BWindow* window)
{
  // Quit() needs the window's lock and does not ask QuitRequested(). Tests that check what closing
  // writes to the preferences post B_QUIT_REQUESTED instead.
  if (window->Lock())
    window->Quit();
}

// A non-empty reply adds an In-Reply-To header with that id, which is what threads the message
// under another; an empty one leaves the header out altogether.
std::string Mail(const std::string& subject, const std::string& date, const std::string& id,
                 const std::string& reply = "")
{
  return "From: Joe <joe@example.com>\nTo: a@example.com\nSubject: " + subject + "\nDate: " + date +
         "\nMessage-ID: <" + id + ">\n" + (reply.empty() ? "" : "In-Reply-To: <" + reply + ">\n") +
         "\nbody\n";
}

std::string text_of(BTextView* view, int32 start, int32 end)
{
  // A view without text, a negative start or a reversed range gives "". The end is taken to lie
  // within the text, as a range from GetSelection() does.
  const char* all = view->Text();
  if (all == nullptr || start < 0 || end < start)
    return "";
  return std::string(all + start, all + end);
}

}  // namespace

// Fixture for tests that open real windows. It adds a second folder named "Work", inside "in", so
// that a test can tell a folder's path from its bare name, and it closes whatever windows a test
// leaves open.
class Windows : public SearchTest {
protected:
  void SetUp() override
  {
    SearchTest::SetUp();
    // The viewer's layer, which makes the preview's tabs, is not linked:
    // the plain pane around the text stands in.
    parlec_make_preview_pane = [](ParlecPreviewShown* text, QVControl*, QVControl*) {
      return new ParlecPreviewPane(nullptr, text);
    };
    // The folder must exist both on disk, where messages are written, and in liste_hierarchique,
    // from which the search window's rows are expected.
    std::filesystem::create_directories(Real(std::string(kMail) + "/in/Work"));
    liste_hierarchique->ajouter("Work", "in", 0);
  }
  void TearDown() override
  {
    // Windows go first, while the pane maker and the base fixture's globals still exist. Open()
    // returns a vector of its own, so closing windows does not disturb the loop.
    for (BWindow* window : Open<BWindow>())
      Close(window);
    parlec_make_preview_pane.reset();
    SearchTest::TearDown();
  }
};

TEST_F(Windows, FindWindowSendsOneRequest)
{
  auto* target = new SearchRecorder;
  // Empty text: the window closes, nothing is sent.
  auto* empty = new ParlecFinderWindow(reinterpret_cast<BWindow*>(0));
  // The target is set before 'dbre' is sent, since that message makes the window act and close.
  empty->target = BMessenger(target);
  BMessenger(empty).SendMessage('dbre');
  ASSERT_TRUE(Gone(empty));

  auto* find = new ParlecFinderWindow(nullptr);
  find->target = BMessenger(target);
  ASSERT_TRUE(find->Lock());
  find->texte->SetText("plans", false);
  find->case_sensitive->SetValue(true);
  find->Unlock();
  BMessenger(find).SendMessage('dbre');
  ASSERT_TRUE(target->WaitFor('finw'));
  ASSERT_TRUE(Gone(find));
  // The same recorder was the target of the empty window, so a count of one also proves that the
  // empty window sent nothing.
  EXPECT_EQ(1u, target->Codes().size());

  // A target gone meanwhile gets nothing, and nothing breaks.
  auto* late = new ParlecFinderWindow(nullptr);
  late->target = BMessenger(target);
  // Quit() must be called with the looper locked, and it destroys the recorder. The messenger held
  // by the late window then names a looper that no longer exists.
  target->Lock();
  target->Quit();
  ASSERT_TRUE(late->Lock());
  late->texte->SetText("x", false);
  late->Unlock();
  BMessenger(late).SendMessage('dbre');
  EXPECT_TRUE(Gone(late));
}

TEST_F(Windows, FindRequestFields)
{
  auto* target = new SearchRecorder;
  BMessage got;
  // SearchRecorder keeps only the code of a 'finw', so this one keeps the whole message for its
  // fields to be read.
  struct Keeper : SearchRecorder {
    BMessage last;
    void MessageReceived(BMessage* m) override
    {
      // The copy is made before the base class records the code and wakes WaitFor(); a waiter that
      // returns therefore finds the message already stored.
      last = *m;
      SearchRecorder::MessageReceived(m);
    }
  };
  auto* keeper = new Keeper;
  auto* find = new ParlecFinderWindow(nullptr);
  find->target = BMessenger(keeper);
  ASSERT_TRUE(find->Lock());
  find->texte->SetText("Hello", false);
  find->entire_word->SetValue(true);
  find->Unlock();
  BMessenger(find).SendMessage('dbre');
  ASSERT_TRUE(keeper->WaitFor('finw'));
  // MessageReceived() runs under the looper's lock, so holding it makes the copy whole. The copy
  // must come before Quit(), which destroys the keeper.
  keeper->Lock();
  got = keeper->last;
  keeper->Quit();
  const char* text = "";
  got.FindString("texte", &text);
  EXPECT_STREQ("Hello", text);
  // Starting from -1 tells a missing field from one that holds 0, because a failed Find leaves the
  // variable alone.
  int8 value = -1;
  got.FindInt8("case_sensitive", &value);
  EXPECT_EQ(0, value);
  got.FindInt8("entire_word", &value);
  EXPECT_EQ(1, value);
  const char* folder = nullptr;
  // The status is checked besides the text: a window made with no parent still sends the field,
  // with an empty string in it.
  EXPECT_EQ(B_OK, got.FindString("folder", &folder));
  EXPECT_STREQ("", folder);
  target->Lock();
  target->Quit();
}

TEST_F(Windows, SearchWindowRowsFoldersAndSearch)
{
  auto* window = new ParlecSearcherWindow(false);
  // One pass covers the messages already queued; the second covers those that their handlers
  // posted to the window in turn.
  SyncLooper(window);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(1, window->criteria->CountItems());
  EXPECT_EQ(0, window->criteria->CurrentSelection());
  // Five folders of the scratch mail root plus "in/Work". The full count includes the row folded
  // inside "in".
  ASSERT_EQ(6, window->folders->FullCountItems());
  for (int32 i = 0; i < 6; i++)
    EXPECT_EQ(1, window->folders->Row(i)->checked);
  // "Work" inside "in" is folded; Deselect All then Select All reach it.
  window->Unlock();
  // All marks start at 1, so 'dsaf' has to come first: 'ssaf' alone would change nothing that the
  // check could see.
  BMessenger(window).SendMessage('dsaf');
  BMessenger(window).SendMessage('ssaf');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  for (int32 i = 0; i < 6; i++)
    EXPECT_EQ(1, window->folders->Row(i)->checked);
  window->Unlock();
  // Selecting a row reverses its mark.
  BMessage toggle('clfo');
  toggle.AddInt32("Value", 0);
  BMessenger(window).SendMessage(&toggle);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  // Only the row "in" loses its mark. Its child "in/Work" keeps its own, which the list of chosen
  // folders at the end confirms.
  EXPECT_EQ(0, window->folders->Row(0)->checked);
  window->Unlock();
  // Ten rows at most.
  for (int i = 0; i < 12; i++)
    BMessenger(window).SendMessage('sadc');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  // The window began with one row, so nine of the twelve requests add a row and the last three are
  // ignored.
  EXPECT_EQ(10, window->criteria->CountItems());
  EXPECT_FALSE(window->add_button->IsEnabled());
  window->Unlock();
  BMessenger(window).SendMessage('sdec');
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(9, window->criteria->CountItems());
  window->Unlock();

  // "Search" starts an engine, which makes its window, and closes.
  auto* results = new SearchRecorder;
  BMessage started;
  // The hook must be in place before 'seme' starts the engine, which calls it. It writes to a
  // local of this test, so started is read only after 'fini' has arrived.
  ParlecSearchLooper::make_window = [&](ParlecSearchLooper*, BMessage* search) {
    started = *search;
    return BMessenger(results);
  };
  BMessenger(window).SendMessage('seme');
  ASSERT_TRUE(results->WaitFor('fini'));
  EXPECT_TRUE(Gone(window));
  int32 count = 0;
  started.FindInt32("SEAR:nb", &count);
  // Nine rows were left after the removal, and each is sent as a criterion although none was
  // filled in.
  EXPECT_EQ(9, count);
  std::vector<std::string> chosen;
  const char* folder;
  for (int32 i = 0; started.FindString("SEARCH:folders", i, &folder) == B_OK; i++)
    chosen.push_back(folder);
  // "in" is absent because its mark was taken off, while the folder inside it is still searched.
  // The paths come in the order of the rows, which puts "in/Work" before the outer "Work".
  EXPECT_EQ((std::vector<std::string>{"in/Work", "Work", "Sent Mail", "Deleted Mail", "out"}), chosen);
  results->Lock();
  results->Quit();
}

// A folder row clicked on or off shows its new mark on the screen at once:
// the display holds the window's own pixels after the toggle.
TEST_F(Windows, FolderMarkReachesTheScreen)
{
  auto* window = new ParlecSearcherWindow(false);
  SyncLooper(window);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  // The list sits two levels below the tab group. Its tab has to be the selected one, or a toggle
  // would change no visible pixels and the comparison would prove nothing.
  auto* tabs = dynamic_cast<QVTabGroup*>(window->folders->Parent()->Parent());
  ASSERT_NE(nullptr, tabs);
  tabs->Select(1);
  window->Unlock();
  SyncLooper(window);
  // Must be called with the window locked, so that nothing is drawn between the two reads. The
  // lengths are compared first, which keeps memcmp inside both bitmaps; a display without pixels
  // counts as a mismatch.
  auto shown_as_drawn = [window] {
    const BBitmap* drawn = window->_BackingStore();
    const BBitmap* shown = window->_DisplayWindow()->ShownPixels();
    return shown != nullptr && shown->BitsLength() == drawn->BitsLength() &&
           std::memcmp(shown->Bits(), drawn->Bits(), drawn->BitsLength()) == 0;
  };
  ASSERT_TRUE(window->Lock());
  // The picture must match before the first toggle, so that a later mismatch can only come from
  // the toggle itself.
  ASSERT_TRUE(shown_as_drawn());
  window->Unlock();
  // The row starts marked, so the first toggle must give 0 and the second 1.
  for (int8 mark : {0, 1}) {
    BMessage toggle('clfo');
    toggle.AddInt32("Value", 3);
    BMessenger(window).SendMessage(&toggle);
    SyncLooper(window);
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(mark, static_cast<ParlecSearcherFolderListItem*>(window->folders->ItemAt(3))->checked);
    EXPECT_TRUE(shown_as_drawn()) << "mark " << int(mark);
    window->Unlock();
  }
}

// The criterion editor takes its texts from the search's own catalog ids,
// keeps "Days" whatever the catalog says, and its value text adds no
// address for a dropped person file.
TEST_F(Windows, CriterionEditorTextsAndDrops)
{
  // Ids 1794 and 1819 are decoys: an editor reading them would show "filter age" instead of
  // "Alter" and "Tage" instead of "Days". Entries left out, such as those for "From" and "less
  // than", must fall back to the English text.
  WriteFile("/boot/home/config/settings/Vandoral/Catalogs/deutsch/Search.catalog",
            "#7200\nWenn :\n#7214\nAlter\n#7219\nist nicht\n#7238\nKB*\n#7241\noder\n"
            "#1794\nfilter age\n#1819\nTage\n");
  QVLocale catalog("Search.catalog", "deutsch");
  struct Catalog {
    // Swaps the global locale and puts it back in the destructor, also when an ASSERT leaves the
    // test early. It is declared after the catalog, so the global is restored before the catalog
    // is destroyed.
    QVLocale* before = qv_locale;
    explicit Catalog(QVLocale* use) { qv_locale = use; }
    ~Catalog() { qv_locale = before; }
  } use(&catalog);
  Person("", "Ann", "ann@example.org");
  const entry_ref ann = RefOf(std::string(kPeople) + "/Ann");
  auto* window = new ParlecSearcherWindow(false);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  ParlecSearcherGenericView* editor = window->criteria->Editor(0);
  ASSERT_NE(nullptr, editor);
  char label[256];
  struct {
    QVCycle* menu;
    int32 index;
    const char* text;
  } labels[] = {{editor->field_menu, 13, "Alter"},  {editor->field_menu, 0, "From"},
                {editor->test_menu, 1, "ist nicht"}, {editor->test_menu, 19, "less than"},
                {editor->operator_menu, 1, "oder"},  {editor->operator_menu, 0, "and"}};
  for (auto& one : labels) {
    ASSERT_TRUE(one.menu->GetLabel(one.index, label));
    EXPECT_STREQ(one.text, label);
  }
  // The second child of the box carries the unit shown next to its number; a missing child or
  // label gives "", which fails the comparison instead of crashing.
  auto second_label = [](QVControl* box) {
    QVControl* label = box->ChildAt(1);
    return std::string(label != nullptr && label->Label() != nullptr ? label->Label() : "");
  };
  EXPECT_EQ("Days", second_label(editor->age_box));
  EXPECT_EQ("KB*", second_label(editor->size_box));
  BMessage person(B_SIMPLE_DATA);
  person.AddRef("refs", &ann);
  editor->value_text->SetText("x", true);
  // The drop is handed to the view directly, with the window locked. The text must still be the
  // "x" set just before, with nothing appended.
  editor->value_text->MessageDropped(&person, QVPoint<int32>(0, 0));
  EXPECT_STREQ("x", editor->value_text->Text());
  window->Unlock();
}

TEST_F(Windows, ReopenedSearchWindowShowsTheSearch)
{
  auto* window = new ParlecSearcherWindow(true);
  auto* results = new SearchRecorder;
  // The values follow the order of Criterion: field, test, operator, text. The two rows differ in
  // all of them, so rows swapped or mixed up while loading would show.
  BMessage search = SearchMessage({{4, 2, 1, "offer"}, {9, 0, 0, "3"}}, {"Work"});
  // The fields are those of a 'seme' search; only the code changes, so the window loads the
  // criteria instead of running them.
  search.what = 'edsp';
  search.AddMessenger("fenetre", BMessenger(results));
  BMessenger(window).SendMessage(&search);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  ASSERT_EQ(2, window->criteria->CountItems());
  // generate_searcher() makes a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<ParlecSearcher> second(window->criteria->Editor(1)->generate_searcher());
  EXPECT_EQ(9, second->champ);
  EXPECT_STREQ("3", second->comparaison.Text());
  std::unique_ptr<ParlecSearcher> first(window->criteria->Editor(0)->generate_searcher());
  EXPECT_EQ(1, first->operateur);
  EXPECT_STREQ("offer", first->comparaison.Text());
  // Exactly one row may be marked. The "Work" inside "in" has the same last name and must stay
  // unmarked.
  for (int32 i = 0; i < window->folders->FullCountItems(); i++)
    EXPECT_EQ(i == window->folders->recherche("Work") ? 1 : 0, window->folders->Row(i)->checked);
  window->Unlock();
  // Its search refills that window: 'effa' first.
  BMessenger(window).SendMessage('seme');
  ASSERT_TRUE(results->WaitFor('fini'));
  EXPECT_TRUE(Gone(window));
  // make_window is not set in this test: the messenger passed as "fenetre" is what the engine
  // reports to, and it is told to clear before it gets hits.
  EXPECT_EQ((uint32)'effa', results->Codes().front());
  results->Lock();
  results->Quit();
}

TEST_F(Windows, ResultListRules)
{
  // By date the order is c, a, b, while by subject it would be b, a, c, so the two sortings cannot
  // be confused. Message b answers a, which matters only once the list is threaded.
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  entry_ref b = Message("in/Work", "b", Mail("Alpha", "Mon, 15 Jun 2026 08:00:00 +0000", "b@x", "a@x"));
  entry_ref c = Message("Work", "c", Mail("Gamma", "Sat, 13 Jun 2026 08:00:00 +0000", "c@x"));
  auto token = std::make_shared<ParlecSearchToken>();
  preferences->search_tri = 6;  // When, by position (default order)
  preferences->search_reverse = false;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), token, nullptr);
  auto names = [&] {
    std::vector<std::string> out;
    for (int32 i = 0; i < window->liste->FullCountItems(); i++)
      out.push_back(window->liste->FullItemAt(i)->ref->name);
    return out;
  };
  // The first hit is sent again at the end and must not get a second row.
  for (entry_ref* ref : {&a, &b, &c, &a}) {
    BMessage hit('ajou');
    hit.AddRef("refs", ref);
    BMessenger(window).SendMessage(&hit);
  }
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), names());
  auto* row = dynamic_cast<ParlecStringItemSearchResult*>(window->liste->ItemAt(2));
  ASSERT_NE(nullptr, row);
  // Message b lies in "in/Work", but the column shows only the last part of the path.
  EXPECT_STREQ("Work", row->dossier.Text());
  // Removing a row selects the one that takes its place.
  window->liste->mise_a_jour(&a, -1);
  EXPECT_EQ((std::vector<std::string>{"c", "b"}), names());
  // "a" was in row 1; once it is gone "b" moves up from row 2 to row 1 and is the selected one.
  EXPECT_EQ(1, window->liste->CurrentSelection());
  // Threaded: the reply goes under the message it answers.
  window->liste->Clear();
  window->liste->DeselectAllColumns();
  // Keeps the position of the column, not its ID 10, because the position is what closing the
  // window writes to search_tri.
  int32 threading = -1;
  for (int32 i = 0; i < window->liste->CountColumns(); i++)
    if (window->liste->ColumnAt(i)->ID() == 10) {
      window->liste->ColumnAt(i)->SetSelected(true);
      threading = i;
    }
  ASSERT_TRUE(window->liste->threaded());
  const int8 first_id = (int8)window->liste->ColumnAt(0)->ID();
  // The parent goes in first and an unrelated message between it and its reply. Sorted by date
  // alone, "b" would be a row of its own at the end.
  window->liste->mise_a_jour(&a, 1);
  window->liste->mise_a_jour(&c, 1);
  window->liste->mise_a_jour(&b, 1);
  ParlecStringItemSearchResult* parent = window->liste->Find(a);
  ASSERT_NE(nullptr, parent);
  ASSERT_NE(nullptr, parent->ChildItem());
  EXPECT_EQ(window->liste->Find(b), parent->ChildItem());
  window->Unlock();

  // The busy picture: 'stse' stops the engine; 'fini' forgets it.
  BMessenger(window).SendMessage('stse');
  SyncLooper(window);
  EXPECT_FALSE(token->running);
  // Set back by hand: after 'fini' the window must have let go of the token, so the next 'stse'
  // may not clear the flag again.
  token->running = true;
  BMessenger(window).SendMessage('fini');
  BMessenger(window).SendMessage('stse');
  SyncLooper(window);
  EXPECT_TRUE(token->running);

  // Closing writes the layout.
  preferences->search_tri = 3;
  // Goes through QuitRequested(), unlike Close(), so the column layout is stored before the window
  // ends.
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(Gone(window));
  EXPECT_EQ(threading, preferences->search_tri);
  EXPECT_EQ(first_id, preferences->search_id[0]);
}

// Hits in any order, newest first: the list stays in date order through
// duplicates, a changed message, a removal and a change of sort column,
// and the count line counts the unread hits.
TEST_F(Windows, ResultListKeepsItsOrder)
{
  const int kHits = 40;
  std::vector<entry_ref> refs;
  for (int i = 0; i < kHits; i++) {
    // Days in a scrambled order; two hits share each day but at other hours.
    const int day = 1 + (i * 7) % 20;
    char date[64];
    // As 7 and 20 share no factor, i and i + 20 fall on the same day and the forty hits cover days
    // 1 to 20 twice. The hour differs within a pair: hits 0 and 20 are both on day 1, at 08:00 and
    // 10:00.
    snprintf(date, sizeof(date), "Mon, %02d Jun 2026 %02d:00:00 +0000", day, 8 + i % 3);
    const std::string name = "m" + std::to_string(i);
    // Every fourth message gets status 1 and counts as unread, ten in all. Subjects run from S40
    // down to S1, an order unrelated to the dates.
    refs.push_back(Message(i % 2 == 0 ? "in" : "Work", name,
                           Mail("S" + std::to_string(kHits - i), date, name + "@x"), i % 4 == 0 ? 1 : 2));
  }
  preferences->search_tri = 6;
  preferences->search_reverse = true;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400),
                                              std::make_shared<ParlecSearchToken>(), nullptr);
  // Compares each row with the next one; equal neighbours are accepted, and a list of one row or
  // none counts as sorted.
  auto sorted = [&](qv_list_compare compare, bool ascending) {
    for (QVListItem* at = window->liste->FirstItem(); at != nullptr && at->NextItem() != nullptr;
         at = at->NextItem())
      if (compare(at, at->NextItem(), ascending) > 0)
        return false;
    return true;
  };
  // The second round sends every hit again, so the list must still hold 40 rows and not 80.
  for (int round = 0; round < 2; round++)
    for (entry_ref& ref : refs) {
      BMessage hit('ajou');
      hit.AddRef("refs", &ref);
      BMessenger(window).SendMessage(&hit);
    }
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  ParlecListSearchResult* list = window->liste;
  EXPECT_EQ(kHits, list->FullCountItems());
  EXPECT_TRUE(sorted(compare_mail_when, false));
  EXPECT_EQ(kHits / 4, list->compte_non_lu());
  EXPECT_NE(nullptr, strstr(window->compteur->Label(), "10"));
  // A removal and a message that moved in time; then more hits.
  list->mise_a_jour(&refs[3], -1);
  // Hit 5 has an odd number, so it is in "Work". Its new date, 29 June, is later than the others,
  // which end on the 20th, so the refresh must move it to the top.
  WriteFile(std::string(kMail) + "/Work/m5", Mail("S", "Mon, 29 Jun 2026 08:00:00 +0000", "m5@x"));
  {
    ParlecMail mail(&refs[5]);
    // The file was rewritten behind the message's back, so it is parsed again before the list is
    // told to refresh the row.
    mail.re_parse(true);
  }
  list->mise_a_jour(&refs[5], 0);
  EXPECT_STREQ(refs[5].name, static_cast<ParlecMultiListItem*>(list->FirstItem())->ref->name);
  // An unread hit read elsewhere leaves the count.
  ParlecMail(&refs[4]).set_status(2);
  list->mise_a_jour(&refs[4], 0);
  // Hit 4 was one of the ten unread ones; with status 2 nine are left.
  EXPECT_EQ(kHits / 4 - 1, list->compte_non_lu());
  EXPECT_TRUE(sorted(compare_mail_when, false));
  // A date in the middle of the range, so the row has to be inserted between others and not at an
  // end.
  entry_ref late = Message("in", "late", Mail("S", "Mon, 15 Jun 2026 09:30:00 +0000", "late@x"));
  list->mise_a_jour(&late, 1);
  list->mise_a_jour(&refs[3], 1);
  // Forty hits, less the one removed, plus the late one and the removed one added again, make 41.
  EXPECT_EQ(kHits + 1, list->FullCountItems());
  EXPECT_TRUE(sorted(compare_mail_when, false));
  // Sorted by Subject now: new hits follow that order.
  list->DeselectAllColumns();
  for (int32 i = 0; i < list->CountColumns(); i++)
    if (list->ColumnAt(i)->ID() == 4) {
      list->ColumnAt(i)->SetSelected(true);
      list->ColumnAt(i)->SetSortOrder(true);
    }
  list->Sort(-1);
  // "S25b" sorts after "S25" and before "S26", so the new row belongs inside the list and a plain
  // append would be noticed.
  entry_ref middle = Message("in", "middle", Mail("S25b", "Mon, 15 Jun 2026 09:30:00 +0000", "mid@x"));
  list->mise_a_jour(&middle, 1);
  EXPECT_TRUE(sorted(compare_mail_sujet, true));
  EXPECT_EQ(kHits + 2, list->FullCountItems());
  window->Unlock();
}

TEST_F(Windows, FilterMailSendsTheSelection)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  auto* engine = new SearchRecorder;
  struct Keeper : SearchRecorder {
    BMessage last;
    void MessageReceived(BMessage* m) override
    {
      last = *m;
      SearchRecorder::MessageReceived(m);
    }
  };
  auto* keeper = new Keeper;
  // The window sends its request to this global looper, so the keeper takes its place before
  // 'exfi' is sent. The global is cleared again once the keeper has quit.
  looper_filtres = keeper;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  ASSERT_TRUE(window->Lock());
  window->liste->mise_a_jour(&a, 1);
  window->liste->Select(0, false);
  window->Unlock();
  BMessenger(window).SendMessage('exfi');
  ASSERT_TRUE(keeper->WaitFor('mare'));
  keeper->Lock();
  BMessage request = keeper->last;
  keeper->Quit();
  looper_filtres = nullptr;
  entry_ref sent;
  EXPECT_EQ(B_OK, request.FindRef("ref", &sent));
  (void)sent;
  EXPECT_STREQ("a", sent.name);
  // -1 is not one of the expected values, so a field missing from the request fails the checks
  // below.
  int32 affiche = -1, manual = -1;
  request.FindInt32("affiche", &affiche);
  request.FindInt32("manual", &manual);
  EXPECT_EQ(0, affiche);
  EXPECT_EQ(1, manual);
  // The lock is free only when the window has finished handling 'exfi', so the selection is read
  // after the handler is done with it.
  ASSERT_TRUE(window->Lock());
  EXPECT_EQ(0, window->liste->CountSelectedItems());
  window->Unlock();
  engine->Lock();
  engine->Quit();
}

TEST_F(Windows, MenusFollowTheSelection)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  // An item that is not in the menu reads as disabled, so each code also needs a check that
  // expects true to prove that the item exists.
  auto state = [&](uint32 code) {
    BMenuItem* item = window->menu_mail->FindItem(code);
    return item != nullptr && item->IsEnabled();
  };
  ASSERT_TRUE(window->Lock());
  window->liste->mise_a_jour(&a, 1);
  // No menu is opened here; the call does what opening one would, and it is repeated after each
  // change because the items are updated only then.
  window->MenusBeginning();
  EXPECT_FALSE(state('rmai'));
  EXPECT_FALSE(state('exfi'));
  window->liste->Select(0, false);
  window->MenusBeginning();
  EXPECT_TRUE(state('rmai'));
  EXPECT_TRUE(state('dmai'));
  EXPECT_FALSE(state('smaa'));  // no sent message selected
  EXPECT_FALSE(state('exfi'));  // no active filter
  // The selection is unchanged, so the filter alone accounts for 'exfi' becoming active: the item
  // needs both a selected message and a filter.
  FilterDescription rule("r");
  liste_filtres->AddItem(rule);
  window->MenusBeginning();
  EXPECT_TRUE(state('exfi'));
  // Edit Search Parameters waits for a search.
  EXPECT_FALSE(window->edit_search_item->IsEnabled());
  window->Unlock();
}

// The preview below the list: the split and the fold come from the
// preferences and go back there at closing; Copy and Find Selection need a
// shown message with selected text.
TEST_F(Windows, PreviewSplitAndEditMenu)
{
  entry_ref a = Message("in", "a", Mail("Beta", "Sun, 14 Jun 2026 08:00:00 +0000", "a@x"));
  // One stored weight missing: both groups keep their own.
  preferences->index_sep_search_preview_h = BPoint(3.7f, 100);
  preferences->index_sep_search_preview_b = BPoint(-1, -1);
  preferences->index_search_search_preview_p = 0;
  auto* first = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  ASSERT_TRUE(first->Lock());
  // The list's stored weight is valid, but the lower group's is (-1, -1), so neither is applied
  // and the 3 must not appear.
  EXPECT_NE(3, first->liste->Weight().x);
  EXPECT_FALSE(first->expander->Value());
  first->Unlock();
  // Closed without a quit request, so the values set next are not preceded by a layout that this
  // window stores.
  Close(first);

  preferences->index_sep_search_preview_b = BPoint(1, 100);
  preferences->index_search_search_preview_p = 1;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  auto state = [&](uint32 code) {
    BMenuItem* item = window->menu_edit->FindItem(code);
    return item != nullptr && item->IsEnabled();
  };
  ASSERT_TRUE(window->Lock());
  // With both weights present they are applied as whole numbers: 3.7 becomes 3.
  EXPECT_EQ(QVPoint<int32>(3, 100), window->liste->Weight());
  EXPECT_EQ(QVPoint<int32>(1, 100), window->lower->Weight());
  EXPECT_TRUE(window->expander->Value());
  EXPECT_EQ(window->pane, window->liste->preview);
  window->liste->mise_a_jour(&a, 1);
  // The text is put in by hand to separate the two conditions: there is selected text, but no row
  // of the list is current yet.
  window->preview_text->SetText("hello");
  window->preview_text->Select(0, 4);
  window->MenusBeginning();
  EXPECT_FALSE(state('COPY'));  // no current hit
  EXPECT_FALSE(state('fiws'));
  window->liste->Select(0, false);
  window->MenusBeginning();
  EXPECT_TRUE(state('COPY'));
  EXPECT_TRUE(state('fiws'));
  EXPECT_FALSE(state('fiwn'));
  // An empty selection: the hit is still current, but there is nothing to copy.
  window->preview_text->Select(2, 2);
  window->MenusBeginning();
  EXPECT_FALSE(state('COPY'));
  window->preview_text->Select(0, 4);
  // The text is selected again first, so only the folded preview can account for Copy being off.
  window->expander->SetValue(false);
  window->MenusBeginning();
  EXPECT_FALSE(state('COPY'));
  // No text add-on: its button is inactive.
  EXPECT_FALSE(window->addon_button->IsEnabled());
  EXPECT_TRUE(window->header_button->IsEnabled());
  window->lower->SetWeight(QVPoint<int32>(2, 50));
  window->Unlock();
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(Gone(window));
  // What is stored is the weight in use, so the 3.7 read at opening comes back as 3. The lower
  // group's value is the one set just before closing.
  EXPECT_EQ(BPoint(3, 100), preferences->index_sep_search_preview_h);
  EXPECT_EQ(BPoint(2, 50), preferences->index_sep_search_preview_b);
  EXPECT_EQ(0, preferences->index_search_search_preview_p);
}

// A hit shown in the preview as the main window shows it: its header lines
// and body, the raw header through the header format button, the enclosure
// tabs counting its two attachments, and Find Next once a find left a text.
TEST_F(Windows, PreviewShowsTheHitWithItsEnclosures)
{
  // One text part and two attachments. X-Hidden is there to tell the two header views apart: it
  // may show only when the whole header is asked for.
  const char kTwoFiles[] =
      "From: Joe <joe@example.com>\r\nTo: a@example.com\r\nSubject: Report\r\n"
      "Date: Sun, 14 Jun 2026 08:00:00 +0000\r\nMessage-ID: <r@x>\r\nX-Hidden: raw only\r\n"
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nThe figures are in.\r\n> older words\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
      "Content-Disposition: attachment; filename=\"one.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nQUFB\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"two.bin\"\r\n"
      "Content-Disposition: attachment; filename=\"two.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nQkJC\r\n"
      "--b--\r\n";
  entry_ref hit = Message("in", "report", kTwoFiles);
  // The lists are made only if nobody else made them, and the same flag decides at the end whether
  // they are deleted, so lists owned elsewhere are left alone.
  const bool own_lists = liste_enclosures_addons == nullptr;
  if (own_lists) {
    liste_enclosures_addons = new EnclosureAddOnList;
    liste_mime = new ParlecMimeTypesList;
  }
  // The installer replaces the fixture's plain pane with the real tab group. The window makes its
  // pane while it is constructed, so the fixture's maker can be put back right after that.
  auto saved = parlec_make_preview_pane;
  parlec_enclosures_tab_group_install();
  preferences->index_search_search_preview_p = 1;
  auto* window = new ParlecSearchResultWindow(QVRect<int32>(0, 0, 600, 400), nullptr, nullptr);
  parlec_make_preview_pane = saved;
  auto text = [&] {
    // An EXPECT and not an ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(window->Lock());
    std::string shown = window->preview_text->Text() != nullptr ? window->preview_text->Text() : "";
    window->Unlock();
    return shown;
  };
  auto state = [&](uint32 code) {
    BMenuItem* item = window->menu_edit->FindItem(code);
    return item != nullptr && item->IsEnabled();
  };
  BMessage found('ajou');
  found.AddRef("refs", &hit);
  BMessenger(window).SendMessage(&found);
  SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  auto* tabs = dynamic_cast<ParlecEnclosuresTabGroup*>(window->pane);
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(static_cast<QVBase*>(window->lower), tabs->Parent());
  EXPECT_EQ("Text Body", std::string(tabs->ChildAt(0)->Label()));
  ASSERT_EQ(1, window->liste->CountItems());
  window->liste->Select(0, false);
  window->Unlock();
  BMessenger(window).SendMessage('carc');
  SyncLooper(window);
  std::string shown = text();
  // rfind() with position 0 can match only at the very start, so this checks that the text begins
  // with the Subject line.
  EXPECT_EQ(0u, shown.rfind("Subject     : Report", 0)) << shown;
  EXPECT_NE(std::string::npos, shown.find("From        : Joe"));
  EXPECT_NE(std::string::npos, shown.find("The figures are in."));
  EXPECT_EQ(std::string::npos, shown.find("X-Hidden"));
  ASSERT_TRUE(window->Lock());
  ASSERT_NE(nullptr, tabs->enclosure_list);
  // The text part is the body and is not counted as an enclosure.
  EXPECT_EQ(2, tabs->enclosure_list->CountItems());
  EXPECT_STREQ("2 enclosures", tabs->enclosure_list->Label());
  EXPECT_TRUE(window->header_button->IsEnabled());
  window->MenusBeginning();
  EXPECT_FALSE(state('fiwn'));  // nothing to find again yet
  // The Encoding menu marks the set the preview shows.
  ASSERT_NE(nullptr, window->menu_encoding);
  BMenuItem* marked = window->menu_encoding->FindMarked();
  ASSERT_NE(nullptr, marked);
  EXPECT_EQ(text_charset_v(window->preview_text->charset), window->menu_encoding->IndexOf(marked));
  window->Unlock();

  {
    // Both answers are queued before the button's message is sent: the first 'chhf' takes "All"
    // and the second "Normal", which brings the short header back.
    PopUpScript script;
    script.Choose("All");
    script.Choose("Normal");
    BMessenger(window).SendMessage('chhf');
    SyncLooper(window);
    shown = text();
    EXPECT_NE(std::string::npos, shown.find("X-Hidden: raw only")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("Subject     : "));
    BMessenger(window).SendMessage('chhf');
    SyncLooper(window);
    EXPECT_EQ(0u, text().rfind("Subject     : Report", 0));
  }

  // The find window's request finds in the shown text and leaves its text
  // for Find Next, which a folded preview turns off again.
  BMessage find('finw');
  // These are the fields that the find window puts in its own request.
  find.AddString("texte", "figures");
  find.AddInt8("case_sensitive", 0);
  find.AddInt8("entire_word", 0);
  BMessenger(window).SendMessage(&find);
  // The window passes it to the pane, which passes it to its text.
  for (int hop = 0; hop < 3; hop++)
    SyncLooper(window);
  ASSERT_TRUE(window->Lock());
  int32 start = 0, end = 0;
  window->preview_text->GetSelection(&start, &end);
  EXPECT_EQ("figures", text_of(window->preview_text, start, end));
  window->MenusBeginning();
  EXPECT_TRUE(state('fiwn'));
  EXPECT_TRUE(state('COPY'));
  window->expander->SetValue(false);
  window->MenusBeginning();
  EXPECT_FALSE(state('fiwn'));
  window->Unlock();
  Close(window);
  // The lists go only after the window that was using them has been closed.
  if (own_lists) {
    delete liste_mime;
    liste_mime = nullptr;
    delete liste_enclosures_addons;
    liste_enclosures_addons = nullptr;
  }
}
