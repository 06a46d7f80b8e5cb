// The start-up check of file types: makes the document type list the
// extension "vx", then (unless the preferences turned the check off) lists
// the image types the editor reads or writes for which another program is
// preferred, and lets the user make the editor their preferred program.
// The looper ends itself in every case and closes its window as it ends.
#ifndef QV_CHECK_MIME_TYPE_H
#define QV_CHECK_MIME_TYPE_H

#include "Looper.h"
#include "QVList.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVWindow.h"
#include "QVRString.h"

class QVCheckBox;
class QVCheckMimeWin;

class QVCheckMimeType : public BLooper {
public:
	struct _mime_app {
		QVRString mime_type;
		QVRString preferred_app;
		bool associate;
	};

	// Checks the extension in the creator's thread, then runs.
	QVCheckMimeType();
	~QVCheckMimeType() override;

	void MessageReceived(BMessage* message) override;

	static void checkFileExtension();
	void listInvalidMime();
	void fixInvalidMime();
	int32 quit();

	int32 CountEntries() const { return fEntries.CountItems(); }
	_mime_app* EntryAt(int32 index) const { return fEntries.ItemAt(index); }
	QVCheckMimeWin* Window() const { return fWindow; }

	// The looper while one runs (for tests), else null.
	static QVCheckMimeType* Running();

private:
	QVList<_mime_app*> fEntries;
	QVCheckMimeWin* fWindow;
};

// The list of the window: places each row's check box on its row when the
// list is laid out (the list carries its children along when it scrolls).
class QVCheckMimeList : public QVListView {
public:
	QVCheckMimeList();
	// The list does not own the columns it is given: they go here.
	~QVCheckMimeList() override;
	void FrameModified(QVRect<int32> frame, bool refresh) override;
	void PlaceCheckBoxes();
};

class QVCheckMimeWin : public QVWindow {
public:
	explicit QVCheckMimeWin(QVCheckMimeType* owner);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	QVCheckMimeList* List() const { return fList; }
	QVCheckBox* NeverBox() const { return fNeverBox; }

private:
	QVCheckMimeType* fOwner;
	QVCheckMimeList* fList;
	QVCheckBox* fNeverBox;
};

class QVCheckMimeItem : public QVListItem {
public:
	explicit QVCheckMimeItem(QVCheckMimeType::_mime_app* entry);
	~QVCheckMimeItem() override;

	void RenderSetup(QVControl* control) override;
	void DrawItem(QVControl* control, QVRect<int32> frame,
		QVPoint<int32> offset, QVListColumn* column, int32 flags) override;

	QVCheckBox* Check() const { return fCheckBox; }
	void SetCheck(QVCheckBox* box) { fCheckBox = box; }
	// The row's height: the text's plus 4, at least the check box's plus 2.
	int32 RowHeight() const { return fRowHeight; }
	void SetMinimumHeight(int32 height) { fMinimumHeight = height; }

private:
	QVCheckMimeType::_mime_app* fEntry;
	QVCheckBox* fCheckBox;
	int32 fTextOffset;
	int32 fMinimumHeight;
	int32 fRowHeight;
};

#endif
