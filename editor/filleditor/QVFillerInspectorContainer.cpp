/*
 * Puts a row of kind buttons above one inspector per allowed kind and gathers the results in a
 * single fill, fFill. A pressed button selects itself and tells the selector, which releases the
 * others and tells the container; that shows the matching inspector and updates the fill's flags.
 * An inspector's change takes another route: its value is copied into fFill and 'insp' is posted
 * to the window. Visibility, coefficients and the usable flag are derived from the selector's
 * value, so it must be set before _Coefficients or _ShowChosen runs.
 */
#include "QVFillerInspectorContainer.h"

#include <cmath>

#include "Bitmap.h"
#include "Message.h"
#include "QVRasterDrawing.h"
#include "QVFillerInspectorBrush.h"
#include "QVFillerInspectorColor.h"
#include "QVFillerInspectorGradient.h"
#include "QVFillerInspectorPattern.h"
#include "SystemPalette.h"
#include "Window.h"

namespace {

// Indexed by kind, like the buttons, so the order must follow the QV_FILL_ values.
const char* const kHelp[QVFillerInspectorSelector::kKindCount] = {
	"Disable drawing", "Solid Color picker", "Gradient picker",
	"Pattern picker", "Brush picker"};

// One entry for each diagonal of a 16 by 16 picture, where x + y runs from 0 to 30.
const uint8 kRamp[31] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
	0x29, 0x00, 0x33, 0xF7, 0x31, 0x30, 0x2F, 0xEB, 0x2D, 0x2C, 0x2B, 0x2A,
	0x2C, 0xEB, 0x30, 0x31, 0x33, 0x3B, 0x39, 0x37, 0x35, 0x34};

const uint8 kStroke[8] = {0x09, 0x0A, 0x0C, 0x0E, 0x12, 0x15, 0x18, 0x1A};


// A 32-bit picture of a kind's palette picture.
BBitmap*
MakeKindBitmap(int32 kind)
{
	uint8 indexes[256];
	QVFillerInspectorSelector::KindPicture(kind, indexes);
	BBitmap* picture = new BBitmap(BRect(0, 0, 15, 15), B_RGBA32);
	uint32* pixels = static_cast<uint32*>(picture->Bits());
	// Rows may be padded, so the step from row to row comes from the bitmap. Index 35 lands in row
	// 2, column 3.
	const int32 perRow = picture->BytesPerRow() / 4;
	const color_map* map = system_colors();
	for (int32 i = 0; i < 256; i++) {
		const rgb_color c = map->color_list[indexes[i]];
		pixels[(i / 16) * perRow + i % 16] = (uint32(255) << 24)
			| (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
	}
	return picture;
}

} // namespace


// #pragma mark - QVFillerInspectorSelectorButton


QVFillerInspectorSelectorButton::QVFillerInspectorSelectorButton(
	BBitmap* picture)
	:
	QVControl(NULL, 0),
	fPicture(picture),
	fSelected(false)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
}


QVFillerInspectorSelectorButton::~QVFillerInspectorSelectorButton()
{
	// The button owns its picture, so each button needs a bitmap of its own.
	delete fPicture;
}


void
QVFillerInspectorSelectorButton::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
}


void
QVFillerInspectorSelectorButton::Draw(QVRect<int32> update)
{
	(void)update;
	const QVRect<int32> frame = Frame();
	DrawFrame(frame);
	if (fPicture != nullptr) {
		const QVRect<int32> inner = CutFrame(frame);
		DrawBitmap(fPicture, QVPoint<int32>(inner.left, inner.top));
	}
}


bool
QVFillerInspectorSelectorButton::MouseDown(QVPoint<int32> point,
	uint32 buttons, int32 clicks)
{
	(void)point;
	(void)buttons;
	(void)clicks;
	// The button marks itself before it invokes, which is why the selector has just the others to
	// clear. A press on the selected button sends nothing.
	if (!fSelected) {
		SetSelected(true);
		Invoke(NULL);
	}
	return true;
}


QVPoint<int32>
QVFillerInspectorSelectorButton::MinSize()
{
	return qv_picture_size(this);
}


QVPoint<int32>
QVFillerInspectorSelectorButton::MaxSize()
{
	return MinSize();
}


void
QVFillerInspectorSelectorButton::SetSelected(bool selected)
{
	// Clears the low four bits of the frame state, keeps bits 4 to 11 and adds the pressed state
	// when selected.
	SetFrameState((FrameState() & 0xFF0) | (selected ? QV_STATE_DOWN : 0));
	fSelected = selected;
	// The selector's constructor gets here before the button is in a window, so the redraw has to
	// be conditional.
	if (Container() != nullptr && Window() != nullptr && !IsHidden())
		RedrawSelf();
}


// #pragma mark - QVFillerInspectorSelector


void
QVFillerInspectorSelector::KindPicture(int32 kind, uint8* pixels)
{
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			uint8 index = 0;
			switch (kind) {
				case QV_FILL_NONE:
					// Squares of five pixels: (0, 0) gives 0x3F, (5, 0) gives 0x17 and (5, 5)
					// gives 0x3F again. As 16 is no multiple of 5, the last row and column are one
					// pixel wide.
					index = ((x / 5 + y / 5) % 2) == 0 ? 0x3F : 0x17;
					break;
				case QV_FILL_COLOR:
					index = 0x2A;
					break;
				case QV_FILL_GRADIENT:
					index = kRamp[x + y];
					break;
				case QV_FILL_PATTERN:
				{
					// A diamond around the centre at 7.5, with a hole of 2 by 2 pixels. (0, 7)
					// measures 7.5 + 0.5 = 8 and is inside; (0, 0) measures 15 and is outside.
					const double d = std::fabs(x - 7.5) + std::fabs(y - 7.5);
					const bool hole = (x == 7 || x == 8) && (y == 7 || y == 8);
					index = d <= 8.0 && !hole ? 0x1A : 0x94;
					break;
				}
				case QV_FILL_BRUSH:
				{
					// Distance to the stroke's axis from (3, 12) to (12, 3).
					const double ax = 3, ay = 12, bx = 12, by = 3;
					const double vx = bx - ax, vy = by - ay;
					// The place of the nearest axis point, 0 at one end and 1 at the other.
					// Clamping it makes pixels beyond an end measure from that end, which rounds
					// the stroke's tips.
					double t = ((x - ax) * vx + (y - ay) * vy)
						/ (vx * vx + vy * vy);
					t = t < 0 ? 0 : (t > 1 ? 1 : t);
					const double dx = x - (ax + t * vx);
					const double dy = y - (ay + t * vy);
					// Each 0.6 of distance moves one shade on, and the last shade fills everything
					// further out. For (8, 8), t is 0.5, the distance about 0.71 and the step 1,
					// which gives 0x0A.
					const int32 step = int32(std::sqrt(dx * dx + dy * dy) / 0.6);
					index = kStroke[step < 7 ? step : 7];
					break;
				}
			}
			pixels[y * 16 + x] = index;
		}
	}
}


QVFillerInspectorSelector::QVFillerInspectorSelector(qv_filler_config* config)
	:
	QVControl(NULL, 0),
	fValue(0)
{
	SetBorder(QVRect<int32>(2, 2, 2, 2));
	// Buttons are made even for kinds that are not allowed, so loops over fButtons need no null
	// checks.
	for (int32 kind = 0; kind < kKindCount; kind++) {
		fButtons[kind] = new QVFillerInspectorSelectorButton(
			MakeKindBitmap(kind));
		fButtons[kind]->SetBubbleHelp(kHelp[kind]);
		fButtons[kind]->SetMessage(uint32(kind));
		fButtons[kind]->SetTarget(this, nullptr);
	}
	// A null config allows every kind. The config is read here and not kept, so later changes to
	// it do not alter the row.
	const bool allowed[kKindCount] = {true,
		config == nullptr || config->color, config == nullptr || config->gradient,
		config == nullptr || config->pattern, config == nullptr || config->brush};
	int32 count = 0;
	for (int32 kind = 0; kind < kKindCount; kind++) {
		if (allowed[kind]) {
			AddChild(fButtons[kind], nullptr);
			if (kind > 0)
				count++;
		}
	}
	// The "none" button is not counted: a row that offers a single real kind is hidden.
	if (count == 1)
		Hide(true);
	AddChild(new QVControl(NULL, 0), nullptr);
	SetValueNoUpdate(0);
}


QVFillerInspectorSelector::~QVFillerInspectorSelector()
{
	// Buttons of kinds that were not allowed were never added as children.
	for (QVFillerInspectorSelectorButton* button : fButtons) {
		// The base class destructor runs after this body, so the buttons in the row can still be
		// asked for their parent.
		if (button->Parent() == nullptr)
			delete button;
	}
}


void
QVFillerInspectorSelector::SetValueNoUpdate(int32 value)
{
	fValue = value;
	for (int32 kind = 0; kind < kKindCount; kind++)
		fButtons[kind]->SetSelected(kind == value);
}


void
QVFillerInspectorSelector::SetValue(int32 value)
{
	SetValueNoUpdate(value);
	Invoke(NULL);
}


void
QVFillerInspectorSelector::MessageReceived(BMessage* message)
{
	if (message->what >= uint32(kKindCount)) {
		QVControl::MessageReceived(message);
		return;
	}
	fValue = int32(message->what);
	for (int32 kind = 0; kind < kKindCount; kind++) {
		if (kind != fValue)
			fButtons[kind]->SetSelected(false);
	}
	Invoke(NULL);
}


// #pragma mark - QVFillerInspectorContainer


QVFillerInspectorContainer::QVFillerInspectorContainer(
	qv_filler_config* config, int32 start)
	:
	QVControl(NULL, 0),
	fColor(nullptr),
	fGradient(nullptr),
	fPattern(nullptr),
	fBrush(nullptr)
{
	if (config != nullptr)
		fFill.config = *config;
	SetOrientation(1);
	SetBorder(QVRect<int32>(2, 2, 2, 2));
	// Gets the fill's own copy of the config, so the selector and the inspectors below follow the
	// same settings even when `config` is null.
	fSelector = new QVFillerInspectorSelector(&fFill.config);
	fSelector->SetMessage(kKindChosen);
	fSelector->SetTarget(this, nullptr);
	AddChild(fSelector, nullptr);

	int32 first = QV_FILL_NONE;
	// The inspectors are built from the last kind to the first, so that `first` ends on the
	// earliest allowed one: with brush and gradient allowed it is set to brush, then to gradient.
	// Each stays hidden until _ShowChosen picks one.
	if (fFill.config.brush) {
		fBrush = new QVFillerInspectorBrush();
		fBrush->SetMessage('ins4');
		fBrush->SetTarget(this, nullptr);
		fBrush->Hide(true);
		AddChild(fBrush, nullptr);
		first = QV_FILL_BRUSH;
	}
	if (fFill.config.pattern) {
		fPattern = new QVFillerInspectorPattern();
		fPattern->SetMessage('ins3');
		fPattern->SetTarget(this, nullptr);
		fPattern->Hide(true);
		AddChild(fPattern, nullptr);
		first = QV_FILL_PATTERN;
	}
	if (fFill.config.gradient) {
		fGradient = new QVFillerInspectorGradient();
		fGradient->SetMessage('ins2');
		fGradient->SetTarget(this, nullptr);
		fGradient->Hide(true);
		AddChild(fGradient, nullptr);
		first = QV_FILL_GRADIENT;
	}
	if (fFill.config.color) {
		fColor = new QVFillerInspectorColor();
		fColor->SetMessage('ins1');
		fColor->SetTarget(this, nullptr);
		fColor->Hide(true);
		AddChild(fColor, nullptr);
		first = QV_FILL_COLOR;
	}
	fSelector->SetValueNoUpdate(first);
	if (start != -1)
		fSelector->SetValueNoUpdate(start);
	_Coefficients();
	_ShowChosen();
	_LoadInspectors();
}


QVFillerInspectorContainer::~QVFillerInspectorContainer()
{
}


void
QVFillerInspectorContainer::_Coefficients()
{
	const int32 value = fSelector->Value();
	// Either one coefficient is exactly 1 and the rest are 0, or all are 0 for no fill. SetValue
	// relies on the exact 1.0f when it turns a fill back into a kind.
	fFill.color_coef = value == QV_FILL_COLOR ? 1.0f : 0.0f;
	fFill.gradient_coef = value == QV_FILL_GRADIENT ? 1.0f : 0.0f;
	fFill.pattern_coef = value == QV_FILL_PATTERN ? 1.0f : 0.0f;
	fFill.brush_coef = value == QV_FILL_BRUSH ? 1.0f : 0.0f;
}


void
QVFillerInspectorContainer::_ShowChosen()
{
	const int32 value = fSelector->Value();
	// An inspector pointer is null when its kind was not allowed at construction.
	if (fColor != nullptr)
		fColor->Hide(value != QV_FILL_COLOR);
	if (fGradient != nullptr)
		fGradient->Hide(value != QV_FILL_GRADIENT);
	if (fPattern != nullptr)
		fPattern->Hide(value != QV_FILL_PATTERN);
	if (fBrush != nullptr)
		fBrush->Hide(value != QV_FILL_BRUSH);
	fFill.usable = value != QV_FILL_NONE;
}


void
QVFillerInspectorContainer::_LoadInspectors()
{
	if (fColor != nullptr)
		fColor->SetColor(fFill.GetColor(), true);
	if (fGradient != nullptr)
		fGradient->SetGradient(fFill.GetGradientPointer());
	if (fPattern != nullptr)
		fPattern->SetPattern(fFill.GetPatternPointer());
	if (fBrush != nullptr)
		fBrush->SetBrush(fFill.GetBrushPointer());
}


void
QVFillerInspectorContainer::SetValue(qv_filler* fill)
{
	if (fill == nullptr)
		return;
	fFill.usable = fill->usable;
	fFill.absent = fill->absent;
	fFill.config = fill->config;
	fFill.SetColor(fill->GetColor());
	fFill.SetGradient(fill->GetGradientPointer());
	fFill.SetPattern(fill->GetPatternPointer());
	fFill.SetBrush(fill->GetBrushPointer());
	fFill.color_coef = fill->color_coef;
	fFill.gradient_coef = fill->gradient_coef;
	fFill.pattern_coef = fill->pattern_coef;
	fFill.brush_coef = fill->brush_coef;
	// The current kind is the fallback for a usable fill in which no coefficient is exactly 1.
	// When several are 1 the last test wins, so brush beats pattern, pattern beats gradient and
	// gradient beats colour.
	int32 value = fSelector->Value();
	if (fFill.usable) {
		if (fFill.color_coef == 1.0f)
			value = QV_FILL_COLOR;
		if (fFill.gradient_coef == 1.0f)
			value = QV_FILL_GRADIENT;
		if (fFill.pattern_coef == 1.0f)
			value = QV_FILL_PATTERN;
		if (fFill.brush_coef == 1.0f)
			value = QV_FILL_BRUSH;
	} else
		value = QV_FILL_NONE;
	fSelector->SetValueNoUpdate(value);
	_ShowChosen();
	_LoadInspectors();
	// Replaces the copied coefficients by those of the kind now selected, so a fill of half colour
	// and half gradient ends with full weight on the one kind shown.
	_Coefficients();
}


void
QVFillerInspectorContainer::_Changed()
{
	_Coefficients();
	BWindow* window = Window();
	// PostMessage only queues the message, so fFill must be up to date before this point, as it is
	// in the callers.
	if (window != nullptr && window->Lock()) {
		window->PostMessage('insp');
		window->Unlock();
	}
}


void
QVFillerInspectorContainer::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kKindChosen:
			// A kind chosen by the user gives a paint of no kind one.
			fFill.absent = false;
			_Coefficients();
			_ShowChosen();
			ResetLayout(true, false);
			Invoke(NULL);
			break;
		case kIgnored:
			break;
		case 'ins1':
			// While the editor is hidden, a message from an inspector neither alters the fill nor
			// reaches the window.
			if (IsHidden())
				break;
			if (fColor != nullptr)
				fFill.SetColor(fColor->Color());
			_Changed();
			break;
		case 'ins2':
			if (IsHidden())
				break;
			if (fGradient != nullptr)
				fFill.SetGradient(fGradient->Gradient());
			_Changed();
			break;
		case 'ins3':
			if (IsHidden())
				break;
			if (fPattern != nullptr)
				fFill.SetPattern(fPattern->Pattern());
			_Changed();
			break;
		case 'ins4':
			if (IsHidden())
				break;
			if (fBrush != nullptr)
				fFill.SetBrush(fBrush->Brush());
			_Changed();
			break;
		// Collects from every inspector present, where the numbered codes copy just their sender's
		// value.
		case 'insp':
			if (IsHidden())
				break;
			if (fColor != nullptr)
				fFill.SetColor(fColor->Color());
			if (fGradient != nullptr)
				fFill.SetGradient(fGradient->Gradient());
			if (fPattern != nullptr)
				fFill.SetPattern(fPattern->Pattern());
			if (fBrush != nullptr)
				fFill.SetBrush(fBrush->Brush());
			_Changed();
			break;
		default:
			QVControl::MessageReceived(message);
	}
}
