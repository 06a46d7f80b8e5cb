// The Text tool's font list as a person opens it from the Tool Inspector:
// the families installed on the system as OpenType and as Type 1 files
// are there beside the TrueType ones, and a row whose font has no letters
// for its own name (pictures or symbols at their codes) shows it in the
// plain font rather than as boxes, pictures or nothing.
#include "EditorJourney.h"

#include <cstdio>
#include <set>
#include <string>

#include "QVComboListItem.h"
#include "QVOptionFontPicker.h"
#include "QVSymbol.h"


class FontListJourneyTest : public EditorJourney {
protected:
	// The families the system's font list (fc-list) gives for files
	// ending in `extension`.
	static std::set<std::string> InstalledFamilies(const std::string& extension)
	{
		std::set<std::string> families;
		FILE* listing = popen("fc-list -f '%{file}\\t%{family[0]}\\n'", "r");
		if (listing == nullptr)
			return families;
		char line[4096];
		while (fgets(line, sizeof(line), listing) != nullptr) {
			std::string entry(line);
			if (!entry.empty() && entry.back() == '\n')
				entry.pop_back();
			const size_t tab = entry.find('\t');
			if (tab == std::string::npos || tab < extension.size())
				continue;
			if (entry.compare(tab - extension.size(), extension.size(), extension) == 0)
				families.insert(entry.substr(tab + 1));
		}
		pclose(listing);
		return families;
	}
};


TEST_F(FontListJourneyTest, OpenTypeAndTypeOneFamiliesAreListedAndNoneAsBoxes)
{
	const std::set<std::string> openType = InstalledFamilies(".otf");
	const std::set<std::string> typeOne = InstalledFamilies(".t1");
	ASSERT_TRUE(openType.count("Nimbus Sans") != 0 && typeOne.count("Nimbus Sans") != 0)
		<< "the set-up's URW fonts are not installed";

	Journey& user = *fJourney;
	BWindow* window = StartDrawing();
	ASSERT_NE(nullptr, window);
	ASSERT_TRUE(ChooseTool(QV_TOOL_TEXT));
	BWindow* inspector = Dispatcher()->GetPanelPointer('vxFp');
	ASSERT_NE(nullptr, inspector);
	QVOptionControlFontPicker* picker = nullptr;
	ASSERT_TRUE(user.WaitFor([&] {
		return user.Read(inspector, [&] {
			for (int32 i = 0; picker == nullptr && i < inspector->CountChildren(); i++) {
				auto* view = dynamic_cast<QVContainer*>(inspector->ChildAt(i));
				picker = dynamic_cast<QVOptionControlFontPicker*>(
					view != nullptr ? editor_journey::find_gadget(view->Content(),
						[](QVControl* gadget) {
							return !gadget->IsHidden()
								&& dynamic_cast<QVOptionControlFontPicker*>(gadget);
						}) : nullptr);
			}
			return picker != nullptr;
		});
	}, "the Text tool's font choice"));
	QVComboListItem* fonts = picker->FontList();
	ASSERT_TRUE(ClickGadget(inspector,
		[&](QVControl* gadget) { return gadget == fonts->Button(); },
		"font list button"));
	ASSERT_TRUE(user.WaitFor(
		[&] { return user.Read(inspector, [&] { return fonts->IsPopUpShown(); }); },
		"the font list open"));
	QVComboPopUpWindow* popUp = fonts->PopUpWindow();
	QVComboListItemList* list = fonts->ListView();
	BView* rows = fonts->PopUpContainer();
	ASSERT_NE(nullptr, rows);

	// The families of the rows, whether shown or folded under a family,
	// and those with a Type 1 file.
	std::set<std::string> listed;
	std::set<std::string> listedTypeOne;
	const int32 families = user.Read(popUp, [&] {
		for (int32 i = 0; i < list->FullCountItems(); i++) {
			auto* row = dynamic_cast<QVCustomFontItem*>(list->FullItemAt(i));
			if (row == nullptr)
				continue;
			listed.insert(row->FontName());
			const std::string path = row->TTfFileName();
			if (path.size() > 3 && path.compare(path.size() - 3, 3, ".t1") == 0)
				listedTypeOne.insert(row->FontName());
		}
		return list->CountItems();
	});
	// A family installed both as OpenType and as Type 1 is offered once.
	for (const std::string& family : openType)
		EXPECT_EQ(1u, listed.count(family)) << family << " (OpenType)";
	for (const std::string& family : typeOne) {
		EXPECT_EQ(1u, listed.count(family)) << family << " (Type 1)";
		if (openType.count(family) == 0)
			EXPECT_EQ(1u, listedTypeOne.count(family)) << family << " (Type 1 only)";
	}

	// Wheeled down through the list, every family's row is drawn; each
	// draws its name in its own font only where that font has the letters.
	const BPoint middle = user.Read(popUp, [&] {
		const BRect bounds = rows->Bounds();
		return BPoint(bounds.Width() / 2, bounds.Height() / 2);
	});
	auto undrawn = [&] {
		return user.Read(popUp, [&] {
			int32 count = 0;
			for (int32 i = 0; i < list->CountItems(); i++) {
				auto* row = dynamic_cast<QVCustomFontItem*>(list->ItemAt(i));
				count += row != nullptr && row->DrawsOwnName() < 0;
			}
			return count;
		});
	};
	for (int32 notches = 0; undrawn() > 0 && notches < 4 * families; notches++)
		ASSERT_TRUE(user.Wheel(rows, middle, 1));
	EXPECT_EQ(0, undrawn()) << "the wheel did not reach every row";
	user.Read(popUp, [&] {
		for (int32 i = 0; i < list->CountItems(); i++) {
			auto* row = dynamic_cast<QVCustomFontItem*>(list->ItemAt(i));
			if (row == nullptr)
				continue;
			const std::string family = row->FontName();
			// The dingbats and the symbols have other glyphs at the
			// letters' codes.
			const bool symbols = family == "D050000L" || family == "Standard Symbols PS";
			if (symbols || family == "Nimbus Sans" || family == "Nimbus Roman")
				EXPECT_EQ(symbols ? 0 : 1, row->DrawsOwnName()) << family;
		}
		return true;
	});
}
