// The editor's preferences and their record.
#include "QVPrefSetting.h"

#include <cstdio>

// Keeps the preference values in members and moves them to and from a message on top of the
// version handling of the base class. Loading and saving pass the setting itself as that message,
// so the members are the working values and the message items only their stored form. Construction
// sets defaults first, and reading an archive then overrides them.
QVPrefSetting* qv_pref_settings = nullptr;
QVPrefSetting* qv_initial_pref_settings = nullptr;


QVPrefSetting::QVPrefSetting()
	:
	QVSetting("vellumix_pref"),
	mPrefGamma(0u),
	mPrefDocTemplate(0u),
	mPrefPanelSettings(0u)
{
	// Only the option fields get their defaults here; the three nested messages start with code 0
	// from the initializer list.
	init();
}


QVPrefSetting::QVPrefSetting(QVMessage* archive)
	:
	QVPrefSetting()
{
	// The delegated constructor has already set the defaults, so they remain when the archive is
	// refused or a start-up or view value is out of range.
	if (archive != nullptr)
		CreateFrom(archive);
}


QVPrefSetting*
QVPrefSetting::Instantiate(QVMessage* archive)
{
	// The caller owns the new object.
	return new QVPrefSetting(archive);
}


QVPrefSetting::~QVPrefSetting()
{
}


void
QVPrefSetting::init()
{
	mPrefStartup = QV_PREF_STARTUP_NEW_DOCUMENT;
	mPrefView = QV_PREF_VIEW_FULL;
	mPrefTranslatorsOnly = false;
	mPrefFloatingLook = false;
	mPrefFloatPanel = false;
	mPrefCheckFileType = true;
	mPrefFirstClick = true;
}


bool
QVPrefSetting::Archive(QVMessage* out)
{
	if (out == nullptr)
		return false;
	// Save() passes this setting itself, which may still hold the items of an earlier load or
	// save; emptying it first keeps them from mixing with the new ones. The values are not lost,
	// since they live in the members.
	out->MakeEmpty();
	if (!QVSetting::Archive(out))
		return false;
	out->AddInt32("pref_startup", mPrefStartup);
	out->AddInt32("pref_View", mPrefView);
	out->AddBool("pref_translators", mPrefTranslatorsOnly);
	out->AddBool("pref_look", mPrefFloatingLook);
	out->AddBool("pref_panel", mPrefFloatPanel);
	out->AddBool("pref_filetype", mPrefCheckFileType);
	out->AddBool("pref_firstclick", mPrefFirstClick);
	out->AddMessage("pref_gamma", &mPrefGamma);
	out->AddMessage("pref_doctemplt", &mPrefDocTemplate);
	out->AddMessage("pref_panelsettings", &mPrefPanelSettings);
	return true;
}


bool
QVPrefSetting::CreateFrom(QVMessage* in)
{
	// The version is checked before any member changes.
	if (!QVSetting::CreateFrom(in))
		return false;
	int32 value;
	if (in->FindInt32("pref_startup", &value) && value >= 0 && value <= 1)
		mPrefStartup = static_cast<EQVPrefStartup>(value);
	// The range is tested before the cast, so the member never takes a number without an
	// enumerator from here: a "pref_View" of 3 leaves the current view mode.
	if (in->FindInt32("pref_View", &value) && value >= 0 && value <= 2)
		mPrefView = static_cast<EQVPrefViewMode>(value);
	in->FindBool("pref_translators", &mPrefTranslatorsOnly);
	in->FindBool("pref_look", &mPrefFloatingLook);
	in->FindBool("pref_panel", &mPrefFloatPanel);
	in->FindBool("pref_filetype", &mPrefCheckFileType);
	in->FindBool("pref_firstclick", &mPrefFirstClick);
	// The nested messages are read into copies first: `in` may be this
	// setting itself.
	QVMessage nested;
	if (in->FindMessage("pref_gamma", &nested))
		mPrefGamma = nested;
	if (in->FindMessage("pref_doctemplt", &nested))
		mPrefDocTemplate = nested;
	if (in->FindMessage("pref_panelsettings", &nested))
		mPrefPanelSettings = nested;
	return true;
}


void
QVPrefSetting::PrintToStream(const char* title)
{
	// Prints the option fields only, not the nested messages.
	printf("QVPrefSetting %s\n", title != nullptr ? title : "");
	printf("  mPrefStartup =%d\n", static_cast<int>(mPrefStartup));
	printf("  mPrefView = %d\n", static_cast<int>(mPrefView));
	printf("  mPrefTranslatorsOnly = %d\n", mPrefTranslatorsOnly);
	printf("  mPrefFloatingLook = %d\n", mPrefFloatingLook);
	printf("  mPrefFloatPanel = %d\n", mPrefFloatPanel);
	printf("  mPrefCheckFileType = %d\n", mPrefCheckFileType);
	printf("  mPrefFirstClick = %d\n", mPrefFirstClick);
}
