// The Mail menu's File and Copy submenus of the program's viewer, composer
// and search results, opened as a user opens them: each lists the folders of the
// tree, filled by the folder menu service the program installs at its
// start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramJourney.h"
#include "FolderData.h"
#include "ParlecFolderRows.h"
#include "ParlecFilterGenericView.h"
#include "ParlecListSearchResult.h"
#include "ParlecProgramServices.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecSearcherWindow.h"
#include "ParlecViewer_Window.h"
#include "ParlecWidgets.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"

namespace {

class FolderMenusJourneyTest : public ProgramJourney {
protected:
  // Mail ▸ File and Mail ▸ Copy of `window` each list the tree's folders.
  void ExpectFolderSubmenus(BWindow* window, const char* which)
  {
    for (const char* submenu : {"File", "Copy"}) {
      const std::string shown = SubmenuLabels(window, {"Mail", submenu});
      for (const char* folder : {"in", "Work", "Sent Mail", "Deleted Mail"})
        EXPECT_NE(std::string::npos, shown.find(folder)) << which << ", " << submenu << ": " << shown;
    }
  }
};

}  // namespace

TEST_F(FolderMenusJourneyTest, TheViewerAndTheComposerOfferTheFoldersInFileAndCopy)
{
  Journey& user = *fJourney;
  ParlecMailsWindow* mails = MainWindow();
  ASSERT_NE(nullptr, mails);
  ParlecMultiList* messages = mails->view->liste_archives;
  ASSERT_TRUE(user.WaitFor([&] { return user.Read(mails, [&] { return messages->CountItems() == 1; }); },
                           "the message in the list"));

  // The viewer, opened by a double click on the message.
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(user.DoubleClick(messages->Container(), RowPoint(mails, messages, 0)));
  auto* viewer = WaitForWindow<ParlecViewer_Window>("the viewer");
  ASSERT_NE(nullptr, viewer);
  ASSERT_TRUE(HasTheKeys(viewer, "the viewer"));
  ExpectFolderSubmenus(viewer, "viewer");
  // Closed as a user closes it, uncovering the main window's menus.
  ASSERT_TRUE(user.Press('w', B_COMMAND_KEY));
  ASSERT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecViewer_Window>() == nullptr; }, "the viewer closed"));

  // A composer, from the main window's Mail ▸ Compose Message….
  ASSERT_TRUE(user.ChooseMenu(mails, {"Mail", "Compose Message\xE2\x80\xA6"}));
  // With no mail account the composer says it takes the first one there
  // is; Enter answers.
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  auto* writer = WaitForWindow<ParlecWriter_Window>("the composer");
  ASSERT_NE(nullptr, writer);
  // File and Copy act on the composer's saved message: the message is
  // saved as a draft, which closes its composer, and the draft opened
  // again from Out by a double click.
  ASSERT_TRUE(TypeOver(writer->subject_field, "Draft"));
  ASSERT_TRUE(user.ChooseMenu(writer, {"File", "Save as Draft"}));
  ASSERT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecWriter_Window>() == nullptr; }, "the draft saved"));
  ParlecFolderList* folders = mails->view->liste_dossiers;
  const int32 out = RowWhere(mails, folders, [](QVListItem* row) {
    auto* local = dynamic_cast<ParlecStringItemLocalFolderFile*>(row);
    return local != nullptr && local->folder != nullptr && std::string(local->folder->nom.Text()) == "out";
  });
  ASSERT_TRUE(ClickRow(mails, folders, out));
  ASSERT_TRUE(user.WaitFor([&] { return ShownSubjects(mails, messages) == std::multiset<std::string>{"Draft"}; },
                           "the draft in Out"));
  ASSERT_TRUE(ClickRow(mails, messages, 0));
  ASSERT_TRUE(user.DoubleClick(messages->Container(), RowPoint(mails, messages, 0)));
  ASSERT_NE(nullptr, user.ModalWindow());
  ASSERT_TRUE(user.Press(B_ENTER));
  writer = WaitForWindow<ParlecWriter_Window>("the draft's composer");
  ASSERT_NE(nullptr, writer);
  ASSERT_TRUE(HasTheKeys(writer, "the draft's composer"));
  ExpectFolderSubmenus(writer, "composer");
  ASSERT_TRUE(user.Press('w', B_COMMAND_KEY));
  ASSERT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecWriter_Window>() == nullptr; }, "the composer closed"));

  // The search results: Edit ▸ Search Message… over every folder for the
  // subject "Draft" finds the draft; with it selected, File and Copy offer
  // the folders there too.
  ParlecSearchResultWindow* results = SearchSubject(mails, "Draft");
  ASSERT_NE(nullptr, results);
  const int32 draft = RowWhere(results, results->liste, [&](QVListItem* row) { return Subject(row) == "Draft"; });
  ASSERT_TRUE(ClickRow(results, results->liste, draft));
  ExpectFolderSubmenus(results, "search results");
}
