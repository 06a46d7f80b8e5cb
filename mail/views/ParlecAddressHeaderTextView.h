// The text view that shows header lines whose addresses can be clicked:
// the From, Reply-To, To and Cc lines (a label padded to 12 characters and
// ": ", further addresses on lines indented by 14 spaces) up to the line of
// 42 underscores. A click on an address opens the contact editor, ready to
// add it, or after asking, the contact that already has it. It knows the
// gadget that hosts it in its window and gives it the focus on a press.
#ifndef PARLEC_ADDRESS_HEADER_TEXT_VIEW_H
#define PARLEC_ADDRESS_HEADER_TEXT_VIEW_H

#include <functional>

#include "ParlecHyperLink.h"
#include "WSTextView.h"

class QVBTextView;

class ParlecAddressHeaderTextView : public WSTextView {
public:
  explicit ParlecAddressHeaderTextView(BRect frame);
  ~ParlecAddressHeaderTextView() override;

  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;

  // Finds and colours the addresses of the header lines.
  void parse_addresses();
  // The whole text in "text color", then no text; the links stay.
  void clear();
  // Forgets the address links.
  void clear_links();

  // The address link under a text offset, or null.
  ParlecHyperLink* AddressLinkAt(int32 offset) const;
  int32 CountAddressLinks() const { return address_links.CountItems(); }
  ParlecHyperLink* AddressLink(int32 index) const { return address_links.LinkAt(index); }

  QVBTextView* host_gadget;

protected:
  // Reads the pointer and the buttons; tests replace it with scripted samples.
  virtual void ReadMouse(BPoint* where, uint32* buttons);
  // The buttons pressed, from the message the window is handling.
  uint32 PressedButtons();
  // Waits for the end of a click at `where`, reading the pointer every
  // `step` microseconds: true for a click released in place within the
  // double-click interval.
  bool WaitForClick(BPoint where, bigtime_t step);

  ParlecHyperLinkList address_links;

private:
  void OpenAddress(ParlecHyperLink* link);
};

// Gives [from, to) of the view one run: the font of its first run and
// `colour`. Nothing when the view gives no runs for the range.
void parlec_colour_range(BTextView* view, int32 from, int32 to, rgb_color colour);

// Opens the address book's contact editor on the book `book` and posts
// `message` to it ('maad' with "ref" to edit a contact, 'nusa' with
// "nickname", "nom" and "email" for a new one). Demos and tests put their
// own in its place.
extern std::function<void(const char* book, const BMessage& message)> parlec_open_contact_editor;

#endif
