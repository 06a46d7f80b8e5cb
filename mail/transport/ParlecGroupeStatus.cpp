// The connection status bar and the news article's status bar.
#include "ParlecGroupeStatus.h"

#include <stdio.h>

#include "ParlecConnectionsLooper.h"
#include "ParlecMailLooper.h"
#include "ParlecService.h"
#include "ParlecStatusLooper.h"
#include "ParlecWrappers.h"
#include "QVProgressBarSmall.h"
#include "QVSeparator.h"
#include "QVSymbol.h"

// Builds and ends the connection status bar, and changes the small bar of a news window. The
// constructor starts the status looper before anything else, because the Stop symbols of the main
// bar take it as their target; the filters, mail and connection loopers follow, then the three
// rows, whose widgets are kept in public fields. The destructor cuts the looper's link back to the
// bar before it ends the looper. The g_ functions work on a news bar directly and skip a null one.
BLooper* (*make_filters_looper)() = nullptr;

namespace {

// The symbol starts disabled. A null target or a code of 0 leaves that part unset, as for the NNTP
// symbols, which are made with code 0.
QVSymbol* MakeStop(uint32 code, const char* help, BLooper* target)
{
  auto* stop = new QVSymbol(nullptr, 0);
  stop->SetSymbol(QV_SYMBOL_STOP_SMALL);
  stop->SetEnabled(false, false);
  if (target != nullptr)
    stop->SetTarget(target, nullptr);
  if (code != 0)
    stop->SetMessage(code);
  stop->SetAlignment(0);
  stop->SetBubbleHelp(help);
  stop->SetNavigable(true);
  return stop;
}

// One row: the Stop symbol, then the status text and the account over the
// progress bar.
QVControl* MakeRow(QVSymbol* stop, ParlecStatusText** text, ParlecLabel** account,
                   QVProgressBarSmall** progress)
{
  // The widgets that change later are handed back through the out pointers, while the returned row
  // holds them as children.
  auto* row = new ParlecGroup(0);
  row->AddChild(stop, nullptr);
  auto* column = new ParlecGroup(1);
  auto* line = new ParlecGroup(0);
  *text = new ParlecStatusText;
  (*text)->SetBorder(QVRect<int32>(0, 0, 0, 0));
  (*text)->SetFrameType(QV_FRAME_NONE);
  line->AddChild(*text, nullptr);
  *account = new ParlecLabel("", 2);
  (*account)->SetBorder(QVRect<int32>(0, 0, 0, 0));
  (*account)->SetFrameType(QV_FRAME_NONE);
  line->AddChild(*account, nullptr);
  column->AddChild(line, nullptr);
  *progress = new QVProgressBarSmall(nullptr, 0);
  column->AddChild(*progress, nullptr);
  row->AddChild(column, nullptr);
  return row;
}

}  // namespace

ParlecGroupeStatus::ParlecGroupeStatus() : QVControl(nullptr, 0)
{
  SetOrientation(1);
  auto* status = new ParlecStatusLooper;
  status->Run();
  looper_status = status;
  // The filters engine takes every received and sent message in: without
  // it fetched mail would be stored and never listed, so its absence is
  // told at once.
  looper_filtres = make_filters_looper != nullptr ? make_filters_looper() : nullptr;
  // A hook that returns null is reported like an unset one, and the bar is built all the same.
  if (looper_filtres == nullptr)
    parlec_missing_service("make_filters_looper");
  looper_mail = new ParlecMailLooper;
  looper_connection = new ParlecConnectionsLooper;

  stop_pop3 = MakeStop(kStopPop3, "Stop POP3 Connection", status);
  stop_smtp = MakeStop(kStopSmtp, "Stop SMTP Connection", status);
  stop_nntp = MakeStop(0, "Stop NNTP Connection", status);
  AddChild(MakeRow(stop_pop3, &text_pop3, &account_pop3, &progress_pop3), nullptr);
  AddChild(new QVSeparator(nullptr, 0), nullptr);
  AddChild(MakeRow(stop_smtp, &text_smtp, &account_smtp, &progress_smtp), nullptr);
  row_nntp = MakeRow(stop_nntp, &text_nntp, &account_nntp, &progress_nntp);
  AddChild(row_nntp, nullptr);
  text_pop3->SetLabel("idle (POP3)");
  text_smtp->SetLabel("idle (SMTP)");
  text_nntp->SetLabel("idle (NNTP)");
  // The row is built in full before it is hidden, so the NNTP pointers are set like the others.
  row_nntp->Hide(true);
}

ParlecGroupeStatus::~ParlecGroupeStatus()
{
  // The status looper's end takes the filters, incoming-mail and connection
  // loopers with it.
  ParlecStatusLooper* status = looper_status;
  parlec_clear_looper_status(status);
  if (status != nullptr) {
    // BLooper::Quit needs the lock held and ends the object, so no Unlock follows. The back
    // pointer is cleared under the same lock, which keeps the looper's thread from reaching a bar
    // that is going away.
    if (status->Lock()) {
      status->groupe_status = nullptr;
      status->QuitRequested();
      status->Quit();
    }
  }
}

void ParlecGroupeStatus::MessageReceived(BMessage* message)
{
  QVControl::MessageReceived(message);
}

ParlecGroupeNNTPStatus::ParlecGroupeNNTPStatus() : QVControl(nullptr, 0)
{
  stop = MakeStop(0, "Stop NNTP Connection", nullptr);
  AddChild(stop, nullptr);
  progress = new QVProgressBarSmall(nullptr, 0);
  AddChild(progress, nullptr);
  text = new ParlecStatusText;
  text->SetBorder(QVRect<int32>(0, 0, 0, 0));
  text->SetFrameType(QV_FRAME_NONE);
  text->SetLabel("idle (NNTP)");
  AddChild(text, nullptr);
  AddChild(new QVControl(nullptr, 0), nullptr);
}

ParlecGroupeNNTPStatus::~ParlecGroupeNNTPStatus() = default;

void g_status_nntp(ParlecGroupeNNTPStatus* bar, const char* text)
{
  if (bar != nullptr)
    bar->text->SetLabel(text != nullptr ? text : "");
}

// The news bar has no account label, so the account text is dropped.
void g_status_account_nntp(ParlecGroupeNNTPStatus*, const char*) {}

void g_reset_status_nntp(ParlecGroupeNNTPStatus* bar, int32 n)
{
  if (bar == nullptr)
    return;
  bar->progress->SetValue(0);
  // Here n is the full amount, not the amount done.
  bar->progress->SetMaxValue(static_cast<float>(n));
}

void g_update_status_nntp(ParlecGroupeNNTPStatus* bar, int32 n)
{
  if (bar != nullptr)
    bar->progress->Update(static_cast<float>(n));
}
