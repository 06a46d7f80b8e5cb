// QVPreferences: the toolkit's looks and timings, read from the settings file
// "/boot/home/config/settings/Tessaline_settings" that every program built on
// the toolkit shares. The drawing code takes pen colours, background patterns
// and fonts from the one global instance, qv_preferences.
//
// The file is plain text, one setting a line: a key (any case), any run of
// blanks and equals signs, then the value up to the end of the line. Keys:
// LANGUAGE, BUBBLEHELPUSED, BUBBLEHELPTIME, MOUSEHOLDTIME, each pen name
// ("QV_PEN_TEXT = 0,0,0,255"), each background pen name with "_BMP" (path of
// a pattern image) and each font name ("QV_FONT_FIXED = family,style,size").
// Everything else is ignored; a later line for the same key wins.
#ifndef QVPREFERENCES_H
#define QVPREFERENCES_H

#include <atomic>
#include <mutex>
#include <vector>

#include "QVColor.h"
#include "SupportDefs.h"

class BBitmap;
class BFont;

// Pen numbers: colours 0 to 22 and 23 for none. Drawing code also uses -1 for
// an explicit colour and -2 for a background taken from the parent.
typedef int32 qv_pen;
enum : int32 {
	QV_PEN_BG_LOW = 0,
	QV_PEN_BG_MED = 1,
	QV_PEN_BG_HIGH = 2,
	QV_PEN_BG_EDIT = 3,
	QV_PEN_BG_READ = 4,
	QV_PEN_BG_LIST = 5,
	QV_PEN_BG_BUTTON = 6,
	QV_PEN_BG_SLIDER = 7,
	QV_PEN_BG_SELECTED = 8,
	QV_PEN_TEXT = 9,
	QV_PEN_DISABLEDTEXT = 10,
	QV_PEN_TEXT_BG_CURSOR = 11,
	QV_PEN_TEXT_FG_CURSOR = 12,
	QV_PEN_TEXT_FG_MARKED = 13,
	QV_PEN_TEXT_BG_MARKED = 14,
	QV_PEN_SHINE = 15,
	QV_PEN_DARK = 16,
	QV_PEN_HALFSHINE = 17,
	QV_PEN_HALFDARK = 18,
	QV_PEN_MARK = 19,
	QV_PEN_PAINTSHINE = 20,
	QV_PEN_PAINT = 21,
	QV_PEN_PAINTDARK = 22,
	QV_PEN_NONE = 23
};

// Font numbers.
typedef int32 qv_font;
enum : int32 {
	QV_FONT_NORMAL = 0,
	QV_FONT_FIXED = 1,
	QV_FONT_TITLE = 2,
	QV_FONT_SMALL = 3,
	QV_FONT_LARGE = 4
};

// The names of the pens and fonts, which are also their settings keys, in
// file order. The pen table ends with {NULL, 25}, the font table with
// {NULL, 5}.
struct qv_pen_entry {
	const char* name;
	qv_pen pen;
};
struct qv_font_entry {
	const char* name;
	qv_font font;
};
extern const qv_pen_entry qv_pen_table[];
extern const qv_font_entry qv_font_table[];

class QVPreferences {
public:
	static constexpr int32 kColorCount = 25;
	static constexpr int32 kPatternCount = 9;
	static constexpr int32 kFontCount = 5;

	// Starts from the defaults and reads the settings file.
	QVPreferences();
	~QVPreferences();

	QVPreferences(const QVPreferences&) = delete;
	QVPreferences& operator=(const QVPreferences&) = delete;

	// Resets every setting to its default and reads the settings file again
	// (on the settings-changed message). The new settings replace the old
	// ones in one step; the old colours, fonts and pattern bitmaps stay alive
	// until the object is deleted, so a window thread drawing with something
	// it took before the rescan keeps valid data and never sees a half-read
	// file.
	void ScanPreferences();

	// The pattern of a background pen (0 to 8), or NULL.
	BBitmap* Pattern(int32 pen) const;
	// The colour of a pen; numbers outside 0 to 24 give pen 0's.
	const qv_color& Color(int32 pen) const;
	// A font; numbers outside 0 to 4 give font 0.
	const BFont& Font(int32 font) const;
	bool BubbleHelp() const;
	int32 BubbleHelpTime() const;
	int32 MouseHoldTime() const;
	// The catalogs' language, always a plain folder name.
	const char* Language() const;

	// Path of the settings file.
	static const char* SettingsPath();
	// The font the toolkit uses when the settings file names none (numbers
	// outside 0 to 4 give font 0's): the plain font, the fixed-width one at
	// 10 points, title and small at 9 and large at 14. The settings program
	// starts from these too.
	static BFont DefaultFont(int32 font);

private:
	struct Settings;

	std::atomic<Settings*> fCurrent;
	std::mutex fScanLock;              // one rescan at a time
	std::vector<Settings*> fRetired;   // guarded by fScanLock
};

// The program's settings; whoever needs them first creates them.
extern QVPreferences* qv_preferences;

#endif
