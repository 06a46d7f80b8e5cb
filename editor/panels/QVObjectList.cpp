// The Objects panel's rows, list view and information area.
#include "QVObjectList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVGroupExpander.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVListColumn.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVPanelBitmaps.h"
#include "QVPanelLayout.h"
#include "QVRowCells.h"
#include "QVStatusText.h"
#include "VellumixGlobals.h"
#include "Window.h"

namespace {

// The default way for a row to reach the document. The global document pointer is read once, so
// the check and the call use the same value; with no document or no object the message is dropped.
void
send_to_document(QVLayer* object, uint32 what)
{
	QVLayerDocument* document = qv_document.load();
	if (document == nullptr || object == nullptr)
		return;
	QVMessage message(what);
	document->SendMessage(object, &message);
}

// One sender serves all the rows; SetSender replaces it for every list at once, and null brings
// back send_to_document.
ObjectListItem::Sender sSender = &send_to_document;


// A name cut to fit 128 bytes with its terminator.
char*
name_copy(const char* name)
{
	char buffer[128];
	snprintf(buffer, sizeof(buffer), "%s", name != nullptr ? name : "");
	// The copy comes from strdup, so its owner must release it with free and not delete; the row's
	// destructor and UpdateName do so.
	return strdup(buffer);
}


// The object's full name, at most 127 bytes.
void
full_name(QVLayer* layer, char* buffer, size_t size)
{
	// Emptied first, so a layer that is no QVObjectLayer, or null, gives an empty name. The last
	// byte is set afterwards, so the text ends within the buffer whatever GetFullName wrote; the
	// size must be at least 1.
	buffer[0] = '\0';
	if (QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer))
		object->GetFullName(buffer, size);
	buffer[size - 1] = '\0';
}

} // namespace


// Turns row numbers, counted from the top, into tree positions, counted from the bottom. With 4
// rows, dragging row 0 onto row 2 gives from 3 and to 2. A drop below the last row has target 4
// and gives to 0, the bottom; target 0 gives to 4, so to has one value more than from.
void
qv_object_drop_move(int32 rows, int32 dragged, int32 target, int32* from,
	int32* to)
{
	*from = rows - 1 - dragged;
	*to = rows - target;
}


// #pragma mark - ObjectListItem


ObjectListItem::ObjectListItem(const char* name, bool hidden, bool locked,
	QVLayer* object)
	:
	fDragStarted(false),
	fObject(object),
	fName(name_copy(name)),
	fHidden(hidden),
	fLocked(locked),
	fMouseDown(0, 0)
{
}


ObjectListItem::~ObjectListItem()
{
	free(fName);
}


void
ObjectListItem::SetSender(Sender sender)
{
	sSender = sender != nullptr ? sender : &send_to_document;
}


void
ObjectListItem::_Send(uint32 what)
{
	sSender(fObject, what);
}


// Changes only what the row shows; nothing is sent to the document.
void
ObjectListItem::SetLock(bool locked)
{
	fLocked = locked;
	ReDrawSelf();
}


void
ObjectListItem::ReDrawSelf()
{
	QVListView* list = ListView();
	if (list == nullptr)
		return;
	const int32 index = list->IndexOfItem(this);
	BWindow* window = list->Window();
	// An item outside a list, or a list outside a window, has nothing to draw. The window's lock
	// may be taken again by the thread that holds it, so this also works from the window's own
	// messages.
	if (index < 0 || window == nullptr || !window->Lock())
		return;
	list->DrawItem(index);
	window->Unlock();
}


void
ObjectListItem::UpdateName()
{
	char buffer[128];
	// The new name is read into a local buffer before the old one is freed, and the row never
	// holds a freed name while it is drawn.
	full_name(fObject, buffer, sizeof(buffer));
	free(fName);
	fName = strdup(buffer);
	ReDrawSelf();
}


// Splits the row by the widths of the first two columns. With both at 15, x from 0 to 14 is the
// eye, 15 to 30 the lock, and from 31 on the press goes to the base class. The two switches return
// false and do not reach it.
bool
ObjectListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
	QVListView* list = ListView();
	QVListColumn* eye = list != nullptr ? list->ColumnAt(0) : nullptr;
	QVListColumn* lock = list != nullptr ? list->ColumnAt(1) : nullptr;
	const int32 w0 = eye != nullptr ? eye->Width() : 15;
	const int32 w1 = lock != nullptr ? lock->Width() : 15;
	if (where.x < w0) {
		fHidden = !fHidden;
		// The eye turns at once and the document is told the new state. The lock below only sends
		// its request: fLocked stays as it is until SetLock is called.
		_Send(fHidden ? 'oHID' : 'oSHW');
		ReDrawSelf();
		return false;
	}
	if (where.x > w0 + w1) {
		fMouseDown = where;
		return QVListItem::MouseDown(where, buttons, clicks);
	}
	_Send(fLocked ? 'oULC' : 'oLOC');
	return false;
}


void
ObjectListItem::MouseHold(QVPoint<int32> where, uint32 buttons)
{
	(void)buttons;
	if (fDragStarted)
		return;
	// A move of up to 2 in both directions still counts as a click; 3 in either one starts the
	// drag.
	if (abs(where.x - fMouseDown.x) <= 2 && abs(where.y - fMouseDown.y) <= 2)
		return;
	// Set before the drag is requested, so further calls while the button is held do not start a
	// second one.
	fDragStarted = true;
	if (QVListView* list = ListView()) {
		BMessage drag('dObj');
		list->DraggingRequested(where, &drag);
	}
}


// Chooses the drawing by the column's ID and not by its position. A missing column or an unknown
// ID goes to the base class, which returns without the Sync at the end.
void
ObjectListItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	const uint32 id = column != nullptr ? column->ID() : 0;
	if (id == 'VIEW') {
		qv_row_switch_cell(this, target, cell, origin, flags, !fHidden,
			QV_GLYPH_EYE, QVRect<int32>(cell.left + 1, cell.top + 1,
				cell.left + 14, cell.top + 14));
	} else if (id == 'LOCK') {
		qv_row_switch_cell(this, target, cell, origin, flags, fLocked,
			QV_GLYPH_LOCK, QVRect<int32>(cell.left + 4, cell.top + 1,
				cell.left + 10, cell.top + 14));
	} else if (id == 'NAME') {
		qv_row_name_cell(this, target, cell, origin, column, flags, fName);
	} else {
		QVListItem::DrawItem(target, cell, origin, column, flags);
		return;
	}
	target->Sync();
}


// #pragma mark - ObjectListView


ObjectListView::ObjectListView()
	:
	QVListView(nullptr, 0)
{
	SetUserMinSize(QVPoint<int32>(150, 40));
	HideColumnSorting(true, false);
}


ObjectListView::~ObjectListView()
{
}


// PostMessage copies the message, so callers may pass one from the stack. A list outside a window
// posts nothing.
void
ObjectListView::_Post(BMessage* message)
{
	if (BWindow* window = Window())
		window->PostMessage(message, window);
}


bool
ObjectListView::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
	// Arrow keys are taken over only with the lowest modifier bit set, and then ask the window to
	// move the object; plain arrows keep the base class's behavior.
	if (bytes != nullptr && (modifiers & 1) != 0
		&& (bytes[0] == B_UP_ARROW || bytes[0] == B_DOWN_ARROW)) {
		BMessage message(bytes[0] == B_UP_ARROW ? 'mUp1' : 'mDn1');
		_Post(&message);
		return true;
	}
	return QVListView::KeyDown(bytes, modifiers, key);
}


// Turns a dropped row into a 'move' message for the window and changes no rows itself. Returning
// true means the drop is dealt with, also where nothing moves: a single row, or a missing or
// outdated index.
bool
ObjectListView::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	if (message == nullptr || message->what != 'dObj')
		return QVListView::MessageDropped(message, point);
	const int32 rows = CountItems();
	if (rows == 1)
		return true;
	int32 dragged = -1;
	if (message->FindInt32("itemindex", &dragged) != B_OK || dragged < 0
		|| dragged >= rows)
		return true;
	if (ObjectListItem* row = dynamic_cast<ObjectListItem*>(ItemAt(dragged)))
		row->ClearDrag();
	int32 target = IndexOfItem(ConvertToList(point).y, false);
	// A drop outside the rows counts as one below the last, which sends the object to the bottom.
	if (target < 0 || target >= rows)
		target = rows;
	int32 from, to;
	qv_object_drop_move(rows, dragged, target, &from, &to);
	BMessage move('move');
	move.AddInt32("from", from);
	move.AddInt32("to", to);
	_Post(&move);
	return true;
}


// #pragma mark - Information


ObjectInfoDisplay::ObjectInfoDisplay()
	:
	QVControl(nullptr, 0)
{
	SetOrientation(1);
	SetBorder(QVRect<int32>(3, 3, 3, 3));
	for (QVStatusText*& text : fTexts) {
		text = new QVStatusText(nullptr, 0);
		text->SetLabel("", false);
	}
	QVControl* toolRow = qv_panel_group(0);
	toolRow->AddChild(qv_panel_label("Tool:"), nullptr);
	toolRow->AddChild(fTexts[0], nullptr);
	AddChild(toolRow, nullptr);
	QVControl* grid = qv_panel_group(1);
	grid->SetColumns(2);
	const char* const labels[6] = {"L:", "T:", "R:", "B:", "W:", "H:"};
	// The grid fills two columns row by row, so each pair of titles stands above its two values.
	// The texts 1 to 6 are left, top, right, bottom, width and height, the order in which SetTool
	// writes them.
	for (int32 pair = 0; pair < 3; pair++) {
		grid->AddChild(qv_panel_label(labels[pair * 2]), nullptr);
		grid->AddChild(qv_panel_label(labels[pair * 2 + 1]), nullptr);
		grid->AddChild(fTexts[1 + pair * 2], nullptr);
		grid->AddChild(fTexts[2 + pair * 2], nullptr);
	}
	AddChild(grid, nullptr);
}


ObjectInfoDisplay::~ObjectInfoDisplay()
{
}


void
ObjectInfoDisplay::SetTool(const char* tool, QVRect<int32> bounds)
{
	fTexts[0]->SetLabel(tool != nullptr ? tool : "", true);
	// The right and bottom edges belong to the object, hence the + 1: left 10 and right 19 give a
	// width of 10.
	const int32 values[6] = {bounds.left, bounds.top, bounds.right,
		bounds.bottom, bounds.right - bounds.left + 1,
		bounds.bottom - bounds.top + 1};
	for (int32 i = 0; i < 6; i++) {
		// The longest int32, with its sign, takes 11 characters and the terminator, so 16 bytes
		// are enough.
		char text[16];
		snprintf(text, sizeof(text), "%d", int(values[i]));
		fTexts[1 + i]->SetLabel(text, true);
	}
}


MergerInfoDisplay::MergerInfoDisplay()
	:
	QVControl(nullptr, 0),
	fText(new QVStatusText(nullptr, 0))
{
	SetBorder(QVRect<int32>(3, 3, 3, 3));
	fText->SetLabel("", false);
	QVControl* row = qv_panel_group(0);
	row->AddChild(qv_panel_label("Composite:"), nullptr);
	row->AddChild(fText, nullptr);
	AddChild(row, nullptr);
}


MergerInfoDisplay::~MergerInfoDisplay()
{
}


void
MergerInfoDisplay::SetMerger(const char* name)
{
	fText->SetLabel(name != nullptr ? name : "", true);
}


ObjectInformation::ObjectInformation(BWindow* window)
	:
	QVControl(nullptr, 0),
	fObject(new ObjectInfoDisplay()),
	fMerger(new MergerInfoDisplay())
{
	(void)window;
	SetFrameType(qv_frame_type(7));
	SetBorder(QVRect<int32>(3, 3, 3, 3));
	SetOrientation(1);
	QVControl* header = qv_panel_group(0);
	QVGroupExpander* expander = new QVGroupExpander(nullptr, 0);
	expander->SetLabel("Info", false);
	header->AddChild(expander, nullptr);
	header->AddChild(new QVControl(nullptr, 0), nullptr);
	AddChild(header, nullptr);
	QVControl* body = qv_panel_group(1);
	body->AddChild(fObject, nullptr);
	body->AddChild(fMerger, nullptr);
	AddChild(body, nullptr);
	expander->AddTarget(body);
	expander->SetValue(false);
}


ObjectInformation::~ObjectInformation()
{
}


// Shows exactly the parts in the mask, bit 1 for the object and bit 4 for the composite, and hides
// the rest; AddDisplay only shows more. SetDisplay(4) and then AddDisplay(1) leaves both visible.
void
ObjectInformation::SetDisplay(int32 mask)
{
	fObject->Hide((mask & 1) == 0);
	fMerger->Hide((mask & 4) == 0);
}


void
ObjectInformation::AddDisplay(int32 mask)
{
	if ((mask & 1) != 0)
		fObject->Hide(false);
	if ((mask & 4) != 0)
		fMerger->Hide(false);
}


void
ObjectInformation::SetTool(const char* tool, QVRect<int32> bounds)
{
	fObject->SetTool(tool, bounds);
}


void
ObjectInformation::SetMerger(const char* name)
{
	fMerger->SetMerger(name);
}
