// The pencil brush settings gadget and its preview.
#include "QVPencilPanel.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "QVBitmap.h"
#include "QVBrushRenderer.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVLabel.h"
#include "QVMerge.h"
#include "QVPanelLayout.h"
#include "QVPreferences.h"
#include "QVSeparator.h"
#include "QVStringSlider.h"

namespace {

// The side is odd, so one pixel lies in the middle. BRect edges are inclusive, which is why the
// bitmap is made with 0 to kPreviewSide - 1, that is 0 to 100 for 101 pixels.
const int32 kPreviewSide = 101;

// UpdatePreview casts the selected index straight to qv_brush_shape, so the order here has to
// follow that enum, and the count of 3 passed to cycle() has to follow this array.
const char* const kShapeLabels[] = {"Soft", "Ring", "Sphere"};


// Adds two cells to `grid`, the label and then the slider, so two calls fill one row of the
// four-column grid. `shared` is the name that binds the slider to its shared value, and `what` is
// the code sent to `target`.
QVStringSlider*
slider(QVControl* grid, const char* label, const char* shared, float minimum,
	float maximum, float initial, float step, uint32 what, BHandler* target)
{
	grid->AddChild(qv_panel_label(label, 2), nullptr);
	QVStringSlider* slider = new QVStringSlider(shared, 0);
	slider->Slider()->SetModulaValue(step);
	slider->SetMinValue(minimum, true);
	slider->SetMaxValue(maximum, true);
	slider->SetCurrentValue(initial, true);
	slider->SetTarget(target, nullptr);
	slider->SetMessage(what);
	grid->AddChild(slider, nullptr);
	return slider;
}


// The selection index is the label's place in `labels`. Unlike slider(), this adds nothing to the
// grid; the caller places the gadget. The message is fixed at 'ROTA', one of the codes that
// re-render the preview.
QVCycle*
cycle(const char* shared, const char* const* labels, int32 count,
	BHandler* target)
{
	QVCycle* cycle = new QVCycle(shared, 0);
	for (int32 i = 0; i < count; i++)
		cycle->AddLabel(labels[i]);
	cycle->SetTarget(target, nullptr);
	cycle->SetMessage('ROTA');
	return cycle;
}

} // namespace


// Bit 2 of a coordinate flips every 4 pixels, and equal bits in x and y pick the first colour. So
// (0, 0) and (4, 4) give 0x88888888, while (4, 0) gives 0xAAAAAAAA. `pixelsPerRow` counts pixels,
// not bytes, and may exceed `width`; the pixels past `width` stay untouched.
void
qv_pencil_checkerboard(uint32* pixels, int32 width, int32 height,
	int32 pixelsPerRow)
{
	for (int32 y = 0; y < height; y++) {
		uint32* row = pixels + size_t(y) * pixelsPerRow;
		for (int32 x = 0; x < width; x++)
			row[x] = ((y & 4) == (x & 4)) ? 0x88888888 : 0xAAAAAAAA;
	}
}


// #pragma mark - QVPencilPanelPreview


QVPencilPanelPreview::QVPencilPanelPreview()
	:
	QVControl(nullptr, 0),
	fBrush(new QVPencilBrushRenderer(nullptr)),
	fBitmap(new BBitmap(BRect(0, 0, kPreviewSide - 1, kPreviewSide - 1),
		B_RGB32)),
	fPressX(0),
	fPressY(0)
{
	fBrush->SetColor(qv_color(0, 0, 0, 255));
	SetFrameType(qv_frame_type(3));
}


// The preview owns the brush and the bitmap; Brush() and Bitmap() only lend them, so pointers
// taken from there end with the gadget.
QVPencilPanelPreview::~QVPencilPanelPreview()
{
	delete fBrush;
	delete fBitmap;
}


void
QVPencilPanelPreview::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	// The bitmap covers the whole inside of the frame, so no background is needed beneath it. The
	// pen is set after the base class's setup so that this choice is the last one made.
	SetBackgroundPen(QV_PEN_NONE);
}


const char*
QVPencilPanelPreview::GadgetType()
{
	return "Custom";
}


// The bitmap's side plus the frame's insets on both sides. With insets of 2 all round this gives
// 101 + 2 + 2 = 105 each way. MaxSize returns the same, so the layout has no range to stretch the
// gadget in and Draw can place the bitmap unscaled.
QVPoint<int32>
QVPencilPanelPreview::MinSize()
{
	const QVRect<int32> insets = FrameRect();
	return QVPoint<int32>(int32(float(kPreviewSide) + insets.left
			+ insets.right),
		int32(float(kPreviewSide) + insets.top + insets.bottom));
}


QVPoint<int32>
QVPencilPanelPreview::MaxSize()
{
	return MinSize();
}


void
QVPencilPanelPreview::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> inside = CutFrame(Frame());
	DrawBitmap(fBitmap, QVPoint<int32>(inside.left, inside.top));
}


// Only remembers where the press happened; MouseMoved decides later through BeyondDragSlop whether
// it becomes a drag.
bool
QVPencilPanelPreview::MouseDown(QVPoint<int32> point, uint32 buttons,
	int32 clicks)
{
	(void)buttons;
	(void)clicks;
	fPressX = point.x;
	fPressY = point.y;
	return true;
}


// The slop is 2 pixels in each direction, inclusive. After a press at x = 10, positions 8 to 12
// still count as a click and 13 or 7 as a drag. Either axis is enough.
bool
QVPencilPanelPreview::BeyondDragSlop(QVPoint<int32> point) const
{
	return point.x < fPressX - 2 || point.x > fPressX + 2
		|| point.y < fPressY - 2 || point.y > fPressY + 2;
}


// The base class sees every move first, and its answer is returned whether or not a drag starts. A
// drag needs the button held, the pointer beyond the slop and a successful Lock(); it carries an
// otherwise empty message with kDragCode.
bool
QVPencilPanelPreview::MouseMoved(QVPoint<int32> point, int32 transit,
	const BMessage* drag)
{
	const bool handled = QVControl::MouseMoved(point, transit, drag);
	if (!IsMouseDown() || !BeyondDragSlop(point))
		return handled;
	if (!Lock())
		return handled;
	BMessage message(kDragCode);
	DragMessage(&message, Frame(), nullptr);
	Unlock();
	return handled;
}


// #pragma mark - QVPencilPanel


QVPencilPanel::QVPencilPanel()
	:
	QVControl(nullptr, 0)
{
	SetOrientation(1);
	SetSpace(0);
	QVControl* outer = new QVControl(nullptr, 0);
	outer->SetOrientation(1);
	outer->SetBorder(QVRect<int32>(6, 6, 6, 6));
	outer->SetFrameType(qv_frame_type(7));
	QVControl* row = new QVControl(nullptr, 0);
	fPreview = new QVPencilPanelPreview();
	row->AddChild(fPreview, nullptr);
	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	row->AddChild(line, nullptr);
	QVControl* column = new QVControl(nullptr, 0);
	column->SetOrientation(1);
	column->AddChild(new QVControl(nullptr, 0), nullptr);
	QVControl* grid = new QVControl(nullptr, 0);
	grid->SetOrientation(1);
	// Four columns hold two label and gadget pairs per row. The eight sliders fill four rows, and
	// the mode and shape rows are padded with empty controls to 24 cells in six rows. A gadget
	// added or removed here shifts all the cells after it.
	grid->SetColumns(4);
	fSize = slider(grid, "Size", "QVPencilBrushSize", 1, 99, 32, 0.5, 'SIZE',
		this);
	fRatio = slider(grid, "Ratio", "QVPencilBrushRatio", 1, 100, 100, 1,
		'WIDT', this);
	fHardness = slider(grid, "Hardness", "QVPencilBrushHardness", 0, 100, 100,
		1, 'WIDT', this);
	fRotation = slider(grid, "Rotation", "QVPencilBrushRotation", 0, 360, 0, 1,
		'ROTA', this);
	fPressure = slider(grid, "Pressure", "QVPencilBrushPressure", 1, 100, 100,
		1, 'ROTA', this);
	fRandomize = slider(grid, "Randomize", "QVPencilBrushRadomizeCenter", 0,
		100, 0, 1, 'ROTA', this);
	fSpacing = slider(grid, "Spacing", "QVPencilBrushSpacing", 0, 31, 1, 1,
		'ROTA', this);
	fGranulation = slider(grid, "Granulation", "QVPencilBrushGranulation", 0,
		100, 0, 1, 'ROTA', this);
	grid->AddChild(qv_panel_label("Mode", 2), nullptr);
	// Labels are gathered in mode order, so the index selected in the cycle is the brush mode's
	// number.
	const char* modes[QV_BRUSH_MODE_COUNT];
	for (int32 mode = 0; mode < QV_BRUSH_MODE_COUNT; mode++)
		modes[mode] = qv_brush_mode_label(mode);
	fMode = cycle("QVPencilBrushMode", modes, QV_BRUSH_MODE_COUNT, this);
	grid->AddChild(fMode, nullptr);
	grid->AddChild(new QVControl(nullptr, 0), nullptr);
	fContinuous = new QVCheckBox("QVPencilBrushContinious", 0);
	fContinuous->SetLabel("Continious", false);
	fContinuous->SetTarget(this, nullptr);
	fContinuous->SetMessage('ROTA');
	fContinuous->SetValue(true);
	grid->AddChild(fContinuous, nullptr);
	grid->AddChild(qv_panel_label("Shape", 2), nullptr);
	fShape = cycle("QVPencilBrushShape", kShapeLabels, 3, this);
	grid->AddChild(fShape, nullptr);
	// The last row's two empty cells, so that the grid paints them too.
	grid->AddChild(new QVControl(nullptr, 0), nullptr);
	grid->AddChild(new QVControl(nullptr, 0), nullptr);
	column->AddChild(grid, nullptr);
	column->AddChild(new QVControl(nullptr, 0), nullptr);
	row->AddChild(column, nullptr);
	outer->AddChild(row, nullptr);
	AddChild(outer, nullptr);
	// Has to come last, because it reads the sliders, the shape choice, the check box and the
	// preview made above.
	UpdatePreview();
}


QVPencilPanel::~QVPencilPanel()
{
}


// The three codes all lead to the same full re-render, so a setting's choice of code makes no
// difference here. Other codes and a null message are ignored.
void
QVPencilPanel::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'SIZE':
		case 'WIDT':
		case 'ROTA':
			UpdatePreview();
			break;
		default:
			break;
	}
}


// Runs in three steps: the settings go into the preview's brush, the checkerboard is painted
// afresh over the last picture, and one stamp of the brush is blended on top. The result stays in
// the preview's bitmap, which Draw only copies out.
void
QVPencilPanel::UpdatePreview()
{
	const double size = fSize->CurrentValue();
	const double ratio = fRatio->CurrentValue();
	const double rotation = fRotation->CurrentValue();
	const double hardness = fHardness->CurrentValue();
	const int32 shape = fShape->CurrentSelection();
	const double spacing = fSpacing->CurrentValue();
	const double granulation = fGranulation->CurrentValue();
	const bool continuous = fContinuous->Value();

	QVPencilBrushRenderer* brush = fPreview->Brush();
	brush->SetCineTime(0);
	brush->SetColor(qv_color(0, 0, 0, 255));
	// The slider counts degrees and the brush takes radians: 90 becomes 90 * 2 * pi / 360, or pi /
	// 2.
	brush->SetRotation(rotation * 2 * M_PI / 360);
	// Percentages are handed on as fractions, so a ratio of 50 becomes 0.5; hardness and
	// granulation are scaled alike.
	brush->SetEllipseRatio(ratio / 100);
	brush->SetHardness(hardness / 100);
	brush->SetPressure(1.0);
	brush->SetMode(qv_brush_mode(0));
	brush->SetShape(qv_brush_shape(shape));
	brush->SetSpacing(std::trunc(spacing));
	brush->SetGranulation(granulation / 100);
	brush->SetRandomizeCenter(0.0);
	brush->SetContinious(continuous);
	brush->CreatePencil(size);

	BBitmap* picture = fPreview->Bitmap();
	const BRect bounds = picture->Bounds();
	// The bounds are inclusive, hence the added 1: 100 - 0 + 1 = 101 pixels.
	const int32 width = int32(std::ceil(bounds.right - bounds.left)) + 1;
	const int32 height = int32(std::ceil(bounds.bottom - bounds.top)) + 1;
	uint32* pixels = static_cast<uint32*>(picture->Bits());
	// Rows of a bitmap may be padded, so the step from row to row comes from its byte count, at 4
	// bytes per pixel, and not from `width`.
	const int32 perRow = picture->BytesPerRow() / 4;
	// Wipes the previous stamp; without it each change would blend another stamp over the older
	// ones.
	qv_pencil_checkerboard(pixels, width, height, perRow);

	QVBitmap stamp(nullptr, QV_RGBA_COLOR_SPACE);
	const QVRect<int32> frame(int32(bounds.left), int32(bounds.top),
		int32(bounds.right), int32(bounds.bottom));
	stamp.AddFrame(frame);
	brush->DrawBrush(&stamp, QVPoint<int32>(51, 51), nullptr);

	// The stamp over the checkerboard by its alpha, row by row, straight
	// into the picture's pixels (a raster made on the picture would take
	// it over and free it).
	qv_array_func compose = QVMerge::ArrayFunc(0);
	// One row of the stamp, reused for each y; both edges count, so it holds 101 pixels.
	std::vector<uint32> line(size_t(frame.right - frame.left + 1));
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		// A row for which the stamp gives no pixels is skipped and shows the bare checkerboard.
		if (stamp.GetLineAt(y, frame.left, frame.right, false, line.data())
				== nullptr)
			continue;
		compose(pixels + size_t(y - frame.top) * perRow, line.data(), 255,
			frame.right - frame.left + 1);
	}
	// The constructor's call comes before the gadget is in a window, when there is nothing to
	// redraw yet.
	if (fPreview->Window() != nullptr)
		fPreview->RedrawSelf();
}
