// Handlers that write pictures through the platform's image translators:
// one per installed translator that writes a bitmap image in a format other
// than the platform's own bitmap format. They write single images only and
// read nothing (the loaders call the translators directly).
#ifndef QV_TRANSLATOR_IO_H
#define QV_TRANSLATOR_IO_H

#include <string>

#include "Message.h"
#include "QVRasterIO.h"
#include "TranslatorRoster.h"

class BRect;
class BView;

class QVTranslatorIO : public QVRasterStillIO {
public:
	QVTranslatorIO(const char* name, const char* mimeType,
		const char* extension, uint32 id);

	// Appends one new handler per suitable translator of `roster` (the
	// default roster when null), in the roster's order.
	static void InstantiateMultiple(QVList<QVRasterIO*>& list,
		BTranslatorRoster* roster = nullptr);

	~QVTranslatorIO() override;

	const char* MenuName() override { return _Text(fName); }
	const char* Extension() override { return _Text(fExtension); }
	const char* MimeType() override { return _Text(fMimeType); }
	bool IsInternal() override { return false; }
	uint32 Capabilities() override { return kRasterIOWritesStill; }

	bool CreateView(QVRasterView& view) override;
	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;
	bool Write(const char* path, QVRaster* raster, QVDocument* doc,
		int32 viewer, QVMessage* params, QVRasterProgress* progress) override;

	// The translator's own view of its settings; true when it has one.
	bool MakeConfigurationView(BView*& view, BRect& rect);

	uint32 TranslatorId() const { return fTranslator; }
	const translation_format& OutputFormat() const { return fFormat; }
	// The window title of its export.
	const char* ExportTitle() const { return fTitle.c_str(); }

	// `extension` with a "." in front unless it has one; "" for none.
	static std::string DottedExtension(const char* extension);

private:
	static const char* _Text(const QVRString& text)
	{
		return text.data != nullptr ? text.data : "";
	}
	BTranslatorRoster* _Roster() const;

	uint32 fTranslator;
	translation_format fFormat;
	QVRString fName;
	QVRString fMimeType;
	QVRString fExtension;
	// Refreshed from the roster before each write.
	BMessage fConfiguration;
	BTranslatorRoster* fRoster = nullptr;
	std::string fTitle;
};

#endif
