// Helpers for the text tests: the installed DejaVu Sans, a fresh virtual root
// whose installed fonts are a folder of the test's own, and font files with
// their character map identifiers rewritten.
#ifndef TEXT_TEST_UTIL_H
#define TEXT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FontFolders.h"
#include "PathMapping.h"
#include "QVFontDataFreetype.h"
#include "QVList.h"
#include "QVPoint.h"

#define DEJAVU_SANS "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
// The same family as OpenType and as Type 1, and a family only as Type 1.
#define NIMBUS_SANS_OTF "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"
#define NIMBUS_SANS_PFB "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb"
#define URW_GOTHIC_PFB "/usr/share/fonts/X11/Type1/URWGothic-Book.pfb"
// Pictures, without letters; as OpenType the pictures and the Greek
// symbols are mapped to the letters' codes.
#define DINGBATS_PFB "/usr/share/fonts/X11/Type1/D050000L.pfb"
#define DINGBATS_OTF "/usr/share/fonts/opentype/urw-base35/D050000L.otf"
#define SYMBOLS_OTF "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"

// The folder of the golden files beside this header.
#define TEXT_TEST_DATA \
	(std::filesystem::path(__FILE__).parent_path() / "data").string()

typedef QVList<QVList<QVPoint<double> >*> PolygonList;

// A fixture whose texts use the installed DejaVu Sans as the default font
// file; the system's default comes back after each test.
template <class Base>
class WithDejaVuDefault : public Base {
protected:
	void SetUp() override
	{
		Base::SetUp();
		QVFontDataFreetype::SetDefaultFontFile(DEJAVU_SANS);
	}
	void TearDown() override
	{
		QVFontDataFreetype::SetDefaultFontFile(
			B_SYSTEM_TTFONTS_FOLDER "DejaVuSans.ttf");
		Base::TearDown();
	}
};

// Frees the polygons of a list on the way out.
struct Polygons {
	PolygonList list{nullptr, 16};
	~Polygons() { Clear(); }
	void Clear()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete list.ItemAt(i);
		list.MakeEmpty();
	}
	int32 Count() const { return list.CountItems(); }
	std::vector<std::vector<std::pair<double, double> > > Points() const
	{
		std::vector<std::vector<std::pair<double, double> > > out;
		for (int32 i = 0; i < list.CountItems(); i++) {
			std::vector<std::pair<double, double> > polygon;
			QVList<QVPoint<double> >* p = list.ItemAt(i);
			for (int32 k = 0; k < p->CountItems(); k++)
				polygon.emplace_back(p->ItemAt(k).x, p->ItemAt(k).y);
			out.push_back(polygon);
		}
		return out;
	}
};

// A fresh temporary folder, removed afterwards.
class TempFolder {
public:
	TempFolder()
	{
		const char* tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] == '/'
			? tmp : "/tmp") + "/vellumix-text-XXXXXX";
		if (mkdtemp(&pattern[0]) != nullptr)
			fPath = std::filesystem::canonical(pattern).string();
	}
	~TempFolder()
	{
		std::error_code ignored;
		for (auto& entry : std::filesystem::recursive_directory_iterator(
				fPath, ignored)) {
			std::filesystem::permissions(entry.path(),
				std::filesystem::perms::owner_all,
				std::filesystem::perm_options::add, ignored);
		}
		std::filesystem::remove_all(fPath, ignored);
	}
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

// A fresh virtual root whose installed fonts are the files of its own
// folder "installed" (outside the root).
class FontRoot {
public:
	FontRoot()
	{
		std::filesystem::create_directories(fRoot.Path() + "/root/boot/home");
		std::filesystem::create_directories(Installed());
		PathMapping::SetRootForTesting((fRoot.Path() + "/root").c_str());
		set_installed_fonts_folder_for_testing(Installed().c_str());
	}
	~FontRoot()
	{
		set_installed_fonts_folder_for_testing(nullptr);
		PathMapping::SetRootForTesting(nullptr);
	}
	std::string Installed() const { return fRoot.Path() + "/installed"; }
	std::string Real(const std::string& virtualPath) const
	{
		return fRoot.Path() + "/root" + virtualPath;
	}
	std::string Scratch() const { return fRoot.Path(); }

private:
	TempFolder fRoot;
};

inline std::vector<uint8_t>
ReadFileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
		std::istreambuf_iterator<char>());
}

inline void
WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
	std::filesystem::create_directories(
		std::filesystem::path(path).parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Copies a TrueType file to `to`, giving each character map whose
// (platform, encoding) is a key of `rename` the mapped identifiers.
inline void
CopyFontWithMaps(const std::string& from, const std::string& to,
	const std::vector<std::pair<std::pair<int, int>, std::pair<int, int> > >&
		rename)
{
	std::vector<uint8_t> d = ReadFileBytes(from);
	auto u16 = [&](size_t at) { return (d[at] << 8) | d[at + 1]; };
	auto u32 = [&](size_t at) {
		return (uint32_t(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8)
			| d[at + 3];
	};
	int tables = u16(4);
	for (int i = 0; i < tables; i++) {
		size_t record = 12 + 16 * i;
		if (std::memcmp(&d[record], "cmap", 4) != 0)
			continue;
		size_t cmap = u32(record + 8);
		int maps = u16(cmap + 2);
		for (int k = 0; k < maps; k++) {
			size_t at = cmap + 4 + 8 * k;
			std::pair<int, int> id(u16(at), u16(at + 2));
			for (auto& change : rename) {
				if (change.first == id) {
					d[at] = change.second.first >> 8;
					d[at + 1] = change.second.first & 0xFF;
					d[at + 2] = change.second.second >> 8;
					d[at + 3] = change.second.second & 0xFF;
				}
			}
		}
	}
	WriteFileBytes(to, d);
}

#endif
