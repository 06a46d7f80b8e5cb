// The folder name window: the proposed name selected, Enter as OK, "/"
// refused at typing, ".", ".." and over-long names refused at OK, Cancel
// still handing the text over, and a window quit another way answering
// Cancel.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Messenger.h"
#include "ParlecSaisieFolderWindow.h"
#include "ParlecWrappers.h"
#include "ShellTest.h"

namespace {

class SaisieFolderWindowTest : public ShellTest {
protected:
  // Runs Go in a thread, does `act` once the window shows (locked), and
  // answers what Go gave.
  int8 Ask(const char* initial, const std::function<void(Parlec_saisie_folder_Window*)>& act, std::string* name)
  {
    auto* window = new Parlec_saisie_folder_Window(initial);
    BMessenger messenger(window);
    char buffer[kParlecFolderNameSize];
    int8 result = -1;
    std::thread asker([&] { result = window->Go(buffer); });
    EXPECT_TRUE(WaitForCondition([&] {
      if (!window->Lock())
        return false;
      bool shown = !window->IsHidden();
      window->Unlock();
      return shown;
    }));
    act(window);
    asker.join();
    *name = buffer;
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
    return result;
  }
};

TEST_F(SaisieFolderWindowTest, EnterIsOkAndSlashCannotBeTyped)
{
  std::string name;
  int8 result = Ask("Old", [](Parlec_saisie_folder_Window* window) {
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(B_NOT_CLOSABLE, window->Flags() & B_NOT_CLOSABLE);
    // The proposed name is selected: typing replaces it.
    for (const char* key : {"a", "/", "b"})
      window->champ_nom->KeyDown(key, 0, 0);
    window->champ_nom->KeyDown("\n", 0, 0);
    window->Unlock();
  }, &name);
  EXPECT_EQ(1, result);
  EXPECT_EQ("ab", name);
}

TEST_F(SaisieFolderWindowTest, CancelCopiesTheTextAndBadNamesAreRefused)
{
  std::string name;
  EXPECT_EQ(0, Ask("Kept", [](Parlec_saisie_folder_Window* window) { window->PostMessage('caad'); }, &name));
  EXPECT_EQ("Kept", name);

  // "..", then a name of 256 bytes: OK does nothing; then a good one.
  EXPECT_EQ(1, Ask("..", [](Parlec_saisie_folder_Window* window) {
    BMessenger(window).SendMessage('okad');
    ASSERT_TRUE(window->Lock());
    EXPECT_FALSE(window->IsHidden());
    window->champ_nom->SetText(std::string(256, 'x').c_str(), false);
    window->Unlock();
    BMessenger(window).SendMessage('okad');
    ASSERT_TRUE(window->Lock());
    EXPECT_FALSE(window->IsHidden());
    window->champ_nom->SetText("", false);
    window->Unlock();
    window->PostMessage('okad');
  }, &name));
  EXPECT_EQ("", name);
  EXPECT_FALSE(Parlec_saisie_folder_Window::AcceptableName("."));
  EXPECT_TRUE(Parlec_saisie_folder_Window::AcceptableName(std::string(255, 'y').c_str()));
}

TEST_F(SaisieFolderWindowTest, QuitAnotherWayIsCancel)
{
  std::string name;
  EXPECT_EQ(0, Ask("Box", [](Parlec_saisie_folder_Window* window) {
    ASSERT_TRUE(window->Lock());
    window->Quit();  // as the application quitting does
  }, &name));
  EXPECT_EQ("Box", name);
}

}  // namespace
