// The converter's window on the headless display: counting the completion
// notices with either box off, refusing to quit while busy, the unattended
// run, and how the program reads its argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Alert.h"
#include "Converter30App.h"
#include "Converter30Window.h"
#include "DrawnTexts.h"
#include "ConverterGlobals.h"
#include "Node.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVProgressBar.h"
#include "QVStatusText.h"
#include "TypeConstants.h"

namespace {

const char kMailFile[] = "/boot/home/mail/in/old";
const char kStationeryFile[] =
    "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery/greeting";
const char kPerson[] = "/boot/home/people/Ann";

class ConverterWindowTest : public PlatformTest {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/converter-window-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    std::filesystem::create_directories(Real("/boot/home"));
    // Answers every alert with its only button and notes, for each, its
    // text and whether the mail file was converted by then.
    BAlert::SetAnswerer([this](const BAlert& alert) -> int32 {
      std::lock_guard<std::mutex> lock(fLock);
      fAlerts.push_back(alert.Text());
      fConvertedAtAlert.push_back(Has(kMailFile, "Parlec_St"));
      // The window's state as the user sees it under the alert.
      fMailBarFullAtAlert.push_back(status_mail != nullptr && status_mail->MaxValue() > 0 &&
                                    status_mail->Value() == status_mail->MaxValue());
      fStatusAtAlert.push_back(status_texte != nullptr ? status_texte->Label() : "");
      return 0;
    });
    dont_ask = Unattended();
    PlatformTest::SetUp();
  }

  void TearDown() override
  {
    PlatformTest::TearDown();
    BAlert::SetAnswerer(nullptr);
    dont_ask = false;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

  virtual bool Unattended() const { return false; }

  BApplication* CreateApplication() override
  {
    MakeFixture();
    return new Converter30App();
  }

  virtual void MakeFixture()
  {
    Put(kMailFile);
    Text(kMailFile, "Parlec_account", "home");
    Put(kStationeryFile);
    Text(kStationeryFile, "Parlec_signature", "Regards");
    Put(kPerson);
    Raw(kPerson, "META:email", std::string(1, '\0'));
  }

  static std::string Real(const std::string& path) { return PathMapping::ToReal(path); }

  static void Put(const std::string& path)
  {
    std::filesystem::create_directories(std::filesystem::path(Real(path)).parent_path());
    std::ofstream(Real(path)) << "x";
  }

  static void Raw(const char* path, const char* name, const std::string& bytes)
  {
    BNode(path).WriteAttr(name, B_STRING_TYPE, 0, bytes.data(), bytes.size());
  }

  static void Text(const char* path, const char* name, const std::string& text)
  {
    Raw(path, name, std::string(text.c_str(), text.size() + 1));
  }

  static bool Has(const char* path, const char* name)
  {
    attr_info info;
    return BNode(path).GetAttrInfo(name, &info) == B_OK;
  }

  std::vector<std::string> Alerts()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fAlerts;
  }

  bool AlertShown(const std::string& text)
  {
    for (const std::string& shown : Alerts())
      if (shown == text)
        return true;
    return false;
  }

  // Ticks the boxes and presses "Go".
  void Go(bool addresses, bool mail)
  {
    Converter30Window* window = fenetre;
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(window->Lock());
    window->AddressesBox()->SetValue(addresses);
    window->MailBox()->SetValue(mail);
    window->Unlock();
    window->PostMessage(kConverterGo);
  }

  // Waits for "Done !" and for the window to close.
  void WaitForEnd()
  {
    ASSERT_TRUE(WaitForCondition([this] { return AlertShown("Done !"); }, 60000000));
    ASSERT_TRUE(WaitForCondition([this] { return App()->CountWindows() == 0; }, 60000000));
  }

  std::string fRoot;
  std::mutex fLock;
  DrawnTexts fDrawn;
  std::vector<std::string> fAlerts;
  std::vector<bool> fConvertedAtAlert;
  std::vector<bool> fMailBarFullAtAlert;
  std::vector<std::string> fStatusAtAlert;
};

TEST_F(ConverterWindowTest, WindowStartsIdleAndWaitsForGo)
{
  Converter30Window* window = fenetre;
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(window->Lock());
  EXPECT_STREQ("Parlec 3.0 Converter", window->Title());
  EXPECT_FALSE(window->Busy());
  EXPECT_TRUE(window->GoButton()->IsEnabled());
  EXPECT_TRUE(window->MailBox()->IsEnabled());
  window->Unlock();
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(Has(kMailFile, "Parlec_St"));
}

TEST_F(ConverterWindowTest, BothBoxesOffFinishAtOnceAndTouchNothing)
{
  Go(false, false);
  WaitForEnd();
  EXPECT_EQ(std::vector<std::string>{"Done !"}, Alerts());
  EXPECT_FALSE(Has(kMailFile, "Parlec_St"));
  EXPECT_TRUE(Has(kMailFile, "Parlec_account"));
  EXPECT_TRUE(Has(kPerson, "META:email"));
}

TEST_F(ConverterWindowTest, MailAloneStillWaitsForItsWorker)
{
  // A second message whose structure cannot be read keeps it, and the
  // status says so.
  const char broken[] = "/boot/home/mail/in/broken";
  Put(broken);
  Raw(broken, "Parlec_Structure", "no message");
  Text(broken, "Parlec_account", "home");
  Go(false, true);
  WaitForEnd();
  ASSERT_EQ(std::vector<std::string>{"Done !"}, Alerts());
  // "Done !" came only after the worker's own notice, over a full mail bar.
  EXPECT_TRUE(fConvertedAtAlert[0]);
  EXPECT_TRUE(fMailBarFullAtAlert[0]);
  EXPECT_EQ("Kept what could not be read in broken", fStatusAtAlert[0]);
  // The window shows the status line whole once it has grown to hold it.
  EXPECT_TRUE(fDrawn.ShownWhole("Parlec 3.0 Converter", "Kept what could not be read in broken"));
  EXPECT_TRUE(Has(kStationeryFile, "Parlec_St"));
  EXPECT_FALSE(Has(kStationeryFile, "Parlec_signature"));
  EXPECT_TRUE(Has(kPerson, "META:email"));
  EXPECT_TRUE(Has(broken, "Parlec_Structure"));
  EXPECT_TRUE(Has(broken, "Parlec_St"));
}

TEST_F(ConverterWindowTest, QuitWhileBusyIsRefused)
{
  // Holding the conversion lock keeps the workers waiting.
  ASSERT_EQ(B_OK, acquire_sem(semaphore));
  Converter30Window* window = fenetre;
  Go(true, true);
  ASSERT_TRUE(WaitForCondition([window] {
    bool busy = false;
    if (window->Lock()) {
      busy = window->Busy() && !window->GoButton()->IsEnabled();
      window->Unlock();
    }
    return busy;
  }));
  window->PostMessage(B_QUIT_REQUESTED);
  ASSERT_TRUE(WaitForCondition(
      [this] { return AlertShown("Please wait until the end of the process"); }));
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ(1, App()->CountWindows());
  EXPECT_FALSE(Has(kMailFile, "Parlec_St"));

  release_sem(semaphore);
  WaitForEnd();
  EXPECT_TRUE(Has(kMailFile, "Parlec_St"));
  EXPECT_FALSE(Has(kPerson, "META:email"));
}

TEST_F(ConverterWindowTest, StatusLinesHoldTheirTextsWhole)
{
  // Each text as a worker shows it; the gadget draws it 2 pixels in from
  // its frame's inside and must have room for all of it at its font.
  struct Case {
    QVStatusText** status;
    const char* text;
  };
  const Case cases[] = {
      {&status_texte, "Setting stationery mail directories..."},
      {&status_texte, "Converting Stationery Mail..."},
      {&status_estimation, "Conversion finished in 120 seconds"},
      {&status_texte, "Kept what could not be read in broken"},
      {&status_texte,
       "Kept what could not be read in a message with a rather long name and 12 more (see "
       "standard error)"},
  };
  Converter30Window* window = fenetre;
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(SyncLooper(window));
  for (const Case& c : cases) {
    show_status(*c.status, c.text);
    ASSERT_TRUE(window->Lock());
    QVStatusText* status = *c.status;
    QVRect<int32> inner = status->CutFrame(status->Frame());
    int32 width = status->StringSize(c.text, nullptr, nullptr).x;
    EXPECT_LE(inner.left + 2 + width, inner.right) << c.text;
    window->Unlock();
  }
  // The estimation beside it kept its room when the status grew.
  ASSERT_TRUE(window->Lock());
  QVRect<int32> inner = status_estimation->CutFrame(status_estimation->Frame());
  EXPECT_LE(inner.left + 2 + status_estimation->StringSize(status_estimation->Label(), nullptr,
                                                           nullptr).x,
            inner.right);
  window->Unlock();
}

class UnattendedConverterTest : public ConverterWindowTest {
protected:
  bool Unattended() const override { return true; }

  // No contacts folder and no stationery folder.
  void MakeFixture() override
  {
    Put(kMailFile);
    Text(kMailFile, "Parlec_account", "home");
  }
};

TEST_F(UnattendedConverterTest, RunsWithoutGoAndEndsByItself)
{
  // No "Done !" to click: the window closes when the work is done.
  ASSERT_TRUE(WaitForCondition([this] { return App()->CountWindows() == 0; }, 60000000));
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(Has(kMailFile, "Parlec_St"));
  EXPECT_TRUE(std::filesystem::is_directory(Real("/boot/home/people")));
  EXPECT_FALSE(std::filesystem::exists(Real(kStationeryFile)));
}

TEST(ConverterArguments, LeadingNumberOneMeansUnattended)
{
  struct {
    std::vector<std::string> arguments;
    bool unattended;
  } cases[] = {
      {{"1"}, true},   {{"01"}, true},  {{"1x"}, true}, {{"1", "2"}, true},
      {{"2"}, false},  {{}, false},     {{"x1"}, false}, {{"10"}, false},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("Parlec30_Converter")};
    for (const std::string& argument : c.arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(c.unattended, unattended_arguments((int)argv.size() - 1, argv.data()))
        << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
}

}  // namespace
