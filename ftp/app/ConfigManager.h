// The FTP client's settings file: the saved connection forms and the global
// options (session font and firewall), held in memory while the program runs
// and written back in full on every change.
//
// Layout (integers little-endian int32, bytes uint8, strings an int32 length
// of 0 to 100 and that many bytes without terminator):
//   version (3), global flag (1 when a global record follows),
//   [font family, font style, font size byte, spare byte, extra, firewall
//    byte, firewall host, user, password, port, command, last flag byte
//    (version 3 on)],
//   number of forms, then per form: name, host, user, password, spare byte,
//   passive byte, port, local folder, host folder, comments, number of
//   mirrors and one string per mirror.
#ifndef DROVI_CONFIG_MANAGER_H
#define DROVI_CONFIG_MANAGER_H

#include <functional>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BList;

// One saved connection form. Strings are owned heap copies; null means a
// field that could not be read and counts as empty.
struct Record_tag {
	Record_tag() = default;
	~Record_tag();
	Record_tag(const Record_tag&) = delete;
	Record_tag& operator=(const Record_tag&) = delete;

	char* name = nullptr;
	char* host = nullptr;
	char* user = nullptr;
	char* password = nullptr;
	uint8 spare = 0;
	uint8 passive = 0;
	char* port = nullptr;
	char* localDir = nullptr;
	char* remoteDir = nullptr;
	char* comments = nullptr;
	std::vector<std::string> mirrors;
};

// The global options.
struct GRecord_tag {
	GRecord_tag() = default;
	~GRecord_tag();
	GRecord_tag(const GRecord_tag&) = delete;
	GRecord_tag& operator=(const GRecord_tag&) = delete;

	char* fontFamily = nullptr;
	char* fontStyle = nullptr;
	uint8 fontSize = 0;
	uint8 spare = 0;
	char* extra = nullptr;
	uint8 useFirewall = 0;
	char* fwHost = nullptr;
	char* fwUser = nullptr;
	char* fwPassword = nullptr;
	char* fwPort = nullptr;
	char* fwCommand = nullptr;
	uint8 lastFlag = 0;
};

class ConfigManager {
public:
	static const int32 kVersion = 3;
	// The longest string the file holds; the writer cuts longer texts at a
	// UTF-8 boundary so that the reader never refuses what was written.
	static const int32 kMaxString = 100;

	explicit ConfigManager(const char* path);
	~ConfigManager();
	ConfigManager(const ConfigManager&) = delete;
	ConfigManager& operator=(const ConfigManager&) = delete;

	// Replaces memory by the file's content; true when the whole file was
	// read. A string length outside 0..100 marks the file corrupted: the
	// corruption handler runs (by default an alert and the end of the
	// program) and the file is never written again by this manager. Only a
	// missing file starts from nothing (and is created empty); a file that
	// is there but cannot be read (its permissions, not a regular file, a
	// read error) is left as it is: the unreadable handler tells the user
	// why, and this manager never writes over it.
	bool LoadConfig();
	// Rewrites the whole file from memory (atomically); false when it could
	// not be written, after the write-failure handler ran with the text that
	// says why. A corrupted or unreadable file is not written (false, no
	// handler: the user was told when it was read).
	bool SaveConfig();

	BList* GetListName();
	Record_tag* GetRecord(const char* name);
	int32 IndexOf(Record_tag* record);
	void AddRecord(Record_tag* record, int index);
	int32 RemoveFromList(const char* name);
	void DeleteRecord(Record_tag* record);
	void SetGlobalRecord(GRecord_tag* record);
	GRecord_tag* GetGlobalRecord() { return global; }
	void DeleteGlobalRecord(GRecord_tag* record);

	int32 CountRecords() const { return static_cast<int32>(records.size()); }
	Record_tag* RecordAt(int32 index) const;
	const char* Path() const { return path.c_str(); }
	bool Corrupted() const { return corrupted; }
	bool Unreadable() const { return unreadable; }

	// The file's bytes for what memory holds.
	std::string Encode() const;

	// What happens on a corrupted file, on a file that cannot be read and
	// on a failed save. The defaults show the platform alert (the last two
	// with the text they are given, which names the file and the reason);
	// the corrupted one then ends the program with status 1. Tests replace
	// them.
	static void SetCorruptionHandler(std::function<void()> handler);
	static void SetUnreadableHandler(std::function<void(const std::string& text)> handler);
	static void SetWriteFailureHandler(std::function<void(const std::string& text)> handler);
	static const char* CorruptedText();

private:
	class Reader;

	void Clear();
	char* LoadString(Reader& reader);
	Record_tag* LoadRecord(Reader& reader);
	void Corrupt();
	// The file's name without its folder, for the texts the user reads.
	std::string FileName() const;

	std::string path;
	GRecord_tag* global;
	std::vector<Record_tag*> records;
	bool corrupted;
	bool unreadable = false;
};

// A heap copy (new[]) of text; a copy of "" for null.
char* DroviDuplicate(const char* text);

#endif
