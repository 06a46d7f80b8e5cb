// Checked, atomic replacement of Drovi's settings and Quick-Launch files.
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "PathMapping.h"

namespace safe_file {

bool Replace(const std::string& virtualPath, const std::string& bytes)
{
	std::string real;
	if (PathMapping::ToReal(virtualPath.c_str(), &real) != B_OK) {
		errno = ENOENT;
		return false;
	}
	return platform_detail::ReplaceFileContents(real, bytes.data(), bytes.size(), 0600);
}

bool ReadAll(const std::string& virtualPath, std::string* bytes, int* error)
{
	int ignored = 0;
	int& failure = error != nullptr ? *error : ignored;
	failure = 0;
	std::string real;
	if (PathMapping::ToReal(virtualPath.c_str(), &real) != B_OK) {
		failure = ENOENT;
		return false;
	}
	// Only a regular file is read: a path from outside (a file another
	// program handed over) may name a pipe or a device, whose open or read
	// would never end.
	int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		failure = errno;
		return false;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		failure = EINVAL;
		close(fd);
		return false;
	}
	bytes->clear();
	char buffer[8192];
	bool done = true;
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			failure = errno;
			done = false;
			break;
		}
		if (got == 0)
			break;
		bytes->append(buffer, static_cast<size_t>(got));
	}
	close(fd);
	return done;
}

std::string Reason(int error)
{
	if (error == EINVAL)
		return "it is not a regular file";
	return strerror(error != 0 ? error : EIO);
}

bool MakePrivateFolder(const std::string& virtualFolder)
{
	std::string real;
	if (PathMapping::ToReal(virtualFolder.c_str(), &real) != B_OK)
		return false;
	for (size_t at = 1; at <= real.size(); at++) {
		if (at != real.size() && real[at] != '/')
			continue;
		std::string part = real.substr(0, at);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return chmod(real.c_str(), 0700) == 0;
}

size_t Utf8Cut(const char* text, size_t limit)
{
	if (text == nullptr)
		return 0;
	size_t length = strlen(text);
	if (length <= limit)
		return length;
	size_t cut = limit;
	// Back off over continuation bytes to the start of the cut sequence.
	while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
		cut--;
	return cut;
}

}  // namespace safe_file
