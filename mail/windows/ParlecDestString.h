// The recipient field: a single-line field holding comma-separated
// recipients. It completes typed entries against the contact index (with the
// chooser when an entry is ambiguous), deletes a contact's entry as a whole
// with Backspace or Delete, strips "mailto:" from pasted text, takes drops of
// text, person files and address-book entries, offers to add its entries to
// the address book on a secondary click, and turns its text into the stored
// address and group lists.
#ifndef PARLEC_DEST_STRING_H
#define PARLEC_DEST_STRING_H

#include <string>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "QVString.h"

class Adresse;
class ParlecPopUpMenu;

// The byte offset of character `chars` of the UTF-8 `text` (its length when
// past the end), and the reverse.
int32 parlec_utf8_offset(const char* text, int32 chars);
int32 parlec_utf8_chars(const char* text, int32 bytes);

// The entries of a recipient or newsgroup text: cut at every ",", one
// blank off each end, empty ones skipped.
std::vector<std::string> parlec_field_entries(const char* text);
// Where a field's chooser opens: right of its text, below the field, in
// screen coordinates.
QVPoint<int32> parlec_field_chooser_point(QVString* field);
// The selected text of a field, empty without a selection.
void parlec_field_selected_text(QVString* field, String* out);

class ParlecDestString : public QVString {
public:
  // `address_format`: how a contact is written, 0 nickname, 1 address,
  // 2 "nickname <address>".
  explicit ParlecDestString(int32 address_format);
  ~ParlecDestString() override;

  // Appends one entry; with `use_book`, a text holding '@' that is one of a
  // contact's addresses (without case) becomes that contact, a text without
  // '@' the first contact having an address beginning with it.
  void AddEntry(const char* address, bool use_book);
  // Appends the address of a person file; nothing when it has none.
  void AddEntry(entry_ref* person);
  // Completes every entry; false when the user cancelled a chooser.
  bool auto_complete(bool force);
  // The stored recipients: the addresses (contacts' default addresses and
  // plain entries, every entry counted) or the group names.
  void chaine_dest(String* out, int32* count, bool addresses);
  void formatter_adresse(String* out, Adresse* contact, int32 index);
  // The entry under the byte offset `cursor`: its text (blanks kept) and
  // its byte range [start, end).
  bool recherche_index(uint32 cursor, String* text, String* entry, int32* start, int32* end);
  void SetDomainString(const char* domain);
  void GetSelectedText(String* out);

  void MessageReceived(BMessage* message) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void Hide(bool hidden) override;

  bool completed;
  bool no_blur_completion;
  int32 address_format;
  ParlecPopUpMenu* popup_menu;
  String domain;

private:
  void AskAddToBook(const char* name);
  bool DeleteEntry();
};

// Strips `prefix` (case-sensitive) from the plain text on the clipboard,
// leaving the shortened text there; true when it did.
bool parlec_clipboard_strip_prefix(const char* prefix);

#endif
