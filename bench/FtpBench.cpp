// links: drovi_engine
// Throughput of the FTP engine against curl over loopback: a 1 GiB file on
// tmpfs downloaded and uploaded in binary mode (passive) from a vsftpd that
// the benchmark starts with a configuration of its own.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FTPcommand.h"

namespace {

const int64_t kFileSize = int64_t(1) << 30;

int FreePort()
{
	int descriptor = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
	close(descriptor);
	return ntohs(address.sin_port);
}

bool Greets(int port)
{
	int descriptor = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bool greeted = false;
	if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
		char code[4] = {};
		greeted = recv(descriptor, code, 3, MSG_WAITALL) == 3 && std::string(code) == "220";
	}
	close(descriptor);
	return greeted;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
	return remove(path);
}

int Run(const std::vector<std::string>& arguments)
{
	pid_t child = fork();
	if (child == 0) {
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The vsftpd and the files on tmpfs, made once for all the benchmarks.
class Harness {
public:
	static Harness& Get()
	{
		static Harness harness;
		return harness;
	}

	bool Ready() const { return fProcess > 0; }
	std::string Port() const { return std::to_string(fPort); }
	std::string Url(const std::string& name) const
	{
		return "ftp://127.0.0.1:" + Port() + "/" + name;
	}
	const std::string& Root() const { return fRoot; }
	const std::string& Local() const { return fLocal; }

	~Harness()
	{
		if (fProcess > 0) {
			kill(-fProcess, SIGTERM);
			waitpid(fProcess, nullptr, 0);
		}
		if (!fBase.empty())
			nftw(fBase.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
	}

private:
	Harness()
	{
		char pattern[] = "/dev/shm/drovi-benchXXXXXX";
		if (mkdtemp(pattern) == nullptr)
			return;
		fBase = pattern;
		fRoot = fBase + "/root";
		fLocal = fBase + "/local/";
		mkdir(fRoot.c_str(), 0777);
		chmod(fRoot.c_str(), 0777);
		mkdir(fLocal.c_str(), 0755);
		mkdir((fBase + "/empty").c_str(), 0755);

		// The same 1 GiB on both sides: the server's file to download and
		// the local one to upload.
		std::vector<char> block(1 << 20);
		uint32_t x = 12345;
		for (char& byte : block) {
			x = x * 1103515245 + 12345;
			byte = static_cast<char>(x >> 16);
		}
		for (const std::string& path : {fRoot + "/big.bin", fLocal + "up.bin"}) {
			std::ofstream out(path, std::ios::binary);
			for (int64_t done = 0; done < kFileSize; done += block.size())
				out.write(block.data(), static_cast<std::streamsize>(block.size()));
			chmod(path.c_str(), 0644);
		}

		fPort = FreePort();
		std::string config = fBase + "/vsftpd.conf";
		{
			std::ofstream out(config);
			out << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << fPort
				<< "\nbackground=NO\nrun_as_launching_user=YES\nanonymous_enable=YES\n"
				<< "local_enable=NO\nanon_root=" << fRoot << "\nwrite_enable=YES\n"
				<< "anon_upload_enable=YES\nanon_other_write_enable=YES\n"
				<< "anon_world_readable_only=NO\nanon_umask=022\npasv_enable=YES\n"
				<< "connect_from_port_20=NO\nsecure_chroot_dir=" << fBase << "/empty\n"
				<< "seccomp_sandbox=NO\nxferlog_enable=NO\nmax_per_ip=0\nmax_clients=0\n";
		}
		pid_t child = fork();
		if (child == 0) {
			setpgid(0, 0);
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			int null = open("/dev/null", O_RDWR);
			dup2(null, 1);
			dup2(null, 2);
			execlp("vsftpd", "vsftpd", config.c_str(), static_cast<char*>(nullptr));
			_exit(127);
		}
		fProcess = child;
		for (int i = 0; i < 1000 && !Greets(fPort); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}

	std::string fBase;
	std::string fRoot;
	std::string fLocal;
	int fPort = 0;
	pid_t fProcess = -1;
};

// One logged-on engine in binary mode.
struct Session {
	std::string port = Harness::Get().Port();
	FTPcommand engine;
	bool ok;
	Session()
	{
		ok = engine.Init("127.0.0.1", port.c_str(), "anonymous", "bench", nullptr) == 0
			&& engine.BINARY() == 0;
	}
	~Session() { engine.QUIT(); }
};

void BM_EngineDownload(benchmark::State& state)
{
	Harness& harness = Harness::Get();
	for (auto _ : state) {
		Session session;
		if (!session.ok
			|| session.engine.GETBINARY("big.bin", harness.Local().c_str(), nullptr,
				   FTPcommand::kPassive, false) != 0) {
			state.SkipWithError("download failed");
			break;
		}
	}
	state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_CurlDownload(benchmark::State& state)
{
	Harness& harness = Harness::Get();
	for (auto _ : state) {
		if (Run({"curl", "-s", "--user", "anonymous:bench", "-o",
				harness.Local() + "curl.bin", harness.Url("big.bin")}) != 0) {
			state.SkipWithError("curl download failed");
			break;
		}
	}
	state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_EngineUpload(benchmark::State& state)
{
	Harness& harness = Harness::Get();
	for (auto _ : state) {
		Session session;
		if (!session.ok
			|| session.engine.PUTBINARY("up.bin", harness.Local().c_str(), nullptr,
				   FTPcommand::kPassive) != 0) {
			state.SkipWithError("upload failed");
			break;
		}
	}
	state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_CurlUpload(benchmark::State& state)
{
	Harness& harness = Harness::Get();
	for (auto _ : state) {
		if (Run({"curl", "-s", "--user", "anonymous:bench", "-T", harness.Local() + "up.bin",
				harness.Url("curl-up.bin")}) != 0) {
			state.SkipWithError("curl upload failed");
			break;
		}
	}
	state.SetBytesProcessed(state.iterations() * kFileSize);
}

}  // namespace

BENCHMARK(BM_EngineDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineUpload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlUpload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
