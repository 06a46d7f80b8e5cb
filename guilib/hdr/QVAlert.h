// QVAlert: the toolkit's modal alert, a window with an icon for the kind of
// message, a text wrapped to a fixed width and up to four buttons. Go() shows it,
// blocks the calling thread until a button is chosen and answers that
// button's index. Buttons, their number keys, Escape and '.' reach the
// window as the messages 'BUT1' to 'BUT4'.
#ifndef QVALERT_H
#define QVALERT_H

#include <string>

#include "QVControl.h"
#include "QVWindow.h"

class QVButton;
class QVPicture;

// The kind of message an alert gives, shown by its icon.
enum qv_alert_kind {
  QV_ALERT_INFO,
  QV_ALERT_WARNING,
  QV_ALERT_ERROR
};

enum {
  QV_ALERT_BUTTON_1 = 'BUT1',
  QV_ALERT_BUTTON_2 = 'BUT2',
  QV_ALERT_BUTTON_3 = 'BUT3',
  QV_ALERT_BUTTON_4 = 'BUT4'
};

class QVAlert : public QVWindow {
public:
  // A NULL button text leaves that button out. The alert is centred on
  // `parent`; without one, on the shown window whose thread makes it, else
  // on the program's active window, else on the screen.
  QVAlert(const char* text, const char* button1, const char* button2, const char* button3,
          const char* button4, QVWindow* parent);
  ~QVAlert() override;

  // Shows the alert, waits for a button and answers its index (0 for button
  // 1 up to 3 for button 4), or -1 when no answer can come: the alert has
  // no button and was closed with Escape, or it could not wait. The alert
  // quits and deletes itself before Go returns. Called from a toolkit
  // window's thread, that window keeps drawing its updates meanwhile.
  int32 Go();

  // An alert with one button informs and one with several warns, unless
  // given another kind before Go: an error shows the stop sign.
  void SetKind(qv_alert_kind kind);
  qv_alert_kind Kind() const { return fKind; }

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // The text as wrapped for the label, and button `index` (0 to 3) or NULL.
  const char* Text() const { return fText.c_str(); }
  QVButton* Button(int32 index) const;
  bool HasButtons() const;
  // The button Escape answers with: the one labelled "Cancel", wherever it
  // stands; -1 when the alert has none.
  int32 EscapeButton() const;

private:
  // The answer for a scripted or unattended alert: `answer` when it names a
  // button, else the first button there is, else -1.
  int32 ValidAnswer(int32 answer) const;
  void QuitUnshown();

  QVButton* fButtons[4] = {nullptr, nullptr, nullptr, nullptr};
  QVPicture* fIcon = nullptr;
  qv_alert_kind fKind = QV_ALERT_INFO;
  uint32 fSemaphore = 0;
  int32 fChosen = 0;
  bool fMayQuit = false;
  std::string fText;
  std::string fLabels[4];
};

// The root gadget of an alert: number keys, Escape and '.' choose buttons.
class QVAlertControl : public QVControl {
public:
  QVAlertControl(const char* name, uint32 flags);
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  // The alert whose buttons Escape looks among (none: Escape answers the
  // second button).
  void SetAlert(const QVAlert* alert) { fAlert = alert; }

private:
  const QVAlert* fAlert = nullptr;
};

// Breaks `text` for the alert's label: a running sum of the widths of the
// single bytes in `font`; a space met once the sum exceeds `width` becomes a
// line feed and the sum starts again. Words are never broken.
std::string qv_wrap_text_to_width(const BFont& font, const char* text, float width);

#endif
