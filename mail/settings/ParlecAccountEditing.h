// What the mail and news account editors share: the optional-header editor
// and its check, the signature choice, the number and text gadgets they
// build, and the alert of a refused OK.
#ifndef PARLEC_ACCOUNT_EDITING_H
#define PARLEC_ACCOUNT_EDITING_H

#include "CString.h"
#include "ParlecAccounts.h"
#include "QVBTextView.h"
#include "QVRect.h"
#include "TextView.h"

class BHandler;
class BWindow;
class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecGroup;
class ParlecLabeledString;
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

// The Signature page: the choice of signature, sending its changes to
// `target`, and the two boxes saying when it is added.
struct SignaturePage {
  ParlecCycle* signature;
  ParlecCheckBox* on_new;
  ParlecCheckBox* on_replies;
};
SignaturePage add_signature_page(ParlecGroup* page, BHandler* target, const char* label,
                                  const char* onNew, const char* onReplies);

// The bottom row of an editor: the account's name, Cancel ('caad') and OK
// ('okad'), both sent to `target`.
struct BottomRow {
  ParlecLabeledString* account_name;
  ParlecButton* cancel;
  ParlecButton* ok;
};
BottomRow add_bottom_row(QVControl* root, BHandler* target, const char* nameLabel);

// Puts the editor's gadgets in the window, in a container that fits the
// window to them.
void install_content(BWindow* window, QVControl* root);
// Shows the window with the keyboard focus in the account name.
void show_editor(BWindow* window, ParlecLabeledString* accountName);

// The refusals of an editor's OK, in its own language.
struct OkTexts {
  const char* bad_headers;
  const char* no_name;
  const char* taken;
};

// What an editor's OK may do after its checks.
enum class OkVerdict { store, refused, gone };

// The checks of an editor's OK: valid extra headers, a name, and no other
// account of that name; an edited record must still be in the list. A
// refusal has been shown when the answer is not `store`; `gone` also asks
// the editor to close, since nothing is left to write into.
template <class Data>
OkVerdict check_ok(ParlecAccountRecords<Data>* list, Data* record, bool editing,
                   bool headersValid, const char* typed, const OkTexts& texts) {
  if (!headersValid) {
    refuse(texts.bad_headers);
    return OkVerdict::refused;
  }
  if (typed == nullptr || typed[0] == 0) {
    refuse(texts.no_name);
    return OkVerdict::refused;
  }
  list->Lock();
  bool taken = false;
  for (int32 i = 0; i < list->CountItems(); i++) {
    Data* other = list->Record(i);
    if (other != record && other->account_name == typed) taken = true;
  }
  const bool gone = editing && (record == nullptr || !list->HasItem(record));
  list->Unlock();
  if (gone) {
    refuse("This account was deleted meanwhile: the changes are not kept.");
    return OkVerdict::gone;
  }
  if (taken) {
    refuse(texts.taken);
    return OkVerdict::refused;
  }
  return OkVerdict::store;
}

}  // namespace account_editing

#endif
