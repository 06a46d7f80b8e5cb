// The editor's preferences: start-up action, view mode of new documents,
// export, file-type and first-click options, the monitor gamma, the
// new-document templates and the saved state of every floating panel. Kept
// in the settings file "vellumix_pref". One instance is global
// (qv_pref_settings); a second keeps the values loaded at start-up
// (qv_initial_pref_settings).
//
// The record: code 'Pref', "pref_version" (1), "pref_startup", "pref_View"
// (int32), "pref_translators", "pref_look", "pref_panel", "pref_filetype",
// "pref_firstclick" (bool), "pref_gamma", "pref_doctemplt",
// "pref_panelsettings" (nested messages).
#ifndef QV_PREF_SETTING_H
#define QV_PREF_SETTING_H

#include "QVSetting.h"

// What the application does at start-up when no document was opened.
enum EQVPrefStartup {
	QV_PREF_STARTUP_NEW_DOCUMENT = 0,	// "Create New Document"
	QV_PREF_STARTUP_OPEN_PANEL = 1		// "Open Load File Panel"
};

// How the objects of new documents are shown.
enum EQVPrefViewMode {
	QV_PREF_VIEW_FULL = 0,		// "Full View"
	QV_PREF_VIEW_STROKES = 1,	// "Stroke Preview"
	QV_PREF_VIEW_SHAPES = 2		// "Shape Preview"
};

class QVPrefSetting : public QVSetting {
public:
	QVPrefSetting();
	// Then CreateFrom(archive) when it is not null.
	explicit QVPrefSetting(QVMessage* archive);
	static QVPrefSetting* Instantiate(QVMessage* archive);
	virtual ~QVPrefSetting();

	// The defaults of the option fields; the three messages stay.
	void init();

	// Empties `out`, then the base items and the preferences' own.
	bool Archive(QVMessage* out) override;
	// Takes each item present; start-up and view values out of range are
	// ignored field by field. False, nothing taken, when the version is
	// missing or newer.
	bool CreateFrom(QVMessage* in) override;
	void PrintToStream(const char* title) override;

	EQVPrefStartup PrefStartup() const { return mPrefStartup; }
	void SetPrefStartup(EQVPrefStartup value) { mPrefStartup = value; }
	EQVPrefViewMode PrefView() const { return mPrefView; }
	void SetPrefView(EQVPrefViewMode value) { mPrefView = value; }
	bool PrefTranslatorsOnly() const { return mPrefTranslatorsOnly; }
	void SetPrefTranslatorsOnly(bool value) { mPrefTranslatorsOnly = value; }
	bool PrefFloatingLook() const { return mPrefFloatingLook; }
	void SetPrefFloatingLook(bool value) { mPrefFloatingLook = value; }
	bool PrefFloatPanel() const { return mPrefFloatPanel; }
	void SetPrefFloatPanel(bool value) { mPrefFloatPanel = value; }
	bool PrefCheckFileType() const { return mPrefCheckFileType; }
	void SetPrefCheckFileType(bool value) { mPrefCheckFileType = value; }
	bool PrefFirstClick() const { return mPrefFirstClick; }
	void SetPrefFirstClick(bool value) { mPrefFirstClick = value; }

	// The messages themselves: callers change them in place.
	QVMessage* PrefGamma() { return &mPrefGamma; }
	QVMessage* PrefDocTemplate() { return &mPrefDocTemplate; }
	QVMessage* PrefPanelSettings() { return &mPrefPanelSettings; }
	void SetPrefGamma(QVMessage& message) { mPrefGamma = message; }
	void SetPrefDocTemplate(QVMessage& message) { mPrefDocTemplate = message; }
	void SetPrefPanelSettings(QVMessage& message)
		{ mPrefPanelSettings = message; }

private:
	EQVPrefStartup mPrefStartup;
	EQVPrefViewMode mPrefView;
	bool mPrefTranslatorsOnly;
	bool mPrefFloatingLook;
	bool mPrefFloatPanel;
	bool mPrefCheckFileType;
	bool mPrefFirstClick;
	QVMessage mPrefGamma;
	QVMessage mPrefDocTemplate;
	QVMessage mPrefPanelSettings;
};

// Created and loaded by the application when it starts, saved and deleted
// when it quits; null outside that time.
extern QVPrefSetting* qv_pref_settings;
// The preferences as loaded at start-up, never changed later.
extern QVPrefSetting* qv_initial_pref_settings;

#endif
