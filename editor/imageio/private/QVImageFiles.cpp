// File helpers of the image handlers.
#include "QVImageFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "AtomicFile.h"
#include "PathMapping.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

namespace qv_image {

// Checks picture sizes, reads whole files and replaces files in one go for the image handlers.
// Virtual paths go through real_path before any system call. An AtomicFile gathers its bytes in
// memory from Create on, and Commit alone touches the target; write_in_steps runs that sequence
// between cancel checks. The size check tests both sides before multiplying, so the product cannot
// overflow: 32768 by 4096 is exactly 2^27 and passes, one more row does not.
bool
size_allowed(int64 width, int64 height)
{
	return width >= 1 && height >= 1 && width <= kMaxSide
		&& height <= kMaxSide && width * height <= kMaxPixels;
}


// A null or empty path gives an empty string, which read_file and AtomicFile::Create treat as
// failure.
std::string
real_path(const char* virtualPath)
{
	if (virtualPath == nullptr || virtualPath[0] == '\0')
		return std::string();
	return PathMapping::ToReal(std::string(virtualPath));
}


bool
read_file(const char* virtualPath, std::vector<uint8>& bytes, size_t limit)
{
	bytes.clear();
	std::string real = real_path(virtualPath);
	if (real.empty())
		return false;
	FILE* file = std::fopen(real.c_str(), "rb");
	if (file == nullptr)
		return false;
	struct stat info;
	// Only regular files pass, since the buffer is sized from st_size. A file of exactly `limit`
	// bytes is still accepted.
	if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)
		|| uint64(info.st_size) > limit) {
		std::fclose(file);
		return false;
	}
	bytes.resize(size_t(info.st_size));
	size_t got = bytes.empty() ? 0
		: std::fread(bytes.data(), 1, bytes.size(), file);
	// A file that shrank after fstat comes up short and fails; an empty file succeeds with no
	// bytes.
	bool ok = got == bytes.size() && !std::ferror(file);
	std::fclose(file);
	if (!ok)
		bytes.clear();
	return ok;
}


AtomicFile::AtomicFile()
	:
	fFile(nullptr),
	fBuffer(nullptr),
	fBufferSize(0),
	fMode(0644),
	fFailed(false)
{
}


AtomicFile::~AtomicFile()
{
	Abandon();
}


bool
AtomicFile::Create(const char* virtualPath)
{
	Abandon();
	fFailed = false;
	fTarget = real_path(virtualPath);
	// A trailing slash names a folder, which cannot be the target.
	if (fTarget.empty() || fTarget.back() == '/')
		return false;
	// A folder that is not there fails at once rather than after the
	// whole picture is encoded.
	std::string::size_type slash = fTarget.rfind('/');
	// The slash is kept so that a file in the root folder gives "/" and not an empty name.
	std::string folder = slash == std::string::npos ? std::string(".")
		: fTarget.substr(0, slash + 1);
	struct stat info;
	if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return false;
	// The new file takes the mode of the file it replaces, or the usual
	// mode of a new document.
	fMode = 0644;
	if (stat(fTarget.c_str(), &info) == 0 && S_ISREG(info.st_mode))
		fMode = info.st_mode & 07777;
	fFile = open_memstream(&fBuffer, &fBufferSize);
	return fFile != nullptr;
}


// The first failure sticks: later writes are refused until Create starts anew, so callers may
// check once at the end.
bool
AtomicFile::Write(const void* data, size_t size)
{
	if (fFile == nullptr || fFailed)
		return false;
	if (size > 0 && std::fwrite(data, 1, size, fFile) != size)
		fFailed = true;
	return !fFailed;
}


// Low byte first, as GIF stores its words: 0x0102 becomes 02 01.
bool
AtomicFile::Put16(uint16 value)
{
	uint8 bytes[2] = { uint8(value & 0xff), uint8(value >> 8) };
	return Write(bytes, 2);
}


bool
AtomicFile::Failed() const
{
	// The stream's own error state also catches writes made directly through File().
	return fFailed || (fFile != nullptr && std::ferror(fFile));
}


bool
AtomicFile::Commit()
{
	if (fFile == nullptr)
		return false;
	bool ok = !Failed();
	// Closing comes before fBuffer is used, because open_memstream settles the buffer and its size
	// only on a flush or close. The buffer then belongs to this object and has to be freed.
	if (std::fclose(fFile) != 0)
		ok = false;
	fFile = nullptr;
	ok = ok && platform_detail::ReplaceFileContents(fTarget, fBuffer,
		fBufferSize, fMode);
	std::free(fBuffer);
	fBuffer = nullptr;
	fBufferSize = 0;
	return ok;
}


void
AtomicFile::Abandon()
{
	// The stream is closed before its buffer is freed, since it may still write there.
	if (fFile != nullptr) {
		std::fclose(fFile);
		fFile = nullptr;
	}
	std::free(fBuffer);
	fBuffer = nullptr;
	fBufferSize = 0;
}

WriteRaster::WriteRaster(QVRaster* given, QVDocument* doc, int32 viewer)
	:
	fRaster(given),
	fRendered(nullptr)
{
	if (fRaster == nullptr)
		fRaster = fRendered = QVRasterStillIO::GetRaster(doc, viewer, false);
	if (fRaster != nullptr && (fRaster->Bits() == nullptr
			|| fRaster->Width() < 1 || fRaster->Height() < 1)) {
		// Only fRaster is cleared; fRendered keeps a rendered image without pixels so the
		// destructor can delete it.
		fRaster = nullptr;
	}
}


WriteRaster::~WriteRaster()
{
	delete fRendered;
}


bool
write_in_steps(const char* path, QVRaster* raster, QVRasterProgress* progress,
	const char* savingText, const std::function<void(QVRaster*)>& prepare,
	const std::function<bool(AtomicFile&)>& encode)
{
	if (progress != nullptr) {
		progress->StartProgress(22);
		progress->SetProgress(0, "Gathering Raster Info…");
	}
	bool ok = true;
	bool cancelled = false;
	if (progress != nullptr && progress->CancelRequested())
		cancelled = true;
	else {
		if (progress != nullptr)
			progress->SetProgress(1, "Adjusting Transparency…");
		// This runs on the raster before the second cancel check, so a cancel there does not undo
		// it.
		prepare(raster);
		if (progress != nullptr && progress->CancelRequested())
			cancelled = true;
		else {
			if (progress != nullptr)
				progress->SetProgress(2, savingText);
			// Its scope ends with this block, so a failed encode destroys the file uncommitted and
			// the target stays.
			AtomicFile file;
			ok = file.Create(path) && encode(file) && file.Commit();
		}
	}
	if (progress != nullptr) {
		progress->SetProgress(5, ok || cancelled ? "Done !"
			: "Error while writing !");
		progress->TerminateProgress();
	}
	return ok;
}

}	// namespace qv_image
