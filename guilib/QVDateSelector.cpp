// The date selector and its fields: stepping rules of the month, day and
// year, the active field drawn inverted, and the selector keeping the day
// within its month and reporting every change with the whole date.
#include "QVDateSelector.h"

#include <algorithm>
#include <string>

#include "Message.h"
#include "QVCalendar.h"
#include "QVSymbol.h"

namespace {
// Builds a date control out of a month, a day and a year field, two slash separators and a pair of
// arrows. A field that is clicked, stepped by key or changes focus sends its code to the selector,
// whose MessageReceived works out the month length again, switches the other fields off and
// invokes the selector's own message. The arrows step whichever field is active. Months are held
// and sent counting from 0, while SetDate and Month() count from 1. After a month or year is
// stored, UpdateMonthLength has to run, because the shown and reported day are cut to that length.
constexpr uint32 kMonthCode = 'MONT';
constexpr uint32 kDayCode = 'DAY ';
constexpr uint32 kYearCode = 'YEAR';
constexpr uint32 kUpCode = 'SPUP';
constexpr uint32 kDownCode = 'SPDN';
constexpr char kUpArrow = 0x1E;
constexpr char kDownArrow = 0x1F;
constexpr char kLeftArrow = 0x1C;
constexpr char kRightArrow = 0x1D;
constexpr int32 kYearLimit = 9999;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// Cuts a year to the range -9999 to 9999: 12000 becomes 9999 and -12000 becomes -9999.
int32 LimitYear(int32 year)
{
  return std::max(-kYearLimit, std::min(kYearLimit, year));
}

// The remainder of a month number by 12, truncating as the bound values do.
int32 MonthRemainder(int32 month)
{
  // The sign of the left operand is kept: 14 gives 2, but -1 stays -1, an index for which the
  // month field shows an empty text.
  return month % 12;
}

// Frame insets plus the text and a margin: the fields have one size.
QVPoint<int32> FieldSize(QVFrame* field, int32 width, int32 height, int32 margin)
{
  const QVRect<int32> insets = field->FrameRect();
  return QVPoint<int32>(insets.left + insets.right + width + margin,
                        insets.top + insets.bottom + height + margin);
}

// Top of a text box of height `h` centred in `inner`.
int32 TextTop(QVRect<int32> inner, int32 h)
{
  // With inclusive edges, a box from 0 to 19 and a text 12 high give (19 - 0 - 12 + 2) / 2 = 4, so
  // four rows stay free above and below. When the spare rows are odd in number, the extra one goes
  // above the text.
  return inner.top + (inner.bottom - inner.top - h + 2) / 2;
}
}  // namespace

// --- fields -------------------------------------------------------------------------------

QVDateField::QVDateField(const char* name, uint32 mode) : QVControl(name, mode) {}

const char* QVDateField::GadgetType()
{
  return "Custom";
}

// The text size comes from the subclass's RenderSetup, so that has to run before a layout asks for
// this size.
QVPoint<int32> QVDateField::MinSize()
{
  return FieldSize(this, fTextWidth, fTextHeight, 4);
}

QVPoint<int32> QVDateField::MaxSize()
{
  return MinSize();
}

// Switching on takes the focus first and tests fActive afterwards: if taking the focus already led
// through FocusChanged, the flag is set by then and the field is not redrawn a second time.
// Switching off leaves the focus where it is.
void QVDateField::SetActive(bool active)
{
  if (active) {
    if (!IsFocus()) MakeFocus(true);
    if (!fActive) {
      fActive = true;
      RedrawSelf();
    }
  } else if (fActive) {
    fActive = false;
    RedrawSelf();
  }
}

// Both gaining and losing the focus send the field's message. The selector tells the two apart by
// asking IsActive.
void QVDateField::FocusChanged(bool focused)
{
  SetActive(focused);
  Invoke(nullptr);
}

bool QVDateField::MouseDown(QVPoint<int32>, uint32, int32)
{
  // A click on the field that is already active is reported as not handled and sends no message.
  if (fActive) return false;
  if (!IsFocus()) MakeFocus(true);
  if (!fActive) {
    fActive = true;
    RedrawSelf();
  }
  Invoke(nullptr);
  return true;
}

// Up and down change the value and then invoke, which lets the selector adjust the month length.
// Left and right are swallowed without effect, and other keys go to QVControl; the result is true
// in each case.
bool QVDateField::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // A null string counts as character 0, which matches no arrow and so goes on to QVControl.
  const char c = bytes != nullptr ? bytes[0] : 0;
  if (c == kUpArrow) {
    StepUp();
    Invoke(nullptr);
  } else if (c == kDownArrow) {
    StepDown();
    Invoke(nullptr);
  } else if (c != kLeftArrow && c != kRightArrow) {
    QVControl::KeyDown(bytes, modifiers, key);
  }
  return true;
}

void QVDateField::Draw(QVRect<int32> update)
{
  SetHighPen(QV_PEN_BG_EDIT);
  FillRect(update);
  const QVRect<int32> inner = CutFrame(Frame());
  const std::string text = Text();
  int32 ascent = 0;
  const QVPoint<int32> size = StringSize(text.c_str(), &ascent, nullptr, -1, 0, false);
  const int32 top = TextTop(inner, size.y);
  const int32 left = TextLeft(inner, size.x);
  // The box is one pixel larger than the text on each side: text starting at 10 and 20 wide gets a
  // box from 9 to 30. The four lines below clip it to the inner area so that long text cannot
  // paint it over the frame.
  QVRect<int32> box(left - 1, top - 1, left + size.x, top + size.y);
  box.left = std::max(box.left, inner.left);
  box.top = std::max(box.top, inner.top);
  box.right = std::min(box.right, inner.right);
  box.bottom = std::min(box.bottom, inner.bottom);
  SetHighPen(fActive ? QV_PEN_DARK : QV_PEN_BG_EDIT);
  // Clipping can leave a box with crossed edges when the inner area is too small; nothing is
  // filled then.
  if (box.left <= box.right && box.top <= box.bottom) FillRect(box);
  SetHighPen(fActive ? QV_PEN_SHINE : QV_PEN_TEXT);
  DrawString(text.c_str(), QVPoint<int32>(left, top + ascent), nullptr, -1, 0, false);
}

QVMonthSelector::QVMonthSelector(const char* name, uint32 mode) : QVDateField(name, mode) {}

// Measures all twelve names and keeps the largest width and height, so the field has the same size
// whichever month it shows.
void QVMonthSelector::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  fTextWidth = 0;
  fTextHeight = 0;
  for (const char* name : kMonthNames) {
    const QVPoint<int32> size = StringSize(name, nullptr, nullptr, -1, 0, false);
    fTextWidth = std::max(fTextWidth, size.x);
    fTextHeight = std::max(fTextHeight, size.y);
  }
}

std::string QVMonthSelector::Text()
{
  return fMonth >= 0 && fMonth < 12 ? kMonthNames[fMonth] : "";
}

int32 QVMonthSelector::TextLeft(QVRect<int32> inner, int32 width)
{
  // Sets the month against the right edge with a pixel to spare, next to the separator that
  // follows it.
  return inner.right - width - 1;
}

void QVMonthSelector::SetNextMonth()
{
  // December, index 11, wraps to 0.
  fMonth = (fMonth + 1) % 12;
  RedrawSelf();
}

void QVMonthSelector::SetPreviousMonth()
{
  // January, and an index below it, wraps to 11.
  fMonth = fMonth - 1 < 0 ? 11 : fMonth - 1;
  RedrawSelf();
}

QVDaySelector::QVDaySelector(const char* name, uint32 mode) : QVDateField(name, mode) {}

void QVDaySelector::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  // A fixed two-digit sample is measured instead of the current day, so the width does not change
  // between 1 and 31.
  const QVPoint<int32> size = StringSize("44", nullptr, nullptr, -1, 0, false);
  fTextWidth = size.x;
  fTextHeight = size.y;
}

// Limits the day for display and reporting while leaving fDay as stored: a stored 31 in a month of
// 28 days gives 28. The lower limit is applied last, so the result is at least 1.
int32 QVDaySelector::ShownDay() const
{
  return std::max(1, std::min(fMonthLength, fDay));
}

std::string QVDaySelector::Text()
{
  return std::to_string(ShownDay());
}

int32 QVDaySelector::TextLeft(QVRect<int32> inner, int32 width)
{
  return inner.left + (inner.right - inner.left - width + 2) / 2;
}

void QVDaySelector::SetNextDay()
{
  // A stored day below 1 is shown as 1, so the next one must be 2, whatever fDay holds. Passing
  // the end of the month wraps to 1.
  fDay = std::max(2, fDay + 1);
  if (fDay > fMonthLength) fDay = 1;
  RedrawSelf();
}

void QVDaySelector::SetPreviousDay()
{
  // Steps from the day on screen: a stored 31 in a month of 28 days is shown as 28, and min(30,
  // 27) gives 27. From day 1 or below it wraps to the last day of the month.
  fDay = fDay > 1 ? std::min(fDay - 1, fMonthLength - 1) : fMonthLength;
  RedrawSelf();
}

QVYearSelector::QVYearSelector(const char* name, uint32 mode) : QVDateField(name, mode) {}

void QVYearSelector::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  // The sample includes a minus sign because SetDate and shared data may bring in years down to
  // -9999.
  const QVPoint<int32> size = StringSize("-4444", nullptr, nullptr, -1, 0, false);
  fTextWidth = size.x;
  fTextHeight = size.y;
}

std::string QVYearSelector::Text()
{
  return std::to_string(fYear);
}

int32 QVYearSelector::TextLeft(QVRect<int32> inner, int32)
{
  return inner.left + 2;
}

void QVYearSelector::SetNextYear()
{
  // 9999 wraps to 0, not to -9999.
  fYear = fYear + 1 > kYearLimit ? 0 : fYear + 1;
  RedrawSelf();
}

void QVYearSelector::SetPreviousYear()
{
  // Zero and negative years wrap to 9999, so stepping down does not lead below zero.
  fYear = fYear <= 0 ? kYearLimit : fYear - 1;
  RedrawSelf();
}

QVDateSeparator::QVDateSeparator(const char* name, uint32 mode) : QVControl(name, mode) {}

void QVDateSeparator::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  const QVPoint<int32> size = StringSize("/", nullptr, nullptr, -1, 0, false);
  fTextWidth = size.x;
  fTextHeight = size.y;
}

const char* QVDateSeparator::GadgetType()
{
  return "Custom";
}

QVPoint<int32> QVDateSeparator::MinSize()
{
  return FieldSize(this, fTextWidth, fTextHeight, 2);
}

QVPoint<int32> QVDateSeparator::MaxSize()
{
  return MinSize();
}

void QVDateSeparator::Draw(QVRect<int32> update)
{
  SetHighPen(QV_PEN_BG_EDIT);
  FillRect(update);
  const QVRect<int32> inner = CutFrame(Frame());
  int32 ascent = 0;
  const QVPoint<int32> size = StringSize("/", &ascent, nullptr, -1, 0, false);
  SetHighPen(QV_PEN_TEXT);
  DrawString("/", QVPoint<int32>(inner.left + 1, TextTop(inner, size.y) + ascent), nullptr, -1,
             0, false);
}

// --- selector -----------------------------------------------------------------------------

QVDateSelector::QVDateSelector(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetFrameType(QV_FRAME_FIELD);
  SetBorder(FrameRect());
  SetBackgroundPen(QV_PEN_BG_EDIT);
  SetSpace(0);
  // The selector itself stays out of keyboard navigation; its three fields take the focus instead.
  SetNavigable(false);

  fMonth = new QVMonthSelector(nullptr, 0);
  fDay = new QVDaySelector(nullptr, 0);
  fYear = new QVYearSelector(nullptr, 0);
  const struct {
    QVDateField* field;
    uint32 code;
  } fields[] = {{fMonth, kMonthCode}, {fDay, kDayCode}, {fYear, kYearCode}};
  // Each field reports to this selector under its own code, by which MessageReceived finds the
  // sender again.
  for (const auto& entry : fields) {
    entry.field->SetNavigable(true);
    entry.field->SetMessage(entry.code);
    entry.field->SetTarget(this, nullptr);
  }

  fUp = new QVSymbol(nullptr, 0);
  fUp->SetSymbol(QV_SYMBOL_SPIN_UP);
  fUp->SetMessage(kUpCode);
  fDown = new QVSymbol(nullptr, 0);
  fDown->SetSymbol(QV_SYMBOL_SPIN_DOWN);
  fDown->SetMessage(kDownCode);
  for (QVSymbol* arrow : {fUp, fDown}) {
    arrow->SetTarget(this, nullptr);
    // Losing the focus clears a field's fActive, so an arrow that took the focus would leave
    // itself no field to step.
    arrow->SetNavigable(false);
  }

  AddChild(fMonth, nullptr);
  auto* first = new QVDateSeparator(nullptr, 0);
  AddChild(first, nullptr);
  AddChild(fDay, nullptr);
  auto* second = new QVDateSeparator(nullptr, 0);
  AddChild(second, nullptr);
  AddChild(fYear, nullptr);
  auto* arrows = new QVControl(nullptr, 0);
  arrows->SetOrientation(1);
  arrows->SetSpace(0);
  arrows->AddChild(fUp, nullptr);
  arrows->AddChild(fDown, nullptr);
  AddChild(arrows, nullptr);
  // Needs the month and year fields to exist, and gives the day field a valid length before
  // anything is shown.
  UpdateMonthLength();
}

QVDateSelector::~QVDateSelector() = default;

void QVDateSelector::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

const char* QVDateSelector::GadgetType()
{
  return "DateSelector";
}

// Passes the month counting from 0. The year matters as well, since February depends on it.
void QVDateSelector::UpdateMonthLength()
{
  fDay->SetMonthLength(QVCalendar::DaysInMonth(fMonth->MonthIndex(), fYear->YearValue()));
}

// Takes the month counting from 1: 3 is stored as index 2, and 13 as 12 % 12 = 0. Fields that
// already hold the value are not redrawn, and no message is sent. The day is stored as given and
// limited when it is read.
void QVDateSelector::SetDate(int32 day, int32 month, int32 year)
{
  if (fDay->DayValue() != day) {
    fDay->SetDayValue(day);
    fDay->RedrawSelf();
  }
  if (month - 1 != fMonth->MonthIndex()) {
    fMonth->SetMonthIndex(MonthRemainder(month - 1));
    fMonth->RedrawSelf();
  }
  const int32 limited = LimitYear(year);
  if (limited != fYear->YearValue()) {
    fYear->SetYearValue(limited);
    fYear->RedrawSelf();
  }
  UpdateMonthLength();
}

int32 QVDateSelector::Day() const
{
  return fDay->ShownDay();
}

int32 QVDateSelector::Month() const
{
  return fMonth->MonthIndex() + 1;
}

int32 QVDateSelector::Year() const
{
  return fYear->YearValue();
}

// Publishes the date as shared data even when there is no message to fill. "Month" goes out
// counting from 0, unlike the result of Month().
void QVDateSelector::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  BMessage date;
  date.AddInt32("Day", Day());
  date.AddInt32("Month", fMonth->MonthIndex());
  date.AddInt32("Year", Year());
  DS_SetMessageData(&date, true);
  if (message == nullptr) return;
  // AddInt32 appends to a name that already exists, so old values are removed first; a reused
  // message would otherwise still return its earlier date.
  for (const char* field : {"Day", "Month", "Year"}) message->RemoveName(field);
  message->AddInt32("Day", Day());
  message->AddInt32("Month", fMonth->MonthIndex());
  message->AddInt32("Year", Year());
}

// Takes over a date published by someone else. A part missing from the data leaves its field as it
// is, month and year are reduced before they are compared, and the selector is not invoked.
void QVDateSelector::DS_EventReceived(uint32 events)
{
  if ((events & DS_MESSAGE_DATA) == 0) return;
  BMessage date;
  if (DS_MessageData(&date) != 0) return;
  int32 value;
  if (date.FindInt32("Day", &value) == B_OK && value != fDay->DayValue()) {
    fDay->SetDayValue(value);
    fDay->RedrawSelf();
  }
  if (date.FindInt32("Month", &value) == B_OK && MonthRemainder(value) != fMonth->MonthIndex()) {
    fMonth->SetMonthIndex(MonthRemainder(value));
    fMonth->RedrawSelf();
  }
  if (date.FindInt32("Year", &value) == B_OK && LimitYear(value) != fYear->YearValue()) {
    fYear->SetYearValue(LimitYear(value));
    fYear->RedrawSelf();
  }
  UpdateMonthLength();
}

// Clears the active mark of the other fields without moving the focus. The casts give the list one
// common element type.
void QVDateSelector::ActivateOnly(QVDateField* active)
{
  for (QVDateField* field : {static_cast<QVDateField*>(fMonth), static_cast<QVDateField*>(fDay),
                             static_cast<QVDateField*>(fYear)})
    if (field != active) field->SetActive(false);
}

void QVDateSelector::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kMonthCode:
    case kDayCode:
    case kYearCode: {
      // Comes before the redraw and before Invoke, because both use the day cut to the month's
      // length.
      UpdateMonthLength();
      fDay->RedrawSelf();
      QVDateField* sender = message->what == kMonthCode ? static_cast<QVDateField*>(fMonth)
                            : message->what == kDayCode ? static_cast<QVDateField*>(fDay)
                                                        : static_cast<QVDateField*>(fYear);
      // An inactive sender has just lost the focus. Switching off the others then could clear the
      // field that has just gained it.
      if (sender->IsActive()) ActivateOnly(sender);
      Invoke(nullptr);
      break;
    }
    case kUpCode:
    case kDownCode: {
      const bool up = message->what == kUpCode;
      // With no active field nothing is stepped, but the selector is still invoked with the
      // unchanged date.
      if (fMonth->IsActive()) {
        up ? fMonth->SetNextMonth() : fMonth->SetPreviousMonth();
      } else if (fDay->IsActive()) {
        up ? fDay->SetNextDay() : fDay->SetPreviousDay();
      } else if (fYear->IsActive()) {
        up ? fYear->SetNextYear() : fYear->SetPreviousYear();
      }
      UpdateMonthLength();
      fDay->RedrawSelf();
      Invoke(nullptr);
      break;
    }
    default:
      QVControl::MessageReceived(message);
      break;
  }
}
