// The configuration program's application object. The handlers run in the
// application's thread and change the window's gadgets under the window's
// lock.
#include "TQApplication.h"

#include <string>

#include "AppDefs.h"
#include "ConfigEditors.h"
#include "Message.h"
#include "QVAlert.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVListView.h"
#include "QVLocale.h"
#include "QVPopFont.h"
#include "QVPreferences.h"
#include "QVSettingsText.h"
#include "QVStringItem.h"
#include "Roster.h"
#include "SettingsFile.h"
#include "TQListView.h"
#include "TQWindow.h"

using namespace tessaline_config;

TQApplication::TQApplication()
	:
	QVApplication("application/x-vnd.TessalineConfig", "TessalineConfig.catalog")
{
}

void TQApplication::ReadyToRun()
{
	ConfigWindowParts parts = BuildConfigWindow(this);
	_container = parts.container;
	_root = parts.root;
	_pagelist = parts.pagelist;
	fWindow = parts.window;
	if (!fWindow->Lock())
		return;
	if (LoadSettings())
		_root->RedrawSelf();
	_root->ResetLayout(true, true);
	fWindow->Unlock();
}

bool TQApplication::LoadSettings()
{
	SettingsValues values;
	const bool read = ReadSettingsFile(QVPreferences::SettingsPath(), LanguageRows(), &values);
	ShowValues(values);
	return read;
}

bool TQApplication::QuitRequested()
{
	return true;
}

void TQApplication::BroadcastChange()
{
	BMessage change(QV_SETTINGS_CHANGED);
	be_roster->Broadcast(&change);
}

bool TQApplication::SaveSettings()
{
	if (fWindow == nullptr || !fWindow->Lock())
		return false;
	const std::string text = FormatSettings(EditorValues());
	fWindow->Unlock();

	std::string reason;
	if (WriteSettingsFile(QVPreferences::SettingsPath(), text, &reason))
		return true;
	const std::string message = std::string("The settings could not be saved to \"")
		+ QVPreferences::SettingsPath() + "\": " + reason + ".";
	QVAlert* alert = new QVAlert(message.c_str(), qv_locale_string(1, "OK"), nullptr, nullptr,
		nullptr, fWindow);
	alert->Go();
	return false;
}

void TQApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kLanguageMessage:
		{
			if (fWindow == nullptr || !fWindow->Lock())
				return;
			const int32 selected = _llist->CurrentSelection();
			QVStringItem* item = selected >= 0
				? dynamic_cast<QVStringItem*>(_llist->ItemAt(selected)) : nullptr;
			if (item != nullptr && item->String() != nullptr) {
				_language = item->String();
			} else {
				_llist->Select(0, true);
				_language = "english";
			}
			fWindow->Unlock();
			return;
		}
		case kApplyMessage:
			SaveSettings();
			BroadcastChange();
			return;
		case kOkMessage:
		{
			// Edits that could not be saved stay in the window.
			const bool saved = SaveSettings();
			BroadcastChange();
			if (saved)
				PostMessage(B_QUIT_REQUESTED);
			return;
		}
		case kResetColorsMessage:
		{
			if (fWindow == nullptr || !fWindow->Lock())
				return;
			const bool conform = _beos_size->Value();
			for (int32 pen = 0; pen < kEditedPens; pen++) {
				if (_colors[pen] != nullptr)
					_colors[pen]->SetColor(DefaultColor(pen, conform), false, false);
			}
			fWindow->Unlock();
			SaveSettings();
			BroadcastChange();
			return;
		}
		case kFontMessage:
		{
			// A size the picker allows but the toolkit's fonts do not take
			// is shown as the nearest one taken.
			if (fWindow == nullptr || !fWindow->Lock())
				return;
			for (int32 i = 0; i < kFonts; i++) {
				if (_fonts[i] == nullptr)
					continue;
				BFont font(*_fonts[i]->Value());
				const float size = tessaline_detail::SettingsFontSize(font.Size());
				if (size != font.Size()) {
					font.SetSize(size);
					_fonts[i]->SetValue(&font, true);
				}
			}
			fWindow->Unlock();
			return;
		}
		case kDefaultFontsMessage:
		{
			// The way back from fonts that make the programs unusable: the
			// toolkit's own fonts, written and announced at once.
			if (fWindow == nullptr || !fWindow->Lock())
				return;
			for (int32 i = 0; i < kFonts; i++) {
				if (_fonts[i] == nullptr)
					continue;
				const BFont font = QVPreferences::DefaultFont(i);
				_fonts[i]->SetValue(&font, true);
			}
			fWindow->Unlock();
			SaveSettings();
			BroadcastChange();
			return;
		}
		case kRevertMessage:
		{
			// Back to what the file holds, read as at start; nothing is written.
			if (fWindow == nullptr || !fWindow->Lock())
				return;
			LoadSettings();
			_root->RedrawSelf();
			_root->ResetLayout(true, true);
			fWindow->Unlock();
			return;
		}
		default:
			QVApplication::MessageReceived(message);
	}
}
