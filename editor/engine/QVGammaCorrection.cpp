// Monitor gamma: the look-up tables, the 'GamP' settings message and the
// settings file that holds it.
#include "QVGammaCorrection.h"

#include <cmath>
#include <memory>
#include <string>

#include "AtomicFile.h"
#include "Directory.h"
#include "Errors.h"
#include "File.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVMessage.h"

QVGammaCorrection qv_gamma_correction;

namespace {

// A settings file holds three doubles and their names, well under a
// kilobyte; anything far larger is not one, and is not read into memory.
constexpr off_t kMaxSettingsFileSize = 64 * 1024;

void
BuildTable(uint8* table, double gamma)
{
	const double exponent = 1.0 / gamma;
	for (int32 i = 0; i < 256; i++) {
		double value = 255.0 * std::pow(i / 255.0, exponent);
		// Written so that a value that is not a number ends at 0 and the
		// conversion below always gets a number between 0 and 255.
		if (!(value > 0.0))
			value = 0.0;
		if (!(value < 255.0))
			value = 255.0;
		table[i] = static_cast<uint8>(value);
	}
}

void
TakeValue(const QVMessage& message, const char* name, double* gamma)
{
	double value;
	if (message.FindDouble(name, &value) && std::isfinite(value))
		*gamma = value;
}

}	// namespace


QVGammaCorrection::QVGammaCorrection()
	:
	fRed(1.0),
	fGreen(1.0),
	fBlue(1.0)
{
	CreateLookUpTable();
}


void
QVGammaCorrection::CreateLookUpTable()
{
	BuildTable(fRedTable, fRed);
	BuildTable(fGreenTable, fGreen);
	BuildTable(fBlueTable, fBlue);
}


void
QVGammaCorrection::LoadFromMessage(QVMessage& message)
{
	if (message.what != kQVGammaMessageWhat)
		return;
	TakeValue(message, "red", &fRed);
	TakeValue(message, "grn", &fGreen);
	TakeValue(message, "blu", &fBlue);
	CreateLookUpTable();
}


void
QVGammaCorrection::SaveToMessage(QVMessage& message)
{
	message.MakeEmpty();
	message.what = kQVGammaMessageWhat;
	message.AddDouble("red", fRed);
	message.AddDouble("grn", fGreen);
	message.AddDouble("blu", fBlue);
}


status_t
QVGammaCorrection::LoadFromFile(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	off_t size = 0;
	status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	if (size <= 0 || size > kMaxSettingsFileSize)
		return B_BAD_DATA;

	std::unique_ptr<uint8[]> bytes(new (std::nothrow) uint8[size]);
	if (!bytes)
		return B_NO_MEMORY;
	ssize_t got = file.ReadAt(0, bytes.get(), static_cast<size_t>(size));
	if (got < 0)
		return static_cast<status_t>(got);
	QVMessage message;
	if (!message.Unflatten(bytes.get(), static_cast<int32>(got)))
		return B_BAD_DATA;
	LoadFromMessage(message);
	return B_OK;
}


status_t
QVGammaCorrection::SaveToFile(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	BPath filePath(path);
	status_t status = filePath.InitCheck();
	if (status != B_OK)
		return status;
	BPath folder;
	if (filePath.GetParent(&folder) == B_OK) {
		status = create_directory(folder.Path(), 0755);
		if (status != B_OK)
			return status;
	}

	QVMessage message;
	SaveToMessage(message);
	const int32 size = message.FlattenedSize();
	std::unique_ptr<uint8[]> bytes(new (std::nothrow) uint8[size]);
	if (!bytes)
		return B_NO_MEMORY;
	int32 written = size;
	if (!message.Flatten(bytes.get(), &written))
		return B_ERROR;

	// The old settings stay whole until the new ones are on disk.
	std::string real;
	status = PathMapping::ToReal(filePath.Path(), &real);
	if (status != B_OK)
		return status;
	if (!platform_detail::ReplaceFileContents(real, bytes.get(),
			static_cast<size_t>(written), 0644))
		return B_IO_ERROR;
	return B_OK;
}
