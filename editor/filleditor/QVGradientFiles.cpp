/*
 * Turns gradients into flat message bytes and back. Incoming data runs from DroppedFiles, which
 * resolves references to real paths, through GradientFromFile, which reads a bounded number of
 * bytes, to GradientFromBytes, which checks the message before and after building a gradient.
 * Outgoing data runs through WriteDragFile, which asks PrivateFolder for a directory and leaves a
 * single finished file there. No state is kept between calls, and failures come back as null, an
 * empty string or a count of 0.
 */
#include "QVGradientFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Entry.h"
#include "Message.h"
#include "Path.h"
#include "PathMapping.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVGradientItem.h"
#include "QVMessage.h"
#include "TypeConstants.h"

namespace qv_gradient_files {

const char* const kDragFileName = "gradient-drag";

namespace {

bool
Finite(double value)
{
	return std::isfinite(value);
}


// Whether the segments cover 0 to 1 in order, each with its middle inside.
bool
SegmentsAreSound(QVGradient* list)
{
	if (list == nullptr || list->Size() < 1)
		return false;
	double expected = 0.0;
	for (QVGradientItem* item = list->get_first_item(); item != nullptr;
			item = item->Next()) {
		double left, middle, right;
		item->GetBounds(&left, &middle, &right);
		if (!Finite(left) || !Finite(middle) || !Finite(right))
			return false;
		// A segment must start where the one before it ended: after a segment ending at 0.5, one
		// starting at 0.6 is refused. The comparisons are strict, so a segment of width 0 passes.
		if (std::fabs(left - expected) > 1e-6 || left > middle
				|| middle > right || right > 1.0 + 1e-6)
			return false;
		double c[8];
		item->GetColor(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6],
			&c[7]);
		for (double v : c) {
			if (!Finite(v))
				return false;
		}
		expected = right;
	}
	// A list that stops at 0.8 passes each test in the loop, so the far end needs its own check.
	return std::fabs(expected - 1.0) <= 1e-6;
}


// Makes `path` a folder with mode 0700 when missing; true when it is then a
// real folder (not a link) that the user alone owns.
bool
OwnFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	struct stat st;
	// An existing name is not yet proof of a usable folder. lstat() does not follow a link, so a
	// link to a directory fails S_ISDIR here.
	if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
			|| st.st_uid != getuid())
		return false;
	if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
		return false;
	return true;
}

} // namespace


QVGradientContainer*
GradientFromBytes(const void* bytes, size_t size)
{
	if (bytes == nullptr || size == 0)
		return nullptr;
	// Longer input is cut, not refused; whether the shortened bytes still form a message is left
	// to Unflatten().
	if (size > kMaxDropSize)
		size = kMaxDropSize;
	QVMessage message(uint32(0));
	if (!message.Unflatten(bytes, int32(size)))
		return nullptr;
	int32 type;
	int32 count;
	if (!message.FindInt32("GradType", &type) || type < 0 || type > 8
			|| !message.FindInt32("grad_num_item", &count) || count < 1)
		return nullptr;
	QVGradientContainer* gradient = new QVGradientContainer(&message);
	const double numbers[] = {gradient->GetSx(), gradient->GetSy(),
		gradient->GetEx(), gradient->GetEy(), gradient->GetOffset(),
		gradient->GetFreq(), gradient->GetAmplitude(), gradient->GetStrech()};
	bool sound = SegmentsAreSound(gradient->GetGradient());
	for (double v : numbers)
		sound = sound && Finite(v) && std::fabs(v) < 1e6;
	if (!sound) {
		// The segment list is deleted separately, and first, because its pointer is fetched from
		// the container.
		delete gradient->GetGradient();
		delete gradient;
		return nullptr;
	}
	return gradient;
}


QVGradientContainer*
GradientFromFile(const char* path)
{
	if (path == nullptr)
		return nullptr;
	const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
	if (fd < 0)
		return nullptr;
	struct stat st;
	// The check uses the open descriptor, so it concerns the very file that is read, even if the
	// path is replaced meanwhile.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return nullptr;
	}
	std::unique_ptr<uint8[]> buffer(new (std::nothrow) uint8[kMaxDropSize]);
	if (!buffer) {
		close(fd);
		return nullptr;
	}
	size_t got = 0;
	// read() may deliver less than asked, so the loop goes on until the cap or the end of the
	// file.
	while (got < kMaxDropSize) {
		const ssize_t n = read(fd, buffer.get() + got, kMaxDropSize - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		got += size_t(n);
	}
	close(fd);
	return GradientFromBytes(buffer.get(), got);
}


void
DroppedFiles(BMessage* message, std::string* paths, int32* count,
	int32 capacity)
{
	*count = 0;
	if (message == nullptr)
		return;
	type_code type;
	int32 refs = 0;
	if (message->GetInfo("refs", &type, &refs) != B_OK || type != B_REF_TYPE)
		return;
	// A skipped reference takes no slot: with three references, a capacity of 1 and a folder as
	// the last one, paths[0] receives the second if it is a regular file.
	for (int32 i = refs - 1; i >= 0 && *count < capacity; i--) {
		entry_ref ref;
		if (message->FindRef("refs", i, &ref) != B_OK)
			continue;
		BEntry entry(&ref, true);
		BPath path;
		if (entry.InitCheck() != B_OK || entry.GetPath(&path) != B_OK
				|| path.Path() == nullptr)
			continue;
		std::string real = PathMapping::ToReal(std::string(path.Path()));
		struct stat st;
		if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
			continue;
		paths[(*count)++] = real;
	}
}


std::string
PrivateFolder()
{
	const uid_t uid = getuid();
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/') {
		struct stat st;
		if (lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode)
				&& st.st_uid == uid) {
			const std::string folder = std::string(runtime) + "/vellumix";
			// A failure here is not final; the temporary folder below is tried next.
			if (OwnFolder(folder))
				return folder;
		}
	}
	const std::string tmp = PathMapping::ToReal(std::string("/boot/var/tmp"));
	if (tmp.empty())
		return std::string();
	// The user id keeps users apart in a shared folder: id 1000 gives "vellumix-1000".
	const std::string folder = tmp + "/vellumix-" + std::to_string(uid);
	if (OwnFolder(folder))
		return folder;
	return std::string();
}


std::string
WriteDragFile(QVGradientContainer* gradient)
{
	if (gradient == nullptr)
		return std::string();
	const std::string folder = PrivateFolder();
	if (folder.empty())
		return std::string();
	QVMessage archive(uint32(0));
	gradient->Archive(&archive);
	const int32 size = archive.FlattenedSize();
	if (size <= 0)
		return std::string();
	std::unique_ptr<uint8[]> flat(new (std::nothrow) uint8[size_t(size)]);
	if (!flat || !archive.Flatten(flat.get(), nullptr))
		return std::string();

	// The temporary file lies in the target folder so that rename() stays within one file system
	// and replaces the old file in one step.
	std::string temporary = folder + "/." + kDragFileName + ".XXXXXX";
	const int fd = mkstemp(&temporary[0]);
	if (fd < 0)
		return std::string();
	bool written = true;
	int32 done = 0;
	// After a first write of 4096 out of 5000 bytes, the next one starts at 4096 and asks for 904.
	while (done < size) {
		const ssize_t n = write(fd, flat.get() + done, size_t(size - done));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			written = false;
			break;
		}
		done += int32(n);
	}
	// close() can report a write error that came late, so its result counts too.
	if (close(fd) != 0)
		written = false;
	const std::string path = folder + "/" + kDragFileName;
	if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		return std::string();
	}
	return path;
}

} // namespace qv_gradient_files
