// The page texts and the pure rules of the options view: the roll-over page
// against golden files, the still image's page, the escaping of names, the
// size label, the colour counts and the file name extension.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PathMapping.h"
#include "QVExportPages.h"
#include "QVJavaScriptGen.h"
#include "QVRasterIOView.h"

namespace {

std::string
ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}


std::string
Golden(const char* name)
{
	return ReadFile(std::string(EXPORT_TEST_DATA) + "/" + name);
}


// Runs `tidy -q -e` on the page when the program is installed: errors make
// it exit with 2, warnings with 1.
int
TidyStatus(const std::string& page)
{
	if (system("command -v tidy >/dev/null 2>&1") != 0)
		return -1;
	char name[] = "/tmp/export-page-XXXXXX";
	const int fd = mkstemp(name);
	if (fd < 0)
		return -1;
	{
		std::ofstream out(name, std::ios::binary);
		out << page;
	}
	const std::string command = std::string("tidy -q -e ") + name
		+ " >/dev/null 2>&1";
	const int status = system(command.c_str());
	unlink(name);
	close(fd);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


std::string
Page(std::initializer_list<JSEvent*> events)
{
	QVJavaScriptGen generator;
	for (JSEvent* event : events)
		generator.AddEvent(event);
	return generator.GetBuffer();
}

}	// namespace


TEST(RollOverPageTest, PagesEqualTheirGoldens)
{
	struct Case {
		const char* golden;
		std::string page;
	};
	const Case cases[] = {
		// The default out event first: its definition, function and
		// handler come before the over event's.
		{ "rollover-out-over.html", Page({
			new JSEvent(1, "onMouseOut", "Image_onMouseOut.gif"),
			new JSEvent(0, "onMouseOver", "Image_onMouseOver.gif") }) },
		// "onclick" swaps in its picture when the image is clicked; a name
		// in other letter case only adds the comment.
		{ "rollover-click.html", Page({
			new JSEvent(1, "onMouseOut", "Image_onMouseOut.gif"),
			new JSEvent(0, "onclick", "Image_onclick.gif"),
			new JSEvent(0, "onmouseover", "Image_onmouseover.gif") }) },
		{ "rollover-none.html", Page({}) },
		{ "rollover-two-over.html", Page({
			new JSEvent(0, "onMouseOver", "a.gif"),
			new JSEvent(0, "onMouseOver", "b.gif") }) },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.golden);
		EXPECT_EQ(c.page, Golden(c.golden));
		const int tidy = TidyStatus(c.page);
		if (tidy >= 0)
			EXPECT_LT(tidy, 2) << "tidy reports errors";
	}
}


TEST(RollOverPageTest, NamesCannotChangeTheMarkup)
{
	const std::string page = Page({
		new JSEvent(1, "onMouseOut", "Image_\"><script>x</script>.gif"),
		new JSEvent(0, "onMouseOver", "it's <b>.gif"),
		new JSEvent(0, nullptr, "nameless.gif"), nullptr });
	EXPECT_EQ(page.find("<script>x"), std::string::npos);
	EXPECT_EQ(page.find("<b>"), std::string::npos);
	EXPECT_NE(page.find("src=\"Image_%22%3E%3Cscript%3Ex%3C/script%3E.gif\""),
		std::string::npos);
	EXPECT_NE(page.find("img1over.src = \"it%27s%20%3Cb%3E.gif\";"),
		std::string::npos);
	EXPECT_EQ(page.find("nameless"), std::string::npos);
	const int tidy = TidyStatus(page);
	if (tidy >= 0)
		EXPECT_LT(tidy, 2);
}


TEST(RollOverPageTest, LongPagesGrow)
{
	// Far beyond the 20,480 bytes the page once had room for.
	const std::string name(30000, 'n');
	const std::string page = Page({ new JSEvent(1, "onMouseOut",
		(name + ".gif").c_str()) });
	EXPECT_GT(page.size(), 60000u);
	EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}


TEST(StillPageTest, PageNamesItsImage)
{
	using namespace QVExportPages;
	EXPECT_EQ(PagePath("/boot/home/pic.png"), "/boot/home/pic.html");
	EXPECT_EQ(PagePath("/boot/home/my.dir/pic"), "/boot/home/my.dir/pic.html");
	EXPECT_EQ(PagePath("pic"), "pic.html");
	EXPECT_EQ(FileName("/boot/home/pic.png"), "pic.png");

	const std::string page = StillPage("/boot/home/pic.png", 40, 30,
		0xFFFF0000u, "Tue Dec 15 13:00:00 2026\n");
	EXPECT_NE(page.find("<title>\npic.png\n</title>"), std::string::npos);
	EXPECT_NE(page.find("<img src=\"pic.png\" width=\"40\" height=\"30\" "
		"alt=\"pic.png, made with Vellumix\""), std::string::npos);
	EXPECT_NE(page.find("<body bgcolor=#FF0000>"), std::string::npos);
	EXPECT_NE(page.find("from file /boot/home/pic.png\nat Tue Dec 15"),
		std::string::npos);
	// No address was set: the image links nowhere.
	EXPECT_EQ(page.find("href"), std::string::npos);
	EXPECT_NE(page.find("Created with Vandoral's Vellumix"), std::string::npos);
	const int tidy = TidyStatus(page);
	if (tidy >= 0)
		EXPECT_LT(tidy, 2);

	// With an address set, the image and the credit link to it.
	SetMakerAddress("https://example.org/");
	const std::string linked = StillPage("/boot/home/pic.png", 40, 30, 0,
		"now\n");
	SetMakerAddress("");
	EXPECT_NE(linked.find("<a href=\"https://example.org/\">\n<img src="),
		std::string::npos);
	EXPECT_NE(linked.find("<a href=\"https://example.org/\">Vandoral</a>'s"),
		std::string::npos);
}


TEST(StillPageTest, WrittenPageNamesTheImageByItsRealPath)
{
	// The program's "/boot/home" is the user's home folder on this machine:
	// a page that named it so would name nothing a browser can find.
	char pattern[] = "/tmp/export-root-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const std::string root = pattern;
	PathMapping::SetRootForTesting(root.c_str());
	const std::string home = PathMapping::ToReal("/boot/home");
	ASSERT_EQ(0, system(("mkdir -p '" + home + "'").c_str()));
	ASSERT_TRUE(QVExportPages::WriteStillPage("/boot/home/pic.png", 4, 3,
		0xFFFFFFFFu));
	const std::string page = ReadFile(home + "/pic.html");
	PathMapping::SetRootForTesting(nullptr);
	ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
	EXPECT_NE(page.find("from file " + home + "/pic.png\n"), std::string::npos)
		<< page;
	EXPECT_NE(page.find("<img src=\"pic.png\""), std::string::npos);
}


TEST(StillPageTest, HostileNamesStayText)
{
	using namespace QVExportPages;
	EXPECT_EQ(HtmlEscape("a&b<c>\"d'e"), "a&amp;b&lt;c&gt;&quot;d&#39;e");
	EXPECT_EQ(UrlEncode("a b/\"c\".gif"), "a%20b/%22c%22.gif");
	const std::string page = StillPage("/boot/home/<x> \"q\".png", 1, 1, 0,
		"now\n");
	EXPECT_EQ(page.find("<x>"), std::string::npos);
	EXPECT_NE(page.find("src=\"%3Cx%3E%20%22q%22.png\""), std::string::npos);
	EXPECT_NE(page.find("alt=\"&lt;x&gt; &quot;q&quot;.png, made"),
		std::string::npos);
	const int tidy = TidyStatus(page);
	if (tidy >= 0)
		EXPECT_LT(tidy, 2);
}


TEST(ExportOptionsRulesTest, SizeLabels)
{
	const struct {
		int32 bytes;
		const char* text;
	} cases[] = {
		{ 20479, "20479 bytes -- 0:07 s @ 28.8 kBaud" },
		{ 20480, "20.00 K (20480 bytes) -- 0:07 s @ 28.8 kBaud" },
		{ 1048575, "1024.00 K (1048575 bytes) -- 6:04 s @ 28.8 kBaud" },
		{ 1048576, "1.00 MB (1048576 bytes) -- 6:04 s @ 28.8 kBaud" },
		{ 0, "0 bytes -- 0:00 s @ 28.8 kBaud" },
		{ -1, "(unknown)" },
	};
	for (const auto& c : cases)
		EXPECT_EQ(QVRasterIOView::SizeLabel(c.bytes), c.text) << c.bytes;
}


TEST(ExportOptionsRulesTest, StoredCountsRoundUpToAPowerOfTwo)
{
	const struct {
		int32 count;
		int32 index;
	} cases[] = {
		{ 100, 7 }, { 128, 7 }, { 129, 8 }, { 256, 8 }, { 2, 1 }, { 3, 2 },
		// Held to 2..256 before the logarithm is taken.
		{ 1, 1 }, { 0, 1 }, { -7, 1 }, { 100000, 8 },
	};
	for (const auto& c : cases)
		EXPECT_EQ(QVRasterIOView::CountIndex(c.count), c.index) << c.count;
}


TEST(ExportOptionsRulesTest, ExtensionIsAddedToNamesWithoutOne)
{
	EXPECT_EQ(QVRasterIOView::WithExtension("/boot/home/pic", ".png"),
		"/boot/home/pic.png");
	EXPECT_EQ(QVRasterIOView::WithExtension("/boot/home/pic.gif", ".png"),
		"/boot/home/pic.gif");
	EXPECT_EQ(QVRasterIOView::WithExtension("/boot/my.dir/pic", ".png"),
		"/boot/my.dir/pic.png");
	EXPECT_EQ(QVRasterIOView::WithExtension("/boot/home/pic", ""),
		"/boot/home/pic");
}
