// The font cache file: read record by record, checked whole before it is
// trusted, and built again from the system and user font folders when it is
// missing, forced, stale or unreadable. A build writes a temporary file and
// renames it over the cache, so that a failed write never leaves half a
// cache behind.
#include "QVFontCache.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FontFolders.h"
#include "PathMapping.h"
#include "QVAlert.h"
#include "QVBinFile.h"
#include "QVFontDataFreetype.h"
#include "QVSplashScreen.h"

namespace {

const char* kCannotCreate = "Sorry, Vellumix is not able to create the "
	"missing font cache file.\nYour device may be read-only or full.\n"
	"The text tool will not work.";

bool
read_int32(FILE* file, int32* value)
{
	unsigned char bytes[4];
	if (std::fread(bytes, 1, 4, file) != 4)
		return false;
	*value = int32((uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16)
		| (uint32(bytes[2]) << 8) | uint32(bytes[3]));
	return true;
}

void
write_int32(FILE* file, int32 value)
{
	uint32 v = uint32(value);
	unsigned char bytes[4] = { static_cast<unsigned char>(v >> 24),
		static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
		static_cast<unsigned char>(v) };
	std::fwrite(bytes, 1, 4, file);
}

bool
make_folders(const std::string& real)
{
	std::string partial;
	std::stringstream parts(real);
	std::string part;
	while (std::getline(parts, part, '/')) {
		if (part.empty())
			continue;
		partial += "/" + part;
		if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

std::string
cache_path()
{
	return PathMapping::ToReal(QV_FONT_CACHE_FILE);
}

void
show_alert(const char* text)
{
	(new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
}

std::string
lower_extension(const char* name)
{
	const char* dot = std::strrchr(name, '.');
	std::string extension(dot != nullptr ? dot : "");
	std::transform(extension.begin(), extension.end(), extension.begin(),
		[](unsigned char c) { return char(std::tolower(c)); });
	return extension;
}

// A TrueType file has ".ttf" or ".TTF" anywhere in its name; OpenType and
// Type 1 files end with their extension in any case.
bool
is_font_name(const char* name)
{
	if (std::strstr(name, ".ttf") != nullptr
		|| std::strstr(name, ".TTF") != nullptr)
		return true;
	const std::string extension = lower_extension(name);
	return extension == ".otf" || extension == ".pfb" || extension == ".pfa"
		|| extension == ".t1";
}

bool
is_type1_name(const char* name)
{
	const std::string extension = lower_extension(name);
	return extension == ".pfb" || extension == ".pfa" || extension == ".t1";
}

struct FontRecord {
	std::string path;
	std::string name;
	std::string family;
	std::string style;
};

}	// namespace


QVFontCache::~QVFontCache()
{
}


QVFontCacheFreetype::QVFontCacheFreetype(bool force)
	:
	fCount(0),
	fFile(nullptr)
{
	// The platform's font list first, so that its time tells whether fonts
	// came or went since the cache was built.
	update_font_folders();

	const std::string path = cache_path();
	fFile = std::fopen(path.c_str(), "rb");
	bool build = fFile == nullptr || force;
	if (fFile != nullptr && !force) {
		bool readable = _Readable();
		std::fclose(fFile);
		build = !readable || NeedRebuildTest();
		fFile = std::fopen(path.c_str(), "rb");
	}
	if (build) {
		if (fFile != nullptr) {
			std::fclose(fFile);
			fFile = nullptr;
		}
		BuildCache();
		fFile = std::fopen(path.c_str(), "rb");
	}
	SetUpInternalData();
}


QVFontCacheFreetype::~QVFontCacheFreetype()
{
	if (fFile != nullptr)
		std::fclose(fFile);
}


int32
QVFontCacheFreetype::CountFonts()
{
	SetUpInternalData();
	return fCount;
}


void
QVFontCacheFreetype::GetNextFont(char* path, char* name, char* family,
	char* style)
{
	if (fFile == nullptr || path == nullptr || name == nullptr
		|| family == nullptr || style == nullptr)
		return;
	GetLine(path);
	GetLine(name);
	GetLine(family);
	GetLine(style);
}


bool
QVFontCacheFreetype::NeedRebuildTest()
{
	struct stat list;
	struct stat cache;
	if (stat(PathMapping::ToReal(B_FONTS_LIST_FILE).c_str(), &list) != 0
		|| stat(cache_path().c_str(), &cache) != 0)
		return true;
	return list.st_mtime > cache.st_mtime;
}


void
QVFontCacheFreetype::SetUpInternalData()
{
	fCount = 0;
	if (fFile == nullptr)
		return;
	std::rewind(fFile);
	int32 count = 0;
	if (read_int32(fFile, &count) && count > 0)
		fCount = count;
}


void
QVFontCacheFreetype::WriteHeader()
{
	if (fFile == nullptr)
		return;
	std::fseek(fFile, 0, SEEK_SET);
	write_int32(fFile, fCount);
	std::fseek(fFile, 0, SEEK_END);
}


bool
QVFontCacheFreetype::GetLine(char* buffer)
{
	int32 length = 0;
	if (fFile == nullptr || !read_int32(fFile, &length))
		return false;
	if (length < 1 || length > QV_FONT_CACHE_STRING)
		return length == 0;
	// A string cut short by the end of the file is terminated where it
	// stops; a whole one ends with its own zero byte, rewritten to be sure.
	size_t got = std::fread(buffer, 1, size_t(length), fFile);
	buffer[got < size_t(length) ? got : size_t(length) - 1] = '\0';
	return got == size_t(length);
}


void
QVFontCacheFreetype::PutLine(const char* text)
{
	if (fFile == nullptr)
		return;
	if (text == nullptr) {
		write_int32(fFile, 0);
		return;
	}
	size_t length = std::strlen(text);
	if (length >= QV_FONT_CACHE_STRING)
		length = QV_FONT_CACHE_STRING - 1;
	write_int32(fFile, int32(length + 1));
	std::fwrite(text, 1, length, fFile);
	std::fputc('\0', fFile);
}


bool
QVFontCacheFreetype::_Readable()
{
	std::rewind(fFile);
	int32 count = 0;
	if (!read_int32(fFile, &count) || count < 0)
		return false;
	for (int32 i = 0; i < count; i++) {
		for (int k = 0; k < 4; k++) {
			int32 length = 0;
			if (!read_int32(fFile, &length) || length < 0
				|| length > QV_FONT_CACHE_STRING)
				return false;
			if (length > 0 && std::fseek(fFile, length - 1, SEEK_CUR) != 0)
				return false;
			if (length > 0 && std::fgetc(fFile) != '\0')
				return false;
		}
	}
	return true;
}


bool
QVFontCacheFreetype::BuildCache()
{
	if (qv_splash_screen != nullptr)
		qv_splash_screen->SetStatus(
			"Building tools: [Text] creating font cache...");

	// The cache is put together in a scratch file and then replaces the old
	// file whole, so that a reader never meets half a cache, even after a
	// crash or on a full disk.
	const std::string path = cache_path();
	if (make_folders(path.substr(0, path.rfind('/'))))
		fFile = std::tmpfile();
	if (fFile == nullptr) {
		show_alert(kCannotCreate);
		return false;
	}

	fCount = 0;
	WriteHeader();
	std::vector<FontRecord> records;
	const char* folders[] = { B_SYSTEM_TTFONTS_FOLDER, B_USER_TTFONTS_FOLDER };
	for (const char* folder : folders) {
		DIR* dir = opendir(PathMapping::ToReal(folder).c_str());
		if (dir == nullptr)
			continue;
		while (dirent* entry = readdir(dir)) {
			const char* name = entry->d_name;
			if (!is_font_name(name))
				continue;
			std::string virtualPath = std::string(folder) + name;
			struct stat info;
			// A link counts as the file it names.
			if (stat(PathMapping::ToReal(virtualPath).c_str(), &info) != 0
				|| !S_ISREG(info.st_mode))
				continue;
			FontRecord record = { virtualPath, name, "", "" };
			_ReadNames(virtualPath.c_str(), &record.family, &record.style);
			records.push_back(record);
		}
		closedir(dir);
	}
	// Systems often install a family both as OpenType and as Type 1: the
	// Type 1 file of a family and style that another file has is left out,
	// so that the style is offered once.
	std::set<std::pair<std::string, std::string>> others;
	for (const FontRecord& record : records) {
		if (!is_type1_name(record.name.c_str()) && !record.family.empty())
			others.insert({ record.family, record.style });
	}
	for (const FontRecord& record : records) {
		if (is_type1_name(record.name.c_str())
			&& others.count({ record.family, record.style }) != 0)
			continue;
		_PutRecord(record.path.c_str(), record.name.c_str(),
			record.family.c_str(), record.style.c_str());
		fCount++;
	}
	WriteHeader();

	const bool written = QVBinFile::ReplaceFromScratch(fFile, path, 0644);
	fFile = nullptr;
	if (!written) {
		show_alert(kCannotCreate);
		return false;
	}
	return true;
}


void
QVFontCacheFreetype::FillFontInfoToCache(const char* path, const char* name)
{
	std::string family;
	std::string style;
	_ReadNames(path, &family, &style);
	_PutRecord(path, name, family.c_str(), style.c_str());
}


void
QVFontCacheFreetype::_ReadNames(const char* path, std::string* family,
	std::string* style)
{
	if (qv_tt_engine_init() != B_OK)
		return;
	lock_freetype_access.Lock();
	FT_Face face = nullptr;
	std::string real = PathMapping::ToReal(path);
	if (FT_New_Face(qv_tt_engine, real.c_str(), 0, &face) == 0) {
		if (face->family_name != nullptr)
			*family = face->family_name;
		if (face->style_name != nullptr)
			*style = face->style_name;
		FT_Done_Face(face);
	}
	lock_freetype_access.Unlock();
}


void
QVFontCacheFreetype::_PutRecord(const char* path, const char* name,
	const char* family, const char* style)
{
	PutLine(path);
	PutLine(name);
	PutLine(family);
	PutLine(style);
}
