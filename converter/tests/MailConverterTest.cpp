// Conversion of mail attributes on crafted files: the part fields of the
// old structure message, the property attributes and their conditions, the
// walk over a tree, structures that do not compress, repeated and
// interrupted runs, and the estimate.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ConverterTestRoot.h"
#include "Directory.h"
#include "MailConverter.h"

namespace {

// The tests write mail files with crafted attributes, run the converter on a single node or over a
// whole tree, and read the attributes back. Old attributes go in through the setters of the test
// root; the result comes out of the single attribute Parlec_St, which Unpacked turns into a
// message again. Has, Names and Raw look at the attributes themselves, so a test can tell a
// removed attribute from one that was kept byte for byte. The tree test also reads the converter's
// global counters, which the counting pass must fill before the converting pass.
class MailConverterTest : public ConverterTestRoot {
protected:
  // Drops the result of converti_dossier; a test that needs it, or the list of unread attributes,
  // calls the function itself. A failed assertion here leaves only this helper, and the calling
  // test runs on.
  static void Convert(const std::string& path)
  {
    BNode node(path.c_str());
    ASSERT_EQ(B_OK, node.InitCheck());
    converti_dossier(&node);
  }

  // A structure of three parts as an earlier version stored it; the second
  // part has neither a file name nor a content id.
  static BMessage ThreeParts(bool withBefile)
  {
    BMessage structure('mabl');
    for (int32 i = 0; i < 3; i++) {
      // This field decides whether the converter renames the part fields at all, so leaving it out
      // gives the second kind of structure.
      if (withBefile)
        structure.AddInt32("befile", i);
      // Every number is derived from the part's index, so a value that lands at the wrong place
      // can be recognised: part 2 holds 20, 29, 102 and 202.
      structure.AddInt32("debut_bloc", 10 * i);
      structure.AddInt32("fin_bloc", 10 * i + 9);
      structure.AddInt32("type", i == 0 ? 0 : 1);
      structure.AddInt32("charset", 100 + i);
      structure.AddInt32("encoding", 200 + i);
      // Empty strings are added, not skipped. The fields are parallel arrays, and a skipped entry
      // would move the entries of later parts down by one.
      structure.AddString("content_type", i == 2 ? "" : "text/plain");
      structure.AddString("nom_fichier", i == 1 ? "" : ("name" + std::to_string(i)).c_str());
      structure.AddString("content_id", i == 1 ? "" : ("id" + std::to_string(i)).c_str());
    }
    return structure;
  }
};

// With befile present each old field gets its short name, and each field still has three entries,
// one per part.
TEST_F(MailConverterTest, PartFieldsAreRenamedAndStayParallel)
{
  std::string mail = Put("/boot/home/mail/in/m");
  SetStructure(mail, ThreeParts(true));
  Convert(mail);

  EXPECT_FALSE(Has(mail, "Parlec_Structure"));
  BMessage packed = Unpacked(mail);
  EXPECT_EQ((uint32)'mabl', packed.what);
  for (const char* field : {"bf", "bb", "eb", "t", "c", "e", "ct", "fn", "ci"})
    EXPECT_EQ(3, Count(packed, field)) << field;
  for (const char* old : {"befile", "debut_bloc", "nom_fichier", "content_id"})
    EXPECT_EQ(0, Count(packed, old)) << old;
  int32 value = 0;
  // The last part's end is 10 * 2 + 9 = 29, and the second part's charset is 100 + 1 = 101.
  // Reading different indexes shows that the order was kept, not just the count.
  ASSERT_EQ(B_OK, packed.FindInt32("eb", 2, &value));
  EXPECT_EQ(29, value);
  ASSERT_EQ(B_OK, packed.FindInt32("c", 1, &value));
  EXPECT_EQ(101, value);
  // The empty name and id keep their place, so the third part keeps its own.
  const char* text = nullptr;
  // The found text belongs to the message, so packed has to outlive the uses of the pointer.
  ASSERT_EQ(B_OK, packed.FindString("fn", 1, &text));
  EXPECT_STREQ("", text);
  ASSERT_EQ(B_OK, packed.FindString("fn", 2, &text));
  EXPECT_STREQ("name2", text);
  ASSERT_EQ(B_OK, packed.FindString("ci", 2, &text));
  EXPECT_STREQ("id2", text);
  ASSERT_EQ(B_OK, packed.FindString("ct", 2, &text));
  EXPECT_STREQ("", text);
}

// The same parts without befile: the structure is still packed into the new attribute, but its
// fields come through under their old names.
TEST_F(MailConverterTest, StructureWithoutBefileKeepsOldNames)
{
  std::string mail = Put("/boot/home/mail/in/m");
  SetStructure(mail, ThreeParts(false));
  Convert(mail);

  BMessage packed = Unpacked(mail);
  EXPECT_EQ(3, Count(packed, "debut_bloc"));
  EXPECT_EQ(3, Count(packed, "nom_fichier"));
  EXPECT_EQ(0, Count(packed, "bb"));
  EXPECT_EQ(0, Count(packed, "bf"));
}

// One property attribute per case, alone on its file.
struct PropertyCase {
  const char* attribute;
  // Selects the setter that writes the attribute and also the type under which the packed field is
  // looked up.
  char kind;  // 's' text, 'l' int32, 'b' int8
  std::string text;
  int32 value;
  const char* field;
  // False means that the attribute is removed without leaving a field in the packed message.
  bool present;
};

TEST_F(MailConverterTest, PropertyAttributesFollowTheirConditions)
{
  // The conditions differ from one attribute to the next, so most have a case on each side. An
  // empty account is still written but an empty organization is not; a content_loaded of 0 is
  // written and 1 is left out, the reverse of return_receipt; a zero encoding is kept, while a
  // zero label or server size is not.
  const PropertyCase cases[] = {
      {"Parlec_account", 's', "", 0, "a", true},
      {"Parlec_account", 's', "home", 0, "a", true},
      {"Parlec_organization", 's', "", 0, "o", false},
      {"Parlec_organization", 's', "Vandoral", 0, "o", true},
      {"Parlec_return_receipt_email", 's', "", 0, "rre", true},
      {"NEWS:newsgroup", 's', "comp.misc", 0, "NEWS:newsgroup", true},
      {"Parlec_content_loaded", 'b', "", 1, "cl", false},
      {"Parlec_content_loaded", 'b', "", 0, "cl", true},
      {"Parlec_Encoding", 'l', "", 0, "Enc", true},
      {"Parlec_enclosures_encoding", 'l', "", 0, "ee", true},
      {"Parlec_return_receipt", 'b', "", 1, "rr", true},
      {"Parlec_return_receipt", 'b', "", 0, "rr", false},
      {"Parlec_label", 'b', "", 3, "l", true},
      {"Parlec_label", 'b', "", 0, "l", false},
      {"Parlec_server_size", 'l', "", 70000, "ss", true},
      {"Parlec_server_size", 'l', "", 0, "ss", false},
  };
  int n = 0;
  for (const PropertyCase& c : cases) {
    // Each case gets its own file, m0 to m15, so no attribute of an earlier case can leak into the
    // next.
    std::string mail = Put("/boot/home/mail/in/m" + std::to_string(n++));
    // A second attribute that is always written keeps the file from being
    // left alone when the case itself adds nothing.
    SetInt32(mail, "Parlec_flags", 5);
    if (c.kind == 's')
      SetText(mail, c.attribute, c.text);
    else if (c.kind == 'l')
      SetInt32(mail, c.attribute, c.value);
    else
      SetInt8(mail, c.attribute, (int8)c.value);
    Convert(mail);

    SCOPED_TRACE(std::string(c.attribute) + " -> " + c.field);
    // The old attribute must go even where the case expects no field for it.
    EXPECT_FALSE(Has(mail, c.attribute));
    BMessage packed = Unpacked(mail);
    int32 flags = 0;
    EXPECT_EQ(B_OK, packed.FindInt32("flags", &flags));
    EXPECT_EQ(5, flags);
    // An assertion ends the whole test here, not just this case, because the lookups below need
    // the field to be there.
    ASSERT_EQ(c.present ? 1 : 0, Count(packed, c.field));
    if (!c.present)
      continue;
    if (c.kind == 's') {
      const char* text = nullptr;
      ASSERT_EQ(B_OK, packed.FindString(c.field, &text));
      EXPECT_EQ(c.text, text);
    } else if (c.kind == 'l') {
      int32 value = -1;
      ASSERT_EQ(B_OK, packed.FindInt32(c.field, &value));
      EXPECT_EQ(c.value, value);
    } else {
      // No case expects -1, so a lookup that leaves the variable alone cannot pass for a match.
      int8 value = -1;
      ASSERT_EQ(B_OK, packed.FindInt8(c.field, &value));
      EXPECT_EQ(c.value, value);
    }
  }
}

// The attributes are set in the order Encoding, Message_ID, UIDL and expected back as UIDL, MID,
// Enc, so the order of writing cannot be what decides. The part fields come before them all.
TEST_F(MailConverterTest, FieldsFollowTableOrderAndTextStopsAtNul)
{
  std::string mail = Put("/boot/home/mail/in/m");
  SetStructure(mail, ThreeParts(true));
  SetInt32(mail, "Parlec_Encoding", 7);
  // The explicit length of 11 keeps the NUL and the four letters after it; built from the bare
  // literal, the string would end at the NUL and the case would test nothing.
  SetRaw(mail, "Parlec_Message_ID", std::string("<id@x>\0tail", 11));
  // The opposite case: no NUL is stored, and the text must still come back whole.
  SetRaw(mail, "Parlec_UIDL", "no-nul");
  Convert(mail);

  BMessage packed = Unpacked(mail);
  const char* text = nullptr;
  ASSERT_EQ(B_OK, packed.FindString("MID", &text));
  EXPECT_STREQ("<id@x>", text);
  ASSERT_EQ(B_OK, packed.FindString("UIDL", &text));
  EXPECT_STREQ("no-nul", text);
  std::vector<std::string> order;
  char* name = nullptr;
  type_code type;
  int32 count;
  // GetInfo with B_ANY_TYPE walks the fields by index and fails past the last one, which ends the
  // loop.
  for (int32 i = 0; packed.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
    order.push_back(name);
  std::vector<std::string> expected = {"bf", "bb", "eb", "t", "c", "e", "ct", "fn", "ci",
                                       "UIDL", "MID", "Enc"};
  EXPECT_EQ(expected, order);
}

// The reply address goes only when it equals the sender; a different one stays, and the sender
// stays in both cases.
TEST_F(MailConverterTest, EqualReplyAddressIsRemoved)
{
  std::string same = Put("/boot/home/mail/in/same");
  SetText(same, "MAIL:from", "a@b");
  SetText(same, "MAIL:reply", "a@b");
  std::string other = Put("/boot/home/mail/in/other");
  SetText(other, "MAIL:from", "a@b");
  SetText(other, "MAIL:reply", "c@d");
  Convert(same);
  Convert(other);
  EXPECT_FALSE(Has(same, "MAIL:reply"));
  EXPECT_TRUE(Has(same, "MAIL:from"));
  // Going through c_str() leaves a NUL stored at the end of the attribute out of the comparison.
  EXPECT_EQ("c@d", std::string(Raw(other, "MAIL:reply").c_str()));
  // Nothing else was there: no new attribute is written.
  EXPECT_FALSE(Has(same, "Parlec_St"));
}

TEST_F(MailConverterTest, FileWithoutOldAttributesIsLeftAlone)
{
  std::string mail = Put("/boot/home/mail/in/m", "Subject: x\r\n\r\nbody\r\n");
  SetText(mail, "MAIL:subject", "x");
  Convert(mail);
  EXPECT_EQ(std::vector<std::string>{"MAIL:subject"}, Names(mail));
}

// What cannot be read is kept as it is, never dropped: the rest of the file
// converts, and the conversion says which attributes stayed.
TEST_F(MailConverterTest, UnreadableAttributesStayAndTheRestConverts)
{
  // Each case pairs one unreadable attribute with a good account, so a single run has to keep the
  // one and convert the other.
  struct Case {
    const char* name;
    const char* attribute;
    std::string bytes;
    type_code type;
  } cases[] = {
      {"not-a-message", "Parlec_Structure", "these bytes are no message", B_MESSAGE_TYPE},
      {"cut-message", "Parlec_Structure", "", B_MESSAGE_TYPE},  // filled below
      {"short-number", "Parlec_flags", std::string("\x01\x02", 2), B_INT32_TYPE},
  };
  BMessage whole = ThreeParts(true);
  std::string flat(whole.FlattenedSize(), '\0');
  ASSERT_EQ(B_OK, whole.Flatten(&flat[0], (ssize_t)flat.size()));
  // Half of a real flattened message starts out valid and then breaks off, unlike the first case,
  // whose bytes are wrong from the start.
  cases[1].bytes = flat.substr(0, flat.size() / 2);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string mail = Put(std::string("/boot/home/mail/in/") + c.name);
    SetRaw(mail, c.attribute, c.bytes, c.type);
    SetText(mail, "Parlec_account", "home");
    BNode node(mail.c_str());
    std::vector<std::string> unread;
    EXPECT_FALSE(converti_dossier(&node, &unread));
    // Comparing the whole list also catches a good attribute being reported as unread.
    EXPECT_EQ(std::vector<std::string>{c.attribute}, unread);
    EXPECT_EQ(c.bytes, Raw(mail, c.attribute));
    EXPECT_FALSE(Has(mail, "Parlec_account"));
    BMessage packed = Unpacked(mail);
    const char* account = nullptr;
    EXPECT_EQ(B_OK, packed.FindString("a", &account));
    EXPECT_STREQ("home", account);
    // A second run keeps it too.
    EXPECT_FALSE(converti_dossier(&node, &unread));
    EXPECT_EQ(c.bytes, Raw(mail, c.attribute));
  }

  // A file that reads whole says so.
  std::string fine = Put("/boot/home/mail/in/fine");
  SetStructure(fine, ThreeParts(true));
  BNode node(fine.c_str());
  // The list starts with an entry to show that the converter empties it and does not merely
  // append.
  std::vector<std::string> unread = {"left over"};
  EXPECT_TRUE(converti_dossier(&node, &unread));
  EXPECT_TRUE(unread.empty());
}

// The flag of converti_dossier_mail chooses the pass: false counts files and bytes, true converts.
// The files lie at different depths, one of them directly in the mail directory.
TEST_F(MailConverterTest, FilesOfEveryDepthAreCountedAndConverted)
{
  const std::vector<std::string> files = {
      "/boot/home/mail/top", "/boot/home/mail/in/one", "/boot/home/mail/in/deep/er/two",
      "/boot/home/mail/out/three"};
  int64 bytes = 0;
  for (const std::string& file : files) {
    // The content is as long as the path, 19, 22, 30 and 25 bytes, 96 in all. The lengths differ,
    // so a file that is missed or counted twice changes the sum.
    Put(file, std::string(file.size(), 'x'));
    bytes += (int64)file.size();
    // Each account holds its own file's path, which shows later that each message went back to the
    // file it came from.
    SetText(file, "Parlec_account", file);
  }
  converti_dossier_mail(BDirectory(kMail), false);
  EXPECT_EQ((int32)files.size(), compteur_mail);
  EXPECT_EQ(bytes, taille_mail);
  // Counting must leave the progress index at zero; only the converting pass moves it on.
  EXPECT_EQ(0, index_mail);
  for (const std::string& file : files)
    EXPECT_FALSE(Has(file, "Parlec_St")) << "the counting pass converted " << file;

  converti_dossier_mail(BDirectory(kMail), true);
  EXPECT_EQ((int32)files.size(), index_mail);
  for (const std::string& file : files) {
    const char* account = nullptr;
    BMessage packed = Unpacked(file);
    ASSERT_EQ(B_OK, packed.FindString("a", &account)) << file;
    EXPECT_EQ(file, account);
    EXPECT_FALSE(Has(file, "Parlec_account"));
  }
}

TEST_F(MailConverterTest, StructureThatDoesNotCompressConverts)
{
  std::string mail = Put("/boot/home/mail/in/m");
  // Random bytes alone: zlib's output is larger than its input.
  BMessage structure('mabl');
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise)
    c = (char)random();
  structure.AddData("noise", B_RAW_TYPE, noise.data(), (ssize_t)noise.size());
  SetStructure(mail, structure);
  Convert(mail);

  ASSERT_TRUE(Has(mail, "Parlec_St"));
  EXPECT_FALSE(Has(mail, "Parlec_Structure"));
  BMessage packed = Unpacked(mail);
  // Confirms that the case really arises: the stored attribute is larger than the message it
  // unpacks to.
  EXPECT_GT(Raw(mail, "Parlec_St").size(), (size_t)packed.FlattenedSize());
  const void* data = nullptr;
  ssize_t size = 0;
  ASSERT_EQ(B_OK, packed.FindData("noise", B_RAW_TYPE, &data, &size));
  EXPECT_EQ(noise, std::string(static_cast<const char*>(data), (size_t)size));
}

TEST_F(MailConverterTest, SecondRunChangesNothing)
{
  std::string mail = Put("/boot/home/mail/in/m");
  SetStructure(mail, ThreeParts(true));
  SetText(mail, "Parlec_account", "home");
  SetInt8(mail, "Parlec_return_receipt", 1);
  Convert(mail);
  // The raw bytes are kept rather than the unpacked message, so even a rewrite with equal content
  // but different bytes would show.
  std::string first = Raw(mail, "Parlec_St");
  std::vector<std::string> names = Names(mail);
  Convert(mail);
  EXPECT_EQ(first, Raw(mail, "Parlec_St"));
  EXPECT_EQ(names, Names(mail));
}

TEST_F(MailConverterTest, RunStoppedAfterWritingIsFinishedByTheNext)
{
  // What a run killed between writing the new attribute and removing the
  // old ones leaves: both. The next run keeps the new one as it is.
  std::string mail = Put("/boot/home/mail/in/m");
  SetStructure(mail, ThreeParts(true));
  SetText(mail, "Parlec_account", "home");
  SetInt32(mail, "Parlec_flags", 9);
  // The reference has the same old attributes and is converted normally; its packed attribute is
  // what the interrupted run would have written.
  std::string reference = Put("/boot/home/mail/in/reference");
  SetStructure(reference, ThreeParts(true));
  SetText(reference, "Parlec_account", "home");
  SetInt32(reference, "Parlec_flags", 9);
  Convert(reference);
  SetRaw(mail, "Parlec_St", Raw(reference, "Parlec_St"), B_ANY_TYPE);
  // One old attribute is already gone, as if the run had stopped in the middle of removing them. A
  // message rebuilt from the rest would lack the account.
  BNode(mail.c_str()).RemoveAttr("Parlec_account");

  Convert(mail);
  EXPECT_EQ(Raw(reference, "Parlec_St"), Raw(mail, "Parlec_St"));
  EXPECT_EQ(std::vector<std::string>{"Parlec_St"}, Names(mail));

  // Stopped later, with only old attributes that say nothing left (a zero
  // receipt flag): they go too, although they add nothing to a message.
  SetInt8(mail, "Parlec_return_receipt", 0);
  // On a fresh file an empty account would add an empty field. Here the packed attribute already
  // exists, so it must stay byte for byte while the account is removed.
  SetText(mail, "Parlec_account", "");
  Convert(mail);
  EXPECT_EQ(Raw(reference, "Parlec_St"), Raw(mail, "Parlec_St"));
  EXPECT_EQ(std::vector<std::string>{"Parlec_St"}, Names(mail));
}

TEST_F(MailConverterTest, EstimateIsWholeSecondsAndNeverNegative)
{
  // Durations are in microseconds and the result is cut to whole seconds: 3 * 1999999 = 5999997
  // gives 5, not 6. A negative count or duration gives 0. The last case has a product of 3 *
  // 10^14, far beyond 32 bits.
  struct {
    int32 remaining;
    bigtime_t duration;
    int64 seconds;
  } cases[] = {
      {0, 5000000, 0},     {3, 2000000, 6},     {3, 1999999, 5},
      {-1, 5000000, 0},    {10, -3, 0},         {100000, 3000000000LL, 300000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.seconds, conversion_estimate(c.remaining, c.duration))
        << c.remaining << " x " << c.duration;
}

}  // namespace
