// The journal of changes not yet indexed: notes read back in order through
// the ring's end and after notes were let go, damaged bytes read no further,
// and the journals of processes gone handed over once and removed while a
// living process's journal is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TemporaryRoot.h"
#include "private/IndexJournal.h"

namespace {

using storage_detail::NodeIdentity;
using storage_detail::index_journal::Journal;
using storage_detail::index_journal::Note;
using storage_detail::index_journal::Orphans;

class IndexJournalTest : public TemporaryRootTest {
protected:
  std::string Folder() const { return fRealRoot + "/.attributes"; }

  // The bytes of the journal file named `name`.
  std::string Bytes(const std::string& name) const {
    std::string bytes;
    int fd = open((Folder() + "/" + name).c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0) bytes.append(buffer, got);
    close(fd);
    return bytes;
  }

  std::vector<Note> ReadBack(const Journal& journal) const {
    std::string bytes = Bytes(journal.Name());
    return storage_detail::index_journal::Read(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }

  static Note Wrote(int64 inode, size_t pathLength) {
    Note note;
    note.kind = Note::Kind::Wrote;
    note.node = {7, inode, 1000 + inode};
    note.path = "/boot/home/mail/" + std::string(pathLength, 'p') + std::to_string(inode);
    return note;
  }

  static std::vector<int64> Inodes(const std::vector<Note>& notes) {
    std::vector<int64> inodes;
    for (const Note& note : notes) inodes.push_back(note.node.inode);
    return inodes;
  }
};

TEST_F(IndexJournalTest, NotesReadBackInOrderThroughTheRingsEnd) {
  Journal journal;
  ASSERT_TRUE(journal.Open(Folder()));
  Note moved;
  moved.kind = Note::Kind::Moved;
  moved.node = {7, 1, 11};
  moved.other = {7, 2, 22};
  moved.path = "/boot/home/a";
  moved.to = "/boot/home/b";
  int64 first = journal.Add(moved);
  ASSERT_GE(first, 0);
  std::vector<Note> notes = ReadBack(journal);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Note::Kind::Moved);
  EXPECT_EQ(notes[0].other.birth, 22);
  EXPECT_EQ(notes[0].path, "/boot/home/a");
  EXPECT_EQ(notes[0].to, "/boot/home/b");

  // Filled with notes of several sizes until there is no room.
  std::vector<int64> expected = {1};
  std::vector<int64> positions = {first};
  for (int64 inode = 100;; inode++) {
    int64 position = journal.Add(Wrote(inode, static_cast<size_t>(inode % 300)));
    if (position < 0) break;
    expected.push_back(inode);
    positions.push_back(position);
  }
  ASSERT_GT(expected.size(), 500u);
  EXPECT_EQ(Inodes(ReadBack(journal)), expected);

  // The first half let go: the rest, then new notes past the ring's end.
  size_t half = positions.size() / 2;
  journal.Release(positions[half]);
  expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(half));
  int64 last = -1;
  for (int64 inode = 100000; inode < 100000 + static_cast<int64>(half) / 2; inode++) {
    last = journal.Add(Wrote(inode, static_cast<size_t>(inode % 300)));
    ASSERT_GE(last, 0) << inode;
    expected.push_back(inode);
  }
  EXPECT_EQ(Inodes(ReadBack(journal)), expected);
  // Another write of the last node at the same path takes its note.
  Note again = Wrote(expected.back(), static_cast<size_t>(expected.back() % 300));
  EXPECT_EQ(journal.LastWrite(again.node, again.path), last);
  EXPECT_EQ(journal.LastWrite(Wrote(1, 1).node, "/elsewhere"), -1);

  // Everything let go: nothing to read.
  journal.Release(journal.End());
  EXPECT_TRUE(ReadBack(journal).empty());
  journal.Close(true);
  struct stat st;
  EXPECT_NE(stat((Folder() + "/" + journal.Name()).c_str(), &st), 0);
}

TEST_F(IndexJournalTest, DamagedBytesAreReadNoFurther) {
  Journal journal;
  ASSERT_TRUE(journal.Open(Folder()));
  int64 second = -1;
  for (int64 inode = 1; inode <= 3; inode++) {
    int64 position = journal.Add(Wrote(inode, 10));
    if (inode == 2) second = position;
  }
  std::string bytes = Bytes(journal.Name());
  ASSERT_GT(bytes.size(), 64u + static_cast<size_t>(second) + 8);
  // The second note's size made odd: the first is read, then nothing.
  bytes[64 + static_cast<size_t>(second)] = 13;
  std::vector<Note> notes = storage_detail::index_journal::Read(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ(Inodes(notes), std::vector<int64>{1});
  // Not a journal at all, or cut short.
  std::string other(bytes.size(), 'x');
  EXPECT_TRUE(storage_detail::index_journal::Read(
                  reinterpret_cast<const unsigned char*>(other.data()), other.size())
                  .empty());
  EXPECT_TRUE(storage_detail::index_journal::Read(
                  reinterpret_cast<const unsigned char*>(bytes.data()), 40)
                  .empty());
}

TEST_F(IndexJournalTest, OnlyTheJournalsOfProcessesGoneAreHandedOver) {
  Journal mine;
  ASSERT_TRUE(mine.Open(Folder()));
  mine.Add(Wrote(1, 5));
  // A process that notes two changes and dies.
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    mine.Abandon();
    Journal theirs;
    bool ok = theirs.Open(Folder()) && theirs.Add(Wrote(2, 5)) >= 0 && theirs.Add(Wrote(3, 5)) >= 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Orphans orphans;
  std::vector<std::vector<int64>> handed;
  auto take = [&](const std::vector<Note>& notes) {
    handed.push_back(Inodes(notes));
    return true;
  };
  orphans.Collect(Folder(), mine.Name(), take);
  EXPECT_EQ(handed, (std::vector<std::vector<int64>>{{2, 3}}));
  // Handed over once; this process's own journal, alive, never.
  orphans.Collect(Folder(), mine.Name(), take);
  Orphans another;
  another.Collect(Folder(), "", take);
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(Inodes(ReadBack(mine)), std::vector<int64>{1});
}

}  // namespace
