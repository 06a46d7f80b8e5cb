// The news account editor: one window per use, in which the user makes a
// new news account ('adan') or edits one ('moan', sent by the news server
// list): identity, NNTP server and port, login, download limit, time-out,
// extra header lines and signature. OK checks the input, changes the
// account list in memory and keeps the news server entry's name in step;
// the news accounts file is written when the application ends. Cancel and
// the close box keep nothing.
#ifndef PARLEC_SAISIE_NEWS_ACCOUNT_WINDOW_H
#define PARLEC_SAISIE_NEWS_ACCOUNT_WINDOW_H

#include "QVWindow.h"

class AccountHeaderEditor;
class ParlecButton;
class ParlecCheckBox;
class ParlecCycle;
class ParlecLabeledString;
class ParlecNewsAccountData;
class ParlecRadioItem;
class QVControl;
class QVSpinBox;
class QVString;
class QVTabGroup;

class ParlecSaisieNewsAccountWindow : public QVWindow {
public:
  ParlecSaisieNewsAccountWindow();
  ~ParlecSaisieNewsAccountWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  void valeurs(bool toGadgets);
  bool verifie_optional_headers();

  ParlecNewsAccountData* record = nullptr;
  int32 edit = 0;
  int32 position = -1;

  QVControl* root;
  QVTabGroup* tabs;
  ParlecLabeledString* account_name;
  ParlecButton *cancel, *ok;
  ParlecLabeledString *name, *organization, *email, *reply_to;
  QVString* server;
  QVSpinBox* port;
  ParlecRadioItem *auth_none, *auth_own;
  ParlecLabeledString *login, *password;
  ParlecCheckBox* limit_box;
  QVSpinBox* limit_number;
  QVSpinBox* timeout;
  AccountHeaderEditor* headers;
  ParlecCycle* signature;
  ParlecCheckBox *sign_new, *sign_replies;

private:
  void LoginRule(bool own);
  void Accept();
};

#endif
