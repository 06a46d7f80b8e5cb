// A fresh virtual root for one converter test, with helpers that write old
// attributes through the platform's attribute calls and read back the
// packed structure the converter writes.
#ifndef CONVERTER_TESTS_CONVERTER_TEST_ROOT_H
#define CONVERTER_TESTS_CONVERTER_TEST_ROOT_H

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConverterGlobals.h"
#include "Message.h"
#include "Node.h"
#include "PathMapping.h"
#include "StorageDefs.h"
#include "TypeConstants.h"

// Gives each test its own temporary directory, which PathMapping places beneath the virtual paths
// the test uses. The Set helpers prepare a file's old attributes, the code under test runs, and
// Raw, Names and Unpacked read back what is stored. The attribute helpers open a new BNode on each
// call and keep no state between them, but they depend on the mapping made in SetUp and so belong
// between SetUp and TearDown.
class ConverterTestRoot : public ::testing::Test {
protected:
  static constexpr const char* kMail = "/boot/home/mail";
  static constexpr const char* kPeople = "/boot/home/people";
  static constexpr const char* kStationery =
      "/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery";

  void SetUp() override
  {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/converter-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    std::filesystem::create_directories(Real("/boot/home"));
    // These counters are globals that outlive a test; without the reset a test would start from
    // the totals of the one before.
    compteur_mail = 0;
    index_mail = 0;
    taille_mail = 0;
    duree_mail = 0;
  }

  void TearDown() override
  {
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

  static std::string Real(const std::string& virtualPath) { return PathMapping::ToReal(virtualPath); }

  // Writes a file (making its folders) and answers its virtual path.
  static std::string Put(const std::string& virtualPath, const std::string& bytes = "")
  {
    std::filesystem::create_directories(std::filesystem::path(Real(virtualPath)).parent_path());
    std::ofstream(Real(virtualPath), std::ios::binary) << bytes;
    return virtualPath;
  }

  static void SetText(const std::string& path, const char* name, const std::string& text)
  {
    BNode node(path.c_str());
    // The size counts the closing zero: "home" is stored as 5 bytes.
    node.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
  }

  static void SetRaw(const std::string& path, const char* name, const std::string& bytes,
                     type_code type = B_STRING_TYPE)
  {
    BNode node(path.c_str());
    node.WriteAttr(name, type, 0, bytes.data(), bytes.size());
  }

  static void SetInt32(const std::string& path, const char* name, int32 value)
  {
    BNode node(path.c_str());
    node.WriteAttr(name, B_INT32_TYPE, 0, &value, sizeof(value));
  }

  static void SetInt8(const std::string& path, const char* name, int8 value)
  {
    BNode node(path.c_str());
    node.WriteAttr(name, B_INT8_TYPE, 0, &value, sizeof(value));
  }

  static void SetStructure(const std::string& path, const BMessage& structure)
  {
    ssize_t size = structure.FlattenedSize();
    std::string flat((size_t)size, '\0');
    // On failure ASSERT_EQ returns from this function, so no attribute is written from a half-made
    // buffer.
    ASSERT_EQ(B_OK, structure.Flatten(&flat[0], size));
    SetRaw(path, "Parlec_Structure", flat, B_MESSAGE_TYPE);
  }

  static bool Has(const std::string& path, const char* name)
  {
    BNode node(path.c_str());
    attr_info info;
    return node.GetAttrInfo(name, &info) == B_OK;
  }

  // The raw bytes of an attribute, or "<missing>".
  static std::string Raw(const std::string& path, const char* name)
  {
    BNode node(path.c_str());
    attr_info info;
    if (node.GetAttrInfo(name, &info) != B_OK)
      return "<missing>";
    // The stored size sets the length, so a text comes back with its closing zero: "123" written
    // by SetText reads as 4 bytes.
    std::string bytes((size_t)info.size, '\0');
    node.ReadAttr(name, info.type, 0, &bytes[0], bytes.size());
    return bytes;
  }

  // The names of every attribute of the file, in the store's order.
  static std::vector<std::string> Names(const std::string& path)
  {
    BNode node(path.c_str());
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH];
    node.RewindAttrs();
    while (node.GetNextAttrName(name) == B_OK)
      names.push_back(name);
    return names;
  }

  // The message packed in "Parlec_St"; an empty message when it is missing
  // or damaged.
  static BMessage Unpacked(const std::string& path)
  {
    BMessage message;
    std::string packed = Raw(path, "Parlec_St");
    if (packed == "<missing>")
      return message;
    // Leaves room for eight times the packed size plus 4096, so 1000 packed bytes get 12096. If
    // the data needs more, uncompress fails and the message stays empty.
    std::vector<char> flat(packed.size() * 8 + 4096);
    // Holds the buffer's capacity going into uncompress and the unpacked length afterwards, which
    // is what Unflatten needs.
    uLongf size = flat.size();
    if (uncompress(reinterpret_cast<Bytef*>(flat.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size()) == Z_OK)
      message.Unflatten(flat.data(), (ssize_t)size);
    return message;
  }

  static int32 Count(const BMessage& message, const char* field)
  {
    type_code type;
    int32 count = 0;
    // GetInfo fails for an absent field, which counts as 0, so callers can compare counts without
    // testing for presence first.
    if (message.GetInfo(field, &type, &count) != B_OK)
      return 0;
    return count;
  }

  // The real path of the temporary directory, not a virtual one.
  std::string fRoot;
};

#endif
