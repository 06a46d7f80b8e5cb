// Dragging a floating panel, snapping it to the other panels, the task bar
// and the screen edges, docking it at a touched edge, and keeping its
// place in the preferences.
#include "QVGenericPanel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "AppDefs.h"
#include "Deskbar.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "QVControl.h"
#include "QVGenericPanelBars.h"
#include "QVMessage.h"
#include "QVPrefSetting.h"
#include "QVScreen.h"

namespace {

// Within this distance an edge snaps.
const int32 kSnap = 9;

bool
near(int32 a, int32 b)
{
	return std::abs(a - b) <= kSnap;
}


void
shift(QVRect<int32>& r, int32 dx, int32 dy)
{
	r.left += dx;
	r.right += dx;
	r.top += dy;
	r.bottom += dy;
}


bool
overlap(const QVRect<int32>& n, const QVRect<int32>& o)
{
	const bool x = (n.left >= o.left && n.left <= o.right)
		|| (o.left >= n.left && o.left <= n.right);
	const bool y = (n.top >= o.top && n.top <= o.bottom)
		|| (o.top >= n.top && o.top <= n.bottom);
	return x && y;
}

} // namespace


void
qv_panel_snap(QVRect<int32>& n, const QVRect<int32>& o, bool& snappedX,
	bool& snappedY)
{
	bool hitLeft = false, hitRight = false, hitTop = false, hitBottom = false;
	if (!snappedX && n.top <= o.bottom && o.top <= n.bottom) {
		if (near(n.left, o.right)) {
			shift(n, o.right + 1 - n.left, 0);
			hitLeft = snappedX = true;
		} else if (near(n.right, o.left)) {
			shift(n, o.left - 1 - n.right, 0);
			hitRight = snappedX = true;
		}
	}
	if (!snappedY && n.left <= o.right && o.left <= n.right) {
		if (near(n.top, o.bottom)) {
			shift(n, 0, o.bottom + 1 - n.top);
			hitTop = snappedY = true;
		} else if (near(n.bottom, o.top)) {
			shift(n, 0, o.top - 1 - n.bottom);
			hitBottom = snappedY = true;
		}
	}
	if (overlap(n, o))
		return;
	if (!snappedX && (hitTop || hitBottom)) {
		if (near(n.left, o.left)) {
			shift(n, o.left - n.left, 0);
			snappedX = true;
		} else if (near(n.right, o.right)) {
			shift(n, o.right - n.right, 0);
			snappedX = true;
		}
	}
	if (!snappedY && (hitLeft || hitRight)) {
		if (near(n.top, o.top)) {
			shift(n, 0, o.top - n.top);
			snappedY = true;
		} else if (near(n.bottom, o.bottom)) {
			shift(n, 0, o.bottom - n.bottom);
			snappedY = true;
		}
	}
}


void
qv_panel_snap_screen(QVRect<int32>& n, const QVRect<int32>& s, bool snappedX,
	bool snappedY)
{
	if (!snappedX) {
		if (std::abs(n.left) <= kSnap)
			shift(n, -n.left, 0);
		else if (near(n.right, s.right))
			shift(n, s.right - n.right, 0);
	}
	if (!snappedY) {
		if (std::abs(n.top) <= kSnap)
			shift(n, 0, -n.top);
		else if (near(n.bottom, s.bottom))
			shift(n, 0, s.bottom - n.bottom);
	}
}


void
QVGenericPanel::StartMove()
{
	const QVRect<int32> frame = IntegerFrame();
	fDragPosition = QVPoint<int32>(frame.left, frame.top);
}


void
QVGenericPanel::CenterOnScreen()
{
	const QVRect<int32> screen = QVScreen().Frame();
	const BRect frame = Frame();
	const int32 width = int32(frame.right) - int32(frame.left);
	const int32 height = int32(frame.bottom) - int32(frame.top);
	StartMove();
	MoveBy(QVPoint<int32>(((screen.right - screen.left) - width) / 2,
		((screen.bottom - screen.top) - height) / 2));
	EndMove();
}


void
QVGenericPanel::MoveBy(QVPoint<int32> offset)
{
	fDragPosition += offset;
	const QVRect<int32> screen = QVScreen().Frame();
	const QVRect<int32> frame = IntegerFrame();
	QVRect<int32> n(fDragPosition.x, fDragPosition.y,
		frame.right - frame.left + fDragPosition.x,
		frame.bottom - frame.top + fDragPosition.y);
	bool snappedX = false;
	bool snappedY = false;
	if (fWindowList != nullptr && fWindowList->Lock()) {
		const int32 count = fWindowList->CountItems();
		for (int32 i = 0; i <= count && !(snappedX && snappedY); i++) {
			QVRect<int32> other;
			if (i < count) {
				BWindow* window = fWindowList->ItemAt(i);
				if (window == nullptr)
					continue;
				bool hidden = true;
				if (window == this) {
					// Its own frame as it is now, under its own lock.
					other = frame;
					hidden = IsHidden();
				} else if (QVGenericPanel* panel
						= dynamic_cast<QVGenericPanel*>(window)) {
					// Another panel's frame comes from its cache, so that
					// two panels dragged at once never wait on each other.
					panel->CachedFrame(&other, &hidden);
				} else {
					// Other windows are asked briefly and skipped when busy.
					if (window->LockWithTimeout(20000) != B_OK)
						continue;
					const BRect f = window->Frame();
					other = QVRect<int32>(int32(f.left), int32(f.top),
						int32(f.right), int32(f.bottom));
					hidden = window->IsHidden();
					window->Unlock();
				}
				if (hidden)
					continue;
			} else {
				BRect bar;
				if (get_deskbar_frame(&bar) != B_OK)
					continue;
				other = QVRect<int32>(int32(bar.left), int32(bar.top),
					int32(bar.right), int32(bar.bottom));
			}
			qv_panel_snap(n, other, snappedX, snappedY);
		}
		fWindowList->Unlock();
	}
	qv_panel_snap_screen(n, screen, snappedX, snappedY);
	QVWindow::MoveBy(n.left - frame.left, n.top - frame.top);
	_UpdateCache();
}


void
QVGenericPanel::EndMove()
{
	const BRect frame = Frame();
	const QVRect<int32> screen = QVScreen().Frame();
	if (frame.right == screen.right) {
		if (fTopBar != nullptr)
			_ShowButtons(qv_panel_buttons(fState, QV_PANEL_RIGHT, fMode),
				fState != QV_PANEL_COLLAPSED);
		fPosition = QV_PANEL_RIGHT;
		if (fHResizable) {
			fLeftBar->Hide(false);
			fRightBar->Hide(true);
		}
	} else if (frame.left == 0) {
		if (fTopBar != nullptr)
			_ShowButtons(qv_panel_buttons(fState, QV_PANEL_LEFT, fMode),
				fState != QV_PANEL_COLLAPSED);
		fPosition = QV_PANEL_LEFT;
		if (fHResizable) {
			fLeftBar->Hide(true);
			fRightBar->Hide(false);
		}
	}
	_Relayout();
	CheckPosition();
}


void
QVGenericPanel::CheckPosition()
{
	const QVRect<int32> f = IntegerFrame();
	const QVRect<int32> s = QVScreen().Frame();
	QVPoint<int32> offset;
	if (f.right <= s.left)
		offset = QVPoint<int32>(s.left - f.left, 0);
	else if (f.left >= s.right)
		offset = QVPoint<int32>(s.right - f.right, 0);
	else if (f.bottom <= s.top)
		offset = QVPoint<int32>(0, s.top - f.top);
	else if (f.top >= s.bottom)
		offset = QVPoint<int32>(0, s.bottom - f.bottom);
	else
		return;
	StartMove();
	MoveBy(offset);
	EndMove();
}


// A panel opens whole on the screen: a place saved on a larger screen, or
// one the panel was dragged to partly off the screen, is pulled in when the
// place is restored. Dragging it partly off afterwards stays allowed.
void
QVGenericPanel::_KeepWholeOnScreen()
{
	const QVRect<int32> f = IntegerFrame();
	const QVRect<int32> s = QVScreen().Frame();
	int32 dx = 0;
	int32 dy = 0;
	if (f.right > s.right)
		dx = s.right - f.right;
	if (f.left + dx < s.left)
		dx = s.left - f.left;
	if (f.bottom > s.bottom)
		dy = s.bottom - f.bottom;
	if (f.top + dy < s.top)
		dy = s.top - f.top;
	if (dx == 0 && dy == 0)
		return;
	StartMove();
	MoveBy(QVPoint<int32>(dx, dy));
	EndMove();
}


// A panel with no saved place opens where it was asked to when that is
// whole on the screen and clear of the editor's other panels. Otherwise it
// goes down its edge of the screen, never up over the tool bar nor off the
// edge over the documents, to the nearest height that covers the least of
// the other panels, trying those just below or above another panel and the
// screen's bottom: so a panel asked for under another that grew opens just
// below it, and on a screen too short for both covers as little as it can.
void
QVGenericPanel::OpenClearOfOtherPanels()
{
	if (fPlaceRestored || fWindowList == nullptr)
		return;
	std::vector<QVRect<int32>> others;
	if (fWindowList->Lock()) {
		for (int32 i = 0; i < fWindowList->CountItems(); i++) {
			auto* panel = dynamic_cast<QVGenericPanel*>(fWindowList->ItemAt(i));
			if (panel == nullptr || panel == this)
				continue;
			// Hidden panels count too: they come back where they were.
			QVRect<int32> frame;
			bool hidden = false;
			panel->CachedFrame(&frame, &hidden);
			others.push_back(frame);
		}
		fWindowList->Unlock();
	}
	const QVRect<int32> f = IntegerFrame();
	const QVRect<int32> s = QVScreen().Frame();
	const int32 h = f.bottom - f.top;
	std::vector<int32> ys = {f.top, s.bottom - h};
	for (const QVRect<int32>& o : others)
		ys.insert(ys.end(), {o.top, o.bottom + 1, o.top - 1 - h});
	const auto covered = [&](const QVRect<int32>& n) {
		int64 area = 0;
		for (const QVRect<int32>& o : others) {
			const int64 across = std::min(n.right, o.right)
				- std::max(n.left, o.left) + 1;
			const int64 down = std::min(n.bottom, o.bottom)
				- std::max(n.top, o.top) + 1;
			if (across > 0 && down > 0)
				area += across * down;
		}
		return area;
	};
	bool found = false;
	int32 best = f.top;
	int64 bestCovered = 0;
	for (int32 y : ys) {
		const QVRect<int32> n(f.left, y, f.right, y + h);
		if (y < f.top || n.top < s.top || n.bottom > s.bottom)
			continue;
		const int64 area = covered(n);
		if (!found || area < bestCovered
			|| (area == bestCovered && y < best)) {
			found = true;
			best = y;
			bestCovered = area;
		}
	}
	if (!found || best == f.top)
		return;
	MoveTo(f.left, best);
	_UpdateCache();
}


void
QVGenericPanel::PanelSaveSettings(const char* name)
{
	if (name == nullptr || qv_pref_settings == nullptr)
		return;
	QVMessage settings(*qv_pref_settings->PrefPanelSettings());
	QVMessage record('panl');
	record.AddRect("QVGP:frame", IntegerFrame());
	record.AddRect("QVGP:last_frame", fLastFrame);
	record.AddInt32("QVGP:state", fState);
	record.AddInt32("QVGP:last_state", fLastState);
	record.AddInt32("QVGP:position", fPosition);
	record.AddBool("QVGP:minimize", fBody->IsHidden());
	settings.RemoveName(name);
	settings.AddMessage(name, &record);
	qv_pref_settings->SetPrefPanelSettings(settings);
}


void
QVGenericPanel::PanelLoadSettings(const char* name)
{
	if (name == nullptr || qv_pref_settings == nullptr)
		return;
	if ((modifiers() & B_SHIFT_KEY) != 0)
		return;
	fLoading = true;
	QVMessage record(uint32(0));
	if (qv_pref_settings->PrefPanelSettings()->FindMessage(name, &record)
		&& record.what == 'panl') {
		int32 state = 0;
		int32 lastState = 0;
		int32 position = 0;
		bool folded = false;
		bool complete = false;
		if (record.FindInt32("QVGP:state", &state)) {
			fState = qv_panel_state(state);
			if (record.FindInt32("QVGP:last_state", &lastState)) {
				fLastState = qv_panel_state(lastState);
				if (record.FindBool("QVGP:minimize", &folded)
					&& record.FindInt32("QVGP:position", &position)) {
					fPosition = qv_panel_position(position);
					complete = true;
				}
			}
		}
		if (complete) {
			if (fState != QV_PANEL_OPEN)
				ApplyState(fState);
			if (fTopBar != nullptr && fState >= QV_PANEL_COLLAPSED
				&& fState <= QV_PANEL_OPEN) {
				_ShowButtons(qv_panel_buttons(fState, fPosition, fMode),
					fState != QV_PANEL_COLLAPSED);
			}
			if (folded) {
				fBody->Hide(true);
				if (fTopBar != nullptr)
					fTopBar->EnableButtons(false);
				_Relayout();
			}
			QVRect<int32> frame(1, 1, -1, -1);
			QVRect<int32> last;
			if (record.FindRect("QVGP:frame", &frame)
				&& record.FindRect("QVGP:last_frame", &last)) {
				fLastFrame = last;
				fPlaceRestored = true;
				ResizeTo(frame.right - frame.left, frame.bottom - frame.top);
				MoveTo(frame.left, frame.top);
				if (fTopBar != nullptr)
					fTopBar->SetRememberedWidth(frame.right - frame.left + 1);
				_UpdateCache();
				CheckPosition();
				_KeepWholeOnScreen();
			}
		}
	}
	PostMessage('GPdn');
}
