// A vsftpd of the test's own on 127.0.0.1: its own configuration file, a
// free port, a temporary root that anonymous users may write to, passive
// and active mode. Runs in the foreground and is killed when the object goes.
#ifndef DROVI_FTP_TEST_SERVER_H
#define DROVI_FTP_TEST_SERVER_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "TestSupport.h"

class FtpTestServer {
public:
	FtpTestServer();
	~FtpTestServer();

	// Starts the server and waits until it greets; false when it could not.
	bool Start();
	void Stop();

	int Port() const { return fPort; }
	std::string PortText() const { return std::to_string(fPort); }
	// The server's root folder (anonymous users see it as "/").
	const std::string& Root() const { return fRootPath; }
	// ftp:// address of a path below the root, for curl.
	std::string Url(const std::string& path = "/") const;

	// Lines added to the configuration at the next start.
	void AddConfig(const std::string& lines) { fExtraConfig += lines; }

	// From the next start on, the server logs every command it receives.
	void LogCommands() { fLogCommands = true; }
	// The commands received so far by all sessions, in the order logged,
	// each as the client sent it ("CWD a", "LIST"); empty unless logged.
	std::vector<std::string> Commands() const;
	// The server's log file, where the logged commands go.
	std::string CommandLog() const { return LogPath(); }

	// The anonymous login the server accepts.
	static const char* User() { return "anonymous"; }

private:
	bool StartOnce();
	std::string LogPath() const;
	std::string Banner() const;

	TempDir fDir;
	std::string fRootPath;
	int fPort;
	pid_t fProcess;
	std::string fExtraConfig;
	bool fLogCommands = false;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int FindFreePort();

#endif
