// The layer rows and their list.
#include "QVLayerListItem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "View.h"
#include "QVBitmap.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLayerDocument.h"
#include "QVListColumn.h"
#include "QVMessage.h"
#include "QVPreferences.h"
#include "QVRowCells.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "VellumixGlobals.h"
#include "Window.h"

namespace {

// ThumbnailPlace also writes this area as the literals 1.25 (40 / 32), 40.0 and 0.03125 (1 / 32),
// so a change of size has to touch both places.
const int32 kThumbWidth = 40;
const int32 kThumbHeight = 32;

// The copy comes from strdup, so its owner releases it with free, not delete. Null becomes an
// empty string, which keeps fName non-null while memory lasts.
char*
copy_text(const char* text)
{
	return strdup(text != nullptr ? text : "");
}


// The document frame of the canvas that holds `layer`, or an empty rect.
QVRect<int32>
canvas_frame(QVUserLayer* layer)
{
	// Right and bottom lie before left and top, which is how UpdateImage recognises through
	// IsValid that there is no canvas to measure.
	if (layer == nullptr)
		return QVRect<int32>(0, 0, -1, -1);
	QVViewerLayer* viewer = dynamic_cast<QVViewerLayer*>(layer->TopParent());
	if (viewer == nullptr || viewer->Document() == nullptr)
		return QVRect<int32>(0, 0, -1, -1);
	return viewer->Document()->CanvasFrame();
}


}	// namespace


// The thumbnail rect starts out invalid, so the image cell shows just its background and edges
// until UpdateImage has found a canvas.
LayerListItem::LayerListItem(const char* name, bool hidden, bool linked,
	bool fxOn, QVUserLayer* layer, int32 viewerID)
	:
	fCurrent(false),
	fDragStarted(false),
	fThumbnail(nullptr),
	fThumbRect(1, 1, -1, -1),
	fThumbOffset(0, 0),
	fName(copy_text(name)),
	fViewerID(viewerID),
	fHidden(hidden),
	fLinked(linked),
	fFxOn(fxOn),
	fLayer(layer),
	fColor(),
	fClickPoint(0, 0)
{
}


LayerListItem::~LayerListItem()
{
	delete fThumbnail;
	free(fName);
}


bool
LayerListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
	// Stored before the zones are tested, because MouseHold measures the pointer's travel from
	// here whichever cell was pressed.
	fClickPoint = where;
	if (where.x <= 14) {
		// The current layer's eye cannot be switched from its row.
		if (!fCurrent)
			_SwitchEye();
		return false;
	}
	if (where.x >= 30 && where.x <= 44) {
		// Flipped first, so the message names the new state: a row with effects off sends 'lFxn'.
		// Unlike the eye, the mark is not read back from the layer.
		fFxOn = !fFxOn;
		_Send(fFxOn ? 'lFxn' : 'lFxf');
		ReDrawSelf();
		return false;
	}
	return QVListItem::MouseDown(where, buttons, clicks);
}


// Starts at most one drag until the flag is cleared again, which LayerListView::MessageDropped
// does for the dropped row.
void
LayerListItem::MouseHold(QVPoint<int32> where, uint32)
{
	if (fDragStarted)
		return;
	// Two pixels of travel on either axis still count as a click: after a press at x 50, holding
	// at 52 does nothing and 53 starts the drag.
	if (abs(where.x - fClickPoint.x) <= 2 && abs(where.y - fClickPoint.y) <= 2)
		return;
	fDragStarted = true;
	if (ListView() == nullptr)
		return;
	BMessage message('dLay');
	ListView()->DraggingRequested(where, &message);
}


void
LayerListItem::DrawItem(QVControl* control, QVRect<int32> cell,
	QVPoint<int32> offset, QVListColumn* column, int32 flags)
{
	const uint32 id = column != nullptr ? column->ID() : 0;
	switch (id) {
		case 'VIEW':
			qv_row_switch_cell(this, control, cell, offset, flags, !fHidden,
				QV_GLYPH_EYE, QVRect<int32>(cell.left + 1, cell.top + 10,
					cell.left + 14, cell.top + 23));
			break;
		case 'LINK':
			// The current layer's paint mark stands where a link would.
			if (fLinked || !fCurrent) {
				qv_row_switch_cell(this, control, cell, offset, flags, fLinked,
					QV_GLYPH_LINK, QVRect<int32>(cell.left + 4, cell.top + 11,
						cell.left + 10, cell.top + 24));
			} else {
				qv_row_switch_cell(this, control, cell, offset, flags, true,
					QV_GLYPH_PAINT, QVRect<int32>(cell.left + 2, cell.top + 12,
						cell.left + 12, cell.top + 23));
			}
			break;
		case '_FX_':
			qv_row_switch_cell(this, control, cell, offset, flags, fFxOn,
				QV_GLYPH_EFFECTS, QVRect<int32>(cell.left + 3, cell.top + 13,
					cell.left + 10, cell.top + 22));
			break;
		case 'NAME':
			qv_row_name_cell(this, control, cell, offset, column, flags, fName);
			break;
		case 'IMAG':
		{
			DrawBackground(control, cell, offset, flags);
			qv_row_cell_edges(control, cell);
			// The stored rect has its origin at (0, 0), so a copy is moved to the cell, with a two
			// pixel margin plus the centring offset.
			QVRect<int32> destination = fThumbRect;
			destination.OffsetBy(cell.left + 2 + fThumbOffset.x,
				cell.top + 2 + fThumbOffset.y);
			if (!destination.IsValid())
				break;
			// The layer's colour goes down first and shows through wherever the thumbnail is
			// transparent, or fills the whole place when there is no bitmap.
			control->SetHighColor(fColor);
			control->FillRect(destination);
			if (fThumbnail != nullptr) {
				BView* view = control->Container();
				if (view != nullptr) {
					view->SetDrawingMode(B_OP_ALPHA);
					view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
				}
				control->DrawBitmap(fThumbnail, destination);
				// The view is shared with whatever is drawn next, so the alpha mode must not
				// outlast this bitmap.
				if (view != nullptr)
					view->SetDrawingMode(B_OP_OVER);
			}
			control->SetHighPen(QV_PEN_TEXT);
			break;
		}
		default:
			QVListItem::DrawItem(control, cell, offset, column, flags);
			break;
	}
}


// Fits the canvas into the area with its proportions kept, and centres it on the shorter side. A
// 200 by 100 canvas has ratio 2, so scale is 5, the height 20 and the offset (0, 6); a 100 by 200
// one gets width 16 and offset (12, 0).
qv_thumbnail_place
LayerListItem::ThumbnailPlace(int32 width, int32 height)
{
	qv_thumbnail_place place;
	// Keeps the divisions below away from zero. The results are clamped too: 4000 by 10 would give
	// height 0 and gets 1.
	width = std::max<int32>(width, 1);
	height = std::max<int32>(height, 1);
	if (double(width) / height > 1.25) {
		const double scale = width / 40.0;
		const int32 th = std::max<int32>(int32(height / scale), 1);
		place.rect = QVRect<int32>(0, 0, kThumbWidth - 1, th - 1);
		place.offset = QVPoint<int32>(0, (kThumbHeight - th) / 2);
	} else {
		const int32 tw = std::max<int32>(int32(width / (height * 0.03125)), 1);
		place.rect = QVRect<int32>(0, 0, tw - 1, kThumbHeight - 1);
		place.offset = QVPoint<int32>((kThumbWidth - tw) / 2, 0);
	}
	return place;
}


void
LayerListItem::UpdateImage(QVBitmap* bitmap)
{
	const QVRect<int32> canvas = canvas_frame(fLayer);
	// The old bitmap goes in every case. Without a canvas the previous place stays; without a
	// usable bitmap the new place is set, and the cell shows the plain colour there.
	delete fThumbnail;
	fThumbnail = nullptr;
	if (!canvas.IsValid())
		return;
	const qv_thumbnail_place place = ThumbnailPlace(
		canvas.right - canvas.left + 1, canvas.bottom - canvas.top + 1);
	fThumbRect = place.rect;
	fThumbOffset = place.offset;
	if (bitmap == nullptr || !bitmap->Frame().IsValid())
		return;
	// BRect edges are inclusive, so a right edge of 39 makes 40 pixels.
	fThumbnail = new BBitmap(BRect(0, 0, fThumbRect.right, fThumbRect.bottom),
		B_RGBA32);
	memset(fThumbnail->Bits(), 0, size_t(fThumbnail->BitsLength()));
	// Bilinear samples at the thumbnail's pixel centres, read two canvas
	// rows a thumbnail row: a full copy of a large canvas would cost far
	// more than the 40 by 32 pixels need.
	const int32 width = canvas.right - canvas.left + 1;
	const int32 height = canvas.bottom - canvas.top + 1;
	const int32 tw = fThumbRect.right + 1;
	const int32 th = fThumbRect.bottom + 1;
	std::vector<uint32> upper(static_cast<size_t>(width));
	std::vector<uint32> lower(static_cast<size_t>(width));
	std::vector<int32> x0(static_cast<size_t>(tw));
	std::vector<int32> x1(static_cast<size_t>(tw));
	std::vector<double> fx(static_cast<size_t>(tw));
	for (int32 tx = 0; tx < tw; tx++) {
		// Maps a thumbnail pixel's centre to canvas coordinates. With width 400 and tw 40, tx 0
		// gives 4.5, an even blend of columns 4 and 5. The clamp matters for canvases smaller than
		// the thumbnail, where the first centre falls below 0.
		const double sx = std::min(std::max((tx + 0.5) * width / tw - 0.5, 0.0),
			double(width - 1));
		x0[tx] = int32(sx);
		// At the last column both samples are the same pixel, which keeps the read inside the row
		// buffer.
		x1[tx] = std::min(x0[tx] + 1, width - 1);
		fx[tx] = sx - x0[tx];
	}
	for (int32 ty = 0; ty < th; ty++) {
		const double sy = std::min(std::max((ty + 0.5) * height / th - 0.5, 0.0),
			double(height - 1));
		const int32 y0 = int32(sy);
		const int32 y1 = std::min(y0 + 1, height - 1);
		const double fy = sy - y0;
		bitmap->GetLineAt(canvas.top + y0, canvas.left, canvas.right, true,
			upper.data());
		bitmap->GetLineAt(canvas.top + y1, canvas.left, canvas.right, true,
			lower.data());
		// Rows are stepped by BytesPerRow, since a bitmap row may be padded beyond its pixels.
		uint32* out = reinterpret_cast<uint32*>(
			static_cast<uint8*>(fThumbnail->Bits())
				+ size_t(ty) * fThumbnail->BytesPerRow());
		for (int32 tx = 0; tx < tw; tx++) {
			const uint32 a = upper[x0[tx]];
			const uint32 b = upper[x1[tx]];
			const uint32 c = lower[x0[tx]];
			const uint32 d = lower[x1[tx]];
			uint32 pixel = 0;
			// Each 8-bit channel is blended by itself, along x in both rows and then along y. The
			// weights sum to 1, so adding 0.5 rounds without carrying into the next channel.
			for (int32 shift = 0; shift < 32; shift += 8) {
				const double top = ((a >> shift) & 255) * (1 - fx[tx])
					+ ((b >> shift) & 255) * fx[tx];
				const double bottom = ((c >> shift) & 255) * (1 - fx[tx])
					+ ((d >> shift) & 255) * fx[tx];
				pixel |= uint32(top * (1 - fy) + bottom * fy + 0.5) << shift;
			}
			out[tx] = pixel;
		}
	}
}


void
LayerListItem::SetShown(bool shown)
{
	fHidden = !shown;
	ReDrawSelf();
}


// The old text is freed before the new one is copied, so `name` must not be the pointer this row's
// Name() returned. The row is not redrawn here.
void
LayerListItem::SetName(const char* name)
{
	free(fName);
	fName = copy_text(name);
}


void
LayerListItem::UpdateName()
{
	const char* name = fLayer != nullptr ? fLayer->Name() : nullptr;
	SetName(name != nullptr && name[0] != '\0' ? name : "Unnamed");
	ReDrawSelf();
}


// Does nothing for a row that is in no list or whose list has no window, so the setters may be
// used before the row is shown. The window lock covers the drawing and the flush.
void
LayerListItem::ReDrawSelf()
{
	QVListView* list = ListView();
	if (list == nullptr)
		return;
	const int32 index = list->IndexOfItem(this);
	if (index < 0)
		return;
	BWindow* window = list->Window();
	if (window == nullptr || !window->Lock())
		return;
	list->DrawItem(index);
	// Drawing outside an update reaches the screen when flushed.
	list->Sync();
	window->Unlock();
}


void
LayerListItem::_SwitchEye()
{
	QVLayerDocument* document = qv_document.load();
	QVViewerLayer* root = document != nullptr ? document->ViewerLayer() : nullptr;
	// The lock is taken last, so an early return leaves nothing to unlock. It is held from the
	// membership test to the read-back, and the layer is asked for its state only after the tree
	// has confirmed that it still holds it.
	if (root == nullptr || fLayer == nullptr || !root->LockHirarchy())
		return;
	// The tree, not the row, says whether the layer is there and current
	// in this view: a row the panel has not caught up with yet switches
	// nothing the canvas edits. The eye then shows what the layer took,
	// also when it took nothing.
	if (root->IndexOfChild(fLayer) >= 0
		&& !fLayer->IsUserLayerSelected(fViewerID)) {
		QVMessage message(fLayer->IsUserLayerHidden(fViewerID) ? 'lSHW' : 'lHID');
		message.AddInt32("viewer", fViewerID);
		document->SendMessage(fLayer, &message);
		fHidden = fLayer->IsUserLayerHidden(fViewerID);
	}
	root->UnlockHirarchy();
	// Drawn after the tree is released, so this method does not hold the tree lock while
	// ReDrawSelf waits for the window.
	ReDrawSelf();
}


void
LayerListItem::_Send(uint32 what)
{
	QVLayerDocument* document = qv_document.load();
	if (document == nullptr || fLayer == nullptr)
		return;
	QVMessage message(what);
	document->SendMessage(fLayer, &message);
}


// #pragma mark - LayerListView


LayerListView::LayerListView()
	:
	QVListView(nullptr, 0)
{
	HideColumnSorting(true, false);
}


LayerListView::~LayerListView()
{
}


bool
LayerListView::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	return QVListView::MouseDown(point, buttons, clicks);
}


// Turns a dropped row into a request to the window; the list does not reorder itself. A 'dLay'
// message counts as handled even when it moves nothing.
bool
LayerListView::MessageDropped(BMessage* message, QVPoint<int32> where)
{
	if (message == nullptr || message->what != 'dLay')
		return QVListView::MessageDropped(message, where);
	const int32 count = CountItems();
	if (count <= 1)
		return true;
	int32 index = -1;
	// A drop without a row index it holds touches no row.
	if (message->FindInt32("itemindex", &index) != B_OK || index < 0
		|| index >= count)
		return true;
	LayerListItem* row = dynamic_cast<LayerListItem*>(ItemAt(index));
	if (row != nullptr)
		row->SetDragStarted(false);
	const QVPoint<int32> point = ConvertToList(where);
	// A negative result means no row was found at that height, and the drop then counts as one
	// past the last row.
	int32 gap = IndexOfItem(point.y, true);
	if (gap < 0)
		gap = count;
	// Positions are sent counted from the bottom of the list. With 5 rows, dragging the top row
	// past the end sends from 4 to 0. "from" is a row, 0 to 4, while "to" is a gap between rows
	// and can reach 5.
	BMessage move('move');
	move.AddInt32("from", count - index - 1);
	move.AddInt32("to", count - gap);
	if (Looper() != nullptr)
		Looper()->PostMessage(&move);
	return true;
}


void
LayerListView::FrameModified(QVRect<int32> frame, bool refresh)
{
	QVListView::FrameModified(frame, refresh);
	RedrawSelf();
}
