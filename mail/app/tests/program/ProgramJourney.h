// The Parlec program as it starts, with the services main installs, in a
// journey: a message from Ann in "in", which the start shows, a folder
// Work, and the windows of a class found, waited for and raised as a user
// raises them.
#ifndef MAIL_APP_PROGRAM_JOURNEY_H
#define MAIL_APP_PROGRAM_JOURNEY_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MailJourney.h"
#include "ParlecFilterGenericView.h"
#include "ParlecListSearchResult.h"
#include "ParlecProgramServices.h"
#include "ParlecSearchResultWindow.h"
#include "ParlecSearcherWindow.h"
#include "ParlecWidgets.h"

class ProgramJourney : public MailJourney {
protected:
  // As main does, with no stand-in of the test's own.
  void InstallServices() override { install_parlec_services(); }

  // A message from Ann in "in", which the start shows, and a folder Work.
  void PrepareRoot() override
  {
    std::filesystem::create_directories(Real("/boot/home/mail/in"));
    std::filesystem::create_directories(Real("/boot/home/mail/Work"));
    std::ofstream(Real("/boot/home/mail/in/hello"))
        << "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: Hello\n\nHi.\n";
  }

  // The first shown window of the class `W`, null for none.
  template <typename W>
  W* ShownWindow()
  {
    for (BWindow* shown : fJourney->ShownWindows())
      if (auto* found = dynamic_cast<W*>(shown))
        return found;
    return nullptr;
  }

  // The same, waited for.
  template <typename W>
  W* WaitForWindow(const std::string& what)
  {
    W* found = nullptr;
    fJourney->WaitFor([&] { return (found = ShownWindow<W>()) != nullptr; }, what);
    return found;
  }

  // The window of the class `W` that the menu item at `path` of `from`
  // opens, waited for; NULL, and a failure, when none came.
  template <typename W>
  W* OpenWindow(BWindow* from, const std::vector<std::string>& path, const std::string& what)
  {
    if (from == nullptr)
      return nullptr;
    ::testing::AssertionResult chosen = fJourney->ChooseMenu(from, path);
    if (!chosen) {
      ADD_FAILURE() << chosen.message();
      return nullptr;
    }
    return WaitForWindow<W>(what);
  }

  // Edit ▸ Search Message… of the main window for messages of this subject
  // in every folder, as a user searches: the results, waited for until they
  // show such a message, brought to the front; NULL, and a failure, where a
  // step fails. The criterion's field is stepped on with the cycling mark,
  // or, with `fromList`, chosen in the field's pop-up list opened by a click.
  ParlecSearchResultWindow* SearchSubject(ParlecMailsWindow* mails, const std::string& subject,
                                          bool fromList = false)
  {
    Journey& user = *fJourney;
    auto* searcher = OpenWindow<ParlecSearcherWindow>(mails, {"Edit", "Search Message\xE2\x80\xA6"},
                                                      "the search window");
    if (searcher == nullptr)
      return nullptr;
    ParlecSearcherGenericView* criterion = user.Read(searcher, [&] { return searcher->criteria->Editor(0); });
    if (criterion == nullptr) {
      ADD_FAILURE() << "no criterion";
      return nullptr;
    }
    // Subject is the fifth field: a click on the chooser's cycling mark
    // steps it on from From, To, Cc and Reply-To.
    if (fromList)
      EXPECT_TRUE(ChooseInList(criterion->field_menu, 4));
    else
      for (int click = 0; click < 4; click++)
        EXPECT_TRUE(ClickGadget(criterion->field_menu, 4));
    EXPECT_EQ(4, user.Read(searcher, [&] { return criterion->field_menu->CurrentSelection(); }));
    EXPECT_TRUE(TypeOver(criterion->value_text, subject));
    QVControl* search = Sending(searcher, 'seme');
    if (search == nullptr || !ClickGadget(search)) {
      ADD_FAILURE() << "no search started";
      return nullptr;
    }
    auto* results = WaitForWindow<ParlecSearchResultWindow>("the search results");
    if (results == nullptr ||
        !user.WaitFor([&] { return ShownSubjects(results, results->liste).count(subject) == 1; },
                      "\"" + subject + "\" among the hits") ||
        !HasTheKeys(results, "the results")) {
      ADD_FAILURE() << "no results showing \"" << subject << "\"";
      return nullptr;
    }
    return results;
  }

  // Waits until the window stands in front with the keys, as a window just
  // opened or uncovered must for the user to type into it.
  ::testing::AssertionResult HasTheKeys(BWindow* window, const std::string& what)
  {
    Journey& user = *fJourney;
    return user.WaitFor([&] { return user.Focused() == window; }, what + " in front with the keys");
  }
};

#endif
