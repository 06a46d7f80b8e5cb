// Drops on a document view: files as pictures, animations, image sequences
// and 3D objects, unreadable files answered by script, archived platform
// bitmaps, and malformed drop messages and archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Alert.h"
#include "Archivable.h"
#include "Bitmap.h"
#include "Clipboard.h"
#include "Entry.h"
#include "EventFixture.h"
#include "Message.h"
#include "QV3DLayer.h"
#include "QVBitmapLayer.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "TypeConstants.h"

using namespace document_test;

namespace {

// Drops files and archived bitmaps on a document view through the event manager's MessageDropped
// and checks which objects the current layer gains. The fixture makes a temporary folder for each
// test. Picture, Bytes and FourFrames write files into it, and Refs turns their paths into the
// drop message that a test hands to fEvents. Results are read back from fLayer, the undo stack and
// the notices recorded by the dispatcher and the window. The base SetUp runs first and the base
// TearDown last, so the document exists for as long as the folder does.
class DropTest : public EventTest {
protected:
	void SetUp() override
	{
		EventTest::SetUp();
		// TMPDIR counts only when it is an absolute path; otherwise the folder goes under /tmp.
		const char* tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] == '/'
			? tmp : "/tmp") + "/vellumix-drops-XXXXXX";
		// mkdtemp writes the final name over the X's in place, so it needs the string's own
		// writable buffer. fFolder is set only after it succeeds.
		ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
		fFolder = pattern;
	}

	void TearDown() override
	{
		// An answerer may capture locals of a test body by reference, and these are gone by now,
		// so it must be unset before another alert could call it.
		BAlert::SetAnswerer(nullptr);
		std::error_code ignored;
		// The error_code overload reports a failure instead of throwing, so a problem in the
		// clean-up does not fail the test.
		std::filesystem::remove_all(fFolder, ignored);
		EventTest::TearDown();
	}

	// Writes a picture of one colour and returns its path. The helpers that return a value use
	// EXPECT, because ASSERT returns without a value and compiles only in void functions.
	std::string Picture(const char* name, int32 width, int32 height)
	{
		std::string path = fFolder + "/" + name;
		// Rectangles include their right and bottom edges: a width of 4 gives columns 0 to 3,
		// hence the minus one.
		QVRaster raster(QVRect<int32>(0, 0, width - 1, height - 1));
		raster.SetHighColor(10, 20, 30, 255);
		raster.FillRect(raster.Frame());
		QVRasterFile writer(path.c_str(), false);
		writer.SetRaster(&raster);
		EXPECT_TRUE(writer.WriteToFile(0, path.c_str()));
		return path;
	}

	// Writes the bytes unchanged. The stream is closed when it goes out of scope, so the file is
	// complete before a caller drops it.
	std::string Bytes(const char* name, const std::vector<uint8>& bytes)
	{
		std::string path = fFolder + "/" + name;
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
		return path;
	}

	// A GIF of four 2 x 2 frames, red, green, blue and white.
	std::string FourFrames(const char* name)
	{
		static const uint8 gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02,
			0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff,
			0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x21, 0xff, 0x0b, 0x4e,
			0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03,
			0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00,
			0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
			0x02, 0x04, 0x04, 0x41, 0x10, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00,
			0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
			0x02, 0x00, 0x00, 0x02, 0x04, 0x0c, 0xc3, 0x30, 0x05, 0x00, 0x21,
			0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00,
			0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x14, 0x45, 0x51,
			0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c,
			0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04,
			0x1c, 0xc7, 0x71, 0x05, 0x00, 0x3b};
		return Bytes(name, std::vector<uint8>(gif, gif + sizeof(gif)));
	}

	// Adds the refs in the order of the paths, which matters because the manager takes them from
	// last to first. The tests send file drops under two message codes, the default one and
	// '_RRC'.
	BMessage Refs(std::initializer_list<std::string> paths, uint32 what = 'DATA')
	{
		BMessage message(what);
		for (const std::string& path : paths) {
			entry_ref ref;
			EXPECT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK);
			message.AddRef("refs", &ref);
		}
		return message;
	}

	// Gives null when the child is not a bitmap layer, so callers assert the result before they
	// use it.
	QVBitmapLayer* ImageAt(int32 index)
	{
		return dynamic_cast<QVBitmapLayer*>(fLayer->ChildAt(index));
	}

	// Holds what the helpers write; TearDown removes it with all its contents.
	std::string fFolder;
};


TEST_F(DropTest, ShiftCascadesTheFilesTheLastAtTheDropPoint)
{
	BMessage drop = Refs({Picture("a.png", 4, 4), Picture("b.png", 5, 5),
		Picture("c.png", 6, 6)});
	const int32 steps = Undo()->UndoStackSize();
	platform_set_modifiers(B_SHIFT_KEY);
	EXPECT_TRUE(fEvents->MessageDropped(&drop, Pt(20.7, 30.2)));

	ASSERT_EQ(fLayer->CountChildren(), 3);
	// The last file is taken first and ends at index 0. Each further one lies 3 to the right and 3
	// down: c.png at (20, 30), b.png at (23, 33), a.png at (26, 36). The fractions of the drop
	// point (20.7, 30.2) are cut off.
	const char* names[] = {"c.png", "b.png", "a.png"};
	for (int32 i = 0; i < 3; i++) {
		QVBitmapLayer* image = ImageAt(i);
		ASSERT_NE(image, nullptr);
		EXPECT_STREQ(image->Name(), names[i]);
		EXPECT_EQ(image->Frame().left, 20 + 3 * i);
		EXPECT_EQ(image->Frame().top, 30 + 3 * i);
		EXPECT_EQ(image->ObjectMode(0), 8);
	}
	EXPECT_EQ(fDispatcher.objects.record.Count('oADD'), 3);
	EXPECT_GE(fWindow->Posted('qvsn'), 1);
	// One drop, one undo group.
	EXPECT_EQ(Undo()->UndoStackSize(), steps + 3);
	// The drop put three entries on the stack, yet a single UndoLast must remove all three
	// objects.
	Undo()->UndoLast();
	EXPECT_EQ(fLayer->CountChildren(), 0);
}


TEST_F(DropTest, ControlMakesOneImageSequenceNamedAfterTheLastFile)
{
	// Two still pictures and an animation in one drop, so that the sequence has to gather frames
	// from both kinds of file.
	BMessage drop = Refs({Picture("a.png", 4, 4), Picture("b.png", 4, 4),
		FourFrames("d.gif")});
	platform_set_modifiers(B_CONTROL_KEY);
	fEvents->MessageDropped(&drop, Pt(5, 5));
	ASSERT_EQ(fLayer->CountChildren(), 1);
	QVBitmapLayer* sequence = ImageAt(0);
	ASSERT_NE(sequence, nullptr);
	EXPECT_STREQ(sequence->Name(), "d.gif");
	// The GIF's four frames join the two pictures.
	EXPECT_EQ(sequence->RasterList().CountItems(), 6);
	EXPECT_TRUE(sequence->IsAnimation());

	// "force_image_sequence" decides over the Control key.
	BMessage forced = Refs({Picture("e.png", 4, 4), Picture("f.png", 4, 4)});
	forced.AddBool("force_image_sequence", false);
	fEvents->MessageDropped(&forced, Pt(5, 5));
	// Control is still set, but the flag is false, so the two pictures become two objects beside
	// the sequence: 1 + 2 = 3.
	EXPECT_EQ(fLayer->CountChildren(), 3);
}


TEST_F(DropTest, AFourFrameGifIsOneAnimatedObject)
{
	// No modifier is set here: the frames of one file stay together without Control, and '_RRC' is
	// accepted like the default code.
	BMessage drop = Refs({FourFrames("d.gif")}, '_RRC');
	fEvents->MessageDropped(&drop, Pt(0, 0));
	ASSERT_EQ(fLayer->CountChildren(), 1);
	QVBitmapLayer* animation = ImageAt(0);
	ASSERT_NE(animation, nullptr);
	EXPECT_TRUE(animation->IsAnimation());
	EXPECT_EQ(animation->RasterList().CountItems(), 4);
}


TEST_F(DropTest, AnUnreadableFileAsksAbortAllOrContinueTheLastOnlyOK)
{
	std::vector<std::vector<std::string>> buttons;
	std::vector<std::string> texts;
	// Button indices handed out in turn: 1 picks "Continue" in the first alert, 0 picks "OK" in
	// the second.
	std::vector<int32> answers = {1, 0};
	BAlert::SetAnswerer([&](const BAlert& alert) -> int32 {
		// The alert wraps its text; the words are what count.
		std::string text = alert.Text();
		for (char& c : text)
			c = c == '\n' ? ' ' : c;
		texts.push_back(text);
		std::vector<std::string> labels;
		for (int32 i = 0; i < alert.CountButtons(); i++)
			labels.push_back(alert.ButtonLabel(i));
		buttons.push_back(labels);
		// With the list used up, the answer falls back to 0, the first button, so an unexpected
		// alert still returns and shows up in the count of buttons.
		int32 answer = answers.empty() ? 0 : answers.front();
		if (!answers.empty())
			answers.erase(answers.begin());
		return answer;
	});
	// Ten bytes of 'x' under a .png name: the extension alone does not make a file readable.
	const std::string bad = Bytes("bad.png", std::vector<uint8>(10, 'x'));
	BMessage drop = Refs({bad, Picture("a.png", 4, 4), bad,
		Picture("b.png", 4, 4)});
	fEvents->MessageDropped(&drop, Pt(0, 0));

	// Taken last to first: b.png, bad ("Continue"), a.png, bad (the last
	// one taken: "OK").
	ASSERT_EQ(buttons.size(), 2u);
	EXPECT_EQ(buttons[0], (std::vector<std::string>{"Abort All", "Continue"}));
	EXPECT_EQ(buttons[1], (std::vector<std::string>{"OK"}));
	EXPECT_EQ(texts[0], "\"" + bad + "\" cannot be loaded. Unknown file format.");
	// Both readable pictures arrive although a bad file was met before each alert was answered.
	EXPECT_EQ(fLayer->CountChildren(), 2);
	// The alert was answered without the tree lock held.
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);

	// "Abort All" keeps what was made and ends the drop.
	answers = {0};
	buttons.clear();
	BMessage aborted = Refs({Picture("c.png", 4, 4), bad,
		Picture("d.png", 4, 4)});
	fEvents->MessageDropped(&aborted, Pt(0, 0));
	EXPECT_EQ(buttons.size(), 1u);
	// d.png is taken first and stays, the bad file ends the drop, and c.png is not reached: 2 + 1
	// = 3.
	EXPECT_EQ(fLayer->CountChildren(), 3);
}


TEST_F(DropTest, ThreeDObjectFilesBecomeThreeDObjects)
{
	BMessage drop = Refs({std::string(DOCUMENT_TEST_DATA) + "/cube.lwo"});
	fEvents->MessageDropped(&drop, Pt(10, 10));
	ASSERT_EQ(fLayer->CountChildren(), 1);
	// The object is not a QVBitmapLayer, so ImageAt would give null here; the class is asked for
	// by name instead.
	EXPECT_TRUE(fLayer->ChildAt(0)->InheritsFrom("QV3DLayer"));
}


// Packs a bitmap into a message with the code 'ARCV', the form in which these tests drop pixels
// instead of files.
BMessage
ArchivedBitmap(const BBitmap& bitmap)
{
	BMessage archive('ARCV');
	EXPECT_EQ(bitmap.Archive(&archive), B_OK);
	return archive;
}


// A picture pasted or dropped from another program is an object like any
// other: listed by the Objects panel and one step of the history, which
// marks the document changed (a paste that Undo could not take back, and
// that closing the document lost without asking, was a fault).
TEST_F(DropTest, ABitmapClipBecomesASelectedObjectAndOneUndoStep)
{
	// Uses up six object IDs, so that the clip gets the seventh and the number in its name can be
	// checked exactly.
	for (int32 i = 0; i < 6; i++)
		fDocument->GetObjectID();
	// Rows of three pixels padded to 16 bytes.
	BBitmap bitmap(BRect(0, 0, 2, 1), 0, B_RGBA32, 16);
	uint8* bits = static_cast<uint8*>(bitmap.Bits());
	// Three pixels fill 12 of the 16 bytes in a row. The last 4 keep 0xEE, so a copy that ignored
	// the row length would bring padding into the second row.
	memset(bits, 0xEE, size_t(bitmap.BitsLength()));
	for (int32 y = 0; y < 2; y++) {
		for (int32 x = 0; x < 3; x++) {
			uint8* pixel = bits + y * 16 + x * 4;
			// The first two bytes hold the column and the row, so a shifted, swapped or transposed
			// pixel is noticed.
			pixel[0] = uint8(x);
			pixel[1] = uint8(y);
			pixel[2] = 7;
			pixel[3] = 255;
		}
	}
	BMessage drop = ArchivedBitmap(bitmap);
	const int32 steps = Undo()->UndoStackSize();
	fEvents->MessageDropped(&drop, Pt(40.9, 50.1));

	ASSERT_EQ(fLayer->CountChildren(), 1);
	QVBitmapLayer* clip = ImageAt(0);
	ASSERT_NE(clip, nullptr);
	EXPECT_STREQ(clip->Name(), "Bitmap clip 7");
	EXPECT_EQ(clip->ObjectMode(0), 8);
	EXPECT_EQ(Undo()->UndoStackSize(), steps + 1);
	EXPECT_EQ(fDispatcher.objects.record.Count('oADD'), 1);
	EXPECT_TRUE(fDocument->IsModified());
	// The drop point (40.9, 50.1) loses its fractions, as it does for files.
	EXPECT_EQ(clip->Frame().left, 40);
	EXPECT_EQ(clip->Frame().top, 50);
	QVRaster* raster = clip->CurrentRaster();
	ASSERT_NE(raster, nullptr);
	ASSERT_EQ(raster->Width(), 3);
	ASSERT_EQ(raster->Height(), 2);
	for (int32 y = 0; y < 2; y++) {
		// The layer's raster may have another row length than the bitmap, so rows are found by its
		// own BytesPerRow.
		const uint8* row = static_cast<const uint8*>(raster->Bits())
			+ y * raster->BytesPerRow();
		for (int32 x = 0; x < 3; x++) {
			EXPECT_EQ(row[x * 4], x);
			EXPECT_EQ(row[x * 4 + 1], y);
			EXPECT_EQ(row[x * 4 + 2], 7);
			EXPECT_EQ(row[x * 4 + 3], 255);
		}
	}
}


TEST_F(DropTest, APastedBitmapIsDroppedOnTheView)
{
	BClipboard clipboard("vellumix-drop-test");
	// Clear, Data and Commit work only while the clipboard is locked.
	ASSERT_TRUE(clipboard.Lock());
	clipboard.Clear();
	BBitmap bitmap(BRect(0, 0, 3, 2), B_RGB32);
	BMessage* data = clipboard.Data();
	// Archive fills the clipboard's own message, whose code must be set by hand for the clip to be
	// known as an archived bitmap.
	data->what = 'ARCV';
	ASSERT_EQ(bitmap.Archive(data), B_OK);
	clipboard.Commit();
	clipboard.Unlock();

	fRoot->Paste(0, Pt(50, 50), &clipboard);
	ASSERT_EQ(fLayer->CountChildren(), 1);
	QVBitmapLayer* clip = ImageAt(0);
	ASSERT_NE(clip, nullptr);
	// Only the start of the name is compared, since this test does not fix which object ID comes
	// next.
	EXPECT_EQ(std::string(clip->Name()).rfind("Bitmap clip ", 0), 0u);
	// The clip's corner is expected at (1, 1), although (50, 50) is passed to Paste.
	EXPECT_EQ(clip->Frame().left, 1);
	EXPECT_EQ(clip->Frame().top, 1);
	EXPECT_EQ(clip->ObjectMode(0), 8);
}


TEST_F(DropTest, MalformedDropsAddNothing)
{
	BBitmap indexed(BRect(0, 0, 3, 3), B_CMAP8);
	BBitmap good(BRect(0, 0, 3, 3), B_RGB32);
	// A 4 x 4 bitmap of 32-bit pixels needs 64 bytes; this archive carries only 4.
	BMessage shortBits = ArchivedBitmap(good);
	uint8 few[4] = {};
	shortBits.RemoveName("bits");
	shortBits.AddData("bits", B_RAW_TYPE, few, sizeof(few));
	BMessage huge = ArchivedBitmap(good);
	// The bounds now claim 60001 x 60001 pixels, about 14.4 billion bytes at 4 each. That is
	// beyond 32 bits and far more than the archive holds.
	huge.ReplaceRect("bounds", BRect(0, 0, 60000, 60000));
	// The right code, but the archive names a class other than a bitmap.
	BMessage notABitmap('ARCV');
	notABitmap.AddString("class", "BView");
	BMessage stringRefs('DATA');
	// The field has the expected name but holds a string instead of an entry_ref.
	stringRefs.AddString("refs", "/etc/passwd");
	BMessage noRefs('_RRC');
	BMessage other('ABCD');

	BMessage* drops[] = {&shortBits, &huge, &notABitmap, &stringRefs, &noRefs,
		&other};
	BMessage eight = ArchivedBitmap(indexed);
	for (BMessage* drop : drops)
		EXPECT_TRUE(fEvents->MessageDropped(drop, Pt(0, 0)));
	// An 8-bit bitmap is not taken for 32-bit pixels.
	EXPECT_TRUE(fEvents->MessageDropped(&eight, Pt(0, 0)));
	EXPECT_EQ(fLayer->CountChildren(), 0);
	// A refused drop must close whatever invalidation bracket it opened; a level left above 0
	// would carry over to later changes.
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);

	// While the animation plays, drops are ignored.
	BMessage drop = ArchivedBitmap(good);
	fDocument->SetPlayMode(true);
	fEvents->MessageDropped(&drop, Pt(0, 0));
	EXPECT_EQ(fLayer->CountChildren(), 0);
	fDocument->SetPlayMode(false);
	// The same message is accepted once playing stops, which proves that play mode alone kept it
	// out before.
	fEvents->MessageDropped(&drop, Pt(0, 0));
	EXPECT_EQ(fLayer->CountChildren(), 1);
}

} // namespace
