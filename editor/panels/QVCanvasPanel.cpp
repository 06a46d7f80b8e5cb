// The canvas size window, its panel, preview, wind rose and legend.
#include "QVCanvasPanel.h"

#include <cstdio>

#include "InterfaceDefs.h"
#include "Messenger.h"
#include "QVButton.h"
#include "QVColorField.h"
#include "QVContainer.h"
#include "QVLabel.h"
#include "QVPanelLayout.h"
#include "QVPreferences.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "View.h"
#include "Window.h"

namespace {

// The drawing area has the ratio 4:3, which SetSize tests with its factors 3 and 4; the three must
// change together.
const int32 kPreviewWidth = 64;
const int32 kPreviewHeight = 48;
const qv_color kOldColor(255, 255, 255, 255);
const qv_color kNewColor(100, 100, 255, 255);

// The offset of a side of `inner` pixels in one of `outer` by a column (or
// row) of the anchor: 0 start, 1 centre, 2 end.
int32
anchor_offset(int32 outer, int32 inner, int32 place)
{
	// Negative when the inner side is larger, which is how a growing canvas reaches beyond the old
	// one: 100 and 200 give -50. The division truncates towards zero, so 100 and 201 also give
	// -50.
	if (place == 1)
		return (outer - inner) / 2;
	if (place == 2)
		return outer - inner;
	return 0;
}


QVControl*
filler()
{
	return new QVControl(nullptr, 0);
}

} // namespace


// The direction, 0 to 8, is read row by row: column = direction % 3, row = direction / 3. The
// result stays in the old frame's coordinates with inclusive edges. Growing (0, 0, 99, 49) to 200
// x 100 with direction 4 gives dx = -50 and dy = -25, hence (-50, -25, 149, 74); with direction 8
// the right and bottom edges stay put, hence (-100, -50, 99, 49).
QVRect<int32>
qv_canvas_new_frame(QVRect<int32> old, QVPoint<int32> size, int32 direction)
{
	const int32 w = old.right - old.left + 1;
	const int32 h = old.bottom - old.top + 1;
	const int32 dx = anchor_offset(w, size.x, direction % 3);
	const int32 dy = anchor_offset(h, size.y, direction / 3);
	return QVRect<int32>(old.left + dx, old.top + dy,
		old.left + dx + size.x - 1, old.top + dy + size.y - 1);
}


// #pragma mark - QVCanvasPreview


QVCanvasPreview::QVCanvasPreview()
	:
	QVControl(nullptr, 0),
	fDirection(4),
	fOriginalSize(0, 0),
	fOriginalFrame(1, 1, -1, -1),
	fSize(0, 0),
	fScaledOriginal(0, 0, 1, 1),
	fScaledNew(0, 0, 1, 1)
{
	SetFrameType(qv_frame_type(7));
	SetFrameState(qv_frame_state(1));
}


QVCanvasPreview::~QVCanvasPreview()
{
}


void
QVCanvasPreview::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	// Around the canvases the area shows the panel's own background.
	SetBackgroundPen(QV_PEN_BG_LOW);
}


const char*
QVCanvasPreview::GadgetType()
{
	return "Custom";
}


QVPoint<int32>
QVCanvasPreview::MinSize()
{
	// The frame's insets are added on both sides so that 64 x 48 pixels remain inside for the
	// canvases.
	const QVRect<int32> insets = FrameRect();
	return QVPoint<int32>(kPreviewWidth + insets.left + insets.right,
		kPreviewHeight + insets.top + insets.bottom);
}


QVPoint<int32>
QVCanvasPreview::MaxSize()
{
	// Equal to the minimum, which fixes the size; Placed computes with the constants and not with
	// the actual frame.
	return MinSize();
}


void
QVCanvasPreview::_Redraw()
{
	// Without a window the setters just store their values, and the next Draw uses them.
	if (Window() != nullptr)
		RedrawSelf();
}


void
QVCanvasPreview::SetDirection(int32 direction)
{
	// Not range-checked: callers pass 0 to 8. The scaled rectangles need no update, as Placed
	// applies the direction at drawing time.
	fDirection = direction;
	_Redraw();
}


void
QVCanvasPreview::SetOriginalFrame(QVRect<int32> frame)
{
	// Stores the frame and its size but leaves the scaled rectangles alone, so SetSize has to be
	// called afterwards, as QVCanvasPanelWindow::SetFrame does.
	fOriginalFrame = frame;
	fOriginalSize = QVPoint<int32>(frame.right - frame.left + 1,
		frame.bottom - frame.top + 1);
	_Redraw();
}


// Scales the old and the new canvas by one common factor, so that their proportions to each other
// stay true and the larger extent fits the 64 x 48 area.
void
QVCanvasPreview::SetSize(QVPoint<int32> size)
{
	fSize = size;
	const int32 w = fOriginalSize.x, h = fOriginalSize.y;
	const int32 W = size.x, H = size.y;
	// The larger width and the larger height may come from different canvases; together they form
	// the box that has to fit.
	const int32 mx = w > W ? w : W;
	const int32 my = h > H ? h : H;
	// A zero divisor (no canvas yet) scales to nothing.
	auto scale = [](int32 value, int32 target, int32 divisor) {
		// The product is taken in 64 bits because a large side times 64 could overflow 32. The
		// quotient is rounded down, so a side of 1 beside one of 1000 becomes 64 / 1000 = 0 and
		// that canvas is not drawn.
		return divisor != 0 ? int32(int64(value) * target / divisor) : 0;
	};
	int32 ow, oh, nw, nh;
	// A box wider than 4:3 is limited by its width, otherwise by its height. Old 100 x 50 and new
	// 200 x 100 compare 600 > 400, so the divisor is 200: the old canvas becomes 32 x 16 and the
	// new one 64 x 32.
	if (3 * int64(mx) > 4 * int64(my)) {
		const int32 divisor = W >= w ? W : w;
		ow = scale(w, kPreviewWidth, divisor);
		nw = scale(W, kPreviewWidth, divisor);
		oh = scale(h, kPreviewWidth, divisor);
		nh = scale(H, kPreviewWidth, divisor);
	} else {
		const int32 divisor = H >= h ? H : h;
		ow = scale(w, kPreviewHeight, divisor);
		nw = scale(W, kPreviewHeight, divisor);
		oh = scale(h, kPreviewHeight, divisor);
		nh = scale(H, kPreviewHeight, divisor);
	}
	// Edges are inclusive, so a scaled side of 0 gives an end of -1, which Draw recognises as
	// empty.
	fScaledOriginal = QVRect<int32>(0, 0, ow - 1, oh - 1);
	fScaledNew = QVRect<int32>(0, 0, nw - 1, nh - 1);
	_Redraw();
}


// Aligns a scaled canvas in the preview by the same column and row rule as qv_canvas_new_frame.
// Because old and new are both aligned to the same anchor, they also lie correctly relative to
// each other: for widths 32 and 64 in the middle column, x is 16 and 0, which matches the offset
// of -50 pixels scaled by 64 / 200.
QVRect<int32>
QVCanvasPreview::Placed(QVRect<int32> scaled, QVPoint<int32> origin) const
{
	const int32 width = scaled.right - scaled.left + 1;
	const int32 height = scaled.bottom - scaled.top + 1;
	int32 x = 0, y = 0;
	switch (fDirection % 3) {
		case 1: x = (kPreviewWidth - width) >> 1; break;
		case 2: x = kPreviewWidth - width; break;
	}
	switch (fDirection / 3) {
		case 1: y = (kPreviewHeight - height) >> 1; break;
		case 2: y = kPreviewHeight - height; break;
	}
	return QVRect<int32>(origin.x + scaled.left + x, origin.y + scaled.top + y,
		origin.x + scaled.right + x, origin.y + scaled.bottom + y);
}


void
QVCanvasPreview::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> area = CutFrame(Frame());
	const QVPoint<int32> origin(area.left, area.top);
	SetHighPen(QV_PEN_TEXT);
	StrokeRect(area);
	const QVRect<int32> old = Placed(fScaledOriginal, origin);
	const QVRect<int32> fresh = Placed(fScaledNew, origin);
	// Tested after placing, which shifts both edges alike and so keeps an empty rectangle empty.
	const bool oldVisible = old.right >= old.left && old.bottom >= old.top;
	const bool newVisible = fresh.right >= fresh.left
		&& fresh.bottom >= fresh.top;
	if (oldVisible) {
		SetHighColor(kOldColor);
		FillRect(old);
	}
	// The new canvas is filled over the old one, and both outlines follow after the fills;
	// otherwise a larger new canvas would hide the outline of the old.
	if (newVisible) {
		SetHighColor(kNewColor);
		FillRect(fresh);
	}
	// The fills replaced the high colour, so the pen has to be chosen again for the outlines.
	SetHighPen(QV_PEN_TEXT);
	if (oldVisible)
		StrokeRect(old);
	if (newVisible)
		StrokeRect(fresh);
}


// #pragma mark - QVCanvasWindroseButton


QVCanvasWindroseButton::QVCanvasWindroseButton(int32 direction)
	:
	QVControl(nullptr, 0),
	fDirection(direction),
	fInside(false)
{
	SetBackgroundPen(QV_PEN_BG_BUTTON);
	SetFrameType(qv_frame_type(7));
}


QVCanvasWindroseButton::~QVCanvasWindroseButton()
{
}


QVPoint<int32>
QVCanvasWindroseButton::MinSize()
{
	return QVPoint<int32>(19, 19);
}


QVPoint<int32>
QVCanvasWindroseButton::MaxSize()
{
	return QVPoint<int32>(19, 19);
}


void
QVCanvasWindroseButton::_SetState(qv_frame_state state)
{
	SetFrameState(state);
	// The panel's constructor presses the middle button before there is a window to draw in.
	if (Window() != nullptr)
		RedrawSelf();
}


void
QVCanvasWindroseButton::SetValue(bool pressed)
{
	// The low four bits hold the pressed state, 0 up and 1 down, and the mask 0xff0 carries the
	// other bits over: 0x40 becomes 0x41 and back. A button already in the wanted state is not
	// redrawn.
	const qv_frame_state state = FrameState();
	if (pressed && (state & 0x0f) == 0)
		_SetState(qv_frame_state((state & 0xff0) + 1));
	else if (!pressed && (state & 0x0f) == 1)
		_SetState(qv_frame_state(state & 0xff0));
}


bool
QVCanvasWindroseButton::Value()
{
	return (FrameState() & 0x0f) != 0;
}


void
QVCanvasWindroseButton::FillDataMessage(BMessage* message)
{
	QVControl::FillDataMessage(message);
	// The pointer tells the nine buttons apart, since they share the message 'WIND'. The panel
	// compares it with fButtons and does not dereference it.
	if (message != nullptr)
		message->AddPointer("which", this);
}


bool
QVCanvasWindroseButton::MouseDown(QVPoint<int32> point, uint32 buttons,
	int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	// A pressed button refuses the click, so the chosen direction cannot be switched off, just
	// replaced by pressing another button.
	if (!IsEnabled() || Value())
		return false;
	// Value() was false, so the low four bits are 0 and adding 1 sets exactly the pressed bit.
	_SetState(qv_frame_state((FrameState() & 0xff0) + 1));
	fInside = true;
	return true;
}


bool
QVCanvasWindroseButton::MouseMoved(QVPoint<int32> point, int32 transit,
	const BMessage* drag)
{
	const bool handled = QVControl::MouseMoved(point, transit, drag);
	if (!IsMouseDown() || !IsEnabled())
		return handled;
	// While the mouse is held, the button follows the pointer: leaving raises it, coming back
	// presses it. fInside records this for MouseUp.
	if (transit == B_ENTERED_VIEW) {
		fInside = true;
		_SetState(qv_frame_state(0x41));
	} else if (transit == B_EXITED_VIEW) {
		fInside = false;
		_SetState(qv_frame_state(0));
	}
	return handled;
}


void
QVCanvasWindroseButton::MouseUp(QVPoint<int32> point)
{
	(void)point;
	// Releasing outside cancels: the button was already raised on leaving, no 'WIND' is sent, and
	// the earlier choice stays pressed because it is the panel's 'WIND' case that raises the other
	// buttons.
	if (IsEnabled() && fInside)
		Invoke(nullptr);
	fInside = false;
}


void
QVCanvasWindroseButton::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	QVRect<int32> area = CutFrame(Frame());
	// Keeps the arrow three pixels away from the inner edge of the frame.
	area = QVRect<int32>(area.left + 3, area.top + 3, area.right - 3,
		area.bottom - 3);
	const bool pressed = (FrameState() & 1) != 0;
	// A pressed button draws its arrow one pixel further right and down, as if pushed in.
	const int32 shift = pressed ? 1 : 0;
	SetHighPen(pressed ? QV_PEN_TEXT : QV_PEN_HALFDARK);
	const int32 L = area.left + shift, T = area.top + shift;
	const int32 R = area.right + shift, B = area.bottom + shift;
	const int32 mx = L + (R - L + 1) / 2;
	const int32 my = T + (B - T + 1) / 2;
	typedef QVPoint<int32> P;
	// The corner directions have their right angle in the corner they stand for, the side
	// directions have their tip in the middle of that side, and the centre is a diamond made of
	// two triangles sharing the vertical axis.
	switch (fDirection) {
		case 0: FillTriangle(P(L, T), P(R, T), P(L, B)); break;
		case 1: FillTriangle(P(mx, T), P(R, B), P(L, B)); break;
		case 2: FillTriangle(P(L, T), P(R, T), P(R, B)); break;
		case 3: FillTriangle(P(L, my), P(R, T), P(R, B)); break;
		case 4:
			FillTriangle(P(mx, T), P(mx, B), P(L, my));
			FillTriangle(P(mx, T), P(mx, B), P(R, my));
			break;
		case 5: FillTriangle(P(R, my), P(L, B), P(L, T)); break;
		case 6: FillTriangle(P(L, T), P(R, B), P(L, B)); break;
		case 7: FillTriangle(P(mx, B), P(L, T), P(R, T)); break;
		case 8: FillTriangle(P(R, T), P(R, B), P(L, B)); break;
	}
}


// #pragma mark - QVColoredSquare


QVColoredSquare::QVColoredSquare(qv_color color)
	:
	QVControl(nullptr, 0),
	fColor(color)
{
}


QVColoredSquare::~QVColoredSquare()
{
}


QVPoint<int32>
QVColoredSquare::MinSize()
{
	// The width is fixed at 15, while the height may range from 0 to 100 so that the square can
	// adapt to the label beside it.
	return QVPoint<int32>(15, 0);
}


QVPoint<int32>
QVColoredSquare::MaxSize()
{
	return QVPoint<int32>(15, 100);
}


void
QVColoredSquare::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> frame = Frame();
	SetHighPen(QV_PEN_TEXT);
	StrokeRect(frame);
	SetHighColor(fColor);
	// Inset by one pixel on each side so that the outline survives.
	FillRect(QVRect<int32>(frame.left + 1, frame.top + 1, frame.right - 1,
		frame.bottom - 1));
}


// #pragma mark - QVCanvasPanel


QVCanvasPanel::QVCanvasPanel(QVCanvasPanelWindow* window)
	:
	QVControl(nullptr, 0),
	fButtons{},
	fPreview(nullptr),
	fWidth(nullptr),
	fHeight(nullptr),
	fWindow(window),
	fCurrent(nullptr),
	fColor(nullptr)
{
	SetOrientation(1);
	SetBorder(QVRect<int32>(4, 4, 4, 4));

	QVControl* top = qv_panel_group(0);
	QVControl* left = qv_panel_group(1);
	left->AddChild(filler(), nullptr);
	fPreview = new QVCanvasPreview();
	left->AddChild(fPreview, nullptr);
	left->AddChild(filler(), nullptr);
	QVControl* legendRow = qv_panel_group(0);
	legendRow->AddChild(filler(), nullptr);
	QVControl* legend = qv_panel_group(1);
	// Two columns pair each square with its label, so the order of the four AddChild calls
	// matters. The squares use the same constants as the preview's fills.
	legend->SetColumns(2);
	legend->AddChild(new QVColoredSquare(kOldColor), nullptr);
	legend->AddChild(qv_panel_label("Current frame", 1), nullptr);
	legend->AddChild(new QVColoredSquare(kNewColor), nullptr);
	legend->AddChild(qv_panel_label("New frame", 1), nullptr);
	legendRow->AddChild(legend, nullptr);
	legendRow->AddChild(filler(), nullptr);
	left->AddChild(legendRow, nullptr);
	left->AddChild(filler(), nullptr);
	top->AddChild(left, nullptr);
	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	top->AddChild(line, nullptr);

	QVControl* right = qv_panel_group(1);
	right->AddChild(filler(), nullptr);
	fCurrent = qv_panel_label("");
	right->AddChild(fCurrent, nullptr);
	right->AddChild(filler(), nullptr);
	QVControl* sizes = qv_panel_group(1);
	sizes->SetColumns(3);
	fWidth = new QVSpinBox(nullptr, 0);
	fHeight = new QVSpinBox(nullptr, 0);
	// Both boxes send the same 'size' to this panel, whose handler reads both fields again
	// whichever one changed.
	for (QVSpinBox* box : {fWidth, fHeight}) {
		box->SetMinValue(0);
		box->SetMaxValue(1000);
		box->SetModulaValue(1);
		box->SetMessage('size');
		box->SetTarget(this, nullptr);
		box->String()->SetKeyInvoke(true);
	}
	sizes->AddChild(qv_panel_label("Width", 2), nullptr);
	sizes->AddChild(fWidth, nullptr);
	sizes->AddChild(qv_panel_label("pixel", 2), nullptr);
	sizes->AddChild(qv_panel_label("Height", 1), nullptr);
	sizes->AddChild(fHeight, nullptr);
	sizes->AddChild(qv_panel_label("pixel", 1), nullptr);
	right->AddChild(sizes, nullptr);
	right->AddChild(filler(), nullptr);
	QVControl* roseRow = qv_panel_group(0);
	roseRow->AddChild(filler(), nullptr);
	QVControl* rose = qv_panel_group(1);
	rose->SetColumns(3);
	rose->SetSpace(0);
	// The index is at once the button's direction and its cell. Three columns put button i in
	// column i % 3 and row i / 3, the same split that qv_canvas_new_frame and Placed use.
	for (int32 i = 0; i < 9; i++) {
		fButtons[i] = new QVCanvasWindroseButton(i);
		fButtons[i]->SetMessage('WIND');
		fButtons[i]->SetTarget(this, nullptr);
		rose->AddChild(fButtons[i], nullptr);
	}
	// Has to agree with the preview's initial fDirection of 4, because SetValue sends no message
	// that would bring the two into line.
	fButtons[4]->SetValue(true);
	roseRow->AddChild(rose, nullptr);
	roseRow->AddChild(filler(), nullptr);
	right->AddChild(roseRow, nullptr);
	top->AddChild(right, nullptr);
	AddChild(top, nullptr);

	AddChild(new QVSeparator(nullptr, 0), nullptr);
	QVControl* background = qv_panel_group(0);
	background->AddChild(qv_panel_label("Background color:"), nullptr);
	fColor = new QVColorField(nullptr, 0);
	background->AddChild(fColor, nullptr);
	AddChild(background, nullptr);
	AddChild(new QVSeparator(nullptr, 0), nullptr);
	QVControl* buttons = qv_panel_group(0);
	buttons->AddChild(qv_panel_button("Cancel", 'CANC', this), nullptr);
	buttons->AddChild(qv_panel_button("OK", 'OKAY', this), nullptr);
	AddChild(buttons, nullptr);
}


QVCanvasPanel::~QVCanvasPanel()
{
}


void
QVCanvasPanel::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'OKAY':
			if (fWindow != nullptr) {
				// The request is sent before hiding. OK and Cancel both hide the window instead of
				// closing it, so its controls keep their values until they are set again.
				fWindow->Invoke();
				fWindow->Hide();
			}
			break;
		case 'CANC':
			if (fWindow != nullptr)
				fWindow->Hide();
			break;
		case 'WIND':
		{
			void* which = nullptr;
			if (message->FindPointer("which", &which) != B_OK)
				break;
			// The clicked button pressed itself in MouseDown; here its index becomes the direction
			// and the other eight are raised, so that one stays down.
			for (int32 i = 0; i < 9; i++) {
				if (fButtons[i] == which)
					fPreview->SetDirection(i);
				else
					fButtons[i]->SetValue(false);
			}
			fPreview->RedrawSelf();
			break;
		}
		case 'size':
		{
			const float width = fWidth->Value();
			const float height = fHeight->Value();
			// A field can pass through 0 while a number is being typed. The preview then keeps its
			// last size, and that size is also what Request sends.
			if (width == 0 || height == 0)
				break;
			fPreview->SetSize(QVPoint<int32>(int32(width), int32(height)));
			break;
		}
		default:
			break;
	}
}


// #pragma mark - QVCanvasPanelWindow


QVCanvasPanelWindow::QVCanvasPanelWindow()
	:
	QVWindow(QVRect<int32>(0, 0, 200, 100), "Canvas", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0x4062, B_CURRENT_WORKSPACE),
	fTarget(nullptr),
	fPanel(nullptr),
	fTemplate()
{
	fPanel = new QVCanvasPanel(this);
	qv_window_fit_title(fPanel, "Canvas");
	// Read after the title fit, so that the view covers the bounds the window has by then.
	const BRect bounds = Bounds();
	QVContainer* view = fPanel->CreateView(QVRect<int32>(int32(bounds.left),
		int32(bounds.top), int32(bounds.right), int32(bounds.bottom)),
		"Canvas", B_WILL_DRAW);
	AddChild(view);
	qv_panel_center(this);
	// Starts the window's message loop; the constructor itself does not show the window.
	Run();
}


QVCanvasPanelWindow::~QVCanvasPanelWindow()
{
}


void
QVCanvasPanelWindow::SetTarget(BHandler* target)
{
	// The handler is merely remembered and stays the caller's; with null, Invoke sends nothing.
	fTarget = target;
}


void
QVCanvasPanelWindow::SetMessage(BMessage* message)
{
	// Copies the message, so the caller keeps its own; null leaves the present template in place.
	if (message != nullptr)
		fTemplate = *message;
}


void
QVCanvasPanelWindow::SetMessage(uint32 what)
{
	fTemplate = BMessage(what);
}


void
QVCanvasPanelWindow::SetFrame(QVRect<int32> frame)
{
	// The window runs in its own thread, so its controls are changed under its lock; if the lock
	// fails, nothing is changed.
	if (!Lock())
		return;
	const int32 width = frame.right - frame.left + 1;
	const int32 height = frame.bottom - frame.top + 1;
	fPanel->WidthField()->SetValue(width);
	fPanel->HeightField()->SetValue(height);
	// The original frame has to come first, because SetSize scales against it. With both sizes
	// equal the offsets are 0, so until the size is edited a request returns the frame given here,
	// whatever the direction.
	fPanel->Preview()->SetOriginalFrame(frame);
	fPanel->Preview()->SetSize(QVPoint<int32>(width, height));
	char text[64];
	snprintf(text, sizeof(text), "Current: %dx%d", int(width), int(height));
	fPanel->CurrentLabel()->SetLabel(text, true);
	Unlock();
}


void
QVCanvasPanelWindow::SetColor(qv_color color)
{
	if (!Lock())
		return;
	fPanel->ColorField()->SetColor(color, true, false);
	Unlock();
}


BMessage
QVCanvasPanelWindow::Request()
{
	// Starts from a copy of the template, so that further fields the caller put in travel along
	// with the result.
	BMessage request(fTemplate);
	// Adding to a name that is already present would append a second value, and a reader asking
	// for the first would get the template's old one.
	for (const char* name : {"Left", "Right", "Top", "Bottom", "color"})
		request.RemoveName(name);
	QVCanvasPreview* preview = fPanel->Preview();
	// Computed from the preview and not from the spin boxes, so a 0 left in a field does not reach
	// the request.
	const QVRect<int32> frame = qv_canvas_new_frame(preview->OriginalFrame(),
		preview->Size(), preview->Direction());
	request.AddInt32("Left", frame.left);
	request.AddInt32("Right", frame.right);
	request.AddInt32("Top", frame.top);
	request.AddInt32("Bottom", frame.bottom);
	const qv_color color = fPanel->ColorField()->Color();
	// The colour travels as the raw bytes of qv_color under the type code 'QVRC'; the receiver
	// must ask for the same type and layout.
	request.AddData("color", 'QVRC', &color, sizeof(color));
	return request;
}


void
QVCanvasPanelWindow::Invoke()
{
	if (fTarget == nullptr)
		return;
	BMessage request = Request();
	// Sent without waiting for a reply, so the window is not held up while the target changes the
	// canvas.
	BMessenger(fTarget).SendMessage(&request);
}
