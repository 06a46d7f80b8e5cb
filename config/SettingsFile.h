// The toolkit settings file as the configuration tool writes and reads it:
// the values of the tool's editors in one plain record, the text the writer
// makes of them, the reader that puts a file's lines back, and the write
// that replaces the file in one step.
#ifndef TESSALINE_CONFIG_SETTINGS_FILE_H
#define TESSALINE_CONFIG_SETTINGS_FILE_H

#include <string>
#include <vector>

#include "QVColor.h"
#include "QVPreferences.h"
#include "SupportDefs.h"

namespace tessaline_config {

// Pens 0 to 22 have a colour editor; 0 to 8 also a background picture.
constexpr int32 kEditedPens = 23;
constexpr int32 kBackgroundPens = 9;
constexpr int32 kFonts = 5;

// Ranges of the two delay spin boxes (the window gives them the same).
constexpr float kBubbleTimeMin = 500000;
constexpr float kBubbleTimeMax = 10000000;
constexpr float kBubbleTimeStep = 100000;
constexpr float kMouseTimeMin = 10000;
constexpr float kMouseTimeMax = 50000;
constexpr float kMouseTimeStep = 1000;

// The labels of the look choice, in order.
extern const char* const kLookLabels[2];

// The tool's default colour of a pen 0 to 22; `conform` picks the palette of
// "BeOS conform" (the one "Reset colors" loads when that box is on), else the
// toolkit's built-in colours.
qv_color DefaultColor(int32 pen, bool conform = false);

struct FontValue {
	bool present = false;   // false: no editor, no line
	std::string family;
	std::string style;
	float size = 0;
};

// What the editors hold.
struct SettingsValues {
	std::string look = kLookLabels[0];
	bool beosConform = true;
	std::string language = "english";
	bool bubbleHelp = true;
	float bubbleTime = 2000000;
	float mouseTime = 30000;
	qv_color colors[kEditedPens];
	std::string backgrounds[kBackgroundPens];
	FontValue fonts[kFonts];

	// The tool's defaults; the fonts are the platform's plain font.
	SettingsValues();
};

// The whole file text for the values.
std::string FormatSettings(const SettingsValues& values);

// Reads the settings text into the values, line by line, each line setting
// at most one value; `languages` are the rows of the language list (a
// LANGUAGE line only takes a name found there).
void ParseSettings(const std::string& text, const std::vector<std::string>& languages,
	SettingsValues* values);

// Reads the file at a virtual path; false (values untouched) when it cannot
// be opened.
bool ReadSettingsFile(const char* virtualPath, const std::vector<std::string>& languages,
	SettingsValues* values);

// Replaces the file at a virtual path with `text`: the text goes to a new
// file beside it, is flushed to the disk and renamed over the old one, so the
// old file stays whole until the new one is complete. The settings folder is
// made when it is missing. On failure returns false, leaves the old file as
// it was and says why in `reason`.
bool WriteSettingsFile(const char* virtualPath, const std::string& text,
	std::string* reason);

}  // namespace tessaline_config

#endif
