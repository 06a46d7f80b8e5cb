// BFile: the open modes, reading and writing at positions, sizes, and that
// the bytes land in the real file under the virtual root.
#include <gtest/gtest.h>

#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "TemporaryRoot.h"

namespace {

// Checks file opening, reading, writing and resizing on a scratch tree that starts with a ten-byte
// file. SetUp builds that tree, and one test calls it again between cases to undo what the
// previous case changed. Contents reads a file back through a separate read-only BFile, so a check
// sees what was stored and not the state of the object that wrote it. The last test bypasses BFile
// for reading and opens the host file directly.
class FileTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(B_OK, create_directory("/boot/home", 0755));
    WriteReal("/boot/home/existing", "0123456789");
  }

  // Reads in chunks of up to 64 bytes until Read returns zero or a negative status. An error
  // therefore looks like the end of the file, and callers that care whether the file exists must
  // check that separately.
  std::string Contents(const char* virtualPath) {
    BFile file(virtualPath, B_READ_ONLY);
    std::string result;
    char buffer[64];
    ssize_t got;
    while ((got = file.Read(buffer, sizeof(buffer))) > 0) result.append(buffer, got);
    return result;
  }
};

TEST_F(FileTest, OpenModes) {
  // Each row gives a path, a mode and the expected outcome. B_FAIL_IF_EXISTS creates a missing
  // file even without B_CREATE_FILE, and B_ERASE_FILE empties an existing one. Failed opens must
  // report neither readable nor writable. For the folder rows the empty contents just mean that
  // the path still exists.
  struct Case {
    const char* path;
    uint32 mode;
    status_t status;
    bool readable;
    bool writable;
    const char* contentsAfter;  // nullptr: the file does not exist
  } cases[] = {
      {"/boot/home/missing", B_READ_ONLY, B_ENTRY_NOT_FOUND, false, false, nullptr},
      {"/boot/home/missing", B_READ_WRITE, B_ENTRY_NOT_FOUND, false, false, nullptr},
      {"/boot/home/new", B_WRITE_ONLY | B_CREATE_FILE, B_OK, false, true, ""},
      {"/boot/home/new", B_READ_WRITE | B_FAIL_IF_EXISTS, B_OK, true, true, ""},
      {"/boot/home/existing", B_READ_ONLY, B_OK, true, false, "0123456789"},
      {"/boot/home/existing", B_READ_WRITE | B_CREATE_FILE, B_OK, true, true, "0123456789"},
      {"/boot/home/existing", B_WRITE_ONLY | B_ERASE_FILE, B_OK, false, true, ""},
      {"/boot/home/existing", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS,
       false, false, "0123456789"},
      {"/boot/home", B_READ_ONLY, B_IS_A_DIRECTORY, false, false, ""},
      {"/boot/home", B_READ_WRITE, B_IS_A_DIRECTORY, false, false, ""},
      {"/boot/home", B_READ_ONLY | B_CREATE_FILE, B_IS_A_DIRECTORY, false, false, ""},
      {"/boot/nowhere/file", B_WRITE_ONLY | B_CREATE_FILE, B_ENTRY_NOT_FOUND, false, false, nullptr},
      {"/boot/home/existing/file", B_READ_ONLY, B_NOT_A_DIRECTORY, false, false, nullptr},
      {"/boot/home/existing/file", B_WRITE_ONLY | B_CREATE_FILE, B_NOT_A_DIRECTORY, false, false, nullptr},
  };
  // Each case opened by its path, then again from a fresh tree by an entry
  // reference (folder and leaf), which must answer alike.
  for (bool byRef : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + " mode " + std::to_string(c.mode) + (byRef ? " by reference" : ""));
      // Rows create and truncate files, so the tree is rebuilt for each one. TearDown comes first
      // because gtest has already run SetUp, and the final tree is left for gtest's own TearDown.
      TearDown();
      SetUp();
      std::string path = c.path;
      entry_ref ref;
      // The reference is filled by hand, splitting at the last slash: "/boot/home/existing/file"
      // becomes folder "/boot/home/existing" and leaf "file". This also works for rows whose
      // folder is missing or is a file.
      ref.folder = path.substr(0, path.rfind('/'));
      ref.set_name(path.substr(path.rfind('/') + 1).c_str());
      BFile file;
      if (byRef)
        file.SetTo(&ref, c.mode);
      else
        file.SetTo(c.path, c.mode);
      EXPECT_EQ(c.status, file.InitCheck());
      EXPECT_EQ(c.readable, file.IsReadable());
      EXPECT_EQ(c.writable, file.IsWritable());
      // Unset comes after the access checks, since those need the open file, and before the path
      // is examined again.
      file.Unset();
      BEntry entry(c.path);
      if (c.contentsAfter == nullptr) {
        EXPECT_FALSE(entry.Exists());
      } else {
        EXPECT_TRUE(entry.Exists());
        // A folder has no bytes to compare, so its existence is enough.
        if (std::string(c.path) != "/boot/home") {
          EXPECT_EQ(c.contentsAfter, Contents(c.path));
        }
      }
    }
  }
}

TEST_F(FileTest, AccessModeIsEnforced) {
  BFile reader("/boot/home/existing", B_READ_ONLY);
  EXPECT_EQ(B_PERMISSION_DENIED, reader.Write("x", 1));
  EXPECT_EQ(B_PERMISSION_DENIED, reader.WriteAt(0, "x", 1));
  EXPECT_EQ(B_PERMISSION_DENIED, reader.SetSize(0));
  BFile writer("/boot/home/existing", B_WRITE_ONLY);
  char c;
  EXPECT_EQ(B_PERMISSION_DENIED, writer.Read(&c, 1));
  EXPECT_EQ(B_PERMISSION_DENIED, writer.ReadAt(0, &c, 1));
  // A BFile that was never opened reports B_NO_INIT, which callers can tell apart from the
  // permission error of a file opened in the wrong mode.
  BFile closed;
  EXPECT_EQ(B_NO_INIT, closed.InitCheck());
  EXPECT_EQ(B_NO_INIT, closed.Read(&c, 1));
  EXPECT_EQ(B_NO_INIT, closed.Write(&c, 1));
}

TEST_F(FileTest, OpenAtEndStartsAtTheEndButWriteAtStaysPut) {
  BFile file("/boot/home/existing", B_READ_WRITE | B_OPEN_AT_END);
  ASSERT_EQ(B_OK, file.InitCheck());
  EXPECT_EQ(10, file.Position());
  EXPECT_EQ(3, file.Write("abc", 3));
  // On Linux a positioned write to a descriptor opened with O_APPEND lands at the end. The "X"
  // must replace byte 0 instead, so B_OPEN_AT_END may set just the starting position, 10, which
  // the three-byte write moves to 13.
  EXPECT_EQ(1, file.WriteAt(0, "X", 1));
  EXPECT_EQ(13, file.Position());
  EXPECT_EQ("X123456789abc", Contents("/boot/home/existing"));
}

TEST_F(FileTest, PositionedReadingAndWriting) {
  BFile file("/boot/home/data", B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(B_OK, file.InitCheck());
  BPositionIO* io = &file;  // used as the stream the other kits take
  EXPECT_EQ(5, io->Write("hello", 5));
  EXPECT_EQ(5, io->Position());
  EXPECT_EQ(2, io->Seek(2, SEEK_SET));
  char buffer[16] = {};
  // From position 2 three of the five bytes remain, so a 16-byte request returns 3. The zeroed
  // buffer supplies the terminator for the string comparison, and the next read returns 0 at the
  // end, not an error.
  EXPECT_EQ(3, io->Read(buffer, sizeof(buffer)));
  EXPECT_STREQ("llo", buffer);
  EXPECT_EQ(0, io->Read(buffer, sizeof(buffer)));

  // ReadAt and WriteAt leave the position alone; writing past the end
  // leaves a gap of zero bytes.
  EXPECT_EQ(5, io->Position());
  // The file ends at 5, so writing two bytes at 8 leaves bytes 5 to 7 zero and makes the size 10.
  EXPECT_EQ(2, io->WriteAt(8, "!!", 2));
  EXPECT_EQ(5, io->Position());
  off_t size = 0;
  EXPECT_EQ(B_OK, io->GetSize(&size));
  EXPECT_EQ(10, size);
  char all[10];
  EXPECT_EQ(10, io->ReadAt(0, all, sizeof(all)));
  // The explicit length keeps the embedded zero bytes, which would otherwise cut the string after
  // "hello".
  EXPECT_EQ(std::string("hello\0\0\0!!", 10), std::string(all, 10));
  // Three bytes lie between offset 7 and the end at 10. Starting beyond the end reads 0 bytes,
  // while a negative offset is an error.
  EXPECT_EQ(3, io->ReadAt(7, buffer, 16));
  EXPECT_EQ(0, io->ReadAt(100, buffer, 16));
  EXPECT_EQ(B_BAD_VALUE, io->ReadAt(-1, buffer, 1));

  // With size 10, three back from the end is 7 and one further is 8. Going back 100 from there
  // would be negative and is refused.
  EXPECT_EQ(7, io->Seek(-3, SEEK_END));
  EXPECT_EQ(8, io->Seek(1, SEEK_CUR));
  EXPECT_EQ(B_BAD_VALUE, io->Seek(-100, SEEK_CUR));

  EXPECT_EQ(B_OK, io->SetSize(3));
  EXPECT_EQ(B_OK, file.GetSize(&size));
  EXPECT_EQ(3, size);
  // Growing from 3 to 6 must keep "hel"; the checks cover those bytes and the new length.
  EXPECT_EQ(B_OK, io->SetSize(6));
  EXPECT_EQ("hel", Contents("/boot/home/data").substr(0, 3));
  EXPECT_EQ(6u, Contents("/boot/home/data").size());
  EXPECT_EQ(B_BAD_VALUE, io->SetSize(-1));
}

TEST_F(FileTest, StartWritingLeavesTheBytesAsWritten) {
  BFile file("/boot/home/long", B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(B_OK, file.InitCheck());
  std::string bytes(3 * 65536 + 17, 'q');
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), file.WriteAt(0, bytes.data(), bytes.size()));
  // A range, the rest to the end (size 0), and a range past the end.
  EXPECT_EQ(B_OK, file.StartWriting(0, 65536));
  EXPECT_EQ(B_OK, file.StartWriting(65536, 0));
  // The offset 1 << 30 lies far beyond the 196625 bytes written, yet such a range is accepted;
  // negative offsets or sizes are not.
  EXPECT_EQ(B_OK, file.StartWriting(1 << 30, 4096));
  EXPECT_EQ(B_BAD_VALUE, file.StartWriting(-1, 10));
  EXPECT_EQ(B_BAD_VALUE, file.StartWriting(0, -1));
  // Writing into a range already handed to StartWriting must still take effect, so the expected
  // string gets the same change before the comparison.
  EXPECT_EQ(1, file.WriteAt(5, "!", 1));
  EXPECT_EQ(B_OK, file.Sync());
  bytes[5] = '!';
  EXPECT_EQ(bytes, Contents("/boot/home/long"));
  BFile closed;
  EXPECT_EQ(B_NO_INIT, closed.StartWriting(0, 0));
}

TEST_F(FileTest, BytesLandUnderTheRoot) {
  {
    // The inner scope destroys the BFile before the host file is opened for reading.
    BFile file("/boot/home/note", B_WRITE_ONLY | B_CREATE_FILE);
    ASSERT_EQ(5, file.Write("vvvvv", 5));
  }
  FILE* real = fopen(Real("/boot/home/note").c_str(), "rb");
  ASSERT_NE(real, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(5u, fread(buffer, 1, sizeof(buffer), real));
  fclose(real);
  EXPECT_STREQ("vvvvv", buffer);

  // The other ways of naming a file reach the same one.
  BDirectory home("/boot/home");
  BFile byDir(&home, "note", B_READ_ONLY);
  EXPECT_EQ(B_OK, byDir.InitCheck());
  BEntry entry("/boot/home/note");
  BFile byEntry(&entry, B_READ_ONLY);
  EXPECT_EQ(B_OK, byEntry.InitCheck());
  entry_ref ref;
  ASSERT_EQ(B_OK, entry.GetRef(&ref));
  BFile byRef(&ref, B_READ_ONLY);
  EXPECT_EQ(B_OK, byRef.InitCheck());
  // Files opened through a folder and through a reference must compare equal when they name the
  // same file.
  EXPECT_TRUE(byDir == byRef);
  off_t size;
  EXPECT_EQ(B_OK, byRef.GetSize(&size));
  EXPECT_EQ(5, size);
}

}  // namespace
