// ParlecPreviewTextView: the read-only pane that shows one message without
// a viewer window: the reader's header fields as labelled lines (or the
// raw header), a separator, then the text parts of the body with quote
// colours, links and clickable addresses. Loading an incoming message that
// asks for a return receipt may write the receipt, asking first when the
// preferences say so.
#ifndef PARLEC_PREVIEW_TEXT_VIEW_H
#define PARLEC_PREVIEW_TEXT_VIEW_H

#include <functional>
#include <string>
#include <vector>

#include "Entry.h"
#include "ParlecFolderViews.h"
#include "ParlecTextView.h"

class ParlecMail;

class ParlecPreviewTextView : public ParlecTextView, public ParlecPreviewShown {
public:
  explicit ParlecPreviewTextView(uint32 end_message);
  ~ParlecPreviewTextView() override;

  // The message shown, or null.
  const entry_ref* ref() const { return fRef; }

  // Shows a message; charset -1 decodes each part in its own set. With
  // `full_header` the raw header stands in place of the labelled lines.
  void reload(const entry_ref* message, uint32 charset, int8 full_header) override;
  // Shows the notice that a news article is no longer on its server.
  void reload_error() override;
  // Empties the pane.
  void clear() override;

  // Takes a facade handed to a text add-on: it is freed, and made invalid
  // for its add-on, when the pane shows something else or goes.
  void keep_facade(ParlecAddOnTextView* facade);

  // The labelled header lines of a message and their separator.
  static std::string header_text(ParlecMail* mail);

protected:
  // Asks whether to send a return receipt; true for "Yes".
  virtual bool AskReceipt();

private:
  void ReturnReceipt(ParlecMail* mail);

  void FreeFacades();

  entry_ref* fRef = nullptr;
  std::vector<ParlecAddOnTextView*> fKept;
};

// The catalog ids of the labels of a message's header lines, and whether
// Reply-To shows only its first address.
struct ParlecHeaderLabels {
  int32 subject, from, reply_to, to, cc, date;
  bool first_reply_to_only;
};
// The labelled lines of a message's main header fields: each label padded
// to 12 characters and ": " before the first value, 14 spaces before each
// further one (Subject, Newsgroup, FollowUp-To, From, Reply-To, To and its
// groups, Cc and its groups, Date), each only when the message has it.
std::string parlec_header_lines(ParlecMail* mail, const ParlecHeaderLabels& labels);

// The alert asking whether to return the receipt a message asks for; true
// for "Yes".
bool parlec_ask_receipt();
// Answers the receipt a message asks for as "return_receipt:receiving_message"
// says (0 never; 1 when `ask` says yes, a "No" clearing the request; else
// at once): the receipt is written into the out folder and announced, and
// the request cleared once written.
void parlec_return_receipt(ParlecMail* mail, const std::function<bool()>& ask);

#endif
