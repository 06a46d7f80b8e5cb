// The animation window: frame entries, playing and stopping, key selection
// and deletion, the time line tree and the rows' key dragging.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Message.h"
#include "PanelFixture.h"
#include "QVArrowSlider.h"
#include "QVCheckBox.h"
#include "QVDocument.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVKeyFrame.h"
#include "QVKeyListItem.h"
#include "QVLabeledString.h"
#include "QVListView.h"
#include "QVPictButton.h"
#include "QVString.h"
#include "QVTimingWindow.h"

namespace {

// A document that records the frames its views were switched from.
class RecordingDocument : public QVDocument {
public:
	void SwitchViewerToFrame(int32 oldFrame) override
	{
		std::lock_guard<std::mutex> hold(fLock);
		switched.push_back(oldFrame);
	}
	void MessageReceived(QVLayer*, QVMessage* message) override
	{
		std::lock_guard<std::mutex> hold(fLock);
		notices.push_back(message->what);
	}
	size_t Switches()
	{
		std::lock_guard<std::mutex> hold(fLock);
		return switched.size();
	}

	std::vector<int32> switched;
	std::vector<uint32> notices;

private:
	std::mutex fLock;
};


class TimingWindowTest : public PanelTest {
protected:
	void SetUp() override
	{
		PanelTest::SetUp();
		fRows = QVTimingWindow::LiveRows();
		fDocument = new RecordingDocument();
		fManager = fDocument->EnvelopManager();
		fWindow = new QVTimingWindow(480, QV_PANEL_LEFT);
		ASSERT_TRUE(SyncLooper(fWindow));
		Locked(fWindow, [&] {
			fWindow->SetOwnerResolver([this](uint32 owner,
					QVTimeLineOwner* info) {
				auto at = fOwners.find(owner);
				if (at == fOwners.end())
					return false;
				*info = at->second;
				return true;
			});
		});
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		for (QVEnvelop* envelope : fEnvelopes) {
			fManager->RemoveEnvelop(envelope);
			delete envelope;
		}
		delete fDocument;
		EXPECT_EQ(fRows, QVTimingWindow::LiveRows());
		PanelTest::TearDown();
	}

	void Owner(uint32 id, uint32 userLayer, const char* name)
	{
		QVTimeLineOwner info;
		info.found = true;
		info.userLayer = userLayer;
		info.isUserLayer = id == userLayer;
		info.isObject = id != userLayer;
		info.name = name;
		fOwners[id] = info;
	}

	// An envelope of `owner` with keys on `keys` (value = frame).
	QVEnvelopDouble* Envelope(uint32 owner, const char* name,
		const char* subName, std::vector<int32> keys)
	{
		QVEnvelopDouble* envelope = new QVEnvelopDouble(owner, name);
		if (subName != nullptr)
			envelope->SetSubName(subName);
		for (int32 frame : keys)
			envelope->SetValue(double(frame), frame);
		fManager->AddEnvelop(envelope);
		fEnvelopes.push_back(envelope);
		return envelope;
	}

	// Posted to the window itself, whatever view has the focus, as the
	// window's gadgets and rows do.
	void Send(BWindow* window, BMessage message)
	{
		window->PostMessage(&message, window);
		ASSERT_TRUE(SyncLooper(window));
	}
	void Send(BWindow* window, uint32 what) { Send(window, BMessage(what)); }

	void Activate()
	{
		BMessage selected('dSel');
		selected.AddPointer("document", fDocument);
		Send(fWindow, selected);
	}

	// Types `text` into an entry and sends its code.
	void Type(QVLabeledString* field, const char* text, uint32 what)
	{
		Locked(fWindow, [&] { field->SetText(text); });
		Send(fWindow, what);
	}

	std::string Text(QVLabeledString* field)
	{
		std::string text;
		Locked(fWindow, [&] { text = field->Text(); });
		return text;
	}

	std::string Status()
	{
		std::string text;
		Locked(fWindow, [&] { text = fWindow->Status(); });
		return text;
	}

	bool WaitStopped()
	{
		return WaitForCondition([this] { return !fWindow->IsPlaying(); },
			5000000) && SyncLooper(fWindow);
	}

	// The row of an envelope.
	QVKeyListItem* RowOf(QVEnvelop* envelope)
	{
		QVKeyListItem* found = nullptr;
		Locked(fWindow, [&] {
			QVListView* list = fWindow->TimeLine();
			for (int32 i = 0; i < list->FullCountItems(); i++) {
				QVKeyListItem* row
					= dynamic_cast<QVKeyListItem*>(list->FullItemAt(i));
				if (row != nullptr && row->DisplayMode()
					&& row->Envelop() == envelope)
					found = row;
			}
		});
		return found;
	}

	// The x of frame `frame` in a row (first column 120 wide).
	static int32 X(int32 frame, int32 firstShown = 0)
	{
		return 120 + (frame - firstShown - 1) * kQVFrameCellWidth + 5;
	}

	int32 UndoSteps() { return fDocument->UndoManager()->UndoStackSize(); }

	RecordingDocument* fDocument = nullptr;
	QVEnvelopManager* fManager = nullptr;
	QVTimingWindow* fWindow = nullptr;
	std::map<uint32, QVTimeLineOwner> fOwners;
	std::vector<QVEnvelop*> fEnvelopes;
	int32 fRows = 0;
};

} // namespace


TEST(TimeLineGeometry, FramesUnderThePointerAndCellEdges)
{
	const struct {
		int32 x, firstShown, frame;
	} rows[] = {
		{119, 0, -1}, {120, 0, 1}, {134, 0, 1}, {135, 0, 2},
		// Scrolled by ten: the leftmost cell is frame 11.
		{120, 10, 11}, {150, 10, 13},
	};
	for (const auto& row : rows) {
		EXPECT_EQ(row.frame, qv_timeline_frame_at(row.x, 120, row.firstShown))
			<< row.x << " " << row.firstShown;
	}
	EXPECT_EQ(200, qv_timeline_frame_left(200, 11, 10));
	EXPECT_EQ(185, qv_timeline_frame_left(200, 10, 10));
}


TEST_F(TimingWindowTest, FrameEntriesClampWhatIsTyped)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	Activate();
	// Without a document, nothing happens; with it, Total 0 becomes 1.
	Type(fWindow->TotalEntry(), "0", 4);
	EXPECT_EQ(1, fManager->MaxFrame());
	EXPECT_EQ("1", Text(fWindow->TotalEntry()));
	Type(fWindow->TotalEntry(), "5", 4);
	EXPECT_EQ(5, fManager->MaxFrame());

	for (const char* text : {"0", "-5", "abc"}) {
		Type(fWindow->CurrentEntry(), "3", 3);
		EXPECT_EQ(3, fManager->CurrentFrame());
		Type(fWindow->CurrentEntry(), text, 3);
		EXPECT_EQ(1, fManager->CurrentFrame()) << text;
		EXPECT_EQ("1", Text(fWindow->CurrentEntry())) << text;
	}
	Type(fWindow->CurrentEntry(), "99", 3);
	EXPECT_EQ(5, fManager->CurrentFrame());
	EXPECT_EQ("5", Text(fWindow->CurrentEntry()));

	// "Previous" at frame 1 touches nothing.
	Send(fWindow, 7);
	const size_t switches = fDocument->Switches();
	Send(fWindow, 1);
	EXPECT_EQ(1, fManager->CurrentFrame());
	EXPECT_EQ(switches, fDocument->Switches());
	Send(fWindow, 2);
	EXPECT_EQ(2, fManager->CurrentFrame());
	Send(fWindow, 1);
	EXPECT_EQ(1, fManager->CurrentFrame());
	// The views come from the frame after it.
	EXPECT_EQ(2, fDocument->switched.back());

	Type(fWindow->DurationEntry(), "12.7", 9);
	EXPECT_FLOAT_EQ(12.7f, fManager->FrameDuration(1));
	EXPECT_EQ("12", Text(fWindow->DurationEntry()));
	Type(fWindow->DurationEntry(), "-3", 9);
	EXPECT_FLOAT_EQ(0.0f, fManager->FrameDuration(1));

	// A frame clicked on the time line, clamped like the entry.
	BMessage clicked(37);
	clicked.AddInt32("NewFrame", 40);
	Send(fWindow, clicked);
	EXPECT_EQ(5, fManager->CurrentFrame());
	Send(fWindow, 'noDc');
	Send(fWindow, 7);
	EXPECT_EQ(5, fManager->CurrentFrame());
}


// The entries act when their text is entered, not on each key: typing "40"
// into "Total" never cuts the animation to 4 frames on the way, and a
// duration of 12.7 can be typed at all.
// A smaller total brings a time line scrolled past its new end back: no
// row is left showing frames that are gone.
TEST_F(TimingWindowTest, FewerFramesScrollTheTimeLineBack)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	Envelope(100, "Width", nullptr, {1, 3});
	Activate();
	Type(fWindow->TotalEntry(), "10", 4);
	auto offsets = [&] {
		std::vector<int32> firsts;
		Locked(fWindow, [&] {
			QVListView* list = fWindow->TimeLine();
			for (int32 i = 0; i < list->FullCountItems(); i++) {
				if (QVKeyListItem* row
						= dynamic_cast<QVKeyListItem*>(list->FullItemAt(i)))
					firsts.push_back(row->OffsetScroll());
			}
		});
		return firsts;
	};
	Locked(fWindow, [&] { fWindow->FrameScroller()->SetCurrentValue(6, true); });
	Send(fWindow, 39);
	const std::vector<int32> scrolled = offsets();
	ASSERT_FALSE(scrolled.empty());
	EXPECT_EQ(std::vector<int32>(scrolled.size(), 6), scrolled);

	Type(fWindow->TotalEntry(), "3", 4);
	EXPECT_EQ(3, fManager->MaxFrame());
	float first = -1;
	Locked(fWindow, [&] { first = fWindow->FrameScroller()->CurrentValue(); });
	EXPECT_LE(first, 2.0f);
	const std::vector<int32> after = offsets();
	EXPECT_EQ(std::vector<int32>(after.size(), int32(first)), after);
}


TEST_F(TimingWindowTest, EntriesActOnEnterNotOnEachKey)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	fManager->SetMaxFrame(20, false);
	Activate();
	auto typeKeys = [&](QVLabeledString* field, const char* keys) {
		Locked(fWindow, [&] {
			QVString* text = field->TextObject();
			text->MakeFocus(true);
			text->SetSelection(2, 0, int32(strlen(field->Text())));
			for (const char* key = keys; *key != '\0'; key++) {
				const char bytes[2] = {*key, '\0'};
				text->KeyDown(bytes, 0, 0);
			}
		});
		ASSERT_TRUE(SyncLooper(fWindow));
	};
	typeKeys(fWindow->TotalEntry(), "40");
	EXPECT_EQ(20, fManager->MaxFrame());
	typeKeys(fWindow->TotalEntry(), "\n");
	EXPECT_EQ(40, fManager->MaxFrame());
	EXPECT_EQ("40", Text(fWindow->TotalEntry()));

	typeKeys(fWindow->DurationEntry(), "12.7\n");
	EXPECT_FLOAT_EQ(12.7f, fManager->FrameDuration(fManager->CurrentFrame()));
	EXPECT_EQ("12", Text(fWindow->DurationEntry()));
}


TEST_F(TimingWindowTest, OneFramePlaysOnceAndStops)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	fManager->SetFrameDuration(1, 2);
	Activate();
	const size_t before = fDocument->Switches();
	Send(fWindow, 5);
	ASSERT_TRUE(WaitStopped());
	EXPECT_EQ(before + 1, fDocument->Switches());
	EXPECT_EQ("Stopped.", Status());
	bool stopEnabled = true;
	Locked(fWindow, [&] { stopEnabled = fWindow->StopButton()->Enabled(); });
	EXPECT_FALSE(stopEnabled);
}


TEST_F(TimingWindowTest, PlayingWalksEveryFrameAndLoopsUntilStopped)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	fManager->SetMaxFrame(4, false);
	for (int32 frame = 1; frame <= 4; frame++)
		fManager->SetFrameDuration(frame, 1);
	Activate();
	Send(fWindow, 5);
	ASSERT_TRUE(WaitStopped());
	EXPECT_EQ(4, fManager->CurrentFrame());

	Locked(fWindow, [&] { fWindow->LoopBox()->SetValue(true); });
	Send(fWindow, 5);
	// Two rounds at least: 4 switches each.
	ASSERT_TRUE(WaitForCondition([&] { return fDocument->Switches() >= 13; },
		5000000));
	// While it plays only the stop button answers (between two rounds the
	// stop button is off until the next round starts: looked at under the
	// window's lock while a round plays).
	bool playEnabled = true;
	bool stopEnabled = false;
	bool playing = false;
	ASSERT_TRUE(WaitForCondition([&] {
		Locked(fWindow, [&] {
			playing = fWindow->IsPlaying();
			playEnabled = fWindow->PlayButton()->Enabled();
			stopEnabled = fWindow->StopButton()->Enabled();
		});
		return playing;
	}, 5000000));
	EXPECT_FALSE(playEnabled);
	EXPECT_TRUE(stopEnabled);
	Send(fWindow, 6);
	EXPECT_FALSE(fWindow->IsPlaying());
	Locked(fWindow, [&] {
		playEnabled = fWindow->PlayButton()->Enabled();
		stopEnabled = fWindow->StopButton()->Enabled();
	});
	EXPECT_TRUE(playEnabled);
	EXPECT_FALSE(stopEnabled);
	EXPECT_EQ("Stopped.", Status());
}


// A stop that comes while a looping play goes from one round to the next
// ends it: the next round, already asked for, does not start after it.
TEST_F(TimingWindowTest, AStopBetweenRoundsEndsALoopingPlay)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	fManager->SetFrameDuration(1, 1);
	Activate();
	Locked(fWindow, [&] { fWindow->LoopBox()->SetValue(true); });
	for (int32 round = 0; round < 40; round++) {
		Send(fWindow, 5);
		snooze(bigtime_t(round % 8) * 2500);
		Send(fWindow, 6);
		ASSERT_FALSE(fWindow->IsPlaying()) << round;
		snooze(20000);
		ASSERT_TRUE(SyncLooper(fWindow));
		ASSERT_FALSE(fWindow->IsPlaying()) << round;
		ASSERT_EQ("Stopped.", Status()) << round;
	}
}


TEST_F(TimingWindowTest, StoppingFromEitherThreadNeverHangs)
{
	Owner(100, 100, "Layer");
	Envelope(100, "Opacity", nullptr, {1});
	fManager->SetMaxFrame(30, false);
	for (int32 frame = 1; frame <= 30; frame++)
		fManager->SetFrameDuration(frame, 1);
	Activate();
	for (int32 i = 0; i < 100; i++) {
		BMessage play(5);
		fWindow->PostMessage(&play, fWindow);
		if (i % 2 == 0)
			snooze(500 * (i % 7));
		// SyncLooper fails after its time-out when the window hangs.
		Send(fWindow, 6);
		ASSERT_FALSE(fWindow->IsPlaying()) << i;
	}
	// From another thread while the window thread is busy with its own
	// messages.
	for (int32 i = 0; i < 20; i++) {
		Send(fWindow, 5);
		std::thread stopper([this] { fWindow->UrgentStop(); });
		stopper.join();
		EXPECT_FALSE(fWindow->IsPlaying()) << i;
	}
	ASSERT_TRUE(SyncLooper(fWindow));
}


TEST_F(TimingWindowTest, SelectedKeysAreDeletedOnlyWhileTheyExist)
{
	Owner(100, 100, "Layer");
	QVEnvelopDouble* single = Envelope(100, "Opacity", nullptr, {1});
	QVEnvelopDouble* twice = Envelope(100, "Width", nullptr, {1, 3});
	fManager->SetMaxFrame(5, false);
	Activate();

	// The last key of an envelope stays.
	BMessage pick(34);
	pick.AddPointer("keyframe", single->KeyFramePointer(1));
	pick.AddPointer("envelop", single);
	Send(fWindow, pick);
	EXPECT_EQ("Keyframe selected.", Status());
	Locked(fWindow, [&] { EXPECT_TRUE(fWindow->EditKeyShown()); });
	Send(fWindow, 35);
	EXPECT_EQ("Delete keyframe impossible, this is the last one.", Status());
	EXPECT_EQ(1, single->CountKeyFrames());

	// A key removed since it was picked is left alone.
	BMessage stale(34);
	stale.AddPointer("keyframe", twice->KeyFramePointer(3));
	stale.AddPointer("envelop", twice);
	Send(fWindow, stale);
	delete twice->RemoveKeyFrame(3);
	twice->SetValue(30.0, 4);
	Send(fWindow, 35);
	EXPECT_EQ(2, twice->CountKeyFrames());
	EXPECT_NE(nullptr, twice->KeyFramePointer(4));

	// Nor is a key at the picked key's address on another frame: a freed
	// key's address may be handed to a key made since.
	BMessage reused(34);
	reused.AddPointer("keyframe", twice->KeyFramePointer(4));
	reused.AddPointer("envelop", twice);
	Send(fWindow, reused);
	QVKeyFrame* key = twice->RemoveKeyFrame(4);
	key->SetFrameNumber(5);
	twice->AddKeyFrame(key, false);
	Send(fWindow, 35);
	EXPECT_EQ(2, twice->CountKeyFrames());
	EXPECT_EQ(key, twice->KeyFramePointer(5));
	key = twice->RemoveKeyFrame(5);
	key->SetFrameNumber(4);
	twice->AddKeyFrame(key, false);

	// A live key goes, as one undo step that brings it back.
	BMessage live(34);
	live.AddPointer("keyframe", twice->KeyFramePointer(4));
	live.AddPointer("envelop", twice);
	Send(fWindow, live);
	const int32 steps = UndoSteps();
	Send(fWindow, 35);
	EXPECT_EQ("Keyframe deleted.", Status());
	EXPECT_EQ(nullptr, twice->KeyFramePointer(4));
	EXPECT_EQ(steps + 1, UndoSteps());
	fDocument->UndoManager()->UndoLast();
	// The step tells the window, which refreshes every field.
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_NE(nullptr, twice->KeyFramePointer(4));
	// A click on an empty frame hides the key controls.
	BMessage none(34);
	none.AddPointer("keyframe", nullptr);
	none.AddPointer("envelop", twice);
	Send(fWindow, none);
	Locked(fWindow, [&] { EXPECT_FALSE(fWindow->EditKeyShown()); });
}


TEST_F(TimingWindowTest, TreeGroupsPropertiesUnderTheirOwners)
{
	Owner(100, 100, "Layer 1");
	Owner(1, 100, "Layer 1/Shape");
	Owner(200, 200, "Layer 2");
	Owner(2, 200, "Layer 2/Orphan");
	Envelope(100, "Opacity", nullptr, {1});
	QVEnvelopDouble* width = Envelope(1, "Width", "Geometry", {1, 3});
	QVEnvelopDouble* height = Envelope(1, "Height", "Geometry", {1});
	Envelope(1, "Angle", nullptr, {1});
	// Object 2's user layer has no envelope, so no row: object 2 is never
	// placed and its rows are freed.
	Envelope(2, "Angle", nullptr, {1, 2});
	const int32 before = QVTimingWindow::LiveRows();
	Activate();

	Locked(fWindow, [&] {
		QVListView* list = fWindow->TimeLine();
		// Layer, its property, object, sub-name, two properties, angle;
		// the layer's row comes open, the object's closed.
		EXPECT_EQ(7, list->FullCountItems());
		EXPECT_EQ(3, list->CountItems());
		int32 index;
		QVKeyListItem* group = nullptr;
		ASSERT_TRUE(fWindow->Exist(1, "Geometry", index, &group));
		EXPECT_EQ(width, group->Envelop());
		EXPECT_STREQ("Geometry", group->Name1());
		QVKeyListItem* object = nullptr;
		ASSERT_TRUE(fWindow->Exist(1, nullptr, index, &object));
		EXPECT_STREQ("Layer 1/Shape", object->Name1());
		EXPECT_EQ(group->SuperItem(), object);
		QVKeyListItem* layer = nullptr;
		ASSERT_TRUE(fWindow->Exist(100, nullptr, index, &layer));
		EXPECT_EQ(object->SuperItem(), layer);
		EXPECT_FALSE(fWindow->Exist(2, nullptr, index, &object));
		EXPECT_EQ(-1, index);
	});
	EXPECT_EQ(before + 7, QVTimingWindow::LiveRows());
	EXPECT_NE(nullptr, RowOf(height));

	// Changing envelopes only: single keys go but the layer's stay.
	Send(fWindow, 27);
	Locked(fWindow, [&] {
		EXPECT_EQ(5, fWindow->TimeLine()->FullCountItems());
	});
	EXPECT_EQ(nullptr, RowOf(height));
	EXPECT_NE(nullptr, RowOf(width));
	Send(fWindow, 26);

	// Removing the layer takes the object folded under it along.
	BMessage removed(QV_ANIM_OBJECT_REMOVED);
	removed.AddInt32("object_id", 100);
	removed.AddPointer("from", fManager);
	Send(fWindow, removed);
	Locked(fWindow, [&] {
		EXPECT_EQ(0, fWindow->TimeLine()->FullCountItems());
	});
	EXPECT_EQ(before, QVTimingWindow::LiveRows());
	BMessage added(QV_ANIM_OBJECT_ADDED);
	added.AddInt32("object_id", 100);
	added.AddPointer("from", fManager);
	Send(fWindow, added);
	Locked(fWindow, [&] {
		EXPECT_EQ(2, fWindow->TimeLine()->FullCountItems());
	});
	// A notice of another manager is ignored.
	QVDocument other;
	BMessage foreign(QV_ANIM_OBJECT_REMOVED);
	foreign.AddInt32("object_id", 100);
	foreign.AddPointer("from", other.EnvelopManager());
	Send(fWindow, foreign);
	Locked(fWindow, [&] {
		EXPECT_EQ(2, fWindow->TimeLine()->FullCountItems());
	});
}


TEST_F(TimingWindowTest, KeysDragOnlyToFreeFramesAsOneUndoStep)
{
	Owner(100, 100, "Layer");
	QVEnvelopDouble* envelope = Envelope(100, "Width", nullptr, {2, 5});
	fManager->SetMaxFrame(8, false);
	Activate();
	QVKeyListItem* row = RowOf(envelope);
	ASSERT_NE(nullptr, row);
	QVKeyFrame* key = envelope->KeyFramePointer(2);

	auto drag = [&](std::vector<int32> frames) {
		Locked(fWindow, [&] {
			row->MouseDown(QVPoint<int32>(X(frames.front()), 5), 1, 1);
			for (size_t i = 1; i < frames.size(); i++)
				row->MouseHold(QVPoint<int32>(X(frames[i]), 5), 1);
			row->MouseUp(QVPoint<int32>(X(frames.back()), 5));
		});
		ASSERT_TRUE(SyncLooper(fWindow));
	};
	const int32 steps = UndoSteps();
	// Onto a used frame and past the end: the key stays.
	drag({2, 5, 9});
	EXPECT_EQ(2, key->FrameNumber());
	EXPECT_EQ(steps, UndoSteps());
	EXPECT_EQ(key, fWindow->SelectedKey());

	// Away and back again: still one step.
	drag({2, 3, 2});
	EXPECT_EQ(2, key->FrameNumber());
	EXPECT_EQ(steps + 1, UndoSteps());

	drag({2, 3, 4});
	EXPECT_EQ(4, key->FrameNumber());
	EXPECT_EQ(steps + 2, UndoSteps());
	fDocument->UndoManager()->UndoLast();
	// The step tells the window, which refreshes every field.
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_NE(nullptr, envelope->KeyFramePointer(2));
	EXPECT_EQ(nullptr, envelope->KeyFramePointer(4));

	// Scrolled by ten, frames 1 to 10 are out of view: the first cell
	// is frame 11, past this envelope's end.
	Type(fWindow->TotalEntry(), "20", 4);
	Locked(fWindow, [&] {
		fWindow->FrameScroller()->SetCurrentValue(10, false);
	});
	Send(fWindow, 39);
	EXPECT_EQ(19.0f, fWindow->FrameScroller()->MaxValue());
	EXPECT_EQ(10, row->OffsetScroll());
	const int32 before = UndoSteps();
	drag({11, 12});
	EXPECT_EQ(before, UndoSteps());
	EXPECT_EQ(nullptr, fWindow->SelectedKey());
}
