// The time line rows: drawing the name and frame cells, picking and
// dragging keys.
#include "QVKeyListItem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Message.h"
#include "QVControl.h"
#include "QVEnvelop.h"
#include "QVEnvelopManager.h"
#include "QVKeyFrame.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVPreferences.h"
#include "QVTimingWindow.h"
#include "QVUndoEnvelop.h"
#include "Window.h"

namespace {

// Draws the time line's rows and turns mouse input on them into key selection, key dragging and
// frame changes. Drawing and hit testing share one geometry, two functions that convert between
// frame numbers and x positions relative to the first shown frame. A press remembers the key under
// the pointer and its frame, holding the button moves that key within the envelope, and the
// release creates one undo step for the whole drag. After the press, the remembered key is checked
// against the envelope again before it is used. Other parts learn of the changes through messages
// posted to the list view's window.
std::atomic<int32> sLiveRows(0);

const qv_color kGridColor(180, 180, 180, 255);
const qv_color kCurrentColor(0, 0, 255, 255);
const qv_color kKeyColor(60, 60, 60, 255);
const qv_color kSelectedKeyColor(220, 0, 0, 255);


QVTimingWindow*
timing()
{
	return dynamic_cast<QVTimingWindow*>(timing_window);
}


// A key mark: a diamond in the frame cell's middle.
void
draw_key_mark(QVControl* target, int32 x, int32 top, bool selected)
{
	target->SetHighColor(selected ? kSelectedKeyColor : kKeyColor);
	// With 15-pixel cells cx is x + 7. At d = 0 the line runs from cx - 4 to cx + 4, and at d = 4
	// it has shrunk to the single column cx, four rows above and below cy.
	const int32 cx = x + kQVFrameCellWidth / 2;
	const int32 cy = top + 8;
	for (int32 d = 0; d <= 4; d++) {
		target->HLine(cx - (4 - d), cy - d, cx + (4 - d));
		target->HLine(cx - (4 - d), cy + d, cx + (4 - d));
	}
}

} // namespace


int32
qv_timeline_frame_left(int32 cellLeft, int32 frame, int32 firstShown)
{
	// Frame firstShown + 1 sits exactly at cellLeft. With cellLeft 120, firstShown 10 and frame 13
	// the result is 120 + 2 * 15 = 150. Frames up to firstShown give positions left of the cell,
	// so callers have to clip.
	return cellLeft + (frame - firstShown - 1) * kQVFrameCellWidth;
}


int32
qv_timeline_frame_at(int32 x, int32 firstColumnWidth, int32 firstShown)
{
	if (x < firstColumnWidth)
		return -1;
	// The inverse of qv_timeline_frame_left(): with a 120-pixel first column and firstShown 10, x
	// from 150 to 164 gives frame 13. There is no upper limit here, so the result can lie past the
	// envelope's last frame.
	return firstShown + 1 + (x - firstColumnWidth) / kQVFrameCellWidth;
}


bool
qv_envelop_holds_key(const QVEnvelop* envelope, const QVKeyFrame* key)
{
	if (envelope == nullptr || key == nullptr)
		return false;
	QVList<QVKeyFrame*>* keys = envelope->KeyFrameList();
	for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++) {
		if (keys->ItemAt(i) == key)
			return true;
	}
	return false;
}


QVKeyListItem::QVKeyListItem()
	:
	fName(nullptr),
	fMoved(false),
	fDragStart(-1),
	fSelectedKey(nullptr),
	fEnvelop(nullptr),
	fManager(nullptr),
	fKeyRow(false),
	fFirstShown(0)
{
	sLiveRows++;
}


QVKeyListItem::~QVKeyListItem()
{
	// The name comes from strdup(), so it has to go through free() and not delete.
	free(fName);
	sLiveRows--;
}


int32
QVKeyListItem::LiveCount()
{
	return sLiveRows.load();
}


void
QVKeyListItem::SetName1(const char* name)
{
	if (name == nullptr)
		return;
	free(fName);
	fName = strdup(name);
}


uint32
QVKeyListItem::Owner() const
{
	return fEnvelop != nullptr ? fEnvelop->Owner() : 0;
}


QVKeyFrame*
QVKeyListItem::SelectedKey() const
{
	// Frame edits may have taken the key out of its envelope since.
	if (!qv_envelop_holds_key(fEnvelop, fSelectedKey))
		return nullptr;
	return fSelectedKey;
}


void
QVKeyListItem::_Post(BMessage* message)
{
	// A row that is in no list, or whose list has no window, drops the message silently.
	QVListView* list = ListView();
	BWindow* window = list != nullptr ? list->Window() : nullptr;
	if (window != nullptr)
		window->PostMessage(message, window);
}


void
QVKeyListItem::SendKeyFrameToWindow(QVKeyFrame* key)
{
	BMessage message(34);
	message.AddPointer("keyframe", key);
	message.AddPointer("envelop", fEnvelop);
	_Post(&message);
}


int32
QVKeyListItem::_FirstColumnWidth() const
{
	QVListView* list = ListView();
	if (list == nullptr)
		return 120;
	// The "Properties" column is the first shown.
	for (int32 i = 0; i < list->CountColumns(); i++) {
		QVListColumn* column = list->ColumnAt(i);
		if (column != nullptr && !column->IsHidden())
			return column->Width();
	}
	return 120;
}


bool
QVKeyListItem::_Drawable() const
{
	// The row's manager is only compared by address here, so a row made for a manager that the
	// window no longer shows is skipped before DrawItem() locks that manager.
	QVTimingWindow* window = timing();
	return window != nullptr && fManager != nullptr
		&& window->EnvelopManager() == fManager;
}


void
QVKeyListItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	if (fManager == nullptr || fEnvelop == nullptr || !_Drawable())
		return;
	QVTimingWindow* window = timing();
	// The window is locked before the manager and unlocked after it. Code that needs both locks
	// must keep this order, or two threads could wait for each other.
	if (!window->Lock())
		return;
	if (!fManager->Lock()) {
		window->Unlock();
		return;
	}
	// The column methods below call through fEnvelop, so a pointer the manager does not know must
	// not reach them. Such a row gets only its bottom line.
	if (!fManager->HasEnvelop(fEnvelop)) {
		target->SetHighColor(qv_color(0, 0, 0, 0));
		target->HLine(cell.left, cell.bottom, cell.right);
	} else {
		// Cells are told apart by their label text, so these strings must match the labels of the
		// list's columns. A cell with another label gets just the background and the edge lines.
		const char* label = column != nullptr ? column->Label() : nullptr;
		const bool properties = label != nullptr
			&& strcmp(label, "Properties") == 0;
		if (properties)
			QVListItem::DrawItem(target, cell, origin, column, flags);
		else
			DrawBackground(target, cell, origin, flags);
		target->SetHighPen(QV_PEN_SHINE);
		target->HLine(cell.left, cell.top, cell.right);
		target->SetHighPen(QV_PEN_DARK);
		target->HLine(cell.left, cell.bottom, cell.right);
		if (properties)
			_DrawColumn1(target, cell);
		else if (label != nullptr && strcmp(label, "Frames") == 0)
			_DrawColumn2(target, cell);
	}
	fManager->Unlock();
	window->Unlock();
}


void
QVKeyListItem::_DrawColumn1(QVControl* target, QVRect<int32> cell)
{
	const int32 left = cell.left + GetLeftOffset();
	// The icon: a folder-like block for owners and groups, a small bar for
	// properties.
	target->SetHighPen(QV_PEN_HALFDARK);
	if (fKeyRow) {
		target->FillRect(QVRect<int32>(left + 3, cell.top + 6, left + 12,
			cell.top + 9));
	} else {
		target->StrokeRect(QVRect<int32>(left + 2, cell.top + 3, left + 13,
			cell.top + 12));
	}
	const char* name = fName != nullptr ? fName : "Untitled";
	target->SetFont(QV_FONT_NORMAL);
	target->SetHighPen(QV_PEN_TEXT);
	int32 ascent = 0;
	const QVPoint<int32> size = target->StringSize(name, &ascent, nullptr);
	// Centres the text and gives its baseline: in a cell 16 pixels high, text 12 high with an
	// ascent of 9 is drawn at top + 2 + 9.
	const int32 y = cell.top + ((cell.bottom - cell.top + 1) - size.y) / 2
		+ ascent;
	target->DrawString(name, QVPoint<int32>(left + 20, y), nullptr);
}


void
QVKeyListItem::_DrawColumn2(QVControl* target, QVRect<int32> cell)
{
	_DrawCurrentFrame(target, cell);
	const int32 last = fEnvelop->MaxFrame();
	if (!fKeyRow) {
		target->SetHighPen(QV_PEN_TEXT);
		for (int32 f = fFirstShown + 1; f <= last; f++) {
			const int32 x = qv_timeline_frame_left(cell.left, f, fFirstShown);
			if (x > cell.right)
				break;
			char text[16];
			snprintf(text, sizeof(text), "%d", int(f));
			// Numbers of several digits get a smaller hold of the cell.
			target->DrawString(text, QVPoint<int32>(x + 3, cell.bottom - 3),
				nullptr, kQVFrameCellWidth - 3);
		}
		return;
	}
	target->SetHighColor(kGridColor);
	for (int32 f = fFirstShown + 1; f <= last; f++) {
		const int32 x = qv_timeline_frame_left(cell.left, f, fFirstShown);
		if (x > cell.right)
			break;
		target->VLine(x, cell.top, cell.bottom - 1);
		// Neighbouring cells share this line; drawing it for each frame gives the last one its
		// right edge too.
		target->VLine(x + kQVFrameCellWidth, cell.top, cell.bottom - 1);
	}
	_DrawDefinedFrame(target, cell);
}


void
QVKeyListItem::_DrawDefinedFrame(QVControl* target, QVRect<int32> cell)
{
	QVList<QVKeyFrame*>* keys = fEnvelop->KeyFrameList();
	if (keys == nullptr)
		return;
	const int32 last = fEnvelop->MaxFrame();
	QVKeyFrame* selected = SelectedKey();
	for (int32 i = 0; i < keys->CountItems(); i++) {
		QVKeyFrame* key = keys->ItemAt(i);
		if (key == nullptr)
			continue;
		const int32 n = key->FrameNumber();
		if (n < 1 || n > last || n <= fFirstShown)
			continue;
		const int32 x = qv_timeline_frame_left(cell.left, n, fFirstShown);
		// The keys are not assumed to be in frame order, so one past the right edge is skipped and
		// does not end the loop.
		if (x > cell.right)
			continue;
		draw_key_mark(target, x, cell.top, key == selected);
	}
}


void
QVKeyListItem::_DrawCurrentFrame(QVControl* target, QVRect<int32> cell)
{
	const int32 x1 = qv_timeline_frame_left(cell.left,
		fEnvelop->CurrentFrame(), fFirstShown);
	const int32 x2 = x1 + kQVFrameCellWidth;
	// A frame scrolled out on the left ends at or before the cell: with fFirstShown 10 and current
	// frame 10, x2 equals cell.left.
	if (x1 > cell.right || x2 <= cell.left)
		return;
	target->SetHighColor(kCurrentColor);
	// One pixel inside the cell on both sides, so the grid lines that _DrawColumn2() draws
	// afterwards at x1 and x2 do not cover the marks.
	target->VLine(x1 + 1, cell.top, cell.bottom);
	target->VLine(x2 - 1, cell.top, cell.bottom);
}


bool
QVKeyListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
	QVListItem::MouseDown(where, buttons, clicks);
	const int32 frame = qv_timeline_frame_at(where.x, _FirstColumnWidth(),
		fFirstShown);
	if (frame < 0)
		return false;
	if (fKeyRow) {
		if (fEnvelop == nullptr)
			return true;
		fSelectedKey = fEnvelop->KeyFramePointer(frame);
		// Sent for an empty frame as well, with a null key, so the window hears that nothing is
		// selected.
		SendKeyFrameToWindow(fSelectedKey);
		if (fSelectedKey != nullptr)
			fDragStart = fSelectedKey->FrameNumber();
		return true;
	}
	if (fManager != nullptr) {
		BMessage message(37);
		message.AddInt32("NewFrame", frame);
		_Post(&message);
	}
	return false;
}


void
QVKeyListItem::MouseHold(QVPoint<int32> where, uint32 buttons)
{
	(void)buttons;
	const int32 frame = qv_timeline_frame_at(where.x, _FirstColumnWidth(),
		fFirstShown);
	QVKeyFrame* key = SelectedKey();
	if (frame < 0 || !fKeyRow || fEnvelop == nullptr || key == nullptr)
		return;
	// The key moves only to a free frame from 1 to MaxFrame(). Over an occupied frame, or outside
	// that range, it stays at the last frame it reached.
	if (fEnvelop->KeyFramePointer(frame) == nullptr && frame > 0
		&& frame <= fEnvelop->MaxFrame()) {
		// RemoveKeyFrame() is given the old number, so the number may change only after the key
		// has been taken out.
		QVKeyFrame* taken = fEnvelop->RemoveKeyFrame(key->FrameNumber());
		if (taken != nullptr) {
			taken->SetFrameNumber(frame);
			fEnvelop->AddKeyFrame(taken, false);
		}
		if (QVListView* list = ListView()) {
			const int32 index = list->IndexOfItem(this);
			if (index >= 0)
				list->DrawItem(index);
		}
	}
	if (fDragStart >= 0 && key->FrameNumber() != fDragStart)
		fMoved = true;
}


void
QVKeyListItem::MouseUp(QVPoint<int32> where)
{
	QVListItem::MouseUp(where);
	QVKeyFrame* key = SelectedKey();
	if (fManager != nullptr && fMoved && key != nullptr && fEnvelop != nullptr) {
		new QVUndoMoveKeyFrame(fEnvelop, key, fDragStart, key->FrameNumber());
		// The window learns the key's new frame.
		SendKeyFrameToWindow(key);
		BMessage message(QV_ANIM_REDISPLAY_FRAME);
		_Post(&message);
	}
	// Reset on each release, so a later press that hits no key cannot reuse an old start frame.
	fMoved = false;
	fDragStart = -1;
}
