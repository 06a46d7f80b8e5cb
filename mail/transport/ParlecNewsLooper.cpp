// The article loader looper.
#include "ParlecNewsLooper.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "File.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecMail.h"
#include "ParlecNNTP.h"
#include "ParlecNewsList.h"
#include "ParlecTempFiles.h"
#include "SocketIPS.h"

namespace {

// Fetches the text of one news article per request and puts it into the article's message file.
// MessageReceived turns the row pointer into a server through a replaceable resolver, lets
// charge_article do the work, and reports success or failure to the target looper. charge_article
// opens or revives the server's session, downloads into a temporary file and copies that over the
// message file. The session is shared through the server entry, so its lock is held while it is
// used.
ParlecNewsListItem* ServerItself(void* row)
{
  return static_cast<ParlecNewsListItem*>(row);
}

ParlecNewsRowServer row_server = ServerItself;

// Replaces the message file's content by the file's; on a failed write the
// old content is put back.
bool ReplaceContent(ParlecMail* mail, BFile* fetched)
{
  BFile* file = mail->get_bfile();
  if (file == nullptr)
    return false;
  off_t old_size = 0;
  file->GetSize(&old_size);
  std::vector<char> old(static_cast<size_t>(old_size));
  // The old content must be in memory in full before the file is truncated, or there would be
  // nothing to put back.
  if (!old.empty() && file->ReadAt(0, old.data(), old.size()) != static_cast<ssize_t>(old.size()))
    return false;
  bool written = file->SetSize(0) == B_OK;
  char buffer[64 * 1024];
  off_t position = 0;
  while (written) {
    ssize_t count = fetched->ReadAt(position, buffer, sizeof buffer);
    // A negative count is a read error and leads to the restore below; zero is the normal end of
    // the fetched file.
    if (count < 0)
      written = false;
    if (count <= 0)
      break;
    written = file->WriteAt(position, buffer, static_cast<size_t>(count)) == count;
    position += count;
  }
  if (!written) {
    // Truncating first removes whatever part of the new content was already written.
    file->SetSize(0);
    if (!old.empty())
      file->WriteAt(0, old.data(), old.size());
  }
  return written;
}

}  // namespace

void parlec_set_news_row_server(ParlecNewsRowServer resolver)
{
  row_server = resolver != nullptr ? resolver : ServerItself;
}

ParlecNewsLooper::ParlecNewsLooper(BLooper* target) : BLooper("ParlecNewsLooper", 10, 100), target(target)
{
  Run();
}

void ParlecNewsLooper::safe_quit()
{
  // Quit needs the looper locked and destroys it, so nothing may use the object afterwards.
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

void ParlecNewsLooper::MessageReceived(BMessage* message)
{
  if (message->what != kParlecNewsLoadArticle) {
    BLooper::MessageReceived(message);
    return;
  }
  void* row = nullptr;
  entry_ref ref;
  if (message->FindPointer("pointer_folder", &row) != B_OK || message->FindRef("refs", &ref) != B_OK ||
      row == nullptr)
    return;
  ParlecNewsListItem* server = row_server(row);
  if (server == nullptr)
    return;
  BMessage reply(kParlecNewsArticleLoaded);
  reply.AddRef("refs", &ref);
  // The reply carries the same ref either way, so the receiver can tell which article it concerns;
  // only its what code differs.
  if (!charge_article(server, &ref))
    reply.what = kParlecNewsArticleFailed;
  BMessenger messenger(static_cast<const BHandler*>(nullptr), target);
  if (messenger.IsValid())
    messenger.SendMessage(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

bool ParlecNewsLooper::charge_article(ParlecNewsListItem* server, entry_ref* ref)
{
  ParlecMail mail(ref);
  if (mail.erreur() != B_OK)
    return false;
  if (server->connection == nullptr) {
    auto* session = new ParlecNNTP(server->nom.Text());
    // The session is attached before it connects. If the start fails it stays there, and the next
    // request takes the other branch and tries again.
    server->connection = session;
    std::lock_guard<std::recursive_mutex> hold(session->Lock());
    session->charge_parametres();
    if (!session->start_connection())
      return false;
  } else {
    ParlecNNTP* session = server->connection;
    std::lock_guard<std::recursive_mutex> hold(session->Lock());
    if (session->Socket() == nullptr || session->Socket()->deconnecte()) {
      if (!session->start_connection())
        return false;
    }
  }

  String id;
  mail.get_message_id(&id);
  std::string folder;
  std::string path;
  if (!parlec_private_temp_folder(&folder) || !parlec_create_exclusive(folder, "Parlec_article.tmp", &path)) {
    return false;
  }
  bool loaded;
  {
    // The inner block closes the temporary file and releases the session before the file is
    // removed. The message file is touched only once the whole article has arrived.
    BFile fetched(path.c_str(), B_READ_WRITE);
    ParlecNNTP* session = server->connection;
    std::lock_guard<std::recursive_mutex> hold(session->Lock());
    loaded = fetched.InitCheck() == B_OK && session->article(&fetched, id.Text()) &&
             ReplaceContent(&mail, &fetched);
  }
  BEntry(path.c_str()).Remove();
  if (!loaded)
    return false;
  // The headers and body are parsed again because the file's content has changed; the article is
  // marked as loaded only after that.
  mail.re_parse(true);
  mail.set_content_loaded(1);
  return true;
}
