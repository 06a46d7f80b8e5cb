// Fixture of the fill editor's tests: a running application on the headless
// display, a scratch virtual root (so the gradient catalog file and the
// private drag folder are the test's own), and a looper holding a message
// catcher that the gadgets under test target.
#ifndef FILL_EDITOR_FIXTURE_H
#define FILL_EDITOR_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "Entry.h"
#include "Looper.h"
#include "Message.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVControl.h"
#include "QVCoreCatalog.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVGradientItem.h"
#include "QVColor.h"
#include "QVMessage.h"

class FillEditorTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		char pattern[] = "/tmp/filleditor-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fRoot = pattern;
		PathMapping::SetRootForTesting(fRoot.c_str());
		const char* runtime = getenv("XDG_RUNTIME_DIR");
		fHadRuntime = runtime != nullptr;
		if (fHadRuntime)
			fOldRuntime = runtime;
		// The private drag folder goes into the test's own runtime folder.
		std::filesystem::create_directories(fRoot + "/runtime");
		std::filesystem::permissions(fRoot + "/runtime",
			std::filesystem::perms::owner_all);
		setenv("XDG_RUNTIME_DIR", (fRoot + "/runtime").c_str(), 1);
		fLooper = new BLooper("catcher looper");
		fCatcher = new MessageCatcher();
		fLooper->AddHandler(fCatcher);
		fLooper->Run();
	}

	void TearDown() override
	{
		if (fLooper->Lock())
			fLooper->Quit();
		delete fCatcher;
		if (fHadRuntime)
			setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
		else
			unsetenv("XDG_RUNTIME_DIR");
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
		PlatformTest::TearDown();
	}

	// Points the gadget's message at the catcher.
	void Catch(QVControl* gadget, uint32 what)
	{
		gadget->SetMessage(what);
		gadget->SetTarget(fCatcher, fLooper);
	}

	std::vector<uint32> Caught()
	{
		SyncLooper(fLooper);
		return fCatcher->Whats();
	}

	static void Send(BHandler* handler, uint32 what)
	{
		BMessage message(what);
		handler->MessageReceived(&message);
	}

	// A gradient of `segments` equal segments from black to `red` (0 to 1).
	static QVGradientContainer* MakeGradient(int32 segments, double red,
		GradientType type = GRADIENT_RADIAL)
	{
		QVGradient* list = new QVGradient();
		list->create_default_gradient();
		for (int32 i = 1; i < segments; i++) {
			list->SetSelLeft(list->get_last_item());
			list->SetSelRight(list->get_last_item());
			list->split_midpoint();
		}
		list->get_first_item()->SetColor(0, 0, 0, 1, red, 0.5, 0.25, 1);
		QVGradientContainer* gradient = new QVGradientContainer(nullptr, list);
		gradient->SetGradientType(type);
		gradient->SetSxSy(5, 6);
		gradient->SetExEy(70, 20);
		gradient->SetOffset(12);
		return gradient;
	}

	static void Free(QVGradientContainer* gradient)
	{
		if (gradient == nullptr)
			return;
		delete gradient->GetGradient();
		delete gradient;
	}

	// Writes the flat archive of `gradient` to `path`.
	static void WriteGradientFile(QVGradientContainer* gradient,
		const std::string& path)
	{
		QVMessage archive(uint32(0));
		gradient->Archive(&archive);
		std::vector<char> flat(size_t(archive.FlattenedSize()));
		ASSERT_TRUE(archive.Flatten(flat.data(), nullptr));
		std::ofstream(path, std::ios::binary).write(flat.data(),
			std::streamsize(flat.size()));
	}

	static void WriteBytes(const std::string& path, const std::string& bytes)
	{
		std::ofstream(path, std::ios::binary) << bytes;
	}

	// An uncompressed 32-bit Targa picture of one colour, its rows from the
	// top down.
	static void WritePicture(const std::string& path, int32 width,
		int32 height, qv_color color)
	{
		std::string bytes(18, '\0');
		bytes[2] = 2;
		bytes[12] = char(width & 0xFF);
		bytes[13] = char(width >> 8);
		bytes[14] = char(height & 0xFF);
		bytes[15] = char(height >> 8);
		bytes[16] = 32;
		bytes[17] = 0x28;
		for (int32 i = 0; i < width * height; i++) {
			bytes += char(color.B());
			bytes += char(color.G());
			bytes += char(color.R());
			bytes += char(color.A());
		}
		WriteBytes(path, bytes);
	}

	// A drop of the files, in this order, under "refs".
	static BMessage FileDrop(const std::vector<std::string>& paths,
		uint32 what = 'DATA')
	{
		BMessage drop(what);
		for (const std::string& path : paths) {
			entry_ref ref;
			BEntry entry(path.c_str());
			EXPECT_EQ(B_OK, entry.GetRef(&ref)) << path;
			drop.AddRef("refs", &ref);
		}
		return drop;
	}

	std::string fRoot;
	BLooper* fLooper = nullptr;
	MessageCatcher* fCatcher = nullptr;
	bool fHadRuntime = false;
	std::string fOldRuntime;
};

#endif
