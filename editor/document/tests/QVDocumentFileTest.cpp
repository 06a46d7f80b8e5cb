// The document file: a round trip through every layer and object kind, a
// small golden file, the texts of refused files, pictures and 3D objects
// opened as documents, the save request of an untitled document, and failed
// saves that keep the previous file and the document's changes.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <climits>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "FileSizeLimit.h"
#include "QV3DLayer.h"
#include "QVBitmapLayer.h"
#include "QVCacheLayer.h"
#include "QVLayerDocument.h"
#include "QVMsgFile.h"
#include "QVRaster.h"
#include "QVGifIO.h"
#include "QVRasterFile.h"
#include "QVRasterIO.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "TestOptionControl.h"
#include "String.h"

using namespace document_test;

// The off-screen renderer of 3D layers keeps allocations of its own for the
// process, which it never frees; they are not this program's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	// LeakSanitizer finds this function by its C name and drops leaks whose stack passes through a
	// module matching the pattern.
	return "leak:libOSMesa.so\n";
}

namespace {

std::vector<uint8_t>
ReadBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
		std::istreambuf_iterator<char>());
}


// Replaces what the file held. The stream closes on return, so the bytes are on hand for the next
// reader.
void
WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}


std::vector<uint8_t>
Flat(QVMessage& message)
{
	std::vector<uint8_t> bytes(message.FlattenedSize());
	int32 size = int32(bytes.size());
	message.Flatten(bytes.data(), &size);
	return bytes;
}


qv_color
White()
{
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	return white;
}


class DocumentFileTest : public DocumentTest {
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		const char* tmp = getenv("TMPDIR");
		// mkdtemp writes the folder's name over the six X, so it needs the string's own buffer.
		// TMPDIR counts only as an absolute path; anything else falls back to /tmp.
		std::string pattern = std::string(tmp != nullptr && tmp[0] == '/'
			? tmp : "/tmp") + "/vellumix-document-XXXXXX";
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		fFolder = pattern;
		qv_toolstate = &fTools;
	}

	void TearDown() override
	{
		qv_toolstate = nullptr;
		// With an error code remove_all does not throw on a failed removal, and the base class
		// still gets its turn.
		std::error_code ignored;
		std::filesystem::remove_all(fFolder, ignored);
		DocumentTest::TearDown();
	}

	std::string Path(const char* name) const { return fFolder + "/" + name; }

	// Draws one object of the tool into `parent` with the mouse.
	QVObjectLayer* Draw(QVLayerDocument& document, QVLayer* parent,
		int32 tool, int32 left)
	{
		// The tool selected here decides the class of the object made on the next line, so the
		// order matters.
		fTools.SetSelectedTool(tool, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(document.GetUniqueID()), "Shape");
		if (object == nullptr)
			return nullptr;
		// The object joins the tree before the first mouse event. The drag runs from (left, 5)
		// through (left + 10, 15) to (left + 20, 25).
		parent->AddChild(object, true);
		object->MouseDown(QVPoint<double>(left, 5), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + 10, 15), 1, 0);
		object->MouseUp(QVPoint<double>(left + 20, 25), 0);
		return object;
	}

	QVRaster* Picture(int32 width, int32 height)
	{
		QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1,
			height - 1));
		for (int32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(
				static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
			// The sum runs into green for larger pictures but never reaches alpha: at 200 by 200
			// it ends at 199 * 10 = 1990, or 0x7C6.
			for (int32 x = 0; x < width; x++)
				row[x] = 0xFF000000u | uint32(x * 7 + y * 3);
		}
		return raster;
	}

	std::string fFolder;
	tool_test::TestOptionControl::Scope fControls;
	QVToolState fTools;
};


TEST_F(DocumentFileTest, EveryLayerAndObjectKindSurvivesARoundTrip)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 199, 99), White());
	QVViewerLayer* root = document.ViewerLayer();
	QVLayer* first = root->ChildAt(0);
	const int32 tools[] = {QV_TOOL_FREE_HAND, QV_TOOL_BRUSH, QV_TOOL_LINE,
		QV_TOOL_RECTANGLE, QV_TOOL_ROUND_RECTANGLE, QV_TOOL_ELLIPSE,
		QV_TOOL_ARC};
	int32 left = 0;
	for (int32 tool : tools) {
		EXPECT_NE(Draw(document, first, tool, left), nullptr) << tool;
		// Shapes start at 0, 20, 40 and so on to 120, each where the last one's drag ended.
		left += 20;
	}
	QVUserLayer* second = new QVUserLayer(int32(document.GetUniqueID()),
		"Layer 2");
	root->AddChild(second, true);
	QVCacheLayer* cache = new QVCacheLayer(int32(document.GetUniqueID()),
		"Cache");
	second->AddChild(cache, true);
	Draw(document, cache, QV_TOOL_ELLIPSE, 30);
	second->AddChild(new QVBitmapLayer(int32(document.GetUniqueID()),
		Picture(8, 6), "Picture", QVPoint<int32>(3, 4)), true);
	second->AddChild(new QV3DLayer(int32(document.GetUniqueID()), "Mesh"),
		true);
	// A frame that starts below zero shows that negative edges survive the file too.
	document.SetFrame(QVRect<int32>(-5, -5, 149, 79), 0);
	qv_color background;
	background.SetRGBA(10, 20, 30, 40);
	document.SetBackgroundColor(background);
	QVMessage gif(uint32('expt'));
	gif.AddInt32("colors", 16);
	document.SetExportMessage("GIF", &gif);

	QVMessage before(uint32(0));
	document.Archive(&before);
	int32 objects = 0;
	ASSERT_TRUE(before.FindInt32("QVD:ObjectNumber", &objects));
	// Seven drawn shapes, the ellipse in the cache layer, the picture and the 3D layer make 10.
	// The user layers and the cache layer do not count.
	EXPECT_EQ(objects, 10);

	std::string path = Path("round.vx");
	ASSERT_TRUE(document.SaveInto(path.c_str(), false));
	EXPECT_FALSE(document.IsModified());

	BString error;
	// The third argument is false here because no alert is expected; the text would come back in
	// error.
	std::unique_ptr<QVLayerDocument> loaded(QVLayerDocument::Load(
		path.c_str(), "round.vx", false, &error));
	ASSERT_NE(loaded, nullptr) << error.String();
	EXPECT_STREQ(loaded->Path(), path.c_str());
	EXPECT_EQ(loaded->Frame(), QVRect<int32>(-5, -5, 149, 79));
	EXPECT_EQ(loaded->BackgroundColor().ARGBPixel(), background.ARGBPixel());
	EXPECT_EQ(loaded->CountObjects(), 10);
	// The loaded document enters the dispatcher's list by itself; the one built above on the stack
	// did not.
	EXPECT_EQ(fDispatcher.Documents()->CountItems(), 1);
	ASSERT_NE(loaded->ViewerAt(0), nullptr);
	EXPECT_TRUE(loaded->ViewerAt(0)->IsShown());

	QVMessage after(uint32(0));
	loaded->Archive(&after);
	EXPECT_EQ(after.what, uint32('vdoc'));
	// Compares all bytes, so a lost, added or changed field anywhere in the tree fails the test.
	EXPECT_EQ(Flat(before), Flat(after));

	// The counters go on from the saved ones.
	EXPECT_EQ(loaded->GetUniqueID(), document.GetUniqueID());
}


TEST_F(DocumentFileTest, NewDocumentMatchesTheGoldenFile)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	std::string path = Path("new.vx");
	ASSERT_TRUE(document.SaveInto(path.c_str(), false));
	std::string golden = std::string(DOCUMENT_TEST_DATA) + "/new-document.vx";
	// A run with DOCUMENT_WRITE_GOLDEN set writes the file it then compares with, so the
	// comparison says something only in runs without it.
	if (getenv("DOCUMENT_WRITE_GOLDEN") != nullptr)
		WriteBytes(golden, ReadBytes(path));
	EXPECT_EQ(ReadBytes(path), ReadBytes(golden));

	// Loads the golden file and not the fresh one, so the reader is tested on fixed bytes.
	std::unique_ptr<QVLayerDocument> loaded(QVLayerDocument::Load(
		golden.c_str(), "golden", false));
	ASSERT_NE(loaded, nullptr);
	ASSERT_EQ(loaded->ViewerLayer()->CountChildren(), 1);
	EXPECT_STREQ(static_cast<QVUserLayer*>(loaded->ViewerLayer()->ChildAt(0))
		->Name(), "Layer 1");
	EXPECT_EQ(loaded->Frame(), QVRect<int32>(0, 0, 99, 49));
	EXPECT_EQ(loaded->GetLayerID(), 2u);
	EXPECT_EQ(loaded->ExportMessage()->what, uint32('expt'));
}


TEST_F(DocumentFileTest, RefusedFilesGiveTheCombinedText)
{
	struct Case {
		const char* name;
		int32 version;
		const char* text;
	};
	const Case cases[] = {
		{"old.vx", 99, "This Vellumix file is obsolete and can't be loaded."},
		{"new.vx", 102, "This Vellumix file was created with a newer version "
			"of Vellumix\nand cannot be opened."},
	};
	// The deep tree further down loads with version 101; 99 and 102 lie on either side of it.
	for (const Case& test : cases) {
		std::string path = Path(test.name);
		{
			// The version record is all the file holds: it is judged before anything else is
			// needed. The block closes the file before Load opens it.
			QVMsgFile file;
			ASSERT_TRUE(file.Open(path.c_str(), QV_BIN_WRITE));
			QVMessage version('vxdv');
			version.AddInt32("vers", test.version);
			file.PutMessage(&version);
			file.Close();
		}
		std::string expected = std::string("Error while loading document!\n"
			"Error: ") + test.text + "\nFile cannot be loaded. Unknown file "
			"format.\n\nFile: " + path;
		// The alert wraps its text; the text itself is compared whole.
		fScript.Expect("Error while loading document!", 0);
		BString error;
		EXPECT_EQ(QVLayerDocument::Load(path.c_str(), "x", true, &error),
			nullptr);
		EXPECT_EQ(std::string(error.String()), expected);
	}
	ASSERT_EQ(fScript.Shown().size(), 2u);
	EXPECT_EQ(fScript.ShownTypes(),
		std::vector<alert_type>(2, B_STOP_ALERT));

	// A 10-byte file is no message file and no picture.
	std::string shortFile = Path("short");
	WriteBytes(shortFile, std::vector<uint8_t>(10, 'x'));
	BString error;
	EXPECT_EQ(QVLayerDocument::Load(shortFile.c_str(), "x", false, &error),
		nullptr);
	EXPECT_EQ(std::string(error.String()), "Error while loading document!\n"
		"Error: Can't open file\nFile cannot be loaded. Unknown file format.\n"
		"\nFile: " + shortFile);
	EXPECT_EQ(fDispatcher.Documents()->CountItems(), 0);
}


TEST_F(DocumentFileTest, PicturesOpenCentredOnTheOrigin)
{
	struct Case {
		int32 width;
		int32 height;
		QVRect<int32> canvas;
	};
	const Case cases[] = {
		{101, 51, QVRect<int32>(-50, -25, 50, 25)},
		{100, 50, QVRect<int32>(-50, -25, 49, 24)},
	};
	// An odd size has its middle pixel on the origin: 101 gives -50 to 50. An even size has one
	// column and row more on the negative side: 100 gives -50 to 49.
	for (const Case& test : cases) {
		std::string path = Path("picture.png");
		QVRasterFile writer(path.c_str(), false);
		std::unique_ptr<QVRaster> raster(Picture(test.width, test.height));
		writer.SetRaster(raster.get());
		ASSERT_TRUE(writer.WriteToFile(0, path.c_str()));

		std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(
			path.c_str(), "picture.png", false));
		ASSERT_NE(document, nullptr);
		EXPECT_EQ(document->Frame(), test.canvas);
		// A picture gives no path, so a later save cannot write a document over it.
		EXPECT_EQ(document->Path(), nullptr);
		EXPECT_EQ(document->CountObjects(), 1);
		EXPECT_EQ(document->BackgroundColor().ARGBPixel(), 0x00FFFFFFu);
		// The document dies at the end of this round, so the list must let go of it first.
		fDispatcher.Documents()->MakeEmpty();
	}
}


TEST_F(DocumentFileTest, SavesAskForANameWithTheDocumentExtension)
{
	QVLayerDocument untitled(nullptr, QVRect<int32>(0, 0, 9, 9), White());
	// Save returns true although nothing is written yet: it has posted a request for a name.
	EXPECT_TRUE(untitled.Save(false));
	ASSERT_EQ(fDispatcher.posted.Count('vxOs'), 1);
	const char* name = nullptr;
	ASSERT_TRUE(fDispatcher.posted.messages.back().FindString("docname",
		&name));
	EXPECT_EQ(std::string(name), std::string(untitled.Name()) + ".vx");

	// Every name is offered with the document's extension, in place of a
	// picture's: the file saved is a document, whatever it was opened from.
	const struct {
		const char* document;
		const char* offered;
	} cases[] = {
		{ "Poster", "Poster.vx" },
		{ "picture", "picture.vx" },
		{ "picture.png", "picture.vx" },
		{ "photo.jpeg", "photo.vx" },
		{ "plan.vx", "plan.vx" },
		{ "Version 2.0 draft", "Version 2.0 draft.vx" },
	};
	// A dot alone marks no extension: "Version 2.0 draft" keeps its whole name and gains .vx,
	// while plan.vx does not get a second one.
	for (const auto& c : cases) {
		QVLayerDocument named(c.document, QVRect<int32>(0, 0, 9, 9), White());
		EXPECT_TRUE(named.Save(false));
		ASSERT_TRUE(fDispatcher.posted.messages.back().FindString("docname",
			&name));
		EXPECT_STREQ(name, c.offered);
	}
}


TEST_F(DocumentFileTest, FailedSaveKeepsTheOldFileAndTheChanges)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	std::string path = Path("kept.vx");
	ASSERT_TRUE(document.SaveInto(path.c_str(), false));
	std::vector<uint8_t> old = ReadBytes(path);
	// With a path set, Save writes there instead of asking for a name.
	document.SetPath(path.c_str());

	// A second layer with a large picture makes the file too big to write.
	QVLayer* layer = document.ViewerLayer()->ChildAt(0);
	layer->AddChild(new QVBitmapLayer(int32(document.GetUniqueID()),
		Picture(200, 200), "Big", QVPoint<int32>(0, 0)), true);
	// Both flags are set by hand so the checks below can tell them apart: a failed save keeps the
	// first and clears the second.
	document.SetModified(true);
	document.SetCloseAfterSave(true);
	fScript.Expect("Error while saving document!", 0);
	{
		// The small file saved before fits, the one with 40000 pixels does not. The limit ends
		// with the block, so later file work is not held back.
		FileSizeLimit limit(old.size() + 100);
		EXPECT_FALSE(document.Save(false));
	}
	BString error;
	{
		FileSizeLimit limit(old.size() + 100);
		EXPECT_FALSE(document.SaveInto(path.c_str(), false, &error));
	}
	EXPECT_EQ(std::string(error.String()), "Error while saving document!\n"
		"Error: Write failed: " + std::string(strerror(EFBIG)) + "\nFile: " + path
		+ "\n");
	EXPECT_TRUE(document.IsModified());
	EXPECT_FALSE(document.CloseAfterSave());
	// A close message after a failed save would lose the changes.
	EXPECT_EQ(fDispatcher.posted.Count('vxDd'), 0);
	// The old file is unchanged byte for byte, so a save must not cut it short before the new
	// bytes are complete.
	EXPECT_EQ(ReadBytes(path), old);

	// A folder that does not exist cannot take the file either.
	std::string missing = Path("no/such/folder.vx");
	EXPECT_FALSE(document.SaveInto(missing.c_str(), false));
	EXPECT_TRUE(document.IsModified());
}


TEST_F(DocumentFileTest, DeepAndBrokenTreesLoadPartly)
{
	// A user layer whose cache layers nest 200 deep, and a child without a
	// class.
	QVMessage inner(uint32(0));
	// Built from the inside out: each round wraps what there is so far, so ID 1000 lies deepest
	// and 1199 outermost. The innermost child is an empty message without a class.
	for (int32 i = 0; i < 200; i++) {
		QVMessage outer(uint32(0));
		outer.AddString("Class", "QVCacheLayer");
		outer.AddInt32("QVL:ID", 1000 + i);
		outer.AddMessage("QVL:Child", &inner);
		inner = outer;
	}
	QVMessage user(uint32(0));
	user.AddString("Class", "QVUserLayer");
	user.AddInt32("QVL:ID", 1);
	user.AddMessage("QVL:Child", &inner);
	QVMessage nameless(uint32(0));
	nameless.AddInt32("QVL:ID", 7);
	user.AddMessage("QVL:Child", &nameless);
	QVMessage record('vdoc');
	record.AddString("Class", "QVViewerLayer");
	record.AddMessage("QVL:Child", &user);
	record.AddRect("QVD:Frame", QVRect<int32>(0, 0, 9, 9));

	std::string path = Path("deep.vx");
	{
		QVMsgFile file;
		ASSERT_TRUE(file.Open(path.c_str(), QV_BIN_WRITE));
		QVMessage version('vxdv');
		version.AddInt32("vers", 101);
		file.PutMessage(&version);
		file.PutMessage(&record);
		file.Close();
	}
	std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(
		path.c_str(), "deep", false));
	ASSERT_NE(document, nullptr);
	QVLayer* layer = document->ViewerLayer()->ChildAt(0);
	ASSERT_NE(layer, nullptr);
	// The nameless child is dropped and its sibling kept, so one bad child does not cost the rest.
	EXPECT_EQ(layer->CountChildren(), 1);
	int32 depth = 0;
	while (layer->CountChildren() > 0) {
		layer = layer->ChildAt(0);
		depth++;
	}
	// The 200 levels are cut off somewhere from 60 to 65, and the levels above the cut stay. The
	// range leaves the exact number open.
	EXPECT_LE(depth, 65);
	EXPECT_GE(depth, 60);

	// Every truncation of a real document file fails or loads, never
	// crashes.
	QVLayerDocument source("Doc", QVRect<int32>(0, 0, 99, 49), White());
	qv_toolstate = &fTools;
	Draw(source, source.ViewerLayer()->ChildAt(0), QV_TOOL_RECTANGLE, 0);
	std::string full = Path("full.vx");
	ASSERT_TRUE(source.SaveInto(full.c_str(), false));
	std::vector<uint8_t> bytes = ReadBytes(full);
	std::string cut = Path("cut.vx");
	// Starts with an empty file and grows by 7 bytes, stopping short of the full length.
	for (size_t length = 0; length < bytes.size(); length += 7) {
		WriteBytes(cut, std::vector<uint8_t>(bytes.begin(),
			bytes.begin() + length));
		delete QVLayerDocument::Load(cut.c_str(), "cut", false);
	}
	// Each round starts from a fresh copy, so only one byte is wrong at a time. The length stays
	// whole, unlike in the cuts above.
	for (size_t at = 16; at < bytes.size(); at += 13) {
		std::vector<uint8_t> flipped = bytes;
		flipped[at] ^= 0x5A;
		WriteBytes(cut, flipped);
		delete QVLayerDocument::Load(cut.c_str(), "cut", false);
	}
}

} // namespace

namespace {

TEST_F(DocumentFileTest, SaveOnClosingTheLastViewClosesAfterwards)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	std::string path = Path("closing.vx");
	document.SetPath(path.c_str());
	document.SetModified(true);
	// Answer 2 leads to the save, as the file and the cleared modified flag show below.
	fScript.Expect("Save changes to the document?", 2);
	bool cancelled = false;
	// The view is not deleted in this call even though the save works: cancelled comes back true,
	// and the closing is left to the posted message.
	EXPECT_FALSE(document.DeleteViewer(document.ViewerAt(0), cancelled));
	EXPECT_TRUE(cancelled);
	EXPECT_FALSE(document.IsModified());
	EXPECT_TRUE(std::filesystem::exists(path));
	ASSERT_EQ(fDispatcher.posted.Count('vxDd'), 1);
}


TEST_F(DocumentFileTest, HugeCanvasesAreRefusedAsDamaged)
{
	// The canvas of a file is outside input: one wider than the editor makes,
	// or far out, would take the first composition for ever.
	const QVRect<int32> frames[] = {
		QVRect<int32>(0, 0, 65536, 10),
		QVRect<int32>(0, 0, 10, INT32_MAX - 1),
		QVRect<int32>(-(1 << 25), 0, -(1 << 25) + 10, 10),
	};
	// The first is 65537 pixels wide, since edges are inclusive. The second has a height of
	// INT32_MAX, the most that still fits an int32. The third is only 11 by 11 but lies 33554432
	// pixels left of the origin.
	for (const QVRect<int32>& frame : frames) {
		std::string path = Path("huge.vx");
		{
			QVMsgFile file;
			ASSERT_TRUE(file.Open(path.c_str(), QV_BIN_WRITE));
			QVMessage version('vxdv');
			version.AddInt32("vers", 101);
			file.PutMessage(&version);
			QVMessage record('vdoc');
			record.AddString("Class", "QVViewerLayer");
			record.AddRect("QVD:Frame", frame);
			file.PutMessage(&record);
			file.Close();
		}
		BString error;
		EXPECT_EQ(QVLayerDocument::Load(path.c_str(), "x", false, &error),
			nullptr);
		EXPECT_NE(std::string(error.String()).find("This Vellumix file is "
			"corrupted or incomplete and cannot be opened."), std::string::npos);
	}
	EXPECT_EQ(fDispatcher.Documents()->CountItems(), 0);
}


TEST_F(DocumentFileTest, OlderBackgroundFormIsRead)
{
	QVMessage record('vdoc');
	record.AddString("Class", "QVViewerLayer");
	// Bytes in the order red, green, blue, alpha: 10, 20, 30 and 255 give 0xFF0A141E.
	uint8 colour[4] = {10, 20, 30, 255};
	record.AddData("QVD:Bckgrd", 'RAWT', colour, 4);
	QVMessage user(uint32(0));
	user.AddString("Class", "QVUserLayer");
	user.AddInt32("QVL:ID", 1);
	record.AddMessage("QVL:Child", &user);
	record.AddInt32("QVD:ObjectNumber", 0);
	// Built straight from the record, so no file and no version check take part.
	QVLayerDocument document(&record, "old", nullptr);
	EXPECT_EQ(document.BackgroundColor().ARGBPixel(), 0xFF0A141Eu);
	EXPECT_EQ(document.ViewerLayer()->CountChildren(), 1);
	// Missing keys keep the initial values.
	EXPECT_EQ(document.Frame(), QVRect<int32>(1, 1, -1, -1));
	// The record holds no counter, so numbering starts at 1.
	EXPECT_EQ(document.GetUniqueID(), 1u);
}

} // namespace

namespace {

TEST_F(DocumentFileTest, ObjectFilesOpenAsA3DLayer)
{
	std::string path = std::string(DOCUMENT_TEST_DATA) + "/cube.lwo";
	std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(
		path.c_str(), "cube.lwo", false));
	ASSERT_NE(document, nullptr);
	// The canvas is 256 by 256 pixels with the origin just past its middle, as for a picture of
	// even size.
	EXPECT_EQ(document->Frame(), QVRect<int32>(-128, -128, 127, 127));
	QVLayer* user = document->ViewerLayer()->ChildAt(0);
	ASSERT_EQ(user->CountChildren(), 1);
	EXPECT_TRUE(user->ChildAt(0)->InheritsFrom("QV3DLayer"));
	EXPECT_EQ(document->Path(), nullptr);
}

} // namespace

namespace {

TEST_F(DocumentFileTest, ExportedGifOpensAsOneImageLayer)
{
	std::string path = Path("movie.gif");
	{
		// Three frames of a document with one picture, through the
		// animation exporter.
		QVLayerDocument source("Source", QVRect<int32>(0, 0, 11, 7), White());
		source.ViewerLayer()->ChildAt(0)->AddChild(new QVBitmapLayer(
			int32(source.GetUniqueID()), Picture(12, 8), "Picture",
			QVPoint<int32>(0, 0)), true);
		QVAnimGifIO writer;
		ASSERT_TRUE(writer.Write(path.c_str(), nullptr, &source, 0, 1, 3,
			nullptr, nullptr));
	}
	// Read from the file itself instead of taken as 3, so the test holds whatever number of frames
	// the exporter stored.
	int32 count = 0;
	{
		QVRasterAnimFile animation(path.c_str(), false);
		ASSERT_TRUE(animation.IsValid());
		count = animation.CountFrames();
	}
	std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(
		path.c_str(), "movie.gif", false));
	ASSERT_NE(document, nullptr);
	EXPECT_EQ(document->Frame(), QVRect<int32>(-6, -4, 5, 3));
	QVLayer* user = document->ViewerLayer()->ChildAt(0);
	ASSERT_EQ(user->CountChildren(), 1);
	QVBitmapLayer* image = dynamic_cast<QVBitmapLayer*>(user->ChildAt(0));
	ASSERT_NE(image, nullptr);
	// As many frames as the file holds.
	EXPECT_GE(count, 1);
	// A GIF with a single frame must open as a still image.
	EXPECT_EQ(image->IsAnimation(), count > 1);
	EXPECT_EQ(image->RasterList().CountItems(), count);
}


TEST_F(DocumentFileTest, DamagedPicturesSaySoWithTheErrorIcon)
{
	// A GIF cut short opens with what was read and an error alert; a PNG
	// cut short fails with an error alert that says it is damaged, not
	// that its format is unknown.
	std::string gif = Path("cut.gif");
	std::string png = Path("cut.png");
	{
		QVLayerDocument source("Source", QVRect<int32>(0, 0, 39, 29),
			White());
		source.ViewerLayer()->ChildAt(0)->AddChild(new QVBitmapLayer(
			int32(source.GetUniqueID()), Picture(40, 30), "Picture",
			QVPoint<int32>(0, 0)), true);
		QVSimpleGifIO gifWriter;
		ASSERT_TRUE(gifWriter.Write(gif.c_str(), nullptr, &source, 0,
			nullptr, nullptr));
		QVRasterFile pngWriter(png.c_str(), false);
		std::unique_ptr<QVRaster> raster(Picture(40, 30));
		pngWriter.SetRaster(raster.get());
		ASSERT_TRUE(pngWriter.WriteToFile(0, png.c_str()));
	}
	// Half of each file stays, so the header is there but the picture data ends early.
	for (const std::string& path : {gif, png}) {
		std::vector<uint8_t> bytes = ReadBytes(path);
		bytes.resize(bytes.size() / 2);
		WriteBytes(path, bytes);
	}

	fScript.Expect("This picture is damaged or incomplete", 0);
	BString error;
	std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(
		gif.c_str(), "cut.gif", true, &error));
	ASSERT_NE(document, nullptr);
	EXPECT_EQ(std::string(error.String()), "This picture is damaged or "
		"incomplete: only what could be read of it is shown.\nFile: " + gif);
	// The canvas has the full 40 by 30 size although half the file is gone.
	EXPECT_EQ(document->Frame(), QVRect<int32>(-20, -15, 19, 14));
	EXPECT_EQ(document->CountObjects(), 1);
	// Empties the list so that the count at the end speaks for the PNG alone.
	fDispatcher.Documents()->MakeEmpty();

	fScript.Expect("The file is damaged or incomplete", 0);
	EXPECT_EQ(QVLayerDocument::Load(png.c_str(), "cut.png", true, &error),
		nullptr);
	EXPECT_NE(std::string(error.String()).find("File cannot be loaded. The "
		"file is damaged or incomplete.\n\nFile: " + png), std::string::npos)
		<< error.String();
	EXPECT_EQ(fScript.ShownTypes(), std::vector<alert_type>(2, B_STOP_ALERT));
	EXPECT_EQ(fDispatcher.Documents()->CountItems(), 0);
}



TEST_F(DocumentFileTest, SavedDocumentsAreKnownToOtherPrograms)
{
	// Saved under a name without an extension, a document still tells the
	// desktop what it is: by the type in the file's extended attribute, and
	// by its first bytes to a MIME database holding the suite's file types.
	QVLayerDocument document("picture", QVRect<int32>(0, 0, 9, 9), White());
	const std::string path = Path("picture");
	ASSERT_TRUE(document.SaveInto(path.c_str(), false));
	// All zeros and one byte longer than what getxattr may fill, so the text always ends in a
	// zero, which getxattr does not add.
	char type[256] = {};
	const ssize_t size = getxattr(path.c_str(), "user.mime_type", type,
		sizeof(type) - 1);
	// A file system without user attributes gives -1 and fails here.
	ASSERT_GT(size, 0);
	EXPECT_STREQ(type, "image/x-vandoral-vellumixdocument");

	const std::string data = Path("xdg");
	// A MIME database of its own inside the test folder, so the machine's installed types are not
	// touched.
	std::filesystem::create_directories(data + "/mime/packages");
	std::filesystem::copy_file(DESKTOP_FILE_TYPES,
		data + "/mime/packages/vandoral.xml");
	ASSERT_EQ(0, system(("update-mime-database '" + data + "/mime'").c_str()));
	const std::string typeFile = Path("type.txt");
	// The private folder comes first in the search and /usr/share adds the system's types. The
	// output goes to a file because system returns only the exit status.
	ASSERT_EQ(0, system(("env XDG_DATA_HOME='" + data + "' XDG_DATA_DIRS='"
		+ data + ":/usr/share' gio info -a standard::content-type '" + path
		+ "' > '" + typeFile + "' 2>/dev/null").c_str()));
	std::vector<uint8_t> answer = ReadBytes(typeFile);
	EXPECT_NE(std::string(answer.begin(), answer.end()).find(
		"standard::content-type: image/x-vandoral-vellumixdocument"),
		std::string::npos);
}

} // namespace
