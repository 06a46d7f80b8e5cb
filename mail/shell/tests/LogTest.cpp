// The log window and the logger: what a line becomes in the window, in the
// log file and in the system logger, and how the window shows, hides and
// clears.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AlertScript.h"
#include "ParlecLogWindow.h"
#include "ParlecService.h"
#include "ShellTest.h"
#include "SysLog.h"

namespace {

// Log lines go in through add_log, a missing service, the add_syslog calls or straight into the
// list, and the tests look at where they come out. The window tests share the global fenetre_log,
// made anew in SetUp and taken away in TearDown. Lines() lets the window's thread catch up before
// it counts, so a test calls it before it looks at the items. The preferences choose between the
// window, the redirect file and both, and they are set before the line that they concern.
class LogTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::create_directories(Real("/boot/home"));
    fenetre_log = new ParlecLogWindow(QVRect<int32>(10, 10, 510, 310));
  }

  // The global is emptied before the window goes, so nothing can reach a dying window through it.
  // Quit needs the window's lock, and on_quitte is true just around that call, so the next test
  // starts with it false.
  void TearDown() override {
    ParlecLogWindow* window = fenetre_log;
    fenetre_log = nullptr;
    on_quitte = true;
    if (window->Lock()) window->Quit();
    on_quitte = false;
    ShellTest::TearDown();
  }

  // Messages already posted are handled before the count: after 'clog' the answer is 0 only
  // because of this wait. A lock that fails gives -1, which no test can take for an empty list.
  int32 Lines() {
    EXPECT_TRUE(SyncLooper(fenetre_log));
    if (!fenetre_log->Lock()) return -1;
    int32 count = fenetre_log->liste->CountItems();
    fenetre_log->Unlock();
    return count;
  }

  // A file that cannot be opened reads as an empty string, so a missing log fails the comparison
  // instead of stopping the test.
  static std::string Read(const std::string& path) {
    std::ifstream in(Real(path));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LogTest, LinesReachTheWindowWithTheirTypeAndTime) {
  add_log("POP3", "connected to pop.example.org", 0);
  add_log("filter", "moved to Work", 1);
  // Fatal on purpose: item 1 is cast and read below, so it has to exist.
  ASSERT_EQ(2, Lines());
  ASSERT_TRUE(fenetre_log->Lock());
  auto* item = static_cast<ParlecListItemLog*>(fenetre_log->liste->ItemAt(1));
  EXPECT_STREQ("filter : moved to Work", item->text.Text());
  EXPECT_EQ(1, item->log_type);
  // The C library's time text: 24 characters and a line end.
  EXPECT_EQ(25u, strlen(item->time.Text()));
  // The window starts hidden and the test does not call Show, so it was add_log that brought it
  // up.
  EXPECT_FALSE(fenetre_log->IsHidden());
  fenetre_log->Unlock();
}

// A service that no part installed is told in the log window, where the
// user looks for what went wrong, besides the alert.
TEST_F(LogTest, AMissingServiceIsToldInTheWindow) {
  ParlecService<void()> sort("sort_rows");
  {
    AlertScript alerts;
    alerts.Expect("missing service: sort_rows");
    sort();
  }
  ASSERT_EQ(1, Lines());
  ASSERT_TRUE(fenetre_log->Lock());
  auto* item = static_cast<ParlecListItemLog*>(fenetre_log->liste->ItemAt(0));
  EXPECT_STREQ("Parlec : missing service: sort_rows", item->text.Text());
  fenetre_log->Unlock();
}

TEST_F(LogTest, EmptyTextLogsNothing) {
  // Redirection is switched on so that the missing file means something: an empty or null text
  // ends before the file is created.
  preferences->attention_log_redirect = 1;
  preferences->attention_log_redirect_file = "/boot/home/parlec.log";
  add_log("POP3", "", 0);
  add_log("POP3", nullptr, 0);
  EXPECT_EQ(0, Lines());
  EXPECT_FALSE(std::filesystem::exists(Real("/boot/home/parlec.log")));
}

TEST_F(LogTest, RedirectFileGetsBareLinesAndIsTheOwnersOnly) {
  preferences->attention_log_redirect = 1;
  preferences->attention_log_redirect_file = "/boot/home/parlec.log";
  add_log("SMTP", "sent 2 messages", 0);
  // The "% o" in this text would be a conversion if the line were used as a format; it has to
  // reach the file unchanged.
  add_log("notification", "100% of 3 new", 3);
  EXPECT_EQ("SMTP : sent 2 messages\nnotification : 100% of 3 new\n", Read("/boot/home/parlec.log"));
  struct stat info;
  ASSERT_EQ(0, stat(Real("/boot/home/parlec.log").c_str(), &info));
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  // The file is an addition: both lines are in the window as well.
  EXPECT_EQ(2, Lines());
}

TEST_F(LogTest, MissingFolderIsReportedOnTheErrorStreamAndTheWindowStillGetsTheLine) {
  preferences->attention_log_redirect = 1;
  preferences->attention_log_redirect_file = "/boot/home/missing/parlec.log";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  add_log("POP3", "one", 0);
  // The second line fails like the first and is reported again, so the expected text holds the
  // same message twice.
  add_log("POP3", "two", 0);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // The file is named where it would be on the disk.
  EXPECT_EQ(
      "Parlec: the log file ~/missing/parlec.log cannot be written\n"
      "Parlec: the log file ~/missing/parlec.log cannot be written\n",
      errors);
  EXPECT_EQ(2, Lines());
}

TEST_F(LogTest, DeactivatedLogStaysHiddenAndCloseOnlyHides) {
  preferences->attention_log_desactivate = 1;
  add_log("POP3", "quiet", 0);
  EXPECT_EQ(1, Lines());
  EXPECT_TRUE(fenetre_log->IsHidden());
  preferences->attention_log_desactivate = 0;
  add_log("POP3", "loud", 0);
  EXPECT_EQ(2, Lines());
  EXPECT_FALSE(fenetre_log->IsHidden());

  preferences->keep_last_position_size = 1;
  fenetre_log->PostMessage(B_QUIT_REQUESTED);
  // Besides counting, this waits until the close request has been handled; IsHidden and the saved
  // frame are read only after that. The two lines are still there, since closing keeps the list.
  EXPECT_EQ(2, Lines());
  EXPECT_TRUE(fenetre_log->IsHidden());
  EXPECT_EQ(fenetre_log->Frame(), preferences->frame_log_window);
  fenetre_log->PostMessage('clog');
  EXPECT_EQ(0, Lines());
}

TEST_F(LogTest, UnknownTypeKeepsThePenTheListLastSet) {
  ASSERT_TRUE(fenetre_log->Lock());
  ParlecListLog* list = fenetre_log->liste;
  // The order of the rows matters. Type 7 gives QV_PEN_PAINT after type 1 but QV_PEN_TEXT after
  // type 0, because an unknown type takes the pen left by the row before; -1 likewise keeps the
  // QV_PEN_MARK of type 3.
  const struct {
    int32 type;
    qv_pen pen;
  } rows[] = {{1, QV_PEN_PAINT}, {7, QV_PEN_PAINT}, {2, QV_PEN_PAINTDARK}, {3, QV_PEN_MARK},
              {-1, QV_PEN_MARK}, {0, QV_PEN_TEXT},  {7, QV_PEN_TEXT}};
  for (const auto& row : rows) {
    auto* item = new ParlecListItemLog("line", "now", row.type);
    list->AddItem(item, -1, false);
    EXPECT_EQ(row.pen, item->Pen()) << row.type;
  }
  fenetre_log->Unlock();
}

TEST_F(LogTest, SystemLoggerTakesTextAsData) {
  syslog_private::Capture capture;
  open_ParlecLogger();
  EXPECT_TRUE(capture.IsOpen());
  EXPECT_EQ("Parlec", capture.Ident());
  // The process id on each line, no copy on standard error.
  EXPECT_EQ(0x1000, capture.Options());
  EXPECT_EQ(8, capture.Facility());
  // As a format, %s and %n would make the logger read and write through arguments that were not
  // passed.
  add_syslog("100% read %s %n");
  add_syslog(nullptr);
  add_syslog2("socket", "closed by peer");
  add_syslog2("socket", nullptr);
  // The last argument chooses hexadecimal: 255 with true is "ff", -2 with false stays "-2". Below,
  // -1 with true shows its 32 bits as "ffffffff".
  add_syslog3("read", 255, true);
  add_syslog3("read", -2, false);
  add_syslog4("recv", "pop", -1, true);
  add_syslog4(nullptr, "pop", 1, false);
  close_ParlecLogger();
  EXPECT_FALSE(capture.IsOpen());
  std::vector<std::string> texts;
  for (const auto& line : capture.Lines()) {
    EXPECT_EQ(3, line.priority);
    texts.push_back(line.text);
  }
  // Eight calls leave five lines, because the three with a null text or name log nothing.
  EXPECT_EQ((std::vector<std::string>{"100% read %s %n", "socket : closed by peer", "read : ff",
                                      "read : -2", "recv : pop : ffffffff"}),
            texts);
}

}  // namespace
