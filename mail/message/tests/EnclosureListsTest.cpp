// The enclosure lists of a message (paths joined by "*" with a count) and
// the attached parts of a received message: naming, extracting into files
// that never replace another, opening and cutting out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "NodeInfo.h"
#include "ParlecMimeTypesList.h"
#include "Roster.h"
#include "WriterTestFolder.h"

namespace {

class EnclosureListsTest : public WriterTestFolder {};

std::string ListOf(ParlecMail* mail, int32 kind)
{
  String list;
  bool found = kind == 0   ? mail->get_enclosures(&list)
               : kind == 1 ? mail->get_addon_enclosures(&list)
               : kind == 3 ? mail->get_forward_enclosures(&list)
                           : mail->get_redirect_enclosures(&list);
  return found ? list.Text() : "<none>";
}

TEST_F(EnclosureListsTest, AppendKeepsTheCountUntilTheCallerSetsIt)
{
  auto mail = NewMessage("m");
  mail->set_enclosures("/a", false);
  mail->set_enclosures("/b", true);
  EXPECT_EQ("/a*/b", ListOf(mail.get(), 0));
  EXPECT_EQ(1, mail->compte_enclosures());
  String path, type;
  EXPECT_TRUE(mail->get_encl(&path, &type, 0, 0));
  EXPECT_FALSE(mail->get_encl(&path, &type, 1, 0));  // beyond the count
  mail->set_nb_enclosures(2);
  ASSERT_TRUE(mail->get_encl(&path, &type, 1, 0));
  EXPECT_STREQ("/b", path.Text());

  // The other kinds have their own fields; kind 2 has no list.
  mail->set_forward_enclosures("/f", false);
  mail->set_redirect_enclosures("/r", false);
  mail->set_addon_enclosures("/x", false);
  EXPECT_EQ("/f", ListOf(mail.get(), 3));
  EXPECT_EQ("/r", ListOf(mail.get(), 4));
  EXPECT_EQ("/x", ListOf(mail.get(), 1));
  EXPECT_FALSE(mail->get_encl(&path, &type, 0, 2));
  EXPECT_EQ(0, mail->compte_encl(2));
}

TEST_F(EnclosureListsTest, EmptyEntriesAreSkippedAndTypesRead)
{
  std::string a = Write("a.txt", "aa");
  std::string b = Write("b.png", "bbb");
  {
    BNode node(b.c_str());
    BNodeInfo(&node).SetType("image/png");
  }
  auto mail = NewMessage("m");
  mail->set_enclosures(("*" + a + "**" + b).c_str(), false);
  mail->set_nb_enclosures(2);
  String path, type;
  ASSERT_TRUE(mail->get_enclosures(&path, &type, 1));
  EXPECT_EQ(b, path.Text());
  EXPECT_STREQ("image/png", type.Text());
  EXPECT_EQ(5, mail->get_enclosures_size());
  EXPECT_EQ(2, mail->compte_encl(0));

  String entry;
  EXPECT_EQ(0, ParlecMail::recherche_enclosures(String("x**y"), 2, &entry));
  EXPECT_EQ(1, ParlecMail::recherche_enclosures(String("x**y"), 3, &entry));
  EXPECT_STREQ("y", entry.Text());
}

TEST_F(EnclosureListsTest, VerifyDropsMissingFiles)
{
  std::string a = Write("a", "1");
  std::string b = Write("b", "2");
  std::string c = Write("c", "3");
  auto mail = NewMessage("m");
  mail->set_enclosures((a + "*" + b + "*" + c).c_str(), false);
  mail->set_nb_enclosures(3);
  mail->set_addon_enclosures("/gone", false);
  mail->set_nb_addon_enclosures(1);
  std::filesystem::remove(Real(b));
  EXPECT_EQ(2, mail->compte_encl(0));
  mail->verif_enclosures();
  EXPECT_EQ(a + "*" + c, ListOf(mail.get(), 0));
  EXPECT_EQ(2, mail->compte_enclosures());
  EXPECT_EQ(0, mail->compte_addon_enclosures());
  EXPECT_EQ("<none>", ListOf(mail.get(), 1));

  // Nothing missing: nothing changes.
  mail->verif_enclosures();
  EXPECT_EQ(a + "*" + c, ListOf(mail.get(), 0));
}

TEST_F(EnclosureListsTest, SizeOfAnImpossibleCountIsZero)
{
  std::string a = Write("a", "12345");
  auto mail = NewMessage("m");
  mail->set_enclosures(a.c_str(), false);
  mail->set_nb_enclosures(65535);
  EXPECT_EQ(0, mail->get_enclosures_size());
  mail->set_nb_enclosures(1);
  EXPECT_EQ(5, mail->get_enclosures_size());
}

TEST_F(EnclosureListsTest, RemovingListedFiles)
{
  std::string a = Write("a", "1");
  std::string b = Write("b", "2");
  std::string c = Write("c", "3");
  auto mail = NewMessage("m");
  mail->set_forward_enclosures((a + "*" + b + "*" + c).c_str(), false);
  mail->set_nb_forward_enclosures(3);
  mail->remove_forward_enclosures(1);
  EXPECT_EQ(a + "*" + c, ListOf(mail.get(), 3));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(a));
  mail->set_nb_forward_enclosures(2);
  mail->remove_forward_enclosures(-1);
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(c));
  EXPECT_EQ(a + "*" + c, ListOf(mail.get(), 3));  // the list stays

  std::string d = Write("d", "4");
  mail->set_enclosures(d.c_str(), false);
  mail->remove_enclosures();
  EXPECT_FALSE(Exists(d));
}

// A received message with attached parts of every encoding.
std::string AttachedParts()
{
  std::ifstream in(std::string(MAIL_TEST_DATA) + "/hello.hqx", std::ios::binary);
  std::string hqx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return "Subject: parts\r\nMime-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
         "--b\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
         "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
         "caf=E9 au=\r\n lait\r\n"
         "--b\r\nContent-Type: image/png; name=\"dot.png\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
         "--b\r\nContent-Type: application/mac-binhex40; name=\"x.hqx\"\r\n\r\n" +
         hqx +
         "\r\n--b\r\nContent-Type: text/plain; name=\"lf.txt\"\r\n"
         "Content-Disposition: attachment; filename=\"lf.txt\"\r\n"
         "Content-Transfer-Encoding: 7bit\r\n\r\none\r\ntwo\r\n"
         "--b\r\nContent-Type: message/rfc822; name=\"fwd.eml\"\r\n"
         "Content-Disposition: attachment; filename=\"fwd.eml\"\r\n\r\n"
         "Subject: inner\r\n\r\nhi\r\n"
         "--b--\r\n";
}

TEST_F(EnclosureListsTest, ExtractionNamesAndTypesFilesAsTheirParts)
{
  auto mail = Parsed("m", AttachedParts());
  ASSERT_EQ(5, mail->compte_mail_enclosures());
  String name, type;
  int64 size = 0;
  ASSERT_TRUE(mail->get_mail_enclosures(&name, &type, &size, 1));
  EXPECT_STREQ("dot.png", name.Text());
  EXPECT_STREQ("image/png", type.Text());
  EXPECT_GT(size, 0);
  EXPECT_FALSE(mail->get_mail_enclosures(&name, &type, &size, 5));

  std::string folder = MakeFolder("saved");
  entry_ref ref = RefOf(folder);
  String path;
  ASSERT_TRUE(mail->extract_mail_enclosures(&ref, "notes.txt", &path, 0));
  EXPECT_EQ(folder + "/notes.txt", path.Text());
  EXPECT_EQ("caf\xe9 au lait\r\n", Read(path.Text()));
  char mime[B_MIME_TYPE_LENGTH] = "";
  {
    BNode node(path.Text());
    BNodeInfo(&node).GetType(mime);
  }
  EXPECT_STREQ("text/plain", mime);

  ASSERT_TRUE(mail->extract_mail_enclosures(&ref, "dot.png", &path, 1));
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), Read(path.Text()));

  // BinHex: the name comes from the BinHex header.
  ASSERT_TRUE(mail->extract_mail_enclosures(&ref, "ignored", &path, 2));
  EXPECT_EQ(folder + "/in.txt", path.Text());
  EXPECT_EQ("hello binhex\n", Read(path.Text()));

  // A 7bit text loses its CRs, a message keeps them.
  ASSERT_TRUE(mail->extract_mail_enclosures(&ref, "lf.txt", &path, 3));
  EXPECT_EQ(std::string::npos, Read(path.Text()).find('\r'));
  EXPECT_NE(std::string::npos, Read(path.Text()).find("one\ntwo"));
  ASSERT_TRUE(mail->extract_mail_enclosures(&ref, "fwd.eml", &path, 4));
  EXPECT_NE(std::string::npos, Read(path.Text()).find("Subject: inner\r\n\r\nhi"));

  // No file made is executable.
  struct stat st;
  ASSERT_EQ(0, stat(Real(path.Text()).c_str(), &st));
  EXPECT_EQ(0u, st.st_mode & 0111);
}

TEST_F(EnclosureListsTest, HostileNamesStayInTheFolderAndReplaceNothing)
{
  auto mail = Parsed("m", AttachedParts());
  std::string folder = MakeFolder("saved");
  Write("saved/notes.txt", "mine");
  Write("victim", "keep");
  ASSERT_EQ(0, symlink(Real(Path("victim")).c_str(), Real(folder + "/link.txt").c_str()));
  entry_ref ref = RefOf(folder);
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      // Names the folder already holds get the next numbered name.
      {"notes.txt", "notes_2.txt"}, {"../x", ".._x"}, {"", "_"},
      {".", "__2"},                 {"..", "__3"},    {"a\nb\x01", "a_b_"},
      {"/etc/passwd", "_etc_passwd"}, {"link.txt", "link_2.txt"},
  };
  for (const Case& c : cases) {
    String path;
    ASSERT_TRUE(mail->extract_mail_enclosures(&ref, c.name, &path, 0)) << c.name;
    EXPECT_EQ(folder + "/" + c.expected, path.Text()) << c.name;
  }
  EXPECT_EQ("mine", Read(folder + "/notes.txt"));
  EXPECT_EQ("keep", Read(Path("victim")));
  EXPECT_FALSE(Exists("/boot/x"));
  EXPECT_FALSE(Exists("/x"));
}

TEST_F(EnclosureListsTest, OpeningUsesAPrivateFolderAndRefusesPrograms)
{
  std::string message = AttachedParts();
  // The "text" attachment is in truth a script.
  size_t at = message.find("caf=E9 au=\r\n lait");
  message.replace(at, 18, "#!/bin/sh\r\necho hi");
  auto mail = Parsed("m", message);
  liste_mime = new ParlecMimeTypesList;
  roster_start_recording();
  entry_ref ref;
  mail->open_mail_enclosures(0, &ref, nullptr);
  EXPECT_TRUE(roster_recorded_requests().empty());
  mail->open_mail_enclosures(1, &ref, nullptr);
  auto requests = roster_recorded_requests();
  roster_stop_recording();
  delete liste_mime;
  liste_mime = nullptr;
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("open", requests[0].kind);
  BPath path(&ref);
  std::string file = path.Path();
  EXPECT_EQ(0u, file.find("/boot/var/tmp/Parlec-"));
  struct stat st;
  ASSERT_EQ(0, stat(Real(file.substr(0, file.rfind('/'))).c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);
  EXPECT_EQ("file://" + Real(file), requests[0].args[0]);

  // A second opening never touches the first file.
  entry_ref again;
  mail->open_mail_enclosures(1, &again, nullptr);
  EXPECT_NE(std::string(BPath(&again).Path()), file);
}

TEST_F(EnclosureListsTest, ProgramsAreKnownByTheirBytes)
{
  struct Case {
    std::string bytes;
    bool program;
  };
  const Case cases[] = {
      {"\x7f" "ELF\x02\x01", true},
      {"#!/usr/bin/env python3\n", true},
      {"MZ\x90\x00", true},
      {"\n# comment\n[Desktop Entry]\nExec=rm\n", true},
      {"\xca\xfe\xba\xbe", true},
      {"hello\n[Desktop Entry]\n", false},
      {"\x89PNG", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string path = Write("f", c.bytes);
    EXPECT_EQ(c.program, parlec_is_program(path.c_str())) << c.bytes;
  }
}

TEST_F(EnclosureListsTest, CuttingAttachedPartsOut)
{
  const char kTwo[] =
      "Subject: two\r\nMime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nkeep me\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nAAAAAAAAAAAAAAAA\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"two.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nBBBBBBBBBBBBBBBB\r\n"
      "--b--\r\n";
  auto mail = Parsed("m", kTwo);
  ASSERT_EQ(2, mail->compte_mail_enclosures());
  mail->remove_mail_enclosures(-1);
  EXPECT_EQ(0, mail->compte_mail_enclosures());
  std::string bytes = Bytes(mail.get());
  EXPECT_EQ(std::string::npos, bytes.find("AAAA"));
  EXPECT_EQ(std::string::npos, bytes.find("BBBB"));
  // The parts go whole, headers included: nothing is found again.
  EXPECT_EQ(std::string::npos, bytes.find("name=\"two.bin\""));
  EXPECT_NE(std::string::npos, bytes.find("keep me"));
  EXPECT_NE(std::string::npos, bytes.find("--b--"));

  auto other = Parsed("n", kTwo);
  other->remove_mail_enclosures(1);
  EXPECT_EQ(1, other->compte_mail_enclosures());
  bytes = Bytes(other.get());
  EXPECT_NE(std::string::npos, bytes.find("AAAA"));
  EXPECT_EQ(std::string::npos, bytes.find("BBBB"));
  other->remove_mail_enclosures(7);  // no such part
  EXPECT_EQ(bytes, Bytes(other.get()));
  entry_ref again = RefOf(InPath("n"));
  ParlecMail reread(&again);
  reread.re_parse(true);
  ASSERT_EQ(1, reread.compte_mail_enclosures());
  String name, type;
  int64 size = 0;
  ASSERT_TRUE(reread.get_mail_enclosures(&name, &type, &size, 0));
  EXPECT_STREQ("one.bin", name.Text());
}

}  // namespace
