// The read-only pane at the top of a viewer window: the message's main
// header fields as labelled lines with clickable addresses, or the raw
// header as stored (without carriage returns) in the header font setting.
#ifndef PARLEC_VIEWER_HEADER_TEXT_VIEW_H
#define PARLEC_VIEWER_HEADER_TEXT_VIEW_H

#include <string>

#include "Entry.h"
#include "ParlecTextView.h"

class ParlecMail;

class ParlecViewerHeaderTextView : public ParlecTextView {
public:
  explicit ParlecViewerHeaderTextView(BRect frame);

  void AttachedToWindow() override;
  void FrameResized(float width, float height) override;

  // Rebuilds the text from the message; nothing for null.
  void reload(entry_ref* ref);
  // Chooses the labelled lines (true) or the raw header; the caller
  // rebuilds the text.
  void change_mode(bool formatted);
  bool mode() const { return formatted; }
  // The charset's preference font, one point smaller from 10 points up.
  void change_font();

  // The labelled lines: label padded to 12 and ": ", further entries of a
  // list indented by 14 spaces, the date by the date preferences.
  static std::string header_lines(ParlecMail* mail);

private:
  bool formatted = true;
};

#endif
