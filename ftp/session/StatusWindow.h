// The session's status window as the FTP engine reports to it: the current
// step, the size of the file in progress, the bytes moved and the listing's
// counts. This is the engine-facing core only; the window that shows these
// values is added with the session windows.
#ifndef DROVI_STATUS_WINDOW_H
#define DROVI_STATUS_WINDOW_H

#include <mutex>
#include <string>

#include "SupportDefs.h"

class StatusWindow {
public:
	StatusWindow();
	virtual ~StatusWindow();

	// The window lock; the engine holds it around SetTypeOperation.
	bool Lock();
	void Unlock();

	void SetTypeOperation(const char* text);
	// Start of a new file of size bytes: the byte count goes back to 0.
	void SetMax(int64 size);
	// count more bytes of the file in progress were moved; called from
	// transfer worker threads.
	void SetNbOctet(int64 count);
	void LoadFD(int32 files, int32 directories);

	std::string Operation() const;
	std::string CountText() const;
	int64 Max() const;
	int64 BytesDone() const;

private:
	std::recursive_mutex fWindowLock;
	mutable std::mutex fByteLock;  // taken after the window lock
	std::string fOperation;
	std::string fCountText;
	int64 fMax;
	int64 fBytesDone;
};

#endif
