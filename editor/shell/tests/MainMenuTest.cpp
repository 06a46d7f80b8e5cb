// The document window's main menu as a whole: every item's label, command,
// shortcut, target, message fields and state, dumped as text and compared
// with the menu's written description in tests/data/main-menu.txt. The
// submenus whose items depend on the installed add-ons and image handlers,
// or on the open documents, show only their own row there.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EventInjector.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVAppDocumentWindow.h"
#include "QVCycle.h"
#include "QVDocumentView.h"
#include "ShellFixture.h"

namespace {

// Submenus listed without their items.
const char* const kElided[] = {"Export", "Apply Filter", "Filter", "Documents"};

std::string
code_text(uint32 what)
{
	char bytes[4] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what)};
	for (char byte : bytes) {
		if (!isprint(static_cast<unsigned char>(byte)))
			return std::to_string(what);
	}
	return "'" + std::string(bytes, 4) + "'";
}

std::string
key_text(const BMenuItem* item)
{
	uint32 modifiers = 0;
	char key = item->Shortcut(&modifiers);
	if (key == 0)
		return "-";
	std::string text = "Cmd+";
	if (modifiers & B_SHIFT_KEY)
		text += "Shift+";
	if (modifiers & B_OPTION_KEY)
		text += "Option+";
	return text + char(toupper(static_cast<unsigned char>(key)));
}

class MainMenuTest : public ShellTest {
protected:
	void SetUp() override
	{
		unsetenv("EXPORTWIZARD");
		ShellTest::SetUp();
		ASSERT_TRUE(WaitForCondition([] { return CountDocuments() == 1; }));
		fDocument = DocumentAt(0);
		ASSERT_NE(nullptr, fDocument);
		fWindow = dynamic_cast<QVAppDocumentWindow*>(fDocument->ViewerAt(0));
		ASSERT_NE(nullptr, fWindow);
	}

	std::string TargetText(const BMenuItem* item) const
	{
		BHandler* target = item->Target();
		if (target == nullptr)
			return "-";
		if (target == static_cast<BHandler*>(Dispatcher()))
			return "dispatcher";
		if (target == be_app)
			return "application";
		if (target == fWindow)
			return "window (set)";
		if (target == fWindow->DocumentView())
			return "view";
		return "other";
	}

	// The message's fields by name, pointers named by what they point to.
	std::string FieldsText(const BMessage* message) const
	{
		if (message == nullptr)
			return "-";
		std::vector<std::string> fields;
		char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		for (int32 i = 0; message->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
			std::string field = name;
			if (type == B_POINTER_TYPE) {
				void* pointer = nullptr;
				message->FindPointer(name, &pointer);
				if (field == "document" && pointer != fDocument)
					field += "=?";
				else if (field == "documentwindow"
						&& pointer != static_cast<QVDocumentWindow*>(fWindow))
					field += "=?";
			} else if (type == B_BOOL_TYPE) {
				bool value = false;
				message->FindBool(name, &value);
				field += value ? "=true" : "=false";
			} else if (type == B_INT32_TYPE) {
				int32 value = 0;
				message->FindInt32(name, &value);
				field += "=" + std::to_string(value);
			} else {
				field += "=(type " + code_text(type) + ")";
			}
			fields.push_back(field);
		}
		if (fields.empty())
			return "-";
		std::sort(fields.begin(), fields.end());
		std::string text;
		for (const std::string& field : fields)
			text += (text.empty() ? "" : ", ") + field;
		return text;
	}

	void Dump(BMenu* menu, int depth, std::ostringstream& out) const
	{
		for (int32 i = 0; i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			out << std::string(depth * 2, ' ');
			if (dynamic_cast<BSeparatorItem*>(item) != nullptr) {
				out << "\xE2\x80\x94\n";
				continue;
			}
			BMenu* submenu = item->Submenu();
			std::vector<std::string> state;
			if (!item->IsEnabled())
				state.push_back("disabled");
			if (item->IsMarked())
				state.push_back("marked");
			if (submenu != nullptr && submenu->IsRadioMode())
				state.push_back("radio");
			std::string stateText;
			for (const std::string& word : state)
				stateText += (stateText.empty() ? "" : ", ") + word;
			if (stateText.empty())
				stateText = "-";

			bool elided = false;
			std::string label = item->Label();
			if (submenu != nullptr) {
				elided = std::find(std::begin(kElided), std::end(kElided), label)
					!= std::end(kElided);
				label += elided ? " \xE2\x96\xB8 \xE2\x80\xA6" : " \xE2\x96\xB8";
			}
			BMessage* message = item->Message();
			out << label << " | " << (message != nullptr ? code_text(message->what) : "-")
				<< " | " << key_text(item) << " | " << TargetText(item) << " | "
				<< FieldsText(message) << " | " << stateText << "\n";
			if (submenu != nullptr && !elided)
				Dump(submenu, depth + 1, out);
		}
	}

	QVLayerDocument* fDocument = nullptr;
	QVAppDocumentWindow* fWindow = nullptr;
};


TEST_F(MainMenuTest, TheWholeTreeAsBuiltEqualsItsDescription)
{
	std::ifstream file(SHELL_TEST_DATA "/main-menu.txt");
	ASSERT_TRUE(file.good());
	std::stringstream golden;
	golden << file.rdbuf();
	std::string expected = golden.str();

	ASSERT_TRUE(fWindow->Lock());
	std::ostringstream dump;
	Dump(fWindow->MainMenu(), 0, dump);
	QVDocumentView* view = fWindow->DocumentView();
	// The two limit items show the view's own state when the menu is built.
	auto replace = [&](const std::string& word, bool marked) {
		size_t at = expected.find(word);
		ASSERT_NE(std::string::npos, at);
		expected.replace(at, word.size(), marked ? "marked" : "-");
	};
	replace("LOCKLIMITS", view->AreAnchorsLocked());
	replace("LIMITS", view->AreAnchorsDrawn());
	fWindow->Unlock();

	EXPECT_EQ(expected, dump.str());
}


// Each key reaches one item: two items with the same shortcut leave the
// second out of reach.
TEST_F(MainMenuTest, NoTwoItemsShareAShortcut)
{
	ASSERT_TRUE(fWindow->Lock());
	std::vector<std::pair<std::string, std::string>> keys;
	std::vector<BMenu*> menus{fWindow->MainMenu()};
	while (!menus.empty()) {
		BMenu* menu = menus.back();
		menus.pop_back();
		for (int32 i = 0; i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (item->Submenu() != nullptr)
				menus.push_back(item->Submenu());
			const std::string key = key_text(item);
			if (key != "-")
				keys.emplace_back(key, item->Label());
		}
	}
	fWindow->Unlock();
	std::sort(keys.begin(), keys.end());
	for (size_t i = 1; i < keys.size(); i++) {
		EXPECT_NE(keys[i - 1].first, keys[i].first)
			<< keys[i - 1].second << " and " << keys[i].second;
	}
}


// The zoom items reach the canvas view: Command with + and - step the zoom
// pop-up, Command+Shift+F fits the canvas (the window's own work).
TEST_F(MainMenuTest, ZoomShortcutsReachTheView)
{
	ASSERT_TRUE(fWindow->Lock());
	QVCycle* zoom = fWindow->ZoomCycle();
	ASSERT_NE(nullptr, zoom);
	const int32 start = zoom->CurrentSelection();
	fWindow->Unlock();

	EventInjector input(fWindow);
	input.PressKey("+", B_COMMAND_KEY);
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(start + 1, zoom->CurrentSelection());
	fWindow->Unlock();

	input.PressKey("-", B_COMMAND_KEY);
	input.PressKey("-", B_COMMAND_KEY);
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(start - 1, zoom->CurrentSelection());
	fWindow->Unlock();

	// Ctrl+Shift+= as a display reports it: the key's own sign with Shift.
	input.PressKey("=", B_COMMAND_KEY | B_SHIFT_KEY);
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(input.Sync());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(start, zoom->CurrentSelection());
	fWindow->Unlock();
}

}	// namespace
