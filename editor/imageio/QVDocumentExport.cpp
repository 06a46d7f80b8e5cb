// The palette store and its palette files. A file holds one map: n (signed
// 32-bit, little-endian), n name bytes, 256 entries of red, green, blue and
// alpha, and the 32,768-byte inverse table; it is n + 33,796 bytes long.
#include "QVDocumentExport.h"


#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "AppFiles.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "SystemPalette.h"

// Keeps the colour maps on offer for 8-bit export. The constructor adds the system map, and
// LoadPalettes then appends a map for each file in a folder that read_palette accepts.
// read_palette builds the map on the heap and hands it over, and the destructor deletes the maps,
// so a pointer from MapAt is good only while the store lives. The reporter is static and must be
// set before the store is made if the constructor's status line is to be heard.
QVDocumentExport* qv_document_export = nullptr;

namespace {

const int32 kMapBytes = 4 + 1024 + 32768;

void (*sReporter)(const char* text) = nullptr;

void
report(const char* text)
{
	if (sReporter != nullptr)
		sReporter(text);
}

bool
read_exactly(BFile& file, void* buffer, size_t size)
{
	return file.Read(buffer, size) == ssize_t(size);
}

// The map of one palette file, or null when the file is not one.
QVColorMap*
read_palette(BEntry& entry, int32& unnamed)
{
	if (!entry.IsFile())
		return nullptr;
	BFile file(&entry, B_READ_ONLY);
	off_t size;
	if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size <= 5)
		return nullptr;
	uint8 lengthBytes[4];
	if (!read_exactly(file, lengthBytes, 4))
		return nullptr;
	// Joined by hand, so the result does not depend on the machine's byte order. Bytes 05 01 00 00
	// give 5 + 256 = 261, and the file must then be 34,057 bytes long.
	const int32 length = int32(uint32(lengthBytes[0])
		| uint32(lengthBytes[1]) << 8 | uint32(lengthBytes[2]) << 16
		| uint32(lengthBytes[3]) << 24);
	// A negative length would reach back into the header.
	if (length < 0 || size != off_t(length) + kMapBytes)
		return nullptr;
	std::vector<char> name(static_cast<size_t>(length));
	if (length > 0 && !read_exactly(file, name.data(), name.size()))
		return nullptr;
	std::vector<uint8> colours(1024);
	QVColorMap* map = new QVColorMap();
	if (!read_exactly(file, colours.data(), colours.size())
		|| !read_exactly(file, map->inverse, sizeof(map->inverse))) {
		delete map;
		return nullptr;
	}
	// The stored name need not end in a zero byte, so the search stops at its length. The limit of
	// 256 leaves room for the terminator in name[257].
	size_t nameLength = name.empty() ? 0 : strnlen(name.data(), name.size());
	if (nameLength > 256)
		nameLength = 256;
	if (nameLength > 0)
		std::memcpy(map->name, name.data(), nameLength);
	map->name[nameLength] = '\0';
	char status[300];
	std::snprintf(status, sizeof(status), "Palettes : '%s' loaded",
		map->name);
	report(status);
	// The number goes up for nameless files only, so the first two become Palette 1 and Palette 2
	// whatever lies between them.
	if (nameLength == 0)
		std::snprintf(map->name, sizeof(map->name), "Palette %d",
			int(unnamed++));
	for (int32 i = 0; i < 256; i++) {
		map->colors[i].SetRGBA(colours[size_t(i) * 4],
			colours[size_t(i) * 4 + 1], colours[size_t(i) * 4 + 2],
			colours[size_t(i) * 4 + 3]);
	}
	return map;
}

}	// namespace


QVDocumentExport::QVDocumentExport()
	:
	fMaps(nullptr, 16)
{
	const color_map* screen = SystemPalette::Map();
	QVColorMap* map = new QVColorMap();
	for (int32 i = 0; i < 256; i++)
		map->colors[i].SetRGBA(screen->color_list[i]);
	std::memcpy(map->inverse, screen->index_map, sizeof(map->inverse));
	std::strcpy(map->name, "BeOS 8bit color map");
	fMaps.AddItem(map);
	report("Palette loaded : (BeOS 8bit color map)");
}


QVDocumentExport::~QVDocumentExport()
{
	for (int32 i = 0; i < fMaps.CountItems(); i++)
		delete fMaps.ItemAt(i);
}


void
QVDocumentExport::SetStatusReporter(void (*reporter)(const char* text))
{
	sReporter = reporter;
}


void
QVDocumentExport::LoadPalettes()
{
	LoadPalettes((AppFiles::DataFolder() + "/Palettes").c_str());
}


void
QVDocumentExport::LoadPalettes(const char* path)
{
	BDirectory folder(path);
	// A missing folder is no error: the store keeps the maps it has.
	if (folder.InitCheck() != B_OK)
		return;
	int32 unnamed = 1;
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		QVColorMap* map = read_palette(entry, unnamed);
		if (map != nullptr)
			fMaps.AddItem(map);
	}
}
