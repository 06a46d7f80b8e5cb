// The connection-form window's saved forms and mirror list: picking, saving,
// saving under a new name, renaming, deleting and reloading forms, and
// switching the host field between the main server and its mirrors.
#include "OstrelWindow.h"

#include <cstdio>
#include <cstring>

#include "BBorder.h"
#include "Button.h"
#include "ConfigManager.h"
#include "List.h"
#include "ListItem.h"
#include "ListView.h"
#include "MenuItem.h"
#include "Message.h"
#include "MyTextView.h"
#include "PasswordControl.h"
#include "PopUpMenu.h"
#include "PromptW.h"
#include "ShownPath.h"
#include "TextControl.h"

// Keeps the records held by config, the rows of formList and the mirror menu in step. A save
// builds a record from the live controls through AddEntry, hands it to config and writes the
// settings. Saving under a new name, renaming and adding a mirror each take two messages: the
// first opens a prompt, the second brings the typed text back. An enabled mainServerButton marks a
// mirror in the host field, and AddEntry relies on that state when it chooses which host to store.
Record_tag* OstrelWindow::AddEntry(const char* name)
{
	Record_tag* record = new Record_tag;
	record->name = Duplicate(name);
	const char* host = hostField->Text();
	if (mainServerButton->IsEnabled() && strcmp(host, mainServer) != 0) {
		std::string text = std::string("A mirror site is currently active:\n<") + host
			+ ">\nWich one do you want as main server ?";
		// Answers count from 0, so 1 is the second button, mainServer; any other answer keeps the
		// host field's name.
		if (Ask(text.c_str(), host, mainServer, true) == 1)
			host = mainServer;
	}
	record->host = Duplicate(host);
	record->user = Duplicate(userField->Text());
	record->password = Duplicate(passwordField->Text());
	record->spare = 0;
	record->passive = static_cast<uint8>(passiveMode);
	record->port = Duplicate(portField->Text());
	record->localDir = Duplicate(PathFromShown(localDirField->Text()).c_str());
	record->remoteDir = Duplicate(hostDirField->Text());
	record->comments = Duplicate(commentView->Text());
	for (int32 i = 0; i < mirrorMenu->CountItems(); i++)
		record->mirrors.push_back(mirrorMenu->ItemAt(i)->Label());
	return record;
}

void OstrelWindow::EraseMirrorMenu()
{
	// RemoveItem only detaches an item, so each one is deleted here. The cast picks the overload
	// that takes an index, since a bare 0 could also be a null pointer.
	while (mirrorMenu->CountItems() > 0)
		delete mirrorMenu->RemoveItem(static_cast<int32>(0));
}

// Returns a copy of the first selected row's text, which the caller frees with delete[]. No
// selection gives null and a row that is not a BStringItem gives an empty text, so callers test
// for both.
char* OstrelWindow::WhichIsSelected(BListView* list)
{
	for (int32 i = 0; list->ItemAt(i) != nullptr; i++) {
		if (list->IsItemSelected(i)) {
			BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
			return Duplicate(item != nullptr ? item->Text() : "");
		}
	}
	return nullptr;
}

// The source list holds plain C strings, not list items. A BList does not delete its contents, so
// the caller owns the new items as well as the new list.
BList* OstrelWindow::DuplicateBListItem(BList* list)
{
	BList* items = new BList(20);
	for (int32 i = 0; i < list->CountItems(); i++)
		items->AddItem(new BStringItem(static_cast<const char*>(list->ItemAt(i))));
	return items;
}

int32 OstrelWindow::FindFormRow(const char* name)
{
	for (int32 i = 0; i < formList->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(formList->ItemAt(i));
		if (item != nullptr && strcmp(item->Text(), name) == 0)
			return i;
	}
	return -1;
}

void OstrelWindow::AppendMirror(const char* name, int32 index)
{
	BMessage* message = new BMessage(kMirrorUse);
	message->AddString("namemirror", name);
	// Indexes 0 to 9 get their digit as the shortcut, so 3 gives '3'; 10, or the -1 that MirrorAdd
	// passes, gives 0, which means no shortcut.
	char key = index >= 0 && index < 10 ? static_cast<char>('0' + index) : 0;
	mirrorMenu->AddItem(new BMenuItem(name, message, key));
}

void OstrelWindow::Pick()
{
	char* name = WhichIsSelected(formList);
	if (name == nullptr || name[0] == '\0') {
		delete[] name;
		ClearFields();
		return;
	}
	// SaveSelected replaces a record only when currentForm is filled and a row is selected;
	// otherwise it asks for a name.
	snprintf(currentForm, sizeof(currentForm), "%s", name);
	std::string label = std::string(" Connect to ") + name + " ";
	SetConnectLabel(label.c_str());
	LoadInit(name);
	FontSelected(false);
	delete[] name;
}

void OstrelWindow::LoadFirst()
{
	BStringItem* first = dynamic_cast<BStringItem*>(formList->ItemAt(0));
	if (first != nullptr && first->Text() != nullptr)
		LoadInit(first->Text());
}

// Puts a record built from the fields in the place of the named one.
void OstrelWindow::ReplaceRecord(const char* name)
{
	Record_tag* old = config->GetRecord(name);
	// The position is taken while the old record is still listed, so that the new one can go back
	// to the same place.
	int32 index = config->IndexOf(old);
	config->RemoveFromList(name);
	config->DeleteRecord(old);
	config->AddRecord(AddEntry(name), index);
	config->SaveConfig();
}

void OstrelWindow::SaveSelected()
{
	GenerateGlobal();
	char* selected = WhichIsSelected(formList);
	if (currentForm[0] != '\0' && selected != nullptr && selected[0] != '\0')
		ReplaceRecord(selected);
	else
		PostMessage(kSaveAsAsk);
	delete[] selected;
}

void OstrelWindow::SaveAs(BMessage* message)
{
	if (message->what == kSaveAsAsk) {
		(new PromptW(this, "Save current form as", "Entry name :", "My connection label",
			 kSaveAs, nullptr))
			->Show();
		return;
	}
	const char* name = nullptr;
	if (message->FindString("prompt", &name) != B_OK || name == nullptr)
		return;
	std::string cut(name, strnlen(name, kFieldBytes));
	// The check uses the cut name, so two names that agree in their first 100 bytes count as the
	// same form.
	if (FindFormRow(cut.c_str()) < 0) {
		config->AddRecord(AddEntry(cut.c_str()), -1);
		config->SaveConfig();
		formList->AddItem(new BStringItem(cut.c_str()));
		return;
	}
	if (Ask("This name already exist.\nDo you want to replace it ?", "Yes", "No") != 0)
		return;
	ReplaceRecord(cut.c_str());
}

void OstrelWindow::RenameAsk()
{
	char* selected = WhichIsSelected(formList);
	if (selected != nullptr && selected[0] != '\0')
		(new PromptW(this, "Rename this form", "New name :", selected, kRename, selected))->Show();
	delete[] selected;
}

void OstrelWindow::Rename(BMessage* message)
{
	const char* oldName = nullptr;
	const char* typed = nullptr;
	// The old name comes from the message, not from the list, so a selection changed while the
	// prompt was open does not change which form is renamed.
	if (message->FindString("opt", &oldName) != B_OK
		|| message->FindString("prompt", &typed) != B_OK)
		return;
	std::string newName(typed, strnlen(typed, kFieldBytes));
	if (FindFormRow(newName.c_str()) >= 0) {
		Alert("The new name is already in use.");
		return;
	}
	Record_tag* old = config->GetRecord(oldName);
	int32 index = config->IndexOf(old);
	int32 row = FindFormRow(oldName);
	// The list and the records disagree: the row is renamed in its place
	// and the form saved anew.
	if (index < 0)
		index = row;
	config->RemoveFromList(oldName);
	config->DeleteRecord(old);
	if (row >= 0)
		delete formList->RemoveItem(row);
	config->AddRecord(AddEntry(newName.c_str()), -1);
	config->SaveConfig();
	// The old row is already gone when the count is read: renaming row 2 of rows 0 to 2 leaves two
	// rows, and index 2 still passes as an insert at the end.
	formList->AddItem(new BStringItem(newName.c_str()),
		index >= 0 && index <= formList->CountItems() ? index : formList->CountItems());
}

void OstrelWindow::DeleteSelected()
{
	char* selected = WhichIsSelected(formList);
	if (selected == nullptr || selected[0] == '\0') {
		delete[] selected;
		return;
	}
	if (Ask("Do you want to delete this entry ?", "Yes", "No") == 0) {
		// The record is looked up before it leaves the list, because the deletion still needs its
		// pointer. The selected text is a copy and outlives the row.
		Record_tag* record = config->GetRecord(selected);
		config->RemoveFromList(selected);
		config->DeleteRecord(record);
		config->SaveConfig();
		int32 row = FindFormRow(selected);
		if (row >= 0)
			delete formList->RemoveItem(row);
	}
	delete[] selected;
}

void OstrelWindow::MirrorAdd(BMessage* message)
{
	if (message->what == kMirrorAsk) {
		(new PromptW(this, "Add a new mirror", "Mirror host:", "ftp.mirror.example.org",
			 kMirrorAdd, nullptr))
			->Show();
		return;
	}
	const char* typed = nullptr;
	if (message->FindString("prompt", &typed) != B_OK || typed == nullptr)
		return;
	if (strstr(typed, "//") != nullptr) {
		(new BAlert("oops", "Invalide mirror name,\nDo not use \"ftp://\" or \"//\" strings.",
			 "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))
			->Go();
		return;
	}
	std::string name(typed, strnlen(typed, kFieldBytes));
	AppendMirror(name.c_str(), -1);
	PostMessage(kSave);
}

void OstrelWindow::MirrorUse(BMessage* message)
{
	const char* name = nullptr;
	if (message->FindString("namemirror", &name) != B_OK || name == nullptr)
		return;
	hostField->SetText(name);
	mainServerButton->SetEnabled(true);
}

void OstrelWindow::MirrorMain()
{
	hostField->SetText(mainServer);
	mainServerButton->SetEnabled(false);
	BMenuItem* marked = mirrorMenu->FindMarked();
	if (marked != nullptr)
		marked->SetMarked(false);
}

void OstrelWindow::MirrorDelete()
{
	// The host field is back on the main server before the save is posted, so a record that
	// AddEntry builds afterwards holds the main server without asking.
	hostField->SetText(mainServer);
	BMenuItem* marked = mirrorMenu->FindMarked();
	if (marked == nullptr)
		return;
	mirrorMenu->RemoveItem(marked);
	delete marked;
	PostMessage(kSave);
	mainServerButton->SetEnabled(false);
}
