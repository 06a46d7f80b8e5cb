// Picture files opened through File ▸ Open of the running editor, as a user
// opens them: Targa files of either row order open upright, a file cut
// short says that it is damaged with the stop sign (a GIF showing what was
// read of it, a PNG opening nothing), and a picture saved through
// File ▸ Save As… is offered the document's extension and carries its
// type where the desktop looks for it.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "FilePanelScript.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVGifIO.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "ShellFixture.h"

namespace {

// A 4 × 4 true-colour Targa file, red above blue, its rows stored from the
// top (descriptor 0x20) or from the bottom (descriptor 0).
std::string
RedOverBlue(bool fromTop)
{
	std::string file(18, '\0');
	file[2] = 2;
	file[12] = 4;
	file[14] = 4;
	file[16] = 24;
	file[17] = fromTop ? 0x20 : 0;
	const std::string red("\x00\x00\xFF", 3);
	const std::string blue("\xFF\x00\x00", 3);
	for (int32 row = 0; row < 4; row++) {
		const bool upper = fromTop ? row < 2 : row >= 2;
		for (int32 x = 0; x < 4; x++)
			file += upper ? red : blue;
	}
	return file;
}


class PictureFilesTest : public DocumentWindowShellTest {
protected:
	void Write(const std::string& name, const std::string& bytes)
	{
		std::ofstream(Real("/boot/home/" + name), std::ios::binary) << bytes;
	}

	// File ▸ Open of the first document's window, answered with `name` in
	// the home folder; waits until the dispatcher handled the answer.
	void Open(const std::string& name)
	{
		FilePanelScript panels;
		panels.Open("/boot/home", { name });
		ASSERT_TRUE(fWindow->Lock());
		BMenuItem* open = find_menu_item(fWindow->MainMenu(),
			"Open\xE2\x80\xA6");
		ASSERT_NE(nullptr, open);
		open->Invoke();
		fWindow->Unlock();
		// The request for the open panel, then the panel's answer.
		ASSERT_TRUE(SyncLooper(Dispatcher()));
		ASSERT_TRUE(SyncLooper(Dispatcher()));
		ASSERT_TRUE(WaitForCondition([&panels] {
			return panels.Shown().size() == 1;
		}));
		ASSERT_TRUE(SyncLooper(Dispatcher()));
	}

	// The document's picture as the view shows it, top left first.
	static std::vector<uint32> Picture(QVLayerDocument* document)
	{
		std::vector<uint32> pixels;
		if (!Dispatcher()->Lock())
			return pixels;
		std::unique_ptr<QVRaster> raster(document->ExportRaster(0));
		Dispatcher()->Unlock();
		if (raster == nullptr)
			return pixels;
		raster->Lock();
		for (int32 y = 0; y < raster->Height(); y++) {
			const uint32* row = reinterpret_cast<const uint32*>(
				static_cast<const uint8*>(raster->Bits())
				+ int64(y) * raster->BytesPerRow());
			pixels.insert(pixels.end(), row, row + raster->Width());
		}
		raster->Unlock();
		return pixels;
	}
};


TEST_F(PictureFilesTest, TargaFilesOfEitherRowOrderOpenUpright)
{
	Write("top.tga", RedOverBlue(true));
	Write("bottom.tga", RedOverBlue(false));
	const uint32 red = 0xFFFF0000u;
	const uint32 blue = 0xFF0000FFu;
	const std::vector<uint32> expected = { red, red, red, red, red, red, red,
		red, blue, blue, blue, blue, blue, blue, blue, blue };
	int32 count = 1;
	for (const char* name : { "top.tga", "bottom.tga" }) {
		SCOPED_TRACE(name);
		Open(name);
		ASSERT_TRUE(WaitForCondition([&count] {
			return CountDocuments() == count + 1;
		}));
		count++;
		EXPECT_EQ(expected, Picture(DocumentAt(count - 1)));
	}
}


TEST_F(PictureFilesTest, FilesCutShortSayTheyAreDamaged)
{
	// A picture of the editor's own, opened and written as GIF and PNG,
	// then cut in half.
	std::filesystem::copy_file(std::string(SHELL_APP_FOLDER)
		+ "/lib/Vellumix_tool_on.tga", Real("/boot/home/whole.tga"));
	AlertScript alerts;
	Open("whole.tga");
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 2; }));
	QVLayerDocument* whole = DocumentAt(1);
	{
		ASSERT_TRUE(Dispatcher()->Lock());
		std::unique_ptr<QVRaster> raster(whole->ExportRaster(0));
		QVSimpleGifIO gif;
		const bool gifWritten = gif.Write("/boot/home/cut.gif", nullptr,
			whole, 0, nullptr, nullptr);
		Dispatcher()->Unlock();
		ASSERT_TRUE(gifWritten);
		ASSERT_NE(nullptr, raster);
		QVRasterFile png("/boot/home/cut.png", false);
		png.SetRaster(raster.get());
		ASSERT_TRUE(png.WriteToFile(0, "/boot/home/cut.png"));
	}
	for (const char* name : { "cut.gif", "cut.png" }) {
		const std::string real = Real(std::string("/boot/home/") + name);
		std::filesystem::resize_file(real,
			std::filesystem::file_size(real) / 2);
	}
	ASSERT_TRUE(alerts.Shown().empty());

	// The GIF opens with what was read and says it is damaged; the PNG
	// opens nothing and says it is damaged, not of an unknown format.
	alerts.Expect("This picture is damaged or incomplete", 0);
	Open("cut.gif");
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 3; }));
	EXPECT_STREQ("cut.gif", DocumentAt(2)->Name());
	alerts.Expect("The file is damaged or incomplete.", 0);
	Open("cut.png");
	ASSERT_TRUE(WaitForCondition([&alerts] {
		return alerts.Shown().size() == 2;
	}));
	EXPECT_EQ(std::string::npos, alerts.Shown()[1].find("Unknown file format"));
	EXPECT_EQ(std::vector<alert_type>(2, B_STOP_ALERT), alerts.ShownTypes());
	EXPECT_EQ(3, CountDocuments());
}

TEST_F(PictureFilesTest, SavedPicturesAreOfferedTheDocumentExtensionAndTyped)
{
	std::filesystem::copy_file(std::string(SHELL_APP_FOLDER)
		+ "/lib/Vellumix_tool_on.tga", Real("/boot/home/photo.tga"));
	Open("photo.tga");
	ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 2; }));
	QVAppDocumentWindow* window = dynamic_cast<QVAppDocumentWindow*>(
		DocumentAt(1)->ViewerAt(0));
	ASSERT_NE(nullptr, window);

	// The panel offers "photo.vx"; the user names the file "picture".
	FilePanelScript panels;
	panels.Save("/boot/home", "picture");
	ASSERT_TRUE(window->Lock());
	BMenuItem* saveAs = find_menu_item(window->MainMenu(),
		"Save As\xE2\x80\xA6");
	ASSERT_NE(nullptr, saveAs);
	saveAs->Invoke();
	window->Unlock();
	const std::string real = Real("/boot/home/picture");
	ASSERT_TRUE(WaitForCondition([&real] {
		return std::filesystem::exists(real)
			&& !Dispatcher()->IsSaveInProgress();
	}));
	EXPECT_EQ(std::vector<std::string>{ "photo.vx" }, panels.OfferedNames());
	char type[256] = {};
	const ssize_t size = getxattr(real.c_str(), "user.mime_type", type,
		sizeof(type) - 1);
	ASSERT_GT(size, 0);
	EXPECT_STREQ("image/x-vandoral-vellumixdocument", type);
}

} // namespace
