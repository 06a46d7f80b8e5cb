/*
 * Edits a gradient, a linked list of segments, by knobs placed along a colour strip. The list in
 * fGradient holds the edited state; the knobs are built from it and point into its segments, so an
 * operation that changes the segments is followed by a rebuild of the knobs. An edit changes the
 * list, has the buffer draw strip and preview again, and then invokes the message. Boundary
 * colours are edited in two picker windows, which talk to the composer through values shared in
 * the data registry. A background thread watches for pickers that were hidden. fLock guards buffer
 * and strip, fThreadLock the picker windows.
 */
#include "QVGradientComposer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "QVColorPicker.h"
#include "QVDataRegistry.h"
#include "QVFillerInspectorColor.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientContainer.h"
#include "QVGradientItem.h"
#include "QVGradientPreview.h"
#include "QVRaster.h"
#include "QVRasterDrawing.h"

namespace {

// Indexed directly by picker number 1 or 2, so entry 0 is left empty.
const char* const kAttribute[3] = {nullptr, "QVColorField color1",
	"QVColorField color2"};
const char* const kPickerTitle[3] = {nullptr, "Color 1", "Color 2"};

// The strip's extent of 180 equals fTrackWidth, so a position p falls on strip column 180 * p.
const QVRect<int32> kStripFrame(0, 0, 180, 6);
const QVRect<int32> kPreviewFrame(0, 0, 80, 80);

uint8
ToByte(double value)
{
	// Written as a negated test so that NaN also gives 0. Values in between are truncated: 0.5
	// gives 127.5 and so 127.
	if (!(value > 0.0))
		return 0;
	if (value >= 1.0)
		return 255;
	return uint8(std::trunc(255.0 * value));
}


qv_color
ColorOf(double r, double g, double b, double a)
{
	qv_color color;
	color.SetRGBA(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
	return color;
}


bool
SameRGBA(const qv_color& a, const qv_color& b)
{
	return a.R() == b.R() && a.G() == b.G() && a.B() == b.B() && a.A() == b.A();
}


BPopUpMenu*
MakeGradientMenu(bool withDelete)
{
	// The chosen item is recognised later by its label alone, so a label changed here must be
	// changed in _GradientMenu too.
	BPopUpMenu* menu = new BPopUpMenu("GradientPopUp", false, false);
	menu->AddItem(new BMenuItem("Recenter", nullptr));
	if (withDelete)
		menu->AddItem(new BMenuItem("Delete", nullptr));
	menu->AddSeparatorItem();
	BMenu* operation = new BMenu("Operation");
	operation->AddItem(new BMenuItem("Split here", nullptr));
	operation->AddItem(new BMenuItem("Split at mid point", nullptr));
	operation->AddItem(new BMenuItem("Flip", nullptr));
	BMenu* uniform = new BMenu("Split uniform");
	BMenu* replicate = new BMenu("Replicate");
	for (int32 n = 2; n <= 5; n++) {
		char label[16];
		// The digit must stay the first character, because _GradientMenu reads the count from it.
		snprintf(label, sizeof(label), "%d Split", int(n));
		uniform->AddItem(new BMenuItem(label, nullptr));
		snprintf(label, sizeof(label), "%d Repl", int(n));
		replicate->AddItem(new BMenuItem(label, nullptr));
	}
	operation->AddItem(uniform);
	operation->AddItem(replicate);
	menu->AddItem(operation);
	BMenu* blending = new BMenu("Blending types");
	for (const char* name : blending_types)
		blending->AddItem(new BMenuItem(name, nullptr));
	menu->AddItem(blending);
	return menu;
}

} // namespace


// The preview is borrowed and may be null. Buffer and gradient stay null until SetGradient or
// RenderSetup makes them. A drag offset of -1.0 means that no drag is under way.
QVGradientComposer::QVGradientComposer(QVGradientPreview* preview)
	:
	QVControl(NULL, 0),
	fPreview(preview),
	fBuffer(nullptr),
	fGradient(nullptr),
	fStrip(nullptr),
	fTrack(10, 36, 190, 58),
	fTrackWidth(180.0),
	fCurrentKnob(nullptr),
	fKnobs(nullptr),
	fPicker1(nullptr),
	fPicker2(nullptr),
	fSubscriber1(new QVDataSubscriber()),
	fSubscriber2(new QVDataSubscriber()),
	fStarted(false),
	fPicker1Knob(nullptr),
	fPicker2Knob(nullptr),
	fDirty(false),
	fDragOffset(-1.0),
	fLastPoint(-1, -1),
	fRebuilds(0),
	fThreadStop(false)
{
	SetBubbleHelp("Gradient composer");
	// The fixed width of 200 is the 180 of the track plus a margin of 10 on each side, the margin
	// that the position conversions count on.
	SetUserMinSize(QVPoint<int32>(200, 60));
	SetUserMaxSize(QVPoint<int32>(200, 60));
	fGradientMenu = MakeGradientMenu(true);
	fGradientMenuSingle = MakeGradientMenu(false);
	fKnobMenu = new BPopUpMenu("KnobPopUp", false, false);
	BMenu* position = new BMenu("Position mode");
	position->AddItem(new BMenuItem("Lock", nullptr));
	position->AddItem(new BMenuItem("Unlock", nullptr));
	BMenu* colors = new BMenu("Color mode");
	colors->AddItem(new BMenuItem("Mono", nullptr));
	colors->AddItem(new BMenuItem("Dual", nullptr));
	fKnobMenu->AddItem(position);
	fKnobMenu->AddItem(colors);
}


QVGradientComposer::~QVGradientComposer()
{
	// The knob thread reads the knobs and the pickers: it ends first.
	_StopThread();
	_EmptyKnobList();
	_UnBoot(1);
	_UnBoot(2);
	delete fSubscriber1;
	delete fSubscriber2;
	delete fGradientMenu;
	delete fGradientMenuSingle;
	delete fKnobMenu;
	// The buffer goes before the segment list it draws from.
	delete fBuffer;
	delete fGradient;
}


bool
QVGradientComposer::_Shown()
{
	return Container() != nullptr && Window() != nullptr && !IsHidden();
}


// #pragma mark - buffer, strip and knobs


void
QVGradientComposer::_MakeBuffer()
{
	fBuffer = new QVGradientBufferPreview(kStripFrame, kPreviewFrame,
		"Gradient buffer");
}


void
QVGradientComposer::SetGradient(QVGradientContainer* source)
{
	// The window lock is taken before fLock, the same order as in _AfterOperation; taking them the
	// other way round could deadlock with a drawing thread.
	const bool locked = Lock();
	{
		std::lock_guard<std::recursive_mutex> guard(fLock);
		// The knobs point into the segments freed below, and open pickers are bound to knobs, so
		// both go first.
		_EmptyKnobList();
		delete fBuffer;
		delete fGradient;
		fBuffer = nullptr;
		fGradient = nullptr;
		_MakeBuffer();
		if (source != nullptr) {
			fBuffer->SetGradientType(source->GetGradientType());
			fBuffer->SetOffset(source->GetOffset());
			fBuffer->SetFreq(source->GetFreq());
			fBuffer->SetAmplitude(source->GetAmplitude());
			fBuffer->SetStrech(source->GetStrech());
		}
		// A source without segments gets a copy of the buffer's default list, so there is a list
		// to edit in either case.
		QVGradient* copy = new QVGradient();
		if (source != nullptr && source->GetGradient() != nullptr)
			copy->Copy(source->GetGradient());
		else if (fBuffer->GetGradient() != nullptr)
			copy->Copy(fBuffer->GetGradient());
		// The buffer keeps (and frees) its own default list; it draws the
		// copy, which the composer owns.
		fBuffer->SetGradient(copy);
		fGradient = copy;
		// The preview still refers to the buffer deleted above; it must get the new one before
		// Build is called.
		if (fPreview != nullptr)
			fPreview->SetGradBuf(fBuffer);
		// The strip belongs to the buffer, so it is fetched again after each rebuild and not freed
		// here.
		fStrip = fBuffer->GetBuffer();
		fRebuilds++;
		if (fPreview != nullptr)
			fPreview->Build();
		BuildKnobFromGradient();
	}
	if (locked)
		Unlock();
	if (_Shown())
		RedrawSelf();
}


void
QVGradientComposer::BuildCurrentBitmap()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (fBuffer == nullptr) {
		_MakeBuffer();
		// On the 80 by 80 preview this runs the gradient from the centre to the middle of the
		// right edge.
		fBuffer->SetSxSy(40.0, 40.0);
		fBuffer->SetExEy(80.0, 40.0);
		// The composer edits a list of its own; the buffer keeps its default.
		fGradient = new QVGradient();
		if (fBuffer->GetGradient() != nullptr)
			fGradient->Copy(fBuffer->GetGradient());
		else
			fGradient->create_default_gradient();
		fBuffer->SetGradient(fGradient);
		if (fPreview != nullptr)
			fPreview->SetGradBuf(fBuffer);
	}
	fStrip = fBuffer->GetBuffer();
	fRebuilds++;
	if (fPreview != nullptr)
		fPreview->Build();
}


void
QVGradientComposer::DropBitmap()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (!_Shown())
		return;
	const QVRect<int32> frame = Frame();
	if (fStrip != nullptr) {
		// The strip covers rows 27 to 33 and columns 10 to 190; the frame drawn below leaves 2
		// pixels around it, from 25 to 35 and from 8 to 192.
		qv_draw_raster(this, fStrip, QVPoint<int32>(frame.left + 10, frame.top + 27));
		// Waits for the drawing to finish while fLock still keeps the strip from being replaced.
		Sync();
	}
	DrawFrame(QVRect<int32>(frame.left + 8, frame.top + 25, frame.left + 192,
		frame.top + 35), QV_FRAME_FIELD, 0);
	if (fPreview != nullptr)
		fPreview->Drop();
}


void
QVGradientComposer::Update(bool flag)
{
	(void)flag;
	// Rebuilding needs no window, so the buffer is up to date even when the lock fails and nothing
	// is drawn.
	BuildCurrentBitmap();
	if (Lock()) {
		DropBitmap();
		Unlock();
	}
}


void
QVGradientComposer::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	if (fStarted)
		return;
	fStarted = true;
	// This makes the buffer and the list if SetGradient has not yet done so; BuildKnobFromGradient
	// gives up without them.
	BuildCurrentBitmap();
	BuildKnobFromGradient();
	if (Container() != nullptr)
		_StartThread();
}


void
QVGradientComposer::Draw(QVRect<int32> update)
{
	// The mutex is recursive because DropBitmap takes it again.
	std::lock_guard<std::recursive_mutex> guard(fLock);
	QVControl::Draw(update);
	DropBitmap();
	_DrawAllKnobs();
}


void
QVGradientComposer::_EmptyKnobList()
{
	// Bindings are cleared and pickers closed before the knobs are deleted, so that neither the
	// thread nor a picker is left with a freed knob.
	fPicker1Knob = nullptr;
	fPicker2Knob = nullptr;
	_UnBoot(1);
	_UnBoot(2);
	fCurrentKnob = nullptr;
	while (fKnobs.CountItems() > 0)
		delete fKnobs.RemoveItem(fKnobs.CountItems() - 1);
}


void
QVGradientComposer::_AddKnob(Knob* knob)
{
	int32 index = 0;
	// A knob at an equal position goes in after those already there, which keeps the order of
	// insertion.
	while (index < fKnobs.CountItems()
			&& fKnobs.ItemAt(index)->position <= knob->position)
		index++;
	fKnobs.AddItem(knob, index);
}


void
QVGradientComposer::BuildKnobFromGradient()
{
	if (fBuffer == nullptr || fGradient == nullptr)
		return;
	// A gradient of n segments gives 2n + 1 knobs: one segment with its middle at 0.5 gives knobs
	// at 0, 0.5 and 1. Existing knobs are freed, so callers must not keep a Knob pointer across
	// this call.
	_EmptyKnobList();
	QVGradientItem* first = fGradient->get_first_item();
	if (first == nullptr)
		return;
	double r, g, b, a;
	first->GetLC(&r, &g, &b, &a);
	// The start of the gradient has no segment on its left and can't be moved.
	Knob* boundary = new Knob{kBoundary, false, nullptr, first, true, true,
		ColorOf(r, g, b, a), ColorOf(r, g, b, a), first->GetLeft()};
	_AddKnob(boundary);
	for (QVGradientItem* s = first; s != nullptr; s = s->Next()) {
		// The boundary before s takes s's left colour on its right side.
		s->GetLC(&r, &g, &b, &a);
		boundary->color2 = ColorOf(r, g, b, a);
		boundary->right = s;
		// Compared as bytes: a segment ending in red followed by one starting in blue makes a dual
		// knob, while a difference lost in the conversion leaves it single.
		boundary->dual = !SameRGBA(boundary->color1, boundary->color2);
		// A middle knob carries no segment pointer; _ModifyMiddle finds the segment by position.
		_AddKnob(new Knob{kMiddle, false, nullptr, nullptr, false, false,
			qv_color(), qv_color(), s->GetMiddle()});
		s->GetRC(&r, &g, &b, &a);
		// Right segment, second colour and dual flag are provisional and are filled in by the next
		// round, if there is one.
		boundary = new Knob{kBoundary, false, s, nullptr, false, false,
			ColorOf(r, g, b, a), ColorOf(r, g, b, a), s->GetRight()};
		_AddKnob(boundary);
	}
	// After the loop this is the end of the gradient, whose right segment stays null; it is pinned
	// like the start.
	boundary->locked = true;
	boundary->fixed = true;
}


double
QVGradientComposer::PointToPercent(QVPoint<int32> point)
{
	// A point outside gives -1.0, which can't be mistaken for a real answer: the left margin goes
	// down to just -10 / 180, about -0.056. Points in the margins give values slightly below 0 or
	// above 1, so callers check the range themselves.
	const QVRect<int32> content = CutFrame(Frame());
	if (point.x < content.left || point.x > content.right
			|| point.y < content.top || point.y > content.bottom)
		return -1.0;
	return (point.x - content.left - 10) / fTrackWidth;
}


int32
QVGradientComposer::PercentToPoint(double position)
{
	// Position 0.5 lies 10 + 90 = 100 pixels right of the frame's left edge.
	return Frame().left + 10 + int32(std::trunc(position * fTrackWidth));
}


QVGradientComposer::Knob*
QVGradientComposer::KnobAtPosition(QVPoint<int32> point, bool includeFixed)
{
	const double p = PointToPercent(point);
	// Middle knobs are drawn above the strip and boundary knobs below it, so the row decides which
	// kind is meant.
	const uint8 kind = point.y - Frame().top < 30 ? kMiddle : kBoundary;
	for (int32 i = 0; i < fKnobs.CountItems(); i++) {
		Knob* knob = fKnobs.ItemAt(i);
		// The tolerance of 0.02 is 3.6 pixels on the 180 pixel track. For a point outside, -1.0 is
		// at least 1 away from each knob and matches none.
		if (std::fabs(knob->position - p) >= 0.02 || knob->kind != kind)
			continue;
		if (!includeFixed && (knob->locked || knob->fixed))
			continue;
		return knob;
	}
	return nullptr;
}


bool
QVGradientComposer::CanIMove(Knob* knob, double q)
{
	if (q < 0.0 || q > 1.0)
		return false;
	const int32 index = fKnobs.IndexOf(knob);
	if (index < 0)
		return false;
	// Knobs must stay strictly between their neighbours. This keeps the list sorted without moving
	// entries and keeps a segment from shrinking to nothing: between knobs at 0 and 0.5, positions
	// 0 and 0.5 are themselves refused.
	if (index > 0 && q <= fKnobs.ItemAt(index - 1)->position)
		return false;
	if (index < fKnobs.CountItems() - 1
			&& q >= fKnobs.ItemAt(index + 1)->position)
		return false;
	return true;
}


// #pragma mark - drawing knobs


void
QVGradientComposer::_DrawKnob(Knob* knob)
{
	if (!_Shown())
		return;
	const QVRect<int32> frame = Frame();
	const int32 x = PercentToPoint(knob->position);
	const int32 top = frame.top;
	SetHighColor(120, 120, 120, 255);
	if (knob->kind == kBoundary) {
		StrokeLine(QVPoint<int32>(x, top + 46), QVPoint<int32>(x, top + 37));
		StrokeLine(QVPoint<int32>(x - 1, top + 38), QVPoint<int32>(x + 1, top + 38));
		StrokeLine(QVPoint<int32>(x - 2, top + 39), QVPoint<int32>(x + 2, top + 39));
		// A knob whose colour is open in a picker is drawn pressed.
		const bool bound = knob == fPicker1Knob || knob == fPicker2Knob;
		DrawFrame(QVRect<int32>(x - 6, top + 46, x + 6, top + 58),
			QV_FRAME_THIN_RAISED, bound ? QV_STATE_DOWN : 0);
		// A single colour fills the whole box; a dual knob shows color1 on the left, color2 on the
		// right and a black line between them.
		if (!knob->dual) {
			SetHighColor(knob->color1);
			FillRect(QVRect<int32>(x - 4, top + 48, x + 4, top + 56));
		} else {
			SetHighColor(knob->color1);
			FillRect(QVRect<int32>(x - 4, top + 48, x - 1, top + 56));
			SetHighColor(knob->color2);
			FillRect(QVRect<int32>(x + 1, top + 48, x + 4, top + 56));
			SetHighColor(0, 0, 0, 255);
			StrokeLine(QVPoint<int32>(x, top + 58), QVPoint<int32>(x, top + 46));
		}
	} else {
		StrokeLine(QVPoint<int32>(x, top + 14), QVPoint<int32>(x, top + 23));
		StrokeLine(QVPoint<int32>(x - 1, top + 22), QVPoint<int32>(x + 1, top + 22));
		StrokeLine(QVPoint<int32>(x - 2, top + 21), QVPoint<int32>(x + 2, top + 21));
		DrawFrame(QVRect<int32>(x - 3, top + 2, x + 3, top + 14),
			QV_FRAME_THIN_RAISED, 0);
		SetHighColor(150, 50, 50, 255);
		FillRect(QVRect<int32>(x - 2, top + 3, x + 2, top + 13));
	}
}


void
QVGradientComposer::_DrawAllKnobs()
{
	for (int32 i = 0; i < fKnobs.CountItems(); i++)
		_DrawKnob(fKnobs.ItemAt(i));
}


void
QVGradientComposer::_ClearKnob(Knob* knob)
{
	if (!_Shown())
		return;
	// The area comes from the knob's present position, so this must run before the position
	// changes. It reaches one pixel beyond the drawn box on both sides and may cut into a
	// neighbour, which the caller then draws again.
	const int32 x = PercentToPoint(knob->position);
	const int32 top = Frame().top;
	if (BackgroundPen() != QV_PEN_NONE)
		SetHighPen(BackgroundPen());
	else
		SetHighColor(BackgroundColor());
	if (knob->kind == kBoundary)
		FillRect(QVRect<int32>(x - 7, top + 37, x + 7, top + 58));
	else
		FillRect(QVRect<int32>(x - 4, top + 2, x + 4, top + 23));
}


// #pragma mark - mouse


bool
QVGradientComposer::MouseDown(QVPoint<int32> point, uint32 buttons,
	int32 clicks)
{
	QVControl::MouseDown(point, buttons, clicks);
	fLastPoint = point;
	fCurrentKnob = KnobAtPosition(point, false);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		if (fCurrentKnob != nullptr)
			_KnobMenu(fCurrentKnob, point);
		else
			_GradientMenu(point);
	} else if ((buttons & B_PRIMARY_MOUSE_BUTTON) != 0) {
		// Fixed knobs count here, so that a double click can open a picker for the end colours;
		// MouseHold refuses to drag them.
		fCurrentKnob = KnobAtPosition(point, true);
		if (fCurrentKnob != nullptr && clicks == 2)
			_DoubleClick(fCurrentKnob, point);
	} else if ((buttons & B_TERTIARY_MOUSE_BUTTON) != 0) {
		BMessage* drag = MakeColorDrag(point);
		if (drag != nullptr) {
			const void* data = nullptr;
			ssize_t size = 0;
			drag->FindData("color", B_RGB_COLOR_TYPE, &data, &size);
			const uint8* rgba = static_cast<const uint8*>(data);
			BBitmap* image = new BBitmap(BRect(0, 0, 11, 11), B_RGBA32);
			uint32* pixels = static_cast<uint32*>(image->Bits());
			// A row may be longer than 12 pixels, so the step is taken from the bitmap.
			const int32 perRow = image->BytesPerRow() / 4;
			// The message holds R, G, B, A bytes, while a B_RGBA32 pixel read as a little-endian
			// word is 0xAARRGGBB: opaque red, 255 0 0 255, becomes 0xffff0000.
			const uint32 fill = (uint32(rgba[3]) << 24) | (uint32(rgba[0]) << 16)
				| (uint32(rgba[1]) << 8) | rgba[2];
			for (int32 y = 0; y < 12; y++) {
				for (int32 x = 0; x < 12; x++) {
					const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
					pixels[y * perRow + x] = edge ? 0xff000000u : fill;
				}
			}
			if (Lock()) {
				// DragMessage takes over the image, which is why it is deleted here just when the
				// lock fails. The message stays ours and is deleted in both cases.
				DragMessage(drag, image, QVPoint<int32>(5, 5), nullptr);
				Unlock();
			} else
				delete image;
			delete drag;
		}
	}
	return true;
}


void
QVGradientComposer::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	QVControl::MouseHold(point, buttons);
	// Until a drag starts, the knob is looked up afresh under the pointer; after that it is kept
	// even when the pointer runs ahead of it.
	if (fDragOffset == -1.0)
		fCurrentKnob = KnobAtPosition(point, false);
	if (point == fLastPoint)
		return;
	fLastPoint = point;
	Knob* knob = fCurrentKnob;
	if ((buttons & B_PRIMARY_MOUSE_BUTTON) == 0 || knob == nullptr
			|| knob->locked || knob->fixed)
		return;
	const double p = PointToPercent(point);
	if (p == -1.0)
		return;
	// Remembers where the knob was grabbed, so that it doesn't jump: a knob at 0.50 taken at 0.51
	// gives -0.01, and moving to 0.61 puts it at 0.60.
	if (fDragOffset == -1.0)
		fDragOffset = knob->position - p;
	const double q = p + fDragOffset;
	if (!CanIMove(knob, q))
		return;
	// The old image is erased while the knob still has its old position. All knobs are then drawn
	// again, since the erased area may overlap others.
	_ClearKnob(knob);
	knob->position = q;
	_DrawAllKnobs();
	if (knob->kind == kMiddle)
		_ModifyMiddle(knob, q);
	else
		_ModifyLimit(knob, q);
}


void
QVGradientComposer::MouseUp(QVPoint<int32> point)
{
	QVControl::MouseUp(point);
	fDragOffset = -1.0;
	// A drag that changed something ends with one more rebuild and redraw.
	if (fDirty) {
		Update(true);
		fDirty = false;
	}
}


void
QVGradientComposer::_ModifyMiddle(Knob* knob, double q)
{
	(void)knob;
	if (fGradient == nullptr)
		return;
	// CanIMove has kept q between the two boundaries around the knob, so the segment found at q is
	// the one the knob belongs to.
	QVGradientItem* segment = fGradient->get_item_at(q);
	if (segment != nullptr)
		segment->SetMiddle(q);
	Update(true);
	fDirty = true;
	Invoke(NULL);
}


void
QVGradientComposer::_ModifyLimit(Knob* knob, double q)
{
	if (fGradient == nullptr || knob->left == nullptr || knob->right == nullptr)
		return;
	fGradient->resize(knob->left, knob->right, q);
	Update(true);
	// Resizing can shift the middles of both adjoining segments. Their knobs are moved in place,
	// since a rebuild would free the knob still being dragged.
	const int32 index = fKnobs.IndexOf(knob);
	Knob* before = fKnobs.ItemAt(index - 1);
	Knob* after = fKnobs.ItemAt(index + 1);
	double left, middle, right;
	if (before != nullptr && before->kind == kMiddle) {
		// Erased at the old position before the new middle is read from the segment.
		_ClearKnob(before);
		knob->left->GetBounds(&left, &middle, &right);
		before->position = middle;
		_DrawKnob(before);
	}
	if (after != nullptr && after->kind == kMiddle) {
		_ClearKnob(after);
		knob->right->GetBounds(&left, &middle, &right);
		after->position = middle;
		_DrawKnob(after);
	}
	fDirty = true;
	Invoke(NULL);
}


// #pragma mark - menus and segment operations


void
QVGradientComposer::_GradientMenu(QVPoint<int32> point)
{
	QVPoint<int32> screen = point;
	// The lock is needed just for the conversion and is released before the menu opens, because Go
	// does not return until the user has chosen.
	if (Lock()) {
		screen = ConvertToScreen(point);
		Unlock();
	}
	// Three knobs mean a single segment, which must not be deleted, so the menu without "Delete"
	// is used.
	BPopUpMenu* menu = fKnobs.CountItems() == 3 ? fGradientMenuSingle
		: fGradientMenu;
	BMenuItem* item = menu->Go(BPoint(screen.x, screen.y), false, false);
	if (item == nullptr || item->Label() == nullptr)
		return;
	const char* label = item->Label();
	const double p = PointToPercent(point);
	if (strcmp(label, "Split here") == 0)
		SplitHere(p);
	if (strcmp(label, "Split at mid point") == 0)
		Split(p);
	if (strcmp(label, "Flip") == 0)
		Flip(p);
	if (strcmp(label, "Recenter") == 0)
		Recenter(p);
	// The leading space keeps "Split here" and the like from matching. From "3 Split" the first
	// character gives 3.
	if (strstr(label, " Split") != nullptr)
		SplitUniform(p, label[0] - '0');
	if (strstr(label, " Repl") != nullptr)
		Replicate(p, label[0] - '0');
	for (const char* name : blending_types) {
		if (strcmp(label, name) == 0) {
			ModifyBlendingType(p, label);
			return;
		}
	}
	if (strcmp(label, "Delete") == 0)
		DeleteGradient(p);
}


void
QVGradientComposer::_KnobMenu(Knob* knob, QVPoint<int32> point)
{
	QVPoint<int32> screen = point;
	if (Lock()) {
		screen = ConvertToScreen(point);
		Unlock();
	}
	BMenuItem* item = fKnobMenu->Go(BPoint(screen.x, screen.y), false, false);
	if (item == nullptr || item->Label() == nullptr)
		return;
	const char* label = item->Label();
	// Locking is kept in the knob and not in the segment list, so knobs built anew start unlocked.
	if (strcmp(label, "Lock") == 0)
		knob->locked = true;
	else if (strcmp(label, "Unlock") == 0)
		knob->locked = false;
	else if (strcmp(label, "Mono") == 0)
		SetColorModeForKnob(knob, false);
	else if (strcmp(label, "Dual") == 0)
		SetColorModeForKnob(knob, true);
}


QVGradientItem*
QVGradientComposer::_SelectAt(double p)
{
	// Also turns away the -1.0 of a point outside and positions in the margins, so the operations
	// can pass on their position unchecked.
	if (p < 0.0 || p > 1.0 || fGradient == nullptr)
		return nullptr;
	QVGradientItem* segment = fGradient->get_item_at(p);
	if (segment == nullptr)
		return nullptr;
	// Both ends of the selection are set to the one segment, which limits the operation that
	// follows to it.
	fGradient->SetSelLeft(segment);
	fGradient->SetSelRight(segment);
	return segment;
}


void
QVGradientComposer::_AfterOperation()
{
	BuildCurrentBitmap();
	const bool locked = Lock();
	if (_Shown()) {
		std::lock_guard<std::recursive_mutex> guard(fLock);
		QVControl::Draw(Frame());
	}
	// The operation may have added or removed segments, so the old knobs no longer match the list.
	// Rebuilding them also closes open pickers.
	BuildKnobFromGradient();
	_DrawAllKnobs();
	DropBitmap();
	if (locked)
		Unlock();
	// Sent after Unlock, so this method's own hold on the window is gone by then.
	Invoke(NULL);
}


void
QVGradientComposer::SplitHere(double p)
{
	if (_SelectAt(p) == nullptr)
		return;
	fGradient->split_point(p);
	_AfterOperation();
}


void
QVGradientComposer::_Operate(double p, void (QVGradient::*operation)())
{
	if (_SelectAt(p) == nullptr)
		return;
	(fGradient->*operation)();
	_AfterOperation();
}


void
QVGradientComposer::Split(double p)
{
	_Operate(p, &QVGradient::split_midpoint);
}


void
QVGradientComposer::Flip(double p)
{
	_Operate(p, &QVGradient::flip);
}


void
QVGradientComposer::Recenter(double p)
{
	_Operate(p, &QVGradient::recenter);
}


void
QVGradientComposer::SplitUniform(double p, int32 n)
{
	// The range matches the counts offered by the menu.
	if (n < 2 || n > 5 || _SelectAt(p) == nullptr)
		return;
	fGradient->split_uniform(n);
	_AfterOperation();
}


void
QVGradientComposer::Replicate(double p, int32 n)
{
	if (n < 2 || n > 5 || _SelectAt(p) == nullptr)
		return;
	fGradient->replicate(n);
	_AfterOperation();
}


void
QVGradientComposer::DeleteGradient(double p)
{
	// The last segment stays: a gradient always has one.
	if (fGradient == nullptr || fGradient->Size() < 2 || _SelectAt(p) == nullptr)
		return;
	fGradient->suppress();
	_AfterOperation();
}


void
QVGradientComposer::ModifyBlendingType(double p, const char* name)
{
	if (p < 0.0 || p > 1.0 || fGradient == nullptr)
		return;
	QVGradientItem* segment = fGradient->get_item_at(p);
	if (segment == nullptr)
		return;
	// The index of the name in blending_types is used directly as the grad_type value, so both
	// must keep the same order. An unknown name leaves the type as it was.
	for (int32 i = 0; i < 5; i++) {
		if (name != nullptr && strcmp(name, blending_types[i]) == 0) {
			segment->SetType(grad_type(i));
			break;
		}
	}
	BuildCurrentBitmap();
	if (Lock()) {
		DropBitmap();
		Unlock();
	}
	Invoke(NULL);
}


void
QVGradientComposer::SplitHereColor(double p, double r, double g, double b,
	double a)
{
	if (_SelectAt(p) == nullptr)
		return;
	fGradient->split_point_color(p, r, g, b, a);
	if (Lock()) {
		// Knobs are rebuilt with or without the lock, because the split has changed the segments
		// they point to; just the drawing depends on the window.
		BuildKnobFromGradient();
		if (_Shown())
			QVControl::Draw(Frame());
		_DrawAllKnobs();
		Unlock();
	} else
		BuildKnobFromGradient();
	Update(true);
	Invoke(NULL);
}


// #pragma mark - knob colours


void
QVGradientComposer::ModifyColor(Knob* knob)
{
	double r, g, b, a;
	// The segment left of the knob ends in color1. Its own start colour is read first and written
	// back, because SetColor sets both ends at once.
	if (knob->left != nullptr) {
		knob->left->GetLC(&r, &g, &b, &a);
		knob->left->SetColor(r, g, b, a, knob->color1.R() / 255.0,
			knob->color1.G() / 255.0, knob->color1.B() / 255.0,
			knob->color1.A() / 255.0);
	}
	// The segment on the right starts with color2 and keeps its end colour. The first and last
	// knobs have a segment on one side and skip the other.
	if (knob->right != nullptr) {
		knob->right->GetRC(&r, &g, &b, &a);
		knob->right->SetColor(knob->color2.R() / 255.0,
			knob->color2.G() / 255.0, knob->color2.B() / 255.0,
			knob->color2.A() / 255.0, r, g, b, a);
	}
	BuildCurrentBitmap();
	if (Lock()) {
		DropBitmap();
		Unlock();
	}
	Invoke(NULL);
}


void
QVGradientComposer::SetColorModeForKnob(Knob* knob, bool dual)
{
	// The end knobs touch a single segment, so a second colour has no meaning there.
	if (knob->left == nullptr || knob->right == nullptr)
		return;
	knob->dual = dual;
	if (!dual) {
		knob->color2 = knob->color1;
		Invoke(NULL);
	}
	if (Lock()) {
		_DrawKnob(knob);
		Unlock();
	}
	ModifyColor(knob);
}


void
QVGradientComposer::_DoubleClick(Knob* knob, QVPoint<int32> point)
{
	if (knob->kind != kBoundary)
		return;
	const double p = PointToPercent(point);
	// On a dual knob the half that was hit chooses the colour: at or right of the position opens
	// color2, left of it color1.
	if (knob->dual && p >= knob->position) {
		// The other picker may stay open if it edits the same knob; otherwise it is closed, so two
		// pickers don't work on different knobs.
		if (fPicker1Knob != knob)
			UnBootColor1();
		BootColor2(knob);
	} else {
		if (fPicker2Knob != knob)
			UnBootColor2();
		BootColor1(knob);
	}
}


void
QVGradientComposer::BootColor1(Knob* knob)
{
	_Boot(1, knob);
}


void
QVGradientComposer::BootColor2(Knob* knob)
{
	_Boot(2, knob);
}


void
QVGradientComposer::UnBootColor1()
{
	_UnBoot(1);
}


void
QVGradientComposer::UnBootColor2()
{
	_UnBoot(2);
}


void
QVGradientComposer::_Boot(int32 which, Knob* knob)
{
	// References, so that the assignments below change the members of the chosen picker.
	QVColorPicker*& picker = which == 1 ? fPicker1 : fPicker2;
	Knob*& bound = which == 1 ? fPicker1Knob : fPicker2Knob;
	QVDataSubscriber* subscriber = which == 1 ? fSubscriber1 : fSubscriber2;
	bound = knob;
	if (Lock()) {
		_DrawAllKnobs();
		Unlock();
	}
	if (picker == nullptr) {
		picker = new QVColorPicker(kAttribute[which], 0x10000);
		if (picker->Lock()) {
			picker->SetTitle(kPickerTitle[which]);
			picker->Unlock();
		}
	}
	if (picker->Lock()) {
		if (picker->IsHidden())
			picker->Show();
		picker->Unlock();
	}
	if (qv_registry == nullptr || !qv_registry->DR_Lock())
		return;
	// Earlier subscribers are dropped before this composer subscribes, so that they no longer
	// follow the picker's colour.
	qv_registry->DR_UnSubscribeAllExceptServer(kAttribute[which]);
	qv_registry->DR_Unlock();
	subscriber->DS_SetAttributeName(kAttribute[which]);
	subscriber->DS_SetEventTarget(this);
	BMessage event(which);
	// The event returns with the picker number as its code and the knob's address inside;
	// MessageReceived checks that the knob still exists.
	event.AddPointer("Knob pointer", knob);
	subscriber->DS_SetEventMessage(&event);
	subscriber->DS_Subscribe(0, false);
	const qv_color color = which == 1 ? knob->color1 : knob->color2;
	// Sharing the knob's present colour makes the shared value start from it and not from the last
	// knob edited.
	subscriber->DS_SetRAWData(&color, sizeof(qv_color));
}


void
QVGradientComposer::_UnBoot(int32 which)
{
	QVColorPicker*& picker = which == 1 ? fPicker1 : fPicker2;
	Knob*& bound = which == 1 ? fPicker1Knob : fPicker2Knob;
	QVDataSubscriber* subscriber = which == 1 ? fSubscriber1 : fSubscriber2;
	bound = nullptr;
	// Without a picker there is no subscription to end, since _Boot makes the picker before it
	// subscribes.
	if (picker == nullptr)
		return;
	if (qv_registry != nullptr && qv_registry->DR_Lock()) {
		qv_registry->DR_UnSubscribeAllExceptServer(kAttribute[which]);
		qv_registry->DR_Unlock();
	}
	if (subscriber->DS_IsSubscribed())
		subscriber->DS_UnSubscribe();
	// The knob thread uses the pickers under the same lock, so it can't reach a window that is
	// being closed here.
	std::lock_guard<std::mutex> guard(fThreadLock);
	if (picker->Lock()) {
		picker->QuitRequested();
		// Quit destroys the window along with its lock, so no Unlock may follow.
		picker->Quit();
	}
	picker = nullptr;
}


void
QVGradientComposer::MessageReceived(BMessage* message)
{
	if (message->what != 1 && message->what != 2) {
		QVControl::MessageReceived(message);
		return;
	}
	void* pointer = nullptr;
	if (message->FindPointer("Knob pointer", &pointer) != B_OK
			|| pointer == nullptr)
		return;
	// The address is just compared with the list until it is found there, and not followed before.
	Knob* knob = static_cast<Knob*>(pointer);
	// The event may come after a rebuild freed the knob it names.
	if (fKnobs.IndexOf(knob) < 0)
		return;
	QVDataSubscriber* subscriber = message->what == 1 ? fSubscriber1
		: fSubscriber2;
	// The shared value is a colour only when it holds exactly one; the
	// read answers 0 when it copied it.
	qv_color color;
	if (subscriber->DS_RAWDataSize() != int32(sizeof(qv_color))
		|| subscriber->DS_RAWData(&color, sizeof(qv_color)) != 0)
		return;
	// A knob with a single colour keeps both fields equal, so ModifyColor gives the same colour to
	// both segments.
	if (message->what == 1) {
		knob->color1 = color;
		if (!knob->dual)
			knob->color2 = color;
	} else
		knob->color2 = color;
	if (Lock()) {
		_DrawKnob(knob);
		Unlock();
	}
	ModifyColor(knob);
}


// #pragma mark - colour drag and drop


BMessage*
QVGradientComposer::MakeColorDrag(QVPoint<int32> point)
{
	const double p = PointToPercent(point);
	if (p < 0.0 || p > 1.0 || fGradient == nullptr)
		return nullptr;
	double r, g, b, a;
	fGradient->get_color_at(p, &r, &g, &b, &a);
	const qv_color color(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
	// The message passes to the caller, who deletes it.
	BMessage* drag = new BMessage('PSTE');
	QVFillerInspectorColor::AddColorToMessage(drag, color);
	return drag;
}


bool
QVGradientComposer::MessageDropped(BMessage* message, QVPoint<int32> point)
{
	QVControl::MessageDropped(message, point);
	if (message == nullptr)
		return true;
	if (message->what == 'PSTE') {
		const void* data = nullptr;
		ssize_t size = 0;
		if (message->FindData("color", B_RGB_COLOR_TYPE, &data, &size) == B_OK
				&& size >= 4) {
			const uint8* rgba = static_cast<const uint8*>(data);
			// A dropped colour splits the segment under the pointer and becomes the colour at the
			// split. A byte of 255 gives 1.0, and a point off the track is refused by _SelectAt.
			SplitHereColor(PointToPercent(point), rgba[0] / 255.0,
				rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0);
		}
	} else if (message->what == 'DATA' || message->what == '_RRC') {
		// The composer loads no files itself and passes them on to the window.
		if (Window() != nullptr)
			Window()->PostMessage(message);
	}
	return true;
}


// #pragma mark - knob thread


void
QVGradientComposer::_StartThread()
{
	// Assigning to a std::thread that is still joinable would end the program.
	if (fThread.joinable())
		return;
	fThreadStop = false;
	fThread = std::thread(&QVGradientComposer::_KnobLoop, this);
}


void
QVGradientComposer::_StopThread()
{
	{
		// Set under the lock, so the change can't fall between the loop's test of the flag and its
		// wait, where the wake-up would be lost.
		std::lock_guard<std::mutex> guard(fThreadLock);
		fThreadStop = true;
	}
	fThreadWake.notify_all();
	// Joined after fThreadLock is released, because the loop needs that lock to wake and leave.
	if (fThread.joinable())
		fThread.join();
}


void
QVGradientComposer::_KnobLoop()
{
	std::unique_lock<std::mutex> guard(fThreadLock);
	while (!fThreadStop) {
		// Wakes once a second to look at the pickers, or at once when _StopThread notifies.
		fThreadWake.wait_for(guard, std::chrono::seconds(1));
		if (fThreadStop)
			break;
		// Released before the window lock is tried: the window's thread may hold the window and be
		// waiting for fThreadLock in _UnBoot. The order here is window, fThreadLock, picker.
		guard.unlock();
		// The window lock is taken with a time limit, so that a destructor
		// running under it can still stop this thread.
		if (!LockWithTimeout(100000)) {
			guard.lock();
			continue;
		}
		if (Container() == nullptr) {
			// Lets the next RenderSetup build the bitmap and the knobs again.
			fStarted = false;
			Unlock();
			guard.lock();
			break;
		}
		guard.lock();
		QVColorPicker* pickers[2] = {fPicker1, fPicker2};
		Knob** bound[2] = {&fPicker1Knob, &fPicker2Knob};
		for (int32 i = 0; i < 2; i++) {
			// A picker that is busy for 0.1 seconds is left for the next round.
			if (pickers[i] == nullptr || !pickers[i]->LockWithTimeout(100000))
				continue;
			Knob* knob = *bound[i];
			// The user has put the picker away, so the knob is released and drawn raised again.
			// The hidden picker is kept, and _Boot shows it again.
			if (knob != nullptr && pickers[i]->IsHidden()) {
				*bound[i] = nullptr;
				_DrawKnob(knob);
			}
			pickers[i]->Unlock();
		}
		Unlock();
	}
}
