// The import and export file panel: the format pop-up's eleven items with
// Netscape Navigator disabled, the line-end pop-up on export only with the
// file list 40 pixels shorter, and a panel missing an inner view.
#include <gtest/gtest.h>

#include <thread>

#include "AddressBookFilePanel.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "View.h"
#include "Window.h"

namespace {

// Builds the panel in its open or save form, calls init on it and checks the inner views by their
// labels and frames. Make creates the panel, and Read copies the frames and labels while the
// window is locked, so the tests can compare them afterwards without the lock. The pop-ups are
// made by init, so the pointers to them and any layout that should include them are read after
// that call. Each test deletes the panels it makes.
class AddressBookFilePanelTest : public PlatformTest {
protected:
  // Holds copies, not views: the export test still compares a layout after its panel is deleted.
  // fields[i] and labels[i] describe the same pop-up.
  struct Layout {
    BRect list, vertical, row, count;
    std::vector<BRect> fields;
    std::vector<std::string> labels;
  };

  // Uses each FindView result directly, so the four named views must exist. The test that renames
  // PoseView therefore reads its frames itself.
  static Layout Read(AddressBookFilePanel& panel)
  {
    Layout layout;
    BWindow* window = panel.Window();
    window->Lock();
    BView* top = window->ChildAt(0);
    layout.list = top->FindView("PoseView")->Frame();
    layout.vertical = top->FindView("VScrollBar")->Frame();
    layout.row = top->FindView("HScrollBar")->Frame();
    layout.count = top->FindView("CountVw")->Frame();
    // Menu fields with a null or empty label are skipped, so the field counts the tests expect
    // cover labelled pop-ups alone.
    for (int32 i = 0; i < top->CountChildren(); i++)
      if (auto* field = dynamic_cast<BMenuField*>(top->ChildAt(i)))
        if (field->Label() != nullptr && field->Label()[0] != 0) {
          layout.fields.push_back(field->Frame());
          layout.labels.push_back(field->Label());
        }
    window->Unlock();
    return layout;
  }

  // The flag picks the panel mode and the message code together, so the two cannot disagree. The
  // caller deletes the panel.
  static AddressBookFilePanel* Make(bool save)
  {
    BMessage message(save ? 'eadr' : 'iadr');
    return new AddressBookFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, nullptr, nullptr, 0, false, &message,
                                    nullptr, false, true);
  }
};

TEST_F(AddressBookFilePanelTest, ImportHasTheFormatPopUpBelowTheUnmovedList)
{
  AddressBookFilePanel* panel = Make(false);
  EXPECT_EQ(nullptr, panel->menu_format);
  panel->init(false);
  ASSERT_NE(nullptr, panel->menu_format);
  EXPECT_EQ(nullptr, panel->menu_plateforme);
  const char* names[11] = {"Claris Emailer 2",
                           "Qualcomm Eudora",
                           "Netscape Navigator",
                           "Netscape Communicator",
                           "Microsoft Mail & News",
                           "Microsoft Outlook Express for MacOS",
                           "Microsoft Outlook Express for Win95/98/NT",
                           "Microsoft Outlook (Comma Separated Values)",
                           "Microsoft Outlook (Tab Separeted Values)",
                           "ASCII (tabulated lines)",
                           "VCard"};
  ASSERT_EQ(11, panel->menu_format->CountItems());
  for (int32 i = 0; i < 11; i++) {
    EXPECT_STREQ(names[i], panel->menu_format->ItemAt(i)->Label());
    // The disabled item keeps its place, so the numbers after it do not shift: VCard stays 10.
    EXPECT_EQ(i != 2, panel->menu_format->ItemAt(i)->IsEnabled()) << i;
  }
  EXPECT_EQ(0, panel->format());
  // Without a line-end pop-up the platform still reads as 0.
  EXPECT_EQ(0, panel->plateforme());

  Layout layout = Read(*panel);
  BRect frame = panel->Window()->Frame();
  EXPECT_EQ(400, frame.Width());
  EXPECT_EQ(350, frame.Height());
  ASSERT_EQ(1u, layout.fields.size());
  EXPECT_EQ("Format", layout.labels[0]);
  // Below the scroll bar row, which has not moved: the list's bottom and
  // the row's height.
  EXPECT_EQ(layout.list.left, layout.fields[0].left);
  // With a list bottom of 200 and a row height of 14, the row runs from 201 to 215 and the field
  // starts at 224.
  EXPECT_EQ(layout.list.bottom + layout.row.Height() + 10, layout.fields[0].top);
  EXPECT_EQ(layout.list.bottom + 1, layout.row.top);
  delete panel;
}

TEST_F(AddressBookFilePanelTest, ExportTakesFortyPixelsFromTheListForBothPopUps)
{
  AddressBookFilePanel* plain = Make(true);
  plain->Window()->Lock();
  // Gives the panel without init the size the import test finds after init, so that the 40 pixels
  // measured below do not come from a different window size.
  plain->Window()->ResizeTo(400, 350);
  plain->Window()->Unlock();
  Layout before = Read(*plain);
  delete plain;

  AddressBookFilePanel* panel = Make(true);
  panel->init(true);
  ASSERT_NE(nullptr, panel->menu_plateforme);
  ASSERT_EQ(3, panel->menu_plateforme->CountItems());
  EXPECT_STREQ("Be", panel->menu_plateforme->ItemAt(0)->Label());
  EXPECT_STREQ("Macintosh", panel->menu_plateforme->ItemAt(1)->Label());
  EXPECT_STREQ("DOS", panel->menu_plateforme->ItemAt(2)->Label());
  EXPECT_TRUE(panel->menu_plateforme->ItemAt(0)->IsMarked());
  Layout after = Read(*panel);
  // The list and its vertical bar get shorter, while the row and the count view move up. A list
  // 200 high becomes 160, and a row at 201 goes to 161.
  EXPECT_EQ(before.list.Height() - 40, after.list.Height());
  EXPECT_EQ(before.vertical.Height() - 40, after.vertical.Height());
  EXPECT_EQ(before.row.top - 40, after.row.top);
  EXPECT_EQ(before.count.top - 40, after.count.top);
  ASSERT_EQ(2u, after.fields.size());
  EXPECT_EQ("Format", after.labels[0]);
  EXPECT_EQ("Plateforme", after.labels[1]);
  // Side by side below the moved row.
  EXPECT_EQ(after.list.bottom + after.row.Height() + 10, after.fields[0].top);
  EXPECT_EQ(after.fields[0].top, after.fields[1].top);
  EXPECT_EQ(after.fields[0].left + 190, after.fields[1].left);
  // The marks are the numbers.
  panel->menu_format->ItemAt(9)->SetMarked(true);
  panel->menu_plateforme->ItemAt(1)->SetMarked(true);
  // The number is the index of the marked item: 9 is the tabulated ASCII format and 1 is
  // Macintosh.
  EXPECT_EQ(9, panel->format());
  EXPECT_EQ(1, panel->plateforme());
  delete panel;
}

TEST_F(AddressBookFilePanelTest, AMissingListMovesNothingAndPrintsNothing)
{
  AddressBookFilePanel* panel = Make(true);
  BWindow* window = panel->Window();
  window->Lock();
  window->ResizeTo(400, 350);
  BView* top = window->ChildAt(0);
  // The list under another name: the panel does not find it.
  top->FindView("PoseView")->SetName("Gone");
  BRect row = top->FindView("HScrollBar")->Frame();
  window->Unlock();
  testing::internal::CaptureStdout();
  panel->init(true);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ("", out);
  ASSERT_NE(nullptr, panel->menu_format);
  // The window is not left locked: another thread can lock it.
  std::thread other([&] {
    // The window lock nests within one thread, so locking again from this thread would succeed
    // even if init had kept it. A lock left behind shows up as a join that never returns.
    EXPECT_TRUE(window->Lock());
    window->Unlock();
  });
  other.join();
  window->Lock();
  // Without the list nothing makes room for the pop-ups: the row keeps the frame it had before
  // init.
  EXPECT_EQ(row, top->FindView("HScrollBar")->Frame());
  for (int32 i = 0; i < top->CountChildren(); i++)
    if (auto* field = dynamic_cast<BMenuField*>(top->ChildAt(i)))
      if (field->Label() != nullptr && std::string(field->Label()) == "Format")
        EXPECT_EQ(row.bottom + 10, field->Frame().top);
  window->Unlock();
  delete panel;
}

}  // namespace
