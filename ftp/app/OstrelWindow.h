// The FTP client's main window: the connection form with its saved forms and
// mirror list, the firewall and display settings, the settings manager and
// the save panel of Quick-Launch files; it starts the sessions.
#ifndef DROVI_OSTREL_WINDOW_H
#define DROVI_OSTREL_WINDOW_H

#include <mutex>
#include <string>
#include <vector>

#include "Alert.h"
#include "OS.h"
#include "Window.h"

class BBorder;
class BButton;
class BCheckBox;
class BFile;
class BFilePanel;
class BList;
class BListView;
class BMenuBar;
class BMenuField;
class BPopUpMenu;
class BTextControl;
class BTextControlPassword;
class ConfigManager;
class MyTextView;
class TTabView;
struct Record_tag;

// Every field a session start needs, copied under the form window's lock so
// that the start thread never reads a control.
struct FormSnapshot {
	std::string host, user, password, localDir, hostDir, port;
	bool useFirewall = false;
	std::string fwHost, fwUser, fwPassword, fwPort, fwCommand;
	std::string familyName, styleName;
	int fontSize = 0;
	int32 portBase = 0;
	int32 passive = 0;
};

class OstrelWindow : public BWindow {
public:
	enum {
		kConnect = 1,
		kConnectSelected = 2,
		kEmptyHost = 4,
		kEmptyUser = 5,
		kEmptyPassword = 6,
		kLoad = 10,
		kSaveAsAsk = 12,
		kSaveAs = 13,
		kClear = 14,
		kAnonymous = 15,
		kRenameAsk = 18,
		kRename = 19,
		kPick = 20,
		kLoadFirst = 22,
		kSave = 23,
		kDelete = 24,
		kMirrorAsk = 25,
		kMirrorAdd = 26,
		kMirrorDelete = 27,
		kPassive = 28,
		kMainServer = 29,
		kMirrorUse = 30,
		kFirewall = 33,
		kFont = 35,
		kQuickLaunchPanel = 40
	};
	// Where the settings live, and the limit of every stored text field.
	static const char* const kSettingsFolder;
	static const char* const kSettingsPath;
	static const int32 kFieldBytes = 100;

	explicit OstrelWindow(BRect frame);
	~OstrelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void LoadInit(const char* name);
	void GenerateGlobal();
	void FontSelected(bool fromMenu);
	void ClearFields();
	void GUICheck();

	// Saved forms and mirrors.
	Record_tag* AddEntry(const char* name);
	void EraseMirrorMenu();
	char* WhichIsSelected(BListView* list);
	BList* DuplicateBListItem(BList* list);

	// Session start.
	static int32 StartingFTP(void* data);
	char* BuildFireWallCommand();
	FormSnapshot Snapshot();

	// Quick-Launch files; both run on the application thread.
	void RefsReceived(BMessage* message);
	void ArgvReceived(int32 argc, char** argv);

	static char* Duplicate(const char* text);

	// Sets one of the first page's fields; the caller holds the lock.
	void SetFormFields(const char* host, const char* user, const char* password,
		const char* localDir, const char* hostDir, const char* port);

	// What the application and the tests look at (lock the window first).
	BTextControl* HostField() const { return hostField; }
	BTextControl* UserField() const { return userField; }
	BTextControlPassword* PasswordField() const { return passwordField; }
	BTextControl* LocalDirField() const { return localDirField; }
	BTextControl* HostDirField() const { return hostDirField; }
	BTextControl* PortField() const { return portField; }
	BCheckBox* PassiveBox() const { return passiveBox; }
	BCheckBox* FirewallBox() const { return firewallBox; }
	BTextControl* FirewallHostField() const { return fwHostField; }
	BTextControl* FirewallUserField() const { return fwUserField; }
	BTextControlPassword* FirewallPasswordField() const { return fwPasswordField; }
	BTextControl* FirewallPortField() const { return fwPortField; }
	BTextControl* FirewallCommandField() const { return fwCommandField; }
	BTextControl* FontSizeField() const { return fontSizeField; }
	BPopUpMenu* FontMenu() const { return fontMenu; }
	BPopUpMenu* MirrorMenu() const { return mirrorMenu; }
	BButton* MainServerButton() const { return mainServerButton; }
	BListView* FormList() const { return formList; }
	BListView* PreviewList() const { return previewList; }
	MyTextView* CommentView() const { return commentView; }
	BBorder* ConnectBox() const { return connectBox; }
	TTabView* Tabs() const { return tabs; }
	ConfigManager* Config() const { return config; }
	BFilePanel* SavePanel() const { return savePanel; }
	const char* CurrentForm() const { return currentForm; }
	const char* MainServer() const { return mainServer; }
	int32 PortBase() const { return portBase; }
	int32 PassiveMode() const { return passiveMode; }
	const char* FamilyName() const { return familyName; }
	const char* StyleName() const { return styleName; }
	// Waits for every start thread spawned so far.
	void WaitForStarts();

	static const char* Banner();

private:
	void BuildMenus(BRect bounds);
	void BuildConnectionPage(BView* page);
	void BuildFirewallPage(BView* page);
	void BuildDisplayPage(BView* page);
	void FillFontMenu();
	void Load();
	void Connect(BMessage* message);
	void WriteQuickLaunch(BMessage* message);
	void ShowSavePanel();
	void Alert(const char* text, alert_type type = B_INFO_ALERT);
	int32 Ask(const char* text, const char* first, const char* second, bool byLabel = false);
	int32 FindFormRow(const char* name);
	void ReplaceRecord(const char* name);
	void SetConnectLabel(const char* label);

	// Forms and mirrors (OstrelWindow_Forms.cpp).
	void Pick();
	void LoadFirst();
	void SaveSelected();
	void SaveAs(BMessage* message);
	void RenameAsk();
	void Rename(BMessage* message);
	void DeleteSelected();
	void MirrorAdd(BMessage* message);
	void MirrorUse(BMessage* message);
	void MirrorMain();
	void MirrorDelete();
	void AppendMirror(const char* name, int32 index);

	ConfigManager* config;
	BFilePanel* savePanel;
	char currentForm[512];
	char mainServer[512];
	int32 portBase;
	int32 passiveMode;
	char* familyName;
	char* styleName;
	bool fontChanged;
	thread_id startThread;
	std::mutex startLock;
	std::vector<thread_id> startThreads;

	BMenuBar* menuBar;
	TTabView* tabs;
	BBorder* connectBox;
	BTextControl* hostField;
	BTextControl* userField;
	BTextControlPassword* passwordField;
	BButton* mainServerButton;
	BPopUpMenu* mirrorMenu;
	BTextControl* localDirField;
	BTextControl* hostDirField;
	BTextControl* portField;
	BCheckBox* passiveBox;
	MyTextView* commentView;
	BListView* formList;
	BCheckBox* firewallBox;
	BTextControl* fwHostField;
	BTextControl* fwUserField;
	BTextControlPassword* fwPasswordField;
	BTextControl* fwPortField;
	BTextControl* fwCommandField;
	BTextControl* fontSizeField;
	BPopUpMenu* fontMenu;
	BListView* previewList;
};

#endif
