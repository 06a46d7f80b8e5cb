// Engine-facing state of the session's status window.
#include "StatusWindow.h"

#include <cstdio>

StatusWindow::StatusWindow() : fMax(0), fBytesDone(0) {}

StatusWindow::~StatusWindow() = default;

bool StatusWindow::Lock()
{
	fWindowLock.lock();
	return true;
}

void StatusWindow::Unlock() { fWindowLock.unlock(); }

void StatusWindow::SetTypeOperation(const char* text)
{
	std::lock_guard<std::recursive_mutex> window(fWindowLock);
	std::lock_guard<std::mutex> bytes(fByteLock);
	fOperation = text != nullptr ? text : "";
}

void StatusWindow::SetMax(int64 size)
{
	std::lock_guard<std::recursive_mutex> window(fWindowLock);
	std::lock_guard<std::mutex> bytes(fByteLock);
	fMax = size;
	fBytesDone = 0;
}

void StatusWindow::SetNbOctet(int64 count)
{
	std::lock_guard<std::mutex> bytes(fByteLock);
	fBytesDone += count;
}

void StatusWindow::LoadFD(int32 files, int32 directories)
{
	std::lock_guard<std::recursive_mutex> window(fWindowLock);
	std::lock_guard<std::mutex> bytes(fByteLock);
	if (files == 0 && directories == 0) {
		fCountText.clear();
		return;
	}
	char text[96];
	snprintf(text, sizeof(text), "%d File(s), %d Directory(s) fetched...", (int)files,
		(int)directories);
	fCountText = text;
}

std::string StatusWindow::Operation() const
{
	std::lock_guard<std::mutex> bytes(fByteLock);
	return fOperation;
}

std::string StatusWindow::CountText() const
{
	std::lock_guard<std::mutex> bytes(fByteLock);
	return fCountText;
}

int64 StatusWindow::Max() const
{
	std::lock_guard<std::mutex> bytes(fByteLock);
	return fMax;
}

int64 StatusWindow::BytesDone() const
{
	std::lock_guard<std::mutex> bytes(fByteLock);
	return fBytesDone;
}
