// Attributes travel with their files: a person file and a message file keep
// every attribute when copied by the usual tools (cp -a, rsync -aX, tar
// --xattrs, a file manager's copy), by the layer's own copy across file
// systems, and when moved to another file system; the copies are found by
// queries once met. The index is rebuilt from the files when its database
// goes, an earlier index's values are moved onto their files (also when
// the move is interrupted), and values a file system cannot keep stay in
// the index, with a warning.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "Path.h"
#include "PathMapping.h"
#include "Query.h"
#include "SysLog.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "VolumeRoster.h"
#include "private/AttributeStore.h"
#include "private/EarlierLayout.h"

namespace {

using storage_detail::attribute_store::RestartForTesting;

struct Attribute {
  std::string name;
  type_code type;
  std::string value;

  bool operator==(const Attribute& other) const {
    return name == other.name && type == other.type && value == other.value;
  }
};

std::ostream& operator<<(std::ostream& out, const Attribute& a) {
  return out << a.name << "=" << a.value.size() << " bytes";
}

std::string Text(const char* text) { return std::string(text, strlen(text) + 1); }

template <typename T>
std::string Bytes(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A contact as the address book writes it, and a message as the mail
// program does (in name order, as listings give them).
const std::vector<Attribute> kPerson = {
    {"BEOS:TYPE", B_MIME_STRING_TYPE, Text("application/x-person")},
    {"META:address", B_STRING_TYPE, Text("12 Long Street")},
    {"META:city", B_STRING_TYPE, Text("Lyon")},
    {"META:email", B_STRING_TYPE, Text("ann@example.org")},
    {"META:group", B_STRING_TYPE, Text("Team,Friends")},
    {"META:hphone", B_STRING_TYPE, Text("+33 4 00 00 00 00")},
    {"META:name", B_STRING_TYPE, Text("Ann Example")},
    {"META:nickname", B_STRING_TYPE, Text("Ann")},
};
const std::vector<Attribute> kMessage = {
    {"BEOS:TYPE", B_MIME_STRING_TYPE, Text("text/x-email")},
    {"MAIL:from", B_STRING_TYPE, Text("Ann Example <ann@example.org>")},
    {"MAIL:priority", B_INT8_TYPE, Bytes<int8>(3)},
    {"MAIL:reply", B_STRING_TYPE, Text("ann@example.org")},
    {"MAIL:status", B_STRING_TYPE, Text("New")},
    {"MAIL:subject", B_STRING_TYPE, Text("Lunch on Friday")},
    {"MAIL:to", B_STRING_TYPE, Text("team@example.org")},
    {"MAIL:when", B_TIME_TYPE, Bytes<int32>(1700000000)},
};

const char kPersonQuery[] = "META:email == \"ann@example.org\"";
const char kMessageQuery[] = "(MAIL:status == \"[nN]ew\") && (MAIL:when > 1600000000)";

// Runs a program by its arguments (no shell); its exit status, or -1 when
// it could not run, 127 when it is not installed.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool Installed(const char* program) {
  return RunProgram({"sh", "-c", std::string("command -v ") + program + " > /dev/null"}) == 0;
}

class AttributeTravelTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    for (const char* folder : {"/boot", "/boot/home", "/boot/home/people", "/boot/home/mail",
                               "/boot/home/mail/in"})
      ASSERT_EQ(mkdir(Real(folder).c_str(), 0755), 0) << folder;
  }

  static void Write(const std::string& path, const std::vector<Attribute>& attributes) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
    for (const Attribute& a : attributes)
      ASSERT_EQ(file.WriteAttr(a.name.c_str(), a.type, 0, a.value.data(), a.value.size()),
                static_cast<ssize_t>(a.value.size()))
          << path << " " << a.name;
  }

  // The person and the message the tests copy.
  void MakeFiles() {
    Write("/boot/home/people/Ann Example", kPerson);
    Write("/boot/home/mail/in/Lunch on Friday", kMessage);
  }

  static std::vector<Attribute> Read(const std::string& path) {
    BNode node(path.c_str());
    std::vector<BNode::Attribute> read;
    EXPECT_EQ(node.ReadAttrs(&read), B_OK) << path;
    std::vector<Attribute> attributes;
    for (const BNode::Attribute& a : read) attributes.push_back({a.name, a.type, a.value});
    return attributes;
  }

  // Both files below `home` (a virtual folder) have every attribute.
  void ExpectCopies(const std::string& home) {
    EXPECT_EQ(Read(home + "/people/Ann Example"), kPerson) << home;
    EXPECT_EQ(Read(home + "/mail/in/Lunch on Friday"), kMessage) << home;
  }

  // Lists a folder, as a program showing it does.
  static void List(const std::string& path) {
    BDirectory folder(path.c_str());
    ASSERT_EQ(folder.InitCheck(), B_OK) << path;
    BEntry entry;
    while (folder.GetNextEntry(&entry) == B_OK) {
    }
  }

  // A value as a file holds it: the type code, then the bytes.
  static std::string Stored(const Attribute& a) {
    std::string code = {char(a.type >> 24), char(a.type >> 16), char(a.type >> 8), char(a.type)};
    return code + a.value;
  }

  // The extended attribute as the file holds it, or "<none>".
  static std::string OnFile(const std::string& real, const std::string& name) {
    return Xattr(real, "user.vandoral." + name);
  }
  static std::string Xattr(const std::string& real, const std::string& fullName) {
    char buffer[70000];
    ssize_t size = lgetxattr(real.c_str(), fullName.c_str(), buffer, sizeof(buffer));
    return size < 0 ? std::string("<none>") : std::string(buffer, static_cast<size_t>(size));
  }
  // Whether the file holds the attribute as the suite keeps it: the type in
  // the desktop's attribute where that holds it whole, the others in their
  // own.
  static bool Holds(const std::string& real, const Attribute& a) {
    if (a.name == "BEOS:TYPE" && OnFile(real, a.name) == "<none>")
      return a.type == B_MIME_STRING_TYPE && Xattr(real, "user.mime_type") + '\0' == a.value;
    return OnFile(real, a.name) == Stored(a);
  }
};

// The files' own extended attributes: one per attribute, named after it,
// the type code first (most significant byte first), then the value; the
// file's type in lower case is the desktop's type attribute alone.
TEST_F(AttributeTravelTest, EachAttributeIsOneExtendedAttributeOfItsFile) {
  MakeFiles();
  std::string real = Real("/boot/home/mail/in/Lunch on Friday");
  EXPECT_EQ(OnFile(real, "MAIL:status"), std::string("CSTRNew\0", 8));
  EXPECT_EQ(OnFile(real, "MAIL:when"), "TIME" + Bytes<int32>(1700000000));
  EXPECT_EQ(OnFile(real, "BEOS:TYPE"), "<none>");
  EXPECT_EQ(Xattr(real, "user.mime_type"), "text/x-email");

  // Another program's extended attributes are not the suite's; one of the
  // suite's written by another program reads as any other.
  ASSERT_EQ(lsetxattr(real.c_str(), "user.xdg.origin.url", "http://x", 8, 0), 0);
  ASSERT_EQ(lsetxattr(real.c_str(), "user.vandoral.MAIL:label", "LONG\x01\0\0\0", 8, 0), 0);
  ASSERT_EQ(lsetxattr(real.c_str(), "user.vandoral.short", "ab", 2, 0), 0);
  std::vector<Attribute> expected = kMessage;
  expected.push_back({"MAIL:label", 'LONG', Bytes<int32>(1)});
  std::sort(expected.begin(), expected.end(),
            [](const Attribute& a, const Attribute& b) { return a.name < b.name; });
  EXPECT_EQ(Read("/boot/home/mail/in/Lunch on Friday"), expected);
}

// The file's type: in the desktop's type attribute alone while that holds
// it whole, else also in the suite's own, which wins; a retype takes the
// other copy away, files typed before the desktop's copy stood for the type
// read as they were, and a removed type leaves neither.
TEST_F(AttributeTravelTest, TheTypeIsKeptInTheDesktopsTypeAttribute) {
  const std::string path = "/boot/home/mail/in/typed";
  const std::string real = Real(path);
  auto type = [&]() {
    BNode node(path.c_str());
    attr_info info;
    char value[B_MIME_TYPE_LENGTH + 1] = {};
    if (node.GetAttrInfo("BEOS:TYPE", &info) != B_OK) return std::string("<none>");
    EXPECT_EQ(info.type, static_cast<type_code>(B_MIME_STRING_TYPE));
    ssize_t size = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, value, sizeof(value) - 1);
    EXPECT_EQ(size, info.size);
    return std::string(value, static_cast<size_t>(std::max<ssize_t>(size, 0)));
  };
  auto setType = [](BNode* node, const char* to) {
    ASSERT_EQ(node->WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, to, strlen(to) + 1),
              static_cast<ssize_t>(strlen(to) + 1)) << to;
  };
  struct Step {
    const char* to;          // written, through the node that made the file or another
    bool byMaker;
    const char* own;         // then on the file: the suite's copy ("<none>" when none)
    const char* desktop;     // the desktop's
  };
  const Step steps[] = {
      {"text/x-email", true, "<none>", "text/x-email"},
      {"Text/Plain", true, "Text/Plain", "text/plain"},
      {"text/plain", true, "<none>", "text/plain"},
      {"Image/PNG", false, "Image/PNG", "image/png"},
      {"image/png", false, "<none>", "image/png"},
  };
  {
    BFile maker(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(maker.InitCheck(), B_OK);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.to);
      BNode other(path.c_str());
      setType(step.byMaker ? static_cast<BNode*>(&maker) : &other, step.to);
      std::string own = OnFile(real, "BEOS:TYPE");
      EXPECT_EQ(own == "<none>" ? own : own.substr(4), own == "<none>" ? own : Text(step.own));
      EXPECT_EQ(own == "<none>", std::string(step.own) == "<none>");
      EXPECT_EQ(Xattr(real, "user.mime_type"), step.desktop);
      EXPECT_EQ(type(), Text(step.to));
    }
  }
  // Listed once, and found by a query.
  std::vector<Attribute> listed = Read(path);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "BEOS:TYPE");
  EXPECT_EQ(QueryPaths("BEOS:TYPE == \"image/png\""), std::vector<std::string>{path});

  // Files typed before: both copies, the suite's read; a type another
  // program gave the desktop's attribute alone reads as the file's type.
  const std::string earlier = Real("/boot/home/mail/in/earlier");
  const std::string other = Real("/boot/home/mail/in/other");
  ASSERT_EQ(close(open(earlier.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  ASSERT_EQ(close(open(other.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
  const std::string stored = "MIMS" + Text("image/x-Vandoral-VellumixDocument");
  ASSERT_EQ(lsetxattr(earlier.c_str(), "user.vandoral.BEOS:TYPE", stored.data(), stored.size(), 0), 0);
  ASSERT_EQ(lsetxattr(earlier.c_str(), "user.mime_type", "image/x-vandoral-vellumixdocument", 33, 0), 0);
  ASSERT_EQ(lsetxattr(other.c_str(), "user.mime_type", "text/html", 9, 0), 0);
  EXPECT_EQ(Read("/boot/home/mail/in/earlier"),
            (std::vector<Attribute>{{"BEOS:TYPE", B_MIME_STRING_TYPE, Text("image/x-Vandoral-VellumixDocument")}}));
  EXPECT_EQ(Read("/boot/home/mail/in/other"),
            (std::vector<Attribute>{{"BEOS:TYPE", B_MIME_STRING_TYPE, Text("text/html")}}));

  // A removed type leaves neither copy.
  for (const std::string& file : {path, std::string("/boot/home/mail/in/earlier")}) {
    BNode node(file.c_str());
    EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_OK) << file;
    EXPECT_EQ(Xattr(Real(file), "user.mime_type"), "<none>") << file;
    EXPECT_EQ(OnFile(Real(file), "BEOS:TYPE"), "<none>") << file;
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND) << file;
  }
}

// cp -a, rsync -aX, tar --xattrs and a file manager's copy (gio, where it
// is installed): every attribute is on the copies, which queries find once
// a listing has met them.
TEST_F(AttributeTravelTest, CopiesMadeByTheUsualToolsKeepEveryAttribute) {
  MakeFiles();
  ASSERT_EQ(mkdir(Real("/boot/home/copies").c_str(), 0755), 0);
  const std::string home = Real("/boot/home");
  struct Tool {
    const char* name;
    std::vector<std::vector<std::string>> commands;  // run in turn, {to} standing for the copy
  };
  const std::string archive = fRealRoot + "/copy.tar";
  const std::vector<Tool> tools = {
      {"cp", {{"cp", "-a", home + "/people", home + "/mail", "{to}"}}},
      {"rsync", {{"rsync", "-aX", home + "/people", home + "/mail", "{to}"}}},
      {"tar",
       {{"tar", "--xattrs", "-cf", archive, "-C", home, "people", "mail"},
        {"tar", "--xattrs", "-xf", archive, "-C", "{to}"}}},
      // gio copies files one by one, as a file manager does.
      {"gio",
       {{"mkdir", "-p", "{to}/people", "{to}/mail/in"},
        {"gio", "copy", home + "/people/Ann Example", "{to}/people/"},
        {"gio", "copy", home + "/mail/in/Lunch on Friday", "{to}/mail/in/"}}},
  };
  std::vector<std::string> expectedPeople = {"/boot/home/people/Ann Example"};
  std::vector<std::string> expectedMail = {"/boot/home/mail/in/Lunch on Friday"};
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    if (!Installed(tool.name)) {
      printf("%s is not installed: its copy is not tried\n", tool.name);
      continue;
    }
    std::string to = "/boot/home/copies/" + std::string(tool.name);
    ASSERT_EQ(mkdir(Real(to).c_str(), 0755), 0);
    for (std::vector<std::string> command : tool.commands) {
      for (std::string& argument : command)
        if (argument.compare(0, 4, "{to}") == 0) argument = Real(to) + argument.substr(4);
      ASSERT_EQ(RunProgram(command), 0) << command[0];
    }
    ExpectCopies(to);
    for (const char* folder : {"/people", "/mail/in"}) List(to + folder);
    expectedPeople.push_back(to + "/people/Ann Example");
    expectedMail.push_back(to + "/mail/in/Lunch on Friday");
  }
  std::sort(expectedPeople.begin(), expectedPeople.end());
  std::sort(expectedMail.begin(), expectedMail.end());
  EXPECT_EQ(QueryPaths(kPersonQuery), expectedPeople);
  EXPECT_EQ(QueryPaths(kMessageQuery), expectedMail);
}

// The folders copied to a new home (another machine, a restored backup):
// the first query there finds everything, and the files read whole.
TEST_F(AttributeTravelTest, FoldersCopiedToANewHomeAreFoundByItsFirstQuery) {
  MakeFiles();
  std::string other = fRealRoot + "-new-home";
  ASSERT_EQ(RunProgram({"mkdir", "-p", other + "/boot/home"}), 0);
  ASSERT_EQ(RunProgram({"cp", "-a", Real("/boot/home/people"), Real("/boot/home/mail"), other + "/boot/home"}), 0);
  PathMapping::SetRootForTesting(other.c_str());
  EXPECT_EQ(QueryPaths(kPersonQuery), std::vector<std::string>{"/boot/home/people/Ann Example"});
  EXPECT_EQ(QueryPaths(kMessageQuery), std::vector<std::string>{"/boot/home/mail/in/Lunch on Friday"});
  ExpectCopies("/boot/home");
  PathMapping::SetRootForTesting(fRealRoot.c_str());
  ASSERT_EQ(RunProgram({"rm", "-rf", other}), 0);
}

// Runs `body` in a child process with a mount name space of its own (where
// the test may mount file systems that go with it); answers what the body
// answers ("" for success, else what failed), or "skip: ..." where the
// machine does not allow it.
std::string InMountNamespace(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(pipeFds[0]);
    std::string answer;
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
      // Without the privilege, a user name space may give it.
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        auto put = [](const char* file, const std::string& text) {
          int fd = open(file, O_WRONLY);
          bool ok = fd >= 0 && write(fd, text.data(), text.size()) == (ssize_t)text.size();
          if (fd >= 0) close(fd);
          return ok;
        };
        put("/proc/self/setgroups", "deny");
        put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
      } else {
        answer = "skip: this machine gives no mount name space";
      }
    }
    if (answer.empty() && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      answer = std::string("skip: the mounts cannot be made private: ") + strerror(errno);
    if (answer.empty()) answer = body();
    ssize_t written = write(pipeFds[1], answer.data(), answer.size());
    (void)written;
    _exit(0);
  }
  close(pipeFds[1]);
  std::string answer;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0) answer.append(buffer, got);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child ended with signal " + std::to_string(WTERMSIG(status));
  return answer;
}

std::string Mount(const std::string& folder, const char* type, const char* options = nullptr) {
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return "cannot make " + folder;
  if (mount(type, folder.c_str(), type, 0, options) != 0)
    return std::string("skip: cannot mount a ") + type + " file system: " + strerror(errno);
  return "";
}

// A folder moved to a second file system by mv, and the layer's own copy
// across file systems (the move of the earlier layout's home folder): the
// files keep every attribute, and queries find them where they are.
TEST_F(AttributeTravelTest, MovesToAnotherFileSystemKeepEveryAttribute) {
  MakeFiles();
  // The earlier layout's home folder, in a tree of its own.
  std::string tree = fRealRoot + "/earlier";
  ASSERT_EQ(RunProgram({"mkdir", "-p", tree + "/boot/home/config", tree + "/boot/home/people"}), 0);
  // Outside the suite's tree, a real path is its own virtual path.
  Write(tree + "/boot/home/people/Ann Example", kPerson);
  std::string answer = InMountNamespace([this, tree]() -> std::string {
    std::string failure = Mount(Real("/boot/home/disk"), "tmpfs", "size=16m");
    if (!failure.empty()) return failure;
    if (RunProgram({"mv", Real("/boot/home/people"), Real("/boot/home/mail"), Real("/boot/home/disk")}) != 0)
      return "mv failed";
    if (Read("/boot/home/disk/people/Ann Example") != kPerson) return "mv lost person attributes";
    if (Read("/boot/home/disk/mail/in/Lunch on Friday") != kMessage)
      return "mv lost message attributes";
    for (const char* folder : {"/boot/home/disk/home", "/boot/home/disk/config"})
      if (mkdir(Real(folder).c_str(), 0755) != 0) return "cannot make the new home";
    storage_detail::EarlierLayoutReport report;
    storage_detail::MoveEarlierLayout(tree, Real("/boot/home/disk/home"),
                                      Real("/boot/home/disk/config"), &report);
    if (report.moved == 0) return "the layer moved nothing";
    if (Read("/boot/home/disk/home/people/Ann Example") != kPerson)
      return "the layer's copy lost attributes";
    for (const char* folder : {"/boot/home/disk/people", "/boot/home/disk/mail/in",
                               "/boot/home/disk/home/people"})
      List(folder);
    std::vector<std::string> people = QueryPaths(kPersonQuery);
    std::vector<std::string> expected = {"/boot/home/disk/home/people/Ann Example",
                                         "/boot/home/disk/people/Ann Example"};
    if (people != expected) return "the query found " + std::to_string(people.size()) + " people";
    if (QueryPaths(kMessageQuery) != std::vector<std::string>{"/boot/home/disk/mail/in/Lunch on Friday"})
      return "the query did not find the message where it is";
    return "";
  });
  if (answer.compare(0, 5, "skip:") == 0) GTEST_SKIP() << answer.substr(6);
  EXPECT_EQ(answer, "");
}

// An index of the earlier kind held every value itself. Its first opening
// writes them onto their files; interrupted (the process killed after the
// first files), the next start finishes: every value is on its file, and
// the queries find every file.
TEST_F(AttributeTravelTest, AnInterruptedMoveOfAnEarlierIndexEndsAtTheNextStart) {
  const int kFiles = 40;
  std::string sql =
      "CREATE TABLE nodes(id INTEGER PRIMARY KEY, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
      " birth INTEGER NOT NULL, path BLOB NOT NULL, UNIQUE(device, inode));"
      "CREATE INDEX nodes_by_path ON nodes(path);"
      "CREATE TABLE attrs(id INTEGER PRIMARY KEY, node INTEGER NOT NULL, name BLOB NOT NULL,"
      " type INTEGER NOT NULL, value BLOB NOT NULL, key, UNIQUE(node, name));"
      "CREATE INDEX attrs_by_value ON attrs(name, key, node);"
      "PRAGMA user_version = 2;";
  for (int i = 0; i < kFiles; i++) {
    std::string path = "/boot/home/people/p" + std::to_string(i);
    int fd = open(Real(path).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    struct statx info;
    ASSERT_EQ(statx(AT_FDCWD, Real(path).c_str(), 0, STATX_INO | STATX_BTIME, &info), 0);
    int64 device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
    int64 birth = (info.stx_mask & STATX_BTIME)
                      ? static_cast<int64>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                      : 0;
    std::string email = "p" + std::to_string(i) + "@example.org";
    sql += "INSERT INTO nodes VALUES(" + std::to_string(i + 1) + ", " + std::to_string(device) +
           ", " + std::to_string(info.stx_ino) + ", " + std::to_string(birth) + ", CAST('" + path +
           "' AS BLOB));";
    sql += "INSERT INTO attrs(node, name, type, value, key) VALUES(" + std::to_string(i + 1) +
           ", CAST('META:email' AS BLOB), " + std::to_string(B_STRING_TYPE) + ", CAST('" + email +
           "' || char(0) AS BLOB), '" + email + "');";
  }
  ASSERT_EQ(mkdir(Real("/.attributes").c_str(), 0700), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Real("/.attributes/volume.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  // The first start dies after the values of five files went onto them.
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    storage_detail::attribute_store::SetMoveHookForTesting([](size_t moved) {
      if (moved == 5) raise(SIGKILL);
    });
    QueryPaths("META:email == \"*\"");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the move was not interrupted";
  int moved = 0;
  for (int i = 0; i < kFiles; i++)
    if (OnFile(Real("/boot/home/people/p" + std::to_string(i)), "META:email") != "<none>") moved++;
  EXPECT_GE(moved, 5);
  EXPECT_LT(moved, kFiles);

  std::vector<std::string> all = QueryPaths("META:email == \"*@example.org\"");
  EXPECT_EQ(all.size(), static_cast<size_t>(kFiles));
  for (int i = 0; i < kFiles; i++) {
    Attribute email{"META:email", B_STRING_TYPE, Text(("p" + std::to_string(i) + "@example.org").c_str())};
    EXPECT_EQ(OnFile(Real("/boot/home/people/p" + std::to_string(i)), "META:email"), Stored(email)) << i;
  }
  ASSERT_EQ(sqlite3_open(Real("/.attributes/volume.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM attrs WHERE indexonly = 1", -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << "values left in the index alone";
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// The database deleted (with the index's own folder): the next start reads
// the files again, and the queries answer as before.
TEST_F(AttributeTravelTest, TheIndexIsRebuiltFromTheFilesWhenItsDatabaseGoes) {
  MakeFiles();
  Write("/boot/home/people/Bob", {{"META:email", B_STRING_TYPE, Text("bob@example.org")},
                                  {"META:group", B_STRING_TYPE, Text("Team")}});
  const char* const predicates[] = {kPersonQuery, kMessageQuery, "META:group == \"*Team*\"",
                                    "BEOS:TYPE == \"text/x-email\""};
  std::vector<std::vector<std::string>> before;
  for (const char* predicate : predicates) before.push_back(QueryPaths(predicate));
  EXPECT_EQ(before[2].size(), 2u);

  RestartForTesting();
  ASSERT_EQ(RunProgram({"rm", "-rf", Real("/.attributes")}), 0);
  for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(QueryPaths(predicates[i]), before[i]) << predicates[i];
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// A person file copied with its attributes into a folder the index knows
// while no program ran (a backup restored into ~/people): the next start
// looks again at the folders it knows that changed, and indexes the file
// before any listing or query reaches its folder.
TEST_F(AttributeTravelTest, AFileCopiedInWhileNoProgramRanIsIndexedAtTheNextStart) {
  MakeFiles();
  List("/boot/home/people");
  ASSERT_EQ(QueryPaths(kPersonQuery), std::vector<std::string>{"/boot/home/people/Ann Example"});
  RestartForTesting();

  // Written outside the tree (its real path is its own virtual path), then
  // copied in as the backup tool copies it.
  const std::string outside = fRealRoot + "-outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  std::vector<Attribute> bob = kPerson;
  for (Attribute& a : bob)
    if (a.name == "META:email") a.value = Text("bob@example.org");
  Write(outside + "/Bob", bob);
  RestartForTesting();
  ASSERT_EQ(RunProgram({"cp", "-a", outside + "/Bob", Real("/boot/home/people")}), 0);
  ASSERT_EQ(RunProgram({"rm", "-rf", outside}), 0);

  // The next start: a program writes an attribute elsewhere, which opens
  // the index.
  Write("/boot/home/mail/in/Lunch on Friday", {{"MAIL:status", B_STRING_TYPE, Text("Read")}});
  storage_detail::attribute_store::Settle();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Real("/.attributes/volume.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM attrs JOIN nodes ON nodes.id = attrs.node"
                               " WHERE nodes.path = CAST('/boot/home/people/Bob' AS BLOB)"
                               " AND attrs.name = CAST('META:email' AS BLOB) AND attrs.key = 'bob@example.org'",
                               -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1) << "the index does not hold the copied file";
  sqlite3_finalize(statement);
  sqlite3_close(db);
  EXPECT_EQ(QueryPaths("META:email == \"bob@example.org\""), std::vector<std::string>{"/boot/home/people/Bob"});
}

// Values the file system does not keep: one beyond what the file's
// extended attributes hold, and every value on a file system without them.
// They are kept in the index (read back and found by queries), and the log
// says so once; small values written after a large one still go on the
// file, the large one making room.
TEST_F(AttributeTravelTest, ValuesTheFileSystemCannotKeepStayInTheIndex) {
  RestartForTesting();
  syslog_private::Capture log;
  std::string message = "/boot/home/mail/in/Big";
  std::string cache(3900, 'c');
  std::string huge = std::string(100000, 'h') + '\0';
  std::vector<Attribute> attributes = {{"Parlec_St", B_RAW_TYPE, cache},
                                       {"MAIL:attachment", B_STRING_TYPE, huge}};
  attributes.insert(attributes.end(), kMessage.begin(), kMessage.end());
  Write(message, attributes);

  std::vector<Attribute> expected = attributes;
  std::sort(expected.begin(), expected.end(),
            [](const Attribute& a, const Attribute& b) { return a.name < b.name; });
  EXPECT_EQ(Read(message), expected);
  for (const Attribute& a : kMessage)
    EXPECT_TRUE(Holds(Real(message), a)) << a.name << " travels with the file";
  EXPECT_EQ(OnFile(Real(message), "MAIL:attachment"), "<none>");
  EXPECT_EQ(QueryPaths(kMessageQuery), std::vector<std::string>{message});
  EXPECT_EQ(QueryPaths("MAIL:attachment == \"hhh*\""), std::vector<std::string>{message});

  // A file system without extended attributes.
  std::string answer = InMountNamespace([&]() -> std::string {
    std::string failure = Mount(Real("/boot/home/ram"), "ramfs");
    if (!failure.empty()) return failure;
    Write("/boot/home/ram/Ann", kPerson);
    if (Read("/boot/home/ram/Ann") != kPerson) return "the values on ramfs were not kept";
    if (QueryPaths(kPersonQuery) != std::vector<std::string>{"/boot/home/ram/Ann"})
      return "the query did not find the file on ramfs";
    return "";
  });
  if (answer.compare(0, 5, "skip:") == 0)
    printf("%s\n", answer.c_str());
  else
    EXPECT_EQ(answer, "");

  std::vector<syslog_private::Line> lines = log.Lines();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("kept in the attribute index alone"), std::string::npos)
      << lines[0].text;
  EXPECT_NE(lines[0].text.find("MAIL:attachment"), std::string::npos) << lines[0].text;
  // Once per file system and reason.
  size_t onThisDisk = std::count_if(lines.begin(), lines.end(), [](const syslog_private::Line& l) {
    return l.text.find("Parlec_St") != std::string::npos;
  });
  EXPECT_LE(onThisDisk, 1u);
}

}  // namespace
