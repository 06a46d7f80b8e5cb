// The connection status bar and its looper: the status functions fill the
// rows, a Stop resets its row, the bar starts and ends the background
// loopers; and the news article's bar.
#include <gtest/gtest.h>

#include <string>

#include "AlertScript.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFiltersRecorder.h"
#include "ParlecGroupeStatus.h"
#include "ParlecStatusLooper.h"
#include "ParlecWrappers.h"
#include "QVProgressBarSmall.h"
#include "QVSymbol.h"
#include "TransportTest.h"

namespace {

class StatusBarTest : public TransportTest {
protected:
  bool WantsLoopers() const override { return false; }

  void SetUp() override
  {
    TransportTest::SetUp();
    make_filters_looper = parlec_filters_recorder_start;
    fBar = new ParlecGroupeStatus;
    ASSERT_NE(nullptr, looper_status);
    looper_status->SetGroupeStatus(fBar);
  }

  void TearDown() override
  {
    delete fBar;
    make_filters_looper = nullptr;
    TransportTest::TearDown();
  }

  void Sync() { ASSERT_TRUE(SyncLooper(looper_status)); }

  ParlecGroupeStatus* fBar = nullptr;
};

}  // namespace

TEST_F(StatusBarTest, StartsTheLoopersWithIdleRowsAndAHiddenNewsRow)
{
  EXPECT_NE(nullptr, looper_filtres);
  EXPECT_NE(nullptr, looper_mail);
  EXPECT_NE(nullptr, looper_connection);
  EXPECT_STREQ("idle (POP3)", fBar->text_pop3->Label());
  EXPECT_STREQ("idle (SMTP)", fBar->text_smtp->Label());
  EXPECT_STREQ("idle (NNTP)", fBar->text_nntp->Label());
  EXPECT_TRUE(fBar->row_nntp->IsHidden());
  EXPECT_FALSE(fBar->stop_pop3->IsEnabled());
}

// Without the filters engine installed the bar says so and makes no
// filters looper, where a silent stand-in swallowed every fetched message
// and left it out of the lists.
class StatusBarWithoutFiltersTest : public TransportTest {
protected:
  bool WantsLoopers() const override { return false; }
};

TEST_F(StatusBarWithoutFiltersTest, TheMissingFiltersEngineIsToldAndNoneIsMade)
{
  make_filters_looper = nullptr;
  AlertScript alerts;
  alerts.Expect("missing service: make_filters_looper");
  auto* bar = new ParlecGroupeStatus;
  EXPECT_EQ(nullptr, looper_filtres);
  EXPECT_NE(nullptr, looper_mail);
  EXPECT_NE(nullptr, looper_connection);
  delete bar;
}

TEST_F(StatusBarTest, StatusFunctionsFillTheRowsAndAStopResetsItsRow)
{
  reset_status_pop3(7);
  for (int i = 0; i < 7; i++)
    update_status_pop3(1);
  status_pop3("Connected");
  status_account_pop3("home");
  looper_status->PostMessage(kStatusPop3Active);
  reset_status_smtp(10);
  update_status_smtp(4);
  update_status_nntp(3);
  update_status_nntp(5);
  Sync();
  EXPECT_EQ(7, fBar->progress_pop3->MaxValue());
  EXPECT_EQ(7, fBar->progress_pop3->Value());
  EXPECT_STREQ("Connected (POP3)", fBar->text_pop3->Label());
  EXPECT_STREQ("home", fBar->account_pop3->Label());
  EXPECT_TRUE(fBar->stop_pop3->IsEnabled());
  EXPECT_EQ(4, fBar->progress_smtp->Value());
  // The news bar takes absolute values.
  EXPECT_EQ(5, fBar->progress_nntp->Value());

  // The Stop symbol's message: forwarded to the scheduler, the row back to
  // idle, the symbol disabled.
  looper_status->PostMessage(kStopPop3);
  Sync();
  Sync();
  EXPECT_EQ(0, fBar->progress_pop3->Value());
  EXPECT_STREQ("idle (POP3)", fBar->text_pop3->Label());
  EXPECT_STREQ("", fBar->account_pop3->Label());
  EXPECT_FALSE(fBar->stop_pop3->IsEnabled());
  EXPECT_EQ(4, fBar->progress_smtp->Value());

  // A text too long for the row is cut before its suffix, never inside a
  // character.
  std::string text(247, 'x');
  text += "\xc3\xa9tail";
  status_smtp(text.c_str());
  Sync();
  EXPECT_EQ(std::string(247, 'x') + " (SMTP)", fBar->text_smtp->Label());
}

TEST_F(StatusBarTest, StepsQueuedBehindABusyBarAddUpInTheirOrder)
{
  // The looper busy (held here, as a locked window holds it): the steps of
  // two messages, a text and a reset between them, queue up behind it.
  ASSERT_TRUE(looper_status->Lock());
  reset_status_pop3(50000);
  for (int i = 0; i < 3000; i++)
    update_status_pop3(2);
  status_pop3("Second message");
  reset_status_pop3(40000);
  for (int i = 0; i < 1000; i++)
    update_status_pop3(3);
  update_status_smtp(5);
  update_status_pop3(1);
  update_status_nntp(3);
  update_status_nntp(9);
  looper_status->Unlock();
  Sync();
  // The second message's steps only, none taken across the reset or past
  // the other row's step.
  EXPECT_EQ(3001, fBar->progress_pop3->Value());
  EXPECT_EQ(40000, fBar->progress_pop3->MaxValue());
  EXPECT_STREQ("Second message (POP3)", fBar->text_pop3->Label());
  EXPECT_EQ(5, fBar->progress_smtp->Value());
  // The news bar shows the last of its absolute values.
  EXPECT_EQ(9, fBar->progress_nntp->Value());
}

TEST_F(StatusBarTest, DestroyingTheBarEndsEveryLooper)
{
  delete fBar;
  fBar = nullptr;
  EXPECT_EQ(nullptr, looper_status);
  EXPECT_EQ(nullptr, looper_mail);
  EXPECT_EQ(nullptr, looper_connection);
  EXPECT_EQ(nullptr, looper_filtres);
  // The status functions post to nobody now.
  status_pop3("after");
  reset_status_pop3(1);
}

TEST_F(StatusBarTest, TheNewsBarIsChangedDirectly)
{
  ParlecGroupeNNTPStatus bar;
  EXPECT_STREQ("idle (NNTP)", bar.text->Label());
  g_status_nntp(&bar, "Article");
  g_reset_status_nntp(&bar, 20);
  g_update_status_nntp(&bar, 3);
  g_update_status_nntp(&bar, 4);
  EXPECT_STREQ("Article", bar.text->Label());
  EXPECT_EQ(20, bar.progress->MaxValue());
  EXPECT_EQ(7, bar.progress->Value());
  EXPECT_FALSE(bar.stop->IsEnabled());
}
