// Helpers of the FTP engine tests: a recorder of alerts, temporary folders,
// files, SHA-256 digests and running a command-line tool.
#ifndef DROVI_TEST_SUPPORT_H
#define DROVI_TEST_SUPPORT_H

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Answers every alert with its first button and records its text. Installed
// for the lifetime of the object.
class AlertRecorder {
public:
	AlertRecorder();
	~AlertRecorder();
	std::vector<std::string> Texts() const;
	void Clear();

private:
	mutable std::mutex fLock;
	std::vector<std::string> fTexts;
};

// A fresh folder under the temporary folder, removed with its contents.
class TempDir {
public:
	explicit TempDir(const char* prefix = "drovi");
	~TempDir();
	const std::string& Path() const { return fPath; }
	// Path with a final "/", as the engine takes local folders.
	std::string Slash() const { return fPath + "/"; }

private:
	std::string fPath;
};

bool WriteFile(const std::string& path, const std::string& bytes, int mode = 0644);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::string Sha256(const std::string& bytes);
std::string Sha256File(const std::string& path);
// Deterministic test bytes of the given length.
std::string TestBytes(size_t length, unsigned seed);

// A window made for a test (the status or log window the engine reports
// into) that runs until the holder goes, then quits.
template <class W>
class OwnedWindow {
public:
	template <class... Args>
	explicit OwnedWindow(Args&&... args) : fWindow(new W(std::forward<Args>(args)...))
	{
	}
	~OwnedWindow()
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}
	OwnedWindow(const OwnedWindow&) = delete;
	OwnedWindow& operator=(const OwnedWindow&) = delete;

	W* get() const { return fWindow; }
	W* operator->() const { return fWindow; }

private:
	W* fWindow;
};

// The non-empty lines of a text (a CR before each end dropped), sorted.
std::vector<std::string> SortedLines(const std::string& text);

class BListView;
class BWindow;
// The texts of a list's rows, read under its window's lock.
std::vector<std::string> RowTexts(BWindow* window, BListView* list);

// Runs a program with the given arguments (no shell) and returns its exit
// status; its standard output goes to output when given.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Waits until condition() holds or the time runs out; true when it held.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 10000);

#include "TestSupport_inline.h"

#endif
