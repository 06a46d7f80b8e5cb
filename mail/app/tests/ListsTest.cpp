// The pure rules of the main window, its view and its lists: row heights,
// names and fonts of the folder tree, the message list's column widths,
// the menu enabling, the view's routing and its tool bar choices.
#include <gtest/gtest.h>

#include "FolderData.h"
#include "ParlecArchive.h"
#include "ParlecFolderRows.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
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
                {'rmca', false, 2}, {'zzzz', false, -1}};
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
