// The text view of every mail text: reading and editing keys (paging with
// Space, word moves, Home and End with selection, Tab as spaces or focus
// moves), quote colouring and link detection, find, text/enriched reading
// and writing, the body links with their mouse handling, and the loopers
// text add-ons leave running on it, which it quits when its text is
// replaced or when it goes. The facades handed to add-ons are told when the
// view goes.
#ifndef PARLEC_TEXT_VIEW_H
#define PARLEC_TEXT_VIEW_H

#include <mutex>
#include <utility>
#include <vector>

#include "CString.h"
#include "Entry.h"
#include "Messenger.h"
#include "ParlecAddressHeaderTextView.h"
#include "ParlecHyperLink.h"

class BClipboard;
class BFilePanel;
class BLooper;
class ParlecAddOnTextView;
class ParlecPopUpMenu;
class QVColorPicker;

// Quotes whole lines of `text` with '>' after re-wrapping them at `width`
// (empty lines too with `empty_lines`), keeping the text's last line end
// when it had one and adding no line for the remainder after it; answers
// the number of '>' put in.
int32 parlec_quote_lines(String* text, int32 width, bool empty_lines, int32 charset);

class ParlecTextView : public ParlecAddressHeaderTextView {
public:
  // `end_message` is posted to the window by Space at the end of a
  // read-only text; '0000' posts nothing.
  ParlecTextView(BRect frame, bool editable, uint32 end_message);
  ~ParlecTextView() override;

  void AttachedToWindow() override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void FrameResized(float width, float height) override;
  void Paste(BClipboard* clipboard) override;
  void Undo(BClipboard* clipboard) override;
  // Selecting, finding, the link commands and the style commands; the rest
  // goes to the text-services view.
  void MessageReceived(BMessage* message) override;

  // Add-on loopers. RemoveLooper may come from an add-on's thread.
  void AddLooper(BLooper* looper);
  void RemoveLooper(BLooper* looper);
  int32 CountLoopers();
  // Quits every attached looper still running and empties the list.
  void clear_loopers();

  void select_text(int32 a, int32 b);

  // Quote colouring and links.
  void marque_reply();
  void marque_reply(int32 line, bool keep_selection);
  bool test_quoting_char(char c);
  int32 test_quoting_char_ligne(const char* line);
  // The text from `offset` to the next line feed (or the end).
  void get_line(int32 offset, String* line);
  void parse_hyper_links();
  void parse_an_hyper_links(const char* prefix, int32 kind, bool three_byte_text);
  bool verifier_conflit(int32 start, int32 end);
  void display_hyper_links();
  bool test_URL_char(char c, int32 = 0) { return c == '\t' || c == '\n' || c == ' ' || c == '"' || c == ')' || c == '(' || c == '>'; }
  void clear_hyper_links();
  // The body link under a text offset and its index, or null.
  ParlecHyperLink* HyperLinkAt(int32 offset, int32* index = nullptr);

  // Find.
  void recherche(BMessage* options);
  int32 recherche(bool* found, int32 start);

  // Paste, or paste as a quotation.
  void Paste(BClipboard* clipboard, bool as_quotation);

  // Enriched text.
  void parse_enriched_text(const char* source, String* out);
  void encode_enriched_text(String* out);
  bool contient_enriched_text();
  bool contient_enriched_text(int32 start, int32 end);
  void encode_html_text(String* out);
  void parse_html_text(const char* source, String* out);

  // Text helpers.
  void change_font();
  void Insert_bloc(const char* text);
  void Insert_bloc(const char* text, int32 offset);
  void GetSelectedText(String* out);
  int32 GetSelectedTextLength();
  void select_current_line(int32* start, int32* end);

  String search_text;
  int32 search_offset;
  uint32 charset;
  int32 displayed_header_length;
  ParlecHyperLinkList hyper_links;
  bool entire_word;
  bool case_sensitive;
  ParlecPopUpMenu* link_menu;
  entry_ref* save_directory;
  BFilePanel* save_panel;
  QVColorPicker* color_picker;
  uint32 end_message;

protected:
  // The keyboard's modifier state at the moment of a key.
  virtual uint32 KeyModifiers();
  // Shows the link menu at a screen point (tests record it instead).
  virtual void ShowLinkMenu(BPoint screen);
  // Drags a link (tests record it instead).
  virtual void DragLink(int32 index);

private:
  friend class ParlecAddOnTextView;
  void AddFacade(ParlecAddOnTextView* facade);
  void RemoveFacade(ParlecAddOnTextView* facade);

  // A style command on the selection: false when nothing changed.
  bool ApplyStyle(uint32 code, const BMessage* message);
  void ShowColorPicker();
  // Saves the dragged link into the folder a drop target names.
  void SaveDroppedLink(BMessage* message);
  void ScrollKey(char key, bool shift);
  void PageScroll(bool up, bool shift, bool caret_only);
  void ColourRange(int32 from, int32 to, rgb_color colour);
  BFont PreferredFont() const;

  std::mutex fLoopersLock;
  // Each attached looper with a messenger to it, through which it is
  // reached when quit (one that already went is skipped).
  std::vector<std::pair<BLooper*, BMessenger>> loopers;
  std::vector<ParlecAddOnTextView*> fFacades;
};

#endif
