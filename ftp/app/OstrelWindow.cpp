// The connection-form window: construction, its message codes, filling the
// fields from the settings, building the global options back, the font
// preview, and Quick-Launch files.
#include "OstrelWindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "Application.h"
#include "BBorder.h"
#include "Button.h"
#include "CheckBox.h"
#include "ConfigManager.h"
#include "Entry.h"
#include "EntryStringItem.h"
#include "FilePanel.h"
#include "Font.h"
#include "List.h"
#include "ListView.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "OstrelApplication.h"
#include "Message.h"
#include "MyTextView.h"
#include "PasswordControl.h"
#include "Path.h"
#include "PathMapping.h"
#include "PopUpMenu.h"
#include "QuickLaunch.h"
#include "SafeFile.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TTabView.h"
#include "ShownPath.h"
#include "TextControl.h"
#include "TextView.h"

const char* const OstrelWindow::kSettingsFolder = "/boot/home/config/settings/Vandoral/Drovi/";
// The file sits inside kSettingsFolder, which the constructor creates first, so a change to one
// path must be made to the other as well.
const char* const OstrelWindow::kSettingsPath =
	"/boot/home/config/settings/Vandoral/Drovi/Drovi_settings_data";

namespace {

// Shared by the three pages and the firewall help text, so that the text view blends into its
// page.
const rgb_color kPageColor = {230, 230, 230, 255};

// The height of a one-line field or menu field at the plain font: its text
// with room for the frame around it.
float FieldHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// Rounding up keeps a fractional font height from being clipped: 9.3 + 2.4 + 0.5 gives 12.2,
	// so the text takes 13 and the field is 23 high.
	return std::ceil(height.ascent + height.descent + height.leading) + 10;
}

// The parent view owns the new field; the returned pointer is borrowed. Without a message the
// field reports nothing when edited, so its text has to be read when needed. The divider of 60
// lines up the entries below each other, and a caller with a wider label sets its own afterwards.
BTextControl* AddField(BView* parent, BRect frame, const char* name, const char* label,
	const char* text, BMessage* message = nullptr)
{
	BTextControl* field = new BTextControl(frame, name, label, text, message);
	field->SetDivider(60);
	// Every stored text fits the settings file.
	field->TextView()->SetMaxBytes(OstrelWindow::kFieldBytes);
	parent->AddChild(field);
	return field;
}

// No target is set, so the button's message goes to the window it is attached to and arrives in
// MessageReceived. The button owns the message.
BButton* AddButton(BView* parent, BRect frame, const char* name, const char* label, uint32 code)
{
	BButton* button = new BButton(frame, name, label, new BMessage(code));
	parent->AddChild(button);
	return button;
}

// Splits a font item's label "family / style".
bool SplitFontLabel(const char* label, std::string* family, std::string* style)
{
	// Relies on the " / " that FillFontMenu puts between the names. In "Swis721 BT / Roman" the
	// slash is at index 11, so the family is the first 10 characters and the style starts two
	// after the slash.
	const char* slash = label != nullptr ? strchr(label, '/') : nullptr;
	// A slash at the very start would make the family length -1, so it is refused along with a
	// label that has no slash.
	if (slash == nullptr || slash == label)
		return false;
	*family = std::string(label, static_cast<size_t>(slash - label - 1));
	*style = strlen(slash) >= 2 ? std::string(slash + 2) : std::string();
	return true;
}

}  // namespace

const char* OstrelWindow::Banner()
{
	return "Drovi 1.0";
}

// The font names kept by this window come from here and are released with delete[].
char* OstrelWindow::Duplicate(const char* text)
{
	return DroviDuplicate(text);
}

// Builds the views first, then the configuration, then starts the window thread. The flag
// fontChanged starts out true so that the first load applies the stored font to the preview.
OstrelWindow::OstrelWindow(BRect frame)
	: BWindow(frame, Banner(), B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  config(nullptr), savePanel(nullptr), portBase(5000), passiveMode(0), familyName(nullptr),
	  styleName(nullptr), fontChanged(true), startThread(-1)
{
	// Held until the Unlock at the end: once Run has started the window's thread, no message may
	// be handled before the greeting and the preview list are in place.
	Lock();
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// Centres the window: on a screen 1023 wide by Width(), a frame 440 wide starts at 291.5.
	MoveTo((screen.Width() - frame.Width()) / 2, (screen.Height() - frame.Height()) / 2);

	BMessenger self(this);
	// Given no message of its own, the panel sends B_SAVE_REQUESTED to this window, where
	// WriteQuickLaunch takes it. It is not modal and hides after use, so one panel serves every
	// save.
	savePanel = new BFilePanel(B_SAVE_PANEL, &self, nullptr, 0, false, nullptr, nullptr, false,
		true);

	BRect bounds = Bounds();
	BuildMenus(bounds);
	BRect tabFrame = bounds;
	// The menu bar built just above covers rows 0 to 19, so the tabs begin right below it.
	tabFrame.top = 20;
	tabs = new TTabView(tabFrame, "maintab", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(tabs);
	BRect pageFrame = tabs->Bounds();
	pageFrame.top += 20;
	const char* names[] = {"Establishing a connection", "Firewall settings", "Display settings"};
	BView* pages[3];
	for (int i = 0; i < 3; i++) {
		pages[i] = new BView(pageFrame, names[i], B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		pages[i]->SetViewColor(kPageColor);
	}
	BuildConnectionPage(pages[0]);
	BuildFirewallPage(pages[1]);
	BuildDisplayPage(pages[2]);
	for (BView* page : pages)
		tabs->AddChild(page);
	// The connection page is the one shown at the start.
	pages[1]->Hide();
	pages[2]->Hide();
	// There is no main server to go back to yet. The button exists only after BuildConnectionPage
	// has run.
	mainServerButton->SetEnabled(false);

	// An empty string in either buffer means "none": no current form, no remembered main server.
	memset(currentForm, 0, sizeof(currentForm));
	memset(mainServer, 0, sizeof(mainServer));
	// Comes before the ConfigManager, whose file lives in this folder.
	safe_file::MakePrivateFolder(kSettingsFolder);
	config = new ConfigManager(kSettingsPath);

	Run();
	std::string greeting = std::string("Welcome to ") + Banner();
	commentView->SetText(greeting.c_str());
	commentView->CheckAll();
	previewList->MakeEmpty();
	struct Sample {
		const char* name;
		int32 type;
	};
	// The samples cover folder, file and link, so the preview shows how each kind looks in the
	// chosen font.
	for (Sample sample : {Sample{"Folder1", EntryStringItem::kFolder},
			 Sample{"PlainFile1", EntryStringItem::kFile}, Sample{"Folder2", EntryStringItem::kFolder},
			 Sample{"Link1", EntryStringItem::kLink}, Sample{"PlainFile2", EntryStringItem::kFile}}) {
		EntryStringItem* item = new EntryStringItem(sample.name);
		item->SetType(sample.type);
		previewList->AddItem(item);
	}
	GUICheck();
	// Posted, not called, so the settings are read in the window's own thread after this
	// constructor has released the lock, and the creator does not wait for the file.
	PostMessage(kLoad);
	Unlock();
}

OstrelWindow::~OstrelWindow()
{
	// Has to come before anything is freed, while config, the panel and the lists are still there.
	WaitForStarts();
	delete config;
	config = nullptr;
	printf("fin delete config\n");
	delete savePanel;
	// A list view does not delete its items, so they are freed here, while the views still exist.
	// Going from the end keeps the remaining indexes valid.
	for (int32 i = formList->CountItems() - 1; i >= 0; i--)
		delete formList->RemoveItem(i);
	for (int32 i = previewList->CountItems() - 1; i >= 0; i--)
		delete previewList->RemoveItem(i);
	delete[] familyName;
	delete[] styleName;
	printf("fin delete minimain\n");
	// Pushes the two lines out before the application is told to quit.
	fflush(stdout);
	if (be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
}

// The menus come from a table: a new command needs one row here and a case in MessageReceived. A
// key of 0 means no shortcut; the same letter may serve twice if the modifiers differ, as 'S' does
// for "Save form" and "Save form as...".
void OstrelWindow::BuildMenus(BRect bounds)
{
	menuBar = new BMenuBar(BRect(0, 0, bounds.right, 19), "menu_principal");
	struct Item {
		const char* label;
		uint32 code;
		char key;
		uint32 modifiers;
		bool toApplication;
	};
	struct Menu {
		const char* title;
		std::vector<Item> items;  // a null label is a separator
	};
	const Menu menus[] = {
		{"Drovi", {{"Save form as a Quick-Launch file...", kQuickLaunchPanel, 0, 0, false},
					  {nullptr, 0, 0, 0, false}, {"Quit Drovi", B_QUIT_REQUESTED, 'Q', 0, false}}},
		{"Configuration", {{"Save form", kSave, 'S', 0, false},
							  {"Save form as...", kSaveAsAsk, 'S', B_CONTROL_KEY, false},
							  {"Delete form", kDelete, 'D', 0, false}, {"Reload form", kPick, 'R', 0, false},
							  {"Rename form", kRenameAsk, 'R', B_CONTROL_KEY, false}}},
		{"Miscellaneous", {{"Erase fields", kClear, 'K', 0, false},
							  {"Anonymous login", kAnonymous, 'L', 0, false}}},
		{"Help", {{"On-line help...", 'help', 'H', 0, true}, {nullptr, 0, 0, 0, false},
					 {"About Drovi", B_ABOUT_REQUESTED, 0, 0, true}}},
	};
	for (const Menu& menu : menus) {
		BMenu* submenu = new BMenu(menu.title);
		for (const Item& item : menu.items) {
			if (item.label == nullptr) {
				submenu->AddSeparatorItem();
				continue;
			}
			BMenuItem* menuItem = new BMenuItem(item.label, new BMessage(item.code), item.key,
				item.modifiers);
			// Help and the about box belong to the application. The other items keep the default
			// target, this window, so "Quit Drovi" passes through QuitRequested below.
			if (item.toApplication)
				menuItem->SetTarget(be_app);
			submenu->AddItem(menuItem);
		}
		menuBar->AddItem(submenu);
	}
	AddChild(menuBar);
}

void OstrelWindow::BuildConnectionPage(BView* page)
{
	float width = page->Bounds().Width();
	connectBox = new BBorder(page, BRect(10, 10, 300, 95), "connect", B_FOLLOW_NONE, " Connect to ");
	BView* box = connectBox->ContentView();
	hostField = AddField(box, BRect(5, 3, 207, 23), "serveur", "Host name:", "");
	mainServerButton = AddButton(box, BRect(210, 0, 280, 20), "recover", "Main server",
		kMainServer);
	userField = AddField(box, BRect(5, 25, 280, 45), "login", "User name:", "");
	// The divider of 60 matches the one AddField sets, which keeps this entry in line with the
	// fields above it.
	passwordField = new BTextControlPassword(BRect(5, 45, 280, 65), "password", "Password:", "",
		60, B_FOLLOW_LEFT | B_FOLLOW_TOP);
	box->AddChild(passwordField);

	BBorder* mirrors = new BBorder(page, BRect(310, 10, width - 5, 95), "mirrors", B_FOLLOW_NONE,
		" Mirror manager");
	box = mirrors->ContentView();
	float w = box->Bounds().Width();
	AddButton(box, BRect(5, 0, w - 5, 25), "Add", "Add a mirror...", kMirrorAsk);
	AddButton(box, BRect(5, 25, w - 5, 50), "Del", "Delete selected", kMirrorDelete);
	// Radio mode marks one mirror at a time; the last argument keeps the title "Mirror list"
	// instead of showing the marked item.
	mirrorMenu = new BPopUpMenu("Mirror list", true, false);
	BMenuField* mirrorField = new BMenuField(BRect(7, 52, w - 15, 52 + FieldHeight()),
		"menumirror", "", mirrorMenu);
	mirrorField->SetDivider(0);
	box->AddChild(mirrorField);
	// The box grows to hold the field at any font.
	const float below = mirrorField->Frame().bottom + 4 - box->Bounds().bottom;
	if (below > 0)
		mirrors->ResizeBy(0, below);

	BBorder* dirs = new BBorder(page, BRect(10, 100, 300, 160), "dirs", B_FOLLOW_NONE,
		" Initial directory offset ");
	localDirField = AddField(dirs->ContentView(), BRect(5, 3, 280, 23), "localdirectory",
		"Client:", "");
	hostDirField = AddField(dirs->ContentView(), BRect(5, 23, 280, 43), "remotedirectory",
		"Server:", "");

	BBorder* extra = new BBorder(page, BRect(10, 165, 300, 205), "extra", B_FOLLOW_NONE,
		" Extra FTP parameters ");
	portField = AddField(extra->ContentView(), BRect(5, 3, 110, 23), "port", "FTP port:", "21");
	passiveBox = new BCheckBox(BRect(140, 3, 300, 25), "passive", "Passive connection",
		new BMessage(kPassive));
	extra->ContentView()->AddChild(passiveBox);

	BBorder* comments = new BBorder(page, BRect(10, 210, 300, 300), "comments", B_FOLLOW_NONE,
		" Comments ");
	BRect inner = comments->ContentView()->Bounds().InsetByCopy(5, 5);
	// The scroll view adds its bar outside the text view, so the width of the bar is taken off
	// first.
	inner.right -= B_V_SCROLL_BAR_WIDTH;
	// A text rectangle is in the text view's own coordinates, hence the move to the origin; the
	// inset of 2 leaves a margin.
	BRect textRect = inner.OffsetToCopy(0, 0).InsetByCopy(2, 2);
	commentView = new MyTextView(inner, "commenter", textRect);
	commentView->SetMaxBytes(kFieldBytes);
	comments->ContentView()->AddChild(
		new BScrollView("scroll", commentView, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));

	BBorder* commands = new BBorder(page, BRect(10, 305, 185, 400), "commands", B_FOLLOW_NONE,
		" Configuration commands ");
	box = commands->ContentView();
	AddButton(box, BRect(5, 0, 80, 25), "Save", "Save", kSave);
	AddButton(box, BRect(5, 25, 80, 50), "SaveAs", "Save As...", kSaveAsAsk);
	AddButton(box, BRect(5, 50, 80, 75), "Rename", "Rename...", kRenameAsk);
	AddButton(box, BRect(85, 0, 160, 25), "Delete", "Delete", kDelete);
	AddButton(box, BRect(85, 25, 160, 50), "Reload", "Reload", kPick);

	BBorder* misc = new BBorder(page, BRect(190, 305, 300, 400), "misc", B_FOLLOW_NONE,
		" Miscellaneous ");
	box = misc->ContentView();
	AddButton(box, BRect(5, 0, 100, 25), "errall", "Erase fields", kClear);
	AddButton(box, BRect(5, 25, 100, 50), "anonym", "Anonymous", kAnonymous);

	formList = new BListView(BRect(310, 105, width - 19, 400), "listsection",
		B_SINGLE_SELECTION_LIST);
	formList->SetHighColor(150, 0, 0);
	// Selecting a form sends the same code as the Reload button and menu item, so all three share
	// Pick. A double click or Enter sends kConnectSelected instead.
	formList->SetSelectionMessage(new BMessage(kPick));
	formList->SetInvocationMessage(new BMessage(kConnectSelected));
	page->AddChild(new BScrollView("scrollsection", formList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0,
		false, true));

	float bottom = page->Bounds().bottom;
	// Enter in the form connects.
	AddButton(page, BRect(100, bottom - 35, width - 100, bottom - 10), "Start", "Connect",
		kConnect)->MakeDefault(true);
}

void OstrelWindow::BuildFirewallPage(BView* page)
{
	float width = page->Bounds().Width();
	firewallBox = new BCheckBox(BRect(10, 10, 100, 30), "usefirewall", "Use Firewall",
		new BMessage(kFirewall));
	page->AddChild(firewallBox);
	BBorder* params = new BBorder(page, BRect(10, 35, width - 5, 135), "fparams", B_FOLLOW_NONE,
		" Firewall parameters ");
	BView* box = params->ContentView();
	fwHostField = AddField(box, BRect(5, 0, 280, 20), "fserveur", "Host name:", "");
	fwUserField = AddField(box, BRect(5, 20, 280, 40), "flogin", "User name:", "");
	fwPasswordField = new BTextControlPassword(BRect(5, 40, 280, 60), "fpassword", "Password:",
		"", 60, B_FOLLOW_LEFT | B_FOLLOW_TOP);
	box->AddChild(fwPasswordField);
	fwPortField = AddField(box, BRect(5, 60, 110, 80), "fport", "Port:", "21");
	BRect helpFrame(300, 5, 430, 85);
	// The text rectangle starts at the view's own origin, while helpFrame is placed in the box.
	BTextView* help = new BTextView(helpFrame, "Explication", helpFrame.OffsetToCopy(0, 0),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	help->SetViewColor(kPageColor);
	help->SetText("If a parameter (user name or password) is not required to send a command to "
				  "the firewall, leave it blank.");
	help->MakeEditable(false);
	box->AddChild(help);

	BBorder* command = new BBorder(page, BRect(10, 140, width - 5, 180), "fcommand",
		B_FOLLOW_NONE, " Firewall command (%h=FTPHost,%u=FTPUser,%p=FTPPass,%o=FTPPort,%%='%') ");
	// By the legend in the border's title, user "joe", host "server" and port 21 turn this default
	// into "USER joe@server:21". LoadInit replaces it when the settings hold a global record.
	fwCommandField = AddField(command->ContentView(), BRect(5, 3, 280, 23), "firewallstring",
		"Command:", "USER %u@%h:%o");
}

void OstrelWindow::BuildDisplayPage(BView* page)
{
	float width = page->Bounds().Width();
	BBorder* fonts = new BBorder(page, BRect(10, 10, width - 5, 150), "fonts", B_FOLLOW_NONE,
		" Font selection (for control window) ");
	BView* box = fonts->ContentView();
	// The fields are as tall as the font needs and their labels as wide.
	const float fieldBottom = 5 + FieldHeight();
	const float sizeLabel = std::ceil(be_plain_font->StringWidth("Font size:")) + 6;
	// The width is the measured label plus 45 for the digits. Changing the size sends kFont, the
	// same code as choosing a font in the menu.
	fontSizeField = AddField(box, BRect(5, 5, 5 + sizeLabel + 45, fieldBottom), "FontSize",
		"Font size:", "11", new BMessage(kFont));
	fontSizeField->SetDivider(sizeLabel);
	// Unlike the mirror list, this menu shows the marked item as its label, so the title is seen
	// only while no font is marked.
	fontMenu = new BPopUpMenu("No font selected", true, true);
	FillFontMenu();
	const float left = fontSizeField->Frame().right + 15;
	BMenuField* fontField = new BMenuField(BRect(left, 5, box->Bounds().right - 5, fieldBottom),
		"menufont", "Font name:", fontMenu);
	fontField->SetDivider(std::ceil(be_plain_font->StringWidth("Font name:")) + 6);
	box->AddChild(fontField);
	// Starts below the fields at whatever height the font gave them, and leaves 19 at the right
	// for the scroll bar.
	BRect listFrame(5, fieldBottom + 8, box->Bounds().Width() - 19, box->Bounds().bottom - 5);
	previewList = new BListView(listFrame, "listefich1", B_MULTIPLE_SELECTION_LIST);
	box->AddChild(new BScrollView("scroll font", previewList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0,
		false, true));
}

// Lists each family's styles as separate items, with a separator between families. Separators
// carry no usable label, so code that walks this menu must check the label before splitting it.
void OstrelWindow::FillFontMenu()
{
	int32 families = count_font_families();
	for (int32 i = 0; i < families; i++) {
		font_family family;
		if (get_font_family(i, &family) != B_OK)
			continue;
		if (i > 0)
			fontMenu->AddSeparatorItem();
		int32 styles = count_font_styles(family);
		for (int32 j = 0; j < styles; j++) {
			font_style style;
			if (get_font_style(family, j, &style) != B_OK)
				continue;
			// SplitFontLabel takes this text apart again; the separator must stay the same in both
			// places.
			std::string label = std::string(family) + " / " + style;
			fontMenu->AddItem(new BMenuItem(label.c_str(), new BMessage(kFont)));
		}
	}
}

// Go waits for the answer, which holds up the calling thread, and the alert then deletes itself.
void OstrelWindow::Alert(const char* text, alert_type type)
{
	(new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, type))->Go();
}

// Returns the index of the chosen button: 0 for `first`, 1 for `second`. A question that Escape
// may decline needs "No" as its second label, spelled exactly so.
int32 OstrelWindow::Ask(const char* text, const char* first, const char* second, bool byLabel)
{
	BAlert* alert = new BAlert("", text, first, second, nullptr,
		byLabel ? B_WIDTH_FROM_LABEL : B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// "No" leaves things as they are: Escape answers it.
	if (strcmp(second, "No") == 0)
		alert->SetShortcut(1, B_ESCAPE);
	return alert->Go();
}

void OstrelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kConnect:
			Connect(message);
			break;
		case kConnectSelected:
			// Enter or a double click can arrive with nothing selected. The request is posted so
			// that it lines up behind a kPick already queued by the selection.
			if (formList->CurrentSelection() >= 0)
				PostMessage(kConnect);
			break;
		case kEmptyHost:
			hostField->SetText("");
			break;
		case kEmptyUser:
			userField->SetText("");
			break;
		case kEmptyPassword:
			passwordField->SetText("");
			break;
		case kLoad:
			Load();
			break;
		// The request and the answer share one method, which gets the message itself and so can
		// tell them apart. Adding a mirror works the same way.
		case kSaveAsAsk:
		case kSaveAs:
			SaveAs(message);
			break;
		case kClear:
			ClearFields();
			break;
		case kAnonymous:
			if (be_app != nullptr)
				be_app->PostMessage(5);
			break;
		case kRenameAsk:
			RenameAsk();
			break;
		case kRename:
			Rename(message);
			break;
		case kPick:
			Pick();
			break;
		case kLoadFirst:
			LoadFirst();
			break;
		case kSave:
			SaveSelected();
			break;
		case kDelete:
			DeleteSelected();
			break;
		case kMirrorAsk:
		case kMirrorAdd:
			MirrorAdd(message);
			break;
		case kMirrorDelete:
			MirrorDelete();
			break;
		case kPassive:
			// Flips the mode without reading the box, so the two must agree beforehand. SetValue
			// sends no message, so code that sets the box itself must set passiveMode too, as
			// LoadInit and ClearFields do.
			passiveMode = passiveMode == 0 ? 1 : 0;
			break;
		case kMainServer:
			MirrorMain();
			break;
		case kMirrorUse:
			MirrorUse(message);
			break;
		case kFirewall:
			GUICheck();
			break;
		case kFont:
			// Set first, since FontSelected leaves the preview alone while the flag is clear.
			// GenerateGlobal follows last so that the record gets the new names.
			fontChanged = true;
			FontSelected(true);
			GenerateGlobal();
			break;
		case kQuickLaunchPanel:
			ShowSavePanel();
			break;
		case B_SAVE_REQUESTED:
			WriteQuickLaunch(message);
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

bool OstrelWindow::QuitRequested()
{
	// Closing the form ends the program.
	if (!OstrelApplication::MayQuit())
		return false;
	// Edits to the firewall texts send no message, so the record is rebuilt from the fields right
	// before saving. When MayQuit refuses, neither step runs and the window stays open.
	GenerateGlobal();
	config->SaveConfig();
	return true;
}

// Fills the list of forms from the settings file, then the fields through LoadInit, then the
// preview. If the file cannot be loaded, the list stays empty and the fields keep what they had.
void OstrelWindow::Load()
{
	for (int32 i = formList->CountItems() - 1; i >= 0; i--)
		delete formList->RemoveItem(i);
	if (!config->LoadConfig())
		return;
	BList* names = config->GetListName();
	BList* items = DuplicateBListItem(names);
	for (int32 i = 0; i < items->CountItems(); i++)
		formList->AddItem(static_cast<BListItem*>(items->ItemAt(i)));
	// The names and their list belong to the caller. Of `items` only the container is deleted,
	// because formList now holds the items themselves.
	for (int32 i = 0; i < names->CountItems(); i++)
		delete[] static_cast<char*>(names->ItemAt(i));
	delete names;
	delete items;
	LoadInit(nullptr);
	// Uses the names LoadInit has just stored, not the menu's mark.
	FontSelected(false);
}

// Works in two independent halves: the named form's record fills the connection page, then the
// global record fills the firewall and font settings. A missing form still lets the second half
// run.
void OstrelWindow::LoadInit(const char* name)
{
	Record_tag* record = config->GetRecord(name);
	if (record != nullptr) {
		// The null port leaves the port field alone here; it is set further down, where a record
		// without a port empties it.
		SetFormFields(record->host, record->user, record->password, record->localDir,
			record->remoteDir, nullptr);
		// Read back from the field, so a record without a host gives an empty string and not a
		// null pointer. The button goes off because the field already shows the main server.
		snprintf(mainServer, sizeof(mainServer), "%s", hostField->Text());
		mainServerButton->SetEnabled(false);
		// Box and mode change together. With a stored 1 and a current 0, the clear box is ticked
		// and the mode becomes 1.
		if (record->passive != passiveMode) {
			if (passiveBox->Value() != 0) {
				passiveBox->SetValue(0);
				passiveMode = 0;
			} else {
				passiveBox->SetValue(1);
				passiveMode = 1;
			}
		}
		portField->SetText(record->port != nullptr ? record->port : "");
		commentView->SetText(record->comments != nullptr ? record->comments : "");
		commentView->CheckAll();
		// The old mirrors must go first, as the new ones are numbered from 0.
		EraseMirrorMenu();
		for (size_t i = 0; i < record->mirrors.size(); i++)
			AppendMirror(record->mirrors[i].c_str(), static_cast<int32>(i));
	}

	GRecord_tag* global = config->GetGlobalRecord();
	delete[] familyName;
	delete[] styleName;
	// Without a global record the preview gets default names and a size, and the firewall fields
	// stay as they were built.
	if (global == nullptr) {
		familyName = Duplicate("Zurich");
		styleName = Duplicate("Bold");
		fontSizeField->SetText("12");
		return;
	}
	familyName = Duplicate(global->fontFamily);
	styleName = Duplicate(global->fontStyle);
	char size[16];
	snprintf(size, sizeof(size), "%d", global->fontSize);
	fontSizeField->SetText(size);
	firewallBox->SetValue(global->useFirewall);
	fwHostField->SetText(global->fwHost != nullptr ? global->fwHost : "");
	fwUserField->SetText(global->fwUser != nullptr ? global->fwUser : "");
	fwPasswordField->SetText(global->fwPassword != nullptr ? global->fwPassword : "");
	fwPortField->SetText(global->fwPort != nullptr ? global->fwPort : "");
	fwCommandField->SetText(global->fwCommand != nullptr ? global->fwCommand : "");
	// Marks the stored font if the menu has it; a font that is not installed leaves the marks as
	// they are. Marking sends no kFont.
	for (int32 i = 0; i < fontMenu->CountItems(); i++) {
		BMenuItem* item = fontMenu->ItemAt(i);
		std::string family, style;
		if (item->Label() == nullptr || item->Label()[0] == '\0'
			|| !SplitFontLabel(item->Label(), &family, &style))
			continue;
		if (family == familyName && style == styleName)
			item->SetMarked(true);
	}
	// Setting the box from code sends no kFirewall message, so the fields are enabled or disabled
	// here.
	GUICheck();
}

// A null text empties its field, except for the port, where null means "leave it as it is".
void OstrelWindow::SetFormFields(const char* host, const char* user, const char* password,
	const char* localDir, const char* hostDir, const char* port)
{
	auto text = [](const char* value) { return value != nullptr ? value : ""; };
	hostField->SetText(text(host));
	userField->SetText(text(user));
	passwordField->SetText(text(password));
	// The local folder shows where it is on the disk, the home as "~".
	localDirField->SetText(ShownPath(text(localDir)).c_str());
	hostDirField->SetText(text(hostDir));
	if (port != nullptr)
		portField->SetText(port);
}

// Collects the global options from the fields into a new record. The fallback font applies while
// no names are stored, as after a settings file that failed to load.
void OstrelWindow::GenerateGlobal()
{
	GRecord_tag* global = new GRecord_tag;
	if (familyName == nullptr || styleName == nullptr) {
		global->fontFamily = Duplicate("Swis721 BT");
		global->fontStyle = Duplicate("Roman");
		global->fontSize = 11;
	} else {
		global->fontFamily = Duplicate(familyName);
		global->fontStyle = Duplicate(styleName);
		// The size is kept in one byte, so 12 stays 12 and 300 becomes 44. Text that does not
		// start with a number gives 0.
		global->fontSize = static_cast<uint8>(atoi(fontSizeField->Text()) & 0xFF);
	}
	global->useFirewall = firewallBox->Value() != 0 ? 1 : 0;
	global->fwHost = Duplicate(fwHostField->Text());
	global->fwUser = Duplicate(fwUserField->Text());
	global->fwPassword = Duplicate(fwPasswordField->Text());
	global->fwPort = Duplicate(fwPortField->Text());
	global->fwCommand = Duplicate(fwCommandField->Text());
	global->extra = Duplicate("");
	// The record is handed to config and not freed here.
	config->SetGlobalRecord(global);
}

// With fromMenu the marked item first replaces the stored names; otherwise the stored ones are
// used. The old names are freed only after the label has split, so a menu without a mark leaves
// them intact.
void OstrelWindow::FontSelected(bool fromMenu)
{
	if (fromMenu) {
		BMenuItem* item = fontMenu->FindMarked();
		std::string family, style;
		if (item == nullptr || item->Label() == nullptr || item->Label()[0] == '\0'
			|| !SplitFontLabel(item->Label(), &family, &style))
			return;
		delete[] familyName;
		delete[] styleName;
		familyName = Duplicate(family.c_str());
		styleName = Duplicate(style.c_str());
	}
	if (familyName == nullptr || styleName == nullptr || !fontChanged)
		return;
	// Zeroed arrays of 64 with at most 63 characters copied keep the names terminated, however
	// long the source is.
	font_family family = {};
	font_style style = {};
	strncpy(family, familyName, 63);
	strncpy(style, styleName, 63);
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetSize(static_cast<float>(atoi(fontSizeField->Text())));
	previewList->SetFont(&font, B_FONT_ALL);
	// Each item measures itself again with the new font, or the rows would keep their old height.
	// The redraw comes after that.
	for (int32 i = 0; i < previewList->CountItems(); i++)
		previewList->ItemAt(i)->Update(previewList, &font);
	previewList->Invalidate();
	fontChanged = false;
}

void OstrelWindow::SetConnectLabel(const char* label)
{
	connectBox->SetLabel(label);
	connectBox->Invalidate();
}

void OstrelWindow::ClearFields()
{
	for (BTextControl* field : {hostField, userField, localDirField, hostDirField})
		field->SetText("");
	// Set apart from the loop because the password field has a type of its own.
	passwordField->SetText("");
	commentView->SetText("");
	passiveBox->SetValue(0);
	passiveMode = 0;
	EraseMirrorMenu();
	// The form name, the box label and the list selection are reset together, so that none of them
	// still points to the form shown before.
	currentForm[0] = '\0';
	SetConnectLabel(" Connect to ");
	mainServer[0] = '\0';
	formList->DeselectAll();
}

// Makes the firewall fields follow the check box. Disabled fields keep their text, and
// GenerateGlobal still stores it.
void OstrelWindow::GUICheck()
{
	bool on = firewallBox->Value() != 0;
	for (BTextControl* field : {fwHostField, fwUserField, fwPortField, fwCommandField})
		field->SetEnabled(on);
	fwPasswordField->SetEnabled(on);
}

void OstrelWindow::ShowSavePanel()
{
	BWindow* panelWindow = savePanel->Window();
	// The panel's window runs in its own thread, so it is locked while the panel is shown and
	// named. A failed lock means it is gone and nothing is done.
	if (panelWindow != nullptr && !panelWindow->Lock())
		return;
	savePanel->Show();
	savePanel->SetSaveText(currentForm[0] != '\0' ? currentForm : "NewConnection");
	if (panelWindow != nullptr)
		panelWindow->Unlock();
}

// Answers the save panel. A name that is empty or contains a slash is ignored, so the file lands
// directly in the chosen folder.
void OstrelWindow::WriteQuickLaunch(BMessage* message)
{
	entry_ref directory;
	const char* name = nullptr;
	if (message->FindRef("directory", &directory) != B_OK
		|| message->FindString("name", &name) != B_OK || name == nullptr || name[0] == '\0'
		|| strchr(name, '/') != nullptr)
		return;
	BPath folder(&directory);
	if (folder.InitCheck() != B_OK)
		return;
	std::string path = std::string(folder.Path()) + "/" + name;
	// The order host, user, password, local folder, server folder, port is the one RefsReceived
	// reads back by index. The local folder is turned from its shown form, with "~" for the home,
	// into a path again.
	if (!quick_launch::WriteFile(path, {hostField->Text(), userField->Text(),
			 passwordField->Text(), PathFromShown(localDirField->Text()), hostDirField->Text(),
			 portField->Text()}))
		Alert("The Quick-Launch file could not be written.", B_WARNING_ALERT);
}

// Handles each file by itself: an unreadable one is skipped silently, a badly formed one raises an
// alert, and the loop goes on with the next.
void OstrelWindow::RefsReceived(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		std::string bytes;
		if (path.InitCheck() != B_OK || !safe_file::ReadAll(path.Path(), &bytes))
			continue;
		std::vector<std::string> fields;
		if (!quick_launch::Decode(bytes, &fields)) {
			Alert("Bad Quick-Launch file format.");
			continue;
		}
		// The caller may be in another thread, so the fields are touched under the lock. If
		// locking fails, the connect request is still posted.
		if (Lock()) {
			SetFormFields(fields[0].c_str(), fields[1].c_str(), fields[2].c_str(),
				fields[3].c_str(), fields[4].c_str(), fields[5].c_str());
			Unlock();
		}
		// The file's own values travel with its connect request, so that two
		// files read at once each start their own session.
		BMessage connect(kConnect);
		// The names stand in the order of the decoded fields, and the array must have at least
		// kFieldCount entries.
		const char* names[] = {"host", "user", "password", "localdir", "hostdir", "port"};
		for (int f = 0; f < quick_launch::kFieldCount; f++)
			connect.AddString(names[f], fields[static_cast<size_t>(f)].c_str());
		// Posting copies the message, so the local one may go out of scope.
		PostMessage(&connect);
	}
}

// Turns command-line paths into entry references and hands them to RefsReceived as if the files
// had been opened. The first argument is the program itself, so a count of 1 leaves nothing to do.
void OstrelWindow::ArgvReceived(int32 argc, char** argv)
{
	if (argc <= 1)
		return;
	BMessage refs(B_REFS_RECEIVED);
	for (int32 i = 1; i < argc; i++) {
		// A path given on the command line names a real file: one inside the
		// platform's root is reached by its virtual path, one elsewhere
		// through a mount of its folder. Anything else is taken as virtual.
		std::string path = argv[i];
		// Gives null for a path that does not exist on the real disk; otherwise the string is
		// allocated and has to be freed.
		char* real = realpath(argv[i], nullptr);
		if (real != nullptr) {
			std::string realPath = real;
			free(real);
			std::string inside;
			size_t slash = realPath.rfind('/');
			if (PathMapping::ToVirtual(realPath, &inside)) {
				path = inside;
			} else if (slash != std::string::npos) {
				// For argument 2, "/srv/forms/a", the folder "/srv/forms" is mounted at
				// "/boot/var/drovi/arguments/2" and the path becomes that plus "/a". The index
				// gives each argument its own mount point, so files from different folders do not
				// collide.
				std::string mount = "/boot/var/drovi/arguments/" + std::to_string(i);
				// A file directly under the root has its slash at 0, which would leave an empty
				// folder name, so "/" is given instead.
				PathMapping::Mount(mount, slash == 0 ? "/" : realPath.substr(0, slash));
				path = mount + realPath.substr(slash);
			}
		}
		BEntry entry(path.c_str(), false);
		entry_ref ref;
		// Arguments that lead to no entry are dropped, and the rest still go through.
		if (entry.InitCheck() == B_OK && entry.GetRef(&ref) == B_OK)
			refs.AddRef("refs", &ref);
	}
	RefsReceived(&refs);
}
