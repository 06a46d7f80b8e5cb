// The maintenance steps of start-up: list files of the 1.0 form rewritten
// in the current form, messages whose download was cut off given back the
// status New, and the support contact written on the very first start.
#include "ParlecMaintenance.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Node.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecApp.h"
#include "ParlecMail.h"
#include "ParlecMessageOpeners.h"
#include "Path.h"
#include "Preferences.h"
#include "PathMapping.h"
#include "Query.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"

const char* parlec_support_address = "support@example.com";

namespace {

// An empty file counts as a successful read and leaves the vector empty, so the caller has to
// judge the length itself. A short read is a failure, though the vector then already has the full
// size.
bool ReadAll(BFile* file, std::vector<char>* bytes)
{
  off_t size = 0;
  if (file->GetSize(&size) != B_OK || size < 0)
    return false;
  bytes->resize(size_t(size));
  return size == 0 || file->ReadAt(0, bytes->data(), size_t(size)) == ssize_t(size);
}

// The permissions are set through the host's chmod, which needs the real path, so the mail
// program's own path is mapped first.
void Restrict(const std::string& path)
{
  std::string real;
  if (PathMapping::ToReal(path.c_str(), &real) == B_OK)
    chmod(real.c_str(), 0600);
}

}  // namespace

// Answers 1 when the file was rewritten, 0 when it is absent or already in the current form, and
// -1 on failure, which is also logged. A second run over a converted file finds the flattened
// header at its start and answers 0, so the call can be repeated at each start.
int32 convert_format(const char* folder, const char* file, const char* signature, uint32 tag,
                     const char* signature_key, const char* count_key, bool secret)
{
  const std::string path = std::string(folder) + "/" + file;
  BEntry entry(path.c_str());
  if (!entry.Exists())
    return 0;
  std::vector<char> old;
  {
    // The inner block closes the input before the file is renamed further down; from here on the
    // work is done on the copy in memory.
    BFile in(path.c_str(), B_READ_ONLY);
    if (in.InitCheck() != B_OK || !ReadAll(&in, &old)) {
      add_syslog("ParlecApp::convert_format : i/o errors\n");
      return -1;
    }
  }
  // A file that starts with one whole flattened message is current.
  BMessage probe;
  BMemoryIO stream(old.data(), old.size());
  if (!old.empty() && probe.Unflatten(&stream) == B_OK)
    return 0;

  // The old form is the signature with its terminating zero, a four-byte count, then the records.
  // For "PARLEC1.0F1-A" the head is 13 + 1 = 14 bytes, the count sits at offsets 14 to 17 and the
  // records start at 18, so anything shorter than 18 bytes, an empty file included, is refused.
  const size_t head = std::strlen(signature) + 1;
  if (old.size() < head + 4) {
    add_syslog("ParlecApp::convert_format : i/o errors\n");
    return -1;
  }
  int32 count = 0;
  // Copied rather than read through a pointer, since the offset after the signature need not be a
  // multiple of four.
  std::memcpy(&count, old.data() + head, 4);
  if (count < 0)
    count = int32(__builtin_bswap32(uint32(count)));
  BMessage header(tag);
  header.AddString(signature_key, signature);
  header.AddInt32(count_key, count);
  ssize_t flat_size = header.FlattenedSize();
  // A negative size is an error code; taken as 0 here, it cannot turn into a huge allocation
  // before the test below rejects it.
  std::vector<char> flat(size_t(flat_size > 0 ? flat_size : 0));
  if (flat_size <= 0 || header.Flatten(flat.data(), flat_size) != B_OK) {
    add_syslog("ParlecApp::convert_format : i/o errors\n");
    return -1;
  }

  // The new form is written whole under a name of its own first; only then
  // does the old file step aside as ".old_format" and the new one take its
  // name, so that a failure at any point leaves a readable file.
  const std::string temporary = path + ".converting";
  const std::string kept = path + ".old_format";
  // The records are carried over byte for byte; only the signature and count in front of them are
  // replaced by the flattened header. This is 0 for a list without records.
  const size_t rest = old.size() - head - 4;
  bool written = false;
  {
    BFile out(temporary.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    if (out.InitCheck() == B_OK) {
      // Done while the new file is still empty, so that account data is not written under the
      // default permissions.
      if (secret)
        Restrict(temporary);
      // The sync belongs to the success condition: the old file must not be moved aside until the
      // new bytes have been flushed.
      written = out.Write(flat.data(), flat.size()) == ssize_t(flat.size()) &&
                (rest == 0 || out.Write(old.data() + head + 4, rest) == ssize_t(rest)) &&
                out.Sync() == B_OK;
    }
  }
  if (written) {
    BEntry original(path.c_str());
    // The true lets the rename replace an ".old_format" file left by an earlier conversion.
    written = original.Rename(kept.c_str(), true) == B_OK;
    if (written) {
      BEntry fresh(temporary.c_str());
      written = fresh.Rename(path.c_str(), true) == B_OK;
      if (!written) {
        // The original goes back to its name.
        BEntry back(kept.c_str());
        back.Rename(path.c_str(), true);
      }
    }
  }
  if (!written) {
    BEntry(temporary.c_str()).Remove();
    add_syslog("ParlecApp::convert_format : i/o errors\n");
    return -1;
  }
  // The kept original holds the same account data as the new file, so it gets the same owner-only
  // access.
  if (secret)
    Restrict(kept);
  return 1;
}

// The four files are converted independently: a failure in one is logged and does not stop the
// next. Only the accounts file is marked secret.
void conversion_ancien_format()
{
  const char* settings = "/boot/home/config/settings/Vandoral/Parlec";
  convert_format(settings, "ParlecMultiAccounts", "PARLEC1.0F1-A", 'ACCE', "ACCE:signature",
                 "ACCE:nb", true);
  convert_format(settings, "ParlecSignatures", "PARLEC1.0F1-S", 'SIGE', "SIGE:signature",
                 "SIGE:nb", false);
  convert_format(settings, "ParlecFilters", "PARLEC1.0F1-F", 'FILE', "FILE:signature", "FILE:nb",
                 false);
  convert_format("/boot/home/config/etc/Vandoral/Parlec/ParlecBox", "ParlecDataBase",
                 "PARLEC1.0F1-B", 'MAIE', "MAIE:signature", "MAIE:nb", false);
}

// Answers how many messages were given the status back; 0 also stands for a missing boot volume or
// a failed query.
int32 gestion_message_perdus()
{
  BVolumeRoster roster;
  BVolume volume;
  if (roster.GetBootVolume(&volume) != B_OK)
    return 0;
  BQuery query;
  query.SetVolume(&volume);
  // The predicate is pushed in postfix order, each comparison as attribute, value, operator, with
  // the B_AND joining the two last.
  query.PushAttr("MAIL:status");
  query.PushString("no finished", true);
  query.PushOp(B_EQ);
  query.PushAttr("BEOS:TYPE");
  query.PushString("text/x-email");
  query.PushOp(B_EQ);
  query.PushOp(B_AND);
  if (query.Fetch() != B_OK)
    return 0;
  int32 repaired = 0;
  entry_ref ref;
  while (query.GetNextRef(&ref) == B_OK) {
    BPath path(&ref);
    // The query covers the whole boot volume, so matches outside the mail folder are dropped here.
    // The 16 characters include the final slash, which keeps a sibling such as
    // "/boot/home/mailbox" from matching.
    if (path.Path() == nullptr || std::strncmp(path.Path(), "/boot/home/mail/", 16) != 0)
      continue;
    ParlecMail mail(&ref);
    if (mail.erreur() != B_OK)
      continue;
    mail.set_status(int32(1));  // the status the text "New" stands for
    repaired++;
  }
  return repaired;
}

bool premiere_fois_contact(entry_ref* ref)
{
  // The people folder itself is the main address book.
  BDirectory people("/boot/home/people");
  if (people.InitCheck() != B_OK)
    return false;
  BFile file;
  // With true the creation fails when the contact already exists, so an entry the user has edited
  // is left as it is and the function answers false.
  if (people.CreateFile("Vandoral Technical Support", &file, true) != B_OK)
    return false;
  // The contact lives entirely in attributes and the file itself stays empty. The + 1 stores the
  // terminating zero with the text.
  auto text = [&file](const char* name, const char* value) {
    file.WriteAttr(name, B_STRING_TYPE, 0, value, std::strlen(value) + 1);
  };
  text("BEOS:TYPE", "application/x-person");
  text("META:name", "Technical Support");
  // The address is a preference ("support address"); its default is a
  // placeholder at a reserved example domain.
  const char* address = preferences != nullptr && preferences->support_address.Text() != nullptr &&
                                preferences->support_address.Text()[0] != '\0'
                            ? preferences->support_address.Text()
                            : parlec_support_address;
  text("META:email", address);
  text("META:comments", "Vandoral Technical Support");
  BEntry entry(&people, "Vandoral Technical Support");
  return entry.GetRef(ref) == B_OK;
}

void ParlecApp::conversion_ancien_format()
{
  ::conversion_ancien_format();
}

// The count of repaired messages is dropped. The leading :: picks the free function; without it
// the method would call itself.
void ParlecApp::gestion_message_perdus()
{
  ::gestion_message_perdus();
}

// Removes and rewrites an attribute with its own type and value, because a BFS index only takes in
// files whose attribute is written after the index was created. Files without the attribute are
// skipped.
void ParlecApp::reindex(BDirectory* folder, const char* attribute)
{
  if (folder == nullptr || attribute == nullptr || folder->InitCheck() != B_OK)
    return;
  BEntry entry;
  while (folder->GetNextEntry(&entry, false) == B_OK) {
    if (entry.IsFile()) {
      BNode node(&entry);
      attr_info info;
      if (node.InitCheck() != B_OK || node.GetAttrInfo(attribute, &info) != B_OK || info.size < 0)
        continue;
      std::vector<char> value(size_t(info.size));
      // The value must be in memory in full before the attribute is removed, since that copy is
      // then the only one; a partial read leaves the file untouched.
      if (node.ReadAttr(attribute, info.type, 0, value.data(), size_t(info.size)) != ssize_t(info.size))
        continue;
      node.RemoveAttr(attribute);
      node.WriteAttr(attribute, info.type, 0, value.data(), size_t(info.size));
    } else if (entry.IsDirectory()) {
      // Sub-folders are walked; links are neither followed nor entered, so
      // that the walk stays inside the folder and ends.
      BDirectory inner(&entry);
      reindex(&inner, attribute);
    }
  }
}

void ParlecApp::reindex_news()
{
  BEntry news("/boot/home/news");
  if (!news.Exists())
    return;
  BDirectory first(&news);
  reindex(&first, "NEWS:number");
  // A second directory object is needed because the first walk has read its own to the end.
  BDirectory second(&news);
  reindex(&second, "NEWS:newsgroup");
}

// Each call appends one value to each of the seven fields, and values with the same index describe
// one column: after three calls, index 2 of "attr:name" and of "attr:width" belong to the third.
// Adding to one field alone would shift the later columns against each other.
void AddTrackerEntry(BMessage* info, const char* name, const char* public_name, int32 type,
                     bool viewable, bool editable, int32 width, int32 alignment)
{
  if (info == nullptr)
    return;
  info->AddString("attr:name", name);
  info->AddString("attr:public_name", public_name);
  info->AddInt32("attr:type", type);
  info->AddBool("attr:viewable", viewable);
  info->AddBool("attr:editable", editable);
  info->AddInt32("attr:width", width);
  info->AddInt32("attr:alignment", alignment);
}
