// Writer, reader and one-step replacement of the toolkit settings file.
#include "SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "AtomicFile.h"
#include "File.h"
#include "Font.h"
#include "PathMapping.h"
#include "QVPreferences.h"
#include "QVSettingsText.h"
#include "StorageDefs.h"

namespace tessaline_config {

using namespace tessaline_detail;

const char* const kLookLabels[2] = {"BeOS", "Tessaline"};

namespace {

// Red, green, blue of pens 0 to 22: the "BeOS conform" palette and the
// toolkit's built-in one. Alpha is 255 throughout.
const uint8 kConformColors[kEditedPens][3] = {
	{210, 210, 210}, {210, 210, 210}, {210, 210, 210}, {255, 255, 255},
	{255, 255, 255}, {255, 255, 255}, {230, 230, 230}, {200, 200, 200},
	{140, 140, 140}, {0, 0, 0}, {150, 150, 150}, {140, 140, 140},
	{0, 0, 0}, {0, 0, 0}, {140, 140, 140}, {255, 255, 255},
	{80, 80, 80}, {230, 230, 230}, {140, 140, 140}, {0, 0, 200},
	{150, 200, 255}, {77, 151, 255}, {32, 100, 200}
};
const uint8 kBuiltInColors[kEditedPens][3] = {
	{188, 188, 188}, {199, 199, 199}, {211, 211, 211}, {233, 233, 233},
	{188, 188, 188}, {233, 233, 233}, {222, 222, 222}, {144, 144, 166},
	{144, 144, 166}, {0, 0, 0}, {128, 128, 128}, {166, 166, 188},
	{0, 0, 0}, {0, 0, 0}, {188, 166, 166}, {255, 255, 255},
	{64, 64, 64}, {233, 233, 233}, {144, 144, 144}, {200, 0, 0},
	{150, 200, 255}, {77, 151, 255}, {32, 100, 200}
};

// Longest font family, style or look word the reader takes.
const size_t kWordLimit = 63;

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// What a spin box makes of a value: at or below its minimum the minimum, at
// or above its maximum the maximum.
float Clamp(float value, float minimum, float maximum)
{
	if (value <= minimum)
		return minimum;
	if (value >= maximum)
		return maximum;
	return value;
}

void SetDelay(const char* value, float minimum, float maximum, float* delay)
{
	int32 number;
	if (!ParseSettingsInteger(value, &number))
		number = int32(*delay);
	*delay = Clamp(float(number), minimum, maximum);
}

void SetSwitch(const char* value, bool* on)
{
	int32 number = *on ? 1 : 0;
	ParseSettingsInteger(value, &number);
	*on = number != 0;
}

// The font value: the text after the key cut at commas and newlines. Any
// piece missing, an empty family or a name longer than the platform's, and
// the line has no effect.
void SetFont(const std::string& rest, FontValue* font)
{
	std::string family, style;
	float size = 0;
	if (!ParseSettingsFont(rest, &family, &style, &size) || family.empty())
		return;
	font->present = true;
	font->family = family;
	font->style = style;
	font->size = size;
}

// One piece of a line, with its newline if it has one.
void ParseLine(const std::string& line, const std::vector<std::string>& languages,
	SettingsValues* values)
{
	// The key runs up to the first blank or "="; tab and carriage return are
	// part of it, and so is the newline of a key alone on its line.
	const SettingsLine parts = SplitSettingsLine(line);
	if (parts.key.empty())
		return;
	const std::string& key = parts.key;
	const std::string& rest = parts.rest;
	const std::string& value = parts.value;

	const char* k = key.c_str();
	if (strcasecmp(k, "BUBBLEHELPUSED") == 0) {
		if (!value.empty())
			SetSwitch(value.c_str(), &values->bubbleHelp);
		return;
	}
	if (strcasecmp(k, "BEOS") == 0) {
		if (!value.empty())
			SetSwitch(value.c_str(), &values->beosConform);
		return;
	}
	if (strcasecmp(k, "LOOK") == 0) {
		size_t end = 0;
		while (end < value.size() && !IsBlank(value[end]))
			end++;
		const std::string word = value.substr(0, end);
		if (word.empty() || word.size() > kWordLimit)
			return;
		for (const char* label : kLookLabels) {
			if (word == label)
				values->look = label;
		}
		return;
	}
	if (strcasecmp(k, "LANGUAGE") == 0) {
		for (const std::string& row : languages) {
			if (!value.empty() && row == value)
				values->language = row;
		}
		return;
	}
	if (strcasecmp(k, "BUBBLEHELPTIME") == 0) {
		if (!value.empty())
			SetDelay(value.c_str(), kBubbleTimeMin, kBubbleTimeMax, &values->bubbleTime);
		return;
	}
	if (strcasecmp(k, "MOUSEHOLDTIME") == 0) {
		if (!value.empty())
			SetDelay(value.c_str(), kMouseTimeMin, kMouseTimeMax, &values->mouseTime);
		return;
	}

	for (const qv_pen_entry* entry = qv_pen_table; entry->name != nullptr; entry++) {
		if (strcasecmp(k, entry->name) == 0) {
			if (!value.empty() && entry->pen < kEditedPens)
				values->colors[entry->pen] = ParseSettingsColor(value.c_str());
			return;
		}
		if (strcasecmp(k, (std::string(entry->name) + "_BMP").c_str()) == 0) {
			if (value.empty() || entry->pen >= kBackgroundPens)
				return;
			BFile probe(value.c_str(), B_READ_ONLY);
			if (probe.InitCheck() == B_OK)
				values->backgrounds[entry->pen] = value;
			return;
		}
	}

	for (const qv_font_entry* entry = qv_font_table; entry->name != nullptr; entry++) {
		if (strcasecmp(k, entry->name) == 0) {
			if (entry->font < kFonts)
				SetFont(rest, &values->fonts[entry->font]);
			return;
		}
	}
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	va_copy(copy, args);
	int length = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	std::string text(length > 0 ? size_t(length) : 0, '\0');
	if (length > 0)
		vsnprintf(&text[0], text.size() + 1, format, args);
	va_end(args);
	return text;
}

// A spin box value as the file holds it: cut toward zero to an integer.
int32 Truncated(float value)
{
	if (!(value > float(INT32_MIN)))
		return INT32_MIN;
	if (value >= float(INT32_MAX))
		return INT32_MAX;
	return int32(value);
}

// Makes every missing folder of a real path.
void MakeFolders(const std::string& realFolder)
{
	for (size_t slash = realFolder.find('/', 1); ; slash = realFolder.find('/', slash + 1)) {
		mkdir(realFolder.substr(0, slash).c_str(), 0755);
		if (slash == std::string::npos)
			break;
	}
}

}  // namespace

qv_color DefaultColor(int32 pen, bool conform)
{
	if (pen < 0 || pen >= kEditedPens)
		return qv_color();
	const uint8* c = conform ? kConformColors[pen] : kBuiltInColors[pen];
	return qv_color(c[0], c[1], c[2], 255);
}

SettingsValues::SettingsValues()
{
	for (int32 pen = 0; pen < kEditedPens; pen++)
		colors[pen] = DefaultColor(pen);
	// The fonts the toolkit really uses without a settings file, so that an
	// Apply writes what the programs already show.
	for (int32 i = 0; i < kFonts; i++) {
		const BFont font = QVPreferences::DefaultFont(i);
		font_family family;
		font_style style;
		font.GetFamilyAndStyle(&family, &style);
		fonts[i].present = true;
		fonts[i].family = family;
		fonts[i].style = style;
		fonts[i].size = font.Size();
	}
}

std::string FormatSettings(const SettingsValues& values)
{
	std::string text;
	text += Printf("LOOK = %s\n", values.look.c_str());
	text += Printf("BEOS = %d\n", values.beosConform ? 1 : 0);
	text += Printf("LANGUAGE = %s\n", values.language.c_str());
	text += Printf("BUBBLEHELPUSED = %d\n", values.bubbleHelp ? 1 : 0);
	text += Printf("BUBBLEHELPTIME = %ld\n", long(Truncated(values.bubbleTime)));
	text += Printf("MOUSEHOLDTIME = %ld\n", long(Truncated(values.mouseTime)));
	for (const qv_pen_entry* entry = qv_pen_table; entry->name != nullptr; entry++) {
		const int32 pen = entry->pen;
		if (pen < 0 || pen >= kEditedPens)
			continue;
		if (pen < kBackgroundPens && !values.backgrounds[pen].empty())
			text += Printf("%s_BMP = %s\n", entry->name, values.backgrounds[pen].c_str());
		const qv_color& c = values.colors[pen];
		text += Printf("%s = %d,%d,%d,%d\n", entry->name, c.R(), c.G(), c.B(), c.A());
	}
	for (const qv_font_entry* entry = qv_font_table; entry->name != nullptr; entry++) {
		if (entry->font < 0 || entry->font >= kFonts)
			continue;
		const FontValue& font = values.fonts[entry->font];
		if (font.present) {
			text += Printf("%s = %s,%s,%g\n", entry->name, font.family.c_str(),
				font.style.c_str(), double(font.size));
		}
	}
	return text;
}

void ParseSettings(const std::string& text, const std::vector<std::string>& languages,
	SettingsValues* values)
{
	ForEachSettingsPiece(text, [&](size_t start, size_t length) {
		ParseLine(text.substr(start, length), languages, values);
	});
}

bool ReadSettingsFile(const char* virtualPath, const std::vector<std::string>& languages,
	SettingsValues* values)
{
	BFile file(virtualPath, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return false;
	std::string text;
	char buffer[4096];
	for (;;) {
		ssize_t got = file.Read(buffer, sizeof(buffer));
		if (got <= 0)
			break;
		text.append(buffer, size_t(got));
	}
	ParseSettings(text, languages, values);
	return true;
}

bool WriteSettingsFile(const char* virtualPath, const std::string& text,
	std::string* reason)
{
	std::string real;
	if (PathMapping::ToReal(virtualPath, &real) != B_OK) {
		*reason = strerror(EINVAL);
		return false;
	}
	const size_t slash = real.rfind('/');
	const std::string folder = slash == 0 ? "/" : real.substr(0, slash);
	MakeFolders(folder);
	// Readable by everyone like a file the toolkit programs made themselves.
	if (!platform_detail::ReplaceFileContents(real, text.data(), text.size(), 0644)) {
		*reason = strerror(errno);
		return false;
	}
	return true;
}

}  // namespace tessaline_config
