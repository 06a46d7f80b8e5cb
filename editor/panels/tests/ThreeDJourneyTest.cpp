// A 3D object edited in place as a person edits it: dropped on the canvas
// from the file manager, a double click with the selection tool edits it
// in place and a drag turns it; the keys the menus own (Ctrl+Shift+R, the
// bitmap crop's; Ctrl+Z, Undo's) then do what their menu items do, not
// what the object does with R (set its turn back), and the turn is one step
// of Undo.
#include "EditorJourney.h"

#include "Entry.h"
#include "EventInjector.h"
#include "Path.h"
#include "QV3DLayer.h"
#include "QVDocumentView.h"


class ThreeDJourneyTest : public EditorJourney {
protected:
	// The document's 3D object, null while there is none.
	QV3DLayer* Object(BWindow* window)
	{
		return fJourney->Read(window, [&]() -> QV3DLayer* {
			QVLayer* layer = DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
			for (int32 i = 0; layer != nullptr && i < layer->CountChildren(); i++) {
				if (auto* object = dynamic_cast<QV3DLayer*>(layer->ChildAt(i)))
					return object;
			}
			return nullptr;
		});
	}
};


TEST_F(ThreeDJourneyTest, ADoubleClickEditsTheObjectInPlaceAndMenuKeysStillWork)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	const BRect bounds = user.Read(window, [&] { return canvas->Bounds(); });
	const BPoint middle(bounds.Width() / 2, bounds.Height() / 2);

	BMessage drop(B_SIMPLE_DATA);
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path(SWEEP_TEST_DATA "/cube.lwo", &ref));
	drop.AddRef("refs", &ref);
	EventInjector injector(window);
	ASSERT_EQ(B_OK, injector.Drop(drop,
		user.Read(window, [&] { return canvas->ConvertToParent(middle); })));
	ASSERT_TRUE(user.WaitFor([&] { return Object(window) != nullptr; },
		"the dropped object"));
	QV3DLayer* object = Object(window);
	auto mode = [&] {
		return user.Read(window, [&] { return int32(object->ObjectMode(-1)); });
	};
	auto turn = [&] {
		return user.Read(window, [&] {
			return std::vector<float>{object->RotationX(), object->RotationY(),
				object->RotationZ()};
		});
	};

	// A double click on the object, not selected, edits it in place.
	ASSERT_TRUE(ChooseTool(QV_TOOL_VECTOR_SELECTION));
	ASSERT_TRUE(user.ChooseMenu(window, {"Selection", "Deselect Objects"}));
	ASSERT_EQ(1, mode());
	auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
	const BPoint centre = user.Read(window, [&] {
		const QVRect<double> box = object->BoundingBox();
		const QVPoint<double> at = editor->DocumentView()->BitmapToView(
			QVPoint<double>((box.left + box.right) / 2,
				(box.top + box.bottom) / 2));
		return BPoint(at.x, at.y);
	});
	ASSERT_TRUE(user.DoubleClick(canvas, centre));
	ASSERT_EQ(32, mode()) << "the double click did not edit the object in place";
	const std::vector<uint8_t> unturned = TreeArchive(window);
	ASSERT_TRUE(user.Drag(canvas, centre, centre + BPoint(30, 10)));
	ASSERT_EQ(32, mode());
	const std::vector<float> turned = turn();
	ASSERT_NE(std::vector<float>(3, 0.0f), turned) << "the drag did not turn it";

	// Ctrl+Shift+R is the bitmap crop's: the turn stays.
	ASSERT_TRUE(user.Press('r', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(turned, turn());
	EXPECT_EQ(32, mode());

	// Ctrl+Z is Undo's: the turn, the newest step, is undone, and
	// Ctrl+Shift+Z turns the object again.
	const std::vector<uint8_t> turnedArchive = TreeArchive(window);
	ASSERT_EQ("Undo Turn", NewestStep(window, "Undo"));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(std::vector<float>(3, 0.0f), turn()) << "Ctrl+Z left the turn";
	EXPECT_TRUE(TreeArchive(window) == unturned)
		<< "Ctrl+Z gives another document than before the turn";
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(turned, turn()) << "Ctrl+Shift+Z does not turn it again";
	EXPECT_TRUE(TreeArchive(window) == turnedArchive)
		<< "Ctrl+Shift+Z gives another document than the turn left";
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));

	// Then the drop is undone, and Ctrl+Shift+Z brings the object back.
	ASSERT_EQ("Undo cube.lwo", NewestStep(window, "Undo"));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(nullptr, Object(window));
	EXPECT_EQ(0, Objects());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
	EXPECT_NE(nullptr, Object(window));
}
