// Reading and writing the FTP client's settings file.
#include "ConfigManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Alert.h"
#include "List.h"
#include "SafeFile.h"

namespace {

// Turns a settings file into connection forms and global options in memory, and back into bytes.
// LoadConfig reads all the bytes, then walks them with a Reader through LoadString and LoadRecord;
// Encode writes the same fields in the same order, so a change to one side needs the same change
// on the other. A corrupted or unreadable file sets a flag that is never reset, and from then on
// the manager neither loads nor saves. The handlers are shared by every manager and guarded by one
// lock, while the records themselves have no lock.
std::mutex gHandlerLock;
std::function<void()> gCorruptionHandler;
std::function<void(const std::string&)> gUnreadableHandler;
std::function<void(const std::string&)> gWriteFailureHandler;

const char* kCorruptedText =
	"Your settings file looks corrupted\nRemove Drovi_settings_data and restart Drovi.";

void FreeText(char*& text)
{
	delete[] text;
	text = nullptr;
}

// Writes the lowest byte first whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
// The unsigned copy keeps the shifts well defined for negative values.
void PutInt32(std::string& out, int32 value)
{
	uint32 bits = static_cast<uint32>(value);
	for (int shift = 0; shift < 32; shift += 8)
		out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// The length stored is that of the text after the cut, so a text of 150 ASCII characters goes out
// as the count 100 and its first 100 bytes.
void PutString(std::string& out, const char* text)
{
	size_t length = safe_file::Utf8Cut(text, ConfigManager::kMaxString);
	PutInt32(out, static_cast<int32>(length));
	if (length > 0)
		out.append(text, length);
}

}  // namespace

char* DroviDuplicate(const char* text)
{
	if (text == nullptr)
		text = "";
	size_t length = strlen(text);
	char* copy = new char[length + 1];
	memcpy(copy, text, length + 1);
	return copy;
}

Record_tag::~Record_tag()
{
	// The list holds the addresses of the fields, so FreeText clears the members themselves and
	// not copies of the pointers. A new string field must be added here or it leaks.
	for (char** text : {&name, &host, &user, &password, &port, &localDir, &remoteDir, &comments})
		FreeText(*text);
}

GRecord_tag::~GRecord_tag()
{
	for (char** text : {&fontFamily, &fontStyle, &extra, &fwHost, &fwUser, &fwPassword, &fwPort,
			 &fwCommand})
		FreeText(*text);
}

// A cursor over the file's bytes; every read is bounded by what is left.
class ConfigManager::Reader {
public:
	// Keeps only a reference, so the string must outlive the reader.
	explicit Reader(const std::string& bytes) : fBytes(bytes), fAt(0) {}

	bool Int32(int32* value)
	{
		// fAt never passes the size, so this unsigned subtraction cannot wrap. On failure neither
		// the position nor the caller's value changes.
		if (fBytes.size() - fAt < 4)
			return false;
		uint32 bits = 0;
		// Without the step through unsigned char, a byte such as 0x80 could be sign-extended and
		// set all the higher bits of the result.
		for (int i = 0; i < 4; i++)
			bits |= static_cast<uint32>(static_cast<unsigned char>(fBytes[fAt + i])) << (8 * i);
		fAt += 4;
		*value = static_cast<int32>(bits);
		return true;
	}

	bool Byte(uint8* value)
	{
		if (fAt >= fBytes.size())
			return false;
		*value = static_cast<uint8>(fBytes[fAt++]);
		return true;
	}

	bool Bytes(char* into, size_t size)
	{
		if (fBytes.size() - fAt < size) {
			// A string cut short uses up the rest of the file, so later reads fail too and AtEnd
			// stops the loop over the forms.
			fAt = fBytes.size();
			return false;
		}
		memcpy(into, fBytes.data() + fAt, size);
		fAt += size;
		return true;
	}

	bool AtEnd() const { return fAt >= fBytes.size(); }

private:
	const std::string& fBytes;
	size_t fAt;
};

ConfigManager::ConfigManager(const char* filePath)
	: path(filePath != nullptr ? filePath : ""), global(nullptr), corrupted(false)
{
}

ConfigManager::~ConfigManager()
{
	Clear();
}

void ConfigManager::Clear()
{
	for (Record_tag* record : records)
		DeleteRecord(record);
	records.clear();
	DeleteGlobalRecord(global);
	global = nullptr;
}

void ConfigManager::SetCorruptionHandler(std::function<void()> handler)
{
	std::lock_guard<std::mutex> hold(gHandlerLock);
	gCorruptionHandler = std::move(handler);
}

void ConfigManager::SetUnreadableHandler(std::function<void(const std::string&)> handler)
{
	std::lock_guard<std::mutex> hold(gHandlerLock);
	gUnreadableHandler = std::move(handler);
}

void ConfigManager::SetWriteFailureHandler(std::function<void(const std::string&)> handler)
{
	std::lock_guard<std::mutex> hold(gHandlerLock);
	gWriteFailureHandler = std::move(handler);
}

namespace {

// Hands the text to the handler, or shows it in a warning alert.
void Tell(const std::function<void(const std::string&)>& wanted, const std::string& text)
{
	// The handler is copied under the lock and called after its release, so a handler may itself
	// set another one without deadlock.
	std::function<void(const std::string&)> handler;
	{
		std::lock_guard<std::mutex> hold(gHandlerLock);
		handler = wanted;
	}
	if (handler)
		handler(text);
	else
		(new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))
			->Go();
}

}  // namespace

std::string ConfigManager::FileName() const
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* ConfigManager::CorruptedText()
{
	return kCorruptedText;
}

void ConfigManager::Corrupt()
{
	// Set before the handler runs, since a handler may return: loading then goes on in the
	// callers, which test this flag to unwind.
	corrupted = true;
	std::function<void()> handler;
	{
		std::lock_guard<std::mutex> hold(gHandlerLock);
		handler = gCorruptionHandler;
	}
	if (handler) {
		handler();
		return;
	}
	(new BAlert("", kCorruptedText, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT))->Go();
	exit(1);
}

// Null means either corruption or the end of the file, and callers tell them apart by the
// corrupted flag. Once that is set, the remaining calls return at once, so the handler runs only
// once per load. The caller owns the text.
char* ConfigManager::LoadString(Reader& reader)
{
	if (corrupted)
		return nullptr;
	int32 length = 0;
	if (!reader.Int32(&length))
		return nullptr;
	if (length < 0 || length > kMaxString) {
		Corrupt();
		return nullptr;
	}
	// The parentheses zero the buffer, which supplies the terminator the file does not store.
	char* text = new char[length + 1]();
	if (!reader.Bytes(text, static_cast<size_t>(length))) {
		delete[] text;
		return nullptr;
	}
	return text;
}

Record_tag* ConfigManager::LoadRecord(Reader& reader)
{
	Record_tag* record = new Record_tag;
	record->name = LoadString(reader);
	record->host = LoadString(reader);
	record->user = LoadString(reader);
	record->password = LoadString(reader);
	reader.Byte(&record->spare);
	reader.Byte(&record->passive);
	record->port = LoadString(reader);
	record->localDir = LoadString(reader);
	record->remoteDir = LoadString(reader);
	record->comments = LoadString(reader);
	int32 mirrors = 0;
	if (!reader.Int32(&mirrors))
		mirrors = 0;
	// A negative count gives no mirrors.
	for (int32 i = 0; i < mirrors && !corrupted; i++) {
		char* mirror = LoadString(reader);
		if (mirror == nullptr && !corrupted) {
			// The file ended: no more mirrors can follow.
			break;
		}
		if (mirror != nullptr)
			record->mirrors.push_back(mirror);
		delete[] mirror;
	}
	return record;
}

bool ConfigManager::LoadConfig()
{
	// Memory is emptied before the checks below, so a load that is refused leaves no forms and no
	// global record behind.
	Clear();
	if (path.empty() || corrupted || unreadable)
		return false;
	std::string bytes;
	int error = 0;
	if (!safe_file::ReadAll(path, &bytes, &error)) {
		if (error == ENOENT) {
			// A missing file is created empty, as the first start expects.
			safe_file::Replace(path, std::string());
			return false;
		}
		// The file holds the user's saved connections even when this run
		// cannot read them (owned by another user after a run as root, a
		// damaged disk): it is never replaced by the defaults.
		unreadable = true;
		Tell(gUnreadableHandler, "The settings file " + FileName() + " could not be read: "
			+ safe_file::Reason(error) + ".\nIt is left as it is, and the changes made in "
			+ "this session will not be saved.");
		return false;
	}
	if (bytes.empty())
		return false;
	Reader reader(bytes);
	int32 version = 0;
	if (!reader.Int32(&version))
		return false;
	if (version != kVersion)
		printf("Old settings version.\n");
	int32 flag = 0;
	if (!reader.Int32(&flag))
		return false;
	// With any other flag the file goes straight on to the number of forms, and global stays null.
	if (flag == 1) {
		GRecord_tag* record = new GRecord_tag;
		record->fontFamily = LoadString(reader);
		record->fontStyle = LoadString(reader);
		reader.Byte(&record->fontSize);
		reader.Byte(&record->spare);
		record->extra = LoadString(reader);
		reader.Byte(&record->useFirewall);
		record->fwHost = LoadString(reader);
		record->fwUser = LoadString(reader);
		record->fwPassword = LoadString(reader);
		record->fwPort = LoadString(reader);
		record->fwCommand = LoadString(reader);
		// Files up to version 2 lack this byte and get 1. Encode always writes the current
		// version, so the next save adds it.
		if (version > 2)
			reader.Byte(&record->lastFlag);
		else
			record->lastFlag = 1;
		// Stored before the corruption check, so that Clear frees a half-read record too.
		global = record;
	}
	if (corrupted) {
		Clear();
		return false;
	}
	int32 count = 0;
	if (!reader.Int32(&count))
		return false;
	// A form count larger than what the file holds stops at the file's end
	// instead of making empty forms by the million.
	for (int32 i = 0; i < count && !reader.AtEnd(); i++) {
		Record_tag* record = LoadRecord(reader);
		if (corrupted) {
			// This record is not in the list yet, so Clear would miss it.
			DeleteRecord(record);
			Clear();
			return false;
		}
		records.push_back(record);
	}
	return true;
}

std::string ConfigManager::Encode() const
{
	std::string out;
	PutInt32(out, kVersion);
	if (global != nullptr) {
		PutInt32(out, 1);
		PutString(out, global->fontFamily);
		PutString(out, global->fontStyle);
		out.push_back(static_cast<char>(global->fontSize));
		out.push_back(static_cast<char>(global->spare));
		PutString(out, global->extra);
		out.push_back(static_cast<char>(global->useFirewall));
		PutString(out, global->fwHost);
		PutString(out, global->fwUser);
		PutString(out, global->fwPassword);
		PutString(out, global->fwPort);
		PutString(out, global->fwCommand);
		out.push_back(static_cast<char>(global->lastFlag));
	} else {
		PutInt32(out, 0);
	}
	PutInt32(out, static_cast<int32>(records.size()));
	for (const Record_tag* record : records) {
		PutString(out, record->name);
		PutString(out, record->host);
		PutString(out, record->user);
		PutString(out, record->password);
		out.push_back(static_cast<char>(record->spare));
		out.push_back(static_cast<char>(record->passive));
		PutString(out, record->port);
		PutString(out, record->localDir);
		PutString(out, record->remoteDir);
		PutString(out, record->comments);
		PutInt32(out, static_cast<int32>(record->mirrors.size()));
		for (const std::string& mirror : record->mirrors)
			PutString(out, mirror.c_str());
	}
	return out;
}

bool ConfigManager::SaveConfig()
{
	// A corrupted or unreadable file stays as it is, for the user to look
	// at, mend or remove.
	if (path.empty() || corrupted || unreadable)
		return false;
	if (safe_file::Replace(path, Encode()))
		return true;
	// Copied at once, before building the message or showing an alert can change errno.
	int error = errno;
	Tell(gWriteFailureHandler, "The settings file " + FileName() + " could not be saved: "
		+ safe_file::Reason(error) + ".");
	return false;
}

// The caller owns the list and each name in it; BList does not free its items, so the names need
// delete[].
BList* ConfigManager::GetListName()
{
	BList* names = new BList(20);
	for (Record_tag* record : records)
		names->AddItem(DroviDuplicate(record->name));
	return names;
}

// The first match wins, so a later form with the same name is not found. A null name field matches
// "".
Record_tag* ConfigManager::GetRecord(const char* name)
{
	if (name == nullptr)
		return nullptr;
	for (Record_tag* record : records) {
		if (strcmp(record->name != nullptr ? record->name : "", name) == 0)
			return record;
	}
	return nullptr;
}

Record_tag* ConfigManager::RecordAt(int32 index) const
{
	if (index < 0 || index >= CountRecords())
		return nullptr;
	return records[static_cast<size_t>(index)];
}

// Compares pointers, not contents. Null gives -1, as AddRecord never stores it.
int32 ConfigManager::IndexOf(Record_tag* record)
{
	for (size_t i = 0; i < records.size(); i++) {
		if (records[i] == record)
			return static_cast<int32>(i);
	}
	return -1;
}

// Takes ownership, so a record must not be added twice. With three forms, index 1 inserts before
// the second, while 3 or -1 appends.
void ConfigManager::AddRecord(Record_tag* record, int index)
{
	if (record == nullptr)
		return;
	if (index < 0 || static_cast<size_t>(index) >= records.size())
		records.push_back(record);
	else
		records.insert(records.begin() + index, record);
}

// Only takes the form out of the list and does not free it: fetch the pointer with GetRecord
// first, then add it again or pass it to DeleteRecord. An unknown name gives -1 and changes
// nothing.
int32 ConfigManager::RemoveFromList(const char* name)
{
	Record_tag* record = GetRecord(name);
	int32 index = IndexOf(record);
	if (index >= 0)
		records.erase(records.begin() + index);
	return index;
}

// The record must be out of the list by now, or Clear would delete it a second time.
void ConfigManager::DeleteRecord(Record_tag* record)
{
	delete record;
}

void ConfigManager::SetGlobalRecord(GRecord_tag* record)
{
	// Setting the record already held would otherwise free it and keep a dangling pointer. Null is
	// accepted and makes Encode write the flag 0.
	if (record == global)
		return;
	DeleteGlobalRecord(global);
	global = record;
}

void ConfigManager::DeleteGlobalRecord(GRecord_tag* record)
{
	delete record;
}
