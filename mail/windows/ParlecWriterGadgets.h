// The composer's own gadgets: the body text view, the subject field and
// the enclosure pane with the encoding of attached files.
#ifndef PARLEC_WRITER_GADGETS_H
#define PARLEC_WRITER_GADGETS_H

#include "CString.h"
#include "Entry.h"
#include "ParlecTextView.h"
#include "QVControl.h"
#include "QVString.h"

class ParlecCycle;
class ParlecEnclosuresList;

// The body: editable, with undo. Dropped files go to the enclosure list;
// a dropped contact inserts "mailto:" and its address; every key but the
// navigation keys tells the window the message changed ('modi').
class ParlecWriterTextView : public ParlecTextView {
public:
  explicit ParlecWriterTextView(BRect frame);

  void MessageReceived(BMessage* message) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  // Wraps the text at the preference's line length (in underscores of the
  // fixed-spacing font) or at the view's width, whichever is narrower.
  void FrameResized(float width, float height) override;

  // The list that takes dropped files; set by the window.
  ParlecEnclosuresList* enclosure_list = nullptr;
};

// The width in pixels of `length` underscores in `font` with fixed spacing;
// 0 for a length of 0 or less.
int32 parlec_wrap_width(const BFont& font, int32 length);

// The subject: invokes on every key; Return moves to the next gadget.
class ParlecWriterSubjectTextControl : public QVString {
public:
  ParlecWriterSubjectTextControl();

  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  // Replaces the text; with `invoke` the window is told (its title follows).
  void SetText(const char* text, bool invoke) override;
  void GetSelectedText(String* out);
};

// The enclosure list of the message with the encoding pop-up below it.
class ParlecWriterViewEnclosures : public QVControl {
public:
  ParlecWriterViewEnclosures();
  explicit ParlecWriterViewEnclosures(entry_ref* ref);

  void contruction();
  // 'uuen', 'ba64' or 'bhqx' after the pop-up's choice.
  uint32 get_encoding();
  void MessageReceived(BMessage* message) override;

  int16 load_mode;
  ParlecEnclosuresList* enclosures_list;
  ParlecCycle* encoding;
};

// The pop-up index of an encoding code: 'uuen' 0, 'ba64' 1, 'bhqx' 2,
// -1 for any other.
int32 parlec_encoding_index(uint32 code);
// The code of a pop-up label: "UUEncode", "Base 64", else Binhex.
uint32 parlec_encoding_code(const char* label);

#endif
