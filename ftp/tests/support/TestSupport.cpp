// Helpers of the FTP engine tests.
#include "TestSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Alert.h"
#include "ListItem.h"
#include "ListView.h"
#include "Window.h"
#include "Sha256.h"

// Gives tests the means to set up files, run programs and read back results. An AlertRecorder
// collects alert texts under its lock while a test reads them, and a TempDir owns a folder from
// construction to destruction. The free functions keep no state between calls. Failures come back
// as values, not exceptions: an empty path or text, false, or -1.
AlertRecorder::AlertRecorder()
{
	BAlert::SetAnswerer([this](const BAlert& alert) {
		std::lock_guard<std::mutex> lock(fLock);
		fTexts.emplace_back(alert.Text());
		return 0;
	});
}

AlertRecorder::~AlertRecorder()
{
	// The installed lambda holds this object's pointer, so it must go before the members do.
	BAlert::SetAnswerer(nullptr);
}

std::vector<std::string> AlertRecorder::Texts() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTexts;
}

void AlertRecorder::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fTexts.clear();
}

TempDir::TempDir(const char* prefix)
{
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/" + prefix + "XXXXXX";
	// mkdtemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	// On failure fPath stays empty, and the destructor then removes nothing.
	if (mkdtemp(buffer.data()) != nullptr)
		fPath = buffer.data();
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
	return remove(path);
}

}  // namespace

TempDir::~TempDir()
{
	// FTW_DEPTH visits contents before their folder, so remove() finds each folder empty; FTW_PHYS
	// keeps links from being followed out of the tree.
	if (!fPath.empty())
		nftw(fPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool WriteFile(const std::string& path, const std::string& bytes, int mode)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	out.close();
	// Checked after close(), so a failed flush counts too; chmod sets the mode regardless of the
	// umask.
	return out.good() && chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

bool FileExists(const std::string& path)
{
	struct stat info;
	// lstat does not follow links, so a dangling link counts as existing.
	return lstat(path.c_str(), &info) == 0;
}

std::string Sha256(const std::string& bytes)
{
	return Sha256Hex(bytes);
}

std::string Sha256File(const std::string& path)
{
	return Sha256(ReadFile(path));
}

std::string TestBytes(size_t length, unsigned seed)
{
	std::string bytes(length, '\0');
	// Xorshift never leaves a zero state; with the 1 added, seed 0 starts at 1 and its first byte
	// is 0x21.
	uint32_t x = seed * 2654435761u + 1;
	for (size_t i = 0; i < length; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		bytes[i] = static_cast<char>(x);
	}
	return bytes;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output)
{
	// The argument vector is built before the fork: the test process has
	// other threads, and one of them may hold the allocator's lock at the
	// moment of the fork, which the child would then wait on for ever.
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return -1;
	pid_t child = fork();
	if (child < 0) {
		close(pipeEnds[0]);
		close(pipeEnds[1]);
		return -1;
	}
	if (child == 0) {
		dup2(pipeEnds[1], 1);
		close(pipeEnds[0]);
		close(pipeEnds[1]);
		execvp(argv[0], argv.data());
		// Reached only if execvp fails; _exit skips the exit handlers and stdio buffers copied
		// from the parent.
		_exit(127);
	}
	// While the parent held this write end, read() would never report the end of the output.
	close(pipeEnds[1]);
	char buffer[4096];
	ssize_t count;
	// Read to the end before waitpid, since a child facing a full pipe would block and never exit.
	while ((count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
		if (output != nullptr)
			output->append(buffer, static_cast<size_t>(count));
	}
	close(pipeEnds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> SortedLines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!line.empty())
			lines.push_back(line);
	}
	std::sort(lines.begin(), lines.end());
	return lines;
}

std::vector<std::string> RowTexts(BWindow* window, BListView* list)
{
	std::vector<std::string> rows;
	if (!window->Lock())
		return rows;
	for (int32 i = 0; i < list->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
		// A row without text still adds an empty string, so indexes match the list's.
		rows.emplace_back(item != nullptr && item->Text() != nullptr ? item->Text() : "");
	}
	window->Unlock();
	return rows;
}
