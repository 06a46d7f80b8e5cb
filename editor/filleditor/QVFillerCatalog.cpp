/*
 * Shows the gradients of core_catalog as list rows and a set of brush tips as tiles, and reports
 * the user's pick to an owner. Gadgets send small message codes to their enclosing view, whose
 * MessageReceived stores the choice first and then invokes its own message, so the owner can read
 * the choice back at once. The gradient views share one global catalog: the first view creates it,
 * the last one deletes it, and rows only point at entries the catalog holds. A list and the
 * catalog must therefore change together, in AddFile, in the delete command or in SyncWithCatalog.
 * The brush tiles hold their own brush copies and share nothing.
 */
#include "QVFillerCatalog.h"

#include <cstdio>
#include <string>

#include "Bitmap.h"
#include "Message.h"
#include "QVBitmap.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientContainer.h"
#include "QVGradientFiles.h"
#include "QVGroupExpander.h"
#include "QVListView.h"
#include "QVPictButton.h"
#include "QVPreferences.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"

namespace {

// The delete button's picture: a small bin in dark grey with a lighter lid,
// on the transparent index.
const uint8*
DeletePicture()
{
	// The 16 by 16 index picture is filled on the first call and kept in static storage, so the
	// returned pointer stays valid and later calls return the same bytes.
	static uint8 pixels[256];
	static bool made = false;
	if (!made) {
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 0; x < 16; x++) {
				uint8 index = 0xFF;
				// Row 2 is the handle, row 3 the lid, and rows 5 to 14 the body. Row 4 matches no
				// case and stays transparent, which separates the lid from the body.
				if (y == 2 && x >= 6 && x <= 9)
					index = 0x0B;
				else if (y == 3 && x >= 3 && x <= 12)
					index = 0x0B;
				else if (y >= 5 && y <= 14 && x >= 4 && x <= 11) {
					const bool edge = x == 4 || x == 11 || y == 14;
					// Two upright ribs at columns 6 and 9 share the edge's index. At row 8, column
					// 6 becomes 0x08 and column 7 becomes 0x16.
					const bool rib = (x == 6 || x == 9) && y >= 6 && y <= 12;
					index = edge || rib ? 0x08 : 0x16;
				}
				pixels[y * 16 + x] = index;
			}
		}
		made = true;
	}
	return pixels;
}

} // namespace


// #pragma mark - PredefItem


PredefItem::PredefItem(QVCoreCatalogEntry* entry)
	:
	fEntry(entry)
{
	SetHeight(40);
}


// The entry is not freed here, because it belongs to the catalog. A row must not be used once its
// entry has been removed there.
PredefItem::~PredefItem()
{
}


bool
PredefItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
	(void)where;
	(void)buttons;
	(void)clicks;
	return true;
}


void
PredefItem::MouseHold(QVPoint<int32> where, uint32 buttons)
{
	(void)where;
	(void)buttons;
}


void
PredefItem::RenderSetup(QVControl* target)
{
	QVListItem::RenderSetup(target);
	// Set again after the base class's setup, so the row ends up 40 high whatever that call did;
	// DrawItem's offsets rely on this height.
	SetHeight(40);
}


QVGradientBufferPreview*
PredefItem::GetGradient() const
{
	return fEntry != nullptr ? fEntry->Preview() : nullptr;
}


void
PredefItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	if (target == nullptr || target->Container() == nullptr
			|| target->Window() == nullptr || target->IsHidden())
		return;
	QVListItem::DrawItem(target, cell, origin, column, flags);
	// Bit 0 of the flags marks a selected row. The two edge pens are then swapped, so that the row
	// looks pressed in instead of raised.
	const bool selected = (flags & 1) != 0;
	target->SetHighPen(selected ? QV_PEN_DARK : QV_PEN_SHINE);
	target->HLine(cell.left, cell.top, cell.right);
	target->SetHighPen(selected ? QV_PEN_SHINE : QV_PEN_DARK);
	target->HLine(cell.left, cell.bottom, cell.right);
	if (fEntry == nullptr)
		return;
	const int32 left = cell.left + GetLeftOffset();
	// Large enough for any id: "Gradient " takes 9 characters, the longest int 11 and the
	// terminator 1, which makes 21.
	char name[32];
	snprintf(name, sizeof(name), "Gradient %d", int(fEntry->Id()));
	target->SetHighPen(QV_PEN_TEXT_FG_MARKED);
	target->DrawString(name, QVPoint<int32>(left + 1, cell.top + 10), nullptr);
	// The ramp and the shape picture are tested separately, so an entry that has just one of them
	// still shows it.
	if (fEntry->PreviewPixels() != nullptr)
		qv_draw_raster(target, fEntry->PreviewPixels(),
			QVPoint<int32>(left, cell.top + 15));
	if (fEntry->PreviewPicture() != nullptr)
		qv_draw_raster(target, fEntry->PreviewPicture(),
			QVPoint<int32>(left + 115, cell.top + 5));
}


// #pragma mark - QVFillerCatalogGradient


QVFillerCatalogGradient::QVFillerCatalogGradient()
	:
	QVControl(NULL, 0),
	fExpander(nullptr),
	fDelete(nullptr),
	fList(nullptr),
	fCurrent(nullptr)
{
	// Only the first view finds no catalog and makes one. Each view registers, and the destructor
	// relies on that registration to tell when the last one leaves.
	if (core_catalog == nullptr)
		core_catalog = new QVCoreCatalog();
	core_catalog->RegisterMe(this);

	SetOrientation(1);
	fExpander = new QVGroupExpander(NULL, 0);
	fExpander->SetLabel("Gradient Catalog", false);
	AddChild(fExpander, nullptr);

	QVControl* group = new QVControl(NULL, 0);
	group->SetOrientation(1);
	AddChild(group, nullptr);
	fExpander->AddTarget(group);

	QVControl* row = new QVControl(NULL, 0);
	fDelete = new QVPictButton(QVPictButton::MakePicture(DeletePicture()));
	fDelete->SetMessage(kDelete);
	fDelete->SetTarget(this, nullptr);
	fDelete->SetBubbleHelp("Delete the selected gradient");
	// Nothing is selected yet; the button is enabled when a kSelected message arrives with a valid
	// selection.
	fDelete->SetEnabled(false);
	row->AddChild(fDelete, nullptr);
	row->AddChild(new QVControl(NULL, 0), nullptr);
	group->AddChild(row, nullptr);

	fList = new QVListView(NULL, 0);
	fList->HideColumnBar(true, false);
	fList->HideHideButton(true, false);
	fList->SetUserMinSize(QVPoint<int32>(150, 130));
	fList->SetMessage(kInvoked);
	fList->SetSelectionMessage(kSelected);
	fList->SetTarget(this, nullptr);
	group->AddChild(fList, nullptr);
	fExpander->SetValue(false);

	// Comes last because it fills fList, which has to exist by then.
	BuildDefault();
}


QVFillerCatalogGradient::~QVFillerCatalogGradient()
{
	// The shared catalog goes with the last view that shows it (saving its
	// file first); the others only leave it.
	if (core_catalog != nullptr && core_catalog->UnregisterMe(this) == 0) {
		QVCoreCatalog* catalog = core_catalog;
		// The global is cleared before the delete, so nothing can reach the dying catalog through
		// it, and a view made later creates a new one.
		core_catalog = nullptr;
		delete catalog;
	}
}


void
QVFillerCatalogGradient::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
}


void
QVFillerCatalogGradient::BuildDefault()
{
	// Appends a row for each entry without clearing the list first. Calling it on a filled list
	// would double the rows, which is why SyncWithCatalog empties the list before it.
	if (core_catalog == nullptr)
		return;
	for (int32 i = 0; i < core_catalog->CountItems(); i++) {
		QVCoreCatalogEntry* entry = core_catalog->ItemAt(i);
		if (entry == nullptr)
			continue;
		fList->AddItem(new PredefItem(entry), -1, false);
	}
	_RedrawList();
}


void
QVFillerCatalogGradient::SyncWithCatalog()
{
	const bool locked = Lock();
	const int32 entries = core_catalog != nullptr ? core_catalog->CountItems() : 0;
	// Only the counts are compared. With 3 rows and 3 entries the list and its selection stay as
	// they are; with 3 rows and 2 entries all rows are rebuilt. Without a catalog the count is 0,
	// which clears the list.
	if (fList->CountItems() != entries) {
		// The selected row's entry may be gone: forget the current gradient.
		fCurrent = nullptr;
		QVListItem* first = fList->MakeEmpty(false);
		delete first;
		fDelete->SetEnabled(false);
		BuildDefault();
	}
	if (locked)
		Unlock();
}


void
QVFillerCatalogGradient::_RedrawList()
{
	// The constructor also gets here through BuildDefault, before the view is in a window; there
	// is nothing to redraw then.
	if (fList->Container() != nullptr && fList->Window() != nullptr)
		fList->RedrawSelf();
}


void
QVFillerCatalogGradient::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kInvoked:
		{
			PredefItem* row = dynamic_cast<PredefItem*>(
				fList->ItemAt(fList->CurrentSelection()));
			// The cast gives null for a missing item as well as for one of another type, so an
			// invocation without a usable row is ignored.
			if (row != nullptr) {
				// Has to be set before Invoke, since the owner answers that message by calling
				// GetGradient.
				fCurrent = row->GetGradient();
				Invoke(NULL);
			}
			break;
		}
		case kSelected:
			fDelete->SetEnabled(fList->CurrentSelection() >= 0);
			break;
		case kDelete:
		{
			const int32 index = fList->CurrentSelection();
			PredefItem* row = dynamic_cast<PredefItem*>(fList->ItemAt(index));
			if (row != nullptr) {
				// The entry is read from the row now because the row is deleted before the catalog
				// is told.
				QVCoreCatalogEntry* entry = row->GetEntry();
				// fCurrent points into the entry about to be removed, so it is forgotten first. If
				// another row was the last one invoked, it stays valid and is kept.
				if (fCurrent == row->GetGradient())
					fCurrent = nullptr;
				// The row leaves the list before it is deleted, and before the catalog drops the
				// entry, so no row is left pointing at a removed entry.
				fList->RemoveItem(row, false);
				delete row;
				if (core_catalog != nullptr)
					core_catalog->RemoveItem(entry, this);
			}
			_RedrawList();
			fDelete->SetEnabled(false);
			break;
		}
		default:
			QVControl::MessageReceived(message);
	}
}


bool
QVFillerCatalogGradient::AddFile(const char* path)
{
	if (core_catalog == nullptr)
		return false;
	QVGradientContainer* gradient = qv_gradient_files::GradientFromFile(path);
	if (gradient == nullptr)
		return false;
	QVCoreCatalogEntry* entry = core_catalog->AddItem(gradient, this);
	if (entry == nullptr)
		return false;
	fList->AddItem(new PredefItem(entry), -1, false);
	_RedrawList();
	return true;
}


bool
QVFillerCatalogGradient::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	// Only these two message codes are treated as file drops. Anything else, including null, goes
	// to the base class, and the result is true in either case.
	if (message == nullptr
			|| (message->what != 'DATA' && message->what != '_RRC')) {
		QVControl::MessageDropped(message, point);
		return true;
	}
	enum { kMaxFiles = 64 };
	std::string paths[kMaxFiles];
	int32 count = 0;
	qv_gradient_files::DroppedFiles(message, paths, &count, kMaxFiles);
	// AddFile's result is ignored on purpose of the loop: a file without a gradient is skipped and
	// the ones after it are still added. At most 64 paths are taken from one drop.
	for (int32 i = 0; i < count; i++)
		AddFile(paths[i].c_str());
	return true;
}


// #pragma mark - QVBrushItem


QVBrushItem::QVBrushItem()
	:
	QVControl(NULL, 0),
	fPreview(nullptr),
	fSelected(false)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
}


QVBrushItem::~QVBrushItem()
{
	delete fPreview;
}


void
QVBrushItem::SetBrush(QVPencilBrushRenderer* brush)
{
	delete fPreview;
	fPreview = nullptr;
	const QVRect<int32> frame(0, 0, 15, 15);
	fPreview = new QVRaster(frame);
	fPreview->InitEmpty();
	// A null brush keeps the tile's present one, and the picture is still rendered again from it.
	if (brush != nullptr)
		fBrush = *brush;
	// The tip is rebuilt at size 12 so that a single dab at (8, 8) fits the 16 by 16 picture,
	// reaching from about 2 to 14. The tile's own brush keeps that size, so it is also what
	// GetBrush hands out.
	fBrush.CreatePencil(12.0);
	QVBitmap stamp(nullptr, QV_RGBA_COLOR_SPACE);
	stamp.AddFrame(frame);
	fBrush.DrawBrush(&stamp, QVPoint<int32>(8, 8), nullptr);
	stamp.Raster(frame, fPreview);
}


void
QVBrushItem::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> frame = Frame();
	DrawFrame(frame);
	if (fPreview != nullptr)
		qv_draw_raster(this, fPreview, QVPoint<int32>(frame.left + 2, frame.top + 2));
	Sync();
}


bool
QVBrushItem::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	// A click on the selected tile neither deselects it nor sends its message again. The tile
	// marks itself, and the parent clears the others when the message arrives.
	if (!fSelected) {
		SetSelected(true);
		Invoke(NULL);
	}
	return true;
}


void
QVBrushItem::SetSelected(bool selected)
{
	if (selected == fSelected)
		return;
	// The mask keeps bits 4 to 11 of the frame state and replaces the low four: 0x123 becomes
	// 0x120, plus QV_STATE_DOWN when selected.
	SetFrameState((FrameState() & 0xFF0) | (selected ? QV_STATE_DOWN : 0));
	fSelected = selected;
	if (Container() != nullptr && Window() != nullptr && !IsHidden())
		RedrawSelf();
}


QVPoint<int32>
QVBrushItem::MinSize()
{
	// With insets of 1 on each side the width is 16 + 1 + 1 + 2 = 20: the picture covers columns 2
	// to 17 and leaves two columns on either side.
	const QVRect<int32> insets = FrameRect();
	// The picture sits 2 pixels in from the frame's corner.
	return QVPoint<int32>(16 + insets.left + insets.right + 2,
		16 + insets.top + insets.bottom + 2);
}


QVPoint<int32>
QVBrushItem::MaxSize()
{
	// Equal limits give the tile a fixed size.
	return MinSize();
}


// #pragma mark - QVFillerCatalogBrush


QVFillerCatalogBrush::QVFillerCatalogBrush()
	:
	QVControl(NULL, 0),
	fCount(0)
{
	SetBorder(QVRect<int32>(2, 2, 2, 2));
	SetOrientation(1);
	SetColumns(8);
	// One model serves all the tiles. SetBrush copies it, so it can be turned for the next tile
	// and deleted after the loop.
	QVPencilBrushRenderer* model = new QVPencilBrushRenderer();
	model->SetColor(qv_color(210, 210, 210, 255));
	model->SetMode(qv_brush_mode(0));
	model->SetShape(qv_brush_shape(0));
	model->SetPressure(0.1);
	model->SetHardness(0.1);
	model->SetEllipseRatio(0.5);
	for (int32 i = 0; i < kTileCount; i++) {
		// Only the rotation differs between tiles, from 0 for the first to 0.3925 * 7 = 2.7475 for
		// the last. It shows because the ellipse ratio of 0.5 makes the tip longer one way than
		// the other.
		model->SetRotation(0.3925 * i);
		QVBrushItem* tile = new QVBrushItem();
		// The message code is the tile's index, which MessageReceived uses directly to find the
		// tile.
		tile->SetMessage(uint32(i));
		tile->SetTarget(this, nullptr);
		tile->SetBrush(model);
		AddChild(tile, nullptr);
		fTiles[i] = tile;
		// Counted along with the array, so Tile and MessageReceived, which check against fCount,
		// never read a slot that was not filled.
		fCount++;
	}
	delete model;
}


QVFillerCatalogBrush::~QVFillerCatalogBrush()
{
}


QVBrushItem*
QVFillerCatalogBrush::Tile(int32 index) const
{
	return index >= 0 && index < fCount ? fTiles[index] : nullptr;
}


void
QVFillerCatalogBrush::MessageReceived(BMessage* message)
{
	// Codes 0 to 7 are tile clicks; 8 and above go to the base class.
	if (message->what >= uint32(fCount)) {
		QVControl::MessageReceived(message);
		return;
	}
	const int32 chosen = int32(message->what);
	// Keeps one tile selected at a time. The clicked tile has already marked itself, and
	// SetSelected returns early for tiles that were not selected, so only the previous choice is
	// redrawn.
	for (int32 i = 0; i < fCount; i++) {
		if (i != chosen)
			fTiles[i]->SetSelected(false);
	}
	// Copied before Invoke, so that the owner finds the new brush when it calls GetBrush in
	// response.
	fChosen = *fTiles[chosen]->GetBrush();
	Invoke(NULL);
}


// #pragma mark - placeholders


QVFillerCatalogContainer::QVFillerCatalogContainer()
	:
	QVControl(NULL, 0)
{
	_Build();
}


QVFillerCatalogContainer::QVFillerCatalogContainer(const char* name)
	:
	QVControl(name, 0x10000)
{
	_Build();
}


// Shared by both constructors. The colour catalog sits between two empty controls in an inner
// group, and the expander gets the outer group as its target.
void
QVFillerCatalogContainer::_Build()
{
	SetFrameType(QV_FRAME_THIN_RAISED);
	SetOrientation(1);
	SetBorder(QVRect<int32>(4, 4, 4, 4));
	QVGroupExpander* expander = new QVGroupExpander(NULL, 0);
	expander->SetLabel("Filler catalog", false);
	AddChild(expander, nullptr);
	QVControl* group = new QVControl(NULL, 0);
	QVControl* inner = new QVControl(NULL, 0);
	inner->AddChild(new QVControl(NULL, 0), nullptr);
	inner->AddChild(new QVFillerCatalogColor(), nullptr);
	inner->AddChild(new QVControl(NULL, 0), nullptr);
	group->AddChild(inner, nullptr);
	AddChild(group, nullptr);
	expander->AddTarget(group);
}


QVFillerCatalogColor::QVFillerCatalogColor()
	:
	QVControl(NULL, 0)
{
}


QVFillerCatalogPattern::QVFillerCatalogPattern()
	:
	QVControl(NULL, 0)
{
}
