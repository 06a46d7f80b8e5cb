// The palette store: the system map and the palette files beside the
// editor.
#include "ImageTestSupport.h"

#include <set>

#include "QVDocumentExport.h"

namespace {

// Tests which palette files QVDocumentExport accepts and what it names them. Palette builds the
// bytes of one file, with a stated name length that may disagree with the real one; the tests
// write such files into a fresh folder, load it and compare names and colours. The system map
// takes index 0, so palettes from files start at 1.
class QVDocumentExportTest : public ImageTest {
protected:
	void SetUp() override
	{
		ImageTest::SetUp();
		MakeFolder("/boot/home/Palettes");
	}

	// A palette file: n, the name, 256 colours, the inverse table.
	static std::string Palette(const std::string& name, int32 n, int extra = 0)
	{
		std::string bytes;
		// The length is stored low byte first, apart from the name, so a test can give a false
		// one.
		for (int i = 0; i < 4; i++)
			bytes += char((uint32(n) >> (8 * i)) & 0xFF);
		bytes += name;
		for (int i = 0; i < 256; i++) {
			bytes += char(i);
			bytes += char(255 - i);
			bytes += char(i / 2);
			bytes += char(200);
		}
		bytes += std::string(32768, '\x07');
		if (extra > 0)
			bytes += std::string(size_t(extra), 'x');
		else if (extra < 0)
			bytes.resize(bytes.size() - size_t(-extra));
		return bytes;
	}

	std::vector<std::string> Names(QVDocumentExport& store)
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < store.CountMaps(); i++)
			names.push_back(store.MapAt(i)->name);
		return names;
	}
};

// The reporter lambda captures nothing, so it passes its texts out through this variable.
std::vector<std::string> sStatus;

}	// namespace


TEST_F(QVDocumentExportTest, SystemMapComesFirst)
{
	sStatus.clear();
	QVDocumentExport::SetStatusReporter([](const char* text) {
		sStatus.push_back(text);
	});
	QVDocumentExport store;
	store.LoadPalettes("/boot/home/Palettes");
	store.LoadPalettes("/boot/home/NoSuchFolder");
	ASSERT_EQ(store.CountMaps(), 1);
	EXPECT_STREQ(store.MapAt(0)->name, "BeOS 8bit color map");
	// One message after two loads shows that the map is announced once, and that an empty or
	// absent folder adds nothing.
	EXPECT_EQ(sStatus, std::vector<std::string>{
		"Palette loaded : (BeOS 8bit color map)" });
	// Later tests must not keep reporting into sStatus.
	QVDocumentExport::SetStatusReporter(nullptr);
}


TEST_F(QVDocumentExportTest, PaletteFiles)
{
	WriteFile("/boot/home/Palettes/a", Palette("", 0));
	WriteFile("/boot/home/Palettes/b", Palette("", 0));
	WriteFile("/boot/home/Palettes/named", Palette("Sunset", 6));
	WriteFile("/boot/home/Palettes/long", Palette(std::string(300, 'L'), 300));
	WriteFile("/boot/home/Palettes/nul", Palette(std::string("ab\0cd", 5), 5));
	// Sizes one byte short and one byte long, a negative length, a length
	// beyond the file, and tiny files are skipped.
	WriteFile("/boot/home/Palettes/short", Palette("S", 1, -1));
	WriteFile("/boot/home/Palettes/longer", Palette("S", 1, 1));
	// Cutting 4 bytes makes the size agree with the false length: 4 - 4 + 1024 + 32768 = 33792. A
	// size comparison alone would accept this file, so the negative length itself has to be
	// refused.
	WriteFile("/boot/home/Palettes/negative", Palette("", -4, -4));
	WriteFile("/boot/home/Palettes/beyond", Palette("", 100000));
	WriteFile("/boot/home/Palettes/tiny", "12345");
	WriteFile("/boot/home/Palettes/empty", "");
	MakeFolder("/boot/home/Palettes/folder");

	QVDocumentExport store;
	store.LoadPalettes("/boot/home/Palettes");
	std::vector<std::string> names = Names(store);
	ASSERT_EQ(names.size(), 6u);
	EXPECT_EQ(names[0], "BeOS 8bit color map");
	// A set is compared because the order of files in a folder is not fixed; only the system map's
	// place is.
	const std::set<std::string> loaded(names.begin() + 1, names.end());
	EXPECT_EQ(loaded, (std::set<std::string>{ "Palette 1", "Palette 2",
		"Sunset", std::string(256, 'L'), "ab" }));
	for (int32 i = 1; i < store.CountMaps(); i++) {
		QVColorMap* map = store.MapAt(i);
		// Colour 3 is stored as 3, 252, 1, 200, read as red, green, blue and alpha: 0xC803FC01.
		EXPECT_EQ(map->colors[3].ARGBPixel(), 0xC803FC01u);
		EXPECT_EQ(map->inverse[32767], 7);
	}
}
