// A picture cut short, opened through File ▸ Open as a person opens it: the
// alert that says it is damaged names the file where it is on the disk
// ("~/pics/trunc.gif"), never by the programs' own name space.
#include "EditorJourney.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ListView.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "QVAlert.h"
#include "QVGifIO.h"


namespace {

class DamagedPictureJourneyTest : public EditorJourney {
protected:
	// The rows the open panel lists in a folder: its entries but the
	// hidden ones, by name regardless of case.
	std::vector<std::string> Rows(const std::string& folder) const
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(Real(folder))) {
			const std::string name = entry.path().filename().string();
			if (name[0] != '.')
				names.push_back(name);
		}
		std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
			const int order = strcasecmp(a.c_str(), b.c_str());
			return order != 0 ? order < 0 : a < b;
		});
		return names;
	}

	// Double-clicks the panel's row of `name` in the folder it shows.
	::testing::AssertionResult OpenRow(BWindow* panel, const std::string& folder,
		const std::string& name)
	{
		auto* list = dynamic_cast<BListView*>(fJourney->View(panel, "PoseView"));
		if (list == nullptr)
			return ::testing::AssertionFailure() << "no list in the panel";
		const std::vector<std::string> rows = Rows(folder);
		const auto found = std::find(rows.begin(), rows.end(), name);
		if (found == rows.end())
			return ::testing::AssertionFailure() << "no " << name << " in " << folder;
		const int32 index = int32(found - rows.begin());
		int32 count = 0;
		const BRect row = fJourney->Read(panel, [&] {
			count = list->CountItems();
			return list->ItemFrame(index);
		});
		if (count != int32(rows.size()))
			return ::testing::AssertionFailure() << "the panel lists " << count
				<< " rows in " << folder << ", the folder holds " << rows.size();
		return fJourney->DoubleClick(list,
			BPoint(row.left + 20, (row.top + row.bottom) / 2));
	}
};

} // namespace


TEST_F(DamagedPictureJourneyTest, TheAlertNamesTheFileWhereItIsOnTheDisk)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.7));

	// The drawing written as a GIF picture in ~/pics, then cut in half.
	std::filesystem::create_directories(Real("/boot/home/pics"));
	{
		ASSERT_TRUE(Dispatcher()->Lock());
		QVSimpleGifIO gif;
		const bool written = gif.Write("/boot/home/pics/trunc.gif", nullptr,
			DocumentAt(0), 0, nullptr, nullptr);
		Dispatcher()->Unlock();
		ASSERT_TRUE(written);
	}
	const std::string real = Real("/boot/home/pics/trunc.gif");
	std::filesystem::resize_file(real, std::filesystem::file_size(real) / 2);

	// File ▸ Open, Home, the "pics" folder, then the picture.
	ASSERT_TRUE(user.ChooseMenu(window, {"File", "Open\xE2\x80\xA6"}));
	BWindow* panel = user.Window("Open");
	ASSERT_NE(nullptr, panel);
	BView* home = user.View(panel, "HomeButton");
	ASSERT_NE(nullptr, home);
	const BRect bounds = user.Read(panel, [&] { return home->Bounds(); });
	ASSERT_TRUE(user.Click(home, BPoint(bounds.Width() / 2, bounds.Height() / 2)));
	auto* field = dynamic_cast<BMenuField*>(user.View(panel, "DirMenuField"));
	ASSERT_NE(nullptr, field);
	auto shownFolder = [&] {
		return user.Read(panel, [&] { return std::string(field->MenuItem()->Label()); });
	};
	ASSERT_EQ("~", shownFolder());
	ASSERT_TRUE(OpenRow(panel, "/boot/home", "pics"));
	ASSERT_EQ("~/pics", shownFolder());
	ASSERT_TRUE(OpenRow(panel, "/boot/home/pics", "trunc.gif"));

	// The picture opens with what could be read of it, and the alert says
	// so, naming the file as the user knows it.
	auto* alert = dynamic_cast<QVAlert*>(user.ModalWindow());
	ASSERT_NE(nullptr, alert);
	// (with the alert's wrapping undone)
	std::string text = user.Read(alert, [&] { return std::string(alert->Text()); });
	std::replace(text.begin(), text.end(), '\n', ' ');
	EXPECT_NE(std::string::npos, text.find("This picture is damaged or incomplete")) << text;
	EXPECT_NE(std::string::npos, text.find("File: ~/pics/trunc.gif")) << text;
	EXPECT_EQ(std::string::npos, text.find("/boot/")) << text;
	ASSERT_TRUE(user.Press(B_ENTER));
	ASSERT_TRUE(user.WaitFor([] { return CountDocuments() == 2; }, "the picture's document"));
	EXPECT_STREQ("trunc.gif", DocumentAt(1)->Name());
}
