// QVLocale: the localisation catalog of a program. Every user-visible text is
// asked for by numeric id with an English default, so a missing catalog or
// entry never leaves a label empty.
//
// A catalog is the text file
// "/boot/home/config/settings/Vandoral/Catalogs/<language>/<catalog>". Lines
// starting with ";" are comments; a line starting with "#" sets the current
// id to the decimal number behind it; any other line is the text of the
// current id (a later text line under the same id replaces an earlier one).
// Text lines know the escapes \n, \t, \r, \\, \; and \#, and a backslash with
// up to three octal digits for any byte.
#ifndef QVLOCALE_H
#define QVLOCALE_H

#include <vector>

#include "SupportDefs.h"

class BBitmap;

class QVLocale {
public:
	// Ids above this are refused: an id line beyond it selects no text, so a
	// corrupt number cannot make the catalog allocate without bound.
	static constexpr uint32 kMaxId = 1u << 20;

	// Reads the catalog at once. A NULL catalog name gives an empty catalog
	// and touches no folder. A NULL language takes the LANGUAGE setting of
	// qv_preferences ("english" without settings); a language that is not a
	// plain folder name (empty, holding "/", ".." or control characters) is
	// replaced by "english".
	QVLocale(const char* catalog, const char* language);
	virtual ~QVLocale();

	// The catalog's text for the id, or def when the id has none. The answer
	// stays valid as long as the catalog lives; it is never copied. The
	// catalog never changes after construction, so any thread may ask.
	const char* String(uint32 id, const char* def) const;
	// Catalogs carry no icons: always def.
	const BBitmap* Icon(uint32 id, const BBitmap* def) const;

	// Number of text slots (highest id in the file + 1).
	uint32 CountTexts() const { return uint32(fTexts.size()); }

	QVLocale(const QVLocale&) = delete;
	QVLocale& operator=(const QVLocale&) = delete;

private:
	void _Parse(const char* data, size_t length);

	std::vector<char*> fTexts;  // index = id; NULL where there is no text
};

// The program's catalog; NULL unless the program creates one.
extern QVLocale* qv_locale;

// qv_locale->String(id, def), or def when there is no catalog.
const char* qv_locale_string(uint32 id, const char* def);

#endif
