// Every writer replaces its target only with a whole file: a full disk, a
// folder it may not write, a missing folder or a cancel at any step leave
// the old file byte for byte and no temporary file.
#include "ImageTestSupport.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "QVGifIO.h"
#include "QVJpegIO.h"
#include "QVPngIO.h"
#include "QVTargaIO.h"

namespace {

class WriteSafetyTest : public ImageTest {
protected:
	void SetUp() override
	{
		ImageTest::SetUp();
		MakeFolder("/boot/home/out");
		// A noisy picture, so that no format squeezes it below the limit.
		fRaster = MakeRaster(200, 150, 0);
		std::mt19937 random(7);
		for (int32 y = 0; y < 150; y++)
			for (int32 x = 0; x < 200; x++)
				SetPixel(fRaster, x, y, 0xFF000000u | (random() & 0xFFFFFF));
	}

	void TearDown() override
	{
		delete fRaster;
		ImageTest::TearDown();
	}

	struct Writer {
		const char* name;
		QVRasterStillIO* io;
	};

	void ExpectOldFileOnly(const char* name)
	{
		EXPECT_EQ(ReadFile("/boot/home/out/old"), "previous contents")
			<< name;
		EXPECT_EQ(List("/boot/home/out"), std::vector<std::string>{ "old" })
			<< name;
	}

	QVRaster* fRaster = nullptr;
};

}	// namespace


TEST_F(WriteSafetyTest, FullDiskAndMissingFolder)
{
	QVSimpleGifIO gif;
	QVJpegIO jpeg;
	QVPngIO png;
	QVTargaIO targa;
	const Writer writers[] = { { "GIF", &gif }, { "JPEG", &jpeg },
		{ "PNG", &png }, { "Targa", &targa } };
	// The disk is full once a file reaches 2,000 bytes: writes past that
	// fail as on a full small file system.
	std::signal(SIGXFSZ, SIG_IGN);
	for (const Writer& writer : writers) {
		WriteFile("/boot/home/out/old", "previous contents");
		QVRaster* copy = fRaster->DuplicateRaster(kRasterInMemory);
		rlimit saved;
		getrlimit(RLIMIT_FSIZE, &saved);
		rlimit small = saved;
		small.rlim_cur = 2000;
		setrlimit(RLIMIT_FSIZE, &small);
		const bool written = writer.io->Write("/boot/home/out/old", copy,
			nullptr, 0, nullptr, nullptr);
		setrlimit(RLIMIT_FSIZE, &saved);
		delete copy;
		EXPECT_FALSE(written) << writer.name;
		ExpectOldFileOnly(writer.name);

		copy = fRaster->DuplicateRaster(kRasterInMemory);
		EXPECT_FALSE(writer.io->Write("/boot/home/missing/new", copy,
			nullptr, 0, nullptr, nullptr)) << writer.name;
		delete copy;
	}
}


TEST_F(WriteSafetyTest, ReadOnlyFolder)
{
	QVPngIO png;
	QVJpegIO jpeg;
	QVTargaIO targa;
	QVSimpleGifIO gif;
	const Writer writers[] = { { "GIF", &gif }, { "JPEG", &jpeg },
		{ "PNG", &png }, { "Targa", &targa } };
	WriteFile("/boot/home/out/old", "previous contents");
	chmod(Real("/boot/home/out").c_str(), 0555);
	// Each writer in turn; the bit of a writer that reported success is set.
	auto writeAll = [&]() {
		int succeeded = 0;
		for (size_t i = 0; i < 4; i++) {
			QVRaster* copy = fRaster->DuplicateRaster(kRasterInMemory);
			if (writers[i].io->Write("/boot/home/out/old", copy, nullptr, 0,
					nullptr, nullptr)) {
				succeeded |= 1 << i;
			}
			delete copy;
		}
		return succeeded;
	};
	int succeeded = 0;
	if (geteuid() != 0)
		succeeded = writeAll();
	else {
		// The superuser writes into read-only folders: the writes run in a
		// child that has given up the capabilities that allow it.
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			__user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
			__user_cap_data_struct none[2] = {};
			if (syscall(SYS_capset, &header, none) != 0)
				_exit(100);
			_exit(writeAll());
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFEXITED(status));
		ASSERT_NE(WEXITSTATUS(status), 100) << "capabilities not dropped";
		succeeded = WEXITSTATUS(status);
	}
	for (size_t i = 0; i < 4; i++)
		EXPECT_EQ(succeeded & (1 << i), 0) << writers[i].name;
	ExpectOldFileOnly("every writer");
	chmod(Real("/boot/home/out").c_str(), 0755);
}


TEST_F(WriteSafetyTest, CancelAtEveryStep)
{
	QVJpegIO jpeg;
	QVPngIO png;
	QVTargaIO targa;
	const Writer writers[] = { { "JPEG", &jpeg }, { "PNG", &png },
		{ "Targa", &targa } };
	for (const Writer& writer : writers) {
		for (int cancelAt = 1; cancelAt <= 40; cancelAt++) {
			WriteFile("/boot/home/out/old", "previous contents");
			QVRaster* copy = fRaster->DuplicateRaster(kRasterInMemory);
			RecordingProgress progress(cancelAt);
			writer.io->Write("/boot/home/out/old", copy, nullptr, 0, nullptr,
				&progress);
			delete copy;
			if (progress.fChecks < cancelAt)
				break;	// the write asked fewer times: all steps done
			SCOPED_TRACE(cancelAt);
			ExpectOldFileOnly(writer.name);
		}
	}
}
