// The lists of temporary files in flight, and the removal at the next start
// of what a killed run left.
#include "TemporaryFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "PathMapping.h"

namespace platform_detail {

namespace {

const char kListFolder[] = "/boot/var/tmp/in-flight";
const char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsNameLetter(char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The executable's name, which the lists of its runs share.
std::string ProgramName()
{
	std::string name = program_invocation_short_name != nullptr ? program_invocation_short_name : "";
	for (char& c : name)
		if (c == '/' || c == '.')
			c = '_';
	return name.empty() ? std::string("program") : name;
}

std::string ListFolder()
{
	std::string real;
	if (PathMapping::ToReal(kListFolder, &real) != B_OK)
		return std::string();
	return real;
}

bool MakeFolders(const std::string& real)
{
	for (size_t at = 1; at <= real.size(); at++) {
		if (at != real.size() && real[at] != '/')
			continue;
		if (mkdir(real.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		done += static_cast<size_t>(written);
	}
	return true;
}

// Six random letters and digits.
std::string RandomSuffix()
{
	unsigned char bytes[6];
	if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
		// Without the kernel's generator the clock and a counter still give
		// names that O_EXCL checks.
		static unsigned long counter = 0;
		unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761u
			+ static_cast<unsigned long>(time(nullptr)) + counter++ * 40503u;
		for (unsigned char& byte : bytes) {
			byte = static_cast<unsigned char>(seed);
			seed = seed * 1103515245u + 12345u;
		}
	}
	std::string suffix;
	for (unsigned char byte : bytes)
		suffix += kNameLetters[byte % (sizeof kNameLetters - 1)];
	return suffix;
}

// Removes the file a list names when it is one of this user's temporary
// files; anything else (a link, a folder, another name) stays.
void RemoveIfTemporary(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return;
	if (!IsTemporaryName(path.substr(path.rfind('/') + 1)))
		return;
	struct stat info;
	if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
		return;
	unlink(path.c_str());
}

class InFlight;
InFlight& Lists();

// This process's list: opened at its first temporary file, locked while the
// process lives, emptied whenever no temporary file is in flight.
class InFlight {
public:
	void Note(const std::string& path)
	{
		std::lock_guard<std::mutex> hold(fLock);
		// A child made by fork() keeps a list of its own: its parent's
		// stays with the parent.
		if (fFd >= 0 && fOwner != getpid()) {
			close(fFd);
			fFd = -1;
			fCount = 0;
			fLeaf.clear();
		}
		if (fFd < 0)
			Open();
		fCount++;
		// A list that cannot be written (a full disk) does not stop the
		// save: the temporary file is only not removed after a kill.
		if (fFd >= 0)
			WriteAll(fFd, path + "\n");
	}

	void Gone()
	{
		std::lock_guard<std::mutex> hold(fLock);
		if (fOwner != getpid())
			return;
		if (fCount > 0)
			fCount--;
		if (fCount == 0 && fFd >= 0)
			(void)!ftruncate(fFd, 0);
	}

	// At the end of the process: a list with nothing in flight goes.
	void Close()
	{
		std::lock_guard<std::mutex> hold(fLock);
		if (fFd < 0 || fOwner != getpid() || fCount != 0)
			return;
		unlink(fPath.c_str());
		close(fFd);
		fFd = -1;
	}

	// The leaf name of this process's list ("" before it is opened).
	std::string Leaf()
	{
		std::lock_guard<std::mutex> hold(fLock);
		return fOwner == getpid() ? fLeaf : std::string();
	}

private:
	void Open()
	{
		std::string folder = ListFolder();
		if (folder.empty() || !MakeFolders(folder))
			return;
		std::string leaf = ProgramName() + "." + std::to_string(getpid());
		std::string path = folder + "/" + leaf;
		// A walk of another start may take a list between its creation and
		// its lock: the lock counts only on the file the name still names.
		for (int attempt = 0; attempt < 3; attempt++) {
			int fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
			if (fd < 0)
				return;
			struct stat held, named;
			if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0
				&& stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino
				&& held.st_dev == named.st_dev) {
				(void)!ftruncate(fd, 0);
				fFd = fd;
				fLeaf = leaf;
				fPath = path;
				fOwner = getpid();
				static std::once_flag atExit;
				std::call_once(atExit, [] { atexit([] { Lists().Close(); }); });
				return;
			}
			close(fd);
		}
	}

	std::mutex fLock;
	int fFd = -1;
	int fCount = 0;
	pid_t fOwner = 0;
	std::string fLeaf;
	std::string fPath;
};

InFlight& Lists()
{
	// Never destroyed: saves may still run while static objects go.
	static InFlight* lists = new InFlight;
	return *lists;
}

}  // namespace

bool IsTemporaryName(const std::string& leaf)
{
	if (leaf.size() < 8 || leaf[leaf.size() - 7] != '.')
		return false;
	for (size_t i = leaf.size() - 6; i < leaf.size(); i++)
		if (!IsNameLetter(leaf[i]))
			return false;
	return true;
}

int CreateTemporary(const std::string& target, std::string* path)
{
	RemoveStaleTemporaries();
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string candidate = target + "." + RandomSuffix();
		// Noted before it exists: a kill right after the creation still
		// finds it in the list.
		Lists().Note(candidate);
		int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
		if (fd >= 0) {
			*path = candidate;
			return fd;
		}
		int error = errno;
		Lists().Gone();
		if (error != EEXIST) {
			errno = error;
			return -1;
		}
	}
	errno = EEXIST;
	return -1;
}

void TemporaryGone(const std::string&)
{
	Lists().Gone();
}

void RemoveStaleTemporariesNow()
{
	std::string folder = ListFolder();
	if (folder.empty())
		return;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return;
	const std::string prefix = ProgramName() + ".";
	const std::string own = Lists().Leaf();
	while (struct dirent* entry = readdir(dir)) {
		std::string leaf = entry->d_name;
		if (leaf.compare(0, prefix.size(), prefix) != 0 || leaf.size() == prefix.size() || leaf == own)
			continue;
		if (leaf.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
			continue;
		std::string path = folder + "/" + leaf;
		int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
		if (fd < 0)
			continue;
		// A run that still lives holds its list's lock.
		if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
			close(fd);
			continue;
		}
		std::string text;
		char buffer[4096];
		for (;;) {
			ssize_t got = read(fd, buffer, sizeof buffer);
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				break;
			text.append(buffer, static_cast<size_t>(got));
		}
		size_t start = 0;
		for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
			RemoveIfTemporary(text.substr(start, end - start));
		unlink(path.c_str());
		close(fd);
	}
	closedir(dir);
}

void RemoveStaleTemporaries()
{
	static std::once_flag once;
	std::call_once(once, RemoveStaleTemporariesNow);
}

}  // namespace platform_detail
