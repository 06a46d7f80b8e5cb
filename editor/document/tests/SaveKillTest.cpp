// A document save killed at random points and a save on a full disk,
// through the program that saves (vellumix-doc): the document file is always
// whole, the old or the new one, the next start removes the temporary file a
// kill left, and a full disk is said with its reason while the old document
// stays as it was. The kills come while the new file is written beside the
// old one, which the kernel says by inotify.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SmallFileSystem.h"
#include "TemporaryFiles.h"
#include "TemporaryLeftovers.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An uncompressed 24-bit Targa picture of noise that does not pack: a
// document holding it is large on the disk.
void WritePicture(const std::string& path, int width, int height, unsigned seed)
{
	std::string bytes(18, '\0');
	bytes[2] = 2;
	bytes[12] = char(width & 0xff);
	bytes[13] = char(width >> 8);
	bytes[14] = char(height & 0xff);
	bytes[15] = char(height >> 8);
	bytes[16] = 24;
	std::mt19937 random(seed);
	for (int i = 0; i < width * height * 3; i++)
		bytes += char(random() & 0xff);
	std::ofstream(path, std::ios::binary) << bytes;
}

// Watches a folder for the temporary file a save writes beside its document
// (made, then renamed over the document), as the kernel tells it.
class TemporaryWatch {
public:
	explicit TemporaryWatch(const std::string& folder)
		: fFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
	{
		if (fFd >= 0)
			inotify_add_watch(fFd, folder.c_str(), IN_CREATE | IN_MOVED_FROM);
	}
	~TemporaryWatch() { close(fFd); }

	// Waits for a temporary file to be made (`event` IN_CREATE) or renamed
	// away (IN_MOVED_FROM), at most `limit`.
	bool Wait(uint32_t event, std::chrono::milliseconds limit)
	{
		auto deadline = std::chrono::steady_clock::now() + limit;
		for (;;) {
			alignas(inotify_event) char buffer[4096];
			ssize_t got = read(fFd, buffer, sizeof buffer);
			for (ssize_t at = 0; at < got;) {
				auto* seen = reinterpret_cast<inotify_event*>(buffer + at);
				if ((seen->mask & event) != 0 && seen->len > 0
					&& platform_detail::IsTemporaryName(seen->name))
					return true;
				at += sizeof(inotify_event) + seen->len;
			}
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			if (left.count() <= 0)
				return false;
			pollfd wanted = {fFd, POLLIN, 0};
			poll(&wanted, 1, int(left.count()));
		}
	}

private:
	int fFd;
};

class SaveKillTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = fs::temp_directory_path().string() + "/save-kill-XXXXXX";
		fFolder = mkdtemp(&pattern[0]);
		fs::create_directories(fFolder + "/root");
		std::ofstream(fFolder + "/script.txt") << "# a save of the picture as it is\ntool select\n";
	}

	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(fFolder, ignored);
	}

	std::unique_ptr<ChildProcess> StartSave(const std::string& picture, const std::string& target)
	{
		return std::make_unique<ChildProcess>(
			std::vector<std::string>{VELLUMIX_DOC, picture, "--script", fFolder + "/script.txt", "--save",
				target},
			std::vector<std::string>{"VANDORAL_DISPLAY=headless", "VANDORAL_ROOT=" + fFolder + "/root"});
	}

	// Saves to the end; the exit code, and the output in *output.
	int Save(const std::string& picture, const std::string& target, std::string* output = nullptr)
	{
		auto save = StartSave(picture, target);
		EXPECT_TRUE(save->Wait(std::chrono::minutes(2))) << save->Output();
		if (output != nullptr)
			*output = save->Output();
		return save->ExitCode();
	}

	std::string fFolder;
};

// Each round saves the other picture over the document and is killed at a
// random moment of it; then the program starts again and saves.
TEST_F(SaveKillTest, KilledSavesLeaveTheDocumentWholeAndTheNextStartRemovesTheRest)
{
	const std::string pictures[2] = {fFolder + "/one.tga", fFolder + "/two.tga"};
	WritePicture(pictures[0], 640, 480, 1);
	WritePicture(pictures[1], 640, 480, 2);
	const std::string document = fFolder + "/documents/T.vx";
	fs::create_directories(fFolder + "/documents");

	// The two documents, each saved whole, and how long the new file is
	// written beside the old one.
	std::string saved[2];
	std::chrono::microseconds writing;
	{
		TemporaryWatch watch(fFolder + "/documents");
		auto save = StartSave(pictures[1], document);
		ASSERT_TRUE(watch.Wait(IN_CREATE, std::chrono::minutes(2))) << save->Output();
		auto start = std::chrono::steady_clock::now();
		ASSERT_TRUE(watch.Wait(IN_MOVED_FROM, std::chrono::minutes(2))) << save->Output();
		writing = std::chrono::duration_cast<std::chrono::microseconds>(
			std::chrono::steady_clock::now() - start);
		ASSERT_TRUE(save->Wait(std::chrono::minutes(2)));
		ASSERT_EQ(0, save->ExitCode()) << save->Output();
	}
	saved[1] = ReadAll(document);
	ASSERT_EQ(0, Save(pictures[0], document));
	saved[0] = ReadAll(document);
	ASSERT_GT(saved[0].size(), 1000000u);  // noise does not pack
	ASSERT_NE(saved[0], saved[1]);
	ASSERT_EQ(0, Save(pictures[1], document));
	ASSERT_EQ(saved[1], ReadAll(document)) << "a save must write the same bytes for the same picture";

	// Each save is killed at a random moment while it writes the new file
	// (or just after, as the writing may be quicker this time).
	std::mt19937 random(std::random_device{}());
	int left = 0;
	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		{
			TemporaryWatch watch(fFolder + "/documents");
			auto save = StartSave(pictures[round % 2], document);
			ASSERT_TRUE(watch.Wait(IN_CREATE, std::chrono::minutes(2))) << save->Output();
			save->KillAfter(std::chrono::microseconds(random() % (writing.count() + 1)));
		}
		std::string now = ReadAll(document);
		EXPECT_TRUE(now == saved[0] || now == saved[1]) << now.size() << " bytes";
		left += TemporaryLeftovers(fFolder + "/documents").empty() ? 0 : 1;
		// The next start (opening the document) removes what the kill left.
		auto next = std::make_unique<ChildProcess>(
			std::vector<std::string>{VELLUMIX_DOC, document},
			std::vector<std::string>{"VANDORAL_DISPLAY=headless", "VANDORAL_ROOT=" + fFolder + "/root"});
		ASSERT_TRUE(next->Wait(std::chrono::minutes(2)));
		EXPECT_EQ(0, next->ExitCode()) << next->Output();
		EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(fFolder + "/documents"));
		if (HasFailure())
			break;
	}
	// Most kills came while the new file was written beside the old.
	EXPECT_GT(left, 0);
}

// A save on a full disk fails, says why, and leaves the old document and no
// temporary file.
TEST_F(SaveKillTest, AFullDiskIsSaidAndKeepsTheOldDocument)
{
	SmallFileSystem disk(8 * 1024 * 1024);
	if (!disk.Available())
		GTEST_SKIP() << "no small file system for a full disk here: " << disk.Why();
	const std::string small = fFolder + "/small.tga", large = fFolder + "/large.tga";
	WritePicture(small, 300, 200, 3);
	WritePicture(large, 1000, 900, 4);
	const std::string document = disk.Path() + "/T.vx";
	ASSERT_EQ(0, Save(small, document));
	const std::string old = ReadAll(document);

	disk.Fill();
	std::string output;
	EXPECT_EQ(1, Save(large, document, &output));
	EXPECT_NE(std::string::npos, output.find(std::string("Error: Write failed: ") + strerror(ENOSPC)))
		<< output;
	EXPECT_EQ(old, ReadAll(document));
	EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(disk.Path()));
}

}  // namespace
