// The mail client reading what the converter wrote: a message parsed by the
// client is turned back into the form of earlier versions, converted, and
// opened again; its parse cache, its parts and their texts must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConverterTestRoot.h"
#include "Entry.h"
#include "MailConverter.h"
#include "ParlecMail.h"

namespace {

// The test makes one round trip: the client parses a message, the fields of its structure get
// their old names and are stored as Parlec_Structure, converti_dossier converts the file, and a
// second ParlecMail loads the result. The structure and part texts saved from the first parse are
// then compared with those of the second object. The order matters: Parlec_St is removed before
// the old form is written, so the conversion starts from old attributes alone.
class ConvertedMessageTest : public ConverterTestRoot {};

// The three parts differ in encoding, and the last carries a name and a Content-ID. =E9 stands for
// one byte outside ASCII, and AAEC decodes to the bytes 0, 1 and 2.
const char kMessage[] =
    "From: ann@example.com\r\nSubject: three parts\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9 one\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"x.bin\"\r\n"
    "Content-ID: <x@y>\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
    "--b--\r\n";

// Moves a field's values under another name, as earlier versions named it.
void Rename(BMessage* message, const char* from, const char* to)
{
  type_code type;
  int32 count = 0;
  ASSERT_EQ(B_OK, message->GetInfo(from, &type, &count)) << from;
  for (int32 i = 0; i < count; i++) {
    const void* data = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(B_OK, message->FindData(from, type, i, &data, &size));
    // Strings vary in length from value to value, so they are added as not fixed-size, other types
    // as fixed-size.
    message->AddData(to, type, data, size, type != B_STRING_TYPE);
  }
  // Removed only after the loop, because data points into the message's own storage.
  message->RemoveName(from);
}

// Walks the fields of expected only, so a field found just in actual passes, such as rre when the
// conversion adds it.
void ExpectSameFields(const BMessage& expected, const BMessage& actual)
{
  char* name = nullptr;
  type_code type;
  int32 count = 0;
  for (int32 i = 0; expected.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
    type_code actualType;
    int32 actualCount = 0;
    ASSERT_EQ(B_OK, actual.GetInfo(name, &actualType, &actualCount)) << name;
    EXPECT_EQ(type, actualType) << name;
    ASSERT_EQ(count, actualCount) << name;
    for (int32 j = 0; j < count; j++) {
      const void* a = nullptr;
      const void* b = nullptr;
      ssize_t aSize = 0, bSize = 0;
      expected.FindData(name, type, j, &a, &aSize);
      actual.FindData(name, type, j, &b, &bSize);
      // Strings built from pointer and size compare length and content, zero bytes included.
      EXPECT_EQ(std::string(static_cast<const char*>(a), (size_t)aSize),
                std::string(static_cast<const char*>(b), (size_t)bSize))
          << name << "[" << j << "]";
    }
  }
}

TEST_F(ConvertedMessageTest, ClientReadsTheConvertedCache)
{
  std::string path = Put("/boot/home/mail/in/m", kMessage);
  entry_ref ref;
  ASSERT_EQ(B_OK, BEntry(path.c_str()).GetRef(&ref));
  BMessage original;
  std::vector<std::string> texts;
  {
    ParlecMail mail(&ref);
    mail.re_parse(true);
    ASSERT_NE(nullptr, mail.get_structure_pt());
    // The copy outlives mail, which is destroyed at the end of this block.
    original = *mail.get_structure_pt();
    ASSERT_EQ(3, mail.compte_content_bloc());
    for (int32 i = 0; i < 3; i++) {
      String text;
      uint32 charset = 0xFFFFFFFFu;
      mail.get_content_bloc(i, &text, &charset, true);
      texts.push_back(text.Text() != nullptr ? text.Text() : "");
    }
  }
  // Without these two checks, texts that are empty both times would pass the comparison at the
  // end.
  ASSERT_NE(std::string::npos, texts[0].find("one"));
  ASSERT_NE(std::string::npos, texts[1].find("two"));

  BMessage old = original;
  // Each pair holds the present name first and the old one second, the order in which Rename takes
  // them.
  const char* names[][2] = {{"bf", "befile"}, {"bb", "debut_bloc"}, {"eb", "fin_bloc"},
                            {"t", "type"},    {"c", "charset"},     {"e", "encoding"},
                            {"ct", "content_type"}, {"fn", "nom_fichier"}, {"ci", "content_id"}};
  for (const auto& name : names)
    Rename(&old, name[0], name[1]);
  BNode(path.c_str()).RemoveAttr("Parlec_St");
  SetStructure(path, old);
  SetText(path, "Parlec_return_receipt_email", "ann@example.com");

  BNode node(path.c_str());
  converti_dossier(&node);
  ASSERT_FALSE(Has(path, "Parlec_Structure"));

  // A fresh object holds nothing from the first parse, so its structure has to come from what the
  // file now stores.
  ParlecMail converted(&ref);
  ASSERT_TRUE(converted.preload_cache());
  ASSERT_NE(nullptr, converted.get_structure_pt());
  ExpectSameFields(original, *converted.get_structure_pt());
  const char* receipt = nullptr;
  ASSERT_EQ(B_OK, converted.get_structure_pt()->FindString("rre", &receipt));
  EXPECT_STREQ("ann@example.com", receipt);
  ASSERT_EQ(3, converted.compte_content_bloc());
  for (int32 i = 0; i < 3; i++) {
    String text;
    uint32 charset = 0xFFFFFFFFu;
    converted.get_content_bloc(i, &text, &charset, true);
    EXPECT_EQ(texts[i], text.Text() != nullptr ? text.Text() : "") << "part " << i;
  }
}

}  // namespace
