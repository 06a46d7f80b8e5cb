// The envelope manager: frames with durations, registering envelopes, the
// frame edits of the animation window, its archive, and the notices the
// animation window gets, in order.
#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "AlertFixture.h"
#include "AnimationWindowStandIn.h"
#include "KeyFrameList.h"
#include "QVDocument.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"

namespace {

typedef std::vector<uint32> Codes;


// A document whose manager has `frames` frames and two registered
// envelopes of object 1, a real one with keys on the given frames (value
// ten times the frame) and an integer one with a single key on frame 1.
class EnvelopManagerTest : public AlertFixture {
protected:
	void SetUp() override
	{
		AlertFixture::SetUp();
		fDocument = new QVDocument();
		fManager = fDocument->EnvelopManager();
		fReal = new QVEnvelopDouble(1, "Width");
		fSingle = new QVEnvelopInt32(1, "Count");
		fSingle->SetValue(int32(77), 1);
	}

	void TearDown() override
	{
		if (fWindow != nullptr)
			AnimationWindowStandIn::Close(fWindow);
		fManager->RemoveEnvelop(fReal);
		fManager->RemoveEnvelop(fSingle);
		delete fReal;
		delete fSingle;
		delete fDocument;
		AlertFixture::TearDown();
	}

	void Prepare(int32 frames, const Frames& keys)
	{
		fManager->SetMaxFrame(frames, false);
		for (int32 frame : keys)
			fReal->SetValue(frame * 10.0, frame);
		fManager->AddEnvelop(fReal);
		fManager->AddEnvelop(fSingle);
	}

	void OpenWindow()
	{
		fWindow = new AnimationWindowStandIn();
	}

	int32 UndoSteps() { return fDocument->UndoManager()->UndoStackSize(); }

	QVDocument* fDocument = nullptr;
	QVEnvelopManager* fManager = nullptr;
	QVEnvelopDouble* fReal = nullptr;
	QVEnvelopInt32* fSingle = nullptr;
	AnimationWindowStandIn* fWindow = nullptr;
};

}	// namespace


TEST_F(EnvelopManagerTest, NewManagerHasOneDefaultFrame)
{
	QVEnvelopManager manager(static_cast<QVDocument*>(nullptr));
	EXPECT_EQ(1, manager.MaxFrame());
	EXPECT_EQ(1, manager.CurrentFrame());
	EXPECT_EQ(-1, manager.OldFrame());
	EXPECT_EQ(5.0f, manager.FrameDuration(1));
	EXPECT_TRUE(manager.FrameUsable(1));
	EXPECT_EQ(0.0f, manager.FrameDuration(0));
	EXPECT_FALSE(manager.FrameUsable(2));
	manager.SetFrameDuration(2, 9.0f);
	manager.SetFrameUsable(0, false);
	EXPECT_EQ(0.0f, manager.FrameDuration(2));
	EXPECT_EQ(0, manager.CountEnvelops());
	EXPECT_EQ(nullptr, manager.EnvelopAt(0));
	EXPECT_FALSE(manager.HasEnvelop(nullptr));
	// No animation window: the switch keeps its value.
	manager.SetAcceptRedraw(false, false);
	EXPECT_TRUE(manager.AcceptRedraw());
}


TEST_F(EnvelopManagerTest, ArchivedFrameCountIsBounded)
{
	// A damaged archive asking for billions of frames gets the most the
	// editor allows, at once.
	QVMessage archive(uint32(0));
	archive.AddInt32("QVEnvMan:_max_frame", INT32_MAX);
	QVEnvelopManager manager(&archive);
	EXPECT_EQ(manager.MaxFrame(), 1 << 16);

	// So does an envelope from a damaged file that claims a longer animation
	// than the document's: it extends the document to the bound, no further.
	QVEnvelopDouble damaged(2, "Width");
	damaged.SetMaxFrame(0x33320000);
	manager.AddEnvelop(&damaged);
	EXPECT_EQ(manager.MaxFrame(), 1 << 16);
	EXPECT_EQ(damaged.MaxFrame(), 1 << 16);
	manager.RemoveEnvelop(&damaged);
}


TEST_F(EnvelopManagerTest, RegisteringSwitchesTheEnvelopToTheCurrentFrame)
{
	Prepare(6, { 1, 5 });
	fManager->SetCurrentFrame(3);
	EXPECT_EQ(3, fReal->CurrentFrame());
	EXPECT_EQ(1, fReal->OldFrame());
	EXPECT_EQ(2, fManager->CountEnvelops());
	EXPECT_TRUE(fManager->HasEnvelop(fReal));
	EXPECT_EQ(fManager, fReal->EnvelopManager());
	EXPECT_EQ(6, fReal->MaxFrame());

	// Whether object 1 looks different: the real envelope changes between
	// frames 3 and 5, the integer one does not.
	EXPECT_TRUE(fManager->IsObjectModified(1, 5, nullptr));
	EXPECT_FALSE(fManager->IsObjectModified(1, fReal));
	EXPECT_FALSE(fManager->IsObjectModified(2, 5, nullptr));
	EXPECT_TRUE(fManager->IsObjectModified(2, -1, nullptr));
	fManager->SetOldFrame(3);
	EXPECT_FALSE(fManager->IsObjectModified(1, static_cast<QVEnvelop*>(nullptr)));
}


TEST_F(EnvelopManagerTest, ShorterEnvelopNeverShortensTheDocument)
{
	Prepare(20, { 1 });
	fManager->SetFrameDuration(20, 12.0f);
	fManager->SetFrameUsable(19, false);
	QVEnvelopDouble pasted(2, "Width");
	pasted.SetMaxFrame(10);
	fManager->AddEnvelop(&pasted);
	EXPECT_EQ(20, fManager->MaxFrame());
	EXPECT_EQ(20, pasted.MaxFrame());
	EXPECT_EQ(12.0f, fManager->FrameDuration(20));
	EXPECT_FALSE(fManager->FrameUsable(19));
	EXPECT_EQ(0, UndoSteps());

	QVEnvelopDouble longer(3, "Width");
	longer.SetMaxFrame(30);
	fManager->AddEnvelop(&longer);
	EXPECT_EQ(30, fManager->MaxFrame());
	EXPECT_EQ(1, UndoSteps());
	fManager->RemoveEnvelop(&pasted);
	fManager->RemoveEnvelop(&longer);
}


TEST_F(EnvelopManagerTest, StaleEnvelopIsRefusedWithAnAlert)
{
	AlertScript& script = fScript;
	Prepare(3, { 1 });
	QVEnvelopDouble* gone = new QVEnvelopDouble(5, nullptr);
	delete gone;
	script.Expect("Internal error: 101.");
	fManager->AddEnvelop(gone);
	EXPECT_EQ(2, fManager->CountEnvelops());
	EXPECT_FALSE(fManager->HasEnvelop(gone));
}


TEST_F(EnvelopManagerTest, ShrinkingAndGrowingTheFrameCount)
{
	Prepare(10, { 1, 9 });
	fManager->SetFrameDuration(9, 20.0f);
	fManager->SetFrameUsable(9, false);
	fManager->SetCurrentFrame(8);
	EXPECT_TRUE(fManager->SetMaxFrame(5, true));
	EXPECT_EQ(5, fManager->CurrentFrame());
	EXPECT_EQ(5, fReal->CurrentFrame());
	EXPECT_EQ(Frames({ 1, 9 }), KeyFrames(*fReal));
	EXPECT_FALSE(fManager->SetMaxFrame(10, true));
	EXPECT_EQ(5.0f, fManager->FrameDuration(9));
	EXPECT_TRUE(fManager->FrameUsable(9));
	EXPECT_EQ(90.0, fReal->Value(9));
	EXPECT_EQ(2, UndoSteps());
}


TEST_F(EnvelopManagerTest, InsertFramesMovesKeysFromTheCurrentFrame)
{
	Prepare(4, { 2, 3 });
	OpenWindow();
	fManager->SetCurrentFrame(3);
	fManager->InsertFrames(2);
	EXPECT_EQ(6, fManager->MaxFrame());
	EXPECT_EQ(Frames({ 2, 5 }), KeyFrames(*fReal));
	EXPECT_EQ(Frames({ 1 }), KeyFrames(*fSingle));
	EXPECT_EQ(1, UndoSteps());
	// Redraw is off during the edit: only the closing notice comes.
	EXPECT_EQ(Codes({ 33 }), fWindow->TakeCodes());
	EXPECT_TRUE(fManager->AcceptRedraw());
}


TEST_F(EnvelopManagerTest, DeleteFrameCases)
{
	Prepare(5, { 1, 3, 4, 5 });
	fManager->SetCurrentFrame(3);
	fManager->DeleteFrame();
	EXPECT_EQ(4, fManager->MaxFrame());
	EXPECT_EQ(Frames({ 1, 3, 4 }), KeyFrames(*fReal));
	EXPECT_EQ(40.0, fReal->Value(3));
	// The only key of an envelope stays, even on the deleted frame.
	fManager->SetCurrentFrame(1);
	fManager->DeleteFrame();
	EXPECT_EQ(Frames({ 1 }), KeyFrames(*fSingle));
	EXPECT_EQ(Frames({ 2, 3 }), KeyFrames(*fReal));

	// On the last frame: that frame's keys go, the one before keeps its own.
	fManager->SetCurrentFrame(3);
	fManager->DeleteFrame();
	EXPECT_EQ(2, fManager->MaxFrame());
	EXPECT_EQ(2, fManager->CurrentFrame());
	EXPECT_EQ(Frames({ 2 }), KeyFrames(*fReal));
	EXPECT_EQ(40.0, fReal->Value(2));

	fManager->DeleteFrame();
	EXPECT_EQ(1, fManager->MaxFrame());
	const int32 steps = UndoSteps();
	fManager->DeleteFrame();
	EXPECT_EQ(1, fManager->MaxFrame());
	EXPECT_EQ(steps, UndoSteps());
}


TEST_F(EnvelopManagerTest, KeysAddedAndDeletedOnTheCurrentFrame)
{
	Prepare(5, { 1, 5 });
	fManager->SetCurrentFrame(3);
	fManager->AddKeyToFrame();
	EXPECT_EQ(Frames({ 1, 3, 5 }), KeyFrames(*fReal));
	EXPECT_EQ(30.0, fReal->Value(3));
	EXPECT_EQ(Frames({ 1, 3 }), KeyFrames(*fSingle));
	EXPECT_EQ(77, fSingle->Value(3));

	fManager->SetCurrentFrame(1);
	fManager->DeleteKeyFromFrame();
	EXPECT_EQ(Frames({ 3, 5 }), KeyFrames(*fReal));
	EXPECT_EQ(Frames({ 3 }), KeyFrames(*fSingle));
	fManager->SetCurrentFrame(3);
	fManager->DeleteKeyFromFrame();
	EXPECT_EQ(Frames({ 3 }), KeyFrames(*fSingle));
}


TEST_F(EnvelopManagerTest, CopyPasteAndReplaceAFrame)
{
	Prepare(5, { 1, 5 });
	OpenWindow();
	// Without a copy, paste inserts an empty frame and leaves redraw on.
	fManager->SetCurrentFrame(5);
	fManager->PasteFrame();
	EXPECT_EQ(6, fManager->MaxFrame());
	EXPECT_EQ(Frames({ 1, 6 }), KeyFrames(*fReal));
	EXPECT_TRUE(fManager->AcceptRedraw());

	fManager->SetCurrentFrame(6);
	fManager->CopyFrame();
	fManager->SetCurrentFrame(2);
	fManager->PasteFrame();
	EXPECT_EQ(7, fManager->MaxFrame());
	EXPECT_EQ(Frames({ 1, 2, 7 }), KeyFrames(*fReal));
	EXPECT_EQ(50.0, fReal->Value(2));
	EXPECT_EQ(77, fSingle->Value(2));

	fReal->SetValue(1.0, 4);
	fManager->SetCurrentFrame(4);
	fManager->ReplaceFrame();
	EXPECT_EQ(50.0, fReal->Value(4));

	// A copy that no longer matches the registered envelopes is refused.
	QVEnvelopDouble extra(2, "Width");
	extra.SetValue(3.0, 1);
	fManager->AddEnvelop(&extra);
	fReal->SetValue(1.0, 4);
	fManager->ReplaceFrame();
	EXPECT_EQ(1.0, fReal->Value(4));
	EXPECT_TRUE(fManager->AcceptRedraw());
	fManager->RemoveEnvelop(&extra);
}


TEST_F(EnvelopManagerTest, NoticesInOrder)
{
	Prepare(3, { 1 });
	OpenWindow();
	fManager->ObjectAdded(4);
	fManager->ObjectRemoved(5);
	fManager->ObjectTouched(0);
	fManager->ObjectModified(6);
	fManager->MaxFrameChanged();
	std::vector<AnimationWindowStandIn::Notice> notices
		= fWindow->TakeNotices();
	ASSERT_EQ(6u, notices.size());
	const uint32 codes[] = { 31, 32, 33, 32, 31, 11 };
	const int32 objects[] = { 4, 5, 0, 6, 6, -1 };
	for (size_t i = 0; i < notices.size(); i++) {
		EXPECT_EQ(codes[i], notices[i].what) << i;
		EXPECT_EQ(objects[i], notices[i].object) << i;
		EXPECT_EQ(i < 5 ? fManager : nullptr, notices[i].from) << i;
	}

	// Redraw off: only the rebuild gets through, and only with refresh.
	fManager->SetAcceptRedraw(false, true);
	fManager->ObjectTouched(1);
	fManager->SetMaxFrame(3, true);
	fManager->SetAcceptRedraw(true, true);
	EXPECT_EQ(Codes({ 30 }), fWindow->TakeCodes());
	// An unchanged count makes no step but still tells the window.
	fManager->SetMaxFrame(3, true);
	EXPECT_EQ(Codes({ 11 }), fWindow->TakeCodes());
	EXPECT_EQ(0, UndoSteps());
	fManager->SetAcceptRedraw(true, false);
	EXPECT_EQ(Codes(), fWindow->TakeCodes());
}


TEST_F(EnvelopManagerTest, ArchiveKeepsFramesAndDurations)
{
	Prepare(4, { 1 });
	fManager->SetCurrentFrame(3);
	fManager->SetFrameDuration(2, 7.5f);
	fManager->SetFrameUsable(4, false);
	QVMessage archive(0u);
	fManager->Archive(&archive);

	QVEnvelopManager read(&archive);
	EXPECT_EQ(nullptr, read.Document());
	EXPECT_EQ(4, read.MaxFrame());
	EXPECT_EQ(3, read.CurrentFrame());
	EXPECT_EQ(-1, read.OldFrame());
	EXPECT_EQ(7.5f, read.FrameDuration(2));
	EXPECT_FALSE(read.FrameUsable(4));
	EXPECT_TRUE(read.FrameUsable(3));

	// A current frame beyond the count is brought back onto the last.
	archive.ReplaceInt32("QVEnvMan:_current_frame", 9);
	archive.ReplaceInt32("QVEnvMan:_max_frame", 2);
	QVEnvelopManager clamped(&archive);
	EXPECT_EQ(2, clamped.MaxFrame());
	EXPECT_EQ(2, clamped.CurrentFrame());
	EXPECT_EQ(7.5f, clamped.FrameDuration(2));

	QVEnvelopManager empty(static_cast<QVMessage*>(nullptr));
	EXPECT_EQ(1, empty.MaxFrame());
}


namespace {

// An envelope that reports, on the editing thread, the moment the manager
// hands it a new frame count (the manager's lock is held then).
class CountWatchingEnvelop : public QVEnvelopDouble {
public:
	CountWatchingEnvelop() : QVEnvelopDouble(2, "Watched") {}

	void SetMaxFrame(int32 count) override
	{
		QVEnvelopDouble::SetMaxFrame(count);
		if (onCount)
			onCount();
	}

	std::function<void()> onCount;
};

// A flag that one thread raises and another waits for.
class Flag {
public:
	void Raise()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fRaised = true;
		fChanged.notify_all();
	}

	void Wait()
	{
		std::unique_lock<std::mutex> lock(fMutex);
		fChanged.wait(lock, [this] { return fRaised; });
	}

	// False when the flag is still down after the given time: only a
	// failing test waits that long.
	bool WaitAtMost(std::chrono::seconds limit)
	{
		std::unique_lock<std::mutex> lock(fMutex);
		return fChanged.wait_for(lock, limit, [this] { return fRaised; });
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fRaised = false;
};

}	// namespace


// An undo on another thread holds the undo manager's lock and then needs the
// envelope manager's. A frame edit records its undo step under the undo
// manager's lock, so it must not hold the envelope manager's lock meanwhile:
// while one thread holds the undo lock and the edit waits for it, a third
// thread still gets the envelope manager.
TEST_F(EnvelopManagerTest, FrameEditsWaitForTheUndoLockWithoutTheirOwn)
{
	Prepare(4, { 1, 3 });
	CountWatchingEnvelop watched;
	watched.SetValue(1.0, 1);
	fManager->AddEnvelop(&watched);

	typedef std::function<void()> Edit;
	const Edit edits[] = {
		[this] { fManager->InsertFrames(2); },
		[this] { fManager->DeleteFrame(); },
	};
	for (const Edit& edit : edits) {
		Flag counted;
		watched.onCount = [&counted] { counted.Raise(); };
		QVUndoManager* undo = fDocument->UndoManager();
		ASSERT_TRUE(undo->Lock());
		std::thread editor(edit);
		counted.Wait();
		// The editor has changed the count and is about to record its step.
		Flag reached;
		std::thread reader([this, &reached] {
			fManager->CountEnvelops();
			reached.Raise();
		});
		EXPECT_TRUE(reached.WaitAtMost(std::chrono::seconds(10)))
			<< "the frame edit kept the envelope manager while it waited "
			   "for the undo manager";
		undo->Unlock();
		editor.join();
		reader.join();
		watched.onCount = nullptr;
	}
	EXPECT_EQ(2, UndoSteps());
	fManager->RemoveEnvelop(&watched);
}


// Both threads at once, as the editor has them: frame edits on one, undo and
// redo on the other. Under the thread sanitizer this also checks that the
// manager's state is only touched under its lock.
TEST_F(EnvelopManagerTest, FrameEditsAndUndoOnTwoThreads)
{
	Prepare(6, { 1, 2, 4 });
	QVUndoManager* undo = fDocument->UndoManager();
	std::thread editor([this] {
		for (int i = 0; i < 200; i++) {
			fManager->SetCurrentFrame(1 + i % 3);
			if (i % 2 == 0)
				fManager->InsertFrames(1);
			else
				fManager->DeleteFrame();
		}
	});
	std::thread undoer([undo] {
		for (int i = 0; i < 200; i++) {
			if (i % 3 == 2)
				undo->RedoLast();
			else
				undo->UndoLast();
		}
	});
	editor.join();
	undoer.join();
	EXPECT_GE(fManager->MaxFrame(), 1);
	EXPECT_EQ(fManager->MaxFrame(), fReal->MaxFrame());
}


// An undo group holds the layer tree throughout and holds the notices of its
// thread; meanwhile the animation window may hold its own lock and wait for
// the tree (to show a frame). The group's notices must then wait instead of
// locking the window: they go, in order and each once, when the last hold
// ends. Another thread's notices are not held.
TEST_F(EnvelopManagerTest, HeldNoticesWaitWithoutLockingTheWindow)
{
	Prepare(3, { 1 });
	OpenWindow();

	// The window is busy (it waits for the tree the group holds).
	Flag busy;
	Flag done;
	std::thread window([this, &busy, &done] {
		fWindow->Lock();
		busy.Raise();
		done.Wait();
		fWindow->Unlock();
	});
	busy.Wait();
	Flag notified;
	std::thread group([this, &notified] {
		fManager->HoldNotices();
		fManager->HoldNotices();
		fManager->ObjectTouched(7);
		fManager->ObjectAdded(8);
		fManager->ReleaseNotices();
		fManager->ObjectTouched(7);
		fManager->ObjectRemoved(9);
		notified.Raise();
		fManager->ReleaseNotices();
	});
	EXPECT_TRUE(notified.WaitAtMost(std::chrono::seconds(10)))
		<< "a held notice waited for the animation window's lock";
	done.Raise();
	window.join();
	group.join();
	std::vector<AnimationWindowStandIn::Notice> notices
		= fWindow->TakeNotices();
	ASSERT_EQ(3u, notices.size());
	const uint32 codes[] = { 33, 31, 32 };
	const int32 objects[] = { 7, 8, 9 };
	for (size_t i = 0; i < notices.size(); i++) {
		EXPECT_EQ(codes[i], notices[i].what) << i;
		EXPECT_EQ(objects[i], notices[i].object) << i;
	}

	// While this thread holds, another thread's notice goes at once.
	fManager->HoldNotices();
	fManager->ObjectTouched(1);
	std::thread other([this] { fManager->ObjectTouched(2); });
	other.join();
	notices = fWindow->TakeNotices();
	ASSERT_EQ(1u, notices.size());
	EXPECT_EQ(2, notices[0].object);
	fManager->ReleaseNotices();
	notices = fWindow->TakeNotices();
	ASSERT_EQ(1u, notices.size());
	EXPECT_EQ(1, notices[0].object);
	fManager->ObjectTouched(3);
	EXPECT_EQ(Codes({ 33 }), fWindow->TakeCodes());
}


// Taking envelopes out and putting them back, as moving objects between
// layers does: the list keeps the order of registration (one put back goes
// last), an envelope registered twice stays until taken out twice, and one
// deleted after being taken out is never reached again.
TEST_F(EnvelopManagerTest, EnvelopsTakenOutAndPutBackKeepTheirOrder)
{
	Prepare(1, {});
	QVEnvelopDouble third(2, "Height");
	fManager->AddEnvelop(&third);
	fManager->RemoveEnvelop(fReal);
	EXPECT_FALSE(fManager->HasEnvelop(fReal));
	fManager->AddEnvelop(fReal);
	fManager->AddEnvelop(fSingle);
	fManager->RemoveEnvelop(fSingle);
	EXPECT_TRUE(fManager->HasEnvelop(fSingle));
	ASSERT_EQ(fManager->CountEnvelops(), 3);
	EXPECT_EQ(fManager->EnvelopAt(0), static_cast<QVEnvelop*>(&third));
	EXPECT_EQ(fManager->EnvelopAt(1), static_cast<QVEnvelop*>(fReal));
	EXPECT_EQ(fManager->EnvelopAt(2), static_cast<QVEnvelop*>(fSingle));

	QVEnvelopDouble* gone = new QVEnvelopDouble(3, "Gone");
	fManager->AddEnvelop(gone);
	fManager->RemoveEnvelop(gone);
	delete gone;
	// Walking every envelope reaches only live ones.
	fManager->SetCurrentFrame(1);
	EXPECT_EQ(fManager->CountEnvelops(), 3);
	fManager->RemoveEnvelop(&third);
	EXPECT_EQ(fManager->CountEnvelops(), 2);
}
