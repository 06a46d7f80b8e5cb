// The animation's undo steps: a key moved, a key deleted, the frame count
// changed and a value change that made a key, each undone and redone, with
// the notices they post to the animation window; the steps free the keys they
// hold, which the sanitizers check.
#include <gtest/gtest.h>

#include <vector>

#include "AnimationWindowStandIn.h"
#include "KeyFrameList.h"
#include "QVDocument.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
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
	fManager->SetCurrentFrame(7);
	fManager->DeleteKeyFromFrame();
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
