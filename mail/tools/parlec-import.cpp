// parlec-import: imports a mailbox of another mailer into a mail folder of a
// virtual root and finishes each message as a fetched message is finished
// (parsed, named after its subject, status 1, a summary record), then writes
// the folder's summary file.
//
//   parlec-import [--format N] [--threads FILE] ROOT MAILBOX FOLDER
//
// ROOT is a real directory used as the virtual root (made when missing);
// the messages go to ROOT/boot/home/mail/FOLDER. Formats: 0 Eudora for
// MacOS, 1 Eudora for Windows, 2 Netscape Navigator, 3 Netscape
// Communicator, 4 Mail & News, 5 Outlook Express, 6 Unix mbox (the
// default), 7 Pegasus. Prints the count and the rate in messages per second.
// With --threads, the folder is then threaded and FILE gets one line per
// message in display order: its level, a tab, its Message-ID, a tab, the
// Message-ID of the message above it one level up (empty for a thread
// start).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AttributeBatch.h"
#include "Entry.h"
#include "FolderData.h"
#include "MailImportExportList.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecThreadList.h"
#include "PathMapping.h"

namespace {

// Finishing a fresh message reports, on standard output, the cache
// attribute it does not have yet and the summary record it is about to
// get: states of every new message, not errors. The tool keeps those lines
// out of its output while it finishes the messages and reports missing
// records itself.
class QuietStandardOutput {
public:
  QuietStandardOutput()
  {
    fflush(stdout);
    fSaved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fSaved >= 0 && null >= 0)
      dup2(null, STDOUT_FILENO);
    if (null >= 0)
      close(null);
  }
  ~QuietStandardOutput()
  {
    fflush(stdout);
    if (fSaved >= 0) {
      dup2(fSaved, STDOUT_FILENO);
      close(fSaved);
    }
  }
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
  int fSaved;
};

void WriteThreads(FolderData* folder, const char* file)
{
  ParlecThreadList source;
  for (int32 i = 0; i < folder->CountItems(); i++)
    source.AddItem(static_cast<ParlecLeveledListItem*>(new ParlecThreadListItem(nullptr, folder->Record(i), 0, 0)));
  ParlecThreadList threaded;
  source.thread_liste(&threaded);
  FILE* out = fopen(file, "w");
  if (out == nullptr)
    return;
  std::vector<const char*> above;
  for (int32 i = 0; i < threaded.CountItems(); i++) {
    ParlecThreadListItem* item = threaded.Thread(i);
    above.resize((size_t)item->level + 1);
    above[(size_t)item->level] = item->cache->message_id.Text();
    fprintf(out, "%ld\t%s\t%s\n", (long)item->level, item->cache->message_id.Text(),
            item->level > 0 ? above[(size_t)item->level - 1] : "");
  }
  fclose(out);
}

}  // namespace

int main(int argc, char** argv)
{
  int32 format = 6;
  const char* threads = nullptr;
  int first = 1;
  while (argc - first > 3) {
    if (strcmp(argv[first], "--format") == 0)
      format = atoi(argv[first + 1]);
    else if (strcmp(argv[first], "--threads") == 0)
      threads = argv[first + 1];
    else
      break;
    first += 2;
  }
  if (argc - first != 3) {
    fprintf(stderr, "usage: parlec-import [--format N] ROOT MAILBOX FOLDER\n");
    return 2;
  }
  std::filesystem::path root = std::filesystem::absolute(argv[first]);
  std::filesystem::path mailbox = std::filesystem::absolute(argv[first + 1]);
  std::string folder = argv[first + 2];
  std::filesystem::create_directories(root / "boot/home/mail" / folder);
  std::filesystem::create_directories(root / "boot/home/import");
  // The mailbox is reached from inside the root through a link.
  std::filesystem::path link = root / "boot/home/import/mailbox";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(mailbox, link);
  PathMapping::SetRootForTesting(root.c_str());

  auto start = std::chrono::steady_clock::now();
  MailImportExportList::show_alerts = false;
  MailImportExportList imported;
  entry_ref ref;
  if (BEntry("/boot/home/import/mailbox").GetRef(&ref) != B_OK ||
      !imported.import_format(format, &ref, folder.c_str())) {
    fprintf(stderr, "parlec-import: nothing imported\n");
    return 1;
  }
  liste_hierarchique = new ParlecHierarchieList;
  FolderData* target = liste_hierarchique->ajouter(folder.c_str(), 0);
  {
    QuietStandardOutput quiet;
    for (int32 i = 0; i < imported.CountItems(); i++) {
      // The attributes of one message file go in one transaction.
      AttributeBatch batch;
      entry_ref location = parlec_finish_message(imported.Ref(i), -1, target);
      if (format == 0) {
        ParlecMail message(&location);
        message.preload_cache(nullptr);
        parlec_mark_mac_roman(&message);
      }
    }
  }
  if (target->CountItems() != imported.CountItems())
    fprintf(stderr, "parlec-import: %ld of %ld messages have no summary record\n",
            (long)(imported.CountItems() - target->CountItems()), (long)imported.CountItems());
  target->sauve_cache(true);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("imported %ld messages in %.2f s: %.0f messages/s\n", (long)imported.CountItems(), seconds,
         imported.CountItems() / (seconds > 0 ? seconds : 1));
  int32 fresh = 0;
  for (int32 i = 0; i < target->CountItems(); i++)
    fresh += target->Record(i)->status == 1 ? 1 : 0;
  printf("summary records %ld, new %ld\n", (long)target->CountItems(), (long)fresh);
  if (threads != nullptr)
    WriteThreads(target, threads);
  delete liste_hierarchique;
  liste_hierarchique = nullptr;
  PathMapping::SetRootForTesting(nullptr);
  std::filesystem::remove(link);
  return 0;
}
