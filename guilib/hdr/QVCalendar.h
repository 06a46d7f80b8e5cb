// QVCalendar: one month as a grid of seven columns, Sunday first, under a
// row of weekday letters, with the chosen day highlighted. A click on a day
// chooses it; the program sets the month and reads the day back. It sends
// no message and keeps no bound data.
#ifndef QVCALENDAR_H
#define QVCALENDAR_H

#include "QVControl.h"

class QVCalendar : public QVControl {
public:
  QVCalendar(const char* name, uint32 mode);
  ~QVCalendar() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Stores the date as given; the program redraws when it wants it shown.
  void SetDate(int32 day, int32 month, int32 year);
  int32 Day() const { return fDay; }
  int32 Month() const { return fMonth; }
  int32 Year() const { return fYear; }
  // The day shown in a grid cell; below 1 when the cell is empty (row 0 is
  // the heading).
  int32 CalcDate(int32 column, int32 row);
  QVPoint<int32> CellSize() const { return QVPoint<int32>(fCellWidth, fCellHeight); }

  // Days of month index `month` (0 for January) in `year`; 0 for an index
  // outside 0 to 11.
  static int32 DaysInMonth(int32 month, int32 year);
  // 0 for Sunday to 6 for Saturday; `month` counts from 1.
  static int32 Weekday(int32 year, int32 month, int32 day);

private:
  void DrawCentred(const char* text, QVRect<int32> cell);

  int32 fDay = 8;
  int32 fMonth = 10;
  int32 fYear = 1998;
  int32 fCellWidth = 0;
  int32 fCellHeight = 0;
};

#endif
