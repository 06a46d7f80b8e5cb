// The system logger: a capture takes the lines in place of the logger, as
// data, with their levels and what the logger was opened with.
#include <gtest/gtest.h>

#include "SysLog.h"

TEST(SysLogTest, CaptureKeepsLinesAsTheyWereGiven) {
  syslog_private::Capture capture;
  EXPECT_FALSE(capture.IsOpen());
  open_syslog("Tester", B_LOG_PID | B_LOG_PERROR, B_LOG_USER);
  EXPECT_TRUE(capture.IsOpen());
  EXPECT_EQ("Tester", capture.Ident());
  EXPECT_EQ(0x21000, capture.Options());
  EXPECT_EQ(8, capture.Facility());
  log_syslog(B_LOG_ERR, "50% of %s done");
  log_syslog(6, "plain");
  log_syslog(B_LOG_ERR, nullptr);
  close_syslog();
  EXPECT_FALSE(capture.IsOpen());
  std::vector<syslog_private::Line> lines = capture.Lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(3, lines[0].priority);
  EXPECT_EQ("50% of %s done", lines[0].text);
  EXPECT_EQ(6, lines[1].priority);
}

TEST(SysLogTest, ANewCaptureStartsEmpty) {
  {
    syslog_private::Capture first;
    log_syslog(B_LOG_ERR, "kept by the first");
    EXPECT_EQ(1u, first.Lines().size());
  }
  syslog_private::Capture second;
  EXPECT_TRUE(second.Lines().empty());
  EXPECT_EQ("", second.Ident());
}
