// Tests of BMessage: typed fields, lookups and their errors, the flattened
// form (round trips, a golden block, refusal of damaged bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "DataIO.h"
#include "Message.h"
#include "Messenger.h"
#include "String.h"

using platform_detail::FourCharCode;

namespace {

// The data folder is found beside the source path the compiler recorded in __FILE__, so the tests
// need the source tree in place at run time. For a path ending in tests/MessageTest.cpp,
// "golden_message.bin" gives tests/data/golden_message.bin.
std::string DataPath(const char* name) {
  std::string path = __FILE__;
  return path.substr(0, path.rfind('/')) + "/data/" + name;
}

// The buffer gets exactly FlattenedSize() bytes, so a Flatten() that needs more than it announced
// fails the check here. That check does not stop the caller, which still receives the buffer.
std::vector<char> Flat(const BMessage& message) {
  std::vector<char> flat(message.FlattenedSize());
  EXPECT_EQ(message.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
  return flat;
}

// A message with a value of every type, several of them multi-valued.
BMessage EveryType() {
  // The names, values and order below are repeated in ExpectEveryType() and in the list of names
  // in TypedFieldsKeepValuesAndOrder; a change here has to be made there too.
  BMessage nested(FourCharCode("nest"));
  nested.AddString("inner", "deep");
  nested.AddInt32("n", 7);
  BMessage message(FourCharCode("ever"));
  message.AddInt8("i8", -8);
  message.AddUInt8("u8", 200);
  message.AddInt16("i16", -1600);
  message.AddUInt16("u16", 60000);
  // After the first value, each further one equals its index, which lets ExpectEveryType() compare
  // it with the loop counter.
  message.AddInt32("i32", -320000);
  message.AddInt32("i32", 1);
  message.AddInt32("i32", 2);
  message.AddUInt32("u32", 0xfedcba98u);
  message.AddInt64("i64", -6400000000LL);
  message.AddUInt64("u64", 0xfedcba9876543210ull);
  message.AddBool("bool", true);
  message.AddBool("bool", false);
  message.AddFloat("float", 1.5f);
  message.AddDouble("double", -2.25);
  message.AddString("string", "first");
  message.AddString("string", "");
  message.AddString("string", "third");
  // The address serves only as a value to store. ExpectEveryType() checks that the field is found
  // and never follows the pointer, which may not outlive this function.
  message.AddPointer("pointer", &message);
  message.AddRect("rect", BRect(1, 2, 30, 40));
  message.AddPoint("point", BPoint(-3.5f, 4));
  message.AddMessage("message", &nested);
  const uint8 raw[] = {0, 1, 2, 255};
  message.AddData("raw", B_RAW_TYPE, raw, sizeof raw);
  // The last argument says that the values need not share one size, so two and then four bytes can
  // go under the same name. A field added as fixed-size would refuse the second.
  message.AddData("var", FourCharCode("VARI"), "ab", 2, false);
  message.AddData("var", FourCharCode("VARI"), "cdef", 4, false);
  return message;
}

// A failed ASSERT leaves only this function; the calling test goes on with its next statement.
void ExpectEveryType(const BMessage& m) {
  int8 i8;
  uint8 u8;
  int16 i16;
  uint16 u16;
  int32 i32;
  uint32 u32;
  int64 i64;
  uint64 u64;
  bool b;
  float f;
  double d;
  const char* s;
  void* p;
  BRect r;
  BPoint pt;
  EXPECT_EQ(m.what, static_cast<uint32>(FourCharCode("ever")));
  ASSERT_EQ(m.FindInt8("i8", &i8), B_OK);
  EXPECT_EQ(i8, -8);
  ASSERT_EQ(m.FindUInt8("u8", &u8), B_OK);
  EXPECT_EQ(u8, 200);
  ASSERT_EQ(m.FindInt16("i16", &i16), B_OK);
  EXPECT_EQ(i16, -1600);
  ASSERT_EQ(m.FindUInt16("u16", &u16), B_OK);
  EXPECT_EQ(u16, 60000);
  for (int32 i = 0; i < 3; i++) {
    ASSERT_EQ(m.FindInt32("i32", i, &i32), B_OK);
    // Index 0 expects -320000, index 1 expects 1 and index 2 expects 2.
    EXPECT_EQ(i32, i == 0 ? -320000 : i);
  }
  ASSERT_EQ(m.FindUInt32("u32", &u32), B_OK);
  EXPECT_EQ(u32, 0xfedcba98u);
  ASSERT_EQ(m.FindInt64("i64", &i64), B_OK);
  EXPECT_EQ(i64, -6400000000LL);
  ASSERT_EQ(m.FindUInt64("u64", &u64), B_OK);
  EXPECT_EQ(u64, 0xfedcba9876543210ull);
  ASSERT_EQ(m.FindBool("bool", 0, &b), B_OK);
  EXPECT_TRUE(b);
  ASSERT_EQ(m.FindBool("bool", 1, &b), B_OK);
  EXPECT_FALSE(b);
  ASSERT_EQ(m.FindFloat("float", &f), B_OK);
  EXPECT_EQ(f, 1.5f);
  ASSERT_EQ(m.FindDouble("double", &d), B_OK);
  EXPECT_EQ(d, -2.25);
  // The empty text in the middle is a value of its own: if it were dropped, "third" would turn up
  // at index 1.
  const char* strings[] = {"first", "", "third"};
  for (int32 i = 0; i < 3; i++) {
    ASSERT_EQ(m.FindString("string", i, &s), B_OK);
    EXPECT_STREQ(s, strings[i]);
  }
  ASSERT_EQ(m.FindPointer("pointer", &p), B_OK);
  ASSERT_EQ(m.FindRect("rect", &r), B_OK);
  EXPECT_EQ(r, BRect(1, 2, 30, 40));
  ASSERT_EQ(m.FindPoint("point", &pt), B_OK);
  EXPECT_EQ(pt, BPoint(-3.5f, 4));
  BMessage nested;
  ASSERT_EQ(m.FindMessage("message", &nested), B_OK);
  EXPECT_EQ(nested.what, static_cast<uint32>(FourCharCode("nest")));
  ASSERT_EQ(nested.FindString("inner", &s), B_OK);
  EXPECT_STREQ(s, "deep");
  const void* data;
  ssize_t size;
  ASSERT_EQ(m.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
  ASSERT_EQ(size, 4);
  // The first byte is zero, so a text comparison would stop at once. The size was asserted just
  // before, which keeps memcmp within the four bytes.
  EXPECT_EQ(memcmp(data, "\x00\x01\x02\xff", 4), 0);
  ASSERT_EQ(m.FindData("var", FourCharCode("VARI"), 1, &data, &size), B_OK);
  // The value was added without a terminating zero, so the string has to be built from the
  // reported size.
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "cdef");
}

}  // namespace

// The same checks run on the built message, a copy and an assigned one, so a field type that one
// of these paths handles wrongly shows up by name.
TEST(MessageTest, TypedFieldsKeepValuesAndOrder) {
  BMessage message = EveryType();
  ExpectEveryType(message);
  BMessage copy(message);
  ExpectEveryType(copy);
  // The target starts with a field that the source lacks. Its absence afterwards shows that
  // assignment replaces the old content and does not merge into it.
  BMessage assigned(1);
  assigned.AddInt32("gone", 1);
  assigned = message;
  ExpectEveryType(assigned);
  EXPECT_FALSE(assigned.HasInt32("gone"));

  // Field order is the order of first addition.
  const char* expected[] = {"i8", "u8", "i16", "u16", "i32", "u32", "i64", "u64", "bool",
                            "float", "double", "string", "pointer", "rect", "point",
                            "message", "raw", "var"};
  // Names are counted, not values: the 24 values of EveryType() sit under 18 names. The assertion
  // also keeps the loop within the expected list.
  ASSERT_EQ(message.CountNames(B_ANY_TYPE), 18);
  for (int32 i = 0; i < 18; i++) {
    char* name;
    type_code type;
    int32 count;
    ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, expected[i]);
  }
}

TEST(MessageTest, LookupErrorsLeaveOutputsAlone) {
  BMessage message;
  message.AddInt32("n", 5);
  // 99 here and 3.0f below are marks that no stored field holds, so a failed lookup that wrote to
  // its output would be noticed.
  int32 value = 99;
  EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
  // The field has one value, at index 0, so index 1 is the first one out of range. A known name
  // with a bad index gets a different error from an unknown name.
  EXPECT_EQ(message.FindInt32("n", 1, &value), B_BAD_INDEX);
  float f = 3.0f;
  EXPECT_EQ(message.FindFloat("n", &f), B_BAD_TYPE);
  EXPECT_EQ(value, 99);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(message.FindInt32(nullptr, &value), B_BAD_VALUE);

  // A field keeps one type; a fixed-size field keeps one size.
  EXPECT_EQ(message.AddFloat("n", 1.0f), B_BAD_TYPE);
  // The first value sets the size for the whole field: two bytes here, so the three bytes that
  // follow are refused.
  EXPECT_EQ(message.AddData("fixed", FourCharCode("FIXD"), "ab", 2, true), B_OK);
  EXPECT_EQ(message.AddData("fixed", FourCharCode("FIXD"), "abc", 3, true), B_BAD_VALUE);
  // B_ANY_TYPE is a wildcard for lookups and cannot be the type of a stored value.
  EXPECT_EQ(message.AddData("any", B_ANY_TYPE, "ab", 2), B_BAD_VALUE);
  // Typed data must have its type's size.
  EXPECT_EQ(message.AddData("short", B_INT32_TYPE, "ab", 2), B_BAD_VALUE);
  EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);

  // Replacing never adds: the name is still absent when HasInt32() asks for it at the end.
  EXPECT_EQ(message.ReplaceInt32("missing", 1), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.ReplaceInt32("n", 1, 7), B_BAD_INDEX);
  EXPECT_FALSE(message.HasInt32("missing"));
}

TEST(MessageTest, ReplaceAndRemove) {
  BMessage message;
  message.AddString("s", "short");
  message.AddString("s", "second");
  // Without an index the first value is meant. It grows from 5 to 20 characters and the second
  // shrinks from 6 to 1, and afterwards each index must still give its own text.
  EXPECT_EQ(message.ReplaceString("s", "a much longer string"), B_OK);
  EXPECT_EQ(message.ReplaceString("s", 1, BString("x")), B_OK);
  BString text;
  ASSERT_EQ(message.FindString("s", &text), B_OK);
  EXPECT_EQ(text, "a much longer string");
  ASSERT_EQ(message.FindString("s", 1, &text), B_OK);
  EXPECT_EQ(text, "x");

  message.AddInt32("n", 1);
  message.AddInt32("n", 2);
  message.AddInt32("n", 3);
  // Removing the middle value closes the gap: 1, 2, 3 becomes 1, 3, so index 1 now gives 3.
  EXPECT_EQ(message.RemoveData("n", 1), B_OK);
  int32 value;
  ASSERT_EQ(message.FindInt32("n", 1, &value), B_OK);
  EXPECT_EQ(value, 3);
  // A bad index is an error and removes nothing, so the name is still there for RemoveName(),
  // which succeeds once and then no longer finds it.
  EXPECT_EQ(message.RemoveData("n", 5), B_BAD_INDEX);
  EXPECT_EQ(message.RemoveName("n"), B_OK);
  EXPECT_EQ(message.RemoveName("n"), B_NAME_NOT_FOUND);

  type_code type;
  int32 count;
  ASSERT_EQ(message.GetInfo("s", &type, &count), B_OK);
  EXPECT_EQ(type, B_STRING_TYPE);
  EXPECT_EQ(count, 2);
  // No int32 field is left, so the type itself is reported as missing. In the next call the type
  // exists, but its two values share one name, so index 1 is past the end. Outputs the caller does
  // not want may be null.
  EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 0, nullptr, nullptr, nullptr), B_BAD_TYPE);
  EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 1, nullptr, nullptr, nullptr), B_BAD_INDEX);

  EXPECT_FALSE(message.IsEmpty());
  message.MakeEmpty();
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
}

// Every field is found whatever the order of the lookups: forwards,
// backwards, shuffled, alternating between two messages, after a field was
// removed, and in a message made where another was just deleted.
TEST(MessageTest, FieldsAreFoundInAnyOrder) {
  // Each field holds the number in its own name, such as 7 under "a7", so a lookup that lands on
  // the wrong field gives a wrong value instead of passing unnoticed.
  auto make = [](int count, const char* prefix) {
    auto message = std::make_unique<BMessage>('test');
    for (int i = 0; i < count; i++)
      message->AddInt32((prefix + std::to_string(i)).c_str(), i);
    return message;
  };
  std::unique_ptr<BMessage> a = make(12, "a"), b = make(5, "b");
  std::vector<int> order(12);
  for (int i = 0; i < 12; i++) order[i] = i;
  // The forward and reversed orders are copied out before the shuffle below changes the vector in
  // place.
  std::vector<std::vector<int>> orders = {order, {order.rbegin(), order.rend()}};
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  orders.push_back(order);
  for (const auto& sequence : orders) {
    for (int i : sequence) {
      int32 value = -1;
      ASSERT_EQ(B_OK, a->FindInt32(("a" + std::to_string(i)).c_str(), &value)) << i;
      EXPECT_EQ(i, value);
      // Twelve steps are folded onto the five fields of the second message, so step 11 asks for
      // "b1". Switching messages at each step would expose a lookup position remembered from the
      // other one.
      ASSERT_EQ(B_OK, b->FindInt32(("b" + std::to_string(i % 5)).c_str(), &value)) << i;
      EXPECT_EQ(i % 5, value);
      // This name was found in the other message at the first step but does not exist in this one,
      // so a result carried over between messages would show here.
      EXPECT_EQ(B_NAME_NOT_FOUND, a->FindInt32("b0", &value));
    }
  }
  int32 value = -1;
  // The field is looked up right before its removal, so that anything remembered about the last
  // lookup points at what is about to go. The new last field and the first one must still be
  // found.
  ASSERT_EQ(B_OK, a->FindInt32("a11", &value));
  ASSERT_EQ(B_OK, a->RemoveName("a11"));
  EXPECT_EQ(B_NAME_NOT_FOUND, a->FindInt32("a11", &value));
  ASSERT_EQ(B_OK, a->FindInt32("a10", &value));
  EXPECT_EQ(10, value);
  ASSERT_EQ(B_OK, a->FindInt32("a0", &value));
  EXPECT_EQ(0, value);
  // The old message must be gone before the next is made. Only then can the allocator hand out the
  // same address again, though nothing guarantees that it does.
  a.reset();
  std::unique_ptr<BMessage> c = make(3, "c");
  // The first lookup in the new message asks for its last field, not its first.
  for (int i : {2, 0, 1, 2}) {
    ASSERT_EQ(B_OK, c->FindInt32(("c" + std::to_string(i)).c_str(), &value)) << i;
    EXPECT_EQ(i, value);
  }
}

TEST(MessageTest, FlattenRoundTripKeepsEveryTypeAndOrder) {
  BMessage message = EveryType();
  std::vector<char> flat = Flat(message);
  BMessage back;
  ASSERT_EQ(back.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
  ExpectEveryType(back);
  // Flattening the copy gives the same bytes: nothing was reordered.
  EXPECT_EQ(Flat(back), flat);

  BMessage fromHeader;
  // This form is given no length and has to go by the size written in the block, so the caller
  // must be sure that this many bytes are there.
  ASSERT_EQ(fromHeader.Unflatten(flat.data()), B_OK);
  ExpectEveryType(fromHeader);

  BMessage empty;
  // Even an empty message has a header of four 32-bit numbers: the format mark, the total size,
  // the what code and the field count. RawBlock::Bytes() writes the same layout.
  EXPECT_EQ(empty.FlattenedSize(), 16);
  std::vector<char> small(8);
  // Eight bytes cannot hold even the header.
  EXPECT_EQ(message.Flatten(small.data(), 8), B_BUFFER_OVERFLOW);
}

TEST(MessageTest, StreamHoldsMessagesOneAfterAnother) {
  BMessage first = EveryType();
  BMessage second(FourCharCode("two "));
  second.AddString("name", "second");
  BMallocIO stream;
  ssize_t written = 0;
  ASSERT_EQ(first.Flatten(&stream, &written), B_OK);
  EXPECT_EQ(written, first.FlattenedSize());
  ASSERT_EQ(second.Flatten(&stream), B_OK);
  stream.Write("tail", 4);

  // Writing left the position at the end, so it is set back before reading. From here each
  // Unflatten() must consume exactly its own message, or the next one would start at the wrong
  // byte.
  stream.Seek(0, SEEK_SET);
  BMessage a, b, c;
  ASSERT_EQ(a.Unflatten(&stream), B_OK);
  ExpectEveryType(a);
  ASSERT_EQ(b.Unflatten(&stream), B_OK);
  EXPECT_EQ(b.what, static_cast<uint32>(FourCharCode("two ")));
  // What follows the messages is left in the stream and is not a message.
  EXPECT_EQ(c.Unflatten(&stream), B_NOT_A_MESSAGE);
  BMessage d;
  EXPECT_EQ(d.Unflatten(&stream), B_NOT_A_MESSAGE);  // at the end
}

// A stream reader that notes the largest read asked of it.
class ReadSizeIO : public BMemoryIO {
 public:
  ReadSizeIO(const void* data, size_t length) : BMemoryIO(data, length) {}
  // Only reads that pass through here are noted. The size is recorded as requested, before the
  // base class cuts it down to what is there.
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override {
    largest = std::max(largest, size);
    return BMemoryIO::ReadAt(position, buffer, size);
  }
  size_t largest = 0;
};

// A short stream whose size field claims 128 MiB (a fuzzer's find): the
// reader must fail on the missing bytes without first claiming a block of
// the claimed size.
TEST(MessageTest, StreamSizeFieldLargerThanTheData) {
  std::ifstream in(DataPath("oversized_size_field.bin"), std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing data file";
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32 claimed;
  // The size field is the second number of the header, at offset 4. The assertion below guards the
  // data file: with a small claimed size the test would pass without proving anything.
  memcpy(&claimed, bytes.data() + 4, sizeof claimed);
  ASSERT_GT(claimed, 100u * 1024 * 1024);

  ReadSizeIO stream(bytes.data(), bytes.size());
  BMessage message;
  EXPECT_EQ(message.Unflatten(&stream), B_BAD_DATA);
  // The limit of 1 MiB applies to a single read, so a reader that takes a large message in pieces
  // stays within it.
  EXPECT_LE(stream.largest, 1024u * 1024u);
}

TEST(MessageTest, GoldenBlock) {
  BMessage message(FourCharCode("gold"));
  message.AddInt32("n", 5);
  message.AddString("s", "hi");
  std::vector<char> flat = Flat(message);

  std::ifstream in(DataPath("golden_message.bin"), std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file";
  std::vector<char> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A round trip would not notice a format change made to writer and reader alike; comparing with
  // stored bytes does.
  EXPECT_EQ(flat, golden);

  BMessage back;
  // The stored bytes are read here, not the fresh ones, so reading blocks written earlier is
  // checked even when the comparison above has failed.
  ASSERT_EQ(back.Unflatten(golden.data(), static_cast<ssize_t>(golden.size())), B_OK);
  int32 n;
  const char* s;
  ASSERT_EQ(back.FindInt32("n", &n), B_OK);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(back.FindString("s", &s), B_OK);
  EXPECT_STREQ(s, "hi");
}

// Damaged blocks are refused without reading past the bytes given: each
// attempt reads from a buffer of exactly the given size, so a read past it
// shows under the address sanitizer.
TEST(MessageTest, RefusesTruncatedAndRandomBytes) {
  std::vector<char> flat = Flat(EveryType());
  // Each proper prefix is tried, from no bytes at all up to one byte short of the whole block.
  for (size_t length = 0; length < flat.size(); length++) {
    std::unique_ptr<char[]> piece(new char[length + 1]);
    memcpy(piece.get(), flat.data(), length);
    // The message starts with content of its own, so that a refusal which had already cleared or
    // partly filled it would be seen.
    BMessage message(FourCharCode("keep"));
    message.AddInt32("kept", 1);
    EXPECT_NE(message.Unflatten(piece.get(), static_cast<ssize_t>(length)), B_OK) << length;
    // A refused block leaves the message as it was.
    EXPECT_EQ(message.what, static_cast<uint32>(FourCharCode("keep")));
    EXPECT_TRUE(message.HasInt32("kept"));

    // The same cut bytes go through the stream reader as well, which learns of the end only when a
    // read comes up short.
    BMemoryIO stream(piece.get(), length);
    EXPECT_NE(message.Unflatten(&stream), B_OK) << length;
  }

  // With a fixed seed the generator gives the same numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261213);
  int accepted = 0;
  for (int round = 0; round < 3000; round++) {
    std::vector<char> bytes = flat;
    // One to four bytes change, always starting from the intact block. Two changes may hit the
    // same byte, and a byte may be replaced by its own value, so a round can leave the block as it
    // was.
    int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; i++)
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
    std::unique_ptr<char[]> exact(new char[bytes.size()]);
    memcpy(exact.get(), bytes.data(), bytes.size());
    BMessage message;
    // Acceptance is not a failure in itself. The accepted message then goes through Flat(), whose
    // own check fails the test if it cannot be written.
    if (message.Unflatten(exact.get(), static_cast<ssize_t>(bytes.size())) == B_OK) {
      accepted++;
      // Whatever was accepted can be read and written again.
      EXPECT_EQ(Flat(message).size(), static_cast<size_t>(message.FlattenedSize()));
    }
  }
  // Mutations inside values are legitimate messages; most others are not.
  EXPECT_LT(accepted, 3000);

  for (int round = 0; round < 500; round++) {
    // Lengths run from 0 to 199, so some pieces are shorter than the 16-byte header and others
    // have room for fields.
    size_t length = random() % 200;
    std::unique_ptr<char[]> noise(new char[length + 1]);
    for (size_t i = 0; i < length; i++) noise[i] = static_cast<char>(random() & 0xff);
    BMessage message;
    EXPECT_NE(message.Unflatten(noise.get(), static_cast<ssize_t>(length)), B_OK);
  }
}

// A flattened block built field by field, so a test can write what the
// class itself never would.
class RawBlock {
 public:
  explicit RawBlock(uint32 what) : fWhat(what) {}
  // Appends the type, a flag byte, a two-byte name length, the name without a terminating zero,
  // the number of values, and each value after its own size. Nothing is checked, so repeated names
  // and wrong sizes go in as given. An int32 named "a" takes 4+1+2+1+4+4+4 = 20 bytes.
  RawBlock& Field(type_code type, const std::string& name, std::vector<std::vector<char>> values,
                  bool fixedSize = false) {
    Put(type);
    fFields.push_back(fixedSize ? 1 : 0);
    // The length comes from the string object, so a zero inside the name counts: "a\0b" is written
    // with length 3. Names must stay below 65536 bytes to fit.
    uint16 length = static_cast<uint16>(name.size());
    fFields.insert(fFields.end(), reinterpret_cast<char*>(&length),
                   reinterpret_cast<char*>(&length) + 2);
    fFields.insert(fFields.end(), name.begin(), name.end());
    Put(static_cast<uint32>(values.size()));
    for (const std::vector<char>& value : values) {
      Put(static_cast<uint32>(value.size()));
      fFields.insert(fFields.end(), value.begin(), value.end());
    }
    fCount++;
    // Returning the object lets calls be chained. The case table below copies the result, so it
    // does not depend on the temporary that the chain started from.
    return *this;
  }
  // The header is made last because the total size and the field count are known only once the
  // fields are in. The object stays unchanged and can be asked again.
  std::vector<char> Bytes() const {
    std::vector<char> out;
    auto put = [&out](uint32 v) {
      out.insert(out.end(), reinterpret_cast<char*>(&v), reinterpret_cast<char*>(&v) + 4);
    };
    put(FourCharCode("PMF1"));
    // The size covers the header too: one 20-byte field makes a block of 36.
    put(static_cast<uint32>(16 + fFields.size()));
    put(fWhat);
    put(fCount);
    out.insert(out.end(), fFields.begin(), fFields.end());
    return out;
  }

 private:
  // Numbers are copied in the byte order of the machine, with no conversion.
  void Put(uint32 v) {
    fFields.insert(fFields.end(), reinterpret_cast<char*>(&v), reinterpret_cast<char*>(&v) + 4);
  }
  uint32 fWhat;
  // Counts fields, not values: a field with two values adds one.
  uint32 fCount = 0;
  std::vector<char> fFields;
};

// The terminating zero is part of a text value, so "x" becomes two bytes. The case of a text
// without its end leaves exactly this byte off.
std::vector<char> Text(const char* text) {
  return std::vector<char>(text, text + strlen(text) + 1);
}
std::vector<char> Int32(int32 v) {
  return std::vector<char>(reinterpret_cast<char*>(&v), reinterpret_cast<char*>(&v) + 4);
}

// A damaged message inside another is refused with the outer one, at any
// depth, as it would be on its own.
TEST(MessageTest, DamageInANestedMessageRefusesTheWhole) {
  // The flag tells whether the inner block should be accepted, and the same answer is expected on
  // its own, one level deep and two levels deep. The sound case shows that the refusals come from
  // the damage and not from the way RawBlock builds its blocks.
  struct Case {
    const char* what;
    RawBlock inner;
    bool good;
  } cases[] = {
      {"sound",
       RawBlock(1).Field(B_STRING_TYPE, "a", {Text("x")}).Field(B_INT32_TYPE, "b", {Int32(2)}),
       true},
      {"a name twice",
       RawBlock(1).Field(B_STRING_TYPE, "a", {Text("x")}).Field(B_INT32_TYPE, "a", {Int32(2)}),
       false},
      {"a text without its end", RawBlock(1).Field(B_STRING_TYPE, "a", {std::vector<char>{'x'}}),
       false},
      {"an int32 of three bytes", RawBlock(1).Field(B_INT32_TYPE, "a", {std::vector<char>(3)}),
       false},
      {"fixed sizes that differ",
       RawBlock(1).Field(B_RAW_TYPE, "a", {std::vector<char>(2), std::vector<char>(3)}, true),
       false},
      {"a name with a zero", RawBlock(1).Field(B_INT32_TYPE, std::string("a\0b", 3), {Int32(2)}),
       false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> inner = c.inner.Bytes();
    BMessage alone;
    // Comparing success with the flag covers both outcomes in one line and leaves open which error
    // a refusal reports.
    EXPECT_EQ(alone.Unflatten(inner.data(), static_cast<ssize_t>(inner.size())) == B_OK, c.good);
    // The inner bytes become the value of a message field, and that whole block is then wrapped
    // once more. The second wrapping puts an int32 first, so the nested message is not always the
    // first field.
    std::vector<char> once = RawBlock(2).Field(B_MESSAGE_TYPE, "m", {inner}).Bytes();
    std::vector<char> twice =
        RawBlock(3).Field(B_INT32_TYPE, "n", {Int32(1)}).Field(B_MESSAGE_TYPE, "m", {once}).Bytes();
    for (const std::vector<char>* outer : {&once, &twice}) {
      BMessage message;
      EXPECT_EQ(message.Unflatten(outer->data(), static_cast<ssize_t>(outer->size())) == B_OK,
                c.good);
    }
    // Acceptance alone would not show that the content arrived, so the sound case is unpacked
    // level by level down to its text.
    if (c.good) {
      BMessage message, middle, deepest;
      ASSERT_EQ(message.Unflatten(twice.data(), static_cast<ssize_t>(twice.size())), B_OK);
      ASSERT_EQ(message.FindMessage("m", &middle), B_OK);
      ASSERT_EQ(middle.FindMessage("m", &deepest), B_OK);
      const char* text = nullptr;
      ASSERT_EQ(deepest.FindString("a", &text), B_OK);
      EXPECT_STREQ(text, "x");
    }
  }
}

TEST(MessageTest, MessengerFromAnotherProcessAddressesNothing) {
  BMessage message;
  // The three numbers are added as raw data of the messenger type, which skips AddMessenger() and
  // imitates a value made elsewhere. Their 12 bytes pass the size check for typed data.
  int32 foreign[3] = {5, 6, 0x7fffffff};
  ASSERT_EQ(message.AddData("m", B_MESSENGER_TYPE, foreign, sizeof foreign), B_OK);
  BMessenger messenger;
  // The lookup succeeds although the messenger leads nowhere, so the status alone does not tell
  // whether it can be used; IsValid() does.
  ASSERT_EQ(message.FindMessenger("m", &messenger), B_OK);
  EXPECT_FALSE(messenger.IsValid());
  // None of the three numbers is taken over as the looper token.
  EXPECT_EQ(messenger._LooperToken(), -1);
}
