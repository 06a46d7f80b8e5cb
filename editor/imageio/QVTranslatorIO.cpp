// Writing pictures through the platform's image translators.
#include "QVTranslatorIO.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "MimeType.h"
#include "QVAlphaBlend.h"
#include "QVDocument.h"
#include "QVImageFiles.h"
#include "QVRaster.h"
#include "Rect.h"
#include "View.h"

namespace {

// The platform's own bitmap format, which every translator writes and
// which is no export of its own.
const char kPlatformBitmapMime[] = "image/x-be-bitmap";

}	// namespace


// fFormat stays zeroed until InstantiateMultiple copies a format in, and Write passes its type to
// the translator. The strings set here are released in the destructor.
QVTranslatorIO::QVTranslatorIO(const char* name, const char* mimeType,
	const char* extension, uint32 id)
	:
	fTranslator(id)
{
	memset(&fFormat, 0, sizeof(fFormat));
	fName.use(name);
	fMimeType.use(mimeType);
	fExtension.use(extension);
	if (name != nullptr && name[0] != '\0')
		fTitle = std::string("Export using BeOS Translator '") + name + "'";
	else
		fTitle = "Export with a BeOS Translator";
}


QVTranslatorIO::~QVTranslatorIO()
{
	fName._free();
	fMimeType._free();
	fExtension._free();
}


// Turns "jpg" into ".jpg", leaves ".jpg" alone and gives an empty string for null or empty input.
std::string
QVTranslatorIO::DottedExtension(const char* extension)
{
	if (extension == nullptr || extension[0] == '\0')
		return std::string();
	if (extension[0] == '.')
		return extension;
	return std::string(".") + extension;
}


// Adds at most one handler per translator; those without a usable output format, or whose queries
// fail, are passed over. Handlers keep the roster pointer, so a roster passed in must outlive
// them.
void
QVTranslatorIO::InstantiateMultiple(QVList<QVRasterIO*>& list,
	BTranslatorRoster* roster)
{
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster->GetAllTranslators(&ids, &count) != B_OK || ids == nullptr)
		return;
	for (int32 i = 0; i < count; i++) {
		const char* name = nullptr;
		const char* info = nullptr;
		int32 version = 0;
		if (roster->GetTranslatorInfo(ids[i], &name, &info, &version) != B_OK)
			continue;
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK
			|| formats == nullptr)
			continue;
		// The last bitmap image format that is not the platform's own.
		const translation_format* chosen = nullptr;
		for (int32 f = 0; f < formatCount; f++) {
			if (formats[f].group == B_TRANSLATOR_BITMAP
				&& strcasecmp(formats[f].MIME, kPlatformBitmapMime) != 0)
				chosen = &formats[f];
		}
		if (chosen == nullptr)
			continue;
		// Stays empty when the MIME database knows no extension for the type; of several, the
		// first is taken.
		std::string extension;
		BMimeType type(chosen->MIME);
		BMessage extensions;
		const char* first = nullptr;
		if (type.IsValid() && type.GetFileExtensions(&extensions) == B_OK
			&& extensions.FindString("extensions", &first) == B_OK)
			extension = DottedExtension(first);
		QVTranslatorIO* handler = new QVTranslatorIO(name, chosen->MIME,
			extension.c_str(), uint32(ids[i]));
		// Copied by value, so the handler doesn't depend on the format array, which belongs to the
		// translator.
		handler->fFormat = *chosen;
		handler->fRoster = roster;
		list.AddItem(handler);
	}
	// The roster allocates the id array for its caller, unlike the names and formats, which are
	// not freed here.
	delete[] ids;
}


BTranslatorRoster*
QVTranslatorIO::_Roster() const
{
	return fRoster != nullptr ? fRoster : BTranslatorRoster::Default();
}


// Clearing the view first lets a translator that reports success but makes no view count as a
// failure.
bool
QVTranslatorIO::MakeConfigurationView(BView*& view, BRect& rect)
{
	view = nullptr;
	return _Roster()->MakeConfigurationView(translator_id(fTranslator),
		&fConfiguration, &view, &rect) == B_OK && view != nullptr;
}


namespace {

// The translator's output written straight into the file as it comes,
// rather than gathered in memory first: writes only append, and reading
// back is refused, as the translators write their formats front to back.
class FileOutput : public BPositionIO {
public:
	// The file is borrowed: Write creates it beforehand and commits it afterwards.
	explicit FileOutput(qv_image::AtomicFile* file) : fFile(file) {}

	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }

	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		// The test is against the length, not fPosition. After 100 bytes only a write at 100 is
		// taken; going back to 0 to patch a header is refused. fPosition isn't moved here because
		// BPositionIO::Write seeks forward itself.
		if (position != fLength)
			return B_NOT_ALLOWED;
		if (!fFile->Write(buffer, size))
			return B_IO_ERROR;
		fLength += off_t(size);
		return ssize_t(size);
	}

	off_t Seek(off_t position, uint32 mode) override
	{
		// Any mode other than SEEK_SET and SEEK_CUR counts from the end: with 100 bytes written,
		// -10 gives 90. Seeking there succeeds, though a write would then be refused.
		const off_t base = mode == SEEK_SET ? 0
			: mode == SEEK_CUR ? fPosition : fLength;
		if (base + position < 0)
			return B_BAD_VALUE;
		fPosition = base + position;
		return fPosition;
	}

	off_t Position() const override { return fPosition; }

	status_t GetSize(off_t* size) const override
	{
		*size = fLength;
		return B_OK;
	}

private:
	qv_image::AtomicFile* fFile;
	off_t fLength = 0;
	off_t fPosition = 0;
};

} // namespace


bool
QVTranslatorIO::Write(const char* path, QVRaster* given, QVDocument* doc,
	int32 viewer, QVMessage* params, QVRasterProgress* progress)
{
	qv_image::WriteRaster raster(given, doc, viewer);
	if (raster.Get() == nullptr || raster.Get()->Bits() == nullptr)
		return false;
	// Fetches the translator's current settings into the message that Translate receives below.
	_Roster()->GetConfigurationMessage(translator_id(fTranslator),
		&fConfiguration);

	bool compose = false;
	int32 background = 0;
	if (params != nullptr) {
		params->FindBool("ra_hasbackcol", &compose);
		// Composing needs both the flag and a colour; with the colour absent the pixels are copied
		// as they are.
		compose = compose
			&& params->FindInt32("ra_back_col", &background);
	}
	int32 step = 0;
	if (progress != nullptr) {
		progress->StartProgress(compose ? 3 : 2);
		progress->SetProgress(step++, "Gathering Raster Info…");
		if (compose)
			progress->SetProgress(step++, "Composing Alpha Layer…");
	}

	QVRaster* pixels = raster.Get();
	const int32 width = pixels->Width();
	const int32 height = pixels->Height();
	// BRect's right and bottom edges are inclusive, hence the minus one. B_RGB32 has four bytes a
	// pixel like the raster, but row lengths may differ, so rows are copied singly.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
	bool written = false;
	if (bitmap->InitCheck() == B_OK) {
		pixels->Lock();
		const uint8* from = static_cast<const uint8*>(pixels->Bits());
		uint8* to = static_cast<uint8*>(bitmap->Bits());
		const size_t rowLength = size_t(width) * 4;
		for (int32 y = 0; y < height; y++) {
			const uint8* source = from + size_t(y) * pixels->BytesPerRow();
			uint8* target = to + size_t(y) * bitmap->BytesPerRow();
			if (!compose) {
				memcpy(target, source, rowLength);
				continue;
			}
			const uint32* in = reinterpret_cast<const uint32*>(source);
			uint32* out = reinterpret_cast<uint32*>(target);
			for (int32 x = 0; x < width; x++)
				out[x] = QVAlphaBlend::Compose(in[x], uint32(background));
		}
		pixels->Unlock();

		// The stream owns the bitmap from here on.
		BBitmapStream stream(bitmap);
		// Prevents the delete below from freeing the bitmap a second time; that delete is for a
		// bitmap that failed InitCheck.
		bitmap = nullptr;
		qv_image::AtomicFile file;
		if (file.Create(path)) {
			if (progress != nullptr)
				progress->SetProgress(step++, "Exporting with the Translator…");
			FileOutput translated(&file);
			// Commit is reached only if the translation succeeded, so broken output is never
			// committed.
			written = _Roster()->Translate(translator_id(fTranslator), &stream,
					&fConfiguration, &translated, fFormat.type) == B_OK
				&& file.Commit();
		}
	}
	delete bitmap;
	if (progress != nullptr) {
		progress->SetProgress(step, "Done !");
		progress->TerminateProgress();
	}
	return written;
}


// Without export windows the picture is written at once and the parameter copy deleted here; a
// null path then answers false. With windows, the copy is handed to ShowStill and not touched
// again.
bool
QVTranslatorIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	QVMessage* copy = _ExportParams(doc, params);
	QVExportWindows* windows = ExportWindows();
	if (windows == nullptr) {
		const bool written = path != nullptr
			&& Write(path, nullptr, doc, viewer, copy, nullptr);
		delete copy;
		return written;
	}
	return windows->ShowStill(this, path, doc, viewer, copy, ExportTitle(),
		31);
}


// Answers false when there are no export windows to build the options.
bool
QVTranslatorIO::CreateView(QVRasterView& view)
{
	QVExportWindows* windows = ExportWindows();
	return windows != nullptr
		&& windows->CreateOptions(QVExportWindows::kTranslatorOptions, view);
}
