// The search's results as a person uses them: Ctrl+W closes the message
// opened from the results, then the results, each leaving the window under
// it.
#include <gtest/gtest.h>

#include <string>

#include "Node.h"
#include "ParlecViewer_Window.h"
#include "ProgramJourney.h"

namespace {

class SearchJourneyTest : public ProgramJourney {
protected:
  // Ann's message with the attributes a search asks for, as the mail
  // fetched leaves it.
  void PrepareRoot() override
  {
    ProgramJourney::PrepareRoot();
    BNode message("/boot/home/mail/in/hello");
    ASSERT_EQ(B_OK, message.InitCheck());
    const char subject[] = "Hello";
    message.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, subject, sizeof subject);
    const char from[] = "Ann <ann@example.org>";
    message.WriteAttr("MAIL:from", B_STRING_TYPE, 0, from, sizeof from);
    const char status[] = "Read";
    message.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, sizeof status);
    const char type[] = "text/x-email";
    message.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof type);
  }
};

}  // namespace

TEST_F(SearchJourneyTest, CtrlWClosesTheMessageOpenedFromTheResultsThenTheResults)
{
  Journey& user = *fJourney;
  ParlecSearchResultWindow* results = SearchSubject(MainWindow(), "Hello");
  ASSERT_NE(nullptr, results);

  // The hit opened by a double click, closed by Ctrl+W.
  const int32 hit = RowWhere(results, results->liste, [&](QVListItem* row) { return Subject(row) == "Hello"; });
  ASSERT_TRUE(ClickRow(results, results->liste, hit));
  ASSERT_TRUE(user.DoubleClick(results->liste->Container(), RowPoint(results, results->liste, hit)));
  auto* viewer = WaitForWindow<ParlecViewer_Window>("the viewer");
  ASSERT_NE(nullptr, viewer);
  ASSERT_TRUE(HasTheKeys(viewer, "the viewer"));
  ASSERT_TRUE(user.Press('w', Journey::kCtrl));
  ASSERT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecViewer_Window>() == nullptr; }, "the viewer closed"));
  ASSERT_NE(nullptr, ShownWindow<ParlecSearchResultWindow>()) << "Ctrl+W closed the results too";

  // Ctrl+W in the results, which have the keys again, closes them and
  // leaves the main window.
  ASSERT_TRUE(HasTheKeys(results, "the results"));
  ASSERT_TRUE(user.Press('w', Journey::kCtrl));
  EXPECT_TRUE(user.WaitFor([&] { return ShownWindow<ParlecSearchResultWindow>() == nullptr; },
                           "the results closed"))
      << "Ctrl+W left the results open";
  EXPECT_NE(nullptr, ShownWindow<ParlecMailsWindow>());
}
