// The Animation menu's fold items used on a running document as a person
// uses them: with an object selected, Minimize All Objects folds every
// object's row of the Animation window's time line and Expand Selected
// Objects unfolds the selected object's row alone.
#include "EditorJourney.h"

#include <map>

#include "QVKeyListItem.h"
#include "QVListView.h"
#include "QVTimingWindow.h"


class TimeLineFoldJourneyTest : public EditorJourney {
protected:
	// Each object's row of the time line, by the object's identifier: its
	// name, and whether it is folded.
	struct ObjectRow {
		std::string name;
		bool folded = false;
	};

	std::map<uint32, ObjectRow> ObjectRows(QVTimingWindow* animation)
	{
		return fJourney->Read(animation, [&] {
			std::map<uint32, ObjectRow> rows;
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			QVLayer* walk = root;
			while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", root))
					!= nullptr) {
				int32 index = -1;
				QVKeyListItem* row = nullptr;
				if (animation->Exist(uint32(walk->ID()), nullptr, index, &row))
					rows[uint32(walk->ID())] = {row->Name1(), row->Collapsed()};
			}
			return rows;
		});
	}

	std::map<uint32, std::string> ObjectNames(BWindow* window)
	{
		return fJourney->Read(window, [&] {
			std::map<uint32, std::string> names;
			QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
			QVLayer* walk = root;
			while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", root))
					!= nullptr) {
				char name[128] = "";
				static_cast<QVObjectLayer*>(walk)->GetFullName(name,
					sizeof(name));
				names[uint32(walk->ID())] = name;
			}
			return names;
		});
	}
};


// The sample document's middle layer holds an image made by Object >
// Flatten: it has a row of its own, not its layer's.
TEST_F(TimeLineFoldJourneyTest, ExpandSelectedObjectsUnfoldsTheSelectedObjectOnly)
{
	Journey& user = *fJourney;
	BWindow* window = SampleDocument();
	ASSERT_NE(nullptr, window);
	QVTimingWindow* animation = ShownAnimation(window);
	ASSERT_NE(nullptr, animation);

	// The middle layer's rectangle.
	SelectIn(window, kRectangle);
	auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
	const uint32 selected = user.Read(window, [&] {
		QVObjectLayer* object = editor->EventManager()->FirstSelectedObject();
		return object != nullptr ? uint32(object->ID()) : 0;
	});
	ASSERT_NE(0u, selected);

	ASSERT_TRUE(user.ChooseMenu(window, {"Animation", "Expand All Layers"}));
	ASSERT_TRUE(user.ChooseMenu(window, {"Animation", "Minimize All Objects"}));
	const std::map<uint32, std::string> names = ObjectNames(window);
	ASSERT_EQ(5u, names.size());
	std::map<uint32, ObjectRow> rows = ObjectRows(animation);
	ASSERT_EQ(names.size(), rows.size());
	for (const auto& [object, row] : rows) {
		EXPECT_EQ(names.at(object), row.name) << "object " << object;
		EXPECT_TRUE(row.folded) << names.at(object);
	}

	ASSERT_TRUE(user.ChooseMenu(window,
		{"Animation", "Expand Selected Objects"}));
	rows = ObjectRows(animation);
	for (const auto& [object, row] : rows)
		EXPECT_EQ(object != selected, row.folded) << names.at(object);
}
