// The start-up check of file types, its window and its rows.
#include "QVCheckMimeType.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "AppDefs.h"
#include "Message.h"
#include "MimeType.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVListColumn.h"
#include "QVPrefSetting.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"
#include "QVScreen.h"
#include "VellumixGlobals.h"

namespace {

// The checker most recently constructed, or null. It is atomic because other threads may ask for
// it through Running() while the checker's own thread is deleting it.
std::atomic<QVCheckMimeType*> sRunning{nullptr};

QVControl*
row_with_filler(QVControl* first)
{
	QVControl* row = new QVControl(nullptr, 0);
	row->AddChild(first, nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	return row;
}

QVLabel*
label(const char* text)
{
	QVLabel* gadget = new QVLabel(nullptr, 0);
	gadget->SetLabel(text, false);
	return gadget;
}

// Opens a type as the database knows it; false when it cannot.
bool
open_type(BMimeType* type, const char* name)
{
	return type->SetTo(name) == B_OK && type->InitCheck() == B_OK
		&& type->IsValid();
}

} // namespace


// The vx extension is registered on every start, whatever the setting says. The setting is written
// from the "Never do this check" box, so true means skip: only a present setting that reads false
// puts 'list' first in the queue, while missing settings or a true value put the quit request
// first.
QVCheckMimeType::QVCheckMimeType()
	:
	BLooper(nullptr, 10, 100),
	fEntries(nullptr, 8),
	fWindow(nullptr)
{
	sRunning.store(this);
	checkFileExtension();
	if (qv_initial_pref_settings != nullptr
		&& !qv_initial_pref_settings->PrefCheckFileType()) {
		PostMessage('list');
	} else {
		PostMessage(B_QUIT_REQUESTED);
		PostMessage('list');
	}
	// Messages posted above wait in the queue until the loop starts here, so none is handled
	// before the constructor has finished its work.
	Run();
}


// The window goes first, because its rows and check box messages hold plain pointers to the
// entries freed below. Quit() needs the window locked, and it deletes the window.
QVCheckMimeType::~QVCheckMimeType()
{
	if (fWindow != nullptr && fWindow->Lock()) {
		fWindow->QuitRequested();
		fWindow->Quit();
	}
	fWindow = nullptr;
	for (int32 i = fEntries.CountItems() - 1; i >= 0; i--) {
		_mime_app* entry = fEntries.ItemAt(i);
		entry->mime_type._free();
		entry->preferred_app._free();
		delete entry;
	}
	fEntries.MakeEmpty();
	QVCheckMimeType* self = this;
	// Clears the pointer only if it still names this checker, so one constructed later stays
	// registered. The exchange overwrites its first argument on failure, hence the local copy.
	sRunning.compare_exchange_strong(self, nullptr);
}


QVCheckMimeType*
QVCheckMimeType::Running()
{
	return sRunning.load();
}


// Adds "vx" to the document type's extensions unless it is there already. The comparison is
// case-sensitive, and a type that cannot be opened, or whose extensions cannot be read, is left
// alone.
void
QVCheckMimeType::checkFileExtension()
{
	BMimeType type;
	if (!open_type(&type, kVellumixDocumentType))
		return;
	BMessage extensions;
	if (type.GetFileExtensions(&extensions) != B_OK)
		return;
	const char* extension = nullptr;
	for (int32 i = 0; extensions.FindString("extensions", i, &extension)
			== B_OK; i++) {
		if (strcmp(extension, "vx") == 0)
			return;
	}
	// The list that was read is extended and written back whole, so the extensions already
	// registered survive.
	extensions.AddString("extensions", "vx");
	type.SetFileExtensions(&extensions);
}


// Collects the types of the raster filters that open in some other application. The window is
// created only when at least one is found; otherwise the looper asks itself to quit.
void
QVCheckMimeType::listInvalidMime()
{
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	if (filters == nullptr) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	for (uint32 i = 0; i < filters->CountFilters(); i++) {
		QVRasterIO* handler = filters->FilterAt(i);
		const char* name = handler != nullptr ? handler->MimeType() : nullptr;
		if (name == nullptr)
			continue;
		// Several filters may report the same type; the first makes the entry and later ones are
		// skipped, so each type gets one row.
		bool listed = false;
		for (int32 e = 0; e < fEntries.CountItems() && !listed; e++)
			listed = strcmp(fEntries.ItemAt(e)->mime_type.data, name) == 0;
		if (listed)
			continue;
		BMimeType type;
		if (!open_type(&type, name))
			continue;
		char signature[B_MIME_TYPE_LENGTH];
		// A type with no preferred application fails here and is not listed: only types held by
		// another application are offered.
		if (type.GetPreferredApp(signature, B_OPEN) != B_OK)
			continue;
		if (strcmp(signature, kVellumixSignature) == 0)
			continue;
		_mime_app* entry = new _mime_app();
		entry->mime_type.use(name);
		entry->preferred_app.use(signature);
		// Set before the window is built, since the window makes rows only for entries marked for
		// change.
		entry->associate = true;
		fEntries.AddItem(entry);
	}
	if (fEntries.CountItems() > 0)
		fWindow = new QVCheckMimeWin(this);
	else
		PostMessage(B_QUIT_REQUESTED);
}


// Takes over the entries still ticked, then quits. Ticks and Apply both go through the window's
// message loop, so a tick made before Apply is already stored in its entry when this runs.
void
QVCheckMimeType::fixInvalidMime()
{
	for (int32 i = 0; i < fEntries.CountItems(); i++) {
		_mime_app* entry = fEntries.ItemAt(i);
		BMimeType type;
		if (entry->associate && open_type(&type, entry->mime_type.data))
			type.SetPreferredApp(kVellumixSignature, B_OPEN);
	}
	PostMessage(B_QUIT_REQUESTED);
}


int32
QVCheckMimeType::quit()
{
	PostMessage(B_QUIT_REQUESTED);
	return 0;
}


void
QVCheckMimeType::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 'clos':
			PostMessage(B_QUIT_REQUESTED);
			break;
		case 'aply':
		case 'fixl':
			fixInvalidMime();
			break;
		case 'list':
			listInvalidMime();
			break;
		default:
			break;
	}
}


QVCheckMimeList::QVCheckMimeList()
	:
	QVListView(nullptr, 0)
{
}


// A column is detached before it is deleted. If the list refuses to let one go, the loop must
// stop, as ColumnAt(0) would return the same column forever.
QVCheckMimeList::~QVCheckMimeList()
{
	while (QVListColumn* column = ColumnAt(0)) {
		if (!RemoveColumn(column))
			break;
		delete column;
	}
}


// The base class lays out the rows first, because the boxes are placed from the resulting row
// rectangles.
void
QVCheckMimeList::FrameModified(QVRect<int32> frame, bool refresh)
{
	QVListView::FrameModified(frame, refresh);
	PlaceCheckBoxes();
}


void
QVCheckMimeList::PlaceCheckBoxes()
{
	// The list's children are placed in list coordinates; the list moves
	// them with its rows when it scrolls. Each box goes one pixel inside
	// its row as the row is laid out now, centred in the first column.
	QVListColumn* first = ColumnAt(0);
	const int32 width = first != nullptr ? first->Width() : 50;
	for (int32 i = 0; i < CountItems(); i++) {
		QVCheckMimeItem* item = dynamic_cast<QVCheckMimeItem*>(ItemAt(i));
		QVCheckBox* box = item != nullptr ? item->Check() : nullptr;
		if (box == nullptr)
			continue;
		const QVPoint<int32> size = box->CurrentMinSize();
		const QVRect<int32> row = ItemRect(i);
		// With a column 50 wide and a box 13 by 13, the left edge is 18.5 cut to 18 and the right
		// edge 31.5 cut to 31, so the box keeps its width of 13.
		const QVRect<int32> place(int32(0.5 * (width - size.x)), row.top + 1,
			int32(0.5 * (width - size.x) + size.x), row.top + size.y);
		box->SetFrame(place);
		box->SetClipRect(place);
	}
}


// Builds all controls and rows on the caller's thread, and shows the window last.
QVCheckMimeWin::QVCheckMimeWin(QVCheckMimeType* owner)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32), "Vellumix Mime Type Assocaitions",
		B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	fOwner(owner),
	fList(nullptr),
	fNeverBox(nullptr)
{
	QVControl* root = new QVControl(nullptr, 0);
	root->SetOrientation(1);
	root->SetBorder(QVRect<int32>(6, 6, 6, 6));
	root->AddChild(row_with_filler(
		label("The following file-types are hanlded by Vellumix")), nullptr);
	root->AddChild(row_with_filler(
		label("Select those you want to associate to Vellumix :")), nullptr);

	fList = new QVCheckMimeList();
	const char* const titles[3] = {"Change", "Mime Type",
		"Current Application"};
	for (int32 i = 0; i < 3; i++) {
		QVListColumn* column = new QVListColumn();
		column->SetLabel(titles[i]);
		// The ID is the column's index, and DrawItem picks its text by it: 1 is the type, 2 the
		// application. Column 0 gets no text because the check box sits there.
		column->SetID(uint32(i));
		column->Moveable(false);
		column->Hideable(false);
		if (i == 0) {
			column->SetWidth(50);
			column->SetMinWidth(50);
			column->SetMaxWidth(50);
		} else {
			// Together the columns take 50 + 150 + 220 = 420, which fits the list's minimum width
			// of 440.
			column->SetWidth(i == 1 ? 150 : 220);
		}
		fList->AddColumn(column, -1);
	}
	// Room for the two text columns without scrolling sideways.
	fList->SetUserMinSize(QVPoint<int32>(440, 120));
	root->AddChild(fList, nullptr);

	fNeverBox = new QVCheckBox(nullptr, 0);
	fNeverBox->SetLabel("Never do this check at startup", false);
	fNeverBox->SetMessage('nevr');
	fNeverBox->SetTarget(this, nullptr);
	fNeverBox->SetValue(false);
	root->AddChild(row_with_filler(fNeverBox), nullptr);

	QVControl* bottom = new QVControl(nullptr, 0);
	bottom->AddChild(new QVControl(nullptr, 0), nullptr);
	QVControl* buttons = new QVControl(nullptr, 0);
	QVButton* close = new QVButton(nullptr, 0);
	close->SetLabel("Close", false);
	close->SetMessage('clos');
	close->SetTarget(this, nullptr);
	QVButton* apply = new QVButton(nullptr, 0);
	apply->SetLabel("Apply", false);
	apply->SetMessage('aply');
	apply->SetTarget(this, nullptr);
	buttons->AddChild(close, nullptr);
	buttons->AddChild(apply, nullptr);
	bottom->AddChild(buttons, nullptr);
	root->AddChild(bottom, nullptr);
	apply->MakeDefault(true);

	for (int32 i = 0; i < owner->CountEntries(); i++) {
		QVCheckMimeType::_mime_app* entry = owner->EntryAt(i);
		if (!entry->associate)
			continue;
		QVCheckMimeItem* item = new QVCheckMimeItem(entry);
		fList->AddItem(item, -1, false);
		QVCheckBox* box = new QVCheckBox(nullptr, 0);
		box->SetLabel("", false);
		item->SetCheck(box);
		fList->AddChild(box, nullptr);
		BMessage message('chck');
		message.AddPointer("item", item);
		message.AddPointer("entry", entry);
		message.AddPointer("check", box);
		box->SetMessage(&message);
		box->SetTarget(this, nullptr);
		box->SetValue(entry->associate);
		// The box's minimum size is read just below, before the window is first shown, so it has
		// to be worked out here.
		box->RenderSetup(false);
		box->CalcMinSizes(false);
		// Each row is at least as high as its check box, whatever the
		// text's height; the boxes follow their rows at every layout and
		// scroll.
		item->SetMinimumHeight(box->CurrentMinSize().y + 2);
		// A box 14 high gives a row of 16, leaving a pixel above and below it. The height is set
		// now and also kept as a minimum, since RenderSetup computes the height again from the
		// text.
		item->SetHeight(box->CurrentMinSize().y + 2);
	}

	QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 480, 260),
		"Vellumix -- Mime Type Assocaitions");
	container->SetContent(root);
	AddChild(container);
	ResizeTo(480, 260);

	// Centres by half the difference in size: a screen span of 1000 and a window of 480 give a
	// left edge of 260.
	const QVRect<int32> screen = QVScreen().Frame();
	const BRect frame = Frame();
	MoveTo(0.5f * ((screen.right - screen.left) - (frame.right - frame.left)),
		0.5f * ((screen.bottom - screen.top) - (frame.bottom - frame.top)));
	Show();
}


void
QVCheckMimeWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		// A tick only changes the entry in memory; the type database is untouched until Apply.
		case 'chck':
		{
			void* entry = nullptr;
			void* check = nullptr;
			if (message->FindPointer("entry", &entry) == B_OK
				&& message->FindPointer("check", &check) == B_OK
				&& entry != nullptr && check != nullptr) {
				static_cast<QVCheckMimeType::_mime_app*>(entry)->associate
					= static_cast<QVCheckBox*>(check)->Value();
			}
			break;
		}
		// Stored as soon as the box is clicked, so it holds whether the window is then closed or
		// applied.
		case 'nevr':
			if (qv_pref_settings != nullptr && fNeverBox != nullptr)
				qv_pref_settings->SetPrefCheckFileType(fNeverBox->Value());
			break;
		case 'aply':
		case 'clos':
			// Both buttons end in the owner quitting, and its destructor then takes this window
			// down.
			if (fOwner != nullptr)
				fOwner->PostMessage(message);
			break;
		default:
			QVWindow::MessageReceived(message);
	}
}


// Returning false keeps the window from deleting itself, which would leave the owner with a
// dangling pointer. The request becomes 'clos' and travels to the owner like a click on Close.
bool
QVCheckMimeWin::QuitRequested()
{
	QVWindow::QuitRequested();
	PostMessage('clos');
	return false;
}


// The entry is borrowed from the checker, which must outlive the item.
QVCheckMimeItem::QVCheckMimeItem(QVCheckMimeType::_mime_app* entry)
	:
	fEntry(entry),
	fCheckBox(nullptr),
	fTextOffset(0),
	fMinimumHeight(0),
	fRowHeight(0)
{
}


QVCheckMimeItem::~QVCheckMimeItem()
{
}


// Measures the text and stores its vertical offset for DrawItem. With a minimum of 16, text 10
// high gives max(14, 16) = 16 and text 13 high gives 17.
void
QVCheckMimeItem::RenderSetup(QVControl* control)
{
	const char* text = fEntry != nullptr && fEntry->mime_type.data != nullptr
		? fEntry->mime_type.data : "";
	const QVPoint<int32> size = control->StringSize(text, &fTextOffset,
		nullptr);
	fRowHeight = std::max(size.y + 4, fMinimumHeight);
	SetHeight(fRowHeight);
}


void
QVCheckMimeItem::DrawItem(QVControl* control, QVRect<int32> frame,
	QVPoint<int32> offset, QVListColumn* column, int32 flags)
{
	QVListItem::DrawItem(control, frame, offset, column, flags);
	// Bit 1 wins over bit 2, so a row with both set uses the cursor pen.
	if ((flags & 1) != 0)
		control->SetHighPen(QV_PEN_TEXT_FG_CURSOR);
	else if ((flags & 2) != 0)
		control->SetHighPen(QV_PEN_TEXT_FG_MARKED);
	else
		control->SetHighPen(QV_PEN_TEXT);
	if (column == nullptr || fEntry == nullptr)
		return;
	const char* text = nullptr;
	if (column->ID() == 1)
		text = fEntry->mime_type.data;
	else if (column->ID() == 2)
		text = fEntry->preferred_app.data;
	if (text == nullptr)
		return;
	// The 2 added here is half of the 4 that RenderSetup adds to the text height, so the padding
	// is split above and below.
	control->DrawString(text, QVPoint<int32>(frame.left + GetLeftOffset(),
		frame.top + fTextOffset + 2), nullptr, -1, 0, false);
}
