// The password entry never shows its text: what it draws depends on the
// length of the secret only; it takes at most 20 bytes, refuses the
// clipboard and drops, ignores keys while disabled and hands the focus on
// with Tab. The labelled box and its label rule are checked here too.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppDefs.h"
#include "BBorder.h"
#include "Bitmap.h"
#include "Clipboard.h"
#include "PasswordControl.h"
#include "PixelProbe.h"
#include "ShownWindowTest.h"
#include "TextControl.h"

namespace {

// Builds a window with a plain user field and two password fields stacked in one page, then feeds
// the middle one keys, clipboard commands, a drop and Tab. Results are read in two ways: Secret()
// takes the text the control holds, and Field() takes the pixels of its field. Input arrives
// through fInput, so a test calls Sync() before it looks at the outcome, and it holds the window
// lock while it reads or changes the views. The label rule of BBorder is tested apart, on a bare
// parent view without a window.
class PasswordControlTest : public ShownWindowTest {
protected:
	void SetUp() override
	{
		ShownWindowTest::SetUp();
		fWindow = new BWindow(BRect(0, 0, 299, 119), "Form", B_TITLED_WINDOW, 0);
		fWindow->Lock();
		// The controls sit in a page, as in the connection form: Tab moves
		// between siblings.
		BView* page = new BView(fWindow->Bounds(), "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fWindow->AddChild(page);
		fBefore = new BTextControl(BRect(5, 5, 290, 25), "user", "User :", "", nullptr);
		page->AddChild(fBefore);
		fPassword = new BTextControlPassword(BRect(5, 35, 290, 55), "password", "Password :",
			nullptr, 80, B_FOLLOW_LEFT_RIGHT);
		page->AddChild(fPassword);
		fOther = new BTextControlPassword(BRect(5, 65, 290, 85), "other", "Password :", nullptr,
			80, B_FOLLOW_LEFT_RIGHT);
		page->AddChild(fOther);
		// The focus is set before the window is shown, so the tests can type at once without
		// clicking into the field.
		fPassword->TextView()->MakeFocus(true);
		fWindow->Unlock();
		ASSERT_TRUE(ShowWindow());
	}

	std::string Secret()
	{
		fWindow->Lock();
		std::string text = fPassword->Text();
		fWindow->Unlock();
		return text;
	}

	// The pixels of one control's field.
	std::unique_ptr<BBitmap> Field(BTextControlPassword* control)
	{
		// Keys and redraws still under way must be finished first, or the copy could catch an
		// older state of the field.
		EXPECT_TRUE(fInput->Sync());
		std::unique_ptr<BBitmap> window = PixelProbe::CopyWindow(fWindow);
		fWindow->Lock();
		BRect frame = control->TextView()->Frame();
		frame = control->ConvertToParent(frame);
		// Keeps the size of the text view and its top inside the control; the loop below adds the
		// control's own position back. The page starts at the window's origin, so page coordinates
		// also serve as window coordinates.
		frame.OffsetTo(0, frame.top - control->Frame().top);
		fWindow->Unlock();
		auto copy = std::make_unique<BBitmap>(BRect(0, 0, frame.Width(), frame.Height()), B_RGB32);
		// Both loops include the end value because a BRect's width is right minus left: a frame
		// from 0 to 299 has width 299 but 300 pixels.
		for (int32 y = 0; y <= frame.Height(); y++) {
			for (int32 x = 0; x <= frame.Width(); x++) {
				rgb_color c = PixelProbe::BitmapPixel(window.get(), x + control->Frame().left + frame.left,
					y + control->Frame().top + frame.top);
				// B_RGB32 stores a pixel as blue, green, red and alpha; rows are BytesPerRow()
				// apart, which may be more than four bytes per pixel.
				uint8* bits = static_cast<uint8*>(copy->Bits()) + y * copy->BytesPerRow() + 4 * x;
				bits[0] = c.blue;
				bits[1] = c.green;
				bits[2] = c.red;
				bits[3] = 255;
			}
		}
		return copy;
	}

	// Plain pointers: once added, the views belong to the window's view tree, so the fixture does
	// not delete them.
	BTextControl* fBefore = nullptr;
	BTextControlPassword* fPassword = nullptr;
	BTextControlPassword* fOther = nullptr;
};

TEST_F(PasswordControlTest, DrawsOnlyOneAsteriskPerByte)
{
	fInput->Type("abc");
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Secret(), "abc");
	// Different secrets of one length draw the same pixels; a two-byte
	// character draws two asterisks, like two one-byte ones.
	fWindow->Lock();
	// Three bytes, C3 A9 and 7A, to set against the three of "xyz". The hex escape ends before the
	// z because z is not a hex digit. The pictures are all taken of fOther, which does not have
	// the focus, so position and focus are equal in each.
	fOther->SetText("\xC3\xA9z");
	fWindow->Unlock();
	auto twoByte = Field(fOther);
	fWindow->Lock();
	fOther->SetText("xyz");
	fWindow->Unlock();
	auto threeChars = Field(fOther);
	EXPECT_EQ(PixelProbe::CountDifferences(twoByte.get(), threeChars.get()), 0);
	fWindow->Lock();
	fOther->SetText("abc");
	fWindow->Unlock();
	auto same = Field(fOther);
	EXPECT_EQ(PixelProbe::CountDifferences(same.get(), threeChars.get()), 0);
	fWindow->Lock();
	fOther->SetText("ab");
	fWindow->Unlock();
	auto shorter = Field(fOther);
	// The counter-check: two bytes against three must differ, otherwise a field that draws nothing
	// would pass the comparisons above.
	EXPECT_GT(PixelProbe::CountDifferences(shorter.get(), threeChars.get()), 0);
	EXPECT_EQ(BTextViewPassword::Mask("\xC3\xA9"), "**");
}

TEST_F(PasswordControlTest, TakesAtMostTwentyBytes)
{
	// Of the 25 bytes typed, the last five find no room and 20 remain.
	fInput->Type(std::string(25, 'k'));
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Secret(), std::string(20, 'k'));
}

TEST_F(PasswordControlTest, RefusesClipboardAndDrops)
{
	fInput->Type("secret");
	ASSERT_TRUE(fInput->Sync());
	be_clipboard->Lock();
	be_clipboard->Clear();
	// The clipboard text differs from the typed one, so either direction shows: a paste would
	// change the secret, and a copy or cut would replace "pasted".
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "pasted", 6);
	be_clipboard->Commit();
	be_clipboard->Unlock();
	for (uint32 what : {B_COPY, B_CUT, B_PASTE, B_SELECT_ALL}) {
		fWindow->PostMessage(what);
		ASSERT_TRUE(fInput->Sync());
	}
	EXPECT_EQ(Secret(), "secret");
	be_clipboard->Lock();
	const void* data = nullptr;
	ssize_t size = 0;
	be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size);
	// FindData hands out a pointer into the clipboard's own message, so the bytes are copied
	// before the lock is released.
	std::string clip(static_cast<const char*>(data), size);
	be_clipboard->Unlock();
	EXPECT_EQ(clip, "pasted");

	BMessage drop(B_SIMPLE_DATA);
	drop.AddData("text/plain", B_MIME_TYPE, "dropped", 7);
	fWindow->Lock();
	// A point five pixels inside the text view, converted from the control's coordinates to the
	// page's, which match the window's.
	BPoint where = fPassword->ConvertToParent(fPassword->TextView()->Frame().LeftTop() + BPoint(5, 5));
	fWindow->Unlock();
	fInput->Drop(drop, where);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Secret(), "secret");
}

TEST_F(PasswordControlTest, DisabledIgnoresKeys)
{
	fPassword->SetEnabled(false);
	fInput->Type("abc");
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Secret(), "");
	fPassword->SetEnabled(true);
	fInput->Type("d");
	ASSERT_TRUE(fInput->Sync());
	// Exactly "d" means that the three earlier keys were dropped, not held back until the control
	// was enabled again.
	EXPECT_EQ(Secret(), "d");
}

TEST_F(PasswordControlTest, TabMovesTheFocusOnAndShiftTabBack)
{
	fInput->PressKey("\t");
	ASSERT_TRUE(fInput->Sync());
	fWindow->Lock();
	EXPECT_TRUE(fOther->TextView()->IsFocus());
	EXPECT_FALSE(fPassword->TextView()->IsFocus());
	// Back to the middle field, so that Shift+Tab has a sibling before it to reach.
	fPassword->TextView()->MakeFocus(true);
	fWindow->Unlock();
	fInput->PressKey("\t", B_SHIFT_KEY);
	ASSERT_TRUE(fInput->Sync());
	fWindow->Lock();
	BView* focus = fWindow->CurrentFocus();
	// The focus may be reported as the control or as the text view inside it; both count as the
	// user field.
	EXPECT_TRUE(focus == fBefore || focus == fBefore->TextView());
	fWindow->Unlock();
}

TEST(BBorderRules, LabelShownOnlyWhenItFits)
{
	BView parent(BRect(0, 0, 499, 299), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
	const char* label = "Connection";
	float width = parent.StringWidth(label);
	font_height height;
	parent.GetFontHeight(&height);
	// The label needs 20 + its width to be less than the box width, and its ascent + descent to be
	// less than the box height. The first two rows straddle the width limit by one pixel, while
	// the last two fix the width at 200 and vary the height.
	struct Case {
		float w, h;
		bool shown;
	} cases[] = {
		{width + 21, 60, true},
		{width + 20, 60, false},  // 2 x 10 + width is not below the width
		{200, height.ascent + height.descent, false},
		{200, height.ascent + height.descent + 2, true},
	};
	for (const Case& c : cases) {
		BBorder* box = new BBorder(&parent, BRect(0, 0, c.w, c.h), "box", B_FOLLOW_NONE, label);
		EXPECT_EQ(box->LabelShown(), c.shown) << c.w << " x " << c.h;
		// The fit test keeps the first label's width.
		box->SetLabel("A much longer label than the box could ever hold");
		EXPECT_EQ(box->LabelShown(), c.shown);
		// A BView deletes the children still attached when it is destroyed, so the box is taken
		// off before it is deleted here.
		parent.RemoveChild(box);
		delete box;
	}
}

}  // namespace
