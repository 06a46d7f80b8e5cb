// The image handler classes: one handler object per image format the editor
// reads or writes (registered in QVRasterFilters), the progress and cancel
// interface of the window that runs a handler, the owning list of animation
// frames and the record through which a handler builds its options gadget.
// Pixels crossing this interface are 0xAARRGGBB words.
#ifndef QV_RASTER_IO_H
#define QV_RASTER_IO_H

#include "QVList.h"
#include "QVMessage.h"
#include "QVRString.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BLooper;
class QVDocument;
class QVRaster;
class QVRasterIO;
class QVJavaScriptIO;
class QVRasterAnimIO;
class QVRasterStillIO;

// Capability bits of QVRasterIO::Capabilities.
enum {
	kRasterIOReadsStill = 1,
	kRasterIOWritesStill = 2,
	kRasterIOReadsAnim = 4,
	kRasterIOWritesAnim = 8
};

// The bool a reader adds to its information message when the file broke off
// or its data is broken: the raster it gives holds what could be read.
constexpr const char kRasterInfoDamaged[] = "ra_damaged";

// What a running export reports to its host, and how the host asks it to
// stop: writers ask CancelRequested between their steps.
class QVRasterProgress {
public:
	virtual ~QVRasterProgress();
	virtual void StartProgress(int32 total) = 0;
	// A negative step leaves the bar; a null text leaves the status line.
	virtual void SetProgress(int32 step, const char* text) = 0;
	virtual void TerminateProgress() = 0;
	virtual void HideProgress() = 0;
	virtual bool CancelRequested() = 0;
};

// Animation frames; the list owns its rasters.
class QVRasterList : public QVList<QVRaster*> {
public:
	// `count` copies of the default raster are appended; `locked` gives the
	// list a lock of its own.
	explicit QVRasterList(QVRaster* defaultRaster = nullptr, int32 step = 32,
		int32 count = 0, bool locked = false);
	// A deep copy: a duplicate of each present raster of `other`.
	QVRasterList(const QVList<QVRaster*>& other, bool locked);
	~QVRasterList() override;

	// Deletes the rasters from the last to the first; the list ends empty.
	void DeleteRasters();
};

// The record handed to CreateView: the gadget edits `mInfo` in place and is
// stored in `fView`.
struct QVRasterView {
	QVRasterIO* fIO = nullptr;
	QVMessage* mInfo = nullptr;
	int32 fViewer = 0;
	QVDocument* mDoc = nullptr;
	void* fView = nullptr;
};

// The export windows and the handlers' option gadgets live in a library
// above this one; it installs itself here so that ShowExport and CreateView
// reach them. Without it ShowExport writes at once and no handler has
// options.
class QVExportWindows {
public:
	// The option gadgets a handler asks for.
	enum Options {
		kGifOptions, kAnimGifOptions, kJpegOptions, kPngOptions,
		kTargaOptions, kTranslatorOptions
	};

	virtual ~QVExportWindows();
	// Opens the export window over the copied `params` (the window owns
	// them); false when its interface cannot be built.
	virtual bool ShowStill(QVRasterStillIO* io, const char* name,
		QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
		int32 flags) = 0;
	virtual bool ShowAnim(QVRasterAnimIO* io, const char* name,
		QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
		int32 flags) = 0;
	// Stores a new gadget in `view.fView`; false when none is made.
	virtual bool CreateOptions(Options kind, QVRasterView& view) = 0;
	// The roll-over export's own window, over the copied `params` (the
	// window owns them); false when it is not shown.
	virtual bool ShowRollOver(QVJavaScriptIO* io, const char* path,
		QVDocument* doc, int32 viewer, QVMessage* params);
	// The export wizard over the document's view; false when it is not
	// shown.
	virtual bool ShowWizard(QVDocument* doc, int32 viewer);
};

class QVRasterIO {
public:
	QVRasterIO();
	virtual ~QVRasterIO();

	QVRasterIO(const QVRasterIO&) = delete;
	QVRasterIO& operator=(const QVRasterIO&) = delete;

	// Unique in the running program, in the order of construction from 1.
	uint32 Id() const { return fId; }
	virtual const char* MenuName() = 0;
	// Several extensions may be given, separated by ";".
	virtual const char* Extension() = 0;
	virtual const char* MimeType() = 0;
	virtual bool IsInternal() = 0;
	virtual uint32 Capabilities() = 0;
	virtual uint32 DefaultInterfaceFlags();
	virtual bool CreateView(QVRasterView& view) = 0;

	// The parameters used when a document has none for this handler; the
	// export window overwrites them after each finished export.
	QVMessage* DefaultParams() { return &fDefaultParams; }
	QVRString& LastFolder() { return fLastFolder; }
	QVRString& LastFileName() { return fLastFileName; }

	// Posts 'eXfi' with "io_id" to the export dispatcher, when there is one.
	void ShowExportFinished();
	static void SetExportDispatcher(BLooper* dispatcher);

	// Null until the export library installs itself; not owned.
	static QVExportWindows* ExportWindows();
	static void SetExportWindows(QVExportWindows* windows);

	// Every pixel composed over `colour` (QVAlphaBlend::Compose).
	static void RemoveTransparency(QVRaster* raster, uint32 colour);
	// Fully transparent pixels take `colour` with its own alpha, opaque ones
	// stay, the others are composed over `colour` (made opaque unless
	// `keepAlpha`).
	static void AdjustTransparency(QVRaster* raster, uint32 colour,
		bool keepAlpha);
	// A new 32-bit raster of that frame, platform-bitmap backed when
	// `native`; null when it cannot be made.
	static QVRaster* AllocRaster(QVRect<int32> frame, bool native);

protected:
	// The parameters an export window starts from: a copy of `params`, or
	// of the default parameters without them, with the document's
	// background as an opaque "ra_back_col" unless `params` hold one.
	// Owned by the caller.
	QVMessage* _ExportParams(QVDocument* doc, QVMessage* params);

	// The size estimate shared by both kinds: runs `write` into a fresh
	// temporary file and answers its size, or -1.
	static int32 _GuessSize(bool (*write)(void* context, const char* path),
		void* context);

private:
	QVMessage fDefaultParams;
	QVRString fLastFolder;
	QVRString fLastFileName;
	uint32 fId;
};

class QVRasterStillIO : public QVRasterIO {
public:
	bool CreateView(QVRasterView& view) override;

	virtual bool Accept(const char* path);
	virtual QVRaster* Read(const char* path, QVMessage* info, bool native);
	virtual bool Write(const char* path, QVRaster* raster, QVDocument* doc,
		int32 viewer, QVMessage* params, QVRasterProgress* progress);
	virtual QVRaster* Preview(QVRaster* raster, QVDocument* doc, int32 viewer,
		QVMessage* params, QVRasterProgress* progress, bool native);
	virtual int32 GuessSize(QVRaster* raster, QVDocument* doc, int32 viewer,
		QVMessage* params, QVRasterProgress* progress);
	virtual bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params);

	// The image of view `viewer` of the document, owned by the caller.
	static QVRaster* GetRaster(QVDocument* doc, int32 viewer, bool native);
};

class QVRasterAnimIO : public QVRasterIO {
public:
	bool CreateView(QVRasterView& view) override;

	virtual bool Accept(const char* path, QVMessage* info);
	virtual bool Read(const char* path, QVRasterList& list, int32 first,
		int32 last, QVMessage* info, bool native);
	virtual bool Write(const char* path, QVRasterList* frames,
		QVDocument* doc, int32 viewer, int32 first, int32 last,
		QVMessage* params, QVRasterProgress* progress);
	virtual bool Preview(QVRasterList& out, QVRasterList* frames,
		QVDocument* doc, int32 viewer, int32 first, int32 last,
		QVMessage* params, QVRasterProgress* progress, bool native);
	virtual int32 GuessSize(QVRasterList* frames, QVDocument* doc,
		int32 viewer, int32 first, int32 last, QVMessage* params,
		QVRasterProgress* progress);
	virtual bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params);
};

#endif
