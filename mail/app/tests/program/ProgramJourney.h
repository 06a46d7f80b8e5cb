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
#include "ParlecProgramServices.h"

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

  // Brings a window the main window may partly cover to the front as a
  // user does, by a click near its bottom left corner, below the main
  // window, where the viewer and the composer have a label.
  ::testing::AssertionResult Raise(BWindow* window)
  {
    Journey& user = *fJourney;
    const BRect frame = user.ScreenFrame(window);
    ::testing::AssertionResult clicked = user.ClickAt(BPoint(frame.left + 50, frame.bottom - 20));
    if (!clicked)
      return clicked;
    return user.WaitFor([&] { return user.Focused() == window; }, "the window in front");
  }
};

#endif
