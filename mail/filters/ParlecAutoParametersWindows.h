// The parameter windows of the automatic reply, forward and redirect of a
// filter rule: how the answer is made (recipients, stationery, quoting,
// enclosures, deleting the answer once sent). The filter editor makes each
// one on first use and shows it with a copy of the rule it edits; OK writes
// the controls into that copy and hands the action's settings to the
// editor, which keeps them in its own copy of the rule, so that the
// editor's Cancel drops them too. Cancel writes nothing; closing hides.
#ifndef PARLEC_AUTO_PARAMETERS_WINDOWS_H
#define PARLEC_AUTO_PARAMETERS_WINDOWS_H

#include "FilterDescription.h"
#include "FilterWindowParts.h"
#include "Messenger.h"
#include "ParlecWindow.h"

class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecGroup;
class QVControl;

// The settings message the windows send their editor on OK: int32 "kind"
// (0 reply, 1 forward, 2 redirect) and the rule's actions archived.
const uint32 kParametersWritten = 'pawr';

class ParlecAutoParametersWindow : public ParlecWindow {
public:
  ~ParlecAutoParametersWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;
  void Show() override;
  using ParlecWindow::Show;

  // The rule the next Show() loads (copied; none for null), and where OK
  // sends the settings.
  void set_rule(const FilterDescription* rule, BMessenger editor);
  // The window's copy of the rule, null when it has none.
  const FilterDescription* rule() const { return fHasRule ? &fRule : nullptr; }

  // Loads the controls from the stationery list and the rule.
  virtual void mise_a_jour() = 0;

  ParlecCheckBox* use_stationery;
  ParlecCycle* stationery_menu;
  ParlecCheckBox* delete_reply;
  ParlecGroup* root;
  ParlecButton *cancel_button, *ok_button;

protected:
  ParlecAutoParametersWindow(int32 kind, QVRect<int32> frame, const char* title);
  // Puts the controls in place and starts the window.
  void Finish(QVRect<int32> container);
  // Writes the controls into the rule copy.
  virtual void Write() = 0;
  // The stationery menu refilled from the stationery list.
  void FillStationery();
  // The stationery steps shared by the three windows: fill, enable, and
  // with a rule show the use flag and the chosen name.
  void LoadStationery(int8 use, const String& name);
  // The stationery name OK stores.
  void StoreStationery(String* name);
  void ButtonRow();
  // The "Use Stationery" box (sending `what`) and the stationery menu,
  // side by side in `grid`.
  void AddStationery(ParlecGroup* grid, const char* label, const char* none, uint32 what);
  // A separator, then the "Delete reply after sending" box on its row.
  void AddDeleteReply(QVControl* settings, const char* label);
  // The stationery controls of a window without a rule: off and disabled.
  void ClearStationery();

  int32 fKind;
  FilterDescription fRule;
  bool fHasRule;
  BMessenger fEditor;
};

class ParlecAutoReplyParametersWindow : public ParlecAutoParametersWindow {
public:
  ParlecAutoReplyParametersWindow();
  void MessageReceived(BMessage* message) override;
  void mise_a_jour() override;

  ParlecCycle* reply_mode;
  ParlecCheckBox* include_original;
  ParlecCheckBox* quote_text;

protected:
  void Write() override;
};

class ParlecAutoForwardParametersWindow : public ParlecAutoParametersWindow {
public:
  ParlecAutoForwardParametersWindow();
  void MessageReceived(BMessage* message) override;
  void mise_a_jour() override;
  // Appends an address ('iads', 'ifas') or a group ('igps') to the field
  // the pop-up belongs to.
  void traitement_popup(BMessage* message);

  FilterDestString *to, *cc, *bcc;
  // The address buttons of To, Cc and Bcc.
  FilterAddressButton* address_buttons[3];
  ParlecCheckBox* include_enclosures;
  ParlecCheckBox* quote_message;

protected:
  void Write() override;
};

class ParlecAutoRedirectParametersWindow : public ParlecAutoParametersWindow {
public:
  ParlecAutoRedirectParametersWindow();
  void MessageReceived(BMessage* message) override;
  void mise_a_jour() override;
  void traitement_popup(BMessage* message);

  FilterDestString *to, *cc, *bcc;
  FilterAddressButton* address_buttons[3];

protected:
  void Write() override;
};

// The fields of one automatic action copied from `from` into `into`
// (kind 0 reply, 1 forward, 2 redirect), the flag switching it on aside.
void copy_auto_parameters(int32 kind, const FilterAction& from, FilterAction* into);

#endif
