// The enriched and HTML text parts of a message: which part they are, and an
// HTML part written as a file for a browser with the pictures it links by
// "cid:" extracted beside it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Messenger.h"
#include "ParlecMail.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "PathMapping.h"
#include "Roster.h"

namespace {

// Keeps the sender's HTML from running scripts or reaching out when a
// browser shows it from a local file.
const char kPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'none'; "
    "object-src 'none'; frame-src 'none'; form-action 'none'\">\n";

}  // namespace

namespace {

int32 FindTextPart(ParlecMail* mail, const char* type)
{
  int32 count = mail->compte_content_bloc();
  BMessage* cache = mail->get_structure_pt();
  if (cache == nullptr)
    return -1;
  for (int32 i = 0; i < count; i++) {
    ParlecMailBloc bloc;
    bloc.setup_bloc(cache, i);
    if (bloc.kind == kParlecTextBloc && strcasestr(bloc.content_type.Text(), type) != nullptr)
      return i;
  }
  return -1;
}

}  // namespace

int32 ParlecMail::is_enriched_text() { return FindTextPart(this, "text/enriched"); }

int32 ParlecMail::is_html() { return FindTextPart(this, "text/html"); }

bool ParlecMail::WriteHtml(int32 index, const char* base, bool whole, const char* caller,
                           BPath* path, uint32* charset)
{
  *charset = 0xFFFFFFFFu;
  String text;
  if (!get_content_bloc(index, &text, charset, true)) {
    printf("ParlecMail::%s : error loading HTML : %ld\n", caller, (long)index);
    return false;
  }
  std::string html(text.Text(), text.Length());
  for (size_t at = 0; at + 4 <= html.size(); at++) {
    if (strncasecmp(html.c_str() + at, "cid:", 4) == 0) {
      html[at + 3] = '_';
      printf("i_cid = %ld\n", (long)at);
    }
  }
  if (!whole && !html.empty())
    html.pop_back();
  std::string folder, file;
  if (!parlec_private_temp_folder(&folder) || !parlec_create_exclusive(folder, base, &file))
    return false;
  // The policy goes into the page's head (a browser reads it nowhere
  // else), or before everything when the page has none.
  std::string page = html;
  size_t head = std::string::npos;
  for (size_t at = 0; at + 5 <= page.size() && head == std::string::npos; at++)
    if (strncasecmp(page.c_str() + at, "<head", 5) == 0 &&
        (at + 5 == page.size() || page[at + 5] == '>' || isspace((unsigned char)page[at + 5])))
      head = page.find('>', at);
  if (head != std::string::npos)
    page.insert(head + 1, kPolicy);
  else
    page.insert(0, kPolicy);
  BFile out(file.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
  if (out.InitCheck() != B_OK || out.Write(page.data(), page.size()) != (ssize_t)page.size()) {
    BEntry(file.c_str()).Remove();
    return false;
  }
  // The pictures the page links by "cid_<id>", beside it.
  int32 count = compte_mail_enclosures();
  entry_ref folder_ref;
  BEntry(folder.c_str()).GetRef(&folder_ref);
  for (int32 k = 0; k < count; k++) {
    ParlecMailBloc bloc;
    if (!FindAttachedPart(k, &bloc) || bloc.content_id.Length() == 0)
      continue;
    std::string name = std::string("cid_") + bloc.content_id.Text();
    // A picture of the same name from an earlier page is replaced by this
    // message's own: only files of the private folder are touched.
    String clean = candidate_name(name.c_str(), 1);
    BEntry(((folder + "/") + clean.Text()).c_str()).Remove();
    String extracted;
    if (!extract_mail_enclosures(&folder_ref, name.c_str(), &extracted, k))
      printf("Error when extracting the enclosure : %ld...\n", (long)k);
  }
  path->SetTo(file.c_str());
  return true;
}

bool ParlecMail::export_as_html(int32 index, entry_ref* file, uint32* charset)
{
  BPath path;
  if (!WriteHtml(index, kParlecExportPage, false, "export_as_html", &path, charset))
    return false;
  BEntry entry(path.Path());
  return entry.GetRef(file) == B_OK;
}

bool ParlecMail::view_as_html(int32 index)
{
  BPath path;
  uint32 charset;
  if (!WriteHtml(index, kParlecViewPage, true, "view_as_html", &path, &charset))
    return false;
  std::string address = "file://" + PathMapping::ToReal(path.Path());
  const char* args[] = {address.c_str()};
  be_roster->Launch("text/html", 1, args);
  return true;
}
