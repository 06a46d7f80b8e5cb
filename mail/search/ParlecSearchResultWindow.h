// The search result window: a mail window with the shared menus, a tool bar
// with the busy picture, and the result list. The search engine creates it
// for a search, or refills it ('effa', which carries the new engine's token
// and search); it takes the hits ('ajou'), the end ('fini'), the mail
// changes of the whole program ('marc'), reopens its search in a search
// window ('edsp'), filters the selected hits ('exfi') and keeps its layout
// in the "Search:" preferences. Below the list, the preview of the current
// hit folds and unfolds; the find commands go to its text. Engines and search windows are reached
// through tokens and messengers that fail harmlessly once they are gone.
#ifndef PARLEC_SEARCH_RESULT_WINDOW_H
#define PARLEC_SEARCH_RESULT_WINDOW_H

#include <memory>

#include "Message.h"
#include "Messenger.h"
#include "ParlecMailWindow.h"

class BMenuItem;
class ParlecPreviewPane;
class ParlecPreviewTextView;
class ParlecGroup;
class ParlecListSearchResult;
class ParlecQVToolBarIcon;
class QVBTextView;
class QVGroupExpander;
class ParlecSearchResultViewAnim;
class QVStatusText;
struct ParlecSearchToken;

class ParlecSearchResultWindow : public ParlecMailWindow {
public:
  // The window of a search whose engine holds `token`; `search` (may be
  // null) is the search message it keeps.
  ParlecSearchResultWindow(QVRect<int32> frame, std::shared_ptr<ParlecSearchToken> token,
                           const BMessage* search);
  ~ParlecSearchResultWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void MenusBeginning() override;
  void Show() override;

  // The engine's path to a window: made from the preferences' frame.
  static BMessenger Make(std::shared_ptr<ParlecSearchToken> token, const BMessage* search);

  BMessage recherche;
  ParlecListSearchResult* liste = nullptr;
  ParlecSearchResultViewAnim* anim = nullptr;
  QVStatusText* compteur = nullptr;
  // The list over the preview: the splitter between them weighs the list
  // against the lower group (the expander line and the message's text),
  // which the expander folds.
  ParlecGroup* lower = nullptr;
  QVGroupExpander* expander = nullptr;
  // The shown hit's text (header lines, quotes, links; it keeps the text to
  // find), the gadget around it and the two small buttons beside it, which
  // the list enables with its current row.
  ParlecPreviewTextView* preview_text = nullptr;
  QVBTextView* preview_body = nullptr;
  ParlecQVToolBarIcon* addon_button = nullptr;
  ParlecQVToolBarIcon* header_button = nullptr;
  // The pane the list loads and empties as its current row changes: the
  // enclosure tabs around the "Text Body" page once the windows are
  // installed (then owned by the gadget tree), else a pane that passes on
  // to the text (owned by the window).
  ParlecPreviewPane* pane = nullptr;
  // The search that feeds the window (none once it has ended) and the
  // search window opened from it.
  std::shared_ptr<ParlecSearchToken> token;
  BMessenger fenetre_recherche;
  BMenuItem* edit_search_item = nullptr;
};

// Puts the search, result and find windows behind the shell's hooks and the
// engine's window maker, and makes the result windows receivers of the
// messages' changes.
void install_search_windows();

#endif
