// Editing objects as a person does: copy, cut and paste from the keys and
// the Edit menu, within a document and between two, each seen on the
// screen as well as in the document.
#include "EditorJourney.h"

#include <vector>

#include "PixelProbe.h"
#include "QVDocumentView.h"
#include "QVViewerLayer.h"


class EditJourneyTest : public EditorJourney {
protected:
	// How many pixels of the window the screen shows differently from
	// `before`, which then becomes what it shows now.
	int32 ChangedOnScreen(BWindow* window, std::unique_ptr<BBitmap>& before)
	{
		std::unique_ptr<BBitmap> now = fJourney->Shown(window);
		const int32 changed = before != nullptr && now != nullptr
			? PixelProbe::CountDifferences(before.get(), now.get()) : -1;
		before = std::move(now);
		return changed;
	}
};


TEST_F(EditJourneyTest, CopyAndPasteFromTheKeysAndTheEditMenu)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.4));
	ASSERT_EQ(1, Objects());
	std::unique_ptr<BBitmap> shown = user.Shown(window);

	ASSERT_TRUE(user.Press('c', Journey::kCtrl));
	ASSERT_TRUE(user.Press('v', Journey::kCtrl));
	EXPECT_EQ(2, Objects());
	EXPECT_GT(ChangedOnScreen(window, shown), 0) << "the pasted copy is not drawn";
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Copy"}));
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste"}));
	EXPECT_EQ(3, Objects());
	EXPECT_GT(ChangedOnScreen(window, shown), 0) << "the pasted copy is not drawn";
	// The pasted copy is selected: cut takes it away, paste brings it back.
	ASSERT_TRUE(user.Press('x', Journey::kCtrl));
	EXPECT_EQ(2, Objects());
	EXPECT_GT(ChangedOnScreen(window, shown), 0) << "the cut object is still drawn";
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Paste In place"}));
	EXPECT_EQ(3, Objects());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(2, Objects());
}


TEST_F(EditJourneyTest, PasteIntoAnotherDocument)
{
	Journey& user = *fJourney;
	BWindow* first = nullptr;
	BView* canvas = Canvas(&first);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.4));
	ASSERT_TRUE(user.Press('c', Journey::kCtrl));

	BWindow* second = AnotherDocument(2);
	ASSERT_NE(nullptr, second);
	ASSERT_EQ(0, Objects(1));
	std::unique_ptr<BBitmap> shown = user.Shown(second);
	ASSERT_TRUE(user.ChooseMenu(second, {"Edit", "Paste"}));
	EXPECT_EQ(1, Objects(1));
	EXPECT_EQ(1, Objects(0));
	EXPECT_GT(ChangedOnScreen(second, shown), 0) << "the pasted copy is not drawn";
}


// Object > Duplicate puts the copy beside the original, not on it.
TEST_F(EditJourneyTest, DuplicateShowsTheCopyBesideTheOriginal)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.4));
	std::unique_ptr<BBitmap> shown = user.Shown(window);
	ASSERT_TRUE(user.ChooseMenu(window, {"Object", "Duplicate"}));
	ASSERT_EQ(2, Objects());
	std::vector<QVRect<double>> boxes = fJourney->Read(window, [&] {
		std::vector<QVRect<double>> found;
		QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
		QVLayer* walk = root;
		while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", root))
				!= nullptr) {
			found.push_back(static_cast<QVObjectLayer*>(walk)->BoundingBox());
		}
		return found;
	});
	ASSERT_EQ(2u, boxes.size());
	EXPECT_NE(boxes[0].left, boxes[1].left);
	EXPECT_NE(boxes[0].top, boxes[1].top);
	EXPECT_GT(ChangedOnScreen(window, shown), 0) << "the copy is not seen";
}


// Object > Duplicate of a rectangle at the canvas's bottom right corner
// puts the copy up and left of it, on the canvas, where down and right
// would take it over the edge.
TEST_F(EditJourneyTest, DuplicateAtTheCanvasEdgeStaysOnTheCanvas)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	QVRect<int32> page;
	auto boxes = [&] {
		return fJourney->Read(window, [&] {
			std::vector<QVRect<double>> found;
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			page = DocumentAt(0)->CanvasFrame();
			QVLayer* walk = root;
			while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", root))
					!= nullptr) {
				found.push_back(static_cast<QVObjectLayer*>(walk)->BoundingBox());
			}
			return found;
		});
	};
	// A few pixels from the canvas's corner, where the view shows it.
	auto* view = dynamic_cast<QVDocumentView*>(canvas);
	ASSERT_NE(nullptr, view);
	ASSERT_TRUE(boxes().empty());
	const QVPoint<double> corner = fJourney->Read(window, [&] {
		return view->BitmapToView(QVPoint<double>(page.right, page.bottom));
	});
	ASSERT_TRUE(fJourney->Drag(canvas, BPoint(corner.x - 40, corner.y - 25),
		BPoint(corner.x - 4, corner.y - 4)));
	std::vector<QVRect<double>> before = boxes();
	ASSERT_EQ(1u, before.size());
	ASSERT_GT(before[0].right + 20, page.right) << "not at the canvas's edge";
	ASSERT_GT(before[0].bottom + 20, page.bottom) << "not at the canvas's edge";

	ASSERT_TRUE(user.ChooseMenu(window, {"Object", "Duplicate"}));
	std::vector<QVRect<double>> after = boxes();
	ASSERT_EQ(2u, after.size());
	EXPECT_DOUBLE_EQ(before[0].left - 20, after[1].left);
	EXPECT_DOUBLE_EQ(before[0].top - 20, after[1].top);
	EXPECT_LE(after[1].right, page.right);
	EXPECT_LE(after[1].bottom, page.bottom);
}
