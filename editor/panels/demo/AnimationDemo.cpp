// The animation demo: a document of 200 by 150 pixels with three rectangles
// ("Back", "Middle", "Front") on its user layer, 40 frames of 20 hundredths
// and an opacity key on frames 1 and 40 for each rectangle; the " Objects "
// panel lists the layer and the " Animation " window shows the document
// with the objects' rows unfolded.
// It reports the centres of the animation window's play and stop buttons,
// its Loop box and its "Total", "Current" and "Duration" entries ("play X
// Y", "stop X Y", "loop X Y", "total X Y", "current X Y", "duration X Y"),
// of the time line's scroller ("scroller X Y", its right end "scroll right
// X Y"), of the cells of frames 3 and 5 on Back's first property row
// ("frame 3 X Y", "frame 5 X Y") and of the Objects panel's rows ("row 0
// X Y" …), window coordinates, then "ready"; after the window handled a
// play request (a loop's next round too) "playing yes" (or "playing no"),
// after a stop request "stopped" followed by the status text, and after an
// entry was entered "entries" and the three entries' texts. The Objects
// panel reports "selected ROW" after a selection and "rows" with the rows'
// names after a move one step to the front. "keys" with the frames of the
// keys of Back's first property follows a change of them: Ctrl+K in the
// animation window adds keys to the current frame as the editor's "Add
// Keys To Frame" does, a key dragged on the time line moves, Ctrl+Z undoes
// the last step as the editor's Undo does. "scrolled" with the first frame
// shown follows a scroll of the time line.
//
// Options: --objects-png OUT and --animation-png OUT write the windows'
// pixels once drawn; --stopped-png OUT the animation window's after each
// stop, --keys-png OUT after each change of the keys, --scrolled-png OUT
// after each scroll; --quit-when-drawn ends after the first two.
// --gamma shows only the "Monitor Gamma Adjustment" window for a gamma of
// 2.2 on every channel, reports "gamma" with its three sliders' texts and
// then "ready"; --gamma-png OUT writes its pixels once drawn.
// --align selects "Back" and "Middle" and shows the tool bar and the
// " Alignment " panel, whose buttons send their requests to the demo: it
// aligns the selected objects and reports "aligned" with the left edges of
// the three rectangles' bounding boxes; before "ready" it reports the
// Align Left button's centre ("align left X Y") and the left edges as they
// are ("lefts 20 70 120"). --toolbar-png OUT and --align-png OUT write those two windows' pixels
// once drawn.
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Message.h"
#include "DemoWindows.h"
#include "QVAlignmentPanel.h"
#include "QVArrowSlider.h"
#include "QVCheckBox.h"
#include "QVApplication.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGammaCorrection.h"
#include "QVGammaPanel.h"
#include "QVKeyFrame.h"
#include "QVKeyListItem.h"
#include "QVLabeledString.h"
#include "QVListColumn.h"
#include "QVLayerDocument.h"
#include "QVObjectList.h"
#include "QVObjectLayer.h"
#include "QVObjectPanel.h"
#include "QVPanelButtons.h"
#include "QVPictButton.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVString.h"
#include "QVStringSlider.h"
#include "QVTimingWindow.h"
#include "QVToolBarPanel.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVValueString.h"
#include "QVVellumix.h"
#include "QVViewerLayer.h"
#include "Window.h"

namespace {

using demo_program::Point;
using demo_snapshot::Report;
using demo_windows::centre;

struct Options {
	std::string objectsPng;
	std::string animationPng;
	std::string stoppedPng;
	std::string keysPng;
	std::string scrolledPng;
	bool gamma = false;
	std::string gammaPng;
	bool align = false;
	std::string toolbarPng;
	std::string alignPng;
	bool quitWhenDrawn = false;
};
Options gOptions;

const uint32 kPlayed = 'Dply';
const uint32 kStopped = 'Dstp';
const uint32 kEntered = 'Dent';
const uint32 kSelected = 'Dsel';
const uint32 kMoved = 'Dmov';
const uint32 kAlign = 'Alig';
const uint32 kKeys = 'Dkey';
const uint32 kAddKeys = 'Dadd';
const uint32 kUndo = 'Dund';
const uint32 kScrolled = 'Dscr';
const int32 kFrames = 40;


// Ctrl+K and Ctrl+Z in the animation window, the stand-ins for the
// editor's "Add Keys To Frame" and Undo: the demo is told, the window not.
class CommandKeys : public BMessageFilter {
public:
	CommandKeys() : BMessageFilter(B_KEY_DOWN) {}
	filter_result Filter(BMessage* message, BHandler**) override
	{
		const char* bytes = nullptr;
		int32 modifiers = 0;
		if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr
			|| message->FindInt32("modifiers", &modifiers) != B_OK
			|| (modifiers & B_COMMAND_KEY) == 0)
			return B_DISPATCH_MESSAGE;
		if (bytes[0] == 'k' || bytes[0] == 'z') {
			be_app->PostMessage(bytes[0] == 'k' ? kAddKeys : kUndo);
			return B_SKIP_MESSAGE;
		}
		return B_DISPATCH_MESSAGE;
	}
};


class AnimationDemo : public QVApplication {
public:
	AnimationDemo()
		:
		QVApplication("application/x-vnd.Vellumix-AnimationDemo",
			"VellumixAnimationDemo")
	{
	}

	~AnimationDemo() override
	{
		delete fDocument;
		fTools.SetIconStrips(nullptr, nullptr);
		for (QVRaster* strip : fStrips)
			delete strip;
		qv_toolstate = nullptr;
	}

	void ReadyToRun() override
	{
		if (gOptions.gamma) {
			_ShowGamma();
			return;
		}
		qv_toolstate = &fTools;
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		fDocument = new QVLayerDocument("Demo", QVRect<int32>(0, 0, 199, 149),
			white);
		QVViewerLayer* viewer = fDocument->ViewerLayer();
		QVUserLayer* layer = static_cast<QVUserLayer*>(viewer->ChildAt(0));
		viewer->SetCurrentUserLayer(layer);
		QVEnvelopManager* manager = fDocument->EnvelopManager();
		manager->SetMaxFrame(kFrames, false);
		for (int32 frame = 1; frame <= kFrames; frame++)
			manager->SetFrameDuration(frame, 20);
		const char* const names[3] = {"Back", "Middle", "Front"};
		for (int32 i = 0; i < 3; i++) {
			QVObjectLayer* object = _Draw(layer, 20 + 50 * i, 30 + 20 * i,
				names[i]);
			fRectangles[i] = object;
			QVEnvelopDouble* opacity = new QVEnvelopDouble(object->ID(),
				"Opacity");
			opacity->SetValue(255.0, 1);
			opacity->SetValue(64.0, kFrames);
			manager->AddEnvelop(opacity);
		}

		fObjects = new ObjectPanelWindow(400, QV_PANEL_RIGHT);
		fObjects->AddCommonFilter(
			new demo_snapshot::InputWatch('slct', kSelected));
		fObjects->AddCommonFilter(
			new demo_snapshot::InputWatch('mUp1', kMoved));
		BMessage select('SLay');
		select.AddPointer("Layer", layer);
		select.AddPointer("Document", fDocument);
		select.AddPointer("Window", nullptr);
		fObjects->PostMessage(&select, fObjects);
		demo_windows::ShowEndingDemo(fObjects);

		fAnimation = new QVTimingWindow(480, QV_PANEL_LEFT);
		fAnimation->AddCommonFilter(new demo_snapshot::QuitWithWindow());
		fAnimation->AddCommonFilter(new demo_snapshot::InputWatch(5, kPlayed));
		fAnimation->AddCommonFilter(new demo_snapshot::InputWatch(6, kStopped));
		for (uint32 code : {3, 4, 9})
			fAnimation->AddCommonFilter(
				new demo_snapshot::InputWatch(code, kEntered));
		// A key dropped on the time line asks the window to show the frame
		// again.
		fAnimation->AddCommonFilter(new demo_snapshot::InputWatch(
			QV_ANIM_REDISPLAY_FRAME, kKeys));
		fAnimation->AddCommonFilter(new demo_snapshot::InputWatch(39,
			kScrolled));
		fAnimation->AddCommonFilter(new CommandKeys());
		if (fAnimation->Lock()) {
			fAnimation->SetActiveDocument(fDocument);
			fAnimation->Unlock();
		}
		// The objects' rows unfolded, as the window's unfold request does.
		fAnimation->PostMessage(19, fAnimation);

		demo_windows::WritePixels(fObjects, gOptions.objectsPng);
		demo_windows::WritePixels(fAnimation, gOptions.animationPng);
		if (fAnimation->Lock()) {
			const QVPoint<int32> play
				= centre(fAnimation->PlayButton()->Frame());
			const QVPoint<int32> stop
				= centre(fAnimation->StopButton()->Frame());
			const QVPoint<int32> total
				= centre(fAnimation->TotalEntry()->TextObject()->Frame());
			const QVPoint<int32> current
				= centre(fAnimation->CurrentEntry()->TextObject()->Frame());
			const QVPoint<int32> duration
				= centre(fAnimation->DurationEntry()->TextObject()->Frame());
			const QVPoint<int32> loop = centre(fAnimation->LoopBox()->Frame());
			const QVRect<int32> bar = fAnimation->FrameScroller()->Frame();
			const QVPoint<int32> scroller = centre(bar);
			const QVPoint<int32> three = _FrameCell(3);
			const QVPoint<int32> five = _FrameCell(5);
			fAnimation->Unlock();
			Report("loop " + Point(loop.x, loop.y));
			Report("scroller " + Point(scroller.x, scroller.y));
			Report("scroll right " + Point(bar.right - 4, scroller.y));
			Report("frame 3 " + Point(three.x, three.y));
			Report("frame 5 " + Point(five.x, five.y));
			Report("play " + Point(play.x, play.y));
			Report("stop " + Point(stop.x, stop.y));
			Report("total " + Point(total.x, total.y));
			Report("current " + Point(current.x, current.y));
			Report("duration " + Point(duration.x, duration.y));
		}
		if (fObjects->Lock()) {
			ObjectListView* list = fObjects->List();
			for (int32 row = 0; row < list->CountItems(); row++) {
				const QVPoint<int32> at
					= list->ConvertToListView(centre(list->ItemRect(row)));
				Report("row " + std::to_string(row) + " " + Point(at.x, at.y));
			}
			fObjects->Unlock();
		}
		if (gOptions.align)
			_ShowAlignment();
		Report("ready");
		if (gOptions.quitWhenDrawn)
			PostMessage(B_QUIT_REQUESTED);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kPlayed:
				demo_snapshot::SyncWindow(fAnimation);
				Report(std::string("playing ")
					+ (fAnimation->IsPlaying() ? "yes" : "no"));
				break;
			case kStopped:
			{
				demo_snapshot::SyncWindow(fAnimation);
				demo_windows::WritePixels(fAnimation, gOptions.stoppedPng);
				std::string status;
				if (fAnimation->Lock()) {
					status = fAnimation->Status();
					fAnimation->Unlock();
				}
				Report("stopped " + status);
				break;
			}
			case kEntered:
			{
				demo_snapshot::SyncWindow(fAnimation);
				std::string texts;
				if (fAnimation->Lock()) {
					for (QVLabeledString* entry : {fAnimation->TotalEntry(),
							fAnimation->CurrentEntry(),
							fAnimation->DurationEntry()})
						texts += std::string(" ") + entry->Text();
					fAnimation->Unlock();
				}
				Report("entries" + texts);
				break;
			}
			case kSelected:
			{
				demo_snapshot::SyncWindow(fObjects);
				int32 row = -1;
				if (fObjects->Lock()) {
					row = fObjects->List()->CurrentSelection();
					fObjects->Unlock();
				}
				Report("selected " + std::to_string(row));
				break;
			}
			case kMoved:
			{
				demo_snapshot::SyncWindow(fObjects);
				std::string names;
				if (fObjects->Lock()) {
					ObjectListView* list = fObjects->List();
					for (int32 row = 0; row < list->CountItems(); row++) {
						ObjectListItem* item
							= dynamic_cast<ObjectListItem*>(list->ItemAt(row));
						names += std::string(" ")
							+ (item != nullptr ? item->Name() : "?");
					}
					fObjects->Unlock();
				}
				Report("rows" + names);
				break;
			}
			case kAddKeys:
				// What the editor's "Add Keys To Frame" sends.
				fAnimation->PostMessage(15, fAnimation);
				demo_snapshot::SyncWindow(fAnimation);
				_ReportKeys();
				break;
			case kUndo:
				fDocument->UndoManager()->UndoLast();
				demo_snapshot::SyncWindow(fAnimation);
				_ReportKeys();
				break;
			case kKeys:
				demo_snapshot::SyncWindow(fAnimation);
				_ReportKeys();
				break;
			case kScrolled:
			{
				demo_snapshot::SyncWindow(fAnimation);
				demo_windows::WritePixels(fAnimation, gOptions.scrolledPng);
				int32 first = 0;
				if (fAnimation->Lock()) {
					first = int32(fAnimation->FrameScroller()->CurrentValue());
					fAnimation->Unlock();
				}
				Report("scrolled " + std::to_string(first));
				break;
			}
			case kAlign:
			{
				int32 align = 0;
				if (message->FindInt32("align", &align) != B_OK)
					break;
				fDocument->ViewerLayer()->AlignObjects(0,
					qv_align_action(align));
				_ReportLefts("aligned");
				break;
			}
			default:
				QVApplication::MessageReceived(message);
				break;
		}
	}

private:
	QVObjectLayer* _Draw(QVUserLayer* layer, double left, double top,
		const char* name)
	{
		fTools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVObjectLayer* object = fTools.InstantiateLayerForTool(
			int32(fDocument->GetUniqueID()), name);
		layer->AddChild(object, true);
		object->MouseDown(QVPoint<double>(left, top), 1, 1, 0);
		object->MouseHold(QVPoint<double>(left + 40, top + 30), 1, 0);
		object->MouseUp(QVPoint<double>(left + 40, top + 30), 0);
		object->SetObjectMode(QV_OBJECT_IDLE, true);
		return object;
	}

	// "Back" and "Middle" selected; the tool bar at the left and the
	// alignment panel, enabled for two objects, sending to the demo.
	void _ShowAlignment()
	{
		for (int32 i = 0; i < 2; i++)
			fRectangles[i]->SetObjectMode(QV_OBJECT_SELECTED, true);
		// The tool buttons' icons, from the program folder as the editor
		// reads them.
		const char* const strips[2] = {"Vellumix_tool_off.tga",
			"Vellumix_tool_on.tga"};
		for (int32 i = 0; i < 2; i++) {
			const std::string path = QVVellumix::DataFolder() + "/lib/"
				+ strips[i];
			QVRasterFile file(path.c_str(), false);
			fStrips[i] = file.DetachRaster();
		}
		if (fStrips[0] != nullptr && fStrips[1] != nullptr)
			fTools.SetIconStrips(fStrips[0]->Bits(), fStrips[1]->Bits());
		QVToolBarPanel* bar = new QVToolBarPanel(30, QV_PANEL_LEFT);
		bar->AddCommonFilter(new demo_snapshot::QuitWithWindow());
		QVAlignmentPanelWindow* panel
			= new QVAlignmentPanelWindow(700, QV_PANEL_LEFT);
		QVPoint<int32> left;
		if (panel->Lock()) {
			for (int32 i = 0; i < panel->Buttons()->CountItems(); i++)
				panel->Buttons()->ItemAt(i)->SetTarget(this, nullptr);
			left = centre(panel->Buttons()->ItemAt(0)->Frame());
			panel->Unlock();
		}
		BMessage selection('qvsn');
		selection.AddInt32("Count", 2);
		panel->PostMessage(&selection);
		demo_windows::ShowEndingDemo(panel);
		demo_windows::WritePixels(bar, gOptions.toolbarPng);
		demo_windows::WritePixels(panel, gOptions.alignPng);
		if (panel->Lock()) {
			left = centre(panel->Buttons()->ItemAt(0)->Frame());
			panel->Unlock();
		}
		Report("align left " + Point(left.x, left.y));
		_ReportLefts("lefts");
	}

	// The centre of frame `frame`'s cell on Back's first property row, the
	// time line not scrolled, in window coordinates; that row's envelope
	// is the one whose keys are reported. The window is locked.
	QVPoint<int32> _FrameCell(int32 frame)
	{
		QVListView* list = fAnimation->TimeLine();
		bool back = false;
		for (int32 i = 0; i < list->CountItems(); i++) {
			QVKeyListItem* row = dynamic_cast<QVKeyListItem*>(list->ItemAt(i));
			if (row == nullptr)
				continue;
			if (!row->DisplayMode()) {
				back = row->Owner() == uint32(fRectangles[0]->ID());
				continue;
			}
			if (!back || row->Envelop() == nullptr)
				continue;
			fKeyEnvelope = row->Envelop();
			const QVRect<int32> rect = list->ItemRect(i);
			const int32 first = list->ColumnAt(0)->Width();
			return list->ConvertToListView(QVPoint<int32>(rect.left + first
				+ (frame - 1) * kQVFrameCellWidth + kQVFrameCellWidth / 2,
				(rect.top + rect.bottom) / 2));
		}
		return QVPoint<int32>(-1, -1);
	}

	// The key frames of Back's first property, and the animation window's
	// pixels.
	void _ReportKeys()
	{
		demo_windows::WritePixels(fAnimation, gOptions.keysPng);
		std::string frames;
		if (fAnimation->Lock()) {
			QVList<QVKeyFrame*>* keys = fKeyEnvelope != nullptr
				? fKeyEnvelope->KeyFrameList() : nullptr;
			for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++)
				frames += " " + std::to_string(keys->ItemAt(i)->FrameNumber());
			fAnimation->Unlock();
		}
		Report("keys" + frames);
	}

	// The gamma window alone, as the editor opens it for a monitor gamma
	// of 2.2.
	void _ShowGamma()
	{
		qv_gamma_correction.SetRed(2.2);
		qv_gamma_correction.SetGreen(2.2);
		qv_gamma_correction.SetBlue(2.2);
		qv_gamma_correction.CreateLookUpTable();
		qv_gamma_correction.ShowPanel();
		BWindow* window = QVGammaPanel::ShownWindow();
		if (window == nullptr) {
			Report("no gamma window");
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		window->AddCommonFilter(new demo_snapshot::QuitWithWindow());
		demo_windows::WritePixels(window, gOptions.gammaPng);
		std::string texts;
		if (window->Lock()) {
			QVGammaPanel* panel = QVGammaPanel::Shown();
			for (QVStringSlider* slider : {panel->RedSlider(),
					panel->GreenSlider(), panel->BlueSlider()})
				texts += std::string(" ") + slider->String()->Text();
			window->Unlock();
		}
		Report("gamma" + texts);
		Report("ready");
		if (gOptions.quitWhenDrawn)
			PostMessage(B_QUIT_REQUESTED);
	}

	void _ReportLefts(const char* what)
	{
		std::string lefts;
		for (QVObjectLayer* object : fRectangles)
			lefts += " " + std::to_string(int32(object->BoundingBox().left));
		Report(what + lefts);
	}


	QVToolState fTools;
	QVLayerDocument* fDocument = nullptr;
	QVObjectLayer* fRectangles[3] = {};
	QVEnvelop* fKeyEnvelope = nullptr;
	QVRaster* fStrips[2] = {};
	ObjectPanelWindow* fObjects = nullptr;
	QVTimingWindow* fAnimation = nullptr;
};

} // namespace


int
main(int argc, char** argv)
{
	using namespace demo_program;
	ReadOptions(argc, argv,
		{ValueOption("--objects-png", &gOptions.objectsPng),
			ValueOption("--animation-png", &gOptions.animationPng),
			ValueOption("--stopped-png", &gOptions.stoppedPng),
			ValueOption("--keys-png", &gOptions.keysPng),
			ValueOption("--scrolled-png", &gOptions.scrolledPng),
			FlagOption("--gamma", &gOptions.gamma),
			ValueOption("--gamma-png", &gOptions.gammaPng),
			FlagOption("--align", &gOptions.align),
			ValueOption("--toolbar-png", &gOptions.toolbarPng),
			ValueOption("--align-png", &gOptions.alignPng),
			FlagOption("--quit-when-drawn", &gOptions.quitWhenDrawn)});
	AnimationDemo app;
	app.Run();
	return 0;
}
