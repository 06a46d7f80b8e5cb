// A settings object of the editor, stored as one message file in the
// editor's settings folder (".../Vandoral/Vellumix/<file name>" under the
// user settings folder). The setting is itself the message: subclasses keep
// their values in members, archive them into it before writing and take
// them back after reading. Every setting carries "pref_version" and refuses
// a newer version than it knows.
#ifndef QV_SETTING_H
#define QV_SETTING_H

#include <string>

#include "QVMessage.h"
#include "QVRString.h"
#include "SupportDefs.h"

class QVSetting : public QVMessage {
public:
	explicit QVSetting(const char* fileName);
	// Then CreateFrom(archive) when it is not null.
	QVSetting(QVMessage* archive, const char* fileName);
	static QVSetting* Instantiate(QVMessage* archive, const char* fileName);
	virtual ~QVSetting();

	QVSetting(const QVSetting&) = delete;
	QVSetting& operator=(const QVSetting&) = delete;

	// Reads the file's one record into this message and takes the values;
	// false (values unchanged) when the file is missing, unreadable or of a
	// newer version.
	virtual bool Load();
	// Archives the values and writes the file. The new file is written
	// beside the old one and replaces it only once complete: a failed save
	// answers false, with errno telling why when the file could not be
	// written (0 otherwise), and leaves the old file as it was.
	virtual bool Save();
	// Code 'Pref' (unless another is set) and "pref_version".
	virtual bool Archive(QVMessage* out);
	// Whether the message has a "pref_version" this setting can load.
	virtual bool CreateFrom(QVMessage* in);
	virtual int32 CurrentVersion();
	virtual bool CanLoadVersion(int32 version);
	virtual void PrintToStream(const char* title);

	const char* FileName() { return fFileName.data != nullptr
		? fFileName.data : ""; }
	void SetFileName(const char* fileName);

	// The virtual path of the editor's settings folder, with a trailing
	// "/"; empty when there is no user settings folder.
	static std::string SettingsFolder();

private:
	QVRString fFileName;
};

#endif
