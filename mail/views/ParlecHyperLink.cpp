/*
 * Splits the text of a link into named fields of a BMessage and later acts on the link from those
 * fields. The constructor hands the text to trouve_parametres, which cuts it up by kind; Open,
 * Save, URL and CopyToClipboard read the fields back, so a link built without a text finds none.
 * Hyperlink_string_URL keeps the text nearly whole, while Hyperlink_URL holds the part its kind
 * needs: a web or file address, an FTP server or a mail address. Opening goes through be_roster to
 * another program, or for mail as a message to the application itself.
 */
#include "ParlecHyperLink.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Clipboard.h"
#include "Entry.h"
#include "NodeInfo.h"
#include "ParlecGlobals.h"
#include "ParlecNode.h"
#include "ParlecTempFiles.h"
#include "ParlecTextRules.h"
#include "Path.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "Roster.h"
#include "TypeConstants.h"

namespace {

const char kDroviSignature[] = "application/x-Vandoral-Drovi";
const char kFileManagerSignature[] = "application/x-vnd.Be-TRAK";

// The parameter, or "" when the link has none.
std::string Parameter(const BMessage& parameters, const char* name)
{
  const char* value = nullptr;
  if (parameters.FindString(name, &value) != B_OK || value == nullptr)
    return std::string();
  return value;
}

// True for an empty string as well, a case that Parameter cannot tell from a missing field.
bool HasParameter(const BMessage& parameters, const char* name)
{
  const char* value = nullptr;
  return parameters.FindString(name, &value) == B_OK;
}

void NoHandlerAlert()
{
  QVAlert* alert = new QVAlert(qv_locale_string(1940, "There is no installed handler for 'text/html)'."),
                               qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr);
  alert->Go();
}

// Launching by MIME type lets the system choose the application that handles text/html; the
// address travels as its only argument.
status_t OpenInBrowser(const std::string& url)
{
  const char* args[] = {url.c_str()};
  return be_roster->Launch("text/html", 1, args);
}

// Replaces each "%hh" by its byte; a '%' among the last two bytes stops it.
std::string DecodeEscapes(std::string path)
{
  // Each round puts one byte in place of three, so the loop must end. "%20" gives 2 * 16 + 0 = 32,
  // a space, and "a%20b" becomes "a b".
  while (true) {
    size_t percent = path.find('%');
    if (percent == std::string::npos || path.size() - percent < 3)
      break;
    unsigned value = 0;
    for (size_t k = 1; k <= 2; k++) {
      char c = path[percent + k];
      if (!isxdigit(static_cast<unsigned char>(c)))
        break;
      value = value * 16 + unsigned(isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
    }
    path.replace(percent, 3, 1, char(value));
  }
  return path;
}

}  // namespace

ParlecHyperLink::ParlecHyperLink(int32 start_offset, int32 end_offset, int32 link_kind, const char* text)
    : start(start_offset), end(end_offset), kind(link_kind), parameters('hype')
{
  // trouve_parametres reads kind and may lower end, so both must be set before this call, as the
  // initialiser list does.
  if (text != nullptr)
    trouve_parametres(text);
}

ParlecHyperLink::~ParlecHyperLink() = default;

void ParlecHyperLink::PrintToStream()
{
  // The masking is done on a copy; the link keeps the real password, which Open still needs.
  BMessage shown(parameters);
  if (HasParameter(shown, "Hyperlink_password")) {
    const std::string password = Parameter(shown, "Hyperlink_password");
    shown.ReplaceString("Hyperlink_password", "****");
    // The link text holds it too, between the user name and the host.
    std::string text = Parameter(shown, "Hyperlink_string_URL");
    // The ':' and '@' are part of the search so that the same letters elsewhere, say in the host
    // name, are not masked in its place.
    const std::string hidden = ":" + password + "@";
    size_t at = text.find(hidden);
    if (at != std::string::npos) {
      text.replace(at, hidden.size(), ":****@");
      shown.ReplaceString("Hyperlink_string_URL", text.c_str());
    }
  }
  shown.PrintToStream();
}

void ParlecHyperLink::trouve_parametres(const char* text)
{
  // Works on a copy that the cases below shorten. Fields are added, not replaced: a second call
  // would put new values behind the old ones, and a lookup without an index would go on finding
  // the first.
  std::string copy(text);
  if (!copy.empty() && copy.back() == '.') {
    copy.pop_back();
    end--;
  }
  // Stored before the switch cuts anything off, since the clipboard and the browser fallback for
  // FTP need the scheme, user and path.
  parameters.AddString("Hyperlink_string_URL", copy.c_str());
  switch (kind) {
    case kParlecLinkWeb:
    case kParlecLinkSecureWeb:
    case kParlecLinkFile:
      parameters.AddString("Hyperlink_URL", copy.c_str());
      break;
    case kParlecLinkFTP: {
      if (copy.find("ftp://") != std::string::npos)
        copy.erase(0, 6);
      std::string user;
      size_t at = copy.find('@');
      if (at != std::string::npos) {
        user = copy.substr(0, at);
        copy.erase(0, at + 1);
      }
      size_t slash = copy.find('/');
      if (slash != std::string::npos) {
        std::string path = copy.substr(slash);
        // Keeps the path up to and including its last '/', so a link to a file leads to its
        // directory: "/pub/a.txt" becomes "/pub/".
        path.erase(path.rfind('/') + 1);
        parameters.AddString("Hyperlink_path", path.c_str());
        copy.erase(slash);
      }
      parameters.AddString("Hyperlink_URL", copy.c_str());
      if (!user.empty()) {
        size_t colon = user.find(':');
        if (colon != std::string::npos) {
          std::string login = user.substr(0, colon);
          std::string password = user.substr(colon + 1);
          // Empty halves are not stored, so Open sees them as missing and fills in its defaults.
          if (!login.empty())
            parameters.AddString("Hyperlink_login", login.c_str());
          if (!password.empty())
            parameters.AddString("Hyperlink_password", password.c_str());
        } else {
          parameters.AddString("Hyperlink_login", user.c_str());
        }
      }
      break;
    }
    case kParlecLinkMail: {
      size_t colon = copy.find(':');
      // Drops the scheme. "mailto:ann?subject=Hi%20you&body=yes" leaves address "ann", subject "Hi
      // you" and one Hyperlink_other, "body=yes".
      if (colon != std::string::npos)
        copy.erase(0, colon + 1);
      std::string address = copy;
      std::string query;
      size_t question = copy.find('?');
      if (question != std::string::npos) {
        address = copy.substr(0, question);
        query = copy.substr(question + 1);
      }
      while (!query.empty()) {
        std::string piece;
        bool last = false;
        size_t amp = query.find('&');
        if (amp != std::string::npos && amp != 0) {
          piece = query.substr(0, amp);
          query.erase(0, amp + 1);
        } else {
          piece = query;
          query.clear();
          last = true;
        }
        // A piece followed by a final '&' adds nothing.
        if (!last && query.empty())
          break;
        if (piece.find("subject") != std::string::npos) {
          // "subject=" is 8 characters long, so the value starts at index 8; a shorter piece gives
          // an empty subject. Decoding comes after the split at '&', so an escaped '&' inside a
          // value does not cut it.
          String decoded(piece.size() > 8 ? piece.substr(8).c_str() : "");
          decoded.convertURL_ASCII();
          parameters.AddString("Hyperlink_subject", decoded.Text());
        } else {
          // Any other piece is kept whole, its name included. Several may pile up under this one
          // field name, and Open reads them by index.
          String decoded(piece.c_str());
          decoded.convertURL_ASCII();
          parameters.AddString("Hyperlink_other", decoded.Text());
        }
        if (last)
          break;
      }
      parameters.AddString("Hyperlink_URL", address.c_str());
      break;
    }
    default:
      break;
  }
}

// Acts by kind. The result is true even when a field is missing, a launch fails or the kind is
// unknown, so it tells the caller nothing about success.
bool ParlecHyperLink::Open()
{
  switch (kind) {
    case kParlecLinkWeb:
    case kParlecLinkSecureWeb: {
      if (!HasParameter(parameters, "Hyperlink_URL")) {
        break;
      }
      String url(Parameter(parameters, "Hyperlink_URL").c_str());
      if (url.Findn("http://", 0, 0) < 0 && url.Findn("https://", 0, 0) < 0)
        url.Insert("http://", 0);
      status_t status = OpenInBrowser(url.Text());
      // B_ALREADY_RUNNING counts as success: the roster then passes the arguments on to the
      // running program.
      if (status != B_OK && status != B_ALREADY_RUNNING)
        NoHandlerAlert();
      break;
    }
    case kParlecLinkFTP: {
      BMessage open('open');
      if (HasParameter(parameters, "Hyperlink_URL")) {
        // A port in the address ("host:2121") goes to Drovi's port field.
        std::string server = Parameter(parameters, "Hyperlink_URL");
        size_t colon = server.rfind(':');
        // The tail counts as a port only when it is one to five digits after a non-empty host. In
        // "host:2121" the colon is at 4 and the size is 9, so 4 + 6 >= 9 holds and the server
        // becomes "host", the port "2121". Otherwise the address stays whole.
        if (colon != std::string::npos && colon > 0 && colon + 1 < server.size() &&
            colon + 6 >= server.size() &&
            server.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
          open.AddString("FTPPort", server.substr(colon + 1).c_str());
          server.erase(colon);
        }
        open.AddString("Server", server.c_str());
      }
      std::string login = Parameter(parameters, "Hyperlink_login");
      open.AddString("Login", login.empty() ? "anonymous" : login.c_str());
      std::string password = Parameter(parameters, "Hyperlink_password");
      if (password.empty())
        password = preferences != nullptr ? preferences->ftp_anonymous_password.Text() : "guest@example.com";
      open.AddString("Password", password.c_str());
      if (HasParameter(parameters, "Hyperlink_path"))
        open.AddString("HostDirectory", Parameter(parameters, "Hyperlink_path").c_str());
      status_t status = be_roster->Launch(kDroviSignature, &open);
      if (status != B_OK && status != B_ALREADY_RUNNING) {
        // When Drovi cannot be started, the browser gets the link text rather than the server name
        // alone, so that it sees the scheme and the path.
        status = OpenInBrowser(Parameter(parameters, "Hyperlink_string_URL"));
        if (status != B_OK && status != B_ALREADY_RUNNING)
          NoHandlerAlert();
      }
      break;
    }
    case kParlecLinkMail: {
      BMessage compose('scrp');
      if (HasParameter(parameters, "Hyperlink_URL"))
        compose.AddString("Parlec:to", Parameter(parameters, "Hyperlink_URL").c_str());
      if (HasParameter(parameters, "Hyperlink_subject"))
        compose.AddString("Parlec:subject", Parameter(parameters, "Hyperlink_subject").c_str());
      const char* other = nullptr;
      // The lookup fails one past the last piece, which ends the loop; the pieces keep the order
      // they had in the link.
      for (int32 i = 0; parameters.FindString("Hyperlink_other", i, &other) == B_OK; i++)
        compose.AddString("Parlec:text", other);
      if (be_app != nullptr)
        be_app->PostMessage(&compose);
      break;
    }
    case kParlecLinkFile: {
      // A link in a received mail never starts anything: the folder that
      // holds the file opens in the file manager, and a program is refused.
      if (!HasParameter(parameters, "Hyperlink_URL"))
        break;
      std::string path = Parameter(parameters, "Hyperlink_URL");
      if (path.find("file://") != std::string::npos)
        path.erase(0, 7);
      path = DecodeEscapes(path);
      BEntry entry(path.c_str());
      // A BEntry can be valid for a name that does not exist yet, so Exists is asked too.
      if (entry.InitCheck() != B_OK || !entry.Exists())
        break;
      BPath real;
      if (!entry.IsDirectory() && entry.GetPath(&real) == B_OK && parlec_is_program(real.Path())) {
        break;
      }
      BEntry folder;
      // The parent is opened even when the link names a directory. The root has no parent, so a
      // link to it opens nothing.
      if (entry.GetParent(&folder) != B_OK)
        break;
      entry_ref ref;
      if (folder.GetRef(&ref) != B_OK)
        break;
      BMessage refs(B_REFS_RECEIVED);
      refs.AddRef("refs", &ref);
      be_roster->Launch(kFileManagerSignature, &refs);
      break;
    }
    default:
      break;
  }
  return true;
}

// Creates the file first, then writes the address and title as attributes and sets the bookmark
// type. Each early return leaves `written` untouched, so a caller can tell failure by a string
// that is still empty.
void ParlecHyperLink::Save(entry_ref* folder, const char* name, std::string* written)
{
  if (folder == nullptr)
    return;
  String file_name;
  if (name != nullptr)
    file_name = name;
  else
    URL(&file_name);
  // Applied to a given name as well as to a URL, before either one is used as a file name.
  file_name.nettoyage_nom_fichier();
  BPath folder_path(folder);
  if (folder_path.InitCheck() != B_OK)
    return;
  std::string path;
  if (!parlec_create_exclusive(folder_path.Path(), file_name.Text(), &path))
    return;
  BEntry entry(path.c_str());
  ParlecNode node(&entry);
  if (node.InitCheck() != B_OK)
    return;
  node.ecrire_attr("META:url", Parameter(parameters, "Hyperlink_URL").c_str());
  // The title is read back from the entry, since the file may have received a numbered suffix that
  // file_name lacks.
  char title[B_FILE_NAME_LENGTH];
  if (entry.GetName(title) != B_OK)
    strcpy(title, file_name.Text());
  node.ecrire_attr("META:title", title);
  BNodeInfo info(&node);
  info.SetType("application/x-vnd.Be-bookmark");
  if (written != nullptr)
    *written = path;
}

void ParlecHyperLink::CopyToClipboard()
{
  // The clipboard must stay locked from Clear to Commit. Without Commit the new data would not
  // reach other programs, and without Unlock they could not use the clipboard.
  if (be_clipboard == nullptr || !be_clipboard->Lock())
    return;
  be_clipboard->Clear();
  std::string text = Parameter(parameters, "Hyperlink_string_URL");
  if (BMessage* data = be_clipboard->Data())
    data->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
  be_clipboard->Commit();
  be_clipboard->Unlock();
}

// Gives the reduced address, not the link text: for FTP the server alone, for mail the address
// without its subject.
void ParlecHyperLink::URL(String* out) const
{
  *out = Parameter(parameters, "Hyperlink_URL").c_str();
}
