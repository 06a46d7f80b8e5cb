// The batch changes of a message list, in a thread of their own.
#include "ParlecMultiListThread.h"

#include <stdio.h>

#include "Message.h"
#include "MailList.h"
#include "ParlecArchive.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"

namespace {

// Maps the batch codes of a message list to kinds of change and runs them one after another in a
// background thread. A code passes through KindOf, which decides whether it is accepted, what the
// thread is called and which case of RunJob handles it. `execute` puts a job in the queue and
// starts a thread when none is alive; Run takes jobs out until the queue is empty or cancelled,
// and RunJob changes the messages and collects the notice. The queue, the handle of the last
// thread and the alive flag are shared under fLock, which is not held while a job runs.
enum class Kind { kNone, kStatus, kServer, kLabel, kAccount, kPriority, kMove, kCopy };

// A code is four characters with the last one in the low byte, so masking that byte leaves the
// family and `last` the value chosen in it. A code that fits no family gives kNone, which makes
// execute drop it.
Kind KindOf(uint32 code)
{
  const uint32 prefix = code & 0xffffff00u;
  const char last = char(code & 0xff);
  if (prefix == ('sta0' & 0xffffff00u)) {
    // RunJob computes the status from this character, so adding one here also allows a new status
    // value. '4' and '5' are left out, which keeps statuses 5 and 6 from being set by a batch.
    switch (last) {
      case '0': case '1': case '2': case '3': case '6': case ':': case ';': case '<':
        return Kind::kStatus;
      default: return Kind::kNone;
    }
  }
  if (prefix == ('css0' & 0xffffff00u) && last >= '0' && last <= '3')
    return Kind::kServer;
  if (prefix == ('lab0' & 0xffffff00u) && last >= '0' && last <= '9')
    return Kind::kLabel;
  if (code == 'chac')
    return Kind::kAccount;
  // 'prip' and 'prim' share the prefix of 'pri0' but end in a letter, so the digit range misses
  // them and they are compared whole.
  if ((prefix == ('pri0' & 0xffffff00u) && last >= '0' && last <= '4') || code == 'prip' ||
      code == 'prim')
    return Kind::kPriority;
  if (code == 'fiai' || code == 'dmai')
    return Kind::kMove;
  if (code == 'coai')
    return Kind::kCopy;
  return Kind::kNone;
}

// The "index_maj" of a batch's notice, 0 for none.
int32 RefreshKind(Kind kind)
{
  switch (kind) {
    case Kind::kStatus: return 1;
    case Kind::kLabel: return 2;
    case Kind::kPriority: return 3;
    case Kind::kAccount: return 4;
    default: return 0;
  }
}

// The two fields grow together: the entry at one position of "etat" belongs to the ref at the same
// position of "refs".
void Changed(BMessage* notice, const entry_ref& ref)
{
  notice->AddRef("refs", &ref);
  notice->AddInt32("etat", 0);
}

}  // namespace

ParlecMultiListThread::ParlecMultiListThread(ParlecMultiList* list) : liste(list) {}

ParlecMultiListThread::~ParlecMultiListThread()
{
  thread_id last;
  {
    // The lock is let go before the wait below, because Run needs it to see the cancellation and
    // end.
    std::lock_guard<std::mutex> hold(fLock);
    fQueue.clear();
    fCancel = true;
    last = thread;
  }
  // The batch thread never reads the list and posts its notice without
  // waiting for a window, so it ends soon once cancelled.
  if (last >= 0) {
    status_t result;
    wait_for_thread(last, &result);
  }
}

const char* ParlecMultiListThread::function_name(uint32 code)
{
  switch (KindOf(code)) {
    case Kind::kStatus: return "thread_execute_change_status";
    case Kind::kServer: return "thread_execute_change_server_status";
    case Kind::kLabel: return "thread_execute_change_label";
    case Kind::kAccount: return "thread_execute_change_account";
    case Kind::kPriority: return "thread_execute_change_priority";
    case Kind::kMove: return "thread_execute_move_mail";
    case Kind::kCopy: return "thread_execute_copy_mail";
    default: return nullptr;
  }
}

void ParlecMultiListThread::execute(uint32 code, const char* text)
{
  // Tested before the selection is read, so that an unknown code costs no snapshot. Without a list
  // the job is queued with no messages.
  if (function_name(code) == nullptr) {
    return;
  }
  execute(code, text, liste != nullptr ? liste->batch_refs() : std::vector<entry_ref>());
}

// The push and the fThreadAlive test happen under one lock, as do Run's empty test and its
// clearing of the flag. So either the live thread still finds this job, or it has given up and
// this call starts a new one; no job is left in the queue without a thread.
void ParlecMultiListThread::execute(uint32 what, const char* text, std::vector<entry_ref> refs)
{
  const char* name = function_name(what);
  if (name == nullptr) {
    return;
  }
  thread_id previous = -1;
  {
    std::lock_guard<std::mutex> hold(fLock);
    code = what;
    argument = text != nullptr ? text : "";
    fQueue.push_back(Job{what, text != nullptr ? text : "", std::move(refs)});
    running = true;
    if (fThreadAlive)
      return;
    previous = thread;
    fThreadAlive = true;
  }
  // The thread of the previous batch has said it ends; it is joined before
  // the next one starts, so that at most one is ever left to join.
  if (previous >= 0) {
    status_t result;
    wait_for_thread(previous, &result);
  }
  // A spawned thread stays suspended until resume_thread, so its id is stored in `thread` before
  // Run can begin.
  thread_id started = spawn_thread(thread_execute, name, 10, this);
  {
    std::lock_guard<std::mutex> hold(fLock);
    thread = started;
  }
  // With no thread to run them the queued jobs are dropped, and `running` is cleared so that
  // wait_idle returns. The negative id stored above tells later joins that there is nothing to
  // wait for.
  if (started < 0) {
    std::lock_guard<std::mutex> hold(fLock);
    fQueue.clear();
    fThreadAlive = false;
    running = false;
    fIdle.notify_all();
    return;
  }
  resume_thread(started);
}

// Must not be called from the batch thread: `running` is cleared by Run only between jobs, so the
// wait would not end.
void ParlecMultiListThread::wait_idle()
{
  std::unique_lock<std::mutex> hold(fLock);
  fIdle.wait(hold, [this] { return !running.load(); });
}

int32 ParlecMultiListThread::thread_execute(void* data)
{
  static_cast<ParlecMultiListThread*>(data)->Run();
  return 0;
}

void ParlecMultiListThread::Run()
{
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> hold(fLock);
      if (fQueue.empty() || fCancel) {
        fQueue.clear();
        fThreadAlive = false;
        running = false;
        fIdle.notify_all();
        return;
      }
      // The job is moved out so that it runs without the lock, and execute can queue more
      // meanwhile.
      job = std::move(fQueue.front());
      fQueue.pop_front();
    }
    RunJob(job);
  }
}

void ParlecMultiListThread::RunJob(const Job& job)
{
  const Kind kind = KindOf(job.code);
  const char digit = char(job.code & 0xff);
  BMessage notice('marc');
  // A server status change touches the records of liste_mails, not the message files, so there is
  // nothing to report to the windows.
  bool with_notice = kind != Kind::kServer;
  if (RefreshKind(kind) != 0)
    notice.AddInt32("index_maj", RefreshKind(kind));

  std::string destination = job.argument;
  // A deletion is a move with a fixed destination; any argument of the job is ignored.
  if (job.code == 'dmai')
    destination = "Deleted Mail";

  const int32 total = int32(job.refs.size());
  init_progress(function_name(job.code), total, true, false);
  bool database_changed = false;
  int32 done = 0;
  for (const entry_ref& ref : job.refs) {
    // Stopping takes effect between messages. What was already changed is still saved and reported
    // after the loop.
    if (check_stop_progress() || fCancel)
      break;
    switch (kind) {
      case Kind::kStatus: {
        ParlecMail mail(&ref);
        int32 status = 0;
        mail.get_status(&status);
        // The characters after '9' simply count on: '0' gives 1, '3' gives 4, '6' gives 7 and '<'
        // gives 13.
        const int32 wanted = digit - '0' + 1;
        if (mail.erreur() == B_OK && status != wanted) {
          mail.set_status(wanted);
          Changed(&notice, ref);
        }
        break;
      }
      case Kind::kLabel: {
        ParlecMail mail(&ref);
        int8 label = 0;
        mail.get_label(&label);
        const int8 wanted = int8(digit - '0');
        if (mail.erreur() == B_OK && label != wanted) {
          mail.set_label(wanted);
          Changed(&notice, ref);
        }
        break;
      }
      case Kind::kAccount: {
        ParlecMail mail(&ref);
        String account;
        mail.get_account(&account);
        if (mail.erreur() == B_OK && !(account == job.argument.c_str())) {
          mail.set_account(job.argument.c_str());
          Changed(&notice, ref);
        }
        break;
      }
      case Kind::kPriority: {
        ParlecMail mail(&ref);
        int8 priority = 2;
        mail.get_priority(&priority);
        int8 wanted = priority;
        // One step down or up within 0 to 4: 'prip' turns 3 into 2, 'prim' turns 3 into 4. At the
        // end of the range `wanted` stays equal to `priority`, so the message is neither written
        // nor reported.
        if (job.code == 'prip') {
          if (priority - 1 >= 0)
            wanted = int8(priority - 1);
        } else if (job.code == 'prim') {
          if (priority + 1 <= 4)
            wanted = int8(priority + 1);
        } else {
          wanted = int8(digit - '0');
        }
        if (mail.erreur() == B_OK && wanted != priority) {
          mail.set_priority(wanted);
          Changed(&notice, ref);
        }
        break;
      }
      case Kind::kServer: {
        if (liste_mails == nullptr)
          break;
        ParlecMail mail(&ref);
        String uidl, id, account;
        mail.get_UIDL(&uidl);
        mail.get_message_id(&id);
        mail.get_account(&account);
        // UIDLs are given per server: a record is looked for under the
        // message's own account, under any account only when it has none.
        const bool any = account.Length() == 0;
        const char* owner = any ? "rien" : account.Text();
        long index = -1;
        bool found = false;
        // The message id is used only when the message has no UIDL; a UIDL that is not found does
        // not fall back to it.
        if (uidl.Length() > 0)
          found = liste_mails->recherche_uidl(uidl.Text(), owner, &index, any);
        else if (id.Length() > 0)
          found = liste_mails->recherche_id(id.Text(), owner, &index, any);
        if (found && index >= 0) {
          MailsData* record = liste_mails->retourne(index);
          if (record != nullptr) {
            record->dele = int8(digit - '0');
            database_changed = true;
          }
        }
        break;
      }
      case Kind::kMove: {
        // The archive gets the notice to add to, and the ref it returns is owned here and must be
        // deleted.
        entry_ref* moved =
            archiveur.archive_vers(ref, destination.c_str(), true, false, &notice, false, false);
        delete moved;
        break;
      }
      case Kind::kCopy: {
        entry_ref* copied =
            archiveur.copie_vers(ref, destination.c_str(), true, false, &notice, false, false);
        delete copied;
        break;
      }
      case Kind::kNone: break;
    }
    update_progress(done);
    done++;
  }
  // The records are changed in memory during the loop and the list is saved once for the whole
  // batch.
  if (database_changed)
    liste_mails->sauve_liste(true);
  // The empty test matters for moves and copies; the other reported kinds have put "index_maj" in
  // the notice from the start.
  if (with_notice && !notice.IsEmpty())
    maj_fenetre_mail_rapport(&notice);
  close_progress();
}
