// A document save killed at random points and a save on a full disk,
// through the program that saves (vellumix-doc): the document file is always
// whole, the old or the new one, the next start removes the temporary file a
// kill left, and a full disk is said with its reason while the old document
// stays as it was. The kills come while the new file is written beside the
// old one, at a byte the test draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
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
	std::ifstream in(path, std::ios::binary | std::ios::ate);
	std::string bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
	in.seekg(0);
	in.read(&bytes[0], std::streamsize(bytes.size()));
	bytes.resize(size_t(in.gcount()));
	return bytes;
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
	bytes.resize(bytes.size() + size_t(width) * height * 3);
	std::mt19937 random(seed);
	for (size_t at = 18; at < bytes.size(); at++)
		bytes[at] = char(random() & 0xff);
	std::ofstream(path, std::ios::binary) << bytes;
}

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

	std::unique_ptr<ChildProcess> StartSave(const std::string& picture, const std::string& target,
		ChildProcess::Start start = ChildProcess::Start::kFree)
	{
		return std::make_unique<ChildProcess>(
			std::vector<std::string>{VELLUMIX_DOC, picture, "--script", fFolder + "/script.txt", "--save",
				target},
			std::vector<std::string>{"VANDORAL_DISPLAY=headless", "VANDORAL_ROOT=" + fFolder + "/root"}, "",
			start);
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

// The kills come in five tests of four kills each, twenty in all: each test
// stays well within the time a test may take, also on a loaded machine.
class SaveKillRounds : public SaveKillTest, public ::testing::WithParamInterface<int> {};

// Each round saves the other picture over the document and is killed once
// it has written a number of bytes of the new file drawn at random: the
// new file is then provably half-written, whatever the machine's load.
// The next round's start removes what the kill left.
TEST_P(SaveKillRounds, KilledSavesLeaveTheDocumentWholeAndTheNextStartRemovesTheRest)
{
	const int width = 320, height = 240;
	const std::string pictures[2] = {fFolder + "/one.tga", fFolder + "/two.tga"};
	WritePicture(pictures[0], width, height, 1);
	WritePicture(pictures[1], width, height, 2);
	const std::string folder = fFolder + "/documents", document = folder + "/T.vx";
	fs::create_directories(folder);

	// The two documents, each saved whole; the first picture's stays.
	std::string saved[2];
	for (int which : {1, 0}) {
		std::string output;
		ASSERT_EQ(0, Save(pictures[which], document, &output)) << output;
		saved[which] = ReadAll(document);
	}
	ASSERT_GT(saved[0].size(), size_t(width) * height * 3);  // noise does not pack
	ASSERT_NE(saved[0], saved[1]);

	const auto temporaryOfDocument = [&](const std::string& path) {
		return fs::path(path).parent_path() == folder
			&& platform_detail::IsTemporaryName(fs::path(path).filename().string());
	};
	std::mt19937_64 random(std::random_device{}());
	for (int round = 0; round < 4; round++) {
		const std::string& picture = pictures[round % 2];
		const std::string& meant = saved[round % 2];
		const uint64_t bytes = 1 + random() % (meant.size() - 1);
		SCOPED_TRACE("batch " + std::to_string(GetParam()) + ", round " + std::to_string(round) + ", killed after "
			+ std::to_string(bytes) + " of " + std::to_string(meant.size()) + " bytes");
		std::string written;
		{
			auto save = StartSave(picture, document, ChildProcess::Start::kTraced);
			ASSERT_TRUE(save->KillAfterWriting(temporaryOfDocument, bytes, std::chrono::minutes(2), &written))
				<< save->Output();
		}
		// The new file holds the first bytes of the new document, the old
		// document is whole, and nothing else is left: this start removed
		// what the last kill left before it made its own new file.
		EXPECT_TRUE(ReadAll(written) == meant.substr(0, bytes)) << "the new file is not the new document's start";
		EXPECT_TRUE(ReadAll(document) == saved[0]) << "the document is not the one saved whole last";
		EXPECT_EQ(std::vector<std::string>{written}, TemporaryLeftovers(folder));
		if (HasFailure())
			return;
	}

	// The next start (opening the document) removes what the last kill left.
	ChildProcess next({VELLUMIX_DOC, document},
		{"VANDORAL_DISPLAY=headless", "VANDORAL_ROOT=" + fFolder + "/root"});
	ASSERT_TRUE(next.Wait(std::chrono::minutes(2)));
	EXPECT_EQ(0, next.ExitCode()) << next.Output();
	EXPECT_EQ(std::vector<std::string>(), TemporaryLeftovers(folder));
}

INSTANTIATE_TEST_SUITE_P(FourRoundsEach, SaveKillRounds, ::testing::Range(0, 5));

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
