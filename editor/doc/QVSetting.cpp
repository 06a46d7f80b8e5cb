// Settings objects stored as message files in the editor's settings folder.
#include "QVSetting.h"

#include <cerrno>
#include <cstdio>

#include "Directory.h"
#include "FindDirectory.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVMsgFile.h"

namespace {

// Loads and saves a setting as a message file with a single record. Both directions go through the
// virtual Archive() and CreateFrom() with the object itself as the message, so a subclass adds its
// values by overriding these two. The base versions handle the message code and the version
// number.
const char* const kEditorFolder = "Vandoral/Vellumix/";
const int32 kVersion = 1;

}	// namespace


QVSetting::QVSetting(const char* fileName)
	:
	QVMessage(0u)
{
	fFileName.use(fileName);
}


QVSetting::QVSetting(QVMessage* archive, const char* fileName)
	:
	QVSetting(fileName)
{
	// During base construction this call reaches QVSetting::CreateFrom(), which only checks the
	// version; a subclass has to take its values in its own constructor.
	if (archive != nullptr)
		CreateFrom(archive);
}


QVSetting*
QVSetting::Instantiate(QVMessage* archive, const char* fileName)
{
	return new QVSetting(archive, fileName);
}


QVSetting::~QVSetting()
{
	fFileName._free();
}


void
QVSetting::SetFileName(const char* fileName)
{
	fFileName.use(fileName);
}


std::string
QVSetting::SettingsFolder()
{
	BPath path;
	const status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path,
		true);
	// An existing folder is as good as a newly created one, so both results are accepted.
	if (status != B_OK && status != B_FILE_EXISTS)
		return std::string();
	if (path.Path() == nullptr)
		return std::string();
	std::string folder = path.Path();
	if (folder.empty() || folder.back() != '/')
		folder += "/";
	return folder + kEditorFolder;
}


bool
QVSetting::Load()
{
	const std::string folder = SettingsFolder();
	if (folder.empty())
		return false;
	QVMsgFile file;
	if (!file.Open((folder + FileName()).c_str(), QV_BIN_READ)
		|| !file.GetMessage(this))
		return false;
	// The record now sits in this message, and a subclass's CreateFrom() copies its items into the
	// members.
	return CreateFrom(this);
}


bool
QVSetting::Save()
{
	// Cleared so that an error from earlier work is not taken for the reason of this failure.
	errno = 0;
	if (!Archive(this))
		return false;
	const std::string folder = SettingsFolder();
	if (folder.empty() || create_directory(folder.c_str(), 0777) != B_OK)
		return false;

	// The old settings stay whole until the new ones are on disk. A failure
	// leaves its reason in errno for the caller's message.
	QVMsgFile file;
	const auto failed = [&file]() {
		// EIO stands in when the file names no error, so a failed write does not leave errno at 0.
		errno = file.Error() != 0 ? file.Error() : EIO;
		return false;
	};
	if (!file.OpenReplacing((folder + FileName()).c_str()))
		return failed();
	if (!file.PutMessage(this)) {
		file.Abandon();
		return failed();
	}
	file.Close();
	// The new file takes its place during Close(), so success is known only afterwards.
	return file.CloseSucceeded() || failed();
}


bool
QVSetting::Archive(QVMessage* out)
{
	if (out == nullptr)
		return false;
	if (out->what == 0)
		out->what = 'Pref';
	out->AddInt32("pref_version", CurrentVersion());
	return true;
}


bool
QVSetting::CreateFrom(QVMessage* in)
{
	int32 version;
	if (in == nullptr || !in->FindInt32("pref_version", &version))
		return false;
	// With the current version 1, a stored 1 is accepted and a 2 refused.
	return CanLoadVersion(version);
}


int32
QVSetting::CurrentVersion()
{
	// Being virtual, this sets both the version Archive() writes and the highest one
	// CanLoadVersion() accepts.
	return kVersion;
}


bool
QVSetting::CanLoadVersion(int32 version)
{
	return version <= CurrentVersion();
}


void
QVSetting::PrintToStream(const char*)
{
}
