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
class BTextView;
class ParlecPreviewPane;
class ParlecGroup;
class ParlecListSearchResult;
class ParlecQVToolBarIcon;
class ParlecViewLog;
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
  BTextView* preview_text = nullptr;
  ParlecQVToolBarIcon* addon_button = nullptr;
  ParlecQVToolBarIcon* header_button = nullptr;
  // The attachment pane the list loads and empties as its current row
  // changes.
  std::unique_ptr<ParlecViewLog> pane_log;
  std::unique_ptr<ParlecPreviewPane> pane;
  // The search that feeds the window (none once it has ended) and the
  // search window opened from it.
  std::shared_ptr<ParlecSearchToken> token;
  BMessenger fenetre_recherche;
  BMenuItem* edit_search_item = nullptr;
};

// Puts the search, result and find windows behind the shell's hooks and the
// engine's window maker.
void install_search_windows();

#endif
