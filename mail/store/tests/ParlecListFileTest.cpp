// The settings list file: round trips, damaged and foreign files, and saves
// that are whole or nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "ParlecListFile.h"
#include "StoreTestFolder.h"

namespace {

const ParlecListFormat kUserList = {"TestList", 'TSTE', "PARLEC1.0F1-T", true, false, true};
const ParlecListFormat kCacheList = {"TestCache", 'TSTE', "PARLEC1.0F1-T", false, false, false};

class ParlecListFileTest : public StoreTestFolder {
protected:
  bool SaveNames(const ParlecListFormat& format, const std::vector<std::string>& names) {
    // Save asks for the records one by one through the callback, which fills in the message for
    // index i.
    return ParlecListFile::Save(kSettings, format, int32(names.size()),
                                [&](int32 i, BMessage* record) {
                                  record->what = 'TSTR';
                                  record->AddString("TSTR:name", names[i].c_str());
                                });
  }

  // The names read, or {"<none>"} when the file was refused.
  std::vector<std::string> LoadNames(const ParlecListFormat& format) {
    std::vector<std::string> names;
    int32 count = ParlecListFile::Load(kSettings, format, "TestList", [&](BMessage* record) {
      // The empty default keeps the pointer valid if a record has no name.
      const char* name = "";
      record->FindString("TSTR:name", &name);
      names.push_back(name);
    });
    // Keeps a refused file apart from a valid empty one, which gives an empty vector.
    if (count < 0) return {"<none>"};
    // The returned count has to match the number of times the callback ran.
    EXPECT_EQ(size_t(count), names.size());
    return names;
  }

  std::string Header(int32 count, const char* version = "PARLEC1.0F1-T") {
    // Built by hand and not through Save, so the tests can check the bytes Save writes and can
    // make headers it would not.
    BMessage header('TSTE');
    header.AddString("TSTE:signature", version);
    header.AddInt32("TSTE:nb", count);
    return Flat(header);
  }

  static std::string Record(const char* name) {
    BMessage record('TSTR');
    record.AddString("TSTR:name", name);
    return Flat(record);
  }

  static std::string Flat(const BMessage& message) {
    // Flatten writes into memory that must already be large enough, so the string is sized first.
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    message.Flatten(&bytes[0], ssize_t(bytes.size()));
    return bytes;
  }
};

}  // namespace

TEST_F(ParlecListFileTest, RoundTripsRecordsInOrder) {
  ASSERT_TRUE(SaveNames(kUserList, {"one", "two", "three"}));
  EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), LoadNames(kUserList));
  // The messages follow one another directly, with no separator or padding.
  EXPECT_EQ(Header(3) + Record("one") + Record("two") + Record("three"),
            Read(Settings("TestList")));

  ASSERT_TRUE(SaveNames(kUserList, {}));
  // Saving no records still writes a header with count 0, and the file then loads as an empty list
  // instead of being refused.
  EXPECT_EQ(Header(0), Read(Settings("TestList")));
  EXPECT_EQ(std::vector<std::string>{}, LoadNames(kUserList));
}

TEST_F(ParlecListFileTest, ReadsOnlyTheCountedRecordsAndStopsAtADamagedOne) {
  // "c" lies beyond the count of 2 and is ignored.
  Write(Settings("TestList").substr(1), Header(2) + Record("a") + Record("b") + Record("c"));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), LoadNames(kUserList));

  std::string damaged = Record("b");
  // Changing the first byte makes the record unreadable. "c" behind it is intact but is not
  // reached.
  damaged[0] ^= 0x55;
  std::string bytes = Header(3) + Record("a") + damaged + Record("c");
  Write(Settings("TestList").substr(1), bytes);
  EXPECT_EQ((std::vector<std::string>{"a"}), LoadNames(kUserList));
  // The next save keeps only "a": a copy keeps what could not be read.
  EXPECT_EQ(bytes, Read(Settings("TestList.corrupt")));
  // The file is copied here, not moved, because its readable part is still in use.
  EXPECT_EQ(bytes, Read(Settings("TestList")));
  std::filesystem::remove(Real(Settings("TestList.corrupt")));

  // A huge count reads what there is.
  Write(Settings("TestList").substr(1), Header(0x7fffffff) + Record("a"));
  // The count is an upper limit; reading also ends where the file does.
  EXPECT_EQ((std::vector<std::string>{"a"}), LoadNames(kUserList));
  Write(Settings("TestList").substr(1), Header(-5) + Record("a"));
  // A negative count refuses the whole file, even though a good record follows.
  EXPECT_EQ((std::vector<std::string>{"<none>"}), LoadNames(kUserList));
}

TEST_F(ParlecListFileTest, ForeignHeadersLoadNothingAndStayOnDisk) {
  // The version must match in full: one differs in its last letter, one is a letter short and one
  // a letter long. A comparison of prefixes would let the longest through.
  for (const std::string& header :
       {Header(1, "PARLEC1.0F1-U"), Header(1, "PARLEC1.0F1-"), Header(1, "PARLEC1.0F1-TT")}) {
    std::string bytes = header + Record("a");
    Write(Settings("TestList").substr(1), bytes);
    EXPECT_EQ((std::vector<std::string>{"<none>"}), LoadNames(kUserList));
    EXPECT_EQ(bytes, Read(Settings("TestList")));
  }
  BMessage otherTag('XXXX');
  otherTag.AddString("TSTE:signature", "PARLEC1.0F1-T");
  otherTag.AddInt32("TSTE:nb", 1);
  // The version is right here but the message's tag is not, and that alone is enough to refuse the
  // file.
  Write(Settings("TestList").substr(1), Flat(otherTag));
  EXPECT_EQ((std::vector<std::string>{"<none>"}), LoadNames(kUserList));
  EXPECT_TRUE(Exists(Settings("TestList")));
}

TEST_F(ParlecListFileTest, UnreadableUserFilesAreSetAsideAndCachesDeleted) {
  Write(Settings("TestList").substr(1), "garbage bytes");
  EXPECT_EQ((std::vector<std::string>{"<none>"}), LoadNames(kUserList));
  // With no readable header the file is moved away, unlike one with a readable header of another
  // version, which stays under its name.
  EXPECT_FALSE(Exists(Settings("TestList")));
  EXPECT_EQ("garbage bytes", Read(Settings("TestList.corrupt")));
  // A second damaged file does not replace the first one set aside.
  Write(Settings("TestList").substr(1), "more garbage");
  LoadNames(kUserList);
  EXPECT_EQ("garbage bytes", Read(Settings("TestList.corrupt")));
  // A number is added when the name is taken, so the earlier copy survives.
  EXPECT_EQ("more garbage", Read(Settings("TestList.corrupt.1")));

  Write(Settings("TestCache").substr(1), "garbage bytes");
  EXPECT_EQ((std::vector<std::string>{"<none>"}), LoadNames(kCacheList));
  EXPECT_FALSE(Exists(Settings("TestCache")));
  // The cache format leaves no copy behind.
  EXPECT_FALSE(Exists(Settings("TestCache.corrupt")));
}

TEST_F(ParlecListFileTest, EveryTruncationLoadsThePrefixAndKeepsTheFile) {
  ASSERT_TRUE(SaveNames(kUserList, {"alpha", "beta", "gamma"}));
  std::string whole = Read(Settings("TestList"));
  size_t header = Header(3).size();
  size_t first = Record("alpha").size();
  size_t second = Record("beta").size();
  // The lengths run from 0 to one byte short of the whole file, so "gamma" is never complete.
  for (size_t length = 0; length < whole.size(); length++) {
    SCOPED_TRACE(length);
    Write(Settings("TestList").substr(1), whole.substr(0, length));
    std::vector<std::string> names = LoadNames(kUserList);
    if (length < header) {
      EXPECT_EQ((std::vector<std::string>{"<none>"}), names);
      // Never lost: either still there or set aside.
      EXPECT_TRUE(Exists(Settings("TestList")) || Exists(Settings("TestList.corrupt")));
      // Cleared on each round, or a copy from a shorter length would satisfy the check above.
      // Removing a file that does not exist is no error.
      std::filesystem::remove(Real(Settings("TestList.corrupt")));
    } else if (length < header + first) {
      // The header is complete but "alpha" is cut, so the file is accepted with no records.
      EXPECT_EQ(std::vector<std::string>{}, names);
    } else if (length < header + first + second) {
      EXPECT_EQ((std::vector<std::string>{"alpha"}), names);
    } else {
      EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), names);
    }
  }
}

TEST_F(ParlecListFileTest, RandomBytesNeverCrashTheReader) {
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
  std::mt19937 random(1234);
  ASSERT_TRUE(SaveNames(kUserList, {"alpha", "beta"}));
  std::string whole = Read(Settings("TestList"));
  for (int round = 0; round < 300; round++) {
    std::string bytes = whole;
    // Overwrites between 1 and 8 bytes, depending on the round.
    for (int flips = 0; flips < 1 + round % 8; flips++)
      bytes[random() % bytes.size()] = char(random());
    // Every third round discards the changed file for 0 to 199 random bytes.
    if (round % 3 == 0) {
      bytes.resize(random() % 200);
      for (char& c : bytes) c = char(random());
    }
    Write(Settings("TestList").substr(1), bytes);
    // The names do not matter here; the reader has to return and the bytes must remain on disk
    // under one of the two names.
    LoadNames(kUserList);
    EXPECT_TRUE(Exists(Settings("TestList")) || Exists(Settings("TestList.corrupt")));
    std::filesystem::remove(Real(Settings("TestList.corrupt")));
  }
}

TEST_F(ParlecListFileTest, AFailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(SaveNames(kUserList, {"old"}));
  std::string before = Read(Settings("TestList"));
  // The disk fills up halfway through the new content.
  {
    // The limit is half the old file's size, and the new content, with two records, is longer than
    // that. It is lifted at the end of the block, before the next save.
    FileSizeLimit full(before.size() / 2);
    EXPECT_FALSE(SaveNames(kUserList, {"new", "newer"}));
  }
  EXPECT_EQ(before, Read(Settings("TestList")));
  // A leftover temporary file of an earlier version is no hindrance.
  ASSERT_EQ(B_OK, create_directory(Settings("TestList.saving").c_str(), 0755));
  // A directory now occupies the ".saving" name, and the save must succeed all the same.
  EXPECT_TRUE(SaveNames(kUserList, {"new"}));
  EXPECT_EQ((std::vector<std::string>{"new"}), LoadNames(kUserList));
  std::filesystem::remove(Real(Settings("TestList.saving")));
  // The planted directory is already removed, so any name besides the list itself was left by one
  // of the saves, the failed one included.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Real(Settings(""))))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{"TestList"}, names) << "a temporary file was left";
}

TEST_F(ParlecListFileTest, SavingOverAFileOfAnotherVersionKeepsItAside) {
  std::string foreign = Header(1, "PARLEC9.9F1-T") + Record("future");
  Write(Settings("TestList").substr(1), foreign);
  // Nothing was loaded before this, so the save itself has to look at the file it is about to
  // replace.
  ASSERT_TRUE(SaveNames(kUserList, {"now"}));
  EXPECT_EQ(foreign, Read(Settings("TestList.corrupt")));
  EXPECT_EQ((std::vector<std::string>{"now"}), LoadNames(kUserList));
  // Our own file is simply replaced.
  ASSERT_TRUE(SaveNames(kUserList, {"later"}));
  // A second copy would mean that the save had mistaken a file of its own version for a foreign
  // one.
  EXPECT_FALSE(Exists(Settings("TestList.corrupt.1")));
}

TEST_F(ParlecListFileTest, PrivateFilesAreForTheOwnerOnly) {
  ParlecListFormat secret = kUserList;
  secret.private_file = true;
  ASSERT_TRUE(SaveNames(secret, {"x"}));
  struct stat st;
  ASSERT_EQ(0, stat(Real(Settings("TestList")).c_str(), &st));
  // Read and write for the owner and nothing for others; the mask drops the file-type bits.
  EXPECT_EQ(0600u, st.st_mode & 0777);
}
