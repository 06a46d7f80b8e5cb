// What the mail and news account editors share: the optional-header editor
// and its check, the signature choice, the number and text gadgets they
// build, and the alert of a refused OK.
#ifndef PARLEC_ACCOUNT_EDITING_H
#define PARLEC_ACCOUNT_EDITING_H

#include "CString.h"
#include "QVBTextView.h"
#include "QVRect.h"
#include "TextView.h"

class BHandler;
class ParlecCycle;
class QVControl;
class QVSpinBox;

// The editor of extra header lines: a plain text view in its scroll view,
// 350 by 100 pixels, until the client's mail text view hosts it.
class AccountHeaderEditor : public QVBTextView {
public:
  AccountHeaderEditor();
  BTextView* Text() const { return GetView(); }
  // Appends the text after the present one.
  void Insert_bloc(const char* text);
};

namespace account_editing {

// Keeps the lines of `text` longer than two bytes, each ended by "\n", into
// `kept`, and answers whether every kept line is a header: it holds a ":"
// and nothing after its first ":" is a byte above 0x7F or a carriage
// return.
bool check_headers(const char* text, String* kept);

// Empties the choice and fills it with "None", then, when there are
// signatures, "Random" and their names.
void fill_signatures(ParlecCycle* cycle);
// The text of the current entry, or false when the choice is empty.
bool current_label(ParlecCycle* cycle, String* out);

// A number field from `minimum` to `maximum`.
QVSpinBox* spin(float minimum, float maximum);
// An empty gadget that fills a grid cell or free space.
QVControl* filler();
QVControl* group(long orientation);

// A refusal: an alert with the text and the one button "OK", no window.
void refuse(const char* text);

}  // namespace account_editing

#endif
