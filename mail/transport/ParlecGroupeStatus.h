// The connection status bar of the main window: a row for POP3, one for
// SMTP and a hidden one for NNTP, each with a Stop symbol, a status text,
// the account in work and a progress bar. Building it starts the status,
// filters, incoming-mail and connection loopers; destroying it ends them.
// ParlecGroupeNNTPStatus is the small bar of a news article's window,
// changed by direct calls from the thread that downloads the article.
#ifndef PARLEC_GROUPE_STATUS_H
#define PARLEC_GROUPE_STATUS_H

#include "QVControl.h"

class BLooper;
class ParlecLabel;
class ParlecStatusText;
class QVProgressBarSmall;
class QVSymbol;

class ParlecGroupeStatus : public QVControl {
public:
  ParlecGroupeStatus();
  ~ParlecGroupeStatus() override;

  void MessageReceived(BMessage* message) override;

  QVProgressBarSmall *progress_pop3, *progress_smtp, *progress_nntp;
  ParlecStatusText *text_pop3, *text_smtp, *text_nntp;
  ParlecLabel *account_pop3, *account_smtp, *account_nntp;
  QVSymbol *stop_pop3, *stop_smtp, *stop_nntp;
  // The NNTP row, hidden.
  QVControl* row_nntp;
};

// Makes the filters looper the status bar starts, which takes 'mare' for
// every received and sent message: the program sets it at its start to the
// filters engine; unset, the bar tells the missing service and makes none.
extern BLooper* (*make_filters_looper)();

class ParlecGroupeNNTPStatus : public QVControl {
public:
  ParlecGroupeNNTPStatus();
  ~ParlecGroupeNNTPStatus() override;

  QVProgressBarSmall* progress;
  ParlecStatusText* text;
  QVSymbol* stop;
};

// The news bar, from the thread that downloads an article.
void g_status_nntp(ParlecGroupeNNTPStatus* bar, const char* text);
void g_status_account_nntp(ParlecGroupeNNTPStatus* bar, const char* text);
void g_reset_status_nntp(ParlecGroupeNNTPStatus* bar, int32 n);
void g_update_status_nntp(ParlecGroupeNNTPStatus* bar, int32 n);

#endif
