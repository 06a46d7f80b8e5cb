// The export options view, the option gadgets and the export window on the
// headless display, over a document whose view gives a small picture.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "ExportTestSupport.h"
#include "Looper.h"
#include "Messenger.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVCycle.h"
#include "QVExportParams.h"
#include "QVExportWindows.h"
#include "QVGifIO.h"
#include "QVJpegIO.h"
#include "QVLayerDocument.h"
#include "QVPngIO.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVRasterIOView.h"
#include "QVRasterIOWin.h"
#include "QVJavaScriptIO.h"
#include "QVJavaScriptIOWin.h"
#include "QVListView.h"
#include "QVRollOverOutput.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVStringSlider.h"
#include "QVTargaIO.h"
#include "Quantizer.h"

namespace {

// Counts the export windows' end notices.
class FinishCounter : public BLooper {
public:
	// The loop runs in a thread of its own once Run() is called, so a test can block in
	// WaitForCondition while notices are still counted.
	FinishCounter() : BLooper("dispatcher") {}
	void MessageReceived(BMessage* message) override
	{
		// Only the end notice is taken here. Everything else goes to BLooper, so that the looper's
		// ordinary messages keep working.
		if (message->what == 'eXfi')
			finished++;
		else
			BLooper::MessageReceived(message);
	}
	// Written by the looper's thread and polled by the test's thread, hence atomic.
	std::atomic<int32> finished{0};
};

}	// namespace


// The document is a member, so it outlives the windows and views a test opens over it. The export
// messages it stores are therefore per test and cannot leak from one test into the next.
class ExportWindowTest : public ExportFolderTest {
protected:
	// A window of `io` over the document, shown, with the file name set.
	QVRasterIOWin* Open(QVRasterStillIO* io, QVMessage* params,
		const std::string& path, bool html)
	{
		QVRasterIOWin* window = new QVRasterIOWin(io, nullptr, &fDocument, 0,
			params, "Export", true);
		// EXPECT is used here instead of ASSERT because ASSERT returns without a value, which a
		// function returning a pointer cannot do.
		EXPECT_TRUE(window->CreateInterface(31));
		// The views belong to the window's thread from here on, so they are touched only under its
		// lock. The lock is given back before returning, which lets the window handle the messages
		// a test posts.
		EXPECT_TRUE(window->Lock());
		// Set after CreateInterface, and taken as given: a name without an extension stays without
		// one, which the dotted folder case of the export test relies on.
		window->OptionsView()->SetFilename(path.c_str());
		window->OptionsView()->HtmlBox()->SetValue(html);
		window->Unlock();
		return window;
	}

	// Red behind a picture whose right half is transparent.
	PictureDocument fDocument{qv_color(255, 0, 0, 255), 0x00000000u};
};


// Follows the colour count in both directions: from the stored message into the cycle and the
// entry, then from typed text and from the cycle back into the message. The cycle's index is the
// power of two, so index 7 means 128 colours.
TEST_F(ExportWindowTest, ColourCountsStartFromTheStoredOne)
{
	QVSimpleGifIO gif;
	const struct {
		int32 stored;
		int32 index;
	} cases[] = { { 100, 7 }, { 129, 8 }, { 1, 1 }, { 2, 1 } };
	for (const auto& c : cases) {
		QVMessage params;
		params.AddInt32("ra_nb_colors", c.stored);
		QVRasterIOView view(&gif, nullptr, "/boot/home/pic", &fDocument, 0,
			&params);
		ASSERT_TRUE(view.CreateInterface(63));
		EXPECT_EQ(view.CountCycle()->CurrentSelection(), c.index) << c.stored;
		// The stored count itself is not kept: 100 becomes index 7 and so 128, 129 becomes index 8
		// and so 256, and 1 is first held to 2, which is index 1.
		EXPECT_EQ(view.ColourCount(), 1 << c.index);
		EXPECT_STREQ(view.CountEntry()->Text(),
			std::to_string(1 << c.index).c_str());
	}

	// Without a stored message the view starts at index 8, that is 256 colours.
	QVRasterIOView view(&gif, nullptr, "/boot/home/pic", &fDocument, 0);
	ASSERT_TRUE(view.CreateInterface(63));
	EXPECT_EQ(view.CountCycle()->CurrentSelection(), 8);
	const struct {
		const char* typed;
		int32 count;
		int32 index;
	} typed[] = { { "300", 256, 8 }, { "100", 100, 0 }, { "1", 2, 1 },
		{ "64", 64, 6 } };
	for (const auto& t : typed) {
		view.CountEntry()->SetText(t.typed, false);
		BMessage colc('colc');
		// The message is handed to the view directly, since this view stands alone without a
		// window to deliver it.
		EXPECT_TRUE(view.ProcessMessage(&colc));
		EXPECT_EQ(view.ColourCount(), t.count) << t.typed;
		EXPECT_EQ(view.CountCycle()->CurrentSelection(), t.index) << t.typed;
		EXPECT_STREQ(view.CountEntry()->Text(), std::to_string(t.count).c_str());
	}
	view.CountCycle()->SetCurrentSelection(5);
	BMessage ncol('ncol');
	EXPECT_TRUE(view.ProcessMessage(&ncol));
	EXPECT_EQ(view.ColourCount(), 32);
	// UpdateInfo brings the gadgets' state into the message, so it comes before the count is
	// looked up there.
	view.UpdateInfo();
	int32 stored = 0;
	EXPECT_TRUE(view.Info()->FindInt32("ra_nb_colors", &stored));
	EXPECT_EQ(stored, 32);
}


// The methods offered must be the registry's quantizers that carry the wanted flag, in registry
// order, and no others. Palette 0 asks for adaptive ones, the other palette tried here for fixed
// ones.
TEST_F(ExportWindowTest, PaletteChoosesTheQuantizersThatServeIt)
{
	QVSimpleGifIO gif;
	QVRasterIOView view(&gif, nullptr, "/boot/home/pic", &fDocument, 0);
	ASSERT_TRUE(view.CreateInterface(63));
	EXPECT_EQ(view.PaletteCycle()->CountLabels(), 5);
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	ASSERT_NE(registry, nullptr);
	// Going back to 0 at the end shows that the method list is rebuilt at each change: labels
	// appended to the old ones would make the count too high.
	for (int32 palette : { 0, 2, 0 }) {
		view.PaletteCycle()->SetCurrentSelection(palette);
		view.Update24to8(1);
		const uint32 wanted = palette == 0 ? QuantizerInfo::kAdaptive
			: QuantizerInfo::kFixed;
		int32 expected = 0;
		for (uint32 i = 0; i < registry->CountQuantizers(); i++) {
			QuantizerInfo* info = registry->QuantizerInfoAt(i);
			// Flags are tested as bits, so a quantizer that carries both kinds belongs in both
			// lists.
			if ((info->Flags() & wanted) == 0)
				continue;
			char label[256];
			// `expected` is both the count so far and the index of the next label, which is how
			// the order gets checked along with the names.
			ASSERT_TRUE(view.MethodCycle()->GetLabel(expected, label));
			EXPECT_STREQ(label, info->Name());
			expected++;
		}
		// Guards against an empty match, where the loop above would have compared nothing.
		ASSERT_GT(expected, 0);
		EXPECT_EQ(view.MethodCycle()->CountLabels(), expected);
		bool fixed = true;
		EXPECT_TRUE(view.Info()->FindBool("24to8_isfixedpal", &fixed));
		EXPECT_EQ(fixed, palette != 0);
		// Only the presence of an id is checked, because its value depends on which quantizers are
		// registered.
		int32 id = -1;
		EXPECT_TRUE(view.Info()->FindInt32("24to8_quant_id", &id));
	}
}


TEST_F(ExportWindowTest, BackgroundIsForcedWithoutTheOptionalFlag)
{
	QVPngIO png;
	QVMessage params;
	// The alpha byte is 0, which makes the two views below differ: one makes the colour opaque,
	// the other keeps it as stored.
	params.AddInt32("ra_back_col", 0x00112233);
	params.AddBool("ra_do_html", true);
	QVRasterIOView forced(&png, nullptr, "/boot/home/pic", &fDocument, 0,
		&params);
	// 15 lacks the bit 16 that 31 adds. Without that bit the background box is checked and
	// disabled, so the user cannot turn the background off.
	ASSERT_TRUE(forced.CreateInterface(15));
	EXPECT_TRUE(forced.BackgroundBox()->Value());
	EXPECT_FALSE(forced.BackgroundBox()->IsEnabled());
	EXPECT_TRUE(forced.HtmlBox()->Value());
	forced.SettingChanged(false);
	// The forced background turns 0x00112233 into 0xFF112233: the colour is kept and the alpha
	// raised to full.
	EXPECT_EQ(forced.ColourField()->Color().ARGBPixel(), 0xFF112233u);

	QVRasterIOView optional(&png, nullptr, "/boot/home/pic", &fDocument, 0,
		&params);
	ASSERT_TRUE(optional.CreateInterface(31));
	EXPECT_FALSE(optional.BackgroundBox()->Value());
	EXPECT_TRUE(optional.BackgroundBox()->IsEnabled());
	optional.SettingChanged(false);
	EXPECT_EQ(optional.ColourField()->Color().ARGBPixel(), 0x00112233u);
	EXPECT_FALSE(optional.ColourField()->IsEnabled());
}


// An extension is added only where the name has none, and an empty name falls back to a default
// image in the home folder.
TEST_F(ExportWindowTest, FileNamesTakeTheExtension)
{
	QVPngIO png;
	const struct {
		const char* given;
		const char* name;
	} cases[] = {
		{ "/boot/home/pic", "/boot/home/pic.png" },
		{ "/boot/home/pic.gif", "/boot/home/pic.gif" },
		{ "", "/boot/home/image.png" },
	};
	for (const auto& c : cases) {
		QVRasterIOView view(&png, nullptr, c.given, &fDocument, 0);
		ASSERT_TRUE(view.CreateInterface(15));
		EXPECT_STREQ(view.Filename(), c.name);
	}
	// The handler outlives the views and remembers the last name it was given, so these values
	// come from the third case. Reordering the cases would change them.
	EXPECT_STREQ(png.LastFolder().data, "/boot/home");
	EXPECT_STREQ(png.LastFileName().data, "image.png");
	// A view needs a still or an animation handler and a number that is not negative. Otherwise
	// CreateInterface fails, which callers have to check.
	QVRasterIOView none(nullptr, nullptr, "", &fDocument, 0);
	EXPECT_FALSE(none.CreateInterface(15));
	QVRasterIOView negative(&png, nullptr, "", &fDocument, -1);
	EXPECT_FALSE(negative.CreateInterface(15));
}


TEST_F(ExportWindowTest, GadgetsRoundTripThroughTheExportMessage)
{
	// Each gadget changed, then a new view made from the stored message
	// shows the change.
	QVAnimGifIO anim;
	QVMessage gifParams;
	{
		// Each first view lives in its own block and is gone before the second is made, so what
		// the second shows cannot come from the first view's gadgets.
		QVRasterIOView view(nullptr, &anim, "/boot/home/a", &fDocument, 0,
			&gifParams);
		ASSERT_TRUE(view.CreateInterface(63));
		QVGifParams* gadget = dynamic_cast<QVGifParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		EXPECT_FALSE(gadget->LoopBox()->Value());
		gadget->LoopBox()->SetValue(true);
		// Beyond the 16 bits a GIF loop count has room for: 70000 is held to 65535, and the
		// entry's text is corrected too.
		gadget->LoopCount()->SetText("70000", false);
		gadget->InterlaceBox()->SetValue(true);
		BMessage setc('setc');
		gadget->MessageReceived(&setc);
		EXPECT_STREQ(gadget->LoopCount()->Text(), "65535");
		gadget->SpeedBox()->SetValue(true);
		// The delay is stored as a whole number with the fraction cut off, so 12.7 is stored as 12
		// and comes back as 12.0.
		gadget->Delay()->SetValue(12.7f);
		BMessage sped('sped');
		gadget->MessageReceived(&sped);
		view.UpdateInfo();
		// Copied while the view still exists, as the message is reached through it.
		gifParams = *view.Info();
	}
	int32 loop = -1;
	EXPECT_TRUE(gifParams.FindInt32("gif_loop", &loop));
	EXPECT_EQ(loop, 65535);
	int32 speed = -1;
	EXPECT_TRUE(gifParams.FindInt32("gif_speed", &speed));
	EXPECT_EQ(speed, 12);
	{
		QVRasterIOView view(nullptr, &anim, "/boot/home/a", &fDocument, 0,
			&gifParams);
		ASSERT_TRUE(view.CreateInterface(63));
		QVGifParams* gadget = dynamic_cast<QVGifParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		EXPECT_TRUE(gadget->LoopBox()->Value());
		EXPECT_STREQ(gadget->LoopCount()->Text(), "65535");
		EXPECT_TRUE(gadget->SpeedBox()->Value());
		EXPECT_EQ(gadget->Delay()->Value(), 12.0f);
		EXPECT_TRUE(gadget->InterlaceBox()->Value());
		// An unchecked loop box leaves no loop count.
		gadget->LoopBox()->SetValue(false);
		// Setting the box's value is not enough. The message is what makes the gadget bring its
		// boxes into the export message, here by removing the count.
		BMessage setc('setc');
		gadget->MessageReceived(&setc);
		EXPECT_FALSE(view.Info()->FindInt32("gif_loop", &loop));
	}

	QVJpegIO jpeg;
	QVMessage jpegParams;
	{
		QVRasterIOView view(&jpeg, nullptr, "/boot/home/j", &fDocument, 0,
			&jpegParams);
		ASSERT_TRUE(view.CreateInterface(15));
		QVJpegParams* gadget = dynamic_cast<QVJpegParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		int32 quality = 0;
		// A fresh message already holds the default quality of 80 once the interface exists,
		// before any gadget is touched.
		EXPECT_TRUE(view.Info()->FindInt32("jpeg_quality", &quality));
		EXPECT_EQ(quality, 80);
		gadget->ProgressiveBox()->SetValue(true);
		gadget->Quality()->SetValue(55, false);
		BMessage set2('set2');
		gadget->MessageReceived(&set2);
		view.UpdateInfo();
		jpegParams = *view.Info();
	}
	int32 handlerQuality = 0;
	// Changing a view's settings must not reach the handler's defaults. Those take over the
	// parameters only when an export succeeds.
	EXPECT_FALSE(jpeg.DefaultParams()->FindInt32("jpeg_quality",
		&handlerQuality));
	{
		QVRasterIOView view(&jpeg, nullptr, "/boot/home/j", &fDocument, 0,
			&jpegParams);
		ASSERT_TRUE(view.CreateInterface(15));
		QVJpegParams* gadget = dynamic_cast<QVJpegParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		EXPECT_TRUE(gadget->ProgressiveBox()->Value());
		EXPECT_EQ(gadget->Quality()->CurrentValue(), 55.0f);
	}

	QVPngIO png;
	QVMessage pngParams;
	{
		QVRasterIOView view(&png, nullptr, "/boot/home/p", &fDocument, 0,
			&pngParams);
		ASSERT_TRUE(view.CreateInterface(31));
		QVPngParams* gadget = dynamic_cast<QVPngParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		gadget->InterlaceBox()->SetValue(true);
		BMessage set1('set1');
		gadget->MessageReceived(&set1);
		// No UpdateInfo here: handling the message is enough for this gadget to store its
		// settings.
		pngParams = *view.Info();
	}
	int32 type = 0;
	// The colour type is present although only the interlace box was changed, so a reader of the
	// message can count on finding it.
	EXPECT_TRUE(pngParams.FindInt32("png_color_type", &type));
	EXPECT_EQ(type, 2);
	{
		QVRasterIOView view(&png, nullptr, "/boot/home/p", &fDocument, 0,
			&pngParams);
		ASSERT_TRUE(view.CreateInterface(31));
		QVPngParams* gadget = dynamic_cast<QVPngParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		EXPECT_TRUE(gadget->InterlaceBox()->Value());
	}

	QVTargaIO targa;
	QVMessage targaParams;
	{
		QVRasterIOView view(&targa, nullptr, "/boot/home/t", &fDocument, 0,
			&targaParams);
		ASSERT_TRUE(view.CreateInterface(31));
		QVTgaParams* gadget = dynamic_cast<QVTgaParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		// This box starts checked, and its value is stored under "targa_rle_compress", despite the
		// accessor's name.
		EXPECT_TRUE(gadget->AlphaBox()->Value());
		gadget->AlphaBox()->SetValue(false);
		BMessage setc('setc');
		gadget->MessageReceived(&setc);
		targaParams = *view.Info();
	}
	// Starts as true so that the false below can only have come from the message.
	bool rle = true;
	EXPECT_TRUE(targaParams.FindBool("targa_rle_compress", &rle));
	EXPECT_FALSE(rle);
	{
		QVRasterIOView view(&targa, nullptr, "/boot/home/t", &fDocument, 0,
			&targaParams);
		ASSERT_TRUE(view.CreateInterface(31));
		QVTgaParams* gadget = dynamic_cast<QVTgaParams*>(view.OptionsGadget());
		ASSERT_NE(gadget, nullptr);
		EXPECT_FALSE(gadget->AlphaBox()->Value());
	}
}


TEST_F(ExportWindowTest, CancelBeforeTheExportStoresNothing)
{
	FinishCounter* dispatcher = new FinishCounter();
	dispatcher->Run();
	// The dispatcher is shared by all exports, not tied to one window, so it has to be taken back
	// before this looper goes.
	QVRasterIO::SetExportDispatcher(dispatcher);

	QVPngIO png;
	QVRasterIOWin* window = Open(&png, new QVMessage(), fFolder + "/pic.png",
		true);
	// Made while the window is alive. The window deletes itself when it closes, so afterwards only
	// the messenger may be asked whether it still exists.
	BMessenger messenger(window);
	window->PostMessage('cncl');
	EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
	// Waited for separately, since the notice is handled in the dispatcher's thread and may be
	// counted after the window is gone.
	EXPECT_TRUE(WaitForCondition([&] { return dispatcher->finished == 1; }));
	EXPECT_FALSE(RealExists(fReal + "/pic.png"));
	EXPECT_FALSE(RealExists(fReal + "/pic.html"));
	QVMessage stored;
	EXPECT_FALSE(fDocument.FindExportMessage("PNG", &stored));

	// Cleared before the looper quits, so that no later export posts to a deleted one. Quit needs
	// the lock and deletes the looper, which is why it was made with new.
	QVRasterIO::SetExportDispatcher(nullptr);
	dispatcher->Lock();
	dispatcher->Quit();
}


// A successful export closes its window, so the window's end is the sign that the files can be
// read.
TEST_F(ExportWindowTest, ExportWritesThePictureItsPageAndTheParameters)
{
	QVPngIO png;
	QVMessage* params = new QVMessage();
	// The page drops the alpha byte: 0xFFFF0000 appears as #FF0000. The cast is needed because the
	// word does not fit a signed 32-bit number.
	params->AddInt32("ra_back_col", int32(0xFFFF0000u));
	QVRasterIOWin* window = Open(&png, params, fFolder + "/pic.png", true);
	BMessenger messenger(window);
	window->PostMessage('save');
	ASSERT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));

	EXPECT_TRUE(RealExists(fReal + "/pic.png"));
	const std::string page = ReadReal(fReal + "/pic.html");
	EXPECT_NE(page.find("<title>\npic.png\n</title>"), std::string::npos);
	EXPECT_NE(page.find("<img src=\"pic.png\" width=\"40\" height=\"30\""),
		std::string::npos);
	EXPECT_NE(page.find("bgcolor=#FF0000"), std::string::npos);
	EXPECT_NE(page.find("from file " + fReal + "/pic.png"), std::string::npos);

	// The parameters come back at the next export.
	QVMessage stored;
	ASSERT_TRUE(fDocument.FindExportMessage("PNG", &stored));
	bool html = false;
	EXPECT_TRUE(stored.FindBool("ra_do_html", &html));
	EXPECT_TRUE(html);
	// After success the parameters are in two places, the document and the handler's defaults.
	EXPECT_TRUE(png.DefaultParams()->FindBool("ra_do_html", &html));

	// A folder with a dot and a file without one.
	const std::string dotted = fFolder + "/my.dir";
	mkdir(PathMapping::ToReal(dotted).c_str(), 0755);
	// Exports with a copy of the stored parameters. The dot in "my.dir" must not be taken for the
	// file's extension, or the page would be named after a cut folder name.
	window = Open(&png, new QVMessage(stored), dotted + "/pic", true);
	BMessenger second(window);
	window->PostMessage('save');
	ASSERT_TRUE(WaitForCondition([&] { return !second.IsValid(); }));
	EXPECT_TRUE(RealExists(fReal + "/my.dir/pic"));
	EXPECT_TRUE(RealExists(fReal + "/my.dir/pic.html"));
}


TEST_F(ExportWindowTest, AFailedWriteIsShownAndStoresNothing)
{
	// A folder that does not exist stands for one that cannot be written
	// (the tests may run with every right).
	QVPngIO png;
	QVRasterIOWin* window = Open(&png, new QVMessage(),
		fFolder + "/missing/pic.png", true);
	BMessenger messenger(window);
	window->PostMessage('save');
	std::string status;
	// The window writes while the test polls, so the state is read under the lock. Both conditions
	// are needed: the export has ended, and the text shown is the failure. A null text becomes an
	// empty one, because a std::string cannot be assigned from null.
	ASSERT_TRUE(WaitForCondition([&] {
		if (!window->Lock())
			return false;
		status = window->StatusText() != nullptr ? window->StatusText() : "";
		const bool done = !window->Exporting()
			&& status.find("could not be written") != std::string::npos;
		window->Unlock();
		return done;
	}));
	// The window stays open after a failure, so the user can read the text and choose another
	// name. No page is written for a picture that failed.
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_FALSE(RealExists(fReal + "/missing/pic.html"));
	QVMessage stored;
	EXPECT_FALSE(fDocument.FindExportMessage("PNG", &stored));
	// The window did not close by itself, so the test ends it. Quit has to be called with the lock
	// held.
	window->Lock();
	window->Quit();
}


TEST_F(ExportWindowTest, SizeEstimateShowsTheBytes)
{
	QVPngIO png;
	QVRasterIOWin* window = Open(&png, new QVMessage(), fFolder + "/s.png",
		false);
	ASSERT_TRUE(window->Lock());
	// The size is not worked out until it is asked for.
	EXPECT_STREQ(window->OptionsView()->SizeText(), "(unknown)");
	window->Unlock();
	// As the "Update Size" button sends it: to the view itself.
	BMessage size('size');
	window->PostMessage(&size, window->OptionsView());
	// Returns once the looper has worked through the message, so the label can be read without
	// polling.
	ASSERT_TRUE(SyncLooper(window));
	ASSERT_TRUE(window->Lock());
	const std::string text = window->OptionsView()->SizeText();
	// The byte count depends on the encoder, so only the end of the label is compared. The size
	// label cases fit 2880 bytes a second (20480 bytes give 7 s), so 0:00 means fewer than 2880
	// bytes.
	EXPECT_NE(text.find(" bytes -- 0:00 s @ 28.8 kBaud"), std::string::npos)
		<< text;
	window->Quit();
}


TEST_F(ExportWindowTest, RollOverWritesOneImagePerEventAndThePage)
{
	QVSimpleGifIO gif;
	// The rasters stay the test's own: Generate only reads them, so they serve both calls and are
	// deleted at the end.
	QVRaster* frames[3];
	for (QVRaster*& frame : frames)
		frame = fDocument.ExportRaster(0);
	const std::vector<QVRollOverOutput::Event> events = {
		{ "onMouseOut", true, frames[0] },
		{ "onMouseOver", false, frames[1] },
		{ "onclick", false, frames[2] },
	};
	std::string failures;
	EXPECT_TRUE(QVRollOverOutput::Generate(&gif, fFolder, fFolder + "/page.html",
		events, nullptr, nullptr, &failures));
	EXPECT_EQ(failures, "");
	for (const char* name : { "onMouseOut", "onMouseOver", "onclick" })
		EXPECT_TRUE(RealExists(fReal + "/Image_" + name + ".gif")) << name;
	const std::string page = ReadReal(fReal + "/page.html");
	// The page names its images without a folder, so it works wherever the page and its images are
	// moved together.
	EXPECT_NE(page.find("<img NAME=\"img1\" src=\"Image_onMouseOut.gif\""),
		std::string::npos);
	EXPECT_NE(page.find("img1over.src = \"Image_onMouseOver.gif\";"),
		std::string::npos);
	// The click picture shows when the image is clicked.
	EXPECT_NE(page.find("img1click.src = \"Image_onclick.gif\";"),
		std::string::npos);
	EXPECT_NE(page.find("onClick=\"QV_imgClick('img1')\""), std::string::npos);

	// Unwritable images and page are reported, not dropped.
	const std::string missing = fFolder + "/missing";
	EXPECT_FALSE(QVRollOverOutput::Generate(&gif, missing, missing + "/p.html",
		events, nullptr, nullptr, &failures));
	EXPECT_NE(failures.find(missing + "/Image_onMouseOut.gif\n"),
		std::string::npos);
	// The page is still tried after the images have failed, so one call lists every file that is
	// missing.
	EXPECT_NE(failures.find(missing + "/p.html\n"), std::string::npos);
	for (QVRaster* frame : frames)
		delete frame;
}


TEST_F(ExportWindowTest, RollOverFramesAreOpaqueAndThumbnailsFit)
{
	QVRaster* frame = fDocument.ExportRaster(0);
	// The background is given with alpha 0 and must be made opaque before composing. At x = 0 the
	// opaque blue stays as it is, and at x = 30 the transparent pixel becomes 0xFF00FF00.
	QVRaster* composed = QVRollOverOutput::ComposeBackground(frame, 0x0000FF00u);
	ASSERT_NE(composed, nullptr);
	const uint32* row = static_cast<const uint32*>(composed->Bits());
	EXPECT_EQ(row[0], 0xFF3060C0u);
	EXPECT_EQ(row[30], 0xFF00FF00u);
	EXPECT_EQ(QVRollOverOutput::ComposeBackground(nullptr, 0), nullptr);
	delete composed;
	delete frame;

	// The ratio is taken from right and bottom themselves, rounded down. For 639 x 479, a width of
	// 200 would be 149 high, so the height is 50 and the width 50 * 639 / 479 = 66, ending at 5 +
	// 66 = 71. For 639 x 99, 200 * 99 / 639 = 30 fits, ending at 20 + 30 = 50.
	const struct {
		int32 right, bottom;
		QVRect<int32> thumb;
	} cases[] = {
		{ 639, 479, QVRect<int32>(5, 20, 71, 70) },
		{ 639, 99, QVRect<int32>(5, 20, 205, 50) },
		{ 99, 199, QVRect<int32>(5, 20, 29, 70) },
		{ 99, 99, QVRect<int32>(5, 20, 55, 70) },
		{ 0, 0, QVRect<int32>(5, 20, 5, 20) },
	};
	for (const auto& c : cases) {
		const QVRect<int32> rect = QVRollOverOutput::ThumbnailRect(c.right,
			c.bottom);
		EXPECT_EQ(rect.left, c.thumb.left);
		EXPECT_EQ(rect.top, c.thumb.top);
		EXPECT_EQ(rect.right, c.thumb.right) << c.right << "x" << c.bottom;
		EXPECT_EQ(rect.bottom, c.thumb.bottom) << c.right << "x" << c.bottom;
		EXPECT_LE(rect.right - rect.left, 200);
		EXPECT_LE(rect.bottom - rect.top, 50);
	}
}


TEST_F(ExportWindowTest, RollOverWindowTiesEventsToFrames)
{
	QVJavaScriptIO handler;
	QVJavaScriptIOWin* window = new QVJavaScriptIOWin(&handler, nullptr,
		&fDocument, 0, new QVMessage());
	ASSERT_TRUE(window->CreateInterface(127));
	EXPECT_STREQ(window->Path(), "/boot/home/image.html");
	// Held until the output is generated, because the lists and their items belong to the window's
	// thread.
	ASSERT_TRUE(window->Lock());
	// A document of one frame: only the out event has a frame.
	ASSERT_EQ(window->EventList()->CountItems(), 3);
	const char* names[] = { "onMouseOut", "onMouseOver", "onclick" };
	for (int32 i = 0; i < 3; i++) {
		QVEventListItem* item = dynamic_cast<QVEventListItem*>(
			window->EventList()->ItemAt(i));
		ASSERT_NE(item, nullptr);
		EXPECT_STREQ(item->Name1(), names[i]);
		// Frames are numbered from 1, and 0 means that no frame is tied to the event.
		EXPECT_EQ(item->Number(), i == 0 ? 1 : 0);
		EXPECT_EQ(item->Default(), i == 0);
	}
	ASSERT_EQ(window->FramePicker()->CountItems(), 1);
	QVImageListItem* frame = dynamic_cast<QVImageListItem*>(
		window->FramePicker()->ItemAt(0));
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->Raster()->Width(), 40);
	EXPECT_LE(frame->Thumbnail().right - frame->Thumbnail().left, 200);
	EXPECT_LE(frame->Thumbnail().bottom - frame->Thumbnail().top, 50);

	// Called directly with the lock held, so the files are complete when it returns.
	EXPECT_TRUE(window->GenerateOutput(fFolder, fFolder + "/roll.html"));
	window->Unlock();
	EXPECT_TRUE(RealExists(fReal + "/Image_onMouseOut.gif"));
	// An event without a frame gets neither an image nor a function in the page.
	EXPECT_FALSE(RealExists(fReal + "/Image_onMouseOver.gif"));
	const std::string page = ReadReal(fReal + "/roll.html");
	EXPECT_NE(page.find("src=\"Image_onMouseOut.gif\""), std::string::npos);
	EXPECT_EQ(page.find("QV_imgOver"), std::string::npos);
	BMessenger messenger(window);
	window->PostMessage(B_QUIT_REQUESTED);
	// The handler lives on this test's stack, so the window must be gone before the test returns.
	EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}
