// The session's log as the FTP engine writes to it: every reply line and the
// logon steps. This is the engine-facing core only; the window that shows
// the lines is added with the session windows.
#ifndef DROVI_LOG_WINDOW_H
#define DROVI_LOG_WINDOW_H

#include <mutex>
#include <string>
#include <vector>

class LogWindow {
public:
	LogWindow();
	virtual ~LogWindow();

	// Appends one line; callable from any thread.
	void AddLine(const char* line);
	std::vector<std::string> Lines() const;

private:
	mutable std::mutex fLock;
	std::vector<std::string> fLines;
};

#endif
