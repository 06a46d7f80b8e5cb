// drovi-test-ftpd: the tests' vsftpd as a program of its own, for the
// display smoke test of the session window. Starts the server on a free
// port of 127.0.0.1 with a fixed tree of folders and files in its root,
// prints "port N" and "root PATH", and runs until SIGTERM or SIGINT. With
// --log-commands the server logs every command it receives, and the program
// prints "log PATH" of the file they go to.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "FtpTestServer.h"
#include "TestSupport.h"

int main(int argc, char** argv)
{
	FtpTestServer server;
	bool logCommands = argc > 1 && std::string(argv[1]) == "--log-commands";
	if (logCommands)
		server.LogCommands();
	if (!server.Start()) {
		std::fprintf(stderr, "drovi-test-ftpd: vsftpd did not start\n");
		return 1;
	}
	const std::string& root = server.Root();
	mkdir((root + "/pub").c_str(), 0777);
	mkdir((root + "/my folder").c_str(), 0777);
	mkdir((root + "/incoming").c_str(), 0777);
	WriteFile(root + "/README", "Welcome to the test server.\n");
	WriteFile(root + "/archive.tar.gz", TestBytes(4096, 3));
	WriteFile(root + "/Notes.txt", "notes\n");
	WriteFile(root + "/my folder/inside file.txt", "inside\n");
	// Blocked only now: vsftpd must not inherit the blocked signals, or it
	// would not stop when the server object ends it.
	sigset_t stops;
	sigemptyset(&stops);
	sigaddset(&stops, SIGTERM);
	sigaddset(&stops, SIGINT);
	pthread_sigmask(SIG_BLOCK, &stops, nullptr);
	std::printf("port %d\nroot %s\n", server.Port(), root.c_str());
	if (logCommands)
		std::printf("log %s\n", server.CommandLog().c_str());
	std::fflush(stdout);

	int signal = 0;
	sigwait(&stops, &signal);
	return 0;
}
