// The whole program against the tests' vsftpd: the application object opens
// a Quick-Launch file, the session it starts logs on, lists, downloads one
// file (checked by its SHA-256) and logs out, and the form window comes back.
// Also the application's own requests: 'open', the anonymous login and the
// session list, and a second start of the Drovi program, which hands its
// files to the running Drovi and ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "AlertScript.h"
#include "AppKitPrivate.h"
#include "Entry.h"
#include "FTPWindow.h"
#include "FtpTestServer.h"
#include "LPBListView.h"
#include "Messenger.h"
#include "OstrelApplication.h"
#include "OstrelWindow.h"
#include "PasswordControl.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QuickLaunch.h"
#include "SafeFile.h"
#include "TestSupport.h"
#include "TextControl.h"

extern char** environ;

namespace {

class DroviAppTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
		Prepare();
		PlatformTest::SetUp();
		fApplication = static_cast<OstrelApplication*>(App());
		fForm = fApplication->FormWindow();
		ASSERT_TRUE(SyncLooper(fForm));
	}

	void TearDown() override
	{
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	// What a test needs before the application starts.
	virtual void Prepare() {}
	// The command line the application starts with.
	virtual std::vector<std::string> CommandLine() { return {"Drovi"}; }

	BApplication* CreateApplication() override
	{
		app_private::SetCommandLine(CommandLine());
		return new OstrelApplication(0);
	}

	int32 Sessions()
	{
		SyncLooper(fApplication);
		return fApplication->CountSessions();
	}

	bool FormShown()
	{
		if (!fForm->Lock())
			return false;
		bool shown = !fForm->IsHidden();
		fForm->Unlock();
		return shown;
	}

	FTPWindow* FindSession() { return FindWindowOf<FTPWindow>(); }

	// Waits until the session's start has ended: the form's start thread
	// hands the logon and the first listings to a worker of the session.
	void WaitForStart(FTPWindow* session)
	{
		fForm->WaitForStarts();
		session->WaitForWorkers();
	}

	TempDir fRoot{"drovi-app"};
	OstrelApplication* fApplication = nullptr;
	OstrelWindow* fForm = nullptr;
};

// Drovi started with a Quick-Launch file for the tests' vsftpd.
class DroviLaunchTest : public DroviAppTest {
protected:
	void Prepare() override
	{
		ASSERT_TRUE(fServer.Start()) << "vsftpd did not start";
		ASSERT_EQ(0, mkdir((fServer.Root() + "/pub").c_str(), 0777));
		ASSERT_TRUE(WriteFile(fServer.Root() + "/pub/data.bin", fContent));
		ASSERT_TRUE(safe_file::MakePrivateFolder("/boot/home/downloads"));
		ASSERT_TRUE(quick_launch::WriteFile("/boot/home/site.ql",
			{"127.0.0.1", "anonymous", "a-secret-word", "/boot/home/downloads", "pub",
				fServer.PortText()}));
	}

	std::vector<std::string> CommandLine() override { return {"Drovi", "/boot/home/site.ql"}; }

	FtpTestServer fServer;
	std::string fContent = TestBytes(200000, 3);
};

TEST_F(DroviLaunchTest, QuickLaunchFileConnectsListsDownloadsAndLogsOut)
{
	AlertScript alerts;  // any alert fails the test
	ASSERT_TRUE(WaitForCondition([&] { return Sessions() == 1; }, 30000000));
	FTPWindow* session = FindSession();
	ASSERT_NE(nullptr, session);
	BMessenger sessionMessenger(session);
	WaitForStart(session);
	ASSERT_TRUE(session->LoggedOn());
	ASSERT_TRUE(WaitForCondition([&] { return !session->IsBusy(); }, 30000000));
	session->WaitForWorkers();
	// The test server is not chrooted: its folders are named relative to
	// the folder it starts in.
	ASSERT_NE(nullptr, session->HostDir());
	EXPECT_EQ(fServer.Root() + "/pub", session->HostDir());
	EXPECT_EQ(6000, fForm->PortBase());
	ASSERT_TRUE(session->Lock());
	EXPECT_STREQ("Drovi Transfer  Host: 127.0.0.1 Login: anonymous ", session->Title());
	session->Unlock();
	std::vector<std::string> rows = RowTexts(session, session->HostFileList());
	ASSERT_NE(std::find(rows.begin(), rows.end(), "data.bin"), rows.end());

	ASSERT_TRUE(session->Lock());
	LPBListView* files = session->HostFileList();
	for (int32 i = 0; i < files->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(files->ItemAt(i));
		if (item != nullptr && std::string(item->Text()) == "data.bin")
			files->Select(i);
	}
	session->Unlock();
	session->PostMessage(FTPWindow::kDownload);
	ASSERT_TRUE(SyncLooper(session));
	ASSERT_TRUE(WaitForCondition([&] {
		session->WaitForWorkers();
		return !session->IsBusy();
	}, 60000000));
	session->WaitForWorkers();
	// The transfer runs on a connection of its own, which may still be
	// writing when the session's worker has ended.
	std::string local = PathMapping::ToReal(std::string("/boot/home/downloads/data.bin"));
	std::string expected = Sha256(fContent);
	EXPECT_TRUE(WaitForCondition([&] { return Sha256File(local) == expected; }, 60000000));
	EXPECT_EQ(expected, Sha256File(local));

	// A file named on the command line shows the form window as well.
	EXPECT_TRUE(FormShown());
	session->PostMessage(FTPWindow::kQuickLogout);
	ASSERT_TRUE(WaitForCondition([&] { return !sessionMessenger.IsValid(); }, 30000000));
	ASSERT_TRUE(WaitForCondition([&] { return Sessions() == 0 && FormShown(); }));
}

// Drovi started from a shell in a folder outside the suite's tree, with the
// Quick-Launch file named relative to that folder: the file opens.
class DroviRelativeLaunchTest : public DroviLaunchTest {
protected:
	void Prepare() override
	{
		DroviLaunchTest::Prepare();
		std::string shell = fRoot.Path() + "/shell folder";
		ASSERT_EQ(0, mkdir(shell.c_str(), 0755));
		ASSERT_EQ(0, rename(PathMapping::ToReal(std::string("/boot/home/site.ql")).c_str(),
			(shell + "/site.ql").c_str()));
		ASSERT_NE(nullptr, getcwd(fSavedFolder, sizeof fSavedFolder));
		ASSERT_EQ(0, chdir(shell.c_str()));
	}

	void TearDown() override
	{
		DroviLaunchTest::TearDown();
		EXPECT_EQ(0, chdir(fSavedFolder));
	}

	std::vector<std::string> CommandLine() override { return {"Drovi", "site.ql"}; }

	char fSavedFolder[4096] = "";
};

TEST_F(DroviRelativeLaunchTest, AFileNamedFromTheShellsFolderOpens)
{
	AlertScript alerts;  // any alert fails the test
	ASSERT_TRUE(WaitForCondition([&] { return Sessions() == 1; }, 30000000));
	FTPWindow* session = FindSession();
	ASSERT_NE(nullptr, session);
	BMessenger sessionMessenger(session);
	WaitForStart(session);
	ASSERT_TRUE(session->LoggedOn());
	ASSERT_TRUE(WaitForCondition([&] { return !session->IsBusy(); }, 30000000));
	session->WaitForWorkers();
	EXPECT_EQ(fServer.Root() + "/pub", session->HostDir());
	ASSERT_TRUE(session->Lock());
	EXPECT_STREQ("/boot/home/downloads/", session->LocalDir());
	session->Unlock();
	session->PostMessage(FTPWindow::kQuickLogout);
	ASSERT_TRUE(WaitForCondition([&] { return !sessionMessenger.IsValid(); }, 30000000));
}

TEST_F(DroviAppTest, RequestsFromOtherProgramsAndTheSessionList)
{
	AlertScript alerts;
	// Code 5: the anonymous login with the password setting's default.
	fApplication->PostMessage(5);
	ASSERT_TRUE(SyncLooper(fApplication));
	ASSERT_TRUE(fForm->Lock());
	EXPECT_STREQ("anonymous", fForm->UserField()->Text());
	EXPECT_STREQ(OstrelApplication::kDefaultAnonymousPassword, fForm->PasswordField()->Text());
	EXPECT_EQ(20u, strlen(OstrelApplication::kDefaultAnonymousPassword));
	fForm->UserField()->SetText("");
	fForm->Unlock();

	// 'open' with only "Server": the connect request is refused for the
	// empty user.
	alerts.Expect("Please enter a Username.");
	BMessage open('open');
	open.AddString("Server", "files.example");
	fApplication->PostMessage(&open);
	ASSERT_TRUE(SyncLooper(fApplication));
	ASSERT_TRUE(SyncLooper(fForm));
	ASSERT_TRUE(fForm->Lock());
	EXPECT_STREQ("files.example", fForm->HostField()->Text());
	EXPECT_STREQ("21", fForm->PortField()->Text());
	fForm->Unlock();

	// The same window announced twice needs two ends.
	void* window = reinterpret_cast<void*>(0x1000);
	for (uint32 code : {'AddW', 'AddW', 'EndW'}) {
		BMessage message(code);
		message.AddPointer("this", window);
		fApplication->PostMessage(&message);
	}
	EXPECT_EQ(1, Sessions());
	BMessage end('EndW');
	end.AddPointer("this", window);
	fApplication->PostMessage(&end);
	EXPECT_EQ(0, Sessions());
	EXPECT_TRUE(FormShown());
}

TEST_F(DroviAppTest, AnonymousPasswordComesFromItsSetting)
{
	ASSERT_TRUE(safe_file::Replace(OstrelApplication::kAnonymousSettingPath, "me@example.org\n"));
	char* password = OstrelApplication::ReadAnonymousPassword();
	EXPECT_STREQ("me@example.org", password);
	delete[] password;
}

// The running Drovi is this test's application; a second start of the
// Drovi program on the test's bus hands it its files.
class DroviSecondStartTest : public DroviLaunchTest {
protected:
	std::vector<std::string> CommandLine() override { return {"Drovi"}; }

	// Starts the Drovi program with the arguments and gives its exit
	// status, -1 when it did not end by itself within the wait.
	int RunSecondDrovi(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> args = {DROVI_PATH};
		args.insert(args.end(), arguments.begin(), arguments.end());
		std::vector<char*> argv;
		for (std::string& arg : args)
			argv.push_back(&arg[0]);
		argv.push_back(nullptr);
		// The same bus and root as this test, no desktop display.
		std::vector<std::string> variables;
		for (char** variable = environ; *variable != nullptr; variable++) {
			if (strncmp(*variable, "DISPLAY=", 8) != 0
				&& strncmp(*variable, "WAYLAND_DISPLAY=", 16) != 0
				&& strncmp(*variable, "VANDORAL_ROOT=", 14) != 0
				&& strncmp(*variable, "ASAN_OPTIONS=", 13) != 0)
				variables.push_back(*variable);
		}
		variables.push_back("VANDORAL_ROOT=" + fRoot.Path());
		variables.push_back("VANDORAL_DISPLAY=headless");
		variables.push_back("ASAN_OPTIONS=detect_leaks=0");
		std::vector<char*> envp;
		for (std::string& variable : variables)
			envp.push_back(&variable[0]);
		envp.push_back(nullptr);
		pid_t pid = -1;
		if (posix_spawn(&pid, DROVI_PATH, nullptr, nullptr, argv.data(), envp.data()) != 0)
			return -1;
		int status = 0;
		if (!WaitForCondition([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000000)) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return -1;
		}
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	std::string Real(const char* virtualPath) { return PathMapping::ToReal(std::string(virtualPath)); }
};

TEST_F(DroviSecondStartTest, SecondStartHandsItsQuickLaunchFileToTheRunningDrovi)
{
	AlertScript alerts;  // any alert fails the test
	ASSERT_TRUE(WaitForCondition([&] { return FormShown(); }));
	// Paths from another program are outside input: a missing file and a
	// pipe are passed over (reading the pipe would never end); the
	// Quick-Launch file, named by its real path, is opened.
	std::string pipe = Real("/boot/home/pipe.ql");
	ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
	EXPECT_EQ(0, RunSecondDrovi({Real("/boot/home/missing.ql"), pipe, Real("/boot/home/site.ql")}));

	ASSERT_TRUE(WaitForCondition([&] { return Sessions() == 1; }, 30000000));
	FTPWindow* session = FindSession();
	ASSERT_NE(nullptr, session);
	BMessenger sessionMessenger(session);
	WaitForStart(session);
	ASSERT_TRUE(session->LoggedOn());
	ASSERT_TRUE(WaitForCondition([&] { return !session->IsBusy(); }, 30000000));
	session->WaitForWorkers();
	EXPECT_EQ(fServer.Root() + "/pub", session->HostDir());
	std::vector<std::string> rows = RowTexts(session, session->HostFileList());
	EXPECT_NE(std::find(rows.begin(), rows.end(), "data.bin"), rows.end());

	session->PostMessage(FTPWindow::kQuickLogout);
	ASSERT_TRUE(WaitForCondition([&] { return !sessionMessenger.IsValid(); }, 30000000));
	ASSERT_TRUE(WaitForCondition([&] { return Sessions() == 0; }));
}

TEST_F(DroviSecondStartTest, BareSecondStartBringsTheFormWindowForward)
{
	AlertScript alerts;
	ASSERT_TRUE(WaitForCondition([&] { return FormShown(); }));
	ASSERT_TRUE(fForm->Lock());
	fForm->Activate(false);
	fForm->Unlock();
	EXPECT_EQ(0, RunSecondDrovi({}));
	ASSERT_TRUE(WaitForCondition([&] {
		if (!fForm->Lock())
			return false;
		bool active = fForm->IsActive();
		fForm->Unlock();
		return active;
	}));
	EXPECT_EQ(0, Sessions());
}

}  // namespace
