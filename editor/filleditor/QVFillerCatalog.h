// The fill catalogs: the gradient catalog view, a list of the shared
// gradient catalog's entries (core_catalog) that takes gradient files
// dropped on it and deletes the selected entry; and the brush catalog, eight
// clickable tiles of predefined brush tips. Both invoke their own message
// when the user picks something, and the owner reads the choice back.
#ifndef QV_FILLER_CATALOG_H
#define QV_FILLER_CATALOG_H

#include "QVBrushRenderer.h"
#include "QVControl.h"
#include "QVCoreCatalog.h"
#include "QVListItem.h"

class QVGradientBufferPreview;
class QVGradientContainer;
class QVGroupExpander;
class QVListView;
class QVPictButton;
class QVRaster;

// One row of the gradient catalog view, 40 pixels high: the entry's name
// "Gradient <id>", its ramp and its shape.
class PredefItem : public QVListItem {
public:
	explicit PredefItem(QVCoreCatalogEntry* entry);
	~PredefItem() override;

	bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> where, uint32 buttons) override;
	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;
	void RenderSetup(QVControl* target) override;

	QVGradientBufferPreview* GetGradient() const;
	QVCoreCatalogEntry* GetEntry() const { return fEntry; }

private:
	QVCoreCatalogEntry* fEntry;
};

class QVFillerCatalogGradient : public QVControl, public QVCoreCatalogView {
public:
	// Codes between the view and its gadgets.
	enum { kInvoked = 1, kSelected = 2, kDelete = 3 };

	// Makes core_catalog when there is none (loading the catalog file) and
	// registers with it.
	QVFillerCatalogGradient();
	// Unregisters; the last view to go saves and deletes core_catalog.
	~QVFillerCatalogGradient() override;

	void MessageReceived(BMessage* message) override;
	void RenderSetup(bool refresh) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

	void SyncWithCatalog() override;
	void BuildDefault();

	// The preview geometry of the last invoked row's entry; null until a
	// row was invoked. The catalog keeps it.
	QVGradientContainer* GetGradient() const { return fCurrent; }

	QVGroupExpander* Expander() const { return fExpander; }
	QVPictButton* DeleteButton() const { return fDelete; }
	QVListView* List() const { return fList; }

	// Adds a gradient file's gradient (read as dropped files are) to the
	// catalog and a row for it; false when the file holds no gradient.
	bool AddFile(const char* path);

private:
	void _RedrawList();

	QVGroupExpander* fExpander;
	QVPictButton* fDelete;
	QVListView* fList;
	QVGradientContainer* fCurrent;
};

// One tile of the brush catalog: a 16 by 16 rendering of its brush.
class QVBrushItem : public QVControl {
public:
	QVBrushItem();
	~QVBrushItem() override;

	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	// Copies the brush, rebuilt at size 12, and renders the tile's picture.
	void SetBrush(QVPencilBrushRenderer* brush);
	void SetSelected(bool selected);
	bool Selected() const { return fSelected; }
	QVPencilBrushRenderer* GetBrush() { return &fBrush; }
	QVRaster* Preview() const { return fPreview; }

private:
	QVPencilBrushRenderer fBrush;
	QVRaster* fPreview;
	bool fSelected;
};

class QVFillerCatalogBrush : public QVControl {
public:
	enum { kTileCount = 8 };

	QVFillerCatalogBrush();
	~QVFillerCatalogBrush() override;

	void MessageReceived(BMessage* message) override;

	// The brush of the last clicked tile; the owner copies from it.
	QVPencilBrushRenderer* GetBrush() { return &fChosen; }
	QVBrushItem* Tile(int32 index) const;
	int32 CountTiles() const { return fCount; }

private:
	QVPencilBrushRenderer fChosen;
	int32 fCount;
	QVBrushItem* fTiles[kTileCount];
};

// Placeholders of the same family that no fill editor makes: a folding
// container holding a colour catalog, and empty colour and pattern catalogs.
class QVFillerCatalogContainer : public QVControl {
public:
	QVFillerCatalogContainer();
	explicit QVFillerCatalogContainer(const char* name);

private:
	void _Build();
};

class QVFillerCatalogColor : public QVControl {
public:
	QVFillerCatalogColor();
};

class QVFillerCatalogPattern : public QVControl {
public:
	QVFillerCatalogPattern();
};

#endif
