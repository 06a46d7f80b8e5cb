// The selection, brush, 3D object and bitmap object option controls.
#include "QVOptionControlBitmaps.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Message.h"
#include "QVCheckBox.h"
#include "QVFiller.h"
#include "QVFillerInspectorContainer.h"
#include "QVLabel.h"
#include "QVMessage.h"
#include "QVPanelLayout.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "QVTabGroup.h"

namespace {

// Builds four option controls and translates between their gadgets and option messages.
// BuildOptionMessage() extends the base class's message with the current gadget values, and
// SetOptionMessage(), where a control has it, does the reverse. A loadable control marks its
// messages with a number under "what" and refuses any other number, so the number written and the
// number tested must stay equal. Constructors create the gadgets first and then call SetValid()
// and RefreshSnapshot(); loads also end by refreshing the snapshot.
const uint32 kChanged = 3;

// Stacks its children with orientation 1. A single column leaves the column setting untouched, so
// only grids such as the label and spin box pairs call SetColumns().
QVControl*
make_group(int32 columns)
{
	QVControl* group = new QVControl(nullptr, 0);
	group->SetOrientation(1);
	if (columns > 1)
		group->SetColumns(columns);
	return group;
}

}	// namespace


// #pragma mark - selection


QVOptionControlMarqueeSelection::QVOptionControlMarqueeSelection()
{
	SetTitle("Selection");
	// The gadgets sit directly on this control in a two-column grid, so no tab group is added as
	// in the controls below.
	DropTabGroup();
	SetBorder(QVRect<int32>(3, 3, 3, 3));
	SetColumns(2);
	AddChild(qv_panel_label("Feather:"), nullptr);
	fFeather = new QVString(nullptr, 0);
	fFeather->SetAllowedChars("0123456789");
	fFeather->SetText("0", false);
	AddChild(fFeather, nullptr);
	// An empty control fills the label column of the second row, which puts the check box under
	// the feather entry.
	AddChild(new QVControl(nullptr, 0), nullptr);
	fAntialias = new QVCheckBox(nullptr, 0);
	fAntialias->SetLabel("Anti-Aliasing", false);
	fAntialias->SetValue(true);
	AddChild(fAntialias, nullptr);
	SetValid(true);
	RefreshSnapshot();
}


// Turns the entry's text into a radius from 0 to INT32_MAX. Null or empty text gives 0, "12" gives
// 12, and "3000000000" is clamped to 2147483647 instead of wrapping in the cast.
int32
QVOptionControlMarqueeSelection::FeatherOf(const char* text)
{
	if (text == nullptr || text[0] == '\0')
		return 0;
	// strtoll() sets errno on overflow but does not clear it on success, so a leftover ERANGE
	// would otherwise turn a small number into the maximum.
	errno = 0;
	const long long value = strtoll(text, nullptr, 10);
	if (errno == ERANGE || value > INT32_MAX)
		return INT32_MAX;
	return value < 0 ? 0 : int32(value);
}


QVMessage*
QVOptionControlMarqueeSelection::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("feather", FeatherOf(fFeather->Text()));
	message->AddBool("antialias", fAntialias->Value());
	return message;
}


void
QVOptionControlMarqueeSelection::MessageReceived(BMessage* message)
{
	// The gadgets report nothing; any message the window hands the control
	// still brings the snapshot up to date.
	RefreshSnapshot();
	// Goes straight to QVControl and bypasses the handler of QVOptionControlView, which the brush
	// and 3D controls fall back on.
	QVControl::MessageReceived(message);
}


// #pragma mark - brush


QVOptionControlBitmapBrush::QVOptionControlBitmapBrush()
{
	SetTitle("Bitmap brush tool");
	AddChild(TabGroup(), nullptr);
	qv_filler_config config(false, false, false, true);
	fBrush = new QVFillerInspectorContainer(&config, -1);
	fBrush->SetLabel("Stroke", true);
	TabGroup()->AddChild(fBrush, nullptr);
	SetValid(true);
	RefreshSnapshot();
}


QVMessage*
QVOptionControlBitmapBrush::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("what", 1000);
	message->AddPointer("Stroke", fBrush->CopyOfValue());
	return message;
}


void
QVOptionControlBitmapBrush::SetOptionMessage(QVMessage* message)
{
	int32 what = -1;
	void* stroke = nullptr;
	// The number is tested before "Stroke" is touched, because other tools use the same field name
	// in their messages and the pointer carries no type of its own.
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 1000) {
		return;
	}
	// A missing or null brush keeps the one in the editor.
	if (message->FindPointer("Stroke", &stroke) && stroke != nullptr)
		fBrush->SetValue(static_cast<qv_filler*>(stroke));
	RefreshSnapshot();
}


void
QVOptionControlBitmapBrush::MessageReceived(BMessage* message)
{
	// Codes 1 and 2 are handled here: the change is posted first and the snapshot refreshed after
	// it. Other codes go to the base class.
	if (message->what == 1 || message->what == 2) {
		PostChange();
		RefreshSnapshot();
		return;
	}
	QVOptionControlView::MessageReceived(message);
}


// #pragma mark - 3D


QVOptionControl3D::QVOptionControl3D()
{
	SetTitle("3D");
	AddChild(TabGroup(), nullptr);
	QVControl* page = make_group(1);
	page->SetLabel("Properties", true);
	fFaces = qv_panel_label("...");
	page->AddChild(fFaces, nullptr);
	QVControl* grid = make_group(2);
	// The order of these labels must match the x, y, z order of the field names used for loading
	// and building, since all of them share the index into fRotation.
	const char* const kLabels[] = {"Rotation X", "Rotation Y", "Rotation Z"};
	for (int32 axis = 0; axis < 3; axis++) {
		grid->AddChild(qv_panel_label(kLabels[axis]), nullptr);
		QVSpinBox* box = new QVSpinBox(nullptr, 0);
		box->SetMinValue(-5000);
		box->SetMaxValue(5000);
		box->SetStep(1);
		box->SetValue(0);
		box->String()->SetFixString("-5000.0 ");
		box->SetMessage(kChanged);
		box->SetTarget(this, nullptr);
		grid->AddChild(box, nullptr);
		fRotation[axis] = box;
	}
	page->AddChild(grid, nullptr);
	TabGroup()->AddChild(page, nullptr);
	SetValid(true);
	RefreshSnapshot();
}


QVMessage*
QVOptionControl3D::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("what", 2000);
	message->AddFloat("_x_env", fRotation[0]->Value());
	message->AddFloat("_y_env", fRotation[1]->Value());
	message->AddFloat("_z_env", fRotation[2]->Value());
	return message;
}


// The BMessage counterpart of SetOptionMessage(), used for live updates. The two differ in how a
// find reports success: BMessage returns a status to compare with B_OK, which is zero, while
// QVMessage's result is tested as true. Copying a condition from one to the other would invert it.
// A field that is absent leaves its gadget as it was.
void
QVOptionControl3D::_Load(const BMessage* message)
{
	const char* const kFields[] = {"_x_env", "_y_env", "_z_env"};
	for (int32 axis = 0; axis < 3; axis++) {
		float value = 0;
		if (message->FindFloat(kFields[axis], &value) == B_OK)
			fRotation[axis]->SetValue(value);
	}
	int32 faces = 0;
	if (message->FindInt32("_count_faces", &faces) == B_OK) {
		char text[48];
		// The cast makes the argument fit %ld whatever type int32 is based on. The longest result,
		// a negative ten-digit number and " faces", fits easily in 48 bytes.
		snprintf(text, sizeof(text), "%ld faces", long(faces));
		fFaces->SetLabel(text, true);
	}
	RefreshSnapshot();
}


void
QVOptionControl3D::SetOptionMessage(QVMessage* message)
{
	int32 what = -1;
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 2000) {
		return;
	}
	const char* const kFields[] = {"_x_env", "_y_env", "_z_env"};
	for (int32 axis = 0; axis < 3; axis++) {
		float value = 0;
		if (message->FindFloat(kFields[axis], &value))
			fRotation[axis]->SetValue(value);
	}
	int32 faces = 0;
	if (message->FindInt32("_count_faces", &faces)) {
		char text[48];
		snprintf(text, sizeof(text), "%ld faces", long(faces));
		fFaces->SetLabel(text, true);
	}
	RefreshSnapshot();
}


void
QVOptionControl3D::MessageReceived(BMessage* message)
{
	// Updates the gadgets without calling PostChange() here. The spin boxes' own kChanged messages
	// take the path to the base class below.
	if (message->what == 'hoo2') {
		_Load(message);
		return;
	}
	QVOptionControlView::MessageReceived(message);
}


// #pragma mark - bitmap


QVOptionControlBitmap::QVOptionControlBitmap()
{
	SetTitle("Bitmap");
	AddChild(TabGroup(), nullptr);
	QVControl* page = make_group(1);
	page->SetLabel("Properties", true);
	fFrames = qv_panel_label("...");
	page->AddChild(fFrames, nullptr);
	fInterpolation = new QVCheckBox(nullptr, 0);
	fInterpolation->SetLabel("Interpolation", false);
	fInterpolation->SetValue(true);
	fInterpolation->SetMessage(kChanged);
	fInterpolation->SetTarget(this, nullptr);
	page->AddChild(fInterpolation, nullptr);
	TabGroup()->AddChild(page, nullptr);
	SetValid(true);
	RefreshSnapshot();
}


QVMessage*
QVOptionControlBitmap::BuildOptionMessage()
{
	QVMessage* message = QVOptionControlView::BuildOptionMessage();
	message->AddInt32("what", 3000);
	message->AddBool("_interpolation", fInterpolation->Value());
	return message;
}


void
QVOptionControlBitmap::SetOptionMessage(QVMessage* message)
{
	int32 what = -1;
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 3000) {
		return;
	}
	// A message without "_interpolation" switches the box on, the same state the constructor gives
	// it, instead of keeping the previous object's setting.
	bool interpolation = true;
	message->FindBool("_interpolation", &interpolation);
	fInterpolation->SetValue(interpolation);
	int32 frames = 0;
	message->FindInt32("_count_images", &frames);
	// A count of 0, 1 or no count at all reads "Still image"; a count of 2 reads "Animation: 2
	// frames".
	if (frames >= 2) {
		char text[64];
		snprintf(text, sizeof(text), "Animation: %d frames", int(frames));
		fFrames->SetLabel(text, true);
	} else {
		fFrames->SetLabel("Still image", true);
	}
	RefreshSnapshot();
}
