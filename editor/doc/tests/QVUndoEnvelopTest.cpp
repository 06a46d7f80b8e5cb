// The animation's undo steps: a key moved, a key deleted, the frame count
// changed, a value change that made a key and the frame edits, each undone
// and redone, with
// the notices they post to the animation window; the steps free the keys they
// hold, which the sanitizers check.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AnimationWindowStandIn.h"
#include "KeyFrameList.h"
#include "QVDocument.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVUndoEnvelop.h"

namespace {

typedef std::vector<uint32> Codes;


class UndoEnvelopTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		fDocument = new QVDocument();
		fManager = fDocument->EnvelopManager();
		fManager->SetMaxFrame(10, false);
		fEnvelop = new QVEnvelopDouble(1, "Width");
		for (int32 frame : { 1, 5, 9 })
			fEnvelop->SetValue(frame * 10.0, frame);
		fManager->AddEnvelop(fEnvelop);
		fWindow = new AnimationWindowStandIn();
	}

	void TearDown() override
	{
		AnimationWindowStandIn::Close(fWindow);
		// The document's steps go before the envelope they name.
		delete fDocument;
		delete fEnvelop;
		PlatformTest::TearDown();
	}

	QVUndoManager* Undo() { return fDocument->UndoManager(); }

	QVDocument* fDocument = nullptr;
	QVEnvelopManager* fManager = nullptr;
	QVEnvelopDouble* fEnvelop = nullptr;
	AnimationWindowStandIn* fWindow = nullptr;
};

}	// namespace


TEST_F(UndoEnvelopTest, KeyMove)
{
	// The animation window drags the key from 5 onto 7.
	QVKeyFrame* key = fEnvelop->RemoveKeyFrame(5);
	key->SetFrameNumber(7);
	fEnvelop->AddKeyFrame(key, true);
	new QVUndoMoveKeyFrame(fEnvelop, key, 5, 7);
	ASSERT_EQ(1, Undo()->UndoStackSize());
	EXPECT_STREQ("Keyframe moved", Undo()->UndoNameAt(0));
	fWindow->TakeCodes();

	Undo()->UndoLast();
	EXPECT_EQ(Frames({ 1, 5, 9 }), KeyFrames(*fEnvelop));
	EXPECT_EQ(50.0, fEnvelop->Value(5));
	// The envelope tells the manager of the key put back (a direct 33),
	// then the step's own notice is posted.
	EXPECT_EQ(Codes({ 33, 33 }), fWindow->TakeCodes());
	Undo()->RedoLast();
	EXPECT_EQ(Frames({ 1, 7, 9 }), KeyFrames(*fEnvelop));
	EXPECT_EQ(50.0, fEnvelop->Value(7));
	EXPECT_EQ(Codes({ 33, 33 }), fWindow->TakeCodes());

	// The key in the envelope goes while the step lives: undo finds none.
	delete fEnvelop->RemoveKeyFrame(7);
	Undo()->UndoLast();
	EXPECT_EQ(Frames({ 1, 9 }), KeyFrames(*fEnvelop));
}


TEST_F(UndoEnvelopTest, KeyDeletion)
{
	QVKeyFrame* key = fEnvelop->RemoveKeyFrame(5);
	new QVUndoDeleteKeyFrame(fEnvelop, key);
	EXPECT_STREQ("Keyframe deleted", Undo()->UndoNameAt(0));
	fWindow->TakeCodes();

	for (int32 round = 0; round < 2; round++) {
		Undo()->UndoLast();
		EXPECT_EQ(Frames({ 1, 5, 9 }), KeyFrames(*fEnvelop));
		EXPECT_EQ(50.0, fEnvelop->Value(5));
		EXPECT_EQ(Codes({ 33, 33, 36 }), fWindow->TakeCodes());
		Undo()->RedoLast();
		EXPECT_EQ(Frames({ 1, 9 }), KeyFrames(*fEnvelop));
		EXPECT_EQ(Codes({ 33, 36 }), fWindow->TakeCodes());
	}
	// Undone, then purged: the envelope keeps its copy, the step frees its
	// own key.
	Undo()->UndoLast();
	Undo()->Purge();
	EXPECT_EQ(Frames({ 1, 5, 9 }), KeyFrames(*fEnvelop));
}


TEST_F(UndoEnvelopTest, FrameCountChange)
{
	fManager->SetFrameDuration(8, 30.0f);
	fManager->SetMaxFrame(5, true);
	ASSERT_EQ(1, Undo()->UndoStackSize());
	EXPECT_STREQ("Animation maxframe modified", Undo()->UndoNameAt(0));
	fWindow->TakeCodes();

	Undo()->UndoLast();
	EXPECT_EQ(10, fManager->MaxFrame());
	for (int32 frame = 6; frame <= 10; frame++) {
		EXPECT_EQ(5.0f, fManager->FrameDuration(frame)) << frame;
		EXPECT_TRUE(fManager->FrameUsable(frame)) << frame;
	}
	// No further step: the redo history is still there.
	EXPECT_EQ(0, Undo()->UndoStackSize());
	EXPECT_EQ(1, Undo()->RedoStackSize());
	EXPECT_EQ(Codes({ 11, 33 }), fWindow->TakeCodes());

	Undo()->RedoLast();
	EXPECT_EQ(5, fManager->MaxFrame());
	EXPECT_EQ(1, Undo()->UndoStackSize());
	EXPECT_EQ(Codes({ 11, 33 }), fWindow->TakeCodes());
}


TEST_F(UndoEnvelopTest, ValueChangeThatMadeAKey)
{
	fManager->SetCurrentFrame(3);
	fEnvelop->BeginModification();
	fEnvelop->SetValue(99.0);
	QVUndoEnvelopModification* step = fEnvelop->EndModification();
	ASSERT_NE(nullptr, step);
	step->SetName("Width changed");
	fDocument->AddUndoItem(step, true);
	EXPECT_STREQ("Width changed", Undo()->UndoNameAt(0));
	fWindow->TakeCodes();

	for (int32 round = 0; round < 2; round++) {
		Undo()->UndoLast();
		EXPECT_EQ(Frames({ 1, 5, 9 }), KeyFrames(*fEnvelop));
		EXPECT_EQ(Codes({ 33, 36 }), fWindow->TakeCodes());
		Undo()->RedoLast();
		EXPECT_EQ(Frames({ 1, 3, 5, 9 }), KeyFrames(*fEnvelop));
		EXPECT_EQ(99.0, fEnvelop->Value(3));
		EXPECT_EQ(Codes({ 33, 33, 36 }), fWindow->TakeCodes());
	}
}


TEST_F(UndoEnvelopTest, ValueChangeOfAnExistingKey)
{
	fManager->SetCurrentFrame(5);
	fEnvelop->BeginModification();
	fEnvelop->SetValue(7.0);
	fDocument->AddUndoItem(fEnvelop->EndModification(), true);

	Undo()->UndoLast();
	EXPECT_EQ(50.0, fEnvelop->Value(5));
	Undo()->RedoLast();
	EXPECT_EQ(7.0, fEnvelop->Value(5));
	Undo()->UndoLast();
	EXPECT_EQ(50.0, fEnvelop->Value(5));
}


TEST_F(UndoEnvelopTest, StepsWithoutTheirPartsDoNothing)
{
	fWindow->TakeCodes();
	QVUndoMoveKeyFrame move(nullptr, nullptr, 1, 2);
	QVEnvelopDouble loose(2, nullptr);
	QVUndoDeleteKeyFrame deleted(&loose, nullptr);
	QVUndoChangeMaxFrame count(nullptr, 3, 4);
	QVUndoEnvelopModification modification;
	// None found a document to register with.
	EXPECT_EQ(nullptr, move.GetUndoManager());
	EXPECT_EQ(nullptr, deleted.GetUndoManager());
	EXPECT_EQ(nullptr, count.GetUndoManager());
	for (QVUndoItem* item : std::vector<QVUndoItem*>({ &move, &deleted,
			&count, &modification })) {
		item->Undo();
		item->Redo();
	}
	EXPECT_EQ(Frames({ 1, 5, 9 }), KeyFrames(*fEnvelop));
	EXPECT_EQ(Codes(), fWindow->TakeCodes());
	EXPECT_EQ(0, Undo()->UndoStackSize());
}


// Each frame edit of the Animation menu is one step: undone, every key, the
// frame count, the current frame and each frame's duration are as before;
// redone, as the edit left them. A second envelope, with a key where the
// first has none, shows that every envelope's keys come back.
TEST_F(UndoEnvelopTest, FrameEditsAreOneStepEach)
{
	QVEnvelopDouble other(2, "Height");
	for (int32 frame : { 2, 5, 10 })
		other.SetValue(frame * 1.0, frame);
	fManager->AddEnvelop(&other);
	fManager->SetFrameDuration(6, 12.0f);
	auto state = [&] {
		QVMessage archive(uint32(0));
		fManager->Archive(&archive);
		fEnvelop->Archive(&archive);
		other.Archive(&archive);
		std::vector<uint8_t> bytes(size_t(archive.FlattenedSize()));
		int32 size = int32(bytes.size());
		archive.Flatten(bytes.data(), &size);
		return bytes;
	};
	// Each edit with the frame it starts from and the frame copied first.
	const struct {
		const char* name;
		int32 copied;
		int32 current;
		std::function<void()> edit;
	} kEdits[] = {
		// The last frame: deleting it moves the current frame back.
		{"Delete Frame", 0, 10, [&] { fManager->DeleteFrame(); }},
		{"Insert Frame", 0, 5, [&] { fManager->InsertFrames(1); }},
		{"Add Keys To Frame", 0, 3, [&] { fManager->AddKeyToFrame(); }},
		{"Delete Keys From Frame", 0, 5,
			[&] { fManager->DeleteKeyFromFrame(); }},
		{"Paste Frame", 2, 5, [&] { fManager->PasteFrame(); }},
		{"Replace Frame", 2, 9, [&] { fManager->ReplaceFrame(); }},
	};
	for (const auto& edit : kEdits) {
		SCOPED_TRACE(edit.name);
		if (edit.copied > 0) {
			fManager->SetCurrentFrame(edit.copied);
			fManager->CopyFrame();
		}
		fManager->SetCurrentFrame(edit.current);
		const std::vector<uint8_t> before = state();
		const int32 steps = Undo()->UndoStackSize();
		edit.edit();
		const std::vector<uint8_t> after = state();
		ASSERT_NE(before, after) << "the edit changes nothing";
		ASSERT_EQ(steps + 1, Undo()->UndoStackSize());
		EXPECT_STREQ(edit.name, Undo()->UndoNameAt(steps));
		Undo()->UndoLast();
		EXPECT_EQ(before, state()) << "undone";
		Undo()->RedoLast();
		EXPECT_EQ(after, state()) << "redone";
		Undo()->UndoLast();
		EXPECT_EQ(before, state()) << "undone again";
	}
	// An edit that changes nothing records nothing: one frame has no
	// frame to delete.
	fManager->SetMaxFrame(1, false);
	const int32 steps = Undo()->UndoStackSize();
	fManager->DeleteFrame();
	EXPECT_EQ(steps, Undo()->UndoStackSize());
	// The document's steps go before the envelope they name.
	Undo()->Purge();
	fManager->RemoveEnvelop(&other);
}
