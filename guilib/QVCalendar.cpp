// The month calendar: the weekday and month-length arithmetic of the
// Gregorian calendar, the grid drawing and the choice of a day by a click.
#include "QVCalendar.h"

#include <string>

namespace {
// Shows a month as a grid of seven by seven cells, with weekday letters in row 0 and days below.
// Draw and MouseDown both ask CalcDate which day a cell holds, so what is painted and what is hit
// agree. RenderSetup must have measured the cells before sizes, drawing or clicks mean anything.
// fMonth counts from 1, as Weekday expects, while DaysInMonth counts from 0. A click changes fDay
// alone; the month and year come from SetDate.
const int32 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kWeekdayLetters[7] = {"S", "M", "T", "W", "T", "F", "S"};

bool IsLeapYear(int32 year)
{
  // So 2000 and 2024 are leap years, but 1900 is not.
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}
}  // namespace

QVCalendar::QVCalendar(const char* name, uint32 mode) : QVControl(name, mode) {}

QVCalendar::~QVCalendar() = default;

int32 QVCalendar::DaysInMonth(int32 month, int32 year)
{
  // The table has twelve entries; any other month has no days, so the
  // grid stays empty instead of reading past the table.
  if (month < 0 || month > 11) return 0;
  return kMonthDays[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
}

int32 QVCalendar::Weekday(int32 year, int32 month, int32 day)
{
  // Zeller's congruence in unsigned arithmetic, January and February
  // counted as months 13 and 14 of the year before.
  uint32 m = uint32(month);
  uint32 y = uint32(year);
  if (month <= 2) {
    // m is the counted month plus one, as the formula uses it: January is month 13 and gives 14.
    m = uint32(month + 13);
    y = uint32(year - 1);
  } else {
    m = uint32(month + 1);
  }
  const uint32 d = uint32(day);
  // The + 6 makes Sunday 0, matching kWeekdayLetters. For 1 January 2024: 1 + 36 + 2023 + 505 - 20
  // + 5 + 6 = 2556, and 2556 % 7 is 1, a Monday.
  return int32((d + (26 * m) / 10 + y + y / 4 - y / 100 + y / 400 + 6) % 7);
}

void QVCalendar::SetDate(int32 day, int32 month, int32 year)
{
  fDay = day;
  fMonth = month;
  fYear = year;
}

int32 QVCalendar::CalcDate(int32 column, int32 row)
{
  const int32 days = DaysInMonth(fMonth - 1, fYear);
  if (days == 0) return -1;
  // With the first on a Monday, column 1 of row 1 gives 1 and column 0 gives 0. Cells before the
  // month, and all of row 0, come out as 0 or less, so callers test for a positive day.
  const int32 d = column + 7 * (row - 1) + 1 - Weekday(fYear, fMonth, 1);
  return d > days ? -1 : d;
}

void QVCalendar::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  // A day has at most two digits, so two digits plus four pixels set the cell size.
  const QVPoint<int32> size = StringSize("44", nullptr, nullptr, -1, 0, false);
  fCellWidth = size.x + 4;
  fCellHeight = size.y + 4;
}

QVPoint<int32> QVCalendar::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(insets.left + insets.right + 7 * fCellWidth,
                        insets.top + insets.bottom + 7 * fCellHeight);
}

QVPoint<int32> QVCalendar::MaxSize()
{
  return MinSize();
}

bool QVCalendar::MouseDown(QVPoint<int32> point, uint32, int32)
{
  // Before the first layout the cells have no size: nothing to hit.
  if (fCellWidth <= 0 || fCellHeight <= 0) return true;
  const QVRect<int32> inner = CutFrame(Frame());
  const int32 column = (point.x - inner.left) / fCellWidth;
  const int32 row = (point.y - inner.top) / fCellHeight;
  const int32 d = CalcDate(column, row);
  // A click on a heading or an empty cell leaves the chosen day as it was.
  if (d >= 1) {
    fDay = d;
    RedrawSelf();
  }
  return true;
}

void QVCalendar::DrawCentred(const char* text, QVRect<int32> cell)
{
  int32 ascent = 0;
  const QVPoint<int32> size = StringSize(text, &ascent, nullptr, -1, 0, false);
  const int32 cw = cell.right - cell.left + 1;
  const int32 ch = cell.bottom - cell.top + 1;
  // An odd spare pixel goes to the left: text 13 wide in a cell of 20 starts 4 pixels in and
  // leaves 3 after it.
  DrawString(text,
             QVPoint<int32>(cell.left + (cw - size.x + 1) / 2,
                            cell.top + (ch - size.y + 1) / 2 + ascent),
             nullptr, -1, 0, false);
}

void QVCalendar::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  const int32 cw = fCellWidth;
  const int32 ch = fCellHeight;
  if (cw <= 0 || ch <= 0) return;
  for (int32 row = 0; row < 7; row++) {
    for (int32 column = 0; column < 7; column++) {
      const int32 x = inner.left + column * cw;
      const int32 y = inner.top + row * ch;
      const QVRect<int32> cell(x, y, x + cw - 1, y + ch - 1);
      if (row == 0) {
        SetHighPen(QV_PEN_HALFSHINE);
        // Stops one pixel row short, leaving room for the line drawn below the heading.
        FillRect(QVRect<int32>(x, y, x + cw - 1, y + ch - 2));
        SetHighPen(QV_PEN_TEXT);
        FillRect(QVRect<int32>(x, y + ch - 1, x + cw - 1, y + ch - 1));
        DrawCentred(kWeekdayLetters[column], cell);
        continue;
      }
      const int32 d = CalcDate(column, row);
      // Without the first test an fDay of 0 would mark the empty cell whose d is 0.
      if (d > 0 && d == fDay) {
        SetHighPen(QV_PEN_HALFDARK);
        FillRect(QVRect<int32>(x + 1, y + 1, x + cw - 2, y + ch - 2));
        DrawFrame(cell, QV_FRAME_THIN_RAISED, 1);
      } else {
        SetHighPen(QV_PEN_BG_LOW);
        FillRect(cell);
      }
      if (d > 0) {
        SetHighPen(QV_PEN_TEXT);
        DrawCentred(std::to_string(d).c_str(), cell);
      }
    }
  }
}
