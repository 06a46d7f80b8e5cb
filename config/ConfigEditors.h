// The configuration window's gadgets and the editor registry through which
// the application reaches them: one colour editor per pen, one picture path
// per background pen, the fonts, the options and the four pages.
#ifndef TESSALINE_CONFIG_CONFIG_EDITORS_H
#define TESSALINE_CONFIG_CONFIG_EDITORS_H

#include <string>
#include <vector>

#include "QVPreferences.h"
#include "SettingsFile.h"

class BHandler;
class QVButton;
class QVCheckBox;
class QVColorField;
class QVContainer;
class QVControl;
class QVCycle;
class QVLabel;
class QVListView;
class QVPopFile;
class QVPopFont;
class QVSpinBox;
class TQListView;
class TQWindow;

namespace tessaline_config {

// Messages of the window's buttons and of the language list.
enum : uint32 {
	kApplyMessage = 'APPL',
	kOkMessage = 'OKAY',
	kResetColorsMessage = 'RSCO',
	kRevertMessage = 'REVE',
	kLanguageMessage = 'LIST',
	// A font field took a font from the picker.
	kFontMessage = 'FONE',
	// The Fonts page's "Default fonts".
	kDefaultFontsMessage = 'DFON'
};

// The folder whose entries are the languages offered.
extern const char* const kCatalogsFolder;
// The program's picture, read from the folder of its own files.
extern const char* const kPictureName;

// The registry. Entries are set once when the window is built and point into
// its gadget tree; the tree owns the gadgets.
extern QVColorField* _colors[QVPreferences::kColorCount];
extern QVPopFile* _backgrounds[kBackgroundPens];
extern QVPopFont* _fonts[kFonts];
extern QVCheckBox* _bubblehelp;
extern QVSpinBox* _bubbletime;
extern QVSpinBox* _mousetime;
extern QVCheckBox* _beos_size;
extern QVCycle* _look;
extern QVListView* _llist;
extern std::string _language;
extern QVControl* ch_pen;
extern QVControl* ch_background;
extern QVControl* ch_font;
extern QVControl* ch_dimen;
extern QVButton* _okButton;

// What the window's construction hands back.
struct ConfigWindowParts {
	TQWindow* window = nullptr;
	QVContainer* container = nullptr;
	QVControl* root = nullptr;
	TQListView* pagelist = nullptr;
};

// Builds the window with all pages and editors, fills the language list,
// and shows the window when `show` is true. Buttons and the language list
// send their messages to `target`.
ConfigWindowParts BuildConfigWindow(BHandler* target, bool show = true);

// The rows of the language list.
std::vector<std::string> LanguageRows();

// The editors' values; call with the window locked.
SettingsValues EditorValues();
// Puts values into the editors without redrawing or publishing them, and
// selects the language's row; call with the window locked.
void ShowValues(const SettingsValues& values);

}  // namespace tessaline_config

#endif
