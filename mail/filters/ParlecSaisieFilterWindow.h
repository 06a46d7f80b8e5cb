// ParlecSaisieFilterWindow: the window in which the user edits one filter
// rule: its conditions (the expert view), its actions on five tabs, the
// flags that say when it runs, and its name. Each opening makes a new
// window that deletes itself when it closes.
//
// The window works on its own copy of the rule; the parameter windows of
// the automatic actions write into that copy too. OK puts the copy into
// the rule list in one step, in place of the rule it was copied from
// (found by identity, wherever it moved meanwhile) or at the end for a new
// rule or one deleted meanwhile; Cancel and closing drop the copy.
#ifndef PARLEC_SAISIE_FILTER_WINDOW_H
#define PARLEC_SAISIE_FILTER_WINDOW_H

#include <memory>
#include <mutex>

#include "FilterDescription.h"
#include "FilterWindowParts.h"
#include "Messenger.h"
#include "ParlecFiltersList.h"
#include "ParlecRefFilter.h"
#include "QVWindow.h"

class ParlecAutoParametersWindow;
class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecLabeledString;
class ParlecViewExpertMode;
class QVPopFile;
class QVString;

class ParlecSaisieFilterWindow : public QVWindow {
public:
  // Builds and shows the window; with `new_rule` it starts a new rule at
  // once, without it waits for 'mfil' (edit) or 'mkfi' (from mail).
  explicit ParlecSaisieFilterWindow(bool new_rule);
  ~ParlecSaisieFilterWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // Hands the window a rule of the list to edit, at a position: the window
  // loads a copy of it on the 'mfil' this posts. From any thread.
  void edit(FilterRule rule, int32 position);

  // Copies the rule into the controls (the defaults without a rule), or
  // the controls into the rule. With the window locked.
  void valeurs(bool to_controls);
  void initialise_menu_label();

  // The rule being edited (the window's copy), null before it has one.
  FilterDescription* rule() { return fRule.get(); }
  bool editing() const { return fEditing; }
  int32 edit_position() const { return fEditPosition; }
  ParlecAutoParametersWindow* parameters(int32 kind) const { return fParameters[kind]; }

  ParlecLabeledString* name_field;
  ParlecButton *cancel_button, *ok_button;
  ParlecViewExpertMode* expert;
  // Archive Mail.
  ParlecCheckBox *archiver_box, *archiver_log, *copier_box;
  ParlecFilterFolderMenu *archiver_folder, *copier_folder;
  // Set Attributes.
  ParlecCheckBox *status_box, *priority_box, *label_box, *signature_box, *account_box,
      *subject_box;
  ParlecCycle *status_menu, *priority_menu, *label_menu, *signature_menu, *account_menu;
  QVString* subject_text;
  // Auto-Filters.
  ParlecCheckBox *reply_box, *forward_box, *redirect_box;
  ParlecButton *reply_details, *forward_details, *redirect_details;
  // Alerts.
  ParlecCheckBox *picture_box, *sound_box, *text_box, *text_log_box;
  QVPopFile *picture_file, *sound_file;
  QVString *alert_text, *alert_log_text;
  // Misc.
  ParlecCheckBox *execute_box, *print_box, *open_box, *server_box, *add_sender_box,
      *remove_sender_box, *deskbar_box, *save_box;
  QVPopFile *execute_file, *save_folder;
  ParlecCycle* server_menu;
  ParlecFilterBookMenu* book_menu;
  // Filter parameters.
  ParlecCheckBox *stop_box, *unread_box, *incoming_box, *manual_box, *outgoing_box;

private:
  void Build();
  void FillSignatures();
  void FillAccounts();
  // Enables the companion of the check box that sent `code`.
  void Companion(uint32 code);
  void Details(int32 kind);
  void Accept();
  void Cancel();
  void Load();
  void FromMail(BMessage* message);

  int32 fEditPosition;
  std::unique_ptr<FilterDescription> fRule;
  bool fEditing;
  ParlecAutoParametersWindow* fParameters[3];
  BMessenger fParameterMessengers[3];
  ParlecRefFilter fImages;
  ParlecRefFilter fSounds;
  std::mutex fPendingLock;
  FilterRule fPending;
};

#endif
