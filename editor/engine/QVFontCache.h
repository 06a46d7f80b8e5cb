// The list of installed outline fonts (TrueType, OpenType and Type 1) by
// family and style that the text tool offers, kept in the font cache file
// "/boot/home/config/settings/Vandoral/Vellumix/fontcache". The file is
// built again when it is missing, when the user forces it, or when the
// platform's font list changed after it was written.
//
// File layout (integers big-endian): a signed 32-bit record count, then per
// record four strings: the font file's path, its file name, the family and
// the style. A string is a signed 32-bit length L and L bytes: the
// characters and a terminating zero; L = 0 stands for a missing string.
#ifndef QV_FONT_CACHE_H
#define QV_FONT_CACHE_H

#include <cstdio>
#include <string>

#include "SupportDefs.h"

#define QV_FONT_CACHE_FILE "/boot/home/config/settings/Vandoral/Vellumix/fontcache"
// Size of each buffer GetNextFont fills, and the longest string it reads.
#define QV_FONT_CACHE_STRING 5120

class QVFontCache {
public:
	virtual ~QVFontCache();
	virtual int32 CountFonts() = 0;
	virtual void GetNextFont(char* path, char* name, char* family,
		char* style) = 0;
};

class QVFontCacheFreetype : public QVFontCache {
public:
	explicit QVFontCacheFreetype(bool force);
	~QVFontCacheFreetype() override;

	// Reads the count again and restarts the reading at the first record.
	int32 CountFonts() override;
	// Reads the next record's four strings into buffers of
	// QV_FONT_CACHE_STRING bytes; with any buffer missing it reads nothing.
	void GetNextFont(char* path, char* name, char* family,
		char* style) override;

	// Whether the font list is newer than the cache, in whole seconds, or
	// either time cannot be read.
	bool NeedRebuildTest();
	void SetUpInternalData();
	void WriteHeader();
	// One string of the record format. GetLine leaves the buffer as it was
	// for a length of 0, below 0 or above QV_FONT_CACHE_STRING, and always
	// terminates what it read.
	bool GetLine(char* buffer);
	void PutLine(const char* text);
	bool BuildCache();
	void FillFontInfoToCache(const char* path, const char* name);

	bool HasFile() const { return fFile != nullptr; }

private:
	// Whether the whole file reads as the count and that many records.
	bool _Readable();
	// The family and style names of a font file, left empty when FreeType
	// cannot open it.
	void _ReadNames(const char* path, std::string* family, std::string* style);
	void _PutRecord(const char* path, const char* name, const char* family,
		const char* style);

	int32 fCount;
	FILE* fFile;
};

#endif
