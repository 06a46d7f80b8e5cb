// The monitor gamma panel, its test picture and the window that shows it.
#include "QVGammaPanel.h"

#include <cmath>

#include "Bitmap.h"
#include "AppDefs.h"
#include "Message.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVGenericPanel.h"
#include "QVDocumentWindow.h"
#include "QVGammaCorrection.h"
#include "QVLabel.h"
#include "QVMessage.h"
#include "QVPanelLayout.h"
#include "QVSeparator.h"
#include "QVStringSlider.h"
#include "QVWindow.h"

namespace {

// Lets the user set a gamma per colour channel against a live test picture and hands the result to
// the global correction. A slider's message goes to MessageReceived(), which copies the value to
// the other sliders while they are linked; Update() then reads all three into the gammas and
// refills the picture. Of the buttons, OK alone changes the correction. OK, Cancel and Command-W
// hide the window, which static pointers keep for reuse, and ShowPanel() loads the sliders from
// the correction each time, so values left by a cancel are dropped.
const uint32 kRed = 'RED ';
const uint32 kGreen = 'GREE';
const uint32 kBlue = 'BLUE';

// The panel and its window, made by the first ShowPanel() and kept until
// the program ends.
QVGammaPanel* sPanel = nullptr;
QVWindow* sPanelWindow = nullptr;


// All three sliders share one target, so `what` is how MessageReceived() tells which of them
// moved.
QVStringSlider*
gamma_slider(uint32 what, double value, BHandler* target)
{
	QVStringSlider* slider = new QVStringSlider(nullptr, 0);
	slider->SetMessage(what);
	slider->SetTarget(target, nullptr);
	slider->SetMinValue(0, true);
	slider->SetMaxValue(2.5f, true);
	slider->SetCurrentValue(float(value), true);
	slider->Slider()->SetModulaValue(0.01f);
	slider->SetAlignment(2);
	return slider;
}

} // namespace


int32
qv_gamma_patch_level(double gamma)
{
	// Written as a negated test so that NaN ends here too, along with the zero that would divide
	// by zero below.
	if (!(gamma > 0))
		return 0;
	// A gamma of 2 gives 255 × sqrt(128/255) = 180.67, cut to 180; a gamma of 0.5 gives 64.25, cut
	// to 64.
	const double level = 255.0 * std::pow(128.0 / 255.0, 1.0 / gamma);
	if (level <= 0)
		return 0;
	if (level >= 255)
		return 255;
	return int32(level);
}


// #pragma mark - QVGammaPanel::QVGammaBitmap


QVGammaPanel::QVGammaBitmap::QVGammaBitmap()
	:
	QVControl(nullptr, 0),
	fBitmap(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32))
{
}


QVGammaPanel::QVGammaBitmap::~QVGammaBitmap()
{
	delete fBitmap;
}


void
QVGammaPanel::QVGammaBitmap::RecomputeBitmap(double red, double green,
	double blue)
{
	if (fBitmap->InitCheck() == B_OK) {
		const uint32 r = uint32(qv_gamma_patch_level(red));
		const uint32 g = uint32(qv_gamma_patch_level(green));
		const uint32 b = uint32(qv_gamma_patch_level(blue));
		const uint32 colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
			0xFFFFFFFFu};
		const uint32 patches[4] = {0xFF000000u | r << 16,
			0xFF000000u | g << 8, 0xFF000000u | b,
			0xFF000000u | r << 16 | g << 8 | b};
		uint8* bits = static_cast<uint8*>(fBitmap->Bits());
		const int32 bytesPerRow = fBitmap->BytesPerRow();
		for (int32 y = 0; y < kHeight; y++) {
			uint32* row = reinterpret_cast<uint32*>(bits + y * bytesPerRow);
			// Row 70, for example, is row 6 of band 2 (blue), just above the patch, which fills
			// rows 8 to 23 of a band.
			const int32 band = y / 32;
			const int32 bandRow = y % 32;
			const bool inPatchRows = bandRow >= 8 && bandRow <= 23;
			for (int32 x = 0; x < kWidth; x++) {
				// The patch covers columns 16 to 47. Around it a pixel is black where column and
				// row are both even or both odd, so half of the surround is black and half is full
				// colour.
				if (inPatchRows && x >= 16 && x <= 47)
					row[x] = patches[band];
				else if ((x & 1) == (bandRow & 1))
					row[x] = 0xFF000000u;
				else
					row[x] = colors[band];
			}
		}
	}
	// The constructor fills the picture before the panel is in a window, when there is nothing to
	// redraw.
	if (Window() != nullptr)
		RedrawSelf();
	SetFrameType(qv_frame_type(3));
	SetBackgroundPen(QV_PEN_NONE);
}


uint32
QVGammaPanel::QVGammaBitmap::PixelAt(int32 x, int32 y) const
{
	// The checks guard a direct read of bitmap memory. The 0 cannot be mistaken for a filled
	// pixel, since RecomputeBitmap() gives each one an alpha of 0xFF.
	if (x < 0 || x >= kWidth || y < 0 || y >= kHeight
		|| fBitmap->InitCheck() != B_OK)
		return 0;
	const uint8* bits = static_cast<const uint8*>(fBitmap->Bits());
	return reinterpret_cast<const uint32*>(bits
		+ y * fBitmap->BytesPerRow())[x];
}


void
QVGammaPanel::QVGammaBitmap::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> frame = Frame();
	const QVRect<int32> insets = FrameRect();
	DrawBitmap(fBitmap, QVPoint<int32>(frame.left + insets.left,
		frame.top + insets.top));
}


QVPoint<int32>
QVGammaPanel::QVGammaBitmap::MinSize()
{
	const QVRect<int32> insets = FrameRect();
	return QVPoint<int32>(kWidth + insets.left + insets.right,
		kHeight + insets.top + insets.bottom);
}


// Equal to the minimum, so the layout has no room to stretch the gadget beyond the bitmap, which
// Draw() paints unscaled.
QVPoint<int32>
QVGammaPanel::QVGammaBitmap::MaxSize()
{
	return MinSize();
}


// #pragma mark - QVGammaPanel


QVGammaPanel::QVGammaPanel()
	:
	QVControl(nullptr, 0),
	fRed(1.0),
	fBlue(1.0),
	fGreen(1.0),
	fRedSlider(nullptr),
	fGreenSlider(nullptr),
	fBlueSlider(nullptr),
	fLink(nullptr),
	fPicture(nullptr)
{
	SetBorder(QVRect<int32>(4, 4, 4, 4));
	QVControl* body = qv_panel_group(1);

	QVControl* top = qv_panel_group(0);
	fPicture = new QVGammaBitmap();
	top->AddChild(fPicture, nullptr);
	QVControl* grid = qv_panel_group(1);
	grid->SetColumns(2);
	fRedSlider = gamma_slider(kRed, fRed, this);
	fGreenSlider = gamma_slider(kGreen, fGreen, this);
	fBlueSlider = gamma_slider(kBlue, fBlue, this);
	const struct {
		const char* label;
		QVStringSlider* slider;
	} rows[] = {{"Red", fRedSlider}, {"Green", fGreenSlider},
		{"Blue", fBlueSlider}};
	// The grid has two columns, so children go in by pairs: two spacers as a blank row, then a
	// label with its slider.
	for (const auto& row : rows) {
		grid->AddChild(qv_panel_spacer(), nullptr);
		grid->AddChild(qv_panel_spacer(), nullptr);
		grid->AddChild(qv_panel_label(row.label, 2), nullptr);
		grid->AddChild(row.slider, nullptr);
	}
	grid->AddChild(qv_panel_spacer(), nullptr);
	grid->AddChild(qv_panel_spacer(), nullptr);
	fLink = new QVCheckBox(nullptr, 0);
	fLink->SetLabel("Link Channels", false);
	fLink->SetValue(true);
	grid->AddChild(qv_panel_spacer(), nullptr);
	grid->AddChild(fLink, nullptr);
	grid->AddChild(qv_panel_spacer(), nullptr);
	grid->AddChild(qv_panel_spacer(), nullptr);
	top->AddChild(grid, nullptr);
	body->AddChild(top, nullptr);

	body->AddChild(new QVSeparator(nullptr, 0), nullptr);

	QVControl* buttons = qv_panel_group(0);
	buttons->AddChild(qv_panel_spacer(), nullptr);
	buttons->AddChild(qv_panel_spacer(), nullptr);
	buttons->AddChild(qv_panel_button("Cancel", 'CANC', this), nullptr);
	buttons->AddChild(qv_panel_button("OK", 'OKAY', this), nullptr);
	body->AddChild(buttons, nullptr);
	AddChild(body, nullptr);

	fPicture->RecomputeBitmap(fRed, fGreen, fBlue);
}


QVGammaPanel::~QVGammaPanel()
{
}


void
QVGammaPanel::Update()
{
	fGreen = fGreenSlider->CurrentValue();
	fRed = fRedSlider->CurrentValue();
	fBlue = fBlueSlider->CurrentValue();
	fPicture->RecomputeBitmap(fRed, fGreen, fBlue);
}


void
QVGammaPanel::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case kRed:
		case kGreen:
		case kBlue:
		{
			if (fLink->Value()) {
				QVStringSlider* source = message->what == kRed ? fRedSlider
					: message->what == kGreen ? fGreenSlider : fBlueSlider;
				const float value = source->CurrentValue();
				// The source keeps its own value; the others take it before Update() reads all
				// three, so the gammas and the picture change together.
				for (QVStringSlider* slider :
						{fRedSlider, fGreenSlider, fBlueSlider}) {
					if (slider != source)
						slider->SetCurrentValue(value, true);
				}
			}
			Update();
			break;
		}
		case 'OKAY':
		{
			// These are the gammas of the last Update(). The table is built after all three are
			// set, so that it does not mix old and new channels.
			qv_gamma_correction.SetRed(fRed);
			qv_gamma_correction.SetGreen(fGreen);
			qv_gamma_correction.SetBlue(fBlue);
			qv_gamma_correction.CreateLookUpTable();
			_HideWindow();
			if (qv_dispatcher != nullptr) {
				QVMessage invalidate('Invl');
				qv_dispatcher->PostMessage(&invalidate);
			}
			break;
		}
		case 'CANC':
			_HideWindow();
			break;
		default:
			break;
	}
}


void
QVGammaPanel::_HideWindow()
{
	// A panel other than the shared one hides the window it sits in. Hide() calls nest in a
	// BWindow, so a second one would need a second Show() to undo; hence the test for hidden.
	BWindow* window = this == sPanel ? sPanelWindow : Window();
	if (window != nullptr && !window->IsHidden())
		window->Hide();
}


QVGammaPanel*
QVGammaPanel::Shown()
{
	return sPanel;
}


BWindow*
QVGammaPanel::ShownWindow()
{
	return sPanelWindow;
}


void
QVGammaPanel::QuitShown()
{
	// Quit() needs the lock and ends the window together with it, so no Unlock() follows. Clearing
	// both pointers makes the next ShowPanel() build a new pair.
	if (sPanelWindow != nullptr && sPanelWindow->Lock())
		sPanelWindow->Quit();
	sPanelWindow = nullptr;
	sPanel = nullptr;
}


namespace {

// The gamma window: like the panels, it hands command keys (Save, New and
// the other document shortcuts) to the front document window, all but
// Command-W, which closes the gamma window itself (it hides, as its Cancel
// button hides it) where it would close the document.
class GammaWindow : public QVWindow {
public:
	GammaWindow()
		:
		QVWindow(QVRect<int32>(20, 20, 220, 120), "Monitor Gamma Adjustment",
			window_look(1), window_feel(0), 0x20, 0)
	{
		AddShortcut('W', B_COMMAND_KEY, new BMessage(kClose));
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (!QVGenericPanel::ForwardCommandKey(this, message, "w"))
			QVWindow::DispatchMessage(message, handler);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kClose)
			Hide();
		else
			QVWindow::MessageReceived(message);
	}

private:
	static constexpr uint32 kClose = 'GMcl';
};

} // namespace


// The correction's panel lives with the editor's panels.
void
QVGammaCorrection::ShowPanel()
{
	if (sPanel == nullptr) {
		sPanel = new QVGammaPanel();
		sPanelWindow = new GammaWindow();
		// The window takes the size of the laid-out panel, at least as wide
		// as its title.
		qv_window_fit_title(sPanel, "Monitor Gamma Adjustment");
		qv_panel_install(sPanelWindow, sPanel, QVRect<int32>(0, 0, 200, 100),
			"Monitor Gamma Adjustment");
		qv_panel_center(sPanelWindow);
		// Starts the message loop while the window is still hidden, so the sliders are filled
		// before it first shows.
		sPanelWindow->Run();
	}
	if (!sPanelWindow->Lock())
		return;
	sPanel->RedSlider()->SetCurrentValue(float(fRed), true);
	sPanel->GreenSlider()->SetCurrentValue(float(fGreen), true);
	sPanel->BlueSlider()->SetCurrentValue(float(fBlue), true);
	sPanel->Update();
	// Asked for again while open, it comes to the front with the keys.
	if (sPanelWindow->IsHidden())
		sPanelWindow->Show();
	else
		sPanelWindow->Activate();
	sPanelWindow->Unlock();
}
