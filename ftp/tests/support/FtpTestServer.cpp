// Starting and stopping the tests' own vsftpd.
#include "FtpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

int FindFreePort()
{
	int descriptor = socket(AF_INET, SOCK_STREAM, 0);
	if (descriptor < 0)
		return 0;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	int port = 0;
	if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
		&& getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0)
		port = ntohs(address.sin_port);
	close(descriptor);
	return port;
}

namespace {

// True once the server at port sends its 220 greeting with `banner`: the
// greeting of this test's own server, not of another test's that took the
// port first.
bool Greets(int port, const std::string& banner)
{
	int descriptor = socket(AF_INET, SOCK_STREAM, 0);
	if (descriptor < 0)
		return false;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bool greeted = false;
	if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
		const std::string wanted = "220 " + banner;
		std::string line;
		char c = 0;
		while (line.size() < wanted.size() && recv(descriptor, &c, 1, MSG_WAITALL) == 1)
			line += c;
		greeted = line == wanted;
	}
	close(descriptor);
	return greeted;
}

}  // namespace

FtpTestServer::FtpTestServer() : fDir("drovi-vsftpd"), fPort(0), fProcess(-1)
{
	fRootPath = fDir.Path() + "/root";
}

FtpTestServer::~FtpTestServer()
{
	Stop();
}

std::string FtpTestServer::Url(const std::string& path) const
{
	return "ftp://127.0.0.1:" + PortText() + path;
}

bool FtpTestServer::Start()
{
	mkdir(fRootPath.c_str(), 0777);
	chmod(fRootPath.c_str(), 0777);
	mkdir((fDir.Path() + "/empty").c_str(), 0755);
	// Another test may take the port between the look-up and the start.
	for (int tries = 0; tries < 5; tries++) {
		if (StartOnce())
			return true;
	}
	return false;
}

bool FtpTestServer::StartOnce()
{
	fPort = FindFreePort();
	if (fPort == 0)
		return false;
	std::string config = fDir.Path() + "/vsftpd.conf";
	{
		std::ofstream out(config);
		out << "listen=YES\n"
			<< "listen_address=127.0.0.1\n"
			<< "listen_port=" << fPort << "\n"
			<< "background=NO\n"
			// Runs as whoever starts it, without privilege separation or a
			// chroot, so no system account or folder is needed.
			<< "run_as_launching_user=YES\n"
			<< "anonymous_enable=YES\n"
			<< "local_enable=NO\n"
			<< "anon_root=" << fRootPath << "\n"
			<< "write_enable=YES\n"
			<< "anon_upload_enable=YES\n"
			<< "anon_mkdir_write_enable=YES\n"
			<< "anon_other_write_enable=YES\n"
			<< "anon_world_readable_only=NO\n"
			<< "anon_umask=022\n"
			<< "no_anon_password=NO\n"
			<< "pasv_enable=YES\n"
			<< "port_enable=YES\n"
			<< "connect_from_port_20=NO\n"
			<< "ascii_upload_enable=YES\n"
			<< "ascii_download_enable=YES\n"
			<< "secure_chroot_dir=" << fDir.Path() << "/empty\n"
			<< "seccomp_sandbox=NO\n"
			<< "dirmessage_enable=NO\n"
			<< "hide_ids=NO\n"
			<< "ftpd_banner=" << Banner() << "\n"
			<< "max_per_ip=0\n"
			<< "max_clients=0\n";
		if (fLogCommands) {
			// The server's own log format holds the protocol lines.
			out << "xferlog_enable=YES\n"
				<< "xferlog_std_format=NO\n"
				<< "log_ftp_protocol=YES\n"
				<< "vsftpd_log_file=" << LogPath() << "\n";
		}
		out << fExtraConfig;
	}
	pid_t child = fork();
	if (child < 0)
		return false;
	if (child == 0) {
		setpgid(0, 0);
		// Goes with the test process, however that ends, and keeps the
		// test's output to itself.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		int null = open("/dev/null", O_RDWR);
		dup2(null, 0);
		dup2(null, 1);
		dup2(null, 2);
		execlp("vsftpd", "vsftpd", config.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	setpgid(child, child);
	fProcess = child;

	// Up once it greets; one that exits (say, its port was taken) is not.
	bool exited = false;
	bool greeted = WaitUntil([&] {
		int status;
		exited = waitpid(fProcess, &status, WNOHANG) == fProcess;
		return exited || Greets(fPort, Banner());
	});
	if (exited) {
		fProcess = -1;
		return false;
	}
	if (greeted)
		return true;
	Stop();
	return false;
}

std::string FtpTestServer::Banner() const
{
	// The folder of the test's own server names it.
	return "drovi test server " + fDir.Path();
}

std::string FtpTestServer::LogPath() const
{
	return fDir.Path() + "/vsftpd.log";
}

std::vector<std::string> FtpTestServer::Commands() const
{
	// A logged command reads: <date> [pid N] [user] FTP command: Client "127.0.0.1", "LIST"
	static const std::string kMark = "FTP command: Client \"";
	std::vector<std::string> commands;
	std::ifstream in(LogPath());
	std::string line;
	while (std::getline(in, line)) {
		size_t mark = line.find(kMark);
		if (mark == std::string::npos)
			continue;
		size_t open = line.find(", \"", mark + kMark.size());
		size_t close = line.rfind('"');
		if (open == std::string::npos || close == std::string::npos || close < open + 3)
			continue;
		commands.push_back(line.substr(open + 3, close - open - 3));
	}
	return commands;
}

void FtpTestServer::Stop()
{
	if (fProcess <= 0)
		return;
	// The whole group: vsftpd serves each connection in a child of its own.
	kill(-fProcess, SIGTERM);
	int status;
	waitpid(fProcess, &status, 0);
	kill(-fProcess, SIGKILL);
	fProcess = -1;
}
