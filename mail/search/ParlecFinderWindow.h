// The find-in-message window: a text and two options, sent as one 'finw'
// ("texte", "case_sensitive", "entire_word", "folder") to the mail window it
// was opened from, whose message text view finds the text. It closes after
// every request; an empty text sends nothing. The target is reached through
// a messenger, so a target closed meanwhile gets nothing.
#ifndef PARLEC_FINDER_WINDOW_H
#define PARLEC_FINDER_WINDOW_H

#include "Messenger.h"
#include "QVWindow.h"

class ParlecCheckBox;
class ParlecString;

class ParlecFinderWindow : public QVWindow {
public:
  explicit ParlecFinderWindow(BWindow* target);
  ~ParlecFinderWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  ParlecString* texte;
  ParlecCheckBox* case_sensitive;
  ParlecCheckBox* entire_word;
  BMessenger target;
};

#endif
