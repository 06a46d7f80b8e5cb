// The toolkit's settings: defaults, the reader of the settings file and the
// program's global instance.
#include "QVPreferences.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "File.h"
#include "Font.h"
#include "StorageDefs.h"
#include "QVSettingsText.h"
#include "ToolkitFiles.h"
#include "TranslationUtils.h"

using namespace tessaline_detail;

QVPreferences* qv_preferences = nullptr;

// The names double as keys of the settings file, and with "_BMP" added they name a pen's pattern.
// Loops stop at the null name, so that row must stay last.
const qv_pen_entry qv_pen_table[] = {
	{"QV_PEN_BG_LOW", QV_PEN_BG_LOW},
	{"QV_PEN_BG_MED", QV_PEN_BG_MED},
	{"QV_PEN_BG_HIGH", QV_PEN_BG_HIGH},
	{"QV_PEN_BG_EDIT", QV_PEN_BG_EDIT},
	{"QV_PEN_BG_READ", QV_PEN_BG_READ},
	{"QV_PEN_BG_LIST", QV_PEN_BG_LIST},
	{"QV_PEN_BG_BUTTON", QV_PEN_BG_BUTTON},
	{"QV_PEN_BG_SLIDER", QV_PEN_BG_SLIDER},
	{"QV_PEN_BG_SELECTED", QV_PEN_BG_SELECTED},
	{"QV_PEN_TEXT", QV_PEN_TEXT},
	{"QV_PEN_DISABLEDTEXT", QV_PEN_DISABLEDTEXT},
	{"QV_PEN_TEXT_BG_CURSOR", QV_PEN_TEXT_BG_CURSOR},
	{"QV_PEN_TEXT_FG_CURSOR", QV_PEN_TEXT_FG_CURSOR},
	{"QV_PEN_TEXT_FG_MARKED", QV_PEN_TEXT_FG_MARKED},
	{"QV_PEN_TEXT_BG_MARKED", QV_PEN_TEXT_BG_MARKED},
	{"QV_PEN_SHINE", QV_PEN_SHINE},
	{"QV_PEN_DARK", QV_PEN_DARK},
	{"QV_PEN_HALFSHINE", QV_PEN_HALFSHINE},
	{"QV_PEN_HALFDARK", QV_PEN_HALFDARK},
	{"QV_PEN_MARK", QV_PEN_MARK},
	{"QV_PEN_PAINTSHINE", QV_PEN_PAINTSHINE},
	{"QV_PEN_PAINT", QV_PEN_PAINT},
	{"QV_PEN_PAINTDARK", QV_PEN_PAINTDARK},
	{"QV_PEN_NONE", QV_PEN_NONE},
	{nullptr, 25}
};

// Also searched by key up to its null name.
const qv_font_entry qv_font_table[] = {
	{"QV_FONT_NORMAL", QV_FONT_NORMAL},
	{"QV_FONT_FIXED", QV_FONT_FIXED},
	{"QV_FONT_TITLE", QV_FONT_TITLE},
	{"QV_FONT_SMALL", QV_FONT_SMALL},
	{"QV_FONT_LARGE", QV_FONT_LARGE},
	{nullptr, 5}
};

namespace {

const char* const kSettingsPath = "/boot/home/config/settings/Tessaline_settings";
const char* const kDefaultLanguage = "english";
const int32 kDefaultBubbleHelpTime = 2000000;
const int32 kDefaultMouseHoldTime = 20000;

// Default colours of pens 0 to 22, red, green, blue, alpha.
const uint8 kDefaultColors[23][4] = {
	{188, 188, 188, 255}, {199, 199, 199, 255}, {211, 211, 211, 255},
	{233, 233, 233, 255}, {188, 188, 188, 255}, {233, 233, 233, 255},
	{222, 222, 222, 255}, {144, 144, 166, 255}, {144, 144, 166, 255},
	{0, 0, 0, 255}, {128, 128, 128, 255}, {166, 166, 188, 255},
	{0, 0, 0, 255}, {0, 0, 0, 255}, {188, 166, 166, 255},
	{255, 255, 255, 255}, {64, 64, 64, 255}, {233, 233, 233, 255},
	{144, 144, 144, 255}, {200, 0, 0, 255}, {150, 200, 255, 255},
	{77, 151, 255, 255}, {32, 100, 200, 255}
};

bool EqualNoCase(const std::string& a, const char* b)
{
	return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

// One complete set of settings. A rescan fills a new one and then publishes
// it; readers take whichever is current.
struct QVPreferences::Settings {
	// Owned by the set and null for a pen without a pattern. They live as long as the set does,
	// even after a newer one has replaced it.
	std::unique_ptr<BBitmap> patterns[kPatternCount];
	qv_color colors[kColorCount];
	BFont fonts[kFontCount];
	int32 bubbleHelpTime = kDefaultBubbleHelpTime;
	int32 mouseHoldTime = kDefaultMouseHoldTime;
	int32 bubbleHelpUsed = 1;
	std::string language = kDefaultLanguage;

	void SetDefaults();
	void ApplyLine(const char* line, size_t length);
};

void QVPreferences::Settings::SetDefaults()
{
	// Stops at pen 22 on purpose: ScanPreferences() has put the carried-over colours into slots 23
	// and 24 before this runs.
	for (int32 pen = 0; pen < 23; pen++) {
		const uint8* c = kDefaultColors[pen];
		colors[pen] = qv_color(c[0], c[1], c[2], c[3]);
	}
	for (int32 font = 0; font < kFontCount; font++)
		fonts[font] = DefaultFont(font);
	bubbleHelpTime = kDefaultBubbleHelpTime;
	mouseHoldTime = kDefaultMouseHoldTime;
	bubbleHelpUsed = 1;
	language = kDefaultLanguage;
}

// One line of the settings file (without its newline).
void QVPreferences::Settings::ApplyLine(const char* line, size_t length)
{
	const SettingsLine parts = SplitSettingsLine(std::string(line, length));
	const std::string& key = parts.key;
	const std::string& value = parts.value;
	// A line that yields no key changes nothing.
	if (key.empty())
		return;

	if (EqualNoCase(key, "LANGUAGE")) {
		// The language names a folder of the catalogs: anything that could
		// leave that folder falls back to the default language.
		language = IsSafePathComponent(value.c_str()) ? value : kDefaultLanguage;
		return;
	}
	if (EqualNoCase(key, "BUBBLEHELPUSED")) {
		ParseSettingsInteger(value.c_str(), &bubbleHelpUsed);
		return;
	}
	if (EqualNoCase(key, "BUBBLEHELPTIME")) {
		ParseSettingsInteger(value.c_str(), &bubbleHelpTime);
		return;
	}
	if (EqualNoCase(key, "MOUSEHOLDTIME")) {
		ParseSettingsInteger(value.c_str(), &mouseHoldTime);
		return;
	}

	for (const qv_pen_entry* entry = qv_pen_table; entry->name != nullptr;
		entry++) {
		// Whole names are compared, whatever their case, so "QV_PEN_BG_LOW_BMP" does not match the
		// colour key it begins with. A colour given twice keeps the later line.
		if (EqualNoCase(key, entry->name)) {
			colors[entry->pen] = ParseSettingsColor(value.c_str());
			return;
		}
		if (EqualNoCase(key, (std::string(entry->name) + "_BMP").c_str())) {
			// The table also lists pens that have a colour but may have no pattern slot, so the
			// index is checked before it is used.
			if (entry->pen >= kPatternCount)
				return;
			// Opened just to see whether it can be read, and closed again before the translator
			// loads the bitmap by its path. A file that cannot be opened leaves the pattern as it
			// was.
			BFile file(value.c_str(), B_READ_ONLY);
			if (file.InitCheck() != B_OK)
				return;
			file.Unset();
			patterns[entry->pen].reset(
				BTranslationUtils::GetBitmap(value.c_str()));
			return;
		}
	}

	for (const qv_font_entry* entry = qv_font_table; entry->name != nullptr;
		entry++) {
		if (!EqualNoCase(key, entry->name))
			continue;
		// A name longer than the platform's cannot name an installed font,
		// so such a line is ignored.
		std::string family, style;
		float size = 0;
		// Nothing is stored before the whole value has been parsed, so a bad line leaves the font
		// as it was.
		if (!ParseSettingsFont(value, &family, &style, &size))
			return;
		BFont font;
		font.SetFamilyAndStyle(family.c_str(), style.c_str());
		font.SetSize(size);
		fonts[entry->font] = font;
		return;
	}
}

// The normal font, like any index not named here, is the plain font in its own size.
BFont QVPreferences::DefaultFont(int32 font)
{
	BFont result = font == QV_FONT_FIXED ? *be_fixed_font : *be_plain_font;
	switch (font) {
		case QV_FONT_FIXED:
			result.SetSize(10);
			break;
		case QV_FONT_TITLE:
		case QV_FONT_SMALL:
			result.SetSize(9);
			break;
		case QV_FONT_LARGE:
			result.SetSize(14);
			break;
		default:
			break;
	}
	return result;
}

QVPreferences::QVPreferences()
	:
	fCurrent(nullptr)
{
	// Publishes a first set even when there is no settings file, so the accessors can use fCurrent
	// without testing it for null.
	ScanPreferences();
}

// Ends the life of every pattern, colour, font and language string handed out, including those
// from earlier scans. No reader may still be using them.
QVPreferences::~QVPreferences()
{
	delete fCurrent.load();
	for (Settings* settings : fRetired)
		delete settings;
}

void QVPreferences::ScanPreferences()
{
	// Keeps two scans from running at once and guards fRetired. Readers do not take this lock;
	// they rely on the atomic pointer.
	std::lock_guard<std::mutex> scan(fScanLock);

	std::unique_ptr<Settings> settings(new Settings);
	Settings* old = fCurrent.load(std::memory_order_acquire);
	// Slots 23 and 24 have no key: they keep what they held.
	if (old != nullptr) {
		settings->colors[23] = old->colors[23];
		settings->colors[24] = old->colors[24];
	}
	// Defaults come before the file, so a key missing from it falls back to its default and not to
	// the value of the previous scan.
	settings->SetDefaults();

	std::string contents;
	if (ReadWholeFile(kSettingsPath, &contents)) {
		ForEachSettingsPiece(contents, [&](size_t start, size_t length) {
			// Drops the line's newline, so a blank line becomes empty. The length test keeps the
			// index from reaching before the piece.
			if (length > 0 && contents[start + length - 1] == '\n')
				length--;
			settings->ApplyLine(contents.data() + start, length);
		});
	}

	// Publish the new settings in one step. The old ones stay alive until
	// the object goes: a window thread may still draw with their fonts and
	// patterns, and no lock tells when it stops.
	Settings* previous = fCurrent.exchange(settings.release(),
		std::memory_order_acq_rel);
	// Null on the first scan. After that each scan adds one old set to the list, freed in the
	// destructor.
	if (previous != nullptr)
		fRetired.push_back(previous);
}

BBitmap* QVPreferences::Pattern(int32 pen) const
{
	// As unsigned numbers negative pens become very large, so one comparison catches both ends.
	// The bitmap still belongs to the settings, and the caller must not delete it.
	if (uint32(pen) >= uint32(kPatternCount))
		return nullptr;
	return fCurrent.load(std::memory_order_acquire)->patterns[pen].get();
}

// An index out of range gets pen 0, so there is a colour to return in any case. The reference
// stays good across a rescan but keeps showing the old set's colour.
const qv_color& QVPreferences::Color(int32 pen) const
{
	if (uint32(pen) >= uint32(kColorCount))
		pen = 0;
	return fCurrent.load(std::memory_order_acquire)->colors[pen];
}

const BFont& QVPreferences::Font(int32 font) const
{
	if (uint32(font) >= uint32(kFontCount))
		font = 0;
	return fCurrent.load(std::memory_order_acquire)->fonts[font];
}

// Any number but zero in the file switches the help on.
bool QVPreferences::BubbleHelp() const
{
	return fCurrent.load(std::memory_order_acquire)->bubbleHelpUsed != 0;
}

int32 QVPreferences::BubbleHelpTime() const
{
	return fCurrent.load(std::memory_order_acquire)->bubbleHelpTime;
}

int32 QVPreferences::MouseHoldTime() const
{
	return fCurrent.load(std::memory_order_acquire)->mouseHoldTime;
}

// Points into the set that was current at the call. After a rescan the pointer still works but
// holds the old language, so ask again to see a change.
const char* QVPreferences::Language() const
{
	return fCurrent.load(std::memory_order_acquire)->language.c_str();
}

const char* QVPreferences::SettingsPath()
{
	return kSettingsPath;
}
