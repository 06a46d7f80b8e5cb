// links: drovi_engine drovi_test_support
// Throughput of the FTP engine against curl over loopback: a 1 GiB file on
// tmpfs downloaded and uploaded in binary mode (passive) from the engine
// tests' own vsftpd.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FTPcommand.h"
#include "FtpTestServer.h"
#include "TestSupport.h"

namespace {

const int64_t kFileSize = int64_t(1) << 30;

// The vsftpd and the files on tmpfs, made once for all the benchmarks.
class Harness {
public:
	static Harness& Get()
	{
		// The server's root and the local folder are made under TMPDIR: on
		// tmpfs, so that no disk bounds the transfers.
		static const bool onTmpfs = setenv("TMPDIR", "/dev/shm", 1) == 0;
		(void)onTmpfs;
		static Harness harness;
		return harness;
	}

	bool Ready() const { return fReady; }
	std::string Port() const { return fServer.PortText(); }
	std::string Url(const std::string& name) const { return fServer.Url("/" + name); }
	std::string Local() const { return fLocal.Slash(); }

private:
	Harness() : fLocal("drovi-bench")
	{
		fReady = fServer.Start();
		if (!fReady)
			return;

		// The same 1 GiB on both sides: the server's file to download and
		// the local one to upload.
		std::vector<char> block(1 << 20);
		uint32_t x = 12345;
		for (char& byte : block) {
			x = x * 1103515245 + 12345;
			byte = static_cast<char>(x >> 16);
		}
		for (const std::string& path : {fServer.Root() + "/big.bin", Local() + "up.bin"}) {
			std::ofstream out(path, std::ios::binary);
			for (int64_t done = 0; done < kFileSize; done += block.size())
				out.write(block.data(), static_cast<std::streamsize>(block.size()));
			chmod(path.c_str(), 0644);
		}
	}

	FtpTestServer fServer;
	TempDir fLocal;
	bool fReady = false;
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
		if (RunProgram({"curl", "-s", "--user", "anonymous:bench", "-o",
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
		if (RunProgram({"curl", "-s", "--user", "anonymous:bench", "-T",
				harness.Local() + "up.bin", harness.Url("curl-up.bin")}) != 0) {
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
