// The mail account editor: one window per use, in which the user makes a
// new mail account ('adam') or edits one ('moam'): identity, servers and
// ports, POP3 retrieving options, the IMAP root, SMTP authentication,
// time-out, default domain, extra header lines and the signature. OK checks
// the input and changes the account list in memory; the accounts window
// writes the file when it closes. Cancel and the close box keep nothing.
#ifndef PARLEC_SAISIE_MAIL_ACCOUNT_WINDOW_H
#define PARLEC_SAISIE_MAIL_ACCOUNT_WINDOW_H

#include "QVWindow.h"

class AccountHeaderEditor;
class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecGroup;
class ParlecLabeledString;
class ParlecMailAccountData;
class ParlecRadioItem;
class QVControl;
class QVSpinBox;
class QVString;
class QVTabGroup;

class ParlecSaisieMailAccountWindow : public QVWindow {
public:
  // The pages of the tab group.
  enum { kIdentity, kServers, kPop3, kImap, kSmtp, kAdvanced, kSignature };

  // Builds every gadget for the account type (0 POP3, 1 IMAP), shows the
  // window and puts the focus into the account name.
  explicit ParlecSaisieMailAccountWindow(int8 type);
  ~ParlecSaisieMailAccountWindow() override;

  void MessageReceived(BMessage* message) override;
  // Closing keeps nothing, as Cancel.
  bool QuitRequested() override;

  // Shows the rows and page of the type (0 POP3, 1 IMAP); any other value
  // changes nothing but the layout.
  void gestion_type(int8 type);
  // Fills the gadgets (from the record when editing, else the values of a
  // new account) or writes them into the edited record.
  void valeurs(bool toGadgets);
  // Keeps the header lines of more than two bytes in the editor and
  // answers whether each is a 7-bit header line.
  bool verifie_optional_headers();

  ParlecMailAccountData* record = nullptr;
  int32 edit = 0;
  int32 position = -1;

  QVControl* root;
  QVTabGroup* tabs;
  QVControl* pages[7];
  ParlecLabeledString* account_name;
  ParlecButton *cancel, *ok;
  // Identity.
  ParlecLabeledString *name, *organization, *email, *reply_to, *login, *password;
  // Servers.
  ParlecCycle* type_choice;
  QVControl *pop3_server_row, *pop3_port_row, *imap_server_row, *imap_port_row;
  QVString *pop3_server, *imap_server, *smtp_server;
  QVSpinBox *pop3_port, *imap_port, *smtp_port;
  // POP3 options.
  ParlecRadioItem *leave, *delete_each, *delete_all;
  ParlecCheckBox *remove_after, *remove_perm;
  QVSpinBox* days;
  ParlecButton* retrieve_all;
  ParlecCycle* authentication;
  ParlecCheckBox *limit_box, *size_box, *dont_mark;
  QVSpinBox *limit_number, *size_number;
  // IMAP options.
  ParlecLabeledString* imap_root;
  // SMTP options.
  ParlecRadioItem *smtp_none, *smtp_pop3, *smtp_own;
  ParlecLabeledString *smtp_login, *smtp_password;
  ParlecCheckBox* esmtp;
  ParlecLabeledString* smtp_domain;
  // Advanced.
  QVSpinBox* timeout;
  ParlecLabeledString* default_domain;
  AccountHeaderEditor* headers;
  // Signature.
  ParlecCycle* signature;
  ParlecCheckBox *sign_new, *sign_replies;

private:
  void OfferTypes();
  void RetrieveRule();
  void SmtpRule(bool own);
  void RetrieveAll();
  void Accept();
};

#endif
