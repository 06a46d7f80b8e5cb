// The session window's file operations: local ones on a scratch folder
// (delete with its refused rows, view, unpacking archives whose members try
// to leave the folder), host ones and tree copies against the tests'
// vsftpd, and a hostile scripted server whose names try to leave the chosen
// folder or loop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "FakeFtpServer.h"
#include "MenuItem.h"
#include "Roster.h"
#include "SessionFixture.h"

namespace {

class FileOpsTest : public WorkSessionTest {
protected:
	// Every path below folder, relative, sorted ("find" output).
	std::vector<std::string> Tree(const std::string& folder)
	{
		std::string out;
		RunProgram({"find", folder, "-mindepth", "1", "-printf", "%P\n"}, &out);
		return SortedLines(out);
	}
};

}  // namespace

TEST_F(FileOpsTest, LocalDeleteRefusesTheParentAndRootRows)
{
	AlertScript alerts;
	std::string outside = fRoot.Path() + "/boot/home/keep";
	ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
	ASSERT_TRUE(WriteFile(outside + "/precious", "p"));
	ASSERT_EQ(mkdir((fLocal + "/doomed").c_str(), 0777), 0);
	ASSERT_TRUE(WriteFile(fLocal + "/doomed/inner", "i"));
	// A link inside the removed folder goes, never what it points to.
	ASSERT_EQ(symlink(outside.c_str(), (fLocal + "/doomed/link").c_str()), 0);
	ASSERT_TRUE(WriteFile(fLocal + "/a.txt", "a"));
	ASSERT_TRUE(WriteFile(fLocal + "/b.txt", "b"));
	OpenWork();

	for (const char* row : {"..", "/", ""}) {
		SCOPED_TRACE(row);
		alerts.Expect("Please select a local directory to delete.");
		Select(fSession->LocalDirList(), {row});
		Run(FTPWindow::kRemoveLocalDir);
	}
	EXPECT_EQ(ReadFile(outside + "/precious"), "p");
	EXPECT_TRUE(FileExists(fLocal + "/a.txt"));

	alerts.Expect("Delete the local folder \"doomed\" and everything in it?", 0);
	Select(fSession->LocalDirList(), {"doomed"});
	Run(FTPWindow::kRemoveLocalDir);
	EXPECT_FALSE(FileExists(fLocal + "/doomed"));
	EXPECT_EQ(ReadFile(outside + "/precious"), "p");

	Select(fSession->LocalFileList(), {"a.txt"});
	Run(FTPWindow::kDeleteLocalFiles);
	EXPECT_EQ(Rows(fSession->LocalFileList()), (std::vector<std::string>{"b.txt"}));
	alerts.Expect("Nothing to do.");
	Select(fSession->LocalFileList(), {});
	Run(FTPWindow::kDeleteLocalFiles);

	// Make and rename run on the same folder.
	Run(FTPWindow::kMakeLocalDir, "made");
	EXPECT_TRUE(FileExists(fLocal + "/made"));
	BMessage rename(FTPWindow::kRenameLocal);
	rename.AddString("opt", "b.txt");
	rename.AddString("prompt", "c.txt");
	fSession->PostMessage(&rename);
	ASSERT_TRUE(WaitForCondition([&] { return FileExists(fLocal + "/c.txt"); }));
	EXPECT_EQ(Tree(fLocal), (std::vector<std::string>{"c.txt", "made"}));
}

TEST_F(FileOpsTest, ArchivesUnpackInsideTheFolderOnly)
{
	AlertScript alerts;
	// Archives whose members try to leave the folder: by "..", by absolute
	// names, through a link member to a real folder outside, and through a
	// link to it that the folder holds already.
	std::string outside = fRoot.Path() + "/outside";
	ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
	ASSERT_EQ(symlink(outside.c_str(), (fLocal + "/planted").c_str()), 0);
	std::string script =
		"import io, sys, tarfile, zipfile\n"
		"folder, outside = sys.argv[1], sys.argv[2]\n"
		"def add(t, name, data):\n"
		"    info = tarfile.TarInfo(name); info.size = len(data)\n"
		"    t.addfile(info, io.BytesIO(data))\n"
		"with tarfile.open(folder + '/pack.tar.gz', 'w:gz') as t:\n"
		"    add(t, 'good.txt', b'good')\n"
		"    add(t, '../tar-escape.txt', b'bad')\n"
		"    add(t, 'sub/../../tar-escape2.txt', b'bad')\n"
		"    add(t, 'sub/ok.txt', b'ok')\n"
		"    link = tarfile.TarInfo('evil'); link.type = tarfile.SYMTYPE\n"
		"    link.linkname = outside; t.addfile(link)\n"
		"    add(t, 'evil/planted.txt', b'bad')\n"
		"    add(t, 'planted/through.txt', b'bad')\n"
		"with zipfile.ZipFile(folder + '/pack.zip', 'w') as z:\n"
		"    z.writestr('zipped.txt', 'zipped')\n"
		"    z.writestr('../zip-escape.txt', 'bad')\n"
		"    z.writestr('/zip-absolute.txt', 'bad')\n"
		"    link = zipfile.ZipInfo('zevil'); link.create_system = 3\n"
		"    link.external_attr = 0o120777 << 16; z.writestr(link, outside)\n"
		"    z.writestr('zevil/zplanted.txt', 'bad')\n"
		"    z.writestr('planted/zthrough.txt', 'bad')\n";
	ASSERT_EQ(RunProgram({"python3", "-c", script, fLocal, outside}), 0);
	OpenWork();

	Select(fSession->LocalFileList(), {"pack.tar.gz"});
	RunAll(FTPWindow::kGunzip);
	ASSERT_TRUE(FileExists(fLocal + "/pack.tar"));
	Select(fSession->LocalFileList(), {"pack.tar"});
	RunAll(FTPWindow::kUntar);
	Select(fSession->LocalFileList(), {"pack.zip"});
	RunAll(FTPWindow::kUnzip);

	EXPECT_EQ(ReadFile(fLocal + "/good.txt"), "good");
	EXPECT_EQ(ReadFile(fLocal + "/sub/ok.txt"), "ok");
	EXPECT_EQ(ReadFile(fLocal + "/zipped.txt"), "zipped");
	// Nothing landed beside or above the folder, nor through the links
	// (which the tools may leave in the folder).
	EXPECT_TRUE(Tree(outside).empty());
	std::vector<std::string> tree;
	for (const std::string& path : Tree(fRoot.Path() + "/boot/home"))
		if (path.rfind("work/evil", 0) != 0 && path.rfind("work/zevil", 0) != 0
			&& path != "work/planted")
			tree.push_back(path);
	EXPECT_EQ(tree,
		(std::vector<std::string>{"work", "work/good.txt", "work/pack.tar", "work/pack.zip",
			"work/sub", "work/sub/ok.txt", "work/zip-absolute.txt", "work/zip-escape.txt",
			"work/zipped.txt"}));
}

TEST_F(FileOpsTest, ViewingOpensDataFilesAndRefusesPrograms)
{
	AlertScript alerts;
	ASSERT_TRUE(WriteFile(fLocal + "/notes.txt", "text"));
	ASSERT_TRUE(WriteFile(fLocal + "/run.sh", "#!/bin/sh\necho hi\n", 0755));
	ASSERT_TRUE(WriteFile(fLocal + "/script.txt", "#!/bin/sh\necho hi\n", 0644));
	ASSERT_TRUE(WriteFile(fServer.Root() + "/remote.txt", "remote text"));
	OpenWork();
	roster_start_recording();

	// Each named where it is on the disk.
	alerts.Expect("Impossible to view \"~/work/run.sh\"");
	alerts.Expect("Impossible to view \"~/work/script.txt\"");
	for (const char* name : {"notes.txt", "run.sh", "script.txt"}) {
		Select(fSession->LocalFileList(), {name});
		Run(FTPWindow::kViewLocal);
		// One viewer thread at a time, so the alerts come in order.
		ASSERT_TRUE(WaitForCondition([&] {
			return roster_recorded_requests().size() + alerts.Shown().size()
				>= static_cast<size_t>(name == std::string("notes.txt") ? 1
						: name == std::string("run.sh") ? 2 : 3);
		}));
	}
	std::vector<roster_request> opened = roster_recorded_requests();
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0].args[0], "file://" + fLocal + "/notes.txt");

	// A host file is fetched into a private folder of the session, twice.
	for (int round = 0; round < 2; round++) {
		Select(fSession->HostFileList(), {"remote.txt"});
		RunAll(FTPWindow::kViewHost);
		ASSERT_TRUE(WaitForCondition([&] { return roster_recorded_requests().size() == 2u + round; }));
	}
	opened = roster_recorded_requests();
	std::string viewed = opened[2].args[0].substr(strlen("file://"));
	EXPECT_EQ(ReadFile(viewed), "remote text");
	EXPECT_EQ(viewed.find(fRoot.Path() + "/boot/var/tmp/drovi-view-"), 0u) << viewed;
	struct stat st;
	std::string folder = viewed.substr(0, viewed.rfind('/'));
	ASSERT_EQ(stat(folder.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	ASSERT_EQ(stat(viewed.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0111, 0u);
	roster_stop_recording();
}

TEST_F(FileOpsTest, HostDeletesGoOnPastAMissingFile)
{
	AlertScript alerts;
	std::string root = fServer.Root();
	for (const char* name : {"one", "two", "three"})
		ASSERT_TRUE(WriteFile(root + "/" + name, name));
	ASSERT_EQ(mkdir((root + "/full").c_str(), 0777), 0);
	ASSERT_TRUE(WriteFile(root + "/full/inside", "x"));
	ASSERT_EQ(mkdir((root + "/empty").c_str(), 0777), 0);
	OpenWork();

	Select(fSession->HostFileList(), {"one", "two", "three"});
	ASSERT_EQ(unlink((root + "/two").c_str()), 0);
	alerts.Expect("Delete the 3 selected files on the server?", 0);
	alerts.Expect("Impossible to delete this file.\n(Not found/No access)");
	RunAll(FTPWindow::kDeleteHostFiles);
	EXPECT_FALSE(FileExists(root + "/one"));
	EXPECT_FALSE(FileExists(root + "/three"));
	EXPECT_TRUE(Rows(fSession->HostFileList()).empty());

	alerts.Expect("Delete the folder \"full\" on the server?", 0);
	alerts.Expect("Impossible to delete this directory.");
	Select(fSession->HostDirList(), {"full"});
	RunAll(FTPWindow::kRemoveHostDir);
	alerts.Expect("Delete the folder \"empty\" on the server?", 0);
	Select(fSession->HostDirList(), {"empty"});
	RunAll(FTPWindow::kRemoveHostDir);
	EXPECT_EQ(Rows(fSession->HostDirList()), (std::vector<std::string>{"..", "full"}));
	alerts.Expect("Please select a host directory to delete.");
	Select(fSession->HostDirList(), {});
	RunAll(FTPWindow::kRemoveHostDir);
}

TEST_F(FileOpsTest, TreesCopyBothWaysAndALinkLoopEnds)
{
	AlertScript alerts;
	std::string root = fServer.Root();
	std::string tree = root + "/tree";
	ASSERT_EQ(RunProgram({"mkdir", "-p", tree + "/a/deep/er", tree + "/b", tree + "/empty"}), 0);
	ASSERT_TRUE(WriteFile(tree + "/top.bin", TestBytes(70000, 1)));
	ASSERT_TRUE(WriteFile(tree + "/a/a1.txt", "a1"));
	ASSERT_TRUE(WriteFile(tree + "/a/deep/er/bottom", TestBytes(5000, 2)));
	ASSERT_TRUE(WriteFile(tree + "/b/with blank", "blank"));
	OpenWork();

	Select(fSession->HostDirList(), {"tree"});
	RunAll(FTPWindow::kDownloadTree);
	EXPECT_EQ(RunProgram({"diff", "-r", tree, fLocal + "/tree"}), 0);
	// Both sides are back where they started, and the session shows again.
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/work/");
	EXPECT_EQ(HostDir(), root);
	EXPECT_FALSE(fSession->SpawnItem()->IsMarked());
	ASSERT_TRUE(fSession->Lock());
	EXPECT_FALSE(fSession->IsHidden());
	fSession->Unlock();

	// Up again under another name.
	ASSERT_EQ(rename((fLocal + "/tree").c_str(), (fLocal + "/back").c_str()), 0);
	Run(FTPWindow::kReloadLocal);
	Select(fSession->LocalDirList(), {"back"});
	RunAll(FTPWindow::kUploadTree);
	EXPECT_EQ(RunProgram({"diff", "-r", tree, root + "/back"}), 0);
	EXPECT_EQ(HostDir(), root);

	// A link on the server back to the top of the tree: the walk skips it
	// with one alert.
	ASSERT_EQ(symlink("../..", (tree + "/a/deep/up").c_str()), 0);
	ASSERT_EQ(symlink("..", (tree + "/b/again").c_str()), 0);
	alerts.Expect("link loop");
	RunProgram({"rm", "-rf", fLocal + "/tree"});
	Select(fSession->HostDirList(), {"tree"});
	RunAll(FTPWindow::kDownloadTree);
	EXPECT_EQ(alerts.Shown().size(), 1u);
	EXPECT_EQ(RunProgram({"diff", "-r", "--no-dereference", tree, fLocal + "/tree"}), 1);
	EXPECT_EQ(ReadFile(fLocal + "/tree/a/deep/er/bottom"), ReadFile(tree + "/a/deep/er/bottom"));
	EXPECT_FALSE(FileExists(fLocal + "/tree/a/deep/up"));
	EXPECT_FALSE(FileExists(fLocal + "/tree/b/again"));
	EXPECT_EQ(HostDir(), root);
}

namespace {

// A session on a server that logs the commands it receives.
class LoggedFileOpsTest : public FileOpsTest {
protected:
	void ConfigureServer() override { fServer.LogCommands(); }

	// How many listings (LIST, NLST, MLSD) each host folder got among the
	// logged commands from index `from` on, the folder followed through the
	// CWDs from `folder`. Folders are named below the server's root ("/",
	// "/up/a").
	std::map<std::string, int> ListingsPerFolder(size_t from, std::string folder)
	{
		std::map<std::string, int> listings;
		std::vector<std::string> commands = fServer.Commands();
		for (size_t i = from; i < commands.size(); i++) {
			const std::string& command = commands[i];
			std::string verb = command.substr(0, command.find(' '));
			if (verb == "CWD") {
				std::string to = command.substr(4);
				if (to[0] == '/')
					folder = to;
				else if (to == "..")
					folder = folder.substr(0, std::max<size_t>(folder.rfind('/'), 1));
				else
					folder += (folder.back() == '/' ? "" : "/") + to;
			} else if (verb == "LIST" || verb == "NLST" || verb == "MLSD") {
				std::string shown = folder.substr(std::min(folder.size(), fServer.Root().size()));
				listings[shown.empty() ? "/" : shown]++;
			}
		}
		return listings;
	}
};

}  // namespace

// A tree upload lists each folder once, when the folder is complete, so that
// the listings it leaves in the cache show what the server now holds.
TEST_F(LoggedFileOpsTest, ATreeUploadListsEachFolderOnce)
{
	AlertScript alerts;
	std::string up = fLocal + "/up";
	ASSERT_EQ(RunProgram({"mkdir", "-p", up + "/a/deep", up + "/b"}), 0);
	ASSERT_TRUE(WriteFile(up + "/f1.txt", "one"));
	ASSERT_TRUE(WriteFile(up + "/f2.bin", TestBytes(3000, 4)));
	ASSERT_TRUE(WriteFile(up + "/a/a1", "a1"));
	ASSERT_TRUE(WriteFile(up + "/a/deep/d1", TestBytes(100, 5)));
	OpenWork();
	std::string root = fServer.Root();
	ASSERT_EQ(HostDir(), root);
	size_t before = fServer.Commands().size();

	Select(fSession->LocalDirList(), {"up"});
	RunAll(FTPWindow::kUploadTree);
	EXPECT_EQ(RunProgram({"diff", "-r", up, root + "/up"}), 0);
	EXPECT_EQ(ListingsPerFolder(before, root),
		(std::map<std::string, int>{
			{"/", 1}, {"/up", 1}, {"/up/a", 1}, {"/up/a/deep", 1}, {"/up/b", 1}}));
	EXPECT_EQ(HostDir(), root);
	EXPECT_EQ(HostNames(), (std::vector<std::string>{"up"}));

	// Entering the new folders shows them whole, the subfolders made after
	// the files included.
	Run(FTPWindow::kHostDirTyped, "up");
	EXPECT_EQ(HostNames(), (std::vector<std::string>{"a", "b", "f1.txt", "f2.bin"}));
	Run(FTPWindow::kHostDirTyped, "a");
	EXPECT_EQ(HostNames(), (std::vector<std::string>{"a1", "deep"}));
	EXPECT_TRUE(alerts.Shown().empty());
}

namespace {

std::string LongName()
{
	return std::string(300, 'n');
}

std::string Line(char type, const std::string& name)
{
	return std::string(1, type) + "rwxr-xr-x    1 ftp      ftp            10 Jan  5 12:00 " + name
		+ "\r\n";
}

}  // namespace

// Names from a hostile server never leave the chosen folder, run nothing,
// and a folder that leads back to itself ends the walk; each refusal shows
// its alert once.
TEST_F(SessionTest, AHostileServerCannotLeaveTheChosenFolder)
{
	AlertScript alerts;
	std::string home = fRoot.Path() + "/boot/home";
	std::string local = home + "/chosen";
	ASSERT_EQ(RunProgram({"mkdir", "-p", local}), 0);
	std::string top = Line('-', "../x") + Line('-', "a/b") + Line('-', "$(touch pwned)")
		+ Line('-', LongName()) + Line('d', "loop");
	std::string inLoop = Line('d', "../up") + Line('d', "loop");
	FakeFtpServer server([&](FakeSession& s) {
		s.ServeLogon();
		s.ServeStreamMode();
		s.ServeListing(top, "/home");
		// "<All": only the one plain name is fetched.
		if (s.Expect("TYPE I"))
			s.Reply("200 Binary.");
		if (s.Expect("PASV"))
			s.Reply(s.OpenPassive());
		if (s.Expect("RETR $(touch pwned)")) {
			s.AcceptData();
			s.Reply("150 Opening.");
			s.SendData("0123456789");
			s.CloseData();
			s.Reply("226 Transfer complete.");
		}
		// The tree copy of "loop", which holds itself.
		if (s.Expect("CWD loop"))
			s.Reply("250 ok");
		if (s.Expect("PWD"))
			s.Reply("257 \"/home/loop\"");
		if (s.Expect("TYPE A"))
			s.Reply("200 ASCII.");
		// The walk knows the folder's path from the PWD above.
		s.ServeList(inLoop);
		if (s.Expect("CWD loop"))
			s.Reply("250 ok");
		if (s.Expect("PWD"))
			s.Reply("257 \"/home/loop\"");
		if (s.Expect("CWD /home/loop"))
			s.Reply("250 ok");
		if (s.Expect("CWD /home"))
			s.Reply("250 ok");
		s.ServeListing(top, "/home");
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	Run(FTPWindow::kLocalDirTyped, "/boot/home/chosen");
	Run(FTPWindow::kToggleSpawn);
	// The listing drops the name longer than a file name may be.
	EXPECT_EQ(Rows(fSession->HostFileList()),
		(std::vector<std::string>{"$(touch pwned)", "../x", "a/b"}));
	for (const char* refused : {"\"../x\"", "\"a/b\""})
		alerts.Expect(refused);
	Run(FTPWindow::kDownloadAll);
	ASSERT_TRUE(WaitForCondition([&] { return FileExists(local + "/$(touch pwned)"); }));
	ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
	fSession->WaitForWorkers();
	ASSERT_TRUE(SyncLooper(fSession));
	fSession->WaitForWorkers();

	alerts.Expect("\"../up\"");
	alerts.Expect("link loop");
	fSession->Lock();
	fSession->HostDirList()->Select(1);  // "loop"
	fSession->Unlock();
	Run(FTPWindow::kDownloadTree);
	EXPECT_EQ(HostDir(), "/home");
	Close();
	server.Join();

	EXPECT_EQ(alerts.Shown().size(), 4u);
	std::string out;
	RunProgram({"find", fRoot.Path(), "-mindepth", "1", "-printf", "%P\n"}, &out);
	std::vector<std::string> written = SortedLines(out);
	std::vector<std::string> local_entries;
	for (const std::string& path : written)
		if (path.rfind("boot/home/chosen/", 0) == 0)
			local_entries.push_back(path);
	EXPECT_EQ(local_entries,
		(std::vector<std::string>{"boot/home/chosen/$(touch pwned)", "boot/home/chosen/loop"}));
	EXPECT_FALSE(FileExists(home + "/x"));
	EXPECT_FALSE(FileExists("pwned"));
	EXPECT_FALSE(FileExists(local + "/pwned"));
	EXPECT_EQ(ReadFile(local + "/$(touch pwned)"), "0123456789");
}

// A server whose folders go on without end: the copy stops at 64 levels
// with one alert and climbs back to where it started.
TEST_F(SessionTest, ATreeCopyStopsAtSixtyFourLevels)
{
	AlertScript alerts;
	std::string local = fRoot.Path() + "/boot/home";
	ASSERT_EQ(RunProgram({"mkdir", "-p", local}), 0);
	const int kLevels = 64;
	FakeFtpServer server([&](FakeSession& s) {
		std::string folder = Line('d', "d");
		s.ServeLogon();
		s.ServeStreamMode();
		s.ServeListing(folder, "/h");
		std::vector<std::string> paths{"/h"};
		for (int level = 1; level <= kLevels; level++) {
			if (s.Expect("CWD d"))
				s.Reply("250 ok");
			paths.push_back(paths.back() + "/d");
			if (s.Expect("PWD"))
				s.Reply("257 \"" + paths.back() + "\"");
			s.ServeList(folder);
		}
		// Back up level by level, then to the start.
		for (int level = kLevels - 1; level >= 0; level--) {
			if (s.Expect("CWD " + paths[level]))
				s.Reply("250 ok");
		}
		s.ServeListing(folder, "/h");
		s.ServeQuit();
	});
	ASSERT_EQ(Open(server.PortText()), 0);
	alerts.Expect("too deep");
	fSession->Lock();
	fSession->HostDirList()->Select(1);  // "d"
	fSession->Unlock();
	Run(FTPWindow::kDownloadTree);
	EXPECT_EQ(HostDir(), "/h");
	EXPECT_STREQ(fSession->LocalDir(), "/boot/home/");
	Close();
	server.Join();
	std::string deepest = local;
	for (int level = 1; level <= kLevels; level++)
		deepest += "/d";
	EXPECT_TRUE(FileExists(deepest));
	EXPECT_FALSE(FileExists(deepest + "/d"));
}
