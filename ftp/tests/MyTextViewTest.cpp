// The comment view's keyword colouring: keywords dark blue and other words
// black, all at size 10, the delimiter styled with the word before it, and
// a keyword typed at the very end coloured at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Font.h"
#include "MyTextView.h"
#include "ShownWindowTest.h"

namespace {

const rgb_color kKeyword = {0, 0, 150, 255};
const rgb_color kPlain = {0, 0, 0, 255};

bool Same(rgb_color a, rgb_color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class MyTextViewTest : public ShownWindowTest {
protected:
	void SetUp() override
	{
		ShownWindowTest::SetUp();
		fWindow = new BWindow(BRect(0, 0, 299, 99), "Comments", B_TITLED_WINDOW, 0);
		fWindow->Lock();
		fView = new MyTextView(fWindow->Bounds(), "comments", BRect(2, 2, 290, 90));
		fWindow->AddChild(fView);
		fView->MakeFocus(true);
		fWindow->Unlock();
		ASSERT_TRUE(ShowWindow());
	}

	// The colour at each byte of the text, 'K' keyword, 'b' black, '?' other.
	std::string Colours()
	{
		fWindow->Lock();
		std::string marks;
		for (int32 i = 0; i < fView->TextLength(); i++) {
			BFont font;
			rgb_color color;
			fView->GetFontAndColor(i, &font, &color);
			EXPECT_EQ(font.Size(), 10) << i;
			marks += Same(color, kKeyword) ? 'K' : Same(color, kPlain) ? 'b' : '?';
		}
		fWindow->Unlock();
		return marks;
	}

	std::string Check(const char* text)
	{
		fWindow->Lock();
		fView->SetText(text);
		fView->CheckAll();
		fWindow->Unlock();
		return Colours();
	}

	MyTextView* fView = nullptr;
};

TEST_F(MyTextViewTest, KeywordsAndDelimiters)
{
	struct Case {
		const char* text;
		const char* colours;
	} cases[] = {
		{"ftp is fun", "KKKKbbbKKK"},
		{"ftp.", "KKKK"},       // the full stop takes the keyword's style
		{"Be,", "KKK"},         // matches "BE,"
		{"Be. x", "KKKbb"},     // "Be" ends at the full stop: it is "BE"
		{"bea.", "bbbb"},
		{"8-) !?", "KKKKKK"},
		{"a  :)", "bbbKK"},    // two blanks: the empty word styles the second
		{"FuN\tmp\nX86", "KKKKKKKKKK"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Check(c.text), c.colours) << c.text;
}

TEST_F(MyTextViewTest, KeywordTypedAtTheEndIsColouredAtOnce)
{
	fInput->Type("about ft");
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Colours(), "bbbbbbbb");
	fInput->Type("p");
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Colours(), "bbbbbbKKK");
}

TEST(MyTextViewList, FortyFourKeywordsOfWhichTwoCanNeverMatch)
{
	const char* const* keywords = MyTextView::Keywords();
	std::set<std::string> unique;
	int unmatchable = 0;
	for (int i = 0; i < MyTextView::kKeywordCount; i++) {
		unique.insert(keywords[i]);
		std::string word = keywords[i];
		if (word.find_first_of(" .") != std::string::npos && word != ".")
			unmatchable++;
		for (char c : word)
			EXPECT_FALSE(c >= 'a' && c <= 'z') << word;
	}
	EXPECT_EQ(unique.size(), 44u);
	EXPECT_GE(unmatchable, 2);
	char* empty = MyTextView::MinMaj(nullptr);
	EXPECT_STREQ(empty, "");
	free(empty);
	EXPECT_TRUE(MyTextView::IsNum(""));
	EXPECT_TRUE(MyTextView::IsString("\"quoted\""));
	EXPECT_EQ(MyTextView::Duplicate(nullptr), nullptr);
}

}  // namespace
