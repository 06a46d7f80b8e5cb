// The localisation catalog: reading the catalog file of a program in the
// user's language, and the program's global instance.
#include "QVLocale.h"

#include <cstring>
#include <string>

#include "QVPreferences.h"
#include "ToolkitFiles.h"

using namespace tessaline_detail;

QVLocale* qv_locale = nullptr;

namespace {

const char* const kDefaultLanguage = "english";

// One line of the catalog: [begin, end) without its newline.
struct Line {
	const char* begin;
	const char* end;
};

// Walks the lines of a text; the last line needs no newline.
class LineReader {
public:
	LineReader(const char* data, size_t length)
		: fNext(data), fEnd(data + length) {}

	bool Next(Line* line)
	{
		if (fNext >= fEnd)
			return false;
		const char* newline = static_cast<const char*>(
			std::memchr(fNext, '\n', size_t(fEnd - fNext)));
		line->begin = fNext;
		line->end = newline != nullptr ? newline : fEnd;
		fNext = newline != nullptr ? newline + 1 : fEnd;
		return true;
	}

private:
	const char* fNext;
	const char* fEnd;
};

// The number of an id line ("#" already skipped): leading blanks, an optional
// sign and decimal digits, anything after them ignored, no digits giving 0.
// Answers false for an id outside 0 to kMaxId.
bool ParseId(const char* c, const char* end, uint32* id)
{
	while (c < end && (*c == ' ' || *c == '\t' || *c == '\v' || *c == '\f'
		|| *c == '\r'))
		c++;
	bool negative = false;
	if (c < end && (*c == '-' || *c == '+')) {
		negative = *c == '-';
		c++;
	}
	uint64 value = 0;
	for (; c < end && *c >= '0' && *c <= '9'; c++) {
		value = value * 10 + uint64(*c - '0');
		if (value > QVLocale::kMaxId)
			return false;
	}
	if (negative && value != 0)
		return false;
	*id = uint32(value);
	return true;
}

// Decodes the escapes of a text line. Decoding never reads past the line.
std::string DecodeText(const char* c, const char* end)
{
	std::string text;
	text.reserve(size_t(end - c));
	while (c < end) {
		if (*c != '\\') {
			text += *c++;
			continue;
		}
		c++;
		if (c >= end)
			break;
		const char escape = *c;
		if (escape >= '0' && escape <= '9') {
			// Up to three octal digits; the three characters after the
			// backslash go in any case (as far as the line reaches), and the
			// number ends at the first character that is no octal digit.
			unsigned value = 0;
			bool digits = true;
			for (int i = 0; i < 3 && c < end; i++, c++) {
				if (digits && *c >= '0' && *c <= '7')
					value = value * 8 + unsigned(*c - '0');
				else
					digits = false;
			}
			text += char(value & 0xFF);
			continue;
		}
		c++;
		switch (escape) {
			case 'n': text += '\n'; break;
			case 't': text += '\t'; break;
			case 'r': text += '\r'; break;
			case '\\': text += '\\'; break;
			case ';': text += ';'; break;
			case '#': text += '#'; break;
			default: break;  // unknown escapes are dropped with their letter
		}
	}
	return text;
}

char* CopyText(const std::string& text)
{
	char* copy = new char[text.size() + 1];
	std::memcpy(copy, text.data(), text.size());
	copy[text.size()] = '\0';
	return copy;
}

}  // namespace

QVLocale::QVLocale(const char* catalog, const char* language)
{
	if (catalog == nullptr)
		return;

	EnsureFolder(kSettingsFolder, "Vandoral");
	EnsureFolder(kVandoralFolder, "Catalogs");

	if (language == nullptr)
		language = qv_preferences != nullptr
			? qv_preferences->Language() : kDefaultLanguage;
	if (!IsSafePathComponent(language))
		language = kDefaultLanguage;

	const std::string path = std::string(kVandoralFolder) + "/Catalogs/"
		+ language + "/" + catalog;
	std::string contents;
	if (!ReadWholeFile(path, &contents))
		return;
	_Parse(contents.data(), contents.size());
}

QVLocale::~QVLocale()
{
	for (char* text : fTexts)
		delete[] text;
}

void QVLocale::_Parse(const char* data, size_t length)
{
	// First pass: the texts array is as long as the highest id + 1.
	uint32 count = 0;
	Line line;
	LineReader first(data, length);
	while (first.Next(&line)) {
		uint32 id;
		if (line.begin < line.end && line.begin[0] == '#'
			&& ParseId(line.begin + 1, line.end, &id) && id + 1 > count)
			count = id + 1;
	}
	if (count == 0)
		return;
	fTexts.assign(count, nullptr);

	// Second pass: each text line replaces the text of the current id. After
	// an id line out of range no id is current and text lines are skipped.
	bool current = true;
	uint32 id = 0;
	LineReader second(data, length);
	while (second.Next(&line)) {
		const char first = line.begin < line.end ? line.begin[0] : '\0';
		if (first == ';')
			continue;
		if (first == '#') {
			current = ParseId(line.begin + 1, line.end, &id);
			continue;
		}
		if (!current || id >= count)
			continue;
		char* text = CopyText(DecodeText(line.begin, line.end));
		delete[] fTexts[id];
		fTexts[id] = text;
	}
}

const char* QVLocale::String(uint32 id, const char* def) const
{
	if (id >= fTexts.size() || fTexts[id] == nullptr)
		return def;
	return fTexts[id];
}

const BBitmap* QVLocale::Icon(uint32, const BBitmap* def) const
{
	return def;
}

const char* qv_locale_string(uint32 id, const char* def)
{
	return qv_locale ? qv_locale->String(id, def) : def;
}
