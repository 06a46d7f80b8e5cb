// The user's gradient catalog: one shared object, core_catalog, holding the
// gradients of the catalog file in the editor's settings folder, each with a
// small rendered preview. Every addition and removal rewrites the file and
// tells the other catalog views to rebuild their lists.
//
// The catalog file: N (signed 32-bit, big-endian), then N records, each the
// size S of a flattened message (32-bit, big-endian) and the S bytes of that
// message (what 'entr'), which holds the archive of one gradient.
//
// Used from the window threads of the catalog views, one at a time.
#ifndef QV_CORE_CATALOG_H
#define QV_CORE_CATALOG_H

#include "QVList.h"
#include "QVRaster.h"
#include "SupportDefs.h"

class QVGradientBufferPreview;
class QVGradientContainer;
class QVMessage;

// What the catalog asks of a view that shows it: rebuild its rows after
// another view changed the entries. The gradient catalog views implement it.
class QVCoreCatalogView {
public:
	virtual ~QVCoreCatalogView();
	virtual void SyncWithCatalog() = 0;
};

class QVCoreCatalogEntry {
public:
	// No gradient, no preview, id 0.
	QVCoreCatalogEntry();
	// The gradient read from an archive, shown as "Gradient <id>".
	QVCoreCatalogEntry(QVMessage* archive, int32 id);
	// Deletes the gradient with its segment list and the preview.
	~QVCoreCatalogEntry();

	QVCoreCatalogEntry(const QVCoreCatalogEntry&) = delete;
	QVCoreCatalogEntry& operator=(const QVCoreCatalogEntry&) = delete;

	// Takes the gradient (deleting the previous one) and the id, and renders
	// the preview: a 110 × 15 strip of the ramp and a 25 × 25 picture of the
	// shape.
	void SetData1(QVGradientContainer* gradient, int32 id);
	// The gradient's archive, when there is a gradient.
	void Archive(QVMessage* archive);

	int32 Id() const { return fId; }
	QVGradientContainer* Gradient() const { return fGradient; }
	QVGradientBufferPreview* Preview() const { return fPreview; }
	// Owned by the preview.
	QVRaster* PreviewPixels() const { return fPreviewPixels; }
	QVRaster* PreviewPicture() const { return fPreviewPicture; }

private:
	void _DeleteGradient();

	int32 fId;
	QVGradientContainer* fGradient;
	QVGradientBufferPreview* fPreview;
	QVRaster* fPreviewPixels;
	QVRaster* fPreviewPicture;
};

class QVCoreCatalog {
public:
	// The virtual path of the catalog file.
	static const char* const kFilePath;

	// Loads the catalog file.
	QVCoreCatalog();
	// Saves the file, then deletes every entry.
	~QVCoreCatalog();

	QVCoreCatalog(const QVCoreCatalog&) = delete;
	QVCoreCatalog& operator=(const QVCoreCatalog&) = delete;

	// Deletes every entry (making the list when there is none).
	void CleanList();
	// Replaces the entries by the file's, numbered 1 to N in file order. A
	// missing file gives none; a damaged one the entries before the damage.
	void LoadEntries();
	// Writes every entry: into a temporary file beside the catalog file,
	// flushed to disk and renamed over it, so a failed save leaves the old
	// file as it was. False when the file could not be replaced.
	bool SaveEntries();

	// Takes the gradient (with its segment list) as a new entry numbered
	// with the new count, saves and tells the other views; null for a null
	// gradient.
	QVCoreCatalogEntry* AddItem(QVGradientContainer* gradient,
		QVCoreCatalogView* from);
	// Takes the entry out and deletes it, saves and tells the other views.
	// Ids are not renumbered until the next load.
	void RemoveItem(QVCoreCatalogEntry* entry, QVCoreCatalogView* from);
	// Asks every registered view but the last changer to rebuild, in the
	// order they registered.
	void PromptRegisteredGui();

	QVCoreCatalogEntry* ItemAt(int32 index) const;
	// -1 when there is no entry list.
	int32 CountItems() const;
	void RegisterMe(QVCoreCatalogView* view);
	// Takes a view out of the list (it is no longer prompted, nor remembered
	// as the last changer) and answers how many views stay registered, so
	// that the last view to go can delete the shared catalog.
	int32 UnregisterMe(QVCoreCatalogView* view);

private:
	QVList<QVCoreCatalogEntry*>* fEntries;
	QVList<QVCoreCatalogView*>* fViews;
	QVCoreCatalogView* fLastChanger;
};

// The catalog shared by every gradient catalog view; made by the first view.
extern QVCoreCatalog* core_catalog;

#endif
