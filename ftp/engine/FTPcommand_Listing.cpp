// The host directory listing of the FTP engine: LIST over a data connection,
// read line by line into the panes' lists, the listing view and the table.
#include "FTPcommand.h"

#include "EntryStringItem.h"
#include "OS.h"
#include "ListView.h"
#include "ListingLine.h"
#include "SocketIPS.h"
#include "StatusBar.h"
#include "StatusWindow.h"

namespace {

// A batch of listing rows goes to the views after this many rows or this
// long (in microseconds), whichever comes first.
const size_t kListingBatch = 4096;
const bigtime_t kListingInterval = 100000;

}  // namespace

int FTPcommand::LISTING(const char* path, EntryList* files, EntryList* directories,
	StatusWindow* status, int mode, BListView* view, StatusBar* bar)
{
	std::string command = "LIST";
	if (path != nullptr)
		command += std::string(" ") + path;

	if (mode == kPassive) {
		int dataPort = PASV();
		if (dataPort == 0)
			return 1;
		SocketIPS* data = new SocketIPS;
		data->SetConnectTimeout(fConnectTimeout);
		if (data->Connect(fHost, dataPort) != 0) {
			delete data;
			return 1;
		}
		SetData(data);
		int result = SendCommand(command);
		if (result == 0)
			result = WaitFor("150", "125", "421", "550");
		if (result != 0) {
			DropData();
			return result;
		}
	} else {
		for (int32 tries = 0;; tries++) {
			if (tries >= kMaxDataTries || fStop)
				return 1;
			if (PORT() != 0)
				return 1;
			int result = SendCommand(command);
			if (result == 0)
				result = WaitFor("150", "125", "421", "425");
			if (result == 3) {
				// 425: the next PORT goes 10 ports further on.
				SetListener(nullptr);
				if (fDataPort != 0)
					fDataPort += 9;
				continue;
			}
			if (result != 0) {
				SetListener(nullptr);
				return result;
			}
			break;
		}
		if (Waiting() != 0) {
			DropData();
			return 1;
		}
	}

	bool complete = ExpoitLISTING(files, directories, status, view, bar);
	if (!complete)
		return FinishFailedData(1);
	DropData();
	// A listing that the server did not end with 226 may be cut short; it
	// must not be taken (and cached) as the whole directory.
	int result = WaitFor("226", "226", "421", "500");
	return fStop ? 1 : result;
}

bool FTPcommand::ExpoitLISTING(EntryList* files, EntryList* directories,
	StatusWindow* status, BListView* view, StatusBar* bar)
{
	EraseMiniBase();
	int32 fileCount = 0;
	int32 directoryCount = 0;

	if (view != nullptr) {
		if (!view->LockLooper())
			return false;
		view->MakeEmpty();
		view->UnlockLooper();
	}
	SocketIPS* data = fData.get();
	if (data == nullptr)
		return false;

	// Rows for the listing view and the count for the status line are handed
	// over in batches: each batch takes the windows' locks once, selects its
	// last row and scrolls once, so a long listing fills in linear time and
	// the windows stay free between batches.
	std::vector<BListItem*> pending;
	bigtime_t lastFlush = system_time();
	auto flush = [&]() {
		lastFlush = system_time();
		if (status != nullptr && fileCount + directoryCount > 0)
			status->LoadFD(fileCount, directoryCount);
		if (view != nullptr && !pending.empty()) {
			if (!view->LockLooper()) {
				for (BListItem* item : pending)
					delete item;
				pending.clear();
				return false;
			}
			view->SetHighColor(rgb_color{0, 0, 100, 255});
			for (BListItem* item : pending)
				view->AddItem(item);
			pending.clear();
			view->Select(view->CountItems() - 1);
			view->ScrollToSelection();
			view->UnlockLooper();
		}
		if (bar != nullptr) {
			if (!bar->LockLooper())
				return false;
			if (status != nullptr)
				bar->SetText(status->CountText().c_str());
			bar->UnlockLooper();
		}
		return true;
	};
	auto finish = [&](bool result) {
		if (!flush())
			return false;
		return result;
	};
	auto drop = [&]() {
		for (BListItem* item : pending)
			delete item;
		pending.clear();
		return false;
	};

	std::string line;
	for (;;) {
		if (fStop)
			return drop();
		bool cut = false;
		bool got = data->RecvListingLine(line, &cut);
		if (fStop)
			return drop();
		if (!got)
			return finish(!data->IsClosed());  // end of the data, unless it was broken off
		if (line.empty())
			return finish(true);

		ListingLine entry;
		std::string overLimit;
		if (cut)
			overLimit = "a line longer than " + std::to_string(SocketIPS::kMaxLine) + " bytes";
		if (cut || !ParseListingLine(line, entry, &overLimit)) {
			// An entry the listing cannot hold is not lost without a word;
			// the line is shown with its control characters made visible.
			if (!overLimit.empty()) {
				std::string shown;
				for (char c : line.substr(0, 80)) {
					unsigned char byte = static_cast<unsigned char>(c);
					shown += byte < 0x20 || byte == 0x7F ? '?' : c;
				}
				if (line.size() > 80)
					shown += "...";
				Log(("Entry not listed, " + overLimit + ": " + shown).c_str());
			}
			continue;
		}

		if (entry.type == ListingLine::kFile)
			fileCount++;
		else
			directoryCount++;
		auto makeItem = [&entry](const char* text) {
			EntryStringItem* item = new EntryStringItem(text, 0, true);
			item->SetType(entry.type);
			return item;
		};
		if (entry.type != ListingLine::kDirectory && files != nullptr)
			files->push_back(makeItem(entry.name.c_str()));
		if (entry.type != ListingLine::kFile && directories != nullptr)
			directories->push_back(makeItem(entry.name.c_str()));
		if (view != nullptr)
			pending.push_back(makeItem(line.c_str()));
		AddName(entry.name.c_str());
		AddSize(entry.size);

		if (pending.size() >= kListingBatch || system_time() - lastFlush >= kListingInterval) {
			if (!flush())
				return false;
		}
	}
}
