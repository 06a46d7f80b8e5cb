// The gradient catalog, its entries and its file.
#include "QVCoreCatalog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "PathMapping.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"

// Keeps a list of gradients in memory in step with one file. Loading turns each length-prefixed
// record into an entry that owns a gradient and its rendered preview; saving flattens the entries
// back in list order. Adding or removing changes the list first, then rewrites the whole file,
// then prompts the registered views except the one that made the change. The catalog owns its
// entries but not the views, so a view has to unregister before it goes away.
QVCoreCatalog* core_catalog = nullptr;

const char* const QVCoreCatalog::kFilePath
	= "/boot/home/config/settings/Vandoral/Vellumix/gradients";

namespace {

const uint32 kEntryWhat = 'entr';

// The casts come before the shifts because a uint8 promotes to signed int, where a byte of 128 or
// more shifted by 24 would reach the sign bit. Bytes 0, 0, 1, 2 give 258. The caller makes sure
// that four bytes are there.
uint32
ReadBigEndian(const uint8* bytes)
{
	return static_cast<uint32>(bytes[0]) << 24
		| static_cast<uint32>(bytes[1]) << 16
		| static_cast<uint32>(bytes[2]) << 8 | bytes[3];
}


void
AppendBigEndian(std::vector<uint8>& out, uint32 value)
{
	out.push_back(static_cast<uint8>(value >> 24));
	out.push_back(static_cast<uint8>(value >> 16));
	out.push_back(static_cast<uint8>(value >> 8));
	out.push_back(static_cast<uint8>(value));
}


// Makes every missing folder of a real path.
void
MakeFolders(const std::string& folder)
{
	// Starting at 1 skips the leading slash, so "/a/b" makes "/a" and then, as npos takes the
	// whole string, "/a/b". A folder that exists makes mkdir fail, and the walk simply goes on.
	for (size_t slash = folder.find('/', 1); ;
			slash = folder.find('/', slash + 1)) {
		mkdir(folder.substr(0, slash).c_str(), 0755);
		if (slash == std::string::npos)
			break;
	}
}


// Replaces `path` by `bytes` without ever leaving it half written, making
// its folder first when missing.
bool
ReplaceFile(const std::string& path, const std::vector<uint8>& bytes)
{
	const size_t slash = path.rfind('/');
	MakeFolders(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
	return platform_detail::ReplaceFileContents(path, bytes.data(), bytes.size(), 0644);
}

}	// namespace


QVCoreCatalogView::~QVCoreCatalogView()
{
}


QVCoreCatalogEntry::QVCoreCatalogEntry()
	:
	fId(0),
	fGradient(nullptr),
	fPreview(nullptr),
	fPreviewPixels(nullptr),
	fPreviewPicture(nullptr)
{
}


QVCoreCatalogEntry::QVCoreCatalogEntry(QVMessage* archive, int32 id)
	:
	QVCoreCatalogEntry()
{
	// The delegated constructor has already set every pointer to null, which SetData1 needs
	// because it deletes the old gradient and preview.
	SetData1(new QVGradientContainer(archive), id);
}


QVCoreCatalogEntry::~QVCoreCatalogEntry()
{
	_DeleteGradient();
	delete fPreview;
}


void
QVCoreCatalogEntry::_DeleteGradient()
{
	if (fGradient == nullptr)
		return;
	// The container does not free its segment list, so the list goes first, while the container
	// can still be asked for it.
	delete fGradient->GetGradient();
	delete fGradient;
	fGradient = nullptr;
}


void
QVCoreCatalogEntry::SetData1(QVGradientContainer* gradient, int32 id)
{
	// Passing the gradient already held keeps it and only renders the preview afresh.
	if (gradient != fGradient)
		_DeleteGradient();
	fGradient = gradient;
	fId = id;

	// The two raster pointers lead into the preview, so they are cleared together with it.
	delete fPreview;
	fPreview = nullptr;
	fPreviewPixels = nullptr;
	fPreviewPicture = nullptr;
	if (fGradient == nullptr)
		return;
	// The preview keeps a copy of the segments in its own list, so the
	// entry's gradient can change or go without touching it.
	fPreview = new QVGradientBufferPreview(QVRect<int32>(0, 0, 109, 14),
		QVRect<int32>(0, 0, 24, 24), "Gradient buffer");
	fPreview->SetGradientType(fGradient->GetGradientType());
	fPreview->SetOffset(fGradient->GetOffset());
	fPreview->SetFreq(fGradient->GetFreq());
	fPreview->SetAmplitude(fGradient->GetAmplitude());
	fPreview->SetStrech(fGradient->GetStrech());
	if (fPreview->GetGradient() != nullptr)
		fPreview->GetGradient()->Copy(fGradient->GetGradient());
	// The picture's rectangle runs from 0 to 24 each way, so (12, 12) is its middle pixel and (25,
	// 12) lies one past its right edge in the same row.
	fPreview->SetSxSy(12, 12);
	fPreview->SetExEy(25, 12);
	fPreviewPixels = fPreview->GetBuffer();
	fPreviewPicture = fPreview->GetBufferPreview();
}


void
QVCoreCatalogEntry::Archive(QVMessage* archive)
{
	if (fGradient != nullptr && archive != nullptr)
		fGradient->Archive(archive);
}


QVCoreCatalog::QVCoreCatalog()
	:
	fEntries(nullptr),
	fViews(new QVList<QVCoreCatalogView*>(nullptr, 16)),
	fLastChanger(nullptr)
{
	// With fEntries still null this call makes the list; the one inside LoadEntries then finds it
	// and only empties it.
	CleanList();
	LoadEntries();
}


QVCoreCatalog::~QVCoreCatalog()
{
	if (fEntries != nullptr) {
		// Must come before CleanList, which deletes the entries that the save archives.
		SaveEntries();
		CleanList();
		delete fEntries;
	}
	fViews->MakeEmpty();
	delete fViews;
	if (core_catalog == this)
		core_catalog = nullptr;
}


void
QVCoreCatalog::CleanList()
{
	if (fEntries == nullptr) {
		fEntries = new QVList<QVCoreCatalogEntry*>(nullptr, 16);
		return;
	}
	// Pointers that callers got from ItemAt or AddItem dangle after this, on a reload too.
	for (int32 i = 0; i < fEntries->CountItems(); i++)
		delete fEntries->ItemAt(i);
	fEntries->MakeEmpty();
}


void
QVCoreCatalog::LoadEntries()
{
	CleanList();
	std::ifstream in(PathMapping::ToReal(std::string(kFilePath)),
		std::ios::binary);
	if (!in)
		return;
	// The extra parentheses around the first iterator keep this from being parsed as a function
	// declaration.
	const std::vector<uint8> bytes((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());

	// The file is outside input: the count and every record size are
	// checked against the bytes that are left, and each message is read
	// with the bounded reader. Loading stops at the first damage and keeps
	// the entries before it.
	size_t at = 0;
	const size_t total = bytes.size();
	if (total < 4)
		return;
	const int32 count = static_cast<int32>(ReadBigEndian(bytes.data()));
	at = 4;
	// A record takes at least the 4 bytes of its size, so a 20-byte file, with 16 left after the
	// count, can announce 4 records at most.
	if (count <= 0 || static_cast<uint64>(count) > (total - at) / 4)
		return;
	QVMessage message(kEntryWhat);
	for (int32 i = 0; i < count; i++) {
		if (total - at < 4)
			return;
		const uint32 size = ReadBigEndian(bytes.data() + at);
		at += 4;
		// Comparing with the bytes left, instead of adding to `at`, cannot overflow, and `at`
		// never passes `total`. The second limit keeps the cast to int32 from turning negative.
		if (size > total - at || size > 0x7FFFFFFFu)
			return;
		if (!message.Unflatten(bytes.data() + at, static_cast<int32>(size)))
			return;
		at += size;
		fEntries->AddItem(new QVCoreCatalogEntry(&message, i + 1));
		message.MakeEmpty();
	}
}


bool
QVCoreCatalog::SaveEntries()
{
	if (fEntries == nullptr)
		return false;
	// The records are made first, so the count written is the number of
	// records that really follow it.
	std::vector<uint8> records;
	int32 written = 0;
	QVMessage message(kEntryWhat);
	for (int32 i = 0; i < fEntries->CountItems(); i++) {
		QVCoreCatalogEntry* entry = fEntries->ItemAt(i);
		if (entry == nullptr)
			continue;
		message.MakeEmpty();
		entry->Archive(&message);
		const int32 size = message.FlattenedSize();
		if (size <= 0)
			continue;
		std::vector<uint8> flat(static_cast<size_t>(size));
		int32 flatSize = size;
		if (!message.Flatten(flat.data(), &flatSize))
			continue;
		// The prefix is the length of the buffer inserted next, so a reader steps exactly to the
		// following record. An entry that fails above adds neither part and is not counted.
		AppendBigEndian(records, static_cast<uint32>(size));
		records.insert(records.end(), flat.begin(), flat.end());
		written++;
	}
	std::vector<uint8> bytes;
	bytes.reserve(records.size() + 4);
	AppendBigEndian(bytes, static_cast<uint32>(written));
	bytes.insert(bytes.end(), records.begin(), records.end());
	return ReplaceFile(PathMapping::ToReal(std::string(kFilePath)), bytes);
}


QVCoreCatalogEntry*
QVCoreCatalog::AddItem(QVGradientContainer* gradient, QVCoreCatalogView* from)
{
	if (gradient == nullptr || fEntries == nullptr)
		return nullptr;
	// Set before the prompt below, which skips this view; a null `from` skips none of the
	// registered views.
	fLastChanger = from;
	QVCoreCatalogEntry* entry = new QVCoreCatalogEntry();
	entry->SetData1(gradient, fEntries->CountItems() + 1);
	fEntries->AddItem(entry);
	SaveEntries();
	PromptRegisteredGui();
	return entry;
}


void
QVCoreCatalog::RemoveItem(QVCoreCatalogEntry* entry, QVCoreCatalogView* from)
{
	if (entry == nullptr || fEntries == nullptr)
		return;
	fLastChanger = from;
	// The entry leaves the list before it is deleted, so neither the save nor a view's rebuild
	// meets a dangling pointer.
	const int32 index = fEntries->IndexOf(entry);
	if (index >= 0)
		fEntries->RemoveItem(index);
	delete entry;
	SaveEntries();
	PromptRegisteredGui();
}


void
QVCoreCatalog::PromptRegisteredGui()
{
	for (int32 i = 0; i < fViews->CountItems(); i++) {
		QVCoreCatalogView* view = fViews->ItemAt(i);
		// The last changer is not reset afterwards: a later direct call skips the same view until
		// another change or its unregistering.
		if (view != nullptr && view != fLastChanger)
			view->SyncWithCatalog();
	}
}


QVCoreCatalogEntry*
QVCoreCatalog::ItemAt(int32 index) const
{
	if (fEntries == nullptr || index < 0 || index >= fEntries->CountItems())
		return nullptr;
	return fEntries->ItemAt(index);
}


int32
QVCoreCatalog::CountItems() const
{
	return fEntries != nullptr ? fEntries->CountItems() : -1;
}


void
QVCoreCatalog::RegisterMe(QVCoreCatalogView* view)
{
	fViews->AddItem(view);
}


int32
QVCoreCatalog::UnregisterMe(QVCoreCatalogView* view)
{
	// Walking from the end keeps the lower indexes valid after a removal, and takes out a view
	// that was registered twice.
	for (int32 i = fViews->CountItems() - 1; i >= 0; i--) {
		if (fViews->ItemAt(i) == view)
			fViews->RemoveItem(i);
	}
	if (fLastChanger == view)
		fLastChanger = nullptr;
	return fViews->CountItems();
}
