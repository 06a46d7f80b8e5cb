// The document with its layer tree: the first layer and the counters,
// names, the window frame of a view, opening and closing views with their
// questions, the canvas frame's undo step and the routing of notices.
#include <gtest/gtest.h>

#include <cstring>

#include "DocumentFixture.h"
#include "QVLayerDocument.h"
#include "Message.h"
#include "QVScreen.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

using namespace document_test;

namespace {

// Exercises a layer document through its public calls. The fixture stands in for its surroundings:
// fScript supplies the answers to the questions a document asks, while fDispatcher records posted
// messages and what reaches the layers, objects and inspector panels. Each test builds its own
// document on the stack over a white canvas, acts on it, then reads the records and the document's
// state. The records add up within a test, so a count covers everything since the fixture was set
// up or a record was last emptied.
qv_color
White()
{
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	return white;
}


TEST_F(DocumentTest, NewDocumentHasLayerOneAndCountsOn)
{
	// The first layer has used up 1 in the layer and unique counters, so both give 2 next. No
	// object exists yet, so the object counter still gives 1.
	QVLayerDocument document(nullptr, QVRect<int32>(0, 0, 99, 49), White());
	QVViewerLayer* root = document.ViewerLayer();
	ASSERT_EQ(root->CountChildren(), 1);
	QVUserLayer* layer = dynamic_cast<QVUserLayer*>(root->ChildAt(0));
	ASSERT_NE(layer, nullptr);
	EXPECT_STREQ(layer->Name(), "Layer 1");
	EXPECT_EQ(layer->ID(), 1);
	EXPECT_EQ(document.GetLayerID(), 2u);
	EXPECT_EQ(document.GetUniqueID(), 2u);
	EXPECT_EQ(document.GetObjectID(), 1u);
	EXPECT_FALSE(document.IsModified());

	// Unnamed documents count on from every document made before.
	char expected[64];
	// The expected name is built from the document's own CreateID, because a fixed number would
	// depend on how many documents earlier tests had made.
	snprintf(expected, sizeof(expected), "Untitled %d",
		int(document.CreateID()));
	EXPECT_STREQ(document.Name(), expected);
	QVLayerDocument second(nullptr, QVRect<int32>(0, 0, 9, 9), White());
	EXPECT_EQ(second.CreateID(), document.CreateID() + 1);
	EXPECT_EQ(document.Path(), nullptr);
	document.SetPath("/tmp/x.vx");
	EXPECT_STREQ(document.Path(), "/tmp/x.vx");
	// Null clears the path, so Path() returns null again as it does for a new document.
	document.SetPath(nullptr);
	EXPECT_EQ(document.Path(), nullptr);
}


TEST_F(DocumentTest, SmallCanvasGetsACentredMinimumWindow)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	QVDocumentWindow* window = document.ViewerAt(0);
	ASSERT_NE(window, nullptr);
	EXPECT_TRUE(window->IsShown());
	QVScreen screen;
	QVRect<int32> s = screen.Frame();
	// Rectangles include their right and bottom edges, so a difference of 479 by 129 is a window
	// of 480 by 130 pixels. On a screen of 0 to 1919 by 0 to 1079, x is (1919 - 479) / 2 = 720 and
	// y is (1079 - 129) / 2 = 475.
	int32 x = ((s.right - s.left) - 479) / 2;
	int32 y = ((s.bottom - s.top) - 129) / 2;
	EXPECT_EQ(window->Frame(), QVRect<int32>(x, y, x + 479, y + 129));
	EXPECT_EQ(fDispatcher.posted.Count('wMen'), 1);
}


TEST_F(DocumentTest, NinthViewIsRefusedAndOneOfTwoClosesWithoutAsking)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	// The constructor has already opened one view, so seven more make eight and the next call must
	// fail.
	for (int32 i = 1; i < 8; i++)
		ASSERT_TRUE(document.CreateViewer(true));
	EXPECT_FALSE(document.CreateViewer(true));
	EXPECT_EQ(document.CountViewers(), 8);
	EXPECT_EQ(document.ViewerAt(8), nullptr);
	EXPECT_EQ(document.ViewerAt(-1), nullptr);

	bool cancelled = false;
	// Going down from the highest index means closing a view never shifts one still to be closed.
	// The loop stops at 1 because closing the last view asks a question.
	for (int32 i = 7; i >= 1; i--)
		EXPECT_TRUE(document.DeleteViewer(document.ViewerAt(i), cancelled));
	EXPECT_FALSE(cancelled);
	EXPECT_TRUE(fScript.Shown().empty());
	EXPECT_EQ(RecordingWindow::sLive, 1);
	// The document stays usable: its lock is free.
	EXPECT_TRUE(document.CreateViewer(false));
}


TEST_F(DocumentTest, LastViewAsksBeforeClosing)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	RecordingWindow* window
		= static_cast<RecordingWindow*>(document.ViewerAt(0));

	// The number is the scripted answer, and its meaning depends on the question: here 0 cancels
	// and 1 closes, while in the save question below 0 drops the changes and 1 cancels.
	fScript.Expect("This is the last view. Close document?", 0);
	bool cancelled = false;
	EXPECT_FALSE(document.DeleteViewer(window, cancelled));
	EXPECT_TRUE(cancelled);
	ASSERT_EQ(window->prepared.size(), 2u);
	EXPECT_FALSE(window->prepared[1]);
	EXPECT_EQ(document.ViewerAt(0), window);

	fScript.Expect("This is the last view. Close document?", 1);
	cancelled = false;
	// DeleteViewer returns false for the last view even when the user agrees, so only the
	// cancelled flag tells the two cases apart. The closing itself is left to the posted 'vxDd'
	// message, which is why the document and window can still be used below.
	EXPECT_FALSE(document.DeleteViewer(window, cancelled));
	EXPECT_FALSE(cancelled);
	ASSERT_EQ(fDispatcher.posted.Count('vxDd'), 1);

	// A modified document asks whether to save; "Don't Save" drops it.
	document.SetModified(true);
	fScript.Expect("Save changes to the document?", 0);
	EXPECT_FALSE(document.DeleteViewer(window, cancelled));
	EXPECT_FALSE(document.IsModified());
	EXPECT_EQ(fDispatcher.posted.Count('vxDd'), 2);
	void* pointer = nullptr;
	ASSERT_TRUE(fDispatcher.posted.messages.back().FindPointer("document",
		&pointer));
	EXPECT_EQ(pointer, &document);

	document.SetModified(true);
	fScript.Expect("Save changes to the document?", 1);
	cancelled = false;
	// Cancelling must leave the modified flag set, or a later close would no longer offer to save.
	EXPECT_FALSE(document.DeleteViewer(window, cancelled));
	EXPECT_TRUE(cancelled);
	EXPECT_TRUE(document.IsModified());
}


TEST_F(DocumentTest, CropFrameIsOneUndoableStep)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	QVRect<int32> cropped(10, 10, 29, 19);
	// The second argument picks the undo step: 0 records none, 1 a crop and 2 a canvas resize.
	// This call therefore sets the frame that undoing the crop must bring back, not the one the
	// document was built with.
	document.SetFrame(QVRect<int32>(0, 0, 9, 9), 0);
	EXPECT_EQ(document.UndoManager()->UndoStackSize(), 0);
	document.SetFrame(cropped, 1);
	EXPECT_EQ(document.Frame(), cropped);
	EXPECT_TRUE(document.IsModified());
	ASSERT_EQ(document.UndoManager()->UndoStackSize(), 1);
	EXPECT_STREQ(document.UndoManager()->UndoNameAt(0), "Undo Crop to Selection");
	EXPECT_GE(fDispatcher.layers.record.Count('lUaT'), 2);

	document.UndoManager()->UndoLast();
	EXPECT_EQ(document.Frame(), QVRect<int32>(0, 0, 9, 9));
	document.UndoManager()->RedoLast();
	EXPECT_EQ(document.Frame(), cropped);

	document.SetFrame(QVRect<int32>(0, 0, 199, 99), 2);
	// New steps go to the end of the stack, so the crop stays at 0 and the resize is at 1.
	EXPECT_STREQ(document.UndoManager()->UndoNameAt(1), "Undo Resize Canvas");
}


TEST_F(DocumentTest, NoticesReachTheirPanels)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	// Emptied here so that notices sent while the document was built don't count below.
	fDispatcher.layers.record = Record();
	fDispatcher.objects.record = Record();
	fDispatcher.inspector.record = Record();

	struct Route {
		uint32 what;
		RecordingPanel* panel;
	};
	const Route routes[] = {
		{'lBLT', &fDispatcher.layers}, {'lREN', &fDispatcher.layers},
		{'lUaT', &fDispatcher.layers}, {'lULK', &fDispatcher.layers},
		{'oADD', &fDispatcher.objects}, {'oREM', &fDispatcher.objects},
		{'oULC', &fDispatcher.objects},
	};
	for (const Route& route : routes) {
		QVMessage message(route.what);
		document.MessageReceived(nullptr, &message);
		EXPECT_EQ(route.panel->record.Count(route.what), 1) << route.what;
	}

	QVMessage options('oOPA');
	document.MessageReceived(nullptr, &options);
	EXPECT_EQ(fDispatcher.inspector.record.Count('oOPA'), 1);
	EXPECT_EQ(fDispatcher.objects.record.Count('oOPA'), 1);

	// 'oMDI' reaches the inspector as code 3 with every pointer; the Objects
	// panel only hears of a selected object.
	QVMessage modes('oMDI');
	modes.AddPointer("QVObjectLayer", nullptr);
	document.MessageReceived(nullptr, &modes);
	ASSERT_EQ(fDispatcher.inspector.record.Count(3), 1);
	// HasPointer asks only whether the key is there, so the null pointer must be passed on too,
	// not dropped.
	EXPECT_TRUE(fDispatcher.inspector.record.messages.back().HasPointer(
		"QVObjectLayer"));
	EXPECT_EQ(fDispatcher.objects.record.Count('oMDI'), 0);

	QVMessage font('fTHK');
	font.AddFloat("FontSize1", 12.0f);
	font.AddFloat("FontSize2", 24.0f);
	document.MessageReceived(nullptr, &font);
	// The notice arrives under a different code, 'fthk' instead of 'fTHK', with its sizes carried
	// over.
	ASSERT_EQ(fDispatcher.inspector.record.Count('fthk'), 1);
	float size = 0;
	EXPECT_TRUE(fDispatcher.inspector.record.messages.back().FindFloat(
		"FontSize2", &size));
	EXPECT_EQ(size, 24.0f);

	QVMessage position('oPOS');
	document.MessageReceived(nullptr, &position);
	ASSERT_EQ(fDispatcher.objects.record.Count('oPOS'), 1);
	// Starts as a non-null address, so finding null afterwards proves that the document added the
	// key itself and that FindPointer wrote to it.
	void* pointer = &document;
	EXPECT_TRUE(fDispatcher.objects.record.messages.back().FindPointer(
		"QVObjectLayer", &pointer));
	EXPECT_EQ(pointer, nullptr);

	// Without a dispatcher nothing is delivered and nothing breaks.
	qv_dispatcher = nullptr;
	document.MessageReceived(nullptr, &options);
	// The dispatcher is a global, so it is put back before the document is destroyed. The count
	// below is still the 1 from the first 'oOPA'.
	qv_dispatcher = &fDispatcher;
	EXPECT_EQ(fDispatcher.inspector.record.Count('oOPA'), 1);
}


TEST_F(DocumentTest, CommandsReachOnlyLayersOfTheTree)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 99, 49), White());
	QVLayer* layer = document.ViewerLayer()->ChildAt(0);
	// Sending a bare code reaches the layer without marking the document modified; sending a
	// message object with the same code does mark it.
	EXPECT_TRUE(document.SendMessage(layer, 'sOPT'));
	EXPECT_FALSE(document.IsModified());
	QVMessage options('sOPT');
	EXPECT_TRUE(document.SendMessage(layer, &options));
	EXPECT_TRUE(document.IsModified());

	document.SetModified(false);
	QVUserLayer stranger(99, "Outside");
	// A layer outside the tree is refused before the modified flag is touched.
	EXPECT_FALSE(document.SendMessage(&stranger, &options));
	EXPECT_FALSE(document.IsModified());
	EXPECT_EQ(document.CountObjects(), 0);
}

} // namespace

namespace {

// New page settings replace the old ones, which go (the leak checker
// watches).
TEST_F(DocumentTest, PageSettingsReplaceTheOldOnes)
{
	QVLayerDocument document("Doc", QVRect<int32>(0, 0, 9, 9), White());
	EXPECT_EQ(document.GetPageMsg(), nullptr);
	BMessage* first = new BMessage('pset');
	document.SetPagePage(first);
	// Setting the same message again must not free it, or the document would be left holding a
	// deleted pointer.
	document.SetPagePage(first);
	EXPECT_EQ(document.GetPageMsg(), first);
	BMessage* second = new BMessage('pset');
	second->AddInt32("orientation", 1);
	// The document owns what it is given, so the test deletes neither message and must not use the
	// first one after this call.
	document.SetPagePage(second);
	EXPECT_EQ(document.GetPageMsg(), second);
}

} // namespace
