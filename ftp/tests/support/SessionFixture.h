// The session window tests' fixture: a window made as the session start
// makes it, logged on from a thread of its own, under a virtual root of the
// test's own; SessionServerTest adds the tests' vsftpd.
#ifndef DROVI_SESSION_FIXTURE_H
#define DROVI_SESSION_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FTPWindow.h"
#include "FtpTestServer.h"
#include "LPBListView.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "TestSupport.h"

// The strings a session window keeps for its life, as the session start
// hands them over.
struct Logon {
	char host[16] = "127.0.0.1";
	char user[32] = "anonymous";
	char password[32] = "Zq7-never-shown-91";
};

class SessionTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
	}

	void TearDown() override
	{
		Close();
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	TempDir fRoot{"drovi-root"};

	// Makes the window as the session start does and logs it on from a
	// thread of its own; the result of Init.
	int Open(const std::string& port, bool firewall = false, const char* fwCommand = "",
		const char* hostDirText = "")
	{
		fSession = new FTPWindow(BRect(60, 60, 520, 585), fTitle, fLogon.host,
			fLogon.user, fLogon.password, nullptr, nullptr, 0, 5000, fPassive);
		fSession->Lock();
		fSession->Show();
		fSession->Unlock();
		fPort = port;
		int result = -2;
		std::thread start([&] {
			std::string fwUser = "fw-user", fwPassword = "fw-secret";
			result = fSession->Init(nullptr, nullptr, const_cast<char*>(hostDirText),
				const_cast<char*>(fPort.c_str()), firewall, fLogon.host,
				const_cast<char*>(fwUser.c_str()), const_cast<char*>(fwPassword.c_str()),
				const_cast<char*>(fPort.c_str()), const_cast<char*>(fwCommand));
		});
		start.join();
		return result;
	}

	// A messenger to the session's window, taken through the window's port:
	// the window may have closed on its own already (a refused logon), and
	// nothing of it is read then.
	BMessenger SessionMessenger() const { return BMessenger(nullptr, fSession); }

	void Close()
	{
		if (fSession == nullptr)
			return;
		BMessenger session = SessionMessenger();
		if (session.IsValid()) {
			session.SendMessage(FTPWindow::kQuickLogout);
			EXPECT_TRUE(WaitForCondition([&] { return !session.IsValid(); }));
		}
		fSession = nullptr;
	}

	// Posts a code (with a "prompt" text when given) and waits for its work.
	void Run(uint32 code, const char* prompt = nullptr)
	{
		BMessage message(code);
		if (prompt != nullptr)
			message.AddString("prompt", prompt);
		fSession->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(fSession));
		fSession->WaitForWorkers();
		ASSERT_TRUE(SyncLooper(fSession));
	}

	std::vector<std::string> Rows(BListView* list) { return RowTexts(fSession, list); }

	// Runs a code and waits for the work it started and for the refreshes
	// that work asked for.
	void RunAll(uint32 code)
	{
		Run(code);
		ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
		fSession->WaitForWorkers();
		ASSERT_TRUE(SyncLooper(fSession));
		ASSERT_TRUE(WaitForCondition([&] { return !fSession->IsBusy(); }));
		fSession->WaitForWorkers();
	}

	// Selects the rows of a list with the given texts, and only those.
	void Select(BListView* list, const std::vector<std::string>& names)
	{
		ASSERT_TRUE(fSession->Lock());
		list->DeselectAll();
		for (int32 i = 0; i < list->CountItems(); i++) {
			BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
			if (item != nullptr && item->Text() != nullptr
				&& std::find(names.begin(), names.end(), item->Text()) != names.end())
				list->Select(i, true);
		}
		fSession->Unlock();
	}

	// The names of both host panes without "..".
	std::vector<std::string> HostNames()
	{
		std::set<std::string> names;
		for (const std::string& row : Rows(fSession->HostDirList()))
			if (row != "..")
				names.insert(row);
		for (const std::string& row : Rows(fSession->HostFileList()))
			names.insert(row);
		return std::vector<std::string>(names.begin(), names.end());
	}

	std::string HostDir()
	{
		fSession->Lock();
		std::string dir = fSession->HostDir() != nullptr ? fSession->HostDir() : "<none>";
		fSession->Unlock();
		return dir;
	}

	Logon fLogon;
	char fTitle[8] = "Drovi";
	std::string fPort;
	FTPWindow* fSession = nullptr;
	int fPassive = 1;
};

class SessionServerTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		ConfigureServer();
		ASSERT_TRUE(fServer.Start()) << "vsftpd did not start";
	}

	// A fixture's settings of the server, before it starts.
	virtual void ConfigureServer() {}

	std::vector<std::string> CurlNames(const std::string& path)
	{
		std::string out;
		EXPECT_EQ(RunProgram({"curl", "-s", "-l", "--user",
			std::string(FtpTestServer::User()) + ":x", fServer.Url(path)}, &out), 0);
		return SortedLines(out);
	}

	FtpTestServer fServer;
};


// A session on the tests' vsftpd whose local side is the folder
// "/boot/home/work" of the virtual root.
class WorkSessionTest : public SessionServerTest {
protected:
	void SetUp() override
	{
		SessionServerTest::SetUp();
		fLocal = fRoot.Path() + "/boot/home/work";
		ASSERT_EQ(RunProgram({"mkdir", "-p", fLocal}), 0);
	}

	// Logs on and moves the local side to the work folder; transfers run
	// over the session's connection unless detached.
	void OpenWork(bool detached = false)
	{
		ASSERT_EQ(Open(fServer.PortText()), 0);
		Run(FTPWindow::kLocalDirTyped, "/boot/home/work");
		ASSERT_STREQ(fSession->LocalDir(), "/boot/home/work/");
		if (fSession->SpawnItem()->IsMarked() != detached)
			Run(FTPWindow::kToggleSpawn);
	}

	std::string fLocal;
};

#endif
