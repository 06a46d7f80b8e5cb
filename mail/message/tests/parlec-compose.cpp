// Composes messages through the message object and writes their wire
// copies, for the check against Python's email package. It reads commands,
// one a line, a name and tab-separated arguments in which "\n", "\t" and
// "\\" stand for a line feed, a tab and a backslash:
//
//   account NAME EMAIL REPLY-TO FULL-NAME   a mail account
//   person PATH EMAIL GROUPS                a person file of the address book
//   source NAME REAL-FILE                   a received message in "in"
//   new                                     a new message in "out"
//   subject|from|reply_to|to|cc|bcc|group_to|group_cc|message_id|in_reply_to|
//   newsgroup|organization TEXT             the new message's fields
//   news                                    the new message is a news article
//   when SECONDS / charset CODE / encoding CODE / account_of NAME
//   text TEXT                               one text part
//   attach VIRTUAL-PATH                     a file enclosure
//   reply|forward|redirect|receipt SOURCE   derive the new message from a source
//   file VIRTUAL-PATH REAL-FILE             copies a file into the root
//   write REAL-FILE                         writes the wire copy there
//
// The virtual root is $VANDORAL_ROOT.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "ParlecAccounts.h"
#include "ParlecAppServices.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "TypeConstants.h"

namespace {

// Works in one pass, so an escaped backslash cannot start another escape: backslash, backslash, n
// gives a backslash and the letter n, not a line feed. Another escaped character stands for
// itself, and a lone backslash at the end is kept.
std::string Unescape(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Packs the first four characters with the first in the highest byte and pads with spaces: "ab"
// gives 0x61622020. The cast to unsigned char keeps a byte above 127 from spreading its sign bit
// over the rest of the code.
uint32 Code(const std::string& text)
{
  uint32 code = 0;
  for (size_t i = 0; i < 4; i++)
    code = (code << 8) | (unsigned char)(i < text.size() ? text[i] : ' ');
  return code;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv)
{
  std::istream* input = &std::cin;
  std::ifstream file;
  // Commands come from the file named by the first argument, or from standard input when there is
  // none.
  if (argc > 1) {
    file.open(argv[1]);
    input = &file;
  }
  const char* kIn = "/boot/home/mail/in";
  const char* kOut = "/boot/home/mail/out";
  // The folders must be there before the two BDirectory globals below are set to them and before
  // the first message or person file is made.
  std::filesystem::create_directories(PathMapping::ToReal(kIn));
  std::filesystem::create_directories(PathMapping::ToReal(kOut));
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/people"));
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/Enclosures"));
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/Redirected"));
  dossier_enclosures.SetTo("/boot/home/Enclosures");
  dossier_redirect.SetTo("/boot/home/Redirected");
  preferences = new Preferences;
  liste_mail_accounts = new ParlecMailAccountsList;
  init_info_machine();

  std::map<std::string, std::unique_ptr<ParlecMail>> sources;
  std::unique_ptr<ParlecMail> mail;
  // Set once the current message was made from a source, and cleared by "new". It decides whether
  // "write" builds the local copy first.
  bool derived = false;
  int32 count = 0;
  std::string line;
  while (std::getline(*input, line)) {
    std::vector<std::string> args;
    // The line is split at real tabs first and each piece unescaped afterwards, so a tab written
    // as an escape stays inside its argument. An empty line gives no pieces and is skipped.
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t'))
      args.push_back(Unescape(field));
    if (args.empty())
      continue;
    const std::string& command = args[0];
    // An argument that was left out reads as an empty string, so the commands need no length
    // checks of their own.
    auto arg = [&args](size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (command == "account") {
      ParlecMailAccountData* account = new ParlecMailAccountData;
      account->account_name = arg(1).c_str();
      account->email = arg(2).c_str();
      account->reply_to = arg(3).c_str();
      account->name = arg(4).c_str();
      account->signature_creating = 0;
      account->signature_replying = 0;
      liste_mail_accounts->AddItem(account);
    } else if (command == "person") {
      // The file has to exist before the node is opened on it, because the address and groups are
      // stored as its attributes. The size + 1 stores the terminating null with each string.
      WriteFile(PathMapping::ToReal(arg(1)), "");
      BNode node(arg(1).c_str());
      node.WriteAttr("META:email", B_STRING_TYPE, 0, arg(2).c_str(), arg(2).size() + 1);
      node.WriteAttr("META:group", B_STRING_TYPE, 0, arg(3).c_str(), arg(3).size() + 1);
    } else if (command == "file") {
      WriteFile(PathMapping::ToReal(arg(1)), ReadFile(arg(2)));
    } else if (command == "source") {
      // The source is written as a file in "in", parsed from there and kept under its name until
      // the end, so several later messages can be derived from it. Its account is fixed to "Home",
      // whatever accounts the commands declare.
      std::string path = std::string(kIn) + "/" + arg(1);
      WriteFile(PathMapping::ToReal(path), ReadFile(arg(2)));
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      auto source = std::make_unique<ParlecMail>(&ref);
      source->re_parse(true);
      source->set_account("Home");
      sources[arg(1)] = std::move(source);
    } else if (command == "new") {
      // The counter gives the files the names m1, m2 and so on, so each message has a file of its
      // own. The previous message object is released by this assignment.
      mail = std::make_unique<ParlecMail>(BDirectory(kOut), ("m" + std::to_string(++count)).c_str());
      derived = false;
    } else if (mail == nullptr) {
      // The commands tested below this point work on the current message, so they need a "new"
      // before them. An unknown command given before the first "new" ends up here too.
      fprintf(stderr, "no message for %s\n", command.c_str());
      return 2;
    } else if (command == "subject") {
      mail->set_subject(arg(1).c_str());
    } else if (command == "from") {
      mail->set_from(arg(1).c_str());
    } else if (command == "reply") {
      ParlecMail* source = sources[arg(1)].get();
      mail->auto_reply(source, 1, 0, nullptr, 1, 1);
      derived = true;
    } else if (command == "reply_to") {
      mail->set_reply_to(arg(1).c_str());
    } else if (command == "to") {
      mail->set_to(arg(1).c_str(), false, false);
    } else if (command == "cc") {
      mail->set_cc(arg(1).c_str(), false, false);
    } else if (command == "bcc") {
      mail->set_bcc(arg(1).c_str(), false);
    } else if (command == "group_to") {
      mail->set_group_to(arg(1).c_str(), false);
    } else if (command == "group_cc") {
      mail->set_group_cc(arg(1).c_str(), false);
    } else if (command == "message_id") {
      mail->set_message_id(arg(1).c_str());
    } else if (command == "in_reply_to") {
      mail->set_in_reply_to(arg(1).c_str());
    } else if (command == "newsgroup") {
      mail->set_newsgroup(arg(1).c_str());
    } else if (command == "organization") {
      mail->set_organization(arg(1).c_str());
    } else if (command == "news") {
      mail->set_location(2);
    } else if (command == "when") {
      mail->set_when((uint32)std::stoul(arg(1)));
    } else if (command == "charset") {
      mail->set_encoding(Code(arg(1)));
    } else if (command == "encoding") {
      mail->set_enclosures_encoding(Code(arg(1)));
    } else if (command == "account_of") {
      mail->set_account(arg(1).c_str());
    } else if (command == "text") {
      // The text part takes the message's charset at this moment, so a "charset" command has to
      // come before "text" to affect it.
      uint32 charset;
      mail->get_encoding(&charset);
      mail->add_content_bloc(arg(1).c_str(), (uint32)arg(1).size(), kParlecTextBloc, "text/plain",
                             (int32)charset);
    } else if (command == "attach") {
      // The second argument is false for the first enclosure and true once the message has one.
      mail->set_enclosures(arg(1).c_str(), mail->compte_enclosures() > 0);
      String list;
      mail->get_enclosures(&list);
      // The enclosure list joins its entries with '*', so there is one entry more than there are
      // stars: "a*b*c" has two stars and counts as three.
      int32 entries = 1;
      for (uint32 i = 0; i < list.Length(); i++)
        entries += list.Text()[i] == '*';
      mail->set_nb_enclosures(entries);
    } else if (command == "forward") {
      mail->auto_forward(sources[arg(1)].get(), arg(2).c_str(), arg(3).c_str(), "", 0, nullptr, 1, 0);
      derived = true;
    } else if (command == "redirect") {
      mail->auto_redirect(sources[arg(1)].get(), arg(2).c_str(), "", "", 0, nullptr);
      derived = true;
    } else if (command == "receipt") {
      mail->return_receipt(sources[arg(1)].get());
      derived = true;
    } else if (command == "write") {
      // A reply, forward, redirect or receipt skips this step and goes straight to the wire copy.
      if (!derived) {
        // The composer's local copy first, read back, then the wire copy.
        mail->creer_MIME(mail->get_bfile(), false);
        mail->parse();
      }
      std::string target = "/wire.tmp";
      {
        // The inner block closes the file before it is read back below. B_ERASE_FILE matters when
        // several messages are written in one run, since a shorter one would otherwise keep the
        // tail of the longer one before it.
        BFile out(target.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        mail->creer_MIME(&out, true);
      }
      WriteFile(arg(1), ReadFile(PathMapping::ToReal(target)));
    } else {
      fprintf(stderr, "unknown command %s\n", command.c_str());
      return 2;
    }
  }
  // The messages go before the account list and the preferences, so that their destructors still
  // run with those globals in place.
  mail.reset();
  sources.clear();
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
  delete preferences;
  preferences = nullptr;
  return 0;
}
