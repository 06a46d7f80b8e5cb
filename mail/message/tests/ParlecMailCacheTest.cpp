// The parse cache attribute: its stored form (a zlib stream of the flattened
// 'mabl' message), loading however well it compressed, field defaults,
// appending setters, counts that vanish below 1, part fields and a save
// interrupted by SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "File.h"
#include "Message.h"
#include "MessageTestFolder.h"
#include "Node.h"
#include "TypeConstants.h"

namespace {

// Checks ParlecMail's stored cache on real message files. The usual path is that Put makes a file,
// a ParlecMail in an inner block sets fields or parses, its destructor stores the cache in the
// attribute Parlec_St, and a second object on the same entry_ref, or a raw attribute read, looks
// at the result. The inner blocks matter: until the first object is destroyed or save_cache is
// called, others see the old state. Two tests fork a child that keeps saving or rewriting, kill it
// and open what it left.
class ParlecMailCacheTest : public MessageTestFolder {};

// Two text parts and one base64 attachment, so a parse gives 3 parts, of which 1 is an enclosure.
// The tests below rely on both counts.
const char kThreeParts[] =
    "Subject: three\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\none\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"x.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
    "--b--\r\n";

TEST_F(ParlecMailCacheTest, StoredFormIsTheCompressedFlatMessage)
{
  entry_ref ref = Put("m", "");
  {
    ParlecMail mail(&ref);
    mail.set_account("home");
  }
  // The block above has ended, so the destructor has already written the attribute. RawAttr
  // reports an absent one as the text <missing>, which has to be ruled out before the bytes are
  // inflated.
  std::string packed = RawAttr(InPath("m"), "Parlec_St");
  ASSERT_NE("<missing>", packed);
  BNode node(InPath("m").c_str());
  attr_info info;
  ASSERT_EQ(B_OK, node.GetAttrInfo("Parlec_St", &info));
  EXPECT_EQ((uint32)B_ANY_TYPE, info.type);
  std::vector<char> flat(4096);
  // In and out value for uncompress: the room available on entry, the flattened length on return.
  // One short field fits easily in 4096 bytes; a larger cache would make the call fail instead of
  // being cut.
  uLongf size = flat.size();
  ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(flat.data()), &size,
                             reinterpret_cast<const Bytef*>(packed.data()), packed.size()));
  BMessage cache;
  ASSERT_EQ(B_OK, cache.Unflatten(flat.data(), (ssize_t)size));
  EXPECT_EQ(kParlecCacheWhat, cache.what);
  // Only the field that was set is stored; fields left at their defaults take no room in the
  // cache.
  EXPECT_EQ(1, cache.CountNames(B_ANY_TYPE));
  const char* account = nullptr;
  ASSERT_EQ(B_OK, cache.FindString("a", &account));
  EXPECT_STREQ("home", account);
}

// 3000 equal part descriptors compress far better than an ordinary cache, so a loader that guesses
// the inflated size as a small multiple of the packed size would lose them.
TEST_F(ParlecMailCacheTest, WellCompressingCacheLoadsWhole)
{
  entry_ref ref = Put("m", "");
  const int32 kParts = 3000;
  {
    ParlecMail mail(&ref);
    mail.set_account("a");
    BMessage* cache = mail.get_structure_pt();
    ASSERT_NE(nullptr, cache);
    ParlecMailBloc bloc;
    for (int32 i = 0; i < kParts; i++)
      bloc.setup_message(cache);
  }
  std::string packed = RawAttr(InPath("m"), "Parlec_St");
  ParlecMail again(&ref);
  ASSERT_TRUE(again.preload_cache());
  type_code type;
  int32 count = 0;
  ASSERT_EQ(B_OK, again.get_structure_pt()->GetInfo("bb", &type, &count));
  EXPECT_EQ(kParts, count);
  EXPECT_EQ(kParts, again.compte_content_bloc());
  // Guards the test itself: if the data packed less than 4 to 1, the case it is meant to cover
  // would no longer be reached.
  EXPECT_GT(again.get_structure_pt()->FlattenedSize(), (ssize_t)packed.size() * 4);
}

// The return value tells whether the field is stored, but what lands in the output differs.
// Encoding and content_loaded write a default even when they return false, while the receipt flag
// and the references leave the caller's variable alone. The server size falls back on the file's
// length, here 10 bytes, and returns true.
TEST_F(ParlecMailCacheTest, DefaultsOfAbsentFields)
{
  entry_ref ref = Put("m", "0123456789");
  ParlecMail mail(&ref);
  uint32 code = 0;
  EXPECT_FALSE(mail.get_encoding(&code));
  EXPECT_EQ((uint32)'iso1', code);
  int8 loaded = 0;
  EXPECT_FALSE(mail.get_content_loaded(&loaded));
  EXPECT_EQ(1, loaded);
  int32 size = 0;
  EXPECT_TRUE(mail.get_server_size(&size));
  EXPECT_EQ(10, size);
  // A value that is neither 0 nor 1, so that any write by the getter would show.
  int8 receipt = 7;
  EXPECT_FALSE(mail.get_return_receipt(&receipt));
  EXPECT_EQ(7, receipt);
  String text("untouched");
  EXPECT_FALSE(mail.get_references(&text));
  EXPECT_STREQ("untouched", text.Text());
  EXPECT_EQ(0, mail.get_location());
}

TEST_F(ParlecMailCacheTest, SettersAppendReplaceAndRemove)
{
  entry_ref ref = Put("m", "");
  ParlecMail mail(&ref);
  String text;
  // Appending to an absent field simply sets it. Below, the plain call replaces B with A and the
  // next append gives AB, with no separator.
  mail.set_references("B", true);
  ASSERT_TRUE(mail.get_references(&text));
  EXPECT_STREQ("B", text.Text());
  mail.set_references("A");
  mail.set_references("B", true);
  mail.get_references(&text);
  EXPECT_STREQ("AB", text.Text());

  // A count below 1 is kept as the absence of nbe: setting 0 removes the field that held 3, and
  // the getter reads the gap as 0.
  mail.set_nb_enclosures(3);
  EXPECT_EQ(3, mail.compte_enclosures());
  mail.set_nb_enclosures(0);
  EXPECT_EQ(0, mail.compte_enclosures());
  type_code type;
  EXPECT_NE(B_OK, mail.get_structure_pt()->GetInfo("nbe", &type));

  int8 html = 5;
  mail.set_parlec_html(1);
  EXPECT_TRUE(mail.get_parlec_html(&html));
  EXPECT_EQ(1, html);
  // Zero is likewise stored by removing the field, so the getter returns false yet still
  // overwrites the 5 or 1 held before with 0.
  mail.set_parlec_html(0);
  EXPECT_FALSE(mail.get_parlec_html(&html));
  EXPECT_EQ(0, html);

  mail.set_encoding('iso2');
  // The second call must replace the value; if it added another one to the field, the getter could
  // still find iso2.
  mail.set_encoding('utf8');
  uint32 code = 0;
  EXPECT_TRUE(mail.get_encoding(&code));
  EXPECT_EQ((uint32)'utf8', code);
}

TEST_F(ParlecMailCacheTest, InMemoryCacheWinsUntilSaved)
{
  entry_ref ref = Put("m", "");
  ParlecMail first(&ref);
  first.set_account("one");
  {
    // Opened while the first object holds an unsaved change, so it finds only what is on disk. It
    // is destroyed before save_cache runs, which leaves the first object as the sole source of
    // what the third one reads.
    ParlecMail second(&ref);
    String account;
    EXPECT_FALSE(second.get_account(&account));
  }
  String account;
  EXPECT_TRUE(first.get_account(&account));
  EXPECT_STREQ("one", account.Text());
  first.save_cache();
  ParlecMail third(&ref);
  EXPECT_TRUE(third.get_account(&account));
  EXPECT_STREQ("one", account.Text());
}

// need_reparsing goes by the presence of the part fields in the cache. A fresh file has none, a
// parse stores them, and a new object finds them again without parsing.
TEST_F(ParlecMailCacheTest, PartFieldsDecideReparsing)
{
  entry_ref ref = Put("m", kThreeParts);
  {
    ParlecMail mail(&ref);
    EXPECT_TRUE(mail.need_reparsing());
    mail.re_parse(true);
    EXPECT_FALSE(mail.need_reparsing());
  }
  ParlecMail mail(&ref);
  EXPECT_FALSE(mail.need_reparsing());
  EXPECT_EQ(3, mail.compte_content_bloc());
  EXPECT_EQ(1, mail.compte_mail_enclosures());
  mail.reset_parsing();
  int32 count;
  // The list of names comes from the code under test, so a part field added there is covered here
  // too. The call also fills count.
  const char* const* fields = parlec_part_fields(&count);
  for (int32 i = 0; i < count; i++) {
    type_code type;
    EXPECT_NE(B_OK, mail.get_structure_pt()->GetInfo(fields[i], &type)) << fields[i];
  }
  EXPECT_TRUE(mail.need_reparsing());
  // With the descriptors gone, counting the parts parses the message again on demand and gets back
  // to 3.
  EXPECT_EQ(3, mail.compte_content_bloc());
}

TEST_F(ParlecMailCacheTest, DamagedStreamReadsAsEmptyAndIsReplaced)
{
  entry_ref ref = Put("m", "Subject: s\r\n\r\ntext\r\n");
  {
    BNode node(InPath("m").c_str());
    // The first two bytes are a valid zlib header, so the failure comes only when the data behind
    // them is inflated.
    const char junk[] = "\x78\x9c not really a stream";
    node.WriteAttr("Parlec_St", B_ANY_TYPE, 0, junk, sizeof(junk));
  }
  {
    ParlecMail mail(&ref);
    // Damage is not reported as a failed load: preload_cache returns true and leaves no cache
    // message. Counting the parts then parses the text, and the destructor stores a good cache
    // over the junk, which the last object confirms.
    EXPECT_TRUE(mail.preload_cache());
    EXPECT_EQ(nullptr, mail.get_structure_pt());
    EXPECT_EQ(1, mail.compte_content_bloc());
  }
  ParlecMail mail(&ref);
  EXPECT_FALSE(mail.need_reparsing());
}

// A process killed while it saves caches leaves the old or the new one, and
// the message parses again to the same parts.
TEST_F(ParlecMailCacheTest, KilledSaveLeavesAWholeCache)
{
  entry_ref ref = Put("m", kThreeParts);
  {
    ParlecMail mail(&ref);
    mail.re_parse(true);
  }
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child loops until it is killed and must not leave this branch, or it would go on running
  // the parent's checks on the same file.
  if (child == 0) {
    close(ready[0]);
    ParlecMail mail(&ref);
    mail.preload_cache();
    std::string big(20000, 'x');
    for (int32 round = 0;; round++) {
      // Rounds alternate between 5 and 20000 characters, so the cache changes size at every save
      // and a mixture of two saves would have some other length.
      mail.set_optional_headers(round % 2 == 0 ? "short" : big.c_str());
      mail.save_cache();
      // Signals after four completed saves, so at least one value is certain to be stored when the
      // parent kills the child.
      if (round == 3)
        (void)!write(ready[1], "r", 1);
    }
  }
  // The parent drops its own write end; otherwise a child that died early would leave the read
  // below waiting for ever instead of returning 0.
  close(ready[1]);
  char byte;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  kill(child, SIGKILL);
  int status;
  // Once the child is reaped nothing writes to the file any more, so the checks see a settled
  // state.
  waitpid(child, &status, 0);
  close(ready[0]);

  ParlecMail mail(&ref);
  ASSERT_EQ(B_OK, mail.erreur());
  ASSERT_TRUE(mail.preload_cache());
  String headers;
  ASSERT_TRUE(mail.get_optional_headers(&headers));
  EXPECT_TRUE(headers == "short" || headers.Length() == 20000);
  EXPECT_EQ(3, mail.compte_content_bloc());
  mail.re_parse(true);
  EXPECT_EQ(3, mail.compte_content_bloc());
}

// Killed while it writes the message text and parses it again: the file
// opens, its cache loads, and a re-parse reads whatever text it holds.
TEST_F(ParlecMailCacheTest, KilledWriteLeavesAMessageThatParses)
{
  entry_ref ref = Put("m", kThreeParts);
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    ParlecMail mail(&ref);
    // One part of 50000 letters against three short parts: the two texts differ in length and in
    // part count, so descriptors left from one would not fit the other.
    std::string other = "Subject: plain\r\n\r\n" + std::string(50000, 'p') + "\r\n";
    for (int32 round = 0;; round++) {
      mail.set_content(round % 2 == 0 ? other.c_str() : kThreeParts, 0, 0);
      mail.re_parse(true);
      if (round == 3)
        (void)!write(ready[1], "r", 1);
    }
  }
  close(ready[1]);
  char byte;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  kill(child, SIGKILL);
  int status;
  waitpid(child, &status, 0);
  close(ready[0]);

  ParlecMail mail(&ref);
  ASSERT_EQ(B_OK, mail.erreur());
  mail.preload_cache();
  mail.re_parse(true);
  int32 parts = mail.compte_content_bloc();
  // The kill may fall in the middle of a write, so the exact count is unknown. What must hold is
  // that there are no more parts than the richer text has and that no part ends beyond the file.
  EXPECT_LE(parts, 3);
  for (int32 i = 0; i < parts; i++) {
    ParlecMailBloc bloc;
    ASSERT_TRUE(mail.get_bloc(i, &bloc));
    EXPECT_LE(bloc.end, (int32)mail.get_size());
  }
}

}  // namespace

namespace {

// A message far down a thread, with many photos: its References and its
// part descriptors make a cache larger than a file system may keep beside
// the file.
std::string LongThreadMessage(int references = 90, int photos = 40)
{
  std::string text = "From: Ann <ann@example.org>\r\nSubject: Re: the trip\r\nReferences:";
  // A fixed non-zero seed keeps the text the same on every run. This xorshift generator would stay
  // at zero for ever if it started there.
  uint64 state = 88172645463325252ull;
  for (int i = 0; i < references; i++) {
    text += " <CA";
    // Random letters hardly compress, which is what makes the stored cache large. Each reference
    // takes 66 characters, so the default 90 give 5940.
    for (int k = 0; k < 44; k++) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      text += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_"[state % 64];
    }
    text += "@mail.example.com>";
  }
  text += "\r\nMessage-Id: <last@example.org>\r\nMime-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"p\"\r\n\r\n--p\r\nContent-Type: text/plain\r\n\r\nphotos\r\n";
  for (int i = 0; i < photos; i++)
    text += "--p\r\nContent-Type: image/jpeg; name=\"IMG_" + std::to_string(140000 + i * 37) +
            ".jpg\"\r\nContent-Transfer-Encoding: base64\r\n\r\n/9j/4AAQSkZJRgABAQ==\r\n";
  return text + "--p--\r\n";
}

}  // namespace

// A copy that left the cache behind (kept in the attribute index alone, as
// a large value is on a full file, and so not copied): the copy still has
// the user's marks and the other fields no parse gives back, and parses its
// parts again. A small cache keeps them itself, with no attribute more.
TEST_F(ParlecMailCacheTest, ACopyThatLeftItsCacheBehindKeepsTheUsersMarks)
{
  // The flag apart says that the marks are also kept in the attribute Parlec_Mk, and
  // referencesApart that the References are kept with them. With 90 references they are too long
  // for that; with 3, about 200 characters, they go along.
  struct Case {
    const char* name;
    std::string text;
    bool apart;
    bool referencesApart;
  } cases[] = {{"small", kThreeParts, false, false},
               {"thread", LongThreadMessage(), true, false},
               // Short References go with the marks.
               {"photos", LongThreadMessage(3, 150), true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32 parts = 0;
    String written;
    {
      std::unique_ptr<ParlecMail> mail = Parsed(c.name, c.text);
      // Counted before the block ends, to compare with what the copy finds by parsing its own
      // text: 41 parts for the thread and 151 for the photos.
      parts = mail->compte_content_bloc();
      mail->get_references(&written);
      mail->set_label(3);
      mail->set_account("Lists");
      mail->set_flags(0x41);
      mail->set_UIDL("uid-7");
      mail->set_location(2);
    }
    EXPECT_GT(parts, 1);
    EXPECT_EQ(c.apart, RawAttr(InPath(c.name), "Parlec_Mk") != "<missing>");
    if (!c.apart)
      continue;

    // The copy: the text and every attribute but the cache.
    const std::string copy = InPath(std::string(c.name) + " copy");
    std::ofstream(Real(copy), std::ios::binary) << c.text;
    std::vector<BNode::Attribute> attributes;
    ASSERT_EQ(B_OK, BNode(InPath(c.name).c_str()).ReadAttrs(&attributes));
    BNode target(copy.c_str());
    // Only the cache attribute is left out, so whatever the copy knows before it parses must come
    // from the other attributes.
    for (const BNode::Attribute& a : attributes)
      if (a.name != kParlecCacheAttribute)
        ASSERT_EQ((ssize_t)a.value.size(), target.WriteAttr(a.name.c_str(), a.type, 0, a.value.data(), a.value.size()));

    entry_ref ref = RefOf(copy);
    ParlecMail mail(&ref);
    int8 label = 0;
    String account, uidl;
    uint32 flags = 0;
    EXPECT_TRUE(mail.get_label(&label));
    EXPECT_EQ(3, label);
    EXPECT_TRUE(mail.get_account(&account));
    EXPECT_STREQ("Lists", account.Text());
    EXPECT_TRUE(mail.get_flags(&flags));
    EXPECT_EQ(0x41u, flags);
    EXPECT_TRUE(mail.get_UIDL(&uidl));
    EXPECT_STREQ("uid-7", uidl.Text());
    EXPECT_EQ(2, mail.get_location());
    String references;
    if (c.referencesApart) {
      EXPECT_TRUE(mail.get_references(&references));
      EXPECT_GT(written.Length(), 150);
      EXPECT_STREQ(written.Text(), references.Text());
    }
    // Comes last because counting the parts parses the text again; the fields above are read
    // before that.
    EXPECT_EQ(parts, mail.compte_content_bloc());
  }
}
