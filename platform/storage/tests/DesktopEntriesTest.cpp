// The desktop's side of the type database and the roster: installed types,
// the application entries that support a type, an entry's file, Exec lines
// turned into argument vectors, and launches for documents in the recorder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Entry.h"
#include "Message.h"
#include "MimeType.h"
#include "Path.h"
#include "Roster.h"
#include "TemporaryRoot.h"
#include "private/DesktopEntries.h"

namespace {

// Reads values by index until the first failed lookup, so a field that is absent gives an empty
// list and shows up as a plain mismatch in the comparison.
std::vector<std::string> Strings(const BMessage& message, const char* field) {
  std::vector<std::string> out;
  const char* text = nullptr;
  for (int32 i = 0; message.FindString(field, i, &text) == B_OK; i++) out.emplace_back(text);
  return out;
}

class DesktopEntriesTest : public TemporaryRootTest {
protected:
  // The base class goes first because the paths from Real() depend on the root it prepares. The
  // entries differ in one respect each, so that a wrong listing points at the rule that broke.
  void SetUp() override {
    TemporaryRootTest::SetUp();
    fHome = Real("/xdg-home");
    fSystem = Real("/xdg-system");
    Write(fHome + "/applications/viewer.desktop",
          "# a viewer\n[Desktop Entry]\nType=Application\nName=Viewer\n"
          "Exec=viewer --open %f\nMimeType=image/png;image/gif;\n");
    // Combines a quoted program name with a space, a type in upper case and a type list without
    // its closing semicolon. The sub-folder becomes part of the id: sub/tool.desktop is
    // "sub-tool.desktop".
    Write(fHome + "/applications/sub/tool.desktop",
          "[Desktop Entry]\nType=Application\nExec=\"my tool\" %F\nMimeType=IMAGE/PNG\n");
    // Lists image/png like the viewer does, so only the Hidden key keeps it out of the results.
    Write(fHome + "/applications/gone.desktop",
          "[Desktop Entry]\nType=Application\nHidden=true\nExec=gone %f\nMimeType=image/png;\n");
    Write(fHome + "/applications/link.desktop",
          "[Desktop Entry]\nType=Link\nURL=http://example.org\nMimeType=image/png;\n");
    // Another group with an Exec of its own stands ahead of the main one: the entry is found for
    // text/plain only if reading goes on past the first group.
    Write(fHome + "/applications/other.desktop",
          "[Other Group]\nType=Application\nExec=x\n[Desktop Entry]\nType=Application\n"
          "Exec=other\nMimeType=text/plain;\n");
    // Shadowed by the entry of the same id in the first folder.
    Write(fSystem + "/applications/viewer.desktop",
          "[Desktop Entry]\nType=Application\nExec=old-viewer %f\nMimeType=text/plain;\n");
    // The last two lines must add nothing to the installed types: one repeats image/png in another
    // case, the other has no slash.
    Write(fSystem + "/mime/types", "image/png\nimage/gif\ntext/plain\nIMAGE/PNG\nbad type\n");
    setenv("XDG_DATA_HOME", fHome.c_str(), 1);
    setenv("XDG_DATA_DIRS", fSystem.c_str(), 1);
  }

  void TearDown() override {
    // Repeated here because a failed ASSERT returns from the launch test before its own stop call,
    // which would leave the recorder on for later tests.
    roster_stop_recording();
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    TemporaryRootTest::TearDown();
  }

  // Makes each parent folder in turn, then the file: "/a/b/c" gives mkdir of "/a" and "/a/b". The
  // search starts at 1 to pass over the leading slash. The result of mkdir is ignored since most
  // parents exist already, and the temporary stream closes at the end of its statement, so the
  // text is on disk on return.
  static void Write(const std::string& path, const std::string& text) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path) << text;
  }

  std::string fHome, fSystem;
};

TEST_F(DesktopEntriesTest, InstalledTypesComeFromBothDatabasesOnce) {
  ASSERT_EQ(B_OK, BMimeType("application/x-own").Install());
  // Stored as image/png, which the shared list also holds twice in different case. It must appear
  // once, in the first database's part, with only image/gif following from the shared one.
  ASSERT_EQ(B_OK, BMimeType("Image/PNG").Install());
  BMessage types;
  ASSERT_EQ(B_OK, BMimeType::GetInstalledTypes(&types));
  // The layer's database first (stored in lower case), each supertype
  // before its types; then the shared database, each type once.
  EXPECT_EQ((std::vector<std::string>{"application", "application/x-own", "image", "image/png",
                                      "image/gif", "text", "text/plain"}),
            Strings(types, "types"));
  EXPECT_EQ(B_BAD_VALUE, BMimeType::GetInstalledTypes(nullptr));
}

TEST_F(DesktopEntriesTest, SupportingAppsAreTheEntriesListingTheType) {
  BMessage apps;
  ASSERT_EQ(B_OK, BMimeType("image/png").GetSupportingApps(&apps));
  // Hidden entries, links and the shadowed entry are left out; an entry in
  // a sub-folder has its folder in its id; the type matches in any case.
  EXPECT_EQ((std::vector<std::string>{"sub-tool.desktop", "viewer.desktop"}),
            Strings(apps, "applications"));
  BMessage text;
  // The second folder's viewer.desktop lists text/plain too, but its id belongs to the first
  // folder's entry, which does not.
  ASSERT_EQ(B_OK, BMimeType("text/plain").GetSupportingApps(&text));
  EXPECT_EQ((std::vector<std::string>{"other.desktop"}), Strings(text, "applications"));

  entry_ref hint;
  // The id leads back to the file in the sub-folder, while the ref carries the file's own name
  // without the folder prefix.
  ASSERT_EQ(B_OK, BMimeType("sub-tool.desktop").GetAppHint(&hint));
  EXPECT_STREQ("tool.desktop", hint.name);
  EXPECT_EQ(fHome + "/applications/sub/tool.desktop", PathMapping::ToReal(BPath(&hint).Path()));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, BMimeType("gone.desktop").GetAppHint(&hint));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, BMimeType("missing.desktop").GetAppHint(&hint));
  EXPECT_EQ(B_BAD_VALUE, BMimeType().GetAppHint(&hint));
}

TEST_F(DesktopEntriesTest, ExecLinesBecomeArgumentVectors) {
  using Commands = std::vector<std::vector<std::string>>;
  struct Case {
    const char* exec;
    bool ok;
    Commands commands;
  };
  const std::vector<std::string> files = {"/a b.png", "/c'd.png"};
  // With two files, %f and %u give one command per file, while %F and %U put both into a single
  // command; without a file code there is one command and the files are dropped. Quotes and
  // backslashes are resolved but no shell is involved, so "$(touch)" and ";" stay ordinary
  // arguments. An unclosed quote, a file code in the program's place and a blank line are refused.
  const Case cases[] = {
      {"viewer %f", true, {{"viewer", "/a b.png"}, {"viewer", "/c'd.png"}}},
      {"viewer --x %F", true, {{"viewer", "--x", "/a b.png", "/c'd.png"}}},
      {"viewer %U %i %c %k", true, {{"viewer", "/a b.png", "/c'd.png"}}},
      {"\"my viewer\" \"say \\\"hi\\\" \\$HOME\" %u", true,
       {{"my viewer", "say \"hi\" $HOME", "/a b.png"}, {"my viewer", "say \"hi\" $HOME", "/c'd.png"}}},
      {"viewer --file=%f", true, {{"viewer", "--file=/a b.png"}, {"viewer", "--file=/c'd.png"}}},
      {"viewer 100%%", true, {{"viewer", "100%"}}},
      {"sh -c $(touch) ; rm", true, {{"sh", "-c", "$(touch)", ";", "rm"}}},
      {"viewer \"open", false, {}},
      {"%f", false, {}},
      {"%F --x", false, {}},
      {"   ", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    Commands commands;
    EXPECT_EQ(c.ok, desktop_entries::ExpandExec(c.exec, files, &commands));
    if (c.ok) {
      EXPECT_EQ(c.commands, commands);
    }
  }
}

TEST_F(DesktopEntriesTest, LaunchesForDocumentsInTheRecorder) {
  Write(Real("/boot/home/pic one.png"), "png");
  Write(Real("/boot/home/plain.txt"), "text");
  entry_ref picture, plain, entry;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/pic one.png", &picture));
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/plain.txt", &plain));
  ASSERT_EQ(B_OK, BMimeType("viewer.desktop").GetAppHint(&entry));
  BMessage refs(B_REFS_RECEIVED);
  refs.AddRef("refs", &picture);

  roster_start_recording();
  EXPECT_EQ(B_OK, be_roster->Launch("viewer.desktop", &refs));
  EXPECT_EQ(B_OK, be_roster->Launch(&entry, &refs));
  EXPECT_EQ(B_OK, be_roster->Launch("application/x-vnd.Be-TRAK", &refs));
  // A plain file is no program; a missing one is not found.
  EXPECT_EQ(B_LAUNCH_FAILED_EXECUTABLE, be_roster->Launch(&plain, &refs));
  entry_ref missing;
  get_ref_for_path("/boot/home/missing", &missing);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, be_roster->Launch(&missing, &refs));
  // The recorder hands this result back from Launch, yet still notes the request, which is read
  // below as the fourth.
  roster_set_recorded_launch_result(B_ALREADY_RUNNING);
  EXPECT_EQ(B_ALREADY_RUNNING, be_roster->Launch("sub-tool.desktop", &refs));
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();

  const std::string real = Real("/boot/home/pic one.png");
  // Six launches leave four requests: the plain file and the missing one are refused before
  // anything is recorded.
  ASSERT_EQ(4u, requests.size());
  EXPECT_EQ("exec", requests[0].kind);
  EXPECT_EQ("viewer.desktop", requests[0].type);
  EXPECT_EQ((std::vector<std::string>{"viewer", "--open", real}), requests[0].args);
  EXPECT_EQ("exec", requests[1].kind);
  // Launched by ref, the request carries the entry's path where the launch by id carries the id;
  // the arguments are the same.
  EXPECT_EQ(std::string(BPath(&entry).Path()), requests[1].type);
  EXPECT_EQ(requests[0].args, requests[1].args);
  // This signature matches none of the entries, so the document itself is opened, as a file URL of
  // its real path.
  EXPECT_EQ("open", requests[2].kind);
  EXPECT_EQ((std::vector<std::string>{"file://" + real}), requests[2].args);
  EXPECT_EQ((std::vector<std::string>{"my tool", real}), requests[3].args);

  app_info info;
  EXPECT_EQ(B_ERROR, be_roster->GetAppInfo("viewer.desktop", &info));
  EXPECT_EQ(B_ERROR, be_roster->GetAppInfo(&entry, &info));
}

}  // namespace
