// QVDateSelector: a one-line date entry that looks like an edit field: the
// month name, the day and the year, separated by "/", with a pair of small
// up and down arrows. One of the three fields is active at a time (chosen by
// a click or the keyboard focus); the arrow keys and buttons step it. Every
// change and focus change invokes the selector's message with "Day",
// "Month" (from 0) and "Year". The field and separator gadgets below only
// serve the selector.
#ifndef QVDATESELECTOR_H
#define QVDATESELECTOR_H

#include "QVControl.h"

class QVSymbol;

// What the three date fields share: the active look, the focus handling, the
// arrow keys and the measured text size.
class QVDateField : public QVControl {
public:
  QVDateField(const char* name, uint32 mode);

  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  void SetActive(bool active);
  bool IsActive() const { return fActive; }

protected:
  // The text shown and where its box starts, from the inner rectangle and
  // the text's width.
  virtual std::string Text() = 0;
  virtual int32 TextLeft(QVRect<int32> inner, int32 width) = 0;
  virtual void StepUp() = 0;
  virtual void StepDown() = 0;

  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
  bool fActive = false;
};

class QVMonthSelector : public QVDateField {
public:
  QVMonthSelector(const char* name, uint32 mode);
  void RenderSetup(bool refresh) override;
  void SetNextMonth();
  void SetPreviousMonth();
  int32 MonthIndex() const { return fMonth; }
  void SetMonthIndex(int32 index) { fMonth = index; }

protected:
  std::string Text() override;
  int32 TextLeft(QVRect<int32> inner, int32 width) override;
  void StepUp() override { SetNextMonth(); }
  void StepDown() override { SetPreviousMonth(); }

private:
  int32 fMonth = 0;
};

class QVDaySelector : public QVDateField {
public:
  QVDaySelector(const char* name, uint32 mode);
  void RenderSetup(bool refresh) override;
  void SetNextDay();
  void SetPreviousDay();
  int32 DayValue() const { return fDay; }
  void SetDayValue(int32 day) { fDay = day; }
  int32 MonthLength() const { return fMonthLength; }
  void SetMonthLength(int32 days) { fMonthLength = days; }
  // The day limited to the month.
  int32 ShownDay() const;

protected:
  std::string Text() override;
  int32 TextLeft(QVRect<int32> inner, int32 width) override;
  void StepUp() override { SetNextDay(); }
  void StepDown() override { SetPreviousDay(); }

private:
  int32 fDay = 1;
  int32 fMonthLength = 30;
};

class QVYearSelector : public QVDateField {
public:
  QVYearSelector(const char* name, uint32 mode);
  void RenderSetup(bool refresh) override;
  void SetNextYear();
  void SetPreviousYear();
  int32 YearValue() const { return fYear; }
  void SetYearValue(int32 year) { fYear = year; }

protected:
  std::string Text() override;
  int32 TextLeft(QVRect<int32> inner, int32 width) override;
  void StepUp() override { SetNextYear(); }
  void StepDown() override { SetPreviousYear(); }

private:
  int32 fYear = 1970;
};

class QVDateSeparator : public QVControl {
public:
  QVDateSeparator(const char* name, uint32 mode);
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

private:
  int32 fTextWidth = 0;
  int32 fTextHeight = 0;
};

class QVDateSelector : public QVControl {
public:
  QVDateSelector(const char* name, uint32 mode);
  ~QVDateSelector() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 events) override;

  // `month` counts from 1; nothing is sent.
  void SetDate(int32 day, int32 month, int32 year);
  int32 Day() const;
  int32 Month() const;
  int32 Year() const;

  QVMonthSelector* MonthField() const { return fMonth; }
  QVDaySelector* DayField() const { return fDay; }
  QVYearSelector* YearField() const { return fYear; }
  QVSymbol* UpArrow() const { return fUp; }
  QVSymbol* DownArrow() const { return fDown; }

private:
  void UpdateMonthLength();
  void ActivateOnly(QVDateField* active);

  QVMonthSelector* fMonth;
  QVDaySelector* fDay;
  QVYearSelector* fYear;
  QVSymbol* fUp;
  QVSymbol* fDown;
};

#endif
