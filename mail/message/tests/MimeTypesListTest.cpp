// The per-file-type settings: their file "ParlecMime", completing them from
// the installed types, forgetting add-ons that are not loaded, looking
// types up, and opening files as a type's record says (in the launch
// recorder, and once for real through a desktop entry).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Directory.h"
#include "Entry.h"
#include "MailTestFiles.h"
#include "Message.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "OS.h"
#include "ParlecGlobals.h"
#include "ParlecMimeTypesList.h"
#include "Roster.h"

namespace {

// A virtual path: code under test uses it as it stands, while direct file access in these tests
// goes through Real first. dossier_settings is set to it, which is how the list finds its file.
const char kSettings[] = "/boot/home/config/settings/Vandoral/Parlec";

// A plain copy of one record's settings, so that whole lists can be compared at once. The braces
// in the tables below follow this order: type, path, application, add-on, open mode, display mode.
struct Fields {
  std::string type, path, app, addon;
  int32 open, display;
  bool operator==(const Fields& o) const {
    return type == o.type && path == o.path && app == o.app && addon == o.addon &&
           open == o.open && display == o.display;
  }
};

// Lets googletest print a record when a comparison fails. The dashes make empty strings visible: a
// bare "image/gif" record prints as "image/gif 0 -- -- 0 --".
std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << f.type << " " << f.open << " -" << f.path << "- -" << f.app << "- " << f.display
             << " -" << f.addon << "-";
}

Fields Of(const ParlecMimeTypesListItem* r) {
  return {r->signature.Text(),  r->open_app_path.Text(), r->open_app_signature.Text(),
          r->display_addon.Text(), r->open_mode,          r->display_mode};
}

std::vector<Fields> All(const ParlecMimeTypesList& list) {
  std::vector<Fields> out;
  for (int32 i = 0; i < list.CountItems(); i++) out.push_back(Of(list.Record(i)));
  return out;
}

// ajouter appends without looking for a duplicate, so the new record is the last one. The returned
// pointer still belongs to the list.
ParlecMimeTypesListItem* Add(ParlecMimeTypesList* list, const Fields& f) {
  list->ajouter(f.type.c_str());
  ParlecMimeTypesListItem* r = list->Record(list->CountItems() - 1);
  r->open_app_path = f.path.c_str();
  r->open_app_signature = f.app.c_str();
  r->display_addon = f.addon.c_str();
  r->open_mode = f.open;
  r->display_mode = f.display;
  return r;
}

// Gives the list a settings folder, installed applications and file types of its own, so the
// results do not depend on the machine. The environment variables, the add-on lookup, the launch
// recorder and dossier_settings are shared by the whole process, which is why TearDown resets
// them.
class MimeTypesListTest : public MailTestFolder {
protected:
  void SetUp() override {
    MailTestFolder::SetUp();
    ASSERT_EQ(B_OK, create_directory(kSettings, 0755));
    ASSERT_EQ(B_OK, dossier_settings.SetTo(kSettings));
    fXdg = fFolder + "/xdg";
    Put(fXdg + "/applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nExec=viewer %f\nMimeType=image/png;text/plain;\n");
    // Same leaf name in a sub-folder: its id sorts first, so it is listed
    // before the plain one.
    Put(fXdg + "/applications/a/viewer.desktop",
        "[Desktop Entry]\nType=Application\nExec=other-viewer %f\nMimeType=image/png;\n");
    // "image/GIF" stands before "image/gif" on purpose: the init test checks that the first
    // spelling is kept.
    Put(fXdg + "/mime/types", "image/png\nimage/GIF\ntext/plain\nimage/gif\naudio/x-wav\n");
    setenv("XDG_DATA_HOME", fXdg.c_str(), 1);
    // Names a folder that is not created. Left unset, the variable would stand for the system's
    // own data folders, and the applications installed there would join the test.
    setenv("XDG_DATA_DIRS", (fXdg + "-none").c_str(), 1);
  }

  void TearDown() override {
    // Done here as well as in the tests, since a failed ASSERT leaves a test before its own call.
    roster_stop_recording();
    ParlecMimeTypesList::addon_loaded = nullptr;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    dossier_settings = BDirectory();
    MailTestFolder::TearDown();
  }

  static void Put(const std::string& real, const std::string& bytes) {
    // Expects a real path, so callers convert virtual ones with Real first. Missing parent folders
    // are created.
    std::filesystem::create_directories(std::filesystem::path(real).parent_path());
    std::ofstream(real, std::ios::binary) << bytes;
  }

  static std::string SettingsFile(const char* name) {
    return Real(std::string(kSettings) + "/" + name);
  }

  // A file of the home folder with a file type (none when empty).
  static entry_ref File(const std::string& name, const std::string& bytes, const char* type) {
    std::string path = "/boot/home/" + name;
    Put(Real(path), bytes);
    BNode node(path.c_str());
    // A null pointer is what leaves the file without a type; an empty string would still be passed
    // to SetType.
    if (type != nullptr) BNodeInfo(&node).SetType(type);
    entry_ref ref;
    get_ref_for_path(path.c_str(), &ref);
    return ref;
  }

  // Flattened records, as a file would hold them.
  static std::string Flat(const BMessage& message) {
    std::string bytes(size_t(message.FlattenedSize()), '\0');
    message.Flatten(&bytes[0], ssize_t(bytes.size()));
    return bytes;
  }

  // The header's tag 'MIMe' differs from the records' 'MIME' in the case of its last letter alone.
  // The tag can be replaced to build a header the loader must refuse.
  static std::string Header(const char* version, int32 count, uint32 tag = 'MIMe') {
    BMessage header(tag);
    header.AddString("MIMe:signature", version);
    header.AddInt32("MIMe:nb", count);
    return Flat(header);
  }

  // The smallest record used here: a type with both modes 0, hence no path, application or add-on.
  static std::string Record(const char* type) {
    BMessage record('MIME');
    record.AddString("MIME:signature", type);
    record.AddInt32("MIME:open_mode", 0);
    record.AddInt32("MIME:dislay_mode", 0);
    return Flat(record);
  }

  std::string fXdg;
};

// The order counts: it is the order in the written file, and the round trip test reaches
// "video/mpeg" as record 4.
const std::vector<Fields> kGolden = {
    {"image/gif", "", "", "", 0, 0},
    {"image/png", "/boot/apps/Viewer", "", "Pictures", 1, 1},
    {"text/plain", "", "viewer.desktop", "", 2, 0},
    // Mode 1 with an empty path is written without the path; display mode 1
    // always with its add-on, even an empty one.
    {"audio/x-wav", "", "", "", 1, 1},
    // Names of modes not in use are not written.
    {"video/mpeg", "", "", "", 0, 0},
};

TEST_F(MimeTypesListTest, GoldenFileRoundTrips) {
  const std::string golden = std::string(MAIL_TEST_DATA) + "/ParlecMime.golden";
  {
    ParlecMimeTypesList list;
    for (const Fields& f : kGolden) Add(&list, f);
    // Names of the modes not chosen stay in memory but are not written.
    list.Record(4)->open_app_path = "/boot/apps/Unused";
    // Record 4 has both modes 0, so none of these three names may reach the file; the comparison
    // with the golden bytes would show them.
    list.Record(4)->open_app_signature = "unused.desktop";
    list.Record(4)->display_addon = "Unused";
  }  // the destructor writes the file
  std::string written = ReadReal(SettingsFile("ParlecMime"));
  // With this variable set, the golden file is replaced by the output just written and the
  // comparison below cannot fail. A run without it is needed for a real check.
  if (getenv("PARLEC_WRITE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << written;
  EXPECT_EQ(ReadReal(golden), written);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile("ParlecMime.backup")));

  // The spelling of the display key is the file's own.
  BMessage record;
  // An item saved on its own shows the tag and keys of a record without going through the file.
  ParlecMimeTypesListItem item("image/png");
  item.sauve(&record);
  EXPECT_EQ(uint32('MIME'), record.what);
  EXPECT_TRUE(record.HasInt32("MIME:dislay_mode"));
  EXPECT_FALSE(record.HasInt32("MIME:display_mode"));

  // Reading back gives kGolden again, with the names set on record 4 now empty, because they were
  // not saved.
  ParlecMimeTypesList loaded;
  loaded.charge_liste();
  std::vector<Fields> expected = kGolden;
  EXPECT_EQ(expected, All(loaded));
  ParlecMimeTypesList copy(&loaded);
  EXPECT_EQ(expected, All(copy));
  copy.ajouter("x/y");
  // copie replaces the content instead of adding to it: the copy has six records with "x/y" and is
  // back to the same five afterwards.
  copy.copie(&loaded);
  EXPECT_EQ(expected, All(copy));
}

TEST_F(MimeTypesListTest, DamagedFilesLoseNothingBeforeTheDamage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> loaded;
    bool copied;    // a copy kept as "ParlecMime.corrupt"
    bool kept;      // the file itself left as it was
  };
  // Flattened records follow one another with nothing in between. Cutting five bytes off the end
  // therefore damages "text/plain" alone, and "image/gif" before it still loads.
  const std::string two = Record("image/gif") + Record("text/plain");
  const Case cases[] = {
      // Set aside whole: the next save cannot replace it.
      {"a damaged header", "not a message at all", {}, true, false},
      // Left for the next save to replace.
      {"another version", Header("PARLEC2.0F1-I", 2) + two, {}, false, true},
      {"another tag", Header("PARLEC3.0F1-I", 2, 'ACCE') + two, {}, false, true},
      {"a negative count", Header("PARLEC3.0F1-I", -1) + two, {}, false, true},
      // The records before the damage load; a copy keeps the rest, since
      // the next save writes only what was read.
      {"a count beyond the records", Header("PARLEC3.0F1-I", 3) + two,
       {"image/gif", "text/plain"}, true, true},
      {"a truncated record", Header("PARLEC3.0F1-I", 2) + two.substr(0, two.size() - 5),
       {"image/gif"}, true, true},
      {"bytes after the records", Header("PARLEC3.0F1-I", 1) + two, {"image/gif"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty folder. Otherwise a "ParlecMime.corrupt" from an earlier
    // case, or the file saved by the earlier list's destructor, would spoil the checks.
    std::filesystem::remove_all(Real(kSettings));
    std::filesystem::create_directories(Real(kSettings));
    Put(SettingsFile("ParlecMime"), c.bytes);
    ParlecMimeTypesList list;
    list.charge_liste();
    std::vector<std::string> types;
    for (const Fields& f : All(list)) types.push_back(f.type);
    EXPECT_EQ(c.loaded, types);
    EXPECT_EQ(c.copied, std::filesystem::exists(SettingsFile("ParlecMime.corrupt")));
    if (c.copied) {
      EXPECT_EQ(c.bytes, ReadReal(SettingsFile("ParlecMime.corrupt")));
    }
    // Checked while the list is still alive, because its destructor saves and could replace the
    // file.
    EXPECT_EQ(c.kept, std::filesystem::exists(SettingsFile("ParlecMime")));
    if (c.kept) {
      EXPECT_EQ(c.bytes, ReadReal(SettingsFile("ParlecMime")));
    }
  }
  // No file: an empty list.
  std::filesystem::remove_all(Real(kSettings));
  std::filesystem::create_directories(Real(kSettings));
  ParlecMimeTypesList empty;
  empty.charge_liste();
  EXPECT_EQ(0, empty.CountItems());
}

TEST_F(MimeTypesListTest, InitAppendsMissingFullTypesInDatabaseOrder) {
  ParlecMimeTypesList list;
  list.ajouter("TEXT/PLAIN");
  list.ajouter("bare");  // a type without "/" from an edited file stays
  // Installed in the type database rather than listed in the types file; init puts it ahead of the
  // types from that file.
  ASSERT_EQ(B_OK, BMimeType("application/x-own").Install());
  list.init();
  std::vector<std::string> types;
  for (const Fields& f : All(list)) types.push_back(f.type);
  // Supertypes are skipped, "image/gif" comes once in its first case, and
  // the type already present in another case is not added again.
  EXPECT_EQ((std::vector<std::string>{"TEXT/PLAIN", "bare", "application/x-own", "image/png",
                                      "image/GIF", "audio/x-wav"}),
            types);
  // A second run finds the types already present and adds none: two records from the start and
  // four appended still make six.
  list.init();
  EXPECT_EQ(6, list.CountItems());
}

TEST_F(MimeTypesListTest, LookupIgnoresCaseAndFindsTheFirstRecord) {
  ParlecMimeTypesList list;
  Add(&list, {"image/png", "", "", "", 0, 0});
  Add(&list, {"IMAGE/PNG", "", "", "", 2, 0});  // a duplicate from the file
  Add(&list, {"text/plain", "", "", "", 0, 0});
  // Both of the first two records match when case is ignored, and the lower index wins.
  EXPECT_EQ(0, list.recherche_type("Image/Png"));
  EXPECT_EQ(2, list.recherche_type("TEXT/plain"));
  // The whole type has to match; a supertype does not find its subtypes.
  EXPECT_EQ(-1, list.recherche_type("text"));
  EXPECT_EQ(-1, list.recherche_type(""));
  EXPECT_EQ(-1, list.recherche_type(nullptr));
  // A record whose type was changed in place no longer answers for it.
  list.Record(0)->signature = "image/x-png";
  // The lookup goes by the current signature: with record 0 renamed, the duplicate at index 1
  // answers.
  EXPECT_EQ(1, list.recherche_type("image/png"));
}

TEST_F(MimeTypesListTest, AddOnsThatAreNotLoadedAreForgotten) {
  ParlecMimeTypesList list;
  // Display mode 1 is the one that needs an add-on. A record in that mode whose add-on is unknown
  // or empty loses the name and falls back to mode 0. Modes 0 and 2 are left alone, even with the
  // name "Gone".
  Add(&list, {"a/known", "", "", "Known", 0, 1});
  Add(&list, {"a/unknown", "", "", "Gone", 0, 1});
  Add(&list, {"a/empty", "", "", "", 0, 1});
  Add(&list, {"a/off", "", "", "Gone", 0, 0});
  Add(&list, {"a/other", "", "", "Gone", 0, 2});
  ParlecMimeTypesList::addon_loaded = [](const char* name) {
    return std::string(name) == "Known";
  };
  list.verif_addons();
  EXPECT_EQ((std::vector<Fields>{{"a/known", "", "", "Known", 0, 1},
                                 {"a/unknown", "", "", "", 0, 0},
                                 {"a/empty", "", "", "", 0, 0},
                                 {"a/off", "", "", "Gone", 0, 0},
                                 {"a/other", "", "", "Gone", 0, 2}}),
            All(list));
  // Without the program's list of add-ons none is known, and the missing
  // lookup says so.
  ParlecMimeTypesList::addon_loaded = nullptr;
  // The complaint goes to the error stream, so it is captured around the call and read back.
  testing::internal::CaptureStderr();
  list.verif_addons();
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("missing service: addon_loaded"));
  // Even "Known" is forgotten now, since there is no lookup to confirm it.
  EXPECT_EQ(0, list.Record(0)->display_mode);
}

TEST_F(MimeTypesListTest, OpeningFollowsTheRecordAndTheLaunchResult) {
  const std::string tool = "/boot/apps/tool";
  // Mode 1 needs a program that exists on disk, as the "application gone" case shows, so a small
  // executable script stands at the path.
  Put(Real(tool), "#!/bin/sh\nexit 0\n");
  chmod(Real(tool).c_str(), 0755);
  entry_ref picture = File("pic.png", "\x89PNG\r\n", "image/png");
  entry_ref untyped = File("data.bin", "data", nullptr);
  const std::string real = Real("/boot/home/pic.png");
  const std::string open = "open file://" + real;
  const std::string viewer = "exec viewer.desktop viewer " + real;
  // A launch is written as "exec", the application, then its arguments, the first being the
  // program itself. Here the application is the virtual path and the arguments are real paths.
  const std::string byPath = "exec " + tool + " " + Real(tool) + " " + real;

  struct Case {
    const char* what;
    Fields record;  // of "image/png"; an empty type: no record
    // The result the recorder reports for a launch; nothing is really started in this test.
    status_t launch;
    const char* signature;
    entry_ref* file;
    bool answer;
    std::vector<std::string> requests;
  };
  // B_OK and B_ALREADY_RUNNING count as launched, and so does B_BAD_VALUE in mode 1. After
  // B_LAUNCH_FAILED the file is opened the default way, so two requests are seen and the answer is
  // still true. An application or path that cannot be found goes straight to the default. Modes 3
  // and -1 answer false and request nothing, but an application passed by the caller goes before
  // the record, even one with mode 3.
  const Case cases[] = {
      {"mode 0", {"image/png", "", "", "", 0, 0}, B_OK, nullptr, &picture, true, {open}},
      {"no record", {"", "", "", "", 0, 0}, B_OK, nullptr, &picture, true, {open}},
      {"no file type", {"image/png", "", "", "", 2, 0}, B_OK, nullptr, &untyped, true,
       {"open file://" + Real("/boot/home/data.bin")}},
      {"mode 1", {"image/png", tool, "", "", 1, 0}, B_OK, nullptr, &picture, true, {byPath}},
      {"mode 1 running", {"image/png", tool, "", "", 1, 0}, B_ALREADY_RUNNING, nullptr, &picture,
       true, {byPath}},
      {"mode 1 bad value", {"image/png", tool, "", "", 1, 0}, B_BAD_VALUE, nullptr, &picture, true,
       {byPath}},
      {"mode 1 failing", {"image/png", tool, "", "", 1, 0}, B_LAUNCH_FAILED, nullptr, &picture,
       true, {byPath, open}},
      {"mode 1 application gone", {"image/png", "/boot/apps/gone", "", "", 1, 0}, B_OK, nullptr,
       &picture, true, {open}},
      {"mode 1 empty path", {"image/png", "", "", "", 1, 0}, B_OK, nullptr, &picture, true, {open}},
      // Two entries bear the leaf name: the one listed last is used.
      {"mode 2", {"image/png", "", "viewer.desktop", "", 2, 0}, B_OK, nullptr, &picture, true,
       {viewer}},
      {"mode 2 running", {"image/png", "", "viewer.desktop", "", 2, 0}, B_ALREADY_RUNNING, nullptr,
       &picture, true, {viewer}},
      {"mode 2 failing", {"image/png", "", "viewer.desktop", "", 2, 0}, B_LAUNCH_FAILED, nullptr,
       &picture, true, {viewer, open}},
      {"mode 2 no such application", {"image/png", "", "Viewer.desktop", "", 2, 0}, B_OK, nullptr,
       &picture, true, {open}},
      {"mode 2 no name", {"image/png", "", "", "", 2, 0}, B_OK, nullptr, &picture, true, {open}},
      {"mode 3", {"image/png", "", "", "", 3, 0}, B_OK, nullptr, &picture, false, {}},
      {"mode -1", {"image/png", "", "", "", -1, 0}, B_OK, nullptr, &picture, false, {}},
      {"an explicit application", {"image/png", "", "", "", 3, 0}, B_OK, "a-viewer.desktop",
       &picture, true, {"exec a-viewer.desktop other-viewer " + real}},
      {"an explicit application, no type", {"", "", "", "", 0, 0}, B_OK, "viewer.desktop",
       &untyped, true, {"exec viewer.desktop viewer " + Real("/boot/home/data.bin")}},
      {"an explicit application failing", {"", "", "", "", 0, 0}, B_LAUNCH_FAILED,
       "viewer.desktop", &picture, true, {viewer, open}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParlecMimeTypesList list;
    // Without a record the list stays empty, which tests the default for a type it does not know.
    if (!c.record.type.empty()) Add(&list, c.record);
    roster_start_recording();
    roster_set_recorded_launch_result(c.launch);
    EXPECT_EQ(c.answer, list.ouvrir(c.file, c.signature));
    std::vector<std::string> seen;
    for (const roster_request& r : roster_recorded_requests()) {
      // The type is added for "exec" lines alone, to match the expected strings built above.
      std::string line = r.kind + (r.kind == "exec" ? " " + r.type : std::string());
      for (const std::string& arg : r.args) line += " " + arg;
      seen.push_back(line);
      entry_ref sent;
      if (r.kind == "exec") {
        // Besides the path among its arguments, a launched application gets a message holding a
        // reference to the same file.
        EXPECT_EQ(uint32(B_REFS_RECEIVED), r.message.what);
        EXPECT_EQ(B_OK, r.message.FindRef("refs", &sent));
        EXPECT_TRUE(sent == *c.file);
      }
    }
    roster_stop_recording();
    EXPECT_EQ(c.requests, seen);
  }
  // The lists of the loop saved themselves here when they were destroyed.
  std::filesystem::remove(SettingsFile("ParlecMime"));
}

TEST_F(MimeTypesListTest, ProgramsAmongAttachmentsAreNeverOpened) {
  const std::string tool = "/boot/apps/tool";
  Put(Real(tool), "#!/bin/sh\nexit 0\n");
  chmod(Real(tool).c_str(), 0755);
  // The content decides, not the name or file type: the three files are named and typed as
  // pictures. The third still counts as a desktop entry although a blank line and a comment come
  // first. "\x7f" and "ELF" are separate literals because E is a hex digit and would be read as
  // part of the escape.
  const std::pair<const char*, std::string> programs[] = {
      {"elf.png", std::string("\x7f" "ELF\x02\x01\x01", 7)},
      {"script.png", "#!/bin/sh\necho hi\n"},
      {"entry.png", "\n# comment\n[Desktop Entry]\nType=Application\nExec=sh\n"},
  };
  for (const auto& program : programs) {
    entry_ref file = File(program.first, program.second, "image/png");
    // Modes 0 to 2 are the record's open modes. Round 3 stands for an application passed by the
    // caller, with the record back at mode 0, so that way round the settings is refused too.
    for (int32 mode = 0; mode < 4; mode++) {
      SCOPED_TRACE(std::string(program.first) + " mode " + std::to_string(mode));
      ParlecMimeTypesList list;
      Add(&list, {"image/png", tool, "viewer.desktop", "", mode < 3 ? mode : 0, 0});
      roster_start_recording();
      EXPECT_FALSE(list.ouvrir(&file, mode == 3 ? "viewer.desktop" : nullptr));
      // Not even the default opening is asked for, unlike after a failed launch.
      EXPECT_TRUE(roster_recorded_requests().empty());
      roster_stop_recording();
    }
  }
  std::filesystem::remove(SettingsFile("ParlecMime"));
}

TEST_F(MimeTypesListTest, ADesktopEntryReallyOpensAPictureWithoutAShell) {
  const std::string script = fFolder + "/recorder/record.sh";
  const std::string out = fFolder + "/recorder/args.out";
  // Writes the number of arguments, then each one in brackets. The output gets its final name by
  // mv once it is complete, so the wait below cannot read half a file.
  Put(script,
      "#!/bin/sh\n"
      "out=\"$(dirname \"$0\")/args.out\"\n"
      "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$out.tmp\"\n"
      "mv \"$out.tmp\" \"$out\"\n");
  chmod(script.c_str(), 0755);
  // The script's path is quoted so that it stays one word whatever the test folder is called; %f
  // stands for the picture.
  Put(fXdg + "/applications/recorder.desktop",
      "[Desktop Entry]\nType=Application\nExec=\"" + script + "\" %f\nMimeType=image/png;\n");
  // A shell would split this name at the spaces, run the touch command and end the command at the
  // semicolon.
  const std::string name = "my pic 'q' $(touch pwned); x.png";
  entry_ref picture = File(name, "\x89PNG\r\n", "image/png");
  ParlecMimeTypesList list;
  Add(&list, {"image/png", "", "recorder.desktop", "", 2, 0});
  ASSERT_TRUE(list.ouvrir(&picture, nullptr));
  // The application starts in a process of its own, so its output comes some time after ouvrir
  // returns. The loop waits 10 milliseconds up to 1000 times, about ten seconds.
  for (int i = 0; i < 1000 && !std::filesystem::exists(out); i++) snooze(10000);
  ASSERT_TRUE(std::filesystem::exists(out));
  // The 1 shows that the whole name arrived as a single argument, and the brackets that no
  // character of it was changed.
  EXPECT_EQ("1\n[" + Real("/boot/home/" + name) + "]\n", ReadReal(out));
  // Had the touch command run, its file would lie in the folder it ran from, so both the test's
  // current folder and the script's are checked.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(fFolder + "/recorder/pwned"));
  std::filesystem::remove(SettingsFile("ParlecMime"));
}

}  // namespace
