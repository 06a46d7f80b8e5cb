// The connection-form window on a scratch settings root: first start,
// loading forms and the global record, saving, saving under a new name,
// renaming, deleting and reloading forms, mirrors with the "//" refusal and
// the main-server question answered by script, the firewall fields, the
// connect checks and Quick-Launch files.
#include <gtest/gtest.h>

#include <cmath>

#include "AlertScript.h"
#include "BBorder.h"
#include "Button.h"
#include "CheckBox.h"
#include "ConfigManager.h"
#include "Entry.h"
#include "Font.h"
#include "ListItem.h"
#include "ListView.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "MyTextView.h"
#include "OstrelWindow.h"
#include "PasswordControl.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "PopUpMenu.h"
#include "QuickLaunch.h"
#include "SafeFile.h"
#include "TestSupport.h"
#include "TextControl.h"

namespace {

class FormWindowTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		PathMapping::SetRootForTesting(fRoot.Path().c_str());
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
		PlatformTest::TearDown();
		PathMapping::SetRootForTesting(nullptr);
	}

	// Opens the window as the application does; its settings are loaded.
	void Open()
	{
		fWindow = new OstrelWindow(BRect(40, 40, 500, 520));
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	// Writes a settings file holding `records` (and the global record when
	// `global` is set) before the window opens.
	void Store(const std::vector<std::vector<std::string>>& records, bool global)
	{
		ASSERT_TRUE(safe_file::MakePrivateFolder(OstrelWindow::kSettingsFolder));
		ConfigManager config(OstrelWindow::kSettingsPath);
		for (const std::vector<std::string>& fields : records) {
			Record_tag* record = new Record_tag;
			record->name = DroviDuplicate(fields[0].c_str());
			record->host = DroviDuplicate(fields[1].c_str());
			record->user = DroviDuplicate("joe");
			record->password = DroviDuplicate("pw");
			record->port = DroviDuplicate("2121");
			record->passive = 1;
			record->comments = DroviDuplicate("notes");
			record->localDir = DroviDuplicate("/boot/home/work");
			for (size_t i = 2; i < fields.size(); i++)
				record->mirrors.push_back(fields[i]);
			config.AddRecord(record, -1);
		}
		if (global) {
			GRecord_tag* record = new GRecord_tag;
			record->fontFamily = DroviDuplicate("DejaVu Sans");
			record->fontStyle = DroviDuplicate("Book");
			record->fontSize = 14;
			record->useFirewall = 1;
			record->fwHost = DroviDuplicate("gate");
			record->fwPort = DroviDuplicate("8021");
			record->fwCommand = DroviDuplicate("SITE %h");
			config.SetGlobalRecord(record);
		}
		ASSERT_TRUE(config.SaveConfig());
	}

	// Posts a message and waits until the window has handled it.
	void Post(BMessage message)
	{
		fWindow->PostMessage(&message);
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	void Post(uint32 code) { Post(BMessage(code)); }

	void Prompt(uint32 code, const char* text, const char* extra = nullptr)
	{
		BMessage message(code);
		message.AddString("prompt", text);
		if (extra != nullptr)
			message.AddString("opt", extra);
		Post(message);
	}

	void SelectForm(int32 row)
	{
		ASSERT_TRUE(fWindow->Lock());
		fWindow->FormList()->Select(row);
		fWindow->Unlock();
		ASSERT_TRUE(SyncLooper(fWindow));
	}

	std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		fWindow->Lock();
		for (int32 i = 0; i < fWindow->FormList()->CountItems(); i++)
			rows.push_back(static_cast<BStringItem*>(fWindow->FormList()->ItemAt(i))->Text());
		fWindow->Unlock();
		return rows;
	}

	// The names of the forms in the settings file, in file order.
	std::vector<std::string> StoredNames()
	{
		ConfigManager config(OstrelWindow::kSettingsPath);
		std::vector<std::string> names;
		if (config.LoadConfig()) {
			for (int32 i = 0; i < config.CountRecords(); i++)
				names.push_back(config.RecordAt(i)->name);
		}
		return names;
	}

	std::string StoredHost(const char* name) { return Stored(name, &Record_tag::host); }

	std::string Stored(const char* name, char* Record_tag::*field)
	{
		ConfigManager config(OstrelWindow::kSettingsPath);
		config.LoadConfig();
		Record_tag* record = config.GetRecord(name);
		return record != nullptr && record->*field != nullptr ? record->*field : "<none>";
	}

	std::string Text(BTextControl* field)
	{
		fWindow->Lock();
		std::string text = field->Text();
		fWindow->Unlock();
		return text;
	}

	TempDir fRoot{"drovi-form"};
	OstrelWindow* fWindow = nullptr;
};

TEST_F(FormWindowTest, FirstStartShowsDefaultsAndQuitWritesTheDefaultFont)
{
	Open();
	EXPECT_TRUE(Rows().empty());
	EXPECT_EQ("21", Text(fWindow->PortField()));
	EXPECT_EQ("21", Text(fWindow->FirewallPortField()));
	EXPECT_EQ("USER %u@%h:%o", Text(fWindow->FirewallCommandField()));
	EXPECT_EQ("11", Text(fWindow->FontSizeField()));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(nullptr, fWindow->FontMenu()->FindMarked());
	EXPECT_FALSE(fWindow->FirewallHostField()->IsEnabled());
	EXPECT_FALSE(fWindow->MainServerButton()->IsEnabled());
	EXPECT_STREQ("Drovi 1.0", fWindow->Title());
	EXPECT_TRUE(fWindow->QuitRequested());
	fWindow->Unlock();

	ConfigManager config(OstrelWindow::kSettingsPath);
	ASSERT_TRUE(config.LoadConfig());
	ASSERT_NE(nullptr, config.GetGlobalRecord());
	EXPECT_STREQ("Swis721 BT", config.GetGlobalRecord()->fontFamily);
	EXPECT_STREQ("Roman", config.GetGlobalRecord()->fontStyle);
	EXPECT_EQ(11, config.GetGlobalRecord()->fontSize);
}

// The mirror list and the Display page's fields hold their texts at the
// default font: as tall as the font's lines, inside their boxes, their labels
// as wide as the words ("Mirror list", "Font size" and "No font selected"
// were cut in fields 15 pixels high).
TEST_F(FormWindowTest, FieldsAreSizedFromTheFont)
{
	Open();
	ASSERT_TRUE(fWindow->Lock());
	font_height height;
	be_plain_font->GetHeight(&height);
	const float text = std::ceil(height.ascent + height.descent);
	for (const char* name : {"menumirror", "menufont", "FontSize"}) {
		SCOPED_TRACE(name);
		BView* view = fWindow->FindView(name);
		ASSERT_NE(nullptr, view);
		EXPECT_GE(view->Frame().Height(), text + 6);
		EXPECT_LE(view->Frame().bottom, view->Parent()->Bounds().bottom);
	}
	auto* size = static_cast<BTextControl*>(fWindow->FindView("FontSize"));
	EXPECT_GE(size->Divider(), be_plain_font->StringWidth("Font size:"));
	auto* font = static_cast<BMenuField*>(fWindow->FindView("menufont"));
	EXPECT_GE(font->Divider(), be_plain_font->StringWidth("Font name:"));
	EXPECT_GE(font->Bounds().Width() - font->Divider(), be_plain_font->StringWidth("No font selected"));
	fWindow->Unlock();
}

TEST_F(FormWindowTest, LoadingFillsTheFormsTheGlobalOptionsAndAPickedForm)
{
	Store({{"office", "files.example.org", "m1", "m2"}, {"home", "home.example"}}, true);
	Open();
	EXPECT_EQ((std::vector<std::string>{"office", "home"}), Rows());
	EXPECT_EQ("14", Text(fWindow->FontSizeField()));
	EXPECT_EQ("gate", Text(fWindow->FirewallHostField()));
	EXPECT_EQ("SITE %h", Text(fWindow->FirewallCommandField()));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fWindow->FirewallHostField()->IsEnabled());
	EXPECT_EQ(1, fWindow->FirewallBox()->Value());
	EXPECT_STREQ("DejaVu Sans", fWindow->FamilyName());
	fWindow->Unlock();

	SelectForm(0);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ("files.example.org", fWindow->HostField()->Text());
	EXPECT_STREQ("joe", fWindow->UserField()->Text());
	EXPECT_STREQ("pw", fWindow->PasswordField()->Text());
	EXPECT_STREQ("2121", fWindow->PortField()->Text());
	// The local folder shows where it is on the disk.
	EXPECT_STREQ("~/work", fWindow->LocalDirField()->Text());
	EXPECT_EQ(1, fWindow->PassiveMode());
	EXPECT_EQ(1, fWindow->PassiveBox()->Value());
	EXPECT_STREQ("notes", fWindow->CommentView()->Text());
	EXPECT_STREQ(" Connect to office ", fWindow->ConnectBox()->Label());
	EXPECT_STREQ("office", fWindow->CurrentForm());
	EXPECT_STREQ("files.example.org", fWindow->MainServer());
	ASSERT_EQ(2, fWindow->MirrorMenu()->CountItems());
	EXPECT_STREQ("m2", fWindow->MirrorMenu()->ItemAt(1)->Label());
	EXPECT_EQ('1', fWindow->MirrorMenu()->ItemAt(1)->Shortcut());
	fWindow->Unlock();

	// Picking the same passive state again leaves the box alone; a reload
	// lists every form once.
	SelectForm(1);
	EXPECT_EQ(1, fWindow->PassiveMode());
	Post(OstrelWindow::kLoad);
	EXPECT_EQ((std::vector<std::string>{"office", "home"}), Rows());

	// "Erase fields" keeps the port.
	Post(OstrelWindow::kClear);
	EXPECT_EQ("", Text(fWindow->HostField()));
	EXPECT_EQ("2121", Text(fWindow->PortField()));
	EXPECT_STREQ("", fWindow->CurrentForm());
}

TEST_F(FormWindowTest, FormsWithoutGlobalRecordTakeTheBoldDefaultFont)
{
	Store({{"office", "h"}}, false);
	Open();
	EXPECT_EQ("12", Text(fWindow->FontSizeField()));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ("Zurich", fWindow->FamilyName());
	EXPECT_STREQ("Bold", fWindow->StyleName());
	fWindow->Unlock();
}

TEST_F(FormWindowTest, SaveSaveAsRenameDeleteAndReload)
{
	Store({{"a", "a.example"}, {"b", "b.example"}, {"c", "c.example"}, {"d", "d.example"},
			  {"e", "e.example"}},
		false);
	Open();
	AlertScript alerts;

	// "Save" with no form picked asks for a name; the new form goes last.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->HostField()->SetText("new.example");
	fWindow->UserField()->SetText("ann");
	fWindow->Unlock();
	Post(OstrelWindow::kSave);
	Prompt(OstrelWindow::kSaveAs, "f");
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), Rows());
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), StoredNames());
	EXPECT_EQ("new.example", StoredHost("f"));

	// Replacing an existing name keeps its place, after the question.
	alerts.Expect("This name already exist.", 1);
	Prompt(OstrelWindow::kSaveAs, "b");
	EXPECT_EQ("b.example", StoredHost("b"));
	alerts.Expect("This name already exist.", 0);
	Prompt(OstrelWindow::kSaveAs, "b");
	EXPECT_EQ("new.example", StoredHost("b"));
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), StoredNames());

	// "Save" over the picked form keeps its position.
	SelectForm(3);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->HostField()->SetText("changed.example");
	fWindow->Unlock();
	Post(OstrelWindow::kSave);
	EXPECT_EQ("changed.example", StoredHost("d"));
	// The local folder, shown as "~/work", is stored as it was.
	EXPECT_EQ("/boot/home/work", Stored("d", &Record_tag::localDir));
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), StoredNames());

	// Renaming the third form keeps it third in the list but stores it last.
	alerts.Expect("The new name is already in use.");
	Prompt(OstrelWindow::kRename, "a", "c");
	Prompt(OstrelWindow::kRename, "cc", "c");
	EXPECT_EQ((std::vector<std::string>{"a", "b", "cc", "d", "e", "f"}), Rows());
	EXPECT_EQ((std::vector<std::string>{"a", "b", "d", "e", "f", "cc"}), StoredNames());
	Post(OstrelWindow::kLoad);
	EXPECT_EQ((std::vector<std::string>{"a", "b", "d", "e", "f", "cc"}), Rows());

	// Deleting asks first.
	SelectForm(0);
	alerts.Expect("Do you want to delete this entry ?", 1);
	Post(OstrelWindow::kDelete);
	EXPECT_EQ(6u, Rows().size());
	SelectForm(0);
	alerts.Expect("Do you want to delete this entry ?", 0);
	Post(OstrelWindow::kDelete);
	EXPECT_EQ((std::vector<std::string>{"b", "d", "e", "f", "cc"}), Rows());
	EXPECT_EQ((std::vector<std::string>{"b", "d", "e", "f", "cc"}), StoredNames());

	// Without a selection, rename and delete do nothing.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->FormList()->DeselectAll();
	fWindow->Unlock();
	ASSERT_TRUE(SyncLooper(fWindow));
	Post(OstrelWindow::kDelete);
	Post(OstrelWindow::kRenameAsk);
	EXPECT_EQ(5u, Rows().size());
}

TEST_F(FormWindowTest, MirrorsAndTheMainServerQuestion)
{
	Store({{"office", "main.example", "m1.example"}}, false);
	Open();
	AlertScript alerts;
	SelectForm(0);

	// A name with "//" is refused.
	alerts.Expect("Invalide mirror name");
	Prompt(OstrelWindow::kMirrorAdd, "ftp://m2.example");
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(1, fWindow->MirrorMenu()->CountItems());
	fWindow->Unlock();

	// A plain name is added and the form saved at once.
	Prompt(OstrelWindow::kMirrorAdd, "m2.example");
	ASSERT_TRUE(SyncLooper(fWindow));
	{
		ConfigManager config(OstrelWindow::kSettingsPath);
		ASSERT_TRUE(config.LoadConfig());
		EXPECT_EQ((std::vector<std::string>{"m1.example", "m2.example"}),
			config.GetRecord("office")->mirrors);
	}

	// Using a mirror, then going back to the main server.
	BMessage use(OstrelWindow::kMirrorUse);
	use.AddString("namemirror", "m1.example");
	Post(use);
	EXPECT_EQ("m1.example", Text(fWindow->HostField()));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fWindow->MainServerButton()->IsEnabled());
	fWindow->Unlock();
	Post(OstrelWindow::kMainServer);
	EXPECT_EQ("main.example", Text(fWindow->HostField()));

	// Saving while a mirror is in use asks which host is the main server:
	// the second button keeps the main server, the first stores the mirror.
	Post(use);
	alerts.Expect("A mirror site is currently active:\n<m1.example>", 1);
	Post(OstrelWindow::kSave);
	EXPECT_EQ("main.example", StoredHost("office"));
	alerts.Expect("Wich one do you want as main server ?", 0);
	Post(OstrelWindow::kSave);
	EXPECT_EQ("m1.example", StoredHost("office"));

	// "Delete selected" without a marked mirror only puts the main server
	// back.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->HostField()->SetText("elsewhere");
	fWindow->Unlock();
	Post(OstrelWindow::kMirrorDelete);
	EXPECT_EQ("main.example", Text(fWindow->HostField()));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(2, fWindow->MirrorMenu()->CountItems());
	fWindow->Unlock();
}

TEST_F(FormWindowTest, ConnectChecksAndFirewallCommand)
{
	Open();
	AlertScript alerts;
	alerts.Expect("Please enter a Host name.");
	Post(OstrelWindow::kConnect);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->HostField()->SetText("files/pub");
	fWindow->Unlock();
	alerts.Expect("Please enter a Username.");
	Post(OstrelWindow::kConnect);
	EXPECT_EQ(5000, fWindow->PortBase());

	ASSERT_TRUE(fWindow->Lock());
	fWindow->UserField()->SetText("joe");
	char* command = fWindow->BuildFireWallCommand();
	EXPECT_STREQ("USER joe@files/pub:21", command);
	delete[] command;
	FormSnapshot form = fWindow->Snapshot();
	EXPECT_EQ("files/pub", form.host);
	EXPECT_EQ("21", form.port);
	fWindow->Unlock();

	// "Use Firewall" enables the five firewall fields.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->FirewallBox()->SetValue(1);
	fWindow->Unlock();
	Post(OstrelWindow::kFirewall);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fWindow->FirewallCommandField()->IsEnabled());
	EXPECT_TRUE(fWindow->FirewallPasswordField()->IsEnabled());
	fWindow->Unlock();
}

TEST_F(FormWindowTest, StoredFieldsAreLimitedAtEntry)
{
	Open();
	std::string longText(150, 'x');
	ASSERT_TRUE(fWindow->Lock());
	fWindow->HostField()->SetText(longText.c_str());
	EXPECT_EQ(100u, strlen(fWindow->HostField()->Text()));
	fWindow->CommentView()->SetText(longText.c_str());
	EXPECT_EQ(100, fWindow->CommentView()->TextLength());
	fWindow->Unlock();
}

TEST_F(FormWindowTest, QuickLaunchFilesWrittenFromTheFormAndBadOnesRefused)
{
	Open();
	ASSERT_TRUE(safe_file::MakePrivateFolder("/boot/home/sites"));
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetFormFields("files/pub", "joe", "", "", "", "21");
	fWindow->Unlock();
	entry_ref folder;
	ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/sites", &folder));
	BMessage save(B_SAVE_REQUESTED);
	save.AddRef("directory", &folder);
	save.AddString("name", "files.ql");
	Post(save);
	std::string bytes;
	ASSERT_TRUE(safe_file::ReadAll("/boot/home/sites/files.ql", &bytes));
	EXPECT_EQ(quick_launch::Encode({"files/pub", "joe", "", "", "", "21"}), bytes);
	EXPECT_EQ(66u, bytes.size());

	// A file of another format gives the alert and no connect request.
	ASSERT_TRUE(safe_file::Replace("/boot/home/sites/bad.ql", "not a quick-launch file"));
	entry_ref bad;
	ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/sites/bad.ql", &bad));
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &bad);
	AlertScript alerts;
	alerts.Expect("Bad Quick-Launch file format.");
	fWindow->RefsReceived(&refs);
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_EQ(5000, fWindow->PortBase());
}

}  // namespace
