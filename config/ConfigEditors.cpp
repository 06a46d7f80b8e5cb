// Construction of the configuration window, and the moves of values between
// its editors and the settings record.
#include "ConfigEditors.h"

#include <cstdio>
#include <cstring>

#include "AppFiles.h"
#include "Directory.h"
#include "Entry.h"
#include "Message.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVLabel.h"
#include "QVListView.h"
#include "QVLocale.h"
#include "QVPicture.h"
#include "QVPopFile.h"
#include "QVPopFont.h"
#include "QVSettingsText.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "QVStatusText.h"
#include "QVStringItem.h"
#include "QVTitleGroup.h"
#include "StorageDefs.h"
#include "TQListView.h"
#include "TQWindow.h"

namespace tessaline_config {

const char* const kCatalogsFolder = "/boot/home/config/settings/Vandoral/Catalogs";
const char* const kPictureName = "TessalineConfig.tga";

// Indexed by pen number, like _backgrounds below it. A pen that no page gives an editor keeps a
// null entry, so EditorValues and ShowValues test each entry before using it.
QVColorField* _colors[QVPreferences::kColorCount] = {};
QVPopFile* _backgrounds[kBackgroundPens] = {};
QVPopFont* _fonts[kFonts] = {};
QVCheckBox* _bubblehelp = nullptr;
QVSpinBox* _bubbletime = nullptr;
QVSpinBox* _mousetime = nullptr;
QVCheckBox* _beos_size = nullptr;
QVCycle* _look = nullptr;
QVListView* _llist = nullptr;
// EditorValues reports this string rather than asking the list for its selected row, so whatever
// changes the selection has to keep it in step. BuildConfigWindow resets it and ShowValues updates
// it when a row matches.
std::string _language = "english";
QVControl* ch_pen = nullptr;
QVControl* ch_background = nullptr;
QVControl* ch_font = nullptr;
QVControl* ch_dimen = nullptr;
QVButton* _okButton = nullptr;

namespace {

// The window's frame and the frame its container starts with.
const QVRect<int32> kWindowFrame(100, 100, 600, 400);
const QVRect<int32> kContainerFrame(0, 0, 495, 300);
// The frame of the pages: thin raised, state 1.
const qv_frame_type kPageFrame = 7;
const qv_frame_state kPageFrameState = 1;

// The id and text go together into Text() to make the label. The index decides which registry slot
// the row's editor is stored in, so it must fit the array that the page using the table writes to.
struct EditorRow {
	uint32 id;
	const char* text;
	int32 index;   // pen or font
};

// Each index is written into _colors by ColorEditor. Only pens below kEditedPens (23) are carried
// to and from the settings record, so a row with a higher pen would show an editor whose colour is
// never read or set here.
const EditorRow kTextPens[] = {
	{7, "Default color and Text", QV_PEN_TEXT},
	{8, "Disabled Text", QV_PEN_DISABLEDTEXT},
	{9, "Cursor foreground", QV_PEN_TEXT_BG_CURSOR},
	{10, "Cursor background", QV_PEN_TEXT_FG_CURSOR},
	{11, "Marked text foreground", QV_PEN_TEXT_FG_MARKED},
	{12, "Marked text background", QV_PEN_TEXT_BG_MARKED},
};
const EditorRow kSystemPens[] = {
	{14, "Shining edges", QV_PEN_SHINE},
	{15, "Dark edges", QV_PEN_DARK},
	{16, "Halfshining edges", QV_PEN_HALFSHINE},
	{17, "Halfdark edges", QV_PEN_HALFDARK},
	{18, "Marked widgets", QV_PEN_MARK},
	{19, "Paint: Shining edges", QV_PEN_PAINTSHINE},
	{20, "Paint: Container", QV_PEN_PAINT},
	{21, "Paint: Dark edges", QV_PEN_PAINTDARK},
};
// These indexes select a slot in _colors and in _backgrounds alike. The second array has
// kBackgroundPens (9) entries, so a pen of 9 or more in this table would write past its end.
const EditorRow kBackgroundRows[] = {
	{23, "Low level", QV_PEN_BG_LOW},
	{24, "Medium level", QV_PEN_BG_MED},
	{25, "High level", QV_PEN_BG_HIGH},
	{26, "Edit areas", QV_PEN_BG_EDIT},
	{27, "Read areas", QV_PEN_BG_READ},
	{28, "Listviews", QV_PEN_BG_LIST},
	{29, "Buttons", QV_PEN_BG_BUTTON},
	{30, "Sliders", QV_PEN_BG_SLIDER},
	{31, "Selected menuitems", QV_PEN_BG_SELECTED},
};
// The index is a slot of _fonts and must stay below kFonts (5).
const EditorRow kFontRows[] = {
	{33, "Normal", QV_FONT_NORMAL},
	{34, "Fixedwidth", QV_FONT_FIXED},
	{35, "Title", QV_FONT_TITLE},
	{36, "Small", QV_FONT_SMALL},
	{37, "Large", QV_FONT_LARGE},
};

const char* Text(uint32 id, const char* text)
{
	return qv_locale_string(id, text);
}

// An empty, nameless control that fills one place in a group. In a two-column grid a blank row
// therefore takes two of them, and a single one moves the next child to the second column.
QVControl* Spacer()
{
	return new QVControl(nullptr, 0);
}

// With one column SetColumns is not called at all, so the control keeps whatever column setting it
// was created with.
QVControl* Group(int32 orientation, int32 columns = 1)
{
	QVControl* group = new QVControl(nullptr, 0);
	group->SetOrientation(orientation);
	if (columns != 1)
		group->SetColumns(columns);
	return group;
}

QVControl* Page(int32 orientation, int32 columns = 1)
{
	QVControl* page = Group(orientation, columns);
	page->SetFrameType(kPageFrame);
	page->SetFrameState(kPageFrameState);
	page->SetBorder(QVRect<int32>(6, 6, 6, 6));
	return page;
}

QVLabel* Label(uint32 id, const char* text, bool right)
{
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel(Text(id, text), false);
	if (right)
		label->SetAlignment(2);
	return label;
}

QVButton* Button(uint32 id, const char* text, uint32 what, BHandler* target)
{
	QVButton* button = new QVButton(nullptr, 0);
	button->SetLabel(Text(id, text), false);
	button->SetMessage(what);
	button->SetTarget(target, nullptr);
	return button;
}

// Creates the field and registers it in the same step. A pen may appear in only one row of all the
// tables: a second editor for it would replace the first in _colors, and the first would stay on
// screen without being read or filled.
QVColorField* ColorEditor(int32 pen)
{
	QVColorField* field = new QVColorField(nullptr, 0);
	_colors[pen] = field;
	return field;
}

// A titled group of the Pens page: a grid of labels and colour editors
// between two spacers.
QVControl* PenGroup(uint32 id, const char* title, const EditorRow* rows, size_t count)
{
	QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
	group->SetOrientation(0);
	group->SetLabel(Text(id, title), false);
	QVControl* grid = Group(1, 2);
	// Children are added in pairs to match the two columns. For the six text pens that makes 2
	// spacers, 12 labels and editors and 2 spacers, 16 children in 8 rows; an odd number anywhere
	// would shift every later label away from its editor.
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Spacer(), nullptr);
	for (size_t i = 0; i < count; i++) {
		grid->AddChild(Label(rows[i].id, rows[i].text, true), nullptr);
		grid->AddChild(ColorEditor(rows[i].index), nullptr);
	}
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Spacer(), nullptr);
	group->AddChild(Spacer(), nullptr);
	group->AddChild(grid, nullptr);
	group->AddChild(Spacer(), nullptr);
	return group;
}

QVControl* PensPage()
{
	QVControl* page = Page(0);
	page->SetLabel(Text(5, "Pens"), false);
	// The count is worked out here, where kTextPens is still an array. Inside PenGroup the rows
	// are a plain pointer, and the same division would no longer give the number of rows.
	page->AddChild(PenGroup(6, "Text", kTextPens, sizeof(kTextPens) / sizeof(kTextPens[0])),
		nullptr);
	page->AddChild(PenGroup(13, "System", kSystemPens,
		sizeof(kSystemPens) / sizeof(kSystemPens[0])), nullptr);
	return page;
}

QVControl* BackgroundsPage()
{
	QVControl* page = Page(1, 2);
	page->AddChild(Spacer(), nullptr);
	page->AddChild(Spacer(), nullptr);
	for (const EditorRow& row : kBackgroundRows) {
		page->AddChild(Label(row.id, row.text, true), nullptr);
		// The colour field and the picture path are wrapped in a group of their own so that
		// together they take one cell beside the label. Added to the page directly, they would
		// make three children per row in a two-column grid.
		QVControl* editors = Group(0);
		editors->AddChild(ColorEditor(row.index), nullptr);
		QVPopFile* file = new QVPopFile(nullptr, 0);
		_backgrounds[row.index] = file;
		editors->AddChild(file, nullptr);
		page->AddChild(editors, nullptr);
	}
	page->AddChild(Spacer(), nullptr);
	page->AddChild(Spacer(), nullptr);
	return page;
}

QVControl* FontsPage(BHandler* target)
{
	QVControl* page = Page(1, 2);
	page->AddChild(Spacer(), nullptr);
	page->AddChild(Spacer(), nullptr);
	for (const EditorRow& row : kFontRows) {
		page->AddChild(Label(row.id, row.text, true), nullptr);
		QVPopFont* font = new QVPopFont(nullptr, 0);
		// Wide enough to read a font's description beside its button.
		font->TextGadget()->SetUserMinSize(QVPoint<int32>(200, 0));
		// A picked size is brought into the settings' sizes at once.
		font->SetMessage(kFontMessage);
		font->SetTarget(target, nullptr);
		_fonts[row.index] = font;
		page->AddChild(font, nullptr);
	}
	// One spacer under the labels puts the button in the column of the font fields.
	page->AddChild(Spacer(), nullptr);
	page->AddChild(Button(52, "Default fonts", kDefaultFontsMessage, target), nullptr);
	page->AddChild(Spacer(), nullptr);
	page->AddChild(Spacer(), nullptr);
	return page;
}

// The rows of the language list: "english" first, then every entry of the
// catalogs folder in the folder's order, whatever its kind.
void FillLanguages(QVListView* list)
{
	// Added before the folder is opened, so the list has a row for the default language even when
	// the catalogs folder is missing or unreadable.
	list->AddItem(new QVStringItem("english"), -1, true);
	BDirectory folder(kCatalogsFolder);
	if (folder.InitCheck() != B_OK)
		return;
	folder.Rewind();
	BEntry entry;
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		// An entry whose name cannot be had is skipped, and the listing goes on with the next one.
		if (entry.GetName(name) != B_OK)
			continue;
		// Keeps an "english" entry of the folder from giving a second row. The comparison is
		// exact, so an entry named "English" would still be listed.
		if (std::strcmp(name, "english") != 0)
			list->AddItem(new QVStringItem(name), -1, true);
	}
}

// The limits passed in are the constants that the settings reader clamps to as well, so a delay
// read from the file lies within its box. A MOUSEHOLDTIME of 60000, for example, reaches the box
// as 50000.
QVSpinBox* Delay(float minimum, float maximum, float step)
{
	QVSpinBox* spin = new QVSpinBox(nullptr, 0);
	spin->SetMinValue(minimum);
	spin->SetMaxValue(maximum);
	spin->SetStep(step);
	return spin;
}

QVControl* OptionsPage(BHandler* target)
{
	QVControl* page = Page(1);

	QVTitleGroup* language = new QVTitleGroup(nullptr, 0);
	language->SetOrientation(1);
	language->SetLabel(Text(38, "Language"), false);
	_llist = new QVListView(nullptr, 0);
	BMessage selection(kLanguageMessage);
	_llist->SetSelectionMessage(&selection);
	_llist->SetListMode(0);
	_llist->HideColumnBar(true, true);
	_llist->HideHideButton(true, true);
	_llist->SetTarget(target, nullptr);
	FillLanguages(_llist);
	language->AddChild(_llist, nullptr);
	QVControl* note = Group(0);
	note->AddChild(Spacer(), nullptr);
	note->AddChild(Label(39, "Note: You have to restart your program(s) after a change", false),
		nullptr);
	note->AddChild(Spacer(), nullptr);
	language->AddChild(note, nullptr);
	page->AddChild(language, nullptr);

	QVTitleGroup* advanced = new QVTitleGroup(nullptr, 0);
	advanced->SetOrientation(0);
	advanced->SetLabel(Text(40, "Advanced"), false);
	// Twelve children in two columns, six rows. The single spacer before the check box places it
	// under the wait time's spin box, and the two after it leave an empty row before the mouse
	// hold time.
	QVControl* grid = Group(1, 2);
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Label(41, "Bubblehelp wait time", false), nullptr);
	_bubbletime = Delay(kBubbleTimeMin, kBubbleTimeMax, kBubbleTimeStep);
	grid->AddChild(_bubbletime, nullptr);
	grid->AddChild(Spacer(), nullptr);
	_bubblehelp = new QVCheckBox(nullptr, 0);
	_bubblehelp->SetLabel(Text(42, "Use Bubblehelp"), false);
	grid->AddChild(_bubblehelp, nullptr);
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Label(43, "Mouse hold time", false), nullptr);
	_mousetime = Delay(kMouseTimeMin, kMouseTimeMax, kMouseTimeStep);
	grid->AddChild(_mousetime, nullptr);
	grid->AddChild(Spacer(), nullptr);
	grid->AddChild(Spacer(), nullptr);
	advanced->AddChild(Spacer(), nullptr);
	advanced->AddChild(grid, nullptr);
	advanced->AddChild(Spacer(), nullptr);
	page->AddChild(advanced, nullptr);

	QVTitleGroup* look = new QVTitleGroup(nullptr, 0);
	look->SetOrientation(0);
	look->SetLabel(Text(50, "Look"), false);
	QVControl* lookGrid = Group(1, 3);
	for (int i = 0; i < 3; i++)
		lookGrid->AddChild(Spacer(), nullptr);
	_beos_size = new QVCheckBox(nullptr, 0);
	_beos_size->SetLabel(Text(49, "BeOS conform"), false);
	lookGrid->AddChild(_beos_size, nullptr);
	_look = new QVCycle(nullptr, 0);
	// These labels do not go through Text() because they are also the stored values: EditorValues
	// copies the chosen label into the record, and the reader accepts a LOOK word only if it
	// equals one of kLookLabels. A translated label would be saved but not recognised when read
	// back.
	for (const char* label : kLookLabels)
		_look->AddLabel(label);
	lookGrid->AddChild(_look, nullptr);
	lookGrid->AddChild(Spacer(), nullptr);
	lookGrid->AddChild(Button(51, "Reset colors", kResetColorsMessage, target), nullptr);
	for (int i = 0; i < 3; i++)
		lookGrid->AddChild(Spacer(), nullptr);
	look->AddChild(Spacer(), nullptr);
	look->AddChild(lookGrid, nullptr);
	look->AddChild(Spacer(), nullptr);
	page->AddChild(look, nullptr);

	page->SetLabel(Text(44, "Options"), false);
	return page;
}

}  // namespace

// Fills the editor registry while it builds the pages, so it must run before EditorValues or
// ShowValues, which use the option gadgets without a null test. The registry holds one window's
// gadgets: a second call would point it at the new window's editors.
ConfigWindowParts BuildConfigWindow(BHandler* target, bool show)
{
	ConfigWindowParts parts;
	_language = "english";

	QVControl* root = Group(1);
	root->SetBorder(QVRect<int32>(4, 4, 4, 4));
	parts.root = root;

	QVControl* settings = new QVControl("settings", 0);
	settings->SetOrientation(0);
	QVControl* column = Group(1);
	QVPicture* picture = new QVPicture(nullptr, 0);
	picture->SetBitmap((AppFiles::DataFolder() + "/" + kPictureName).c_str());
	column->AddChild(picture, nullptr);
	TQListView* pages = new TQListView(nullptr, 0);
	pages->SetListMode(0);
	pages->HideColumnBar(true, true);
	pages->HideHideButton(true, true);
	// The rows are in the same order as the four pages added to the "MainTab" area below; keep the
	// two in step when a page is added or moved.
	static const struct { uint32 id; const char* text; } kPageRows[] = {
		{45, "Pens"}, {46, "Backgrounds"}, {47, "Fonts"}, {48, "Options"}};
	for (const auto& row : kPageRows)
		pages->AddItem(new TQListView::TQListItem(Text(row.id, row.text)), -1, true);
	pages->SetName("TQListView");
	pages->SetWeight(QVPoint<int32>(30, 100));
	column->AddChild(pages, nullptr);
	settings->AddChild(column, nullptr);
	parts.pagelist = pages;

	QVControl* area = new QVControl("MainTab", 0);
	area->SetForceMode(2);
	settings->AddChild(area, nullptr);
	ch_pen = PensPage();
	ch_background = BackgroundsPage();
	ch_font = FontsPage(target);
	ch_dimen = OptionsPage(target);
	area->AddChild(ch_pen, nullptr);
	area->AddChild(ch_background, nullptr);
	area->AddChild(ch_font, nullptr);
	area->AddChild(ch_dimen, nullptr);
	// The window opens on the Pens page. The other three are hidden but stay in the tree with
	// their editors registered, so values are read from and put into all four pages whichever one
	// is visible.
	ch_background->Hide(true);
	ch_font->Hide(true);
	ch_dimen->Hide(true);

	root->AddChild(settings, nullptr);
	root->AddChild(new QVSeparator(nullptr, 0), nullptr);
	QVControl* buttons = Group(0);
	buttons->AddChild(Button(3, "Revert", kRevertMessage, target), nullptr);
	buttons->AddChild(Spacer(), nullptr);
	buttons->AddChild(Spacer(), nullptr);
	buttons->AddChild(Button(2, "Apply", kApplyMessage, target), nullptr);
	_okButton = Button(1, "OK", kOkMessage, target);
	buttons->AddChild(_okButton, nullptr);
	root->AddChild(buttons, nullptr);

	QVContainer* container = new QVContainer(kContainerFrame, "view");
	container->SetContent(root);
	_okButton->MakeDefault(true);
	parts.container = container;

	TQWindow* window = new TQWindow(kWindowFrame, Text(4, "Tessaline Config"));
	window->AddChild(container, nullptr);
	parts.window = window;
	// Without `show` the window is complete and its editors can be used, but it is not put on the
	// screen.
	if (show)
		window->Show();
	return parts;
}

// Position i of the result is row i of the list, which ShowValues relies on when it selects by
// index. Before the window is built the result is empty.
std::vector<std::string> LanguageRows()
{
	std::vector<std::string> rows;
	if (_llist == nullptr)
		return rows;
	for (int32 i = 0; i < _llist->CountItems(); i++) {
		QVStringItem* item = dynamic_cast<QVStringItem*>(_llist->ItemAt(i));
		// A row that is not a string item, or has no text, becomes an empty string instead of
		// being left out, since dropping it would shift the index of every row after it.
		rows.push_back(item != nullptr && item->String() != nullptr ? item->String() : "");
	}
	return rows;
}

// Starts from a record filled with the defaults and overwrites what the editors hold, so a pen or
// font without an editor keeps its default value.
SettingsValues EditorValues()
{
	SettingsValues values;
	char label[256] = "";
	// If the current selection has no label to give, the look stays at the record's default, the
	// first of kLookLabels.
	if (_look->GetLabel(_look->CurrentSelection(), label))
		values.look = label;
	values.beosConform = _beos_size->Value();
	values.language = _language;
	values.bubbleHelp = _bubblehelp->Value();
	values.bubbleTime = _bubbletime->Value();
	values.mouseTime = _mousetime->Value();
	// The bound is the size of the record's colour array, not that of _colors, which is declared
	// with the toolkit's own colour count.
	for (int32 pen = 0; pen < kEditedPens; pen++) {
		if (_colors[pen] != nullptr)
			values.colors[pen] = _colors[pen]->Color();
	}
	for (int32 pen = 0; pen < kBackgroundPens; pen++) {
		// A missing field and a field without text both end up as an empty path, for which
		// FormatSettings writes no picture line.
		const char* path = _backgrounds[pen] != nullptr ? _backgrounds[pen]->Text() : nullptr;
		values.backgrounds[pen] = path != nullptr ? path : "";
	}
	for (int32 i = 0; i < kFonts; i++) {
		if (_fonts[i] == nullptr)
			continue;
		const BFont* font = _fonts[i]->Value();
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		values.fonts[i].present = true;
		values.fonts[i].family = family;
		values.fonts[i].style = style;
		values.fonts[i].size = tessaline_detail::SettingsFontSize(font->Size());
	}
	return values;
}

void ShowValues(const SettingsValues& values)
{
	for (int32 pen = 0; pen < kBackgroundPens; pen++) {
		if (_backgrounds[pen] != nullptr)
			_backgrounds[pen]->SetText(values.backgrounds[pen].c_str(), false);
	}
	for (int32 pen = 0; pen < kEditedPens; pen++) {
		if (_colors[pen] != nullptr)
			_colors[pen]->SetColor(values.colors[pen], false, false);
	}
	_bubblehelp->SetValue(values.bubbleHelp);
	_beos_size->SetValue(values.beosConform);
	_bubbletime->SetValue(values.bubbleTime);
	_mousetime->SetValue(values.mouseTime);
	_look->SetCurrentSelection(values.look.c_str());
	for (int32 i = 0; i < kFonts; i++) {
		// A font the record marks as not present leaves its field showing what it had.
		if (_fonts[i] == nullptr || !values.fonts[i].present)
			continue;
		// A family or style the platform does not know leaves the plain
		// font's; the size is taken in any case.
		BFont font(*be_plain_font);
		font.SetFamilyAndStyle(values.fonts[i].family.c_str(), values.fonts[i].style.c_str());
		font.SetSize(values.fonts[i].size);
		_fonts[i]->SetValue(&font, false);
	}
	const std::vector<std::string> rows = LanguageRows();
	// A language that is not in the list changes nothing: the selected row and _language both stay
	// as they were.
	for (size_t row = 0; row < rows.size(); row++) {
		if (rows[row] == values.language) {
			_llist->Select(int32(row), true);
			// Set here directly, so that an EditorValues call right after this one returns the new
			// language without depending on the list's selection message.
			_language = rows[row];
		}
	}
}

}  // namespace tessaline_config
