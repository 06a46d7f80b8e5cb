// The Objects panel used on a running document as a person uses it: its
// Options menu's Duplicate puts a copy of the selected object right above
// it, where Object > Duplicate puts one, and Ctrl+Z takes the copy away;
// its Flatten makes an image with an identifier of its own; its Effects
// open an effect's panel for the selected row's object.
#include "EditorJourney.h"

#include <set>

#include "PopUpMenu.h"
#include "QVEffectPanel.h"
#include "QVObjectList.h"
#include "QVObjectPanel.h"
#include "QVPanelButtons.h"


class ObjectPanelJourneyTest : public EditorJourney {
protected:
	// Waits for the pop-up menu to open and clicks its item of that label.
	::testing::AssertionResult ChoosePopUp(BMenu* menu, const std::string& label)
	{
		Journey& user = *fJourney;
		::testing::AssertionResult opened = user.WaitFor(
			[&] { return menu->Window() != nullptr; }, "the pop-up menu open");
		if (!opened)
			return opened;
		BWindow* shown = menu->Window();
		BPoint at;
		const bool found = user.Read(shown, [&] {
			for (int32 i = 0; i < menu->CountItems(); i++) {
				BMenuItem* item = menu->ItemAt(i);
				if (item->Label() != nullptr && label == item->Label()) {
					const BRect frame = item->Frame();
					at = menu->ConvertToScreen(BPoint(
						(frame.left + frame.right) / 2,
						(frame.top + frame.bottom) / 2))
						- shown->Frame().LeftTop()
						+ user.ScreenFrame(shown).LeftTop();
					return true;
				}
			}
			return false;
		});
		if (!found) {
			return ::testing::AssertionFailure() << "no item \"" << label
				<< "\" in the pop-up menu";
		}
		return user.ClickAt(at);
	}

	// Shows the Objects panel, selects the middle layer's rectangle and
	// waits for the panel to select its row.
	QVObjectLayer* SelectRectangle(BWindow* window, ObjectPanelWindow* panel)
	{
		Journey& user = *fJourney;
		if (user.Read(panel, [&] { return panel->IsHidden(); })) {
			EXPECT_TRUE(user.ChooseMenu(window, {"Window", "Objects"}));
		}
		SelectIn(window, kRectangle);
		QVObjectLayer* rectangle = user.Read(window, [&] {
			auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
			return editor->EventManager()->FirstSelectedObject();
		});
		if (rectangle == nullptr)
			return nullptr;
		EXPECT_TRUE(user.WaitFor([&] {
			return user.Read(panel, [&] {
				const int32 row = panel->List()->CurrentSelection();
				auto* item = row >= 0
					? dynamic_cast<ObjectListItem*>(panel->List()->ItemAt(row))
					: nullptr;
				return item != nullptr && item->Layer() == rectangle;
			});
		}, "the rectangle's row selected in the Objects panel"));
		return rectangle;
	}

	// The sample document with the middle layer's rectangle selected in
	// the Objects panel: the document's window, with the panel in `panel`
	// and the rectangle in `rectangle`; null where a step fails.
	BWindow* SampleWithRectangle(ObjectPanelWindow** panel,
		QVObjectLayer** rectangle = nullptr)
	{
		BWindow* window = SampleDocument();
		*panel = dynamic_cast<ObjectPanelWindow*>(
			Dispatcher()->GetPanelPointer('vxOp'));
		if (window == nullptr || *panel == nullptr)
			return nullptr;
		QVObjectLayer* selected = SelectRectangle(window, *panel);
		if (rectangle != nullptr)
			*rectangle = selected;
		return selected != nullptr ? window : nullptr;
	}

	// Chooses an item of the panel's Options menu.
	::testing::AssertionResult ChooseOption(ObjectPanelWindow* panel,
		const std::string& label)
	{
		QVMenuButton* options = fJourney->Read(panel,
			[&] { return panel->OptionsButton(); });
		::testing::AssertionResult clicked = ClickGadget(panel,
			[&](QVControl* gadget) { return gadget == options; },
			"Options button");
		if (!clicked)
			return clicked;
		return ChoosePopUp(options->Menu(), label);
	}

	// The current layer's objects, bottom first, as their names and frames.
	std::vector<std::string> CurrentObjects(BWindow* window)
	{
		return fJourney->Read(window, [&] {
			std::vector<std::string> objects;
			QVLayer* layer = DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
			for (int32 i = 0; layer != nullptr && i < layer->CountChildren(); i++) {
				auto* object = dynamic_cast<QVObjectLayer*>(layer->ChildAt(i));
				if (object == nullptr)
					continue;
				char name[128] = "";
				object->GetFullName(name, sizeof(name));
				const QVRect<int32> frame = object->RealFrame();
				objects.push_back(std::string(name) + " ("
					+ std::to_string(frame.left) + "," + std::to_string(frame.top)
					+ ")-(" + std::to_string(frame.right) + ","
					+ std::to_string(frame.bottom) + ")");
			}
			return objects;
		});
	}
};


TEST_F(ObjectPanelJourneyTest, DuplicateCopiesTheSelectedObjectAsTheMenuDoes)
{
	Journey& user = *fJourney;
	// The middle layer's rectangle lies above its image.
	ObjectPanelWindow* panel = nullptr;
	BWindow* window = SampleWithRectangle(&panel);
	ASSERT_NE(nullptr, window);
	const std::vector<uint8_t> before = TreeArchive(window);
	const std::vector<std::string> objects = CurrentObjects(window);
	ASSERT_EQ(2u, objects.size());

	// What Object > Duplicate makes, taken back.
	ASSERT_TRUE(user.ChooseMenu(window, {"Object", "Duplicate"}));
	const std::vector<std::string> byMenu = CurrentObjects(window);
	ASSERT_EQ(3u, byMenu.size());
	EXPECT_NE(objects[1].substr(objects[1].find(" (")),
		byMenu[2].substr(byMenu[2].find(" ("))) << "the copy covers its original";
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	ASSERT_EQ(before, TreeArchive(window));
	ASSERT_NE(nullptr, SelectRectangle(window, panel));

	ASSERT_TRUE(ChooseOption(panel, "Duplicate"));
	EXPECT_EQ(byMenu, CurrentObjects(window));
	// The panel lists the copy.
	EXPECT_EQ(3, user.Read(panel, [&] { return panel->List()->CountItems(); }));

	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(before, TreeArchive(window));
	EXPECT_EQ(2, user.Read(panel, [&] { return panel->List()->CountItems(); }));
}


// The image's identifier is no other layer's: the document's third layer
// name would be the middle layer's identifier.
TEST_F(ObjectPanelJourneyTest, FlattenGivesTheImageAnIdentifierOfItsOwn)
{
	Journey& user = *fJourney;
	ObjectPanelWindow* panel = nullptr;
	BWindow* window = SampleWithRectangle(&panel);
	ASSERT_NE(nullptr, window);

	ASSERT_TRUE(ChooseOption(panel, "Flatten"));
	const std::vector<int32> ids = user.Read(window, [&] {
		std::vector<int32> all;
		QVViewerLayer* root = DocumentAt(0)->ViewerLayer();
		QVLayer* walk = root;
		while ((walk = walk->IterateHirarchyToNext(root)) != nullptr)
			all.push_back(walk->ID());
		return all;
	});
	EXPECT_EQ(std::set<int32>(ids.begin(), ids.end()).size(), ids.size())
		<< ::testing::PrintToString(ids);
	// Both objects of the middle layer are images now.
	EXPECT_EQ(2, user.Read(window, [&] {
		QVLayer* layer = DocumentAt(0)->ViewerLayer()->CurrentUserLayer();
		int32 images = 0;
		for (int32 i = 0; i < layer->CountChildren(); i++)
			images += dynamic_cast<QVBitmapLayer*>(layer->ChildAt(i)) != nullptr;
		return images;
	}));
}


// Options ▸ Effects ▸ Inner Glow opens the effect's panel for the object of
// the selected row; its Apply puts the glow on that object, which the
// Object menu then marks, and Ctrl+Z takes it off again.
TEST_F(ObjectPanelJourneyTest, OptionsEffectsAppliesTheEffectToTheRowsObject)
{
	Journey& user = *fJourney;
	ObjectPanelWindow* panel = nullptr;
	QVObjectLayer* rectangle = nullptr;
	BWindow* window = SampleWithRectangle(&panel, &rectangle);
	ASSERT_NE(nullptr, window);
	const std::vector<uint8_t> before = TreeArchive(window);
	ASSERT_TRUE(ChooseOption(panel, "Effects"));
	BMenu* effects = user.Read(panel, [&]() -> BMenu* {
		BMenuItem* item = panel->OptionsButton()->Menu()->FindItem("Effects");
		return item != nullptr ? item->Submenu() : nullptr;
	});
	ASSERT_NE(nullptr, effects);
	ASSERT_TRUE(ChoosePopUp(effects, "Inner Glow"));
	auto shownEffect = [&]() -> EffectPanel* {
		for (BWindow* shown : user.Stacking()) {
			if (auto* effect = dynamic_cast<EffectPanel*>(shown))
				return effect;
		}
		return nullptr;
	};
	ASSERT_TRUE(user.WaitFor([&] { return shownEffect() != nullptr; },
		"the Inner Glow panel"));
	EffectPanel* effect = shownEffect();
	char name[128] = "";
	user.Read(window, [&] {
		rectangle->GetFullName(name, sizeof(name));
		return true;
	});
	EXPECT_EQ("Inner Glow on " + std::string(name),
		user.Read(effect, [&] { return std::string(effect->Title()); }));
	ASSERT_TRUE(ClickGadget(effect,
		[](QVControl* gadget) { return Labelled(gadget, "Apply"); }, "Apply"));
	ASSERT_TRUE(user.WaitFor([&] { return shownEffect() == nullptr; },
		"the Inner Glow panel closed"));
	EXPECT_NE(before, TreeArchive(window)) << "Apply changes no object";
	BMenuItem* item = user.MenuItem(window, {"Object", "Effects", "Inner Glow"});
	ASSERT_TRUE(user.OpenMenu(window, {"Object", "Effects"}));
	EXPECT_TRUE(user.Read(window, [&] { return item != nullptr && item->IsMarked(); }))
		<< "the Object menu does not mark the effect applied to the rectangle";
	ASSERT_TRUE(user.CloseMenus());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(before, TreeArchive(window)) << "Ctrl+Z leaves the glow on";
}
