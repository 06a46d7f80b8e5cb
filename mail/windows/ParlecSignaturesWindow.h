// The signature windows: the manager lists the signatures by name and adds,
// deletes, modifies and imports them; the editor edits the name, the text
// and the two flags of one signature, new or existing.
//
// The start-up builds the manager once, hidden, and keeps it in
// `fenetre_signatures`; the shared 'fsig' shows it, closing hides it and
// writes the signatures file. Every Add or Modify opens a new editor. The
// list of signatures is changed and walked under its own lock; a signature
// deleted while an editor holds it stays alive (the list keeps it aside), so
// a store from that editor changes an object that is no longer listed.
#ifndef PARLEC_SIGNATURES_WINDOW_H
#define PARLEC_SIGNATURES_WINDOW_H

#include "CString.h"
#include "ParlecTextView.h"
#include "ParlecWindow.h"
#include "ParlecManagerList.h"
#include "QVStringItem.h"

class BFilePanel;
class ParlecButton;
class ParlecCheckBox;
class ParlecLabeledString;
class QVBTextView;
class SignatureData;

// A row: the signature's name. It points at its signature without owning it.
class ParlecListItemSignature : public ParlecManagerRow<QVStringItem> {
public:
  explicit ParlecListItemSignature(SignatureData* data);

  SignatureData* signature;
};

// The list of the manager: one "Name" column; a row invoked sends 'ssig',
// Delete and Backspace 'dsig', a selection change 'csig'.
class ParlecSignatureList : public ParlecManagerList {
public:
  ParlecSignatureList();

  ParlecListItemSignature* Row(int32 index) { return static_cast<ParlecListItemSignature*>(ItemAt(index)); }
};

class ParlecSignaturesWindow : public ParlecWindow {
public:
  // Builds the window hidden, makes the signatures list (which loads the
  // file) when there is none, starts the thread and registers the window.
  ParlecSignaturesWindow();
  ~ParlecSignaturesWindow() override;

  void MessageReceived(BMessage* message) override;
  // Writes the signatures file unless the application quits; hides and
  // answers false unless the application quits.
  bool QuitRequested() override;
  // Refills the list, shows the window and gives the list the focus.
  void Show() override;
  using ParlecWindow::Show;

  // Refills the rows from the signatures list with the window locked, then
  // tells the other windows ('upsi').
  void mise_a_jour();
  // Appends a signature read from a file: its name is the file's string
  // attribute "_signature" when present and not empty, else the file name.
  void import_signature(const entry_ref& ref);

  // Where the import panel starts: the signature folder of the platform's
  // mail program, under the virtual root.
  static const char* kImportFolder;

  ParlecSignatureList* liste;
  ParlecButton *add, *remove, *modify, *import;
  BFilePanel* panel = nullptr;

private:
  void OpenEditor(bool invoked);
  void Selection(BMessage* message);
};

// The signature's text: every key tells the window that it changed.
class Parlec_saisie_signature_textview : public ParlecTextView {
public:
  explicit Parlec_saisie_signature_textview(BRect frame);
  void KeyDown(const char* bytes, int32 numBytes) override;
};

class Parlec_saisie_signature_Window : public QVWindow {
public:
  // Shows itself at once and registers; it then waits for 'adsi' or 'msig'.
  Parlec_saisie_signature_Window();
  ~Parlec_saisie_signature_Window() override;

  void MessageReceived(BMessage* message) override;
  // Without changes the window goes; with changes the user chooses between
  // Cancel, Don't save and Save, and the window stays (hidden after the two
  // latter).
  bool QuitRequested() override;
  void Show() override;
  void Hide() override;

  // true: from the saved values to the gadgets; false: back.
  void valeurs(bool to_gadgets);
  // Stores the saved values into the edited signature or a new one;
  // answers false (after an alert) for an empty or duplicate name.
  bool sauve_signature();

  int32 index = 0;
  SignatureData* edited = nullptr;
  bool editing = false;
  bool modified = false;
  ParlecLabeledString* name_field;
  ParlecCheckBox* fortune_box;
  ParlecCheckBox* random_box;
  Parlec_saisie_signature_textview* text_view;
  QVBTextView* text_gadget;
  String saved_name;
  String saved_text;
  int8 saved_fortune = 0;
  int8 saved_random = 1;
};

// Puts the signature and stationery managers in place of the start-up's
// stand-ins and the stationery lists in the shared menus.
void install_signature_windows();

#endif
