// The month calendar and the date selector: weekday and month-length
// arithmetic, the grid's cells and clicks, months outside the year, and the
// selector's stepping, limits and published date.
#include <gtest/gtest.h>

#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVCalendar.h"
#include "QVDateSelector.h"

namespace {

// The starting -1 matches none of the values the tests expect, so a lookup that writes nothing
// can't pass for a found field.
int32 Int32(const BMessage& message, const char* name)
{
  int32 value = -1;
  message.FindInt32(name, &value);
  return value;
}

class QVCalendarTest : public OffscreenGadgetFixture {};

// Plain arithmetic with no gadget, so no fixture is needed. The two functions count months
// differently: Weekday takes October as 10, DaysInMonth takes February as 1 and January as 0.
// Weekdays run from Sunday as 0 to Saturday as 6.
TEST(QVCalendarDates, WeekdaysAndMonthLengths)
{
  EXPECT_EQ(4, QVCalendar::Weekday(1998, 10, 1));  // a Thursday
  EXPECT_EQ(4, QVCalendar::Weekday(1998, 10, 8));
  EXPECT_EQ(6, QVCalendar::Weekday(2000, 1, 1));   // a Saturday
  // 2000 has 366 days, 52 weeks and 2 days, so the weekday moves on from 6 by 2 and wraps to 1.
  EXPECT_EQ(1, QVCalendar::Weekday(2001, 1, 1));   // a Monday
  // 1900 divides by 100 but not by 400 and stays at 28 days, while 2000 divides by 400 and has 29.
  // Months 12 and -1 lie just outside the zero-based range and give 0 days.
  const struct {
    int32 month, year, days;
  } lengths[] = {{1, 2000, 29}, {1, 2004, 29}, {1, 1900, 28}, {1, 2001, 28},
                 {0, 2001, 31}, {3, 2001, 30}, {11, 1999, 31}, {12, 2001, 0}, {-1, 2001, 0}};
  for (const auto& entry : lengths)
    EXPECT_EQ(entry.days, QVCalendar::DaysInMonth(entry.month, entry.year))
        << entry.month << "/" << entry.year;
}

TEST_F(QVCalendarTest, GridOfOctober1998)
{
  // No date is set, so this relies on a new calendar showing October 1998. It is never added to a
  // parent, hence the delete at the end.
  auto* calendar = new QVCalendar(nullptr, 0);
  // Row 0 is the heading; October 1998 starts in column 4 (Thursday).
  for (int32 column = 0; column < 7; column++) EXPECT_LT(calendar->CalcDate(column, 0), 1);
  EXPECT_LT(calendar->CalcDate(3, 1), 1);
  // With the first in column 4, the day is (row - 1) * 7 + column - 3: cell (4, 1) gives 1, (6, 1)
  // gives 3 and (6, 5) gives 31.
  EXPECT_EQ(1, calendar->CalcDate(4, 1));
  EXPECT_EQ(3, calendar->CalcDate(6, 1));
  EXPECT_EQ(31, calendar->CalcDate(6, 5));
  // The same sum gives 32 here, past the end of October, and the cell reports -1.
  EXPECT_EQ(-1, calendar->CalcDate(0, 6));
  delete calendar;
}

TEST_F(QVCalendarTest, ClicksChooseDaysOnly)
{
  auto* calendar = new QVCalendar(nullptr, 0);
  // Before the first layout the cells have no size: a click is ignored.
  fRoot->AddChild(calendar, nullptr);
  calendar->SetFrame(QVRect<int32>(0, 0, 10, 10));
  // The click is still reported as taken; only the day stays at the 8 a new calendar starts with.
  EXPECT_TRUE(calendar->MouseDown(QVPoint<int32>(5, 5), 1, 1));
  EXPECT_EQ(8, calendar->Day());

  calendar->RenderSetup(false);
  const QVPoint<int32> cell = calendar->CellSize();
  ASSERT_GT(cell.x, 4);
  const QVPoint<int32> size = calendar->MinSize();
  EXPECT_EQ(size.x, calendar->MaxSize().x);
  // The width is exactly seven columns plus the left and right frame edges, and minimum and
  // maximum agree, so the grid can't be stretched sideways.
  EXPECT_EQ(7 * cell.x, size.x - calendar->FrameRect().left - calendar->FrameRect().right);
  calendar->SetFrame(QVRect<int32>(0, 0, size.x - 1, size.y - 1));
  calendar->SetClipRect(calendar->Frame());
  // Aims at the middle of a cell, counted from the calendar's corner without adding the frame.
  // That holds while the frame edges are thinner than half a cell.
  auto at = [&](int32 column, int32 row) {
    return QVPoint<int32>(column * cell.x + cell.x / 2, row * cell.y + cell.y / 2);
  };
  EXPECT_TRUE(calendar->MouseDown(at(6, 5), 1, 1));
  EXPECT_EQ(31, calendar->Day());
  // The heading and an empty cell leave the day.
  EXPECT_TRUE(calendar->MouseDown(at(2, 0), 1, 1));
  // Column 1 of the first week works out as 1 - 3 = -2, before the first of the month.
  EXPECT_TRUE(calendar->MouseDown(at(1, 1), 1, 1));
  EXPECT_EQ(31, calendar->Day());
  EXPECT_TRUE(calendar->MouseDown(at(4, 1), 1, 1));
  EXPECT_EQ(1, calendar->Day());
}

TEST_F(QVCalendarTest, ChosenDayIsHighlightedAndBadMonthsDrawEmpty)
{
  auto* calendar = Place(new QVCalendar(nullptr, 0), QVRect<int32>(0, 0, 200, 110));
  const QVPoint<int32> cell = calendar->CellSize();
  // The 8th of October 1998: row 2, column 4.
  const int32 x = 4 * cell.x + 2;
  const int32 y = 2 * cell.y + 2;
  ASSERT_NO_FATAL_FAILURE(Draw(calendar));
  EXPECT_TRUE(Same(PenColor(QV_PEN_HALFDARK), Pixel(x, y)));
  // The 9th beside it is not highlighted.
  EXPECT_TRUE(Same(PenColor(QV_PEN_BG_LOW), Pixel(x + cell.x, y)));

  // A month outside 1 to 12 has no days; nothing reads past the table.
  for (int32 month : {0, 13, -5, 1000}) {
    // The day stays 8 on purpose: only the bad month can keep the probed cell from being
    // highlighted. 0 and 13 sit right at the edges of the valid range.
    calendar->SetDate(8, month, 1998);
    for (int32 row = 1; row < 7; row++)
      for (int32 column = 0; column < 7; column++)
        EXPECT_LT(calendar->CalcDate(column, row), 1) << month;
    ASSERT_NO_FATAL_FAILURE(Draw(calendar));
    EXPECT_TRUE(Same(PenColor(QV_PEN_BG_LOW), Pixel(x, y))) << month;
  }
  // A day beyond the month is kept and not highlighted.
  calendar->SetDate(31, 11, 1998);
  // November has 30 days, yet Day returns the 31 it was given. The date selector differs: it reads
  // such a day as the last of the month.
  EXPECT_EQ(31, calendar->Day());
}

// --- date selector ------------------------------------------------------------------------

class QVDateSelectorTest : public OffscreenGadgetFixture {
protected:
  void SetUp() override
  {
    OffscreenGadgetFixture::SetUp();
    fSelector = new QVDateSelector(nullptr, 0);
    fRoot->AddChild(fSelector, nullptr);
  }

  // Calls the handler directly on the test's thread, so the result can be read as soon as this
  // returns.
  void Send(uint32 what)
  {
    BMessage message(what);
    fSelector->MessageReceived(&message);
  }

  // Marks the field active and then gives the selector that field's code. After both steps the
  // field that was active before no longer is.
  void Activate(QVDateField* field)
  {
    field->SetActive(true);
    Send(field == fSelector->MonthField() ? 'MONT' : field == fSelector->DayField() ? 'DAY ' : 'YEAR');
  }

  QVDateSelector* fSelector = nullptr;
};

// Day and year are limited, but the month wraps: 14 reads as 14 - 12 = 2, with the year left at
// 2001. Day 0 reads as 1, and 31 February 2001 as 28.
TEST_F(QVDateSelectorTest, SetDateLimitsWhatIsRead)
{
  const struct {
    int32 day, month, year;
    int32 readDay, readMonth, readYear;
  } cases[] = {{31, 12, 1999, 31, 12, 1999}, {31, 2, 2001, 28, 2, 2001},
               {29, 2, 2000, 29, 2, 2000},   {1, 1, 20000, 1, 1, 9999},
               {1, 1, -20000, 1, 1, -9999},  {0, 5, 2001, 1, 5, 2001},
               {5, 14, 2001, 5, 2, 2001}};
  for (const auto& c : cases) {
    fSelector->SetDate(c.day, c.month, c.year);
    EXPECT_EQ(c.readDay, fSelector->Day()) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(c.readMonth, fSelector->Month()) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(c.readYear, fSelector->Year()) << c.day << "/" << c.month << "/" << c.year;
  }
}

TEST_F(QVDateSelectorTest, ArrowsStepTheActiveFieldAndWrap)
{
  // No active field: nothing changes.
  fSelector->SetDate(15, 6, 2000);
  Send('SPUP');
  Send('SPDN');
  EXPECT_EQ(15, fSelector->Day());
  EXPECT_EQ(6, fSelector->Month());
  EXPECT_EQ(2000, fSelector->Year());

  Activate(fSelector->DayField());
  fSelector->SetDate(29, 2, 2000);
  // February 2000 has 29 days, so a step up from 29 wraps to 1 within the same month, and a step
  // down returns to 29.
  Send('SPUP');
  EXPECT_EQ(1, fSelector->Day());
  Send('SPDN');
  EXPECT_EQ(29, fSelector->Day());

  Activate(fSelector->MonthField());
  EXPECT_FALSE(fSelector->DayField()->IsActive());
  fSelector->SetDate(10, 12, 1999);
  Send('SPUP');
  EXPECT_EQ(1, fSelector->Month());
  EXPECT_EQ(1999, fSelector->Year());  // the year is not carried
  Send('SPDN');
  EXPECT_EQ(12, fSelector->Month());

  Activate(fSelector->YearField());
  fSelector->SetDate(10, 1, 9999);
  // Stepping wraps between 0 and 9999, although SetDate accepts years down to -9999.
  Send('SPUP');
  EXPECT_EQ(0, fSelector->Year());
  Send('SPDN');
  EXPECT_EQ(9999, fSelector->Year());

  // A day kept beyond a shorter month reads as its last day.
  fSelector->SetDate(31, 1, 2001);
  // The year field is still the active one from the steps above, so this moves 2001 to 2002.
  Send('SPUP');
  EXPECT_EQ(2002, fSelector->Year());
  // The month index counts from 0, so 1 is February; 2002 is no leap year and the kept 31 reads as
  // 28.
  fSelector->MonthField()->SetMonthIndex(1);
  Send('MONT');
  EXPECT_EQ(28, fSelector->Day());
}

TEST_F(QVDateSelectorTest, ArrowKeysStepAndClickOnActiveFieldIsPassedOn)
{
  QVDaySelector* day = fSelector->DayField();
  fSelector->SetDate(5, 3, 2001);
  const char up[] = {0x1E, 0};
  const char down[] = {0x1F, 0};
  const char left[] = {0x1C, 0};
  // Arrow keys step the day although the field has not been made active, which the arrow messages
  // do require.
  EXPECT_TRUE(day->KeyDown(up, 0, 0));
  EXPECT_EQ(6, fSelector->Day());
  EXPECT_TRUE(day->KeyDown(down, 0, 0));
  EXPECT_TRUE(day->KeyDown(down, 0, 0));
  EXPECT_EQ(4, fSelector->Day());
  // The left arrow is taken but changes nothing.
  EXPECT_TRUE(day->KeyDown(left, 0, 0));
  EXPECT_EQ(4, fSelector->Day());

  // The first click activates the field and is taken; the second finds it active and returns
  // false.
  EXPECT_TRUE(day->MouseDown(QVPoint<int32>(0, 0), 1, 1));
  EXPECT_TRUE(day->IsActive());
  EXPECT_FALSE(day->MouseDown(QVPoint<int32>(0, 0), 1, 1));
}

TEST_F(QVDateSelectorTest, PublishesAndFollowsTheBoundDate)
{
  auto* bound = new QVDateSelector("Test date", 0);
  fRoot->AddChild(bound, nullptr);
  bound->SetDate(24, 12, 1999);
  BMessage sent('DATE');
  bound->FillDataMessage(&sent);
  EXPECT_EQ(24, Int32(sent, "Day"));
  EXPECT_EQ(11, Int32(sent, "Month"));  // from 0
  EXPECT_EQ(1999, Int32(sent, "Year"));
  BMessage stored;
  ASSERT_EQ(0, bound->DS_MessageData(&stored));
  EXPECT_EQ(11, Int32(stored, "Month"));

  // A peer's date: month 0 is January, a year beyond the range is limited.
  QVDataSubscriber peer("Test date", 0);
  BMessage date;
  date.AddInt32("Day", 3);
  date.AddInt32("Month", 0);
  date.AddInt32("Year", -20000);
  // The bound selector has the new date when this returns, so the checks below need no waiting.
  peer.DS_SetMessageData(&date, true);
  EXPECT_EQ(3, bound->Day());
  EXPECT_EQ(1, bound->Month());
  EXPECT_EQ(-9999, bound->Year());
}

}  // namespace
