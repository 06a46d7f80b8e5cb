// The pure rules of the main window, its view and its lists: row heights,
// names and fonts of the folder tree, the message list's column widths,
// the menu enabling, the view's routing and its tool bar choices.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FolderData.h"
#include "InterfaceDefs.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "QVListColumn.h"
#include "ParlecFolderRows.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecShellServices.h"
#include "ParlecView_file.h"

TEST(ParlecFolderRows, HeightNameAndFont)
{
  EXPECT_EQ(17, parlec_folder_row_height(9));
  EXPECT_EQ(17, parlec_folder_row_height(11));
  EXPECT_EQ(20, parlec_folder_row_height(14));

  const struct {
    const char* name;
    bool hidden;
    int32 unread;
    const char* shown;
  } names[] = {{"in", false, 0, "In"},        {"out", false, 5, "Out"},
               {"inbox", false, 0, "inbox"},  {"Work", true, 2, "Work (2)"},
               {"Work", true, 0, "Work"},     {"in", true, 3, "In (3)"},
               {"Work", false, 2, "Work"}};
  for (const auto& c : names)
    EXPECT_EQ(c.shown, parlec_folder_row_name(c.name, c.hidden, c.unread)) << c.name;

  FolderData folder("Work", 0);
  EXPECT_EQ(0, parlec_folder_row_font(&folder));
  folder.non_lu = 3;
  EXPECT_EQ(1, parlec_folder_row_font(&folder));
  // Unread mail below wins, with or without mail of its own.
  folder.enfant_non_lu = true;
  EXPECT_EQ(2, parlec_folder_row_font(&folder));
  folder.non_lu = 0;
  EXPECT_EQ(2, parlec_folder_row_font(&folder));
}

TEST(ParlecMessageList, DefaultColumnWidths)
{
  const int32 widths[] = {30, 30, 30, 30, 190, 190, 190, 190, 100};
  for (int32 id = 0; id <= 8; id++)
    EXPECT_EQ(widths[id], parlec_message_column_width(id)) << id;
  EXPECT_EQ(30, parlec_message_column_width(10));
  EXPECT_EQ(-1, parlec_message_column_width(9));
}

namespace {

bool Enabled(const ParlecMenuState& state, int32 menu, int32 position)
{
  for (const ParlecMenuEnabling& item : parlec_menu_enabling(state))
    if (item.menu == menu && item.position == position)
      return item.enabled;
  ADD_FAILURE() << "no item " << menu << "/" << position;
  return false;
}

}  // namespace

TEST(ParlecMenuEnabling, FolderItemsFollowTheSelectedRow)
{
  enum { File, Edit, Connections, Folders, Mail, View };
  for (int32 row = -1; row <= 5; row++) {
    ParlecMenuState state;
    state.F = row;
    EXPECT_EQ(row > 3, Enabled(state, Folders, 1)) << row;
    EXPECT_EQ(row > 3, Enabled(state, Folders, 2)) << row;
    EXPECT_EQ(row >= 0, Enabled(state, Folders, 4)) << row;
    EXPECT_EQ(row >= 0, Enabled(state, File, 2)) << row;
  }
}

TEST(ParlecMenuEnabling, MessageItemsFollowTheSelection)
{
  enum { File, Edit, Connections, Folders, Mail, View };
  ParlecMenuState none;
  none.F = 0;
  EXPECT_FALSE(Enabled(none, Mail, 1));
  EXPECT_FALSE(Enabled(none, Mail, 26));
  EXPECT_FALSE(Enabled(none, View, 2));
  // Control enables Filter Mail without a selected message.
  ParlecMenuState control = none;
  control.control = true;
  EXPECT_TRUE(Enabled(control, Mail, 26));

  ParlecMenuState some = none;
  some.M = 0;
  some.S = 2;
  some.N = 10;
  EXPECT_TRUE(Enabled(some, Mail, 1));
  EXPECT_FALSE(Enabled(some, Mail, 4));  // nothing sent among them
  EXPECT_FALSE(Enabled(some, Mail, 11)); // no favourite contact
  EXPECT_FALSE(Enabled(some, Mail, 26)); // no active filter
  EXPECT_TRUE(Enabled(some, Mail, 27));
  EXPECT_TRUE(Enabled(some, View, 2));
  EXPECT_FALSE(Enabled(some, File, 7));  // no preview
  some.sent_selected = true;
  some.favorites = 1;
  some.active_filters = 1;
  some.P = true;
  EXPECT_TRUE(Enabled(some, Mail, 4));
  EXPECT_TRUE(Enabled(some, Mail, 11));
  EXPECT_TRUE(Enabled(some, Mail, 26));
  EXPECT_TRUE(Enabled(some, File, 7));
  EXPECT_TRUE(Enabled(some, View, 5));
}

TEST(ParlecView, RoutesAndToolBar)
{
  const struct {
    uint32 code;
    bool redraw_only;
    int32 route;
  } routes[] = {{'alfo', false, 0}, {'clfo', false, 0}, {'wolf', false, 0}, {'relo', false, 0},
                {'relo', true, 2},  {'rmai', false, 1}, {'lab7', false, 1}, {'sta;', false, 1},
                {'sta4', false, -1}, {'css3', false, 1}, {'shtb', false, 2}, {'marc', false, 2},
                {'rmca', false, 2}, {'zzzz', false, -1},
                // A double click in an IMAP folder's or a newsgroup's list.
                {'isel', false, 1}, {'nsel', false, 1}};
  for (const auto& r : routes)
    EXPECT_EQ(r.route, parlec_view_route(r.code, r.redraw_only)) << r.code;

  EXPECT_EQ(uint32('rmaa'), parlec_reply_button_code(true, true));
  EXPECT_EQ(uint32('rmai'), parlec_reply_button_code(true, false));
  EXPECT_EQ(uint32('rmai'), parlec_reply_button_code(false, true));
  EXPECT_EQ(418, parlec_send_receive_strip(5));
  EXPECT_EQ(416, parlec_send_receive_strip(0));
}

TEST(ParlecMailsWindowShortcuts, CommandOptionKeysReachTheTree)
{
  const uint32 codes[] = {'prfo', 'nxfo', 'tofo', 'bofo', 'exfo', 'cofo'};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(codes[i], parlec_folder_shortcuts[i].code);
}

TEST(ParlecMessageList, StoredColumnSettingsAreMadeUsable)
{
  const struct {
    int32 position;
    int16 width;
    int8 hidden, id;
    int16 want_width;
    int8 want_hidden, want_id;
  } cases[] = {
      {0, -1, -1, -1, 30, 0, 0},       // never stored: the defaults
      {4, -1, -1, -1, 190, 0, 4},
      {8, -1, -1, -1, 100, 0, 8},
      {9, -1, -1, -1, 30, 0, 10},      // id 9 shows the threading column
      {9, 80, 0, 9, 80, 0, 10},
      {5, 600, 1, 6, 500, 1, 6},       // too wide
      {3, 500, 0, 4, 500, 0, 4},
  };
  for (const auto& c : cases) {
    ParlecColonneInfo info;
    info.largeur = c.width;
    info.cacher = c.hidden;
    info.id = c.id;
    parlec_normalize_column(&info, c.position);
    EXPECT_EQ(c.want_width, info.largeur) << c.position;
    EXPECT_EQ(c.want_hidden, info.cacher) << c.position;
    EXPECT_EQ(c.want_id, info.id) << c.position;
  }
}

namespace {

// A folder of summary records and the message list showing it, without a
// window: records are made with a file name, the list shows the first
// ones and the rest arrive through change notices.
class MessageListFixture : public ::testing::Test {
protected:
  ~MessageListFixture() override
  {
    // The rows point at the folder's records: the list goes first.
    list.reset();
  }

  ParlecDataCache* Record(const char* name)
  {
    auto* record = new ParlecDataCache;
    record->ref = new entry_ref(1, 2, name);
    record->fichier = name;
    folder.ajouter(record);
    return record;
  }

  static entry_ref Ref(const char* name) { return entry_ref(1, 2, name); }

  void Show() { list->montre_dossier(&folder); }

  // Sorts the list by the column with this identifier, in this order.
  void SortBy(uint32 id, bool ascending)
  {
    QVListColumn* column = list->FindColumnByID(id);
    ASSERT_NE(nullptr, column);
    list->DeselectAllColumns();
    column->SetSelected(true);
    column->SetSortOrder(ascending);
    column->Sort();
  }

  // The file names of every row in display order, children after their
  // parent and marked with their depth.
  std::string Rows()
  {
    std::string text;
    for (int32 i = 0; i < list->FullCountItems(); i++) {
      auto* row = dynamic_cast<ParlecMessageRow*>(list->FullItemAt(i));
      if (!text.empty())
        text += " ";
      text += std::string(row->Level(), '>') + row->cache->fichier.Text();
    }
    return text;
  }

  FolderData folder{"in", 0};
  std::unique_ptr<ParlecArchivesList> list = std::make_unique<ParlecArchivesList>();
};

}  // namespace

TEST_F(MessageListFixture, ArrivalsLandInTheOrderOfEachSortColumn)
{
  // Each column's key: the shown rows get 1 and 3, the new one 2 or 4.
  // (Direction, column 3, follows the status and has two values only.)
  const struct {
    uint32 id;
    void (*set)(ParlecDataCache*, int32);
  } columns[] = {
      {0, [](ParlecDataCache* r, int32 v) { r->status = v; }},
      {1, [](ParlecDataCache* r, int32 v) { r->enclosures = v; }},
      {2, [](ParlecDataCache* r, int32 v) { r->priority = int8(v); }},
      {4, [](ParlecDataCache* r, int32 v) { r->sujet = std::string(1, char('a' + v)).c_str(); }},
      {5, [](ParlecDataCache* r, int32 v) { r->adresse_from = std::string(1, char('A' + v)).c_str(); }},
      {6, [](ParlecDataCache* r, int32 v) { r->date = uint32(1000 * v); }},
      {7, [](ParlecDataCache* r, int32 v) { r->account = std::string(1, char('a' + v)).c_str(); }},
      {8, [](ParlecDataCache* r, int32 v) { r->size = int64(v) << 33; }},
  };
  for (const auto& c : columns) {
    for (bool ascending : {true, false}) {
      list = std::make_unique<ParlecArchivesList>();
      folder.MakeEmpty(true);
      c.set(Record("one"), 1);
      c.set(Record("three"), 3);
      Show();
      SortBy(c.id, ascending);
      c.set(Record("two"), 2);
      c.set(Record("four"), 4);
      entry_ref two = Ref("two"), four = Ref("four");
      list->mise_a_jour(&two, 1);
      EXPECT_EQ(ascending ? "one two three" : "three two one", Rows()) << "column " << c.id;
      list->mise_a_jour(&four, 1);
      EXPECT_EQ(ascending ? "one two three four" : "four three two one", Rows())
          << "column " << c.id << (ascending ? " ascending" : " descending");
    }
  }
}

TEST_F(MessageListFixture, OnlyTheSortColumnsInsertAndAKnownFileIsNotAddedTwice)
{
  Record("one");
  Show();
  Record("new");
  entry_ref one = Ref("one"), fresh = Ref("new"), unknown = Ref("unknown");
  // Identifiers without a comparison add nothing.
  for (uint32 id : {9u, 10u, 11u})
    EXPECT_FALSE(list->ajouter_trier(&fresh, id)) << id;
  EXPECT_FALSE(list->ajouter_trier(&one, 6));
  EXPECT_FALSE(list->ajouter_trier(&unknown, 6));
  EXPECT_EQ("one", Rows());
  // Without a sort column an arrival goes to the end, once.
  list->mise_a_jour(&fresh, 1);
  list->mise_a_jour(&fresh, 1);
  EXPECT_EQ("one new", Rows());
  // Notices outside -1 to 1 and removals of files without a row.
  EXPECT_EQ(-1, list->mise_a_jour(&fresh, 2));
  EXPECT_EQ(-1, list->mise_a_jour(&unknown, -1));
  EXPECT_EQ("one new", Rows());
  EXPECT_EQ(1, list->mise_a_jour(&fresh, -1));
  EXPECT_EQ("one", Rows());
}

TEST_F(MessageListFixture, ThreadedArrivalsFollowThePrediction)
{
  ParlecDataCache* start = Record("start");
  start->message_id = "a@x";
  start->date = 100;
  Record("other")->date = 300;
  Show();
  SortBy(10, true);
  const struct {
    const char* name;
    const char* in_reply_to;
    const char* references;
    uint32 date;
    const char* rows;
  } arrivals[] = {
      // 0: a thread of its own, in date order.
      {"alone", "", "", 200, "start alone other"},
      // 1: a reply below the message it answers.
      {"reply", "a@x", "<a@x>", 400, "start >reply alone other"},
      {"early", "a@x", "<a@x>", 150, "start >reply >early alone other"},
      // Not known from the list alone: shown in date order rather than lost.
      {"lost", "z@x", "<y@x> <z@x>", 500, "start >reply >early alone other lost"},
  };
  for (const auto& a : arrivals) {
    ParlecDataCache* record = Record(a.name);
    record->in_reply_to = a.in_reply_to;
    record->references = a.references;
    record->date = a.date;
    entry_ref ref = Ref(a.name);
    list->mise_a_jour(&ref, 1);
    EXPECT_EQ(a.rows, Rows()) << a.name;
  }
  // A reply leaves its thread; a thread start leaves its replies behind.
  entry_ref reply = Ref("reply"), first = Ref("start");
  EXPECT_EQ(1, list->mise_a_jour(&reply, -1));
  EXPECT_EQ("start >early alone other lost", Rows());
  EXPECT_EQ(0, list->mise_a_jour(&first, -1));
  EXPECT_EQ("early alone other lost", Rows());
}

TEST_F(MessageListFixture, AClickInTheStatusCellTurnsNewAndReadMessages)
{
  Record("new")->status = 1;
  Record("pending")->status = 3;
  Show();
  folder.non_lu = 1;
  auto Row = [&](int32 i) { return dynamic_cast<ParlecMessageRow*>(list->ItemAt(i)); };
  // The "Status" column spans 0 to 30; a click at its edge or beyond, or
  // with another button, goes to the row as usual.
  EXPECT_TRUE(Row(0)->MouseDown(QVPoint<int32>(30, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_TRUE(Row(0)->MouseDown(QVPoint<int32>(10, 2), B_SECONDARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(1, Row(0)->cache->status);
  EXPECT_FALSE(Row(0)->MouseDown(QVPoint<int32>(10, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(2, Row(0)->cache->status);
  EXPECT_EQ(0, folder.non_lu);
  EXPECT_FALSE(Row(0)->MouseDown(QVPoint<int32>(10, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(1, Row(0)->cache->status);
  EXPECT_EQ(1, folder.non_lu);
  // A message being written keeps its status.
  EXPECT_TRUE(Row(1)->MouseDown(QVPoint<int32>(10, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(3, Row(1)->cache->status);
  // "Subject" and "Status" trade places: Subject (190), Enclosures,
  // Priority, Direction, Status. A hidden column before "Status" does not
  // shift its cell (90 to 120); a shown one does.
  list->MoveColumnByID(0, 4);
  list->FindColumnByID(4)->Hide(true);
  EXPECT_TRUE(Row(0)->MouseDown(QVPoint<int32>(10, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(1, Row(0)->cache->status);
  EXPECT_FALSE(Row(0)->MouseDown(QVPoint<int32>(100, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(2, Row(0)->cache->status);
  list->FindColumnByID(4)->Hide(false);
  EXPECT_TRUE(Row(0)->MouseDown(QVPoint<int32>(100, 2), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(2, Row(0)->cache->status);
}

TEST_F(MessageListFixture, AChangedMessageIsCountedAgain)
{
  Record("one")->status = 1;
  ParlecDataCache* two = Record("two");
  two->status = 1;
  Show();
  EXPECT_EQ(2, list->compte_non_lu());
  // Read in the preview: the record changes, then the change notice comes.
  two->status = 2;
  entry_ref ref = Ref("two");
  EXPECT_EQ(1, list->mise_a_jour(&ref, 0));
  EXPECT_EQ(1, list->compte_non_lu());
  two->status = 1;
  list->mise_a_jour(&ref, 0);
  EXPECT_EQ(2, list->compte_non_lu());
}

TEST_F(MessageListFixture, DraggingMessagesListsTheirFiles)
{
  for (const char* name : {"a", "b", "c"})
    Record(name)->sujet = (std::string("Subject ") + name).c_str();
  Show();
  list->Select(0, 1, false);
  BMessage drag;
  std::string label;
  ASSERT_TRUE(list->prepare_drag(&drag, &label));
  EXPECT_EQ(uint32('dama'), drag.what);
  EXPECT_EQ("Subject a\xE2\x80\xA6", label);
  entry_ref ref;
  EXPECT_EQ(B_OK, drag.FindRef("refs", 1, &ref));
  EXPECT_STREQ("b", ref.name);
  EXPECT_NE(B_OK, drag.FindRef("refs", 2, &ref));
  bool copy = true;
  EXPECT_EQ(B_OK, drag.FindBool("mod_option", &copy));
  // One drag at a time, until the button is released.
  BMessage again;
  EXPECT_FALSE(list->prepare_drag(&again, &label));
  list->MouseUp(QVPoint<int32>(0, 0));
  list->DeselectAll(false);
  list->Select(2, false);
  BMessage one;
  ASSERT_TRUE(list->prepare_drag(&one, &label));
  EXPECT_EQ("Subject c", label);
  EXPECT_NE(B_OK, one.FindRef("refs", 1, &ref));
}

TEST(ParlecFolderTree, SelectionCodeByRowKind)
{
  ParlecStringItemLocalFolderFile local(nullptr);
  ParlecStringItemIMAPServer imap_server(nullptr);
  ParlecStringItemIMAPFolder imap_folder(nullptr, nullptr);
  ParlecStringItemNewsServer news_server(nullptr);
  ParlecStringItemNewsGroup news_group(nullptr, nullptr);
  ParlecStringListItem other;
  const struct {
    const QVListItem* row;
    uint32 code;
  } cases[] = {{&local, 'clfo'},      {&imap_server, 'cise'}, {&imap_folder, 'cifo'},
               {&news_group, 'cnfo'}, {&news_server, 'cnse'}, {&other, 'clri'},
               {nullptr, 'clri'}};
  for (const auto& c : cases)
    EXPECT_EQ(c.code, parlec_selection_code(c.row)) << parlec_code_text(c.code);
}
