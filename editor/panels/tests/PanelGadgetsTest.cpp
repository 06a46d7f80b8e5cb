// The panels' small buttons, the list rows' glyphs and the alignment panel.
#include <gtest/gtest.h>

#include <cstring>

#include "Bitmap.h"
#include "EventInjector.h"
#include "MenuItem.h"
#include "PanelFixture.h"
#include "PopUpMenu.h"
#include "PopUpScript.h"
#include "QVAlignmentPanel.h"
#include "QVContainer.h"
#include "QVPanelBitmaps.h"
#include "QVPanelButtons.h"
#include "QVPanelCompose.h"
#include "QVPreferences.h"

namespace {

// Address of the first byte of pixel (x, y), where `size` is the bytes per pixel: 1 for B_CMAP8, 4
// for B_RGB32. It steps by BytesPerRow() because rows may be padded. Nothing checks the range, so
// x and y must lie inside the bitmap.
const uint8*
pixel_at(const BBitmap* bitmap, int32 x, int32 y, int32 size)
{
	return static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow()
		+ x * size;
}

} // namespace


TEST(PanelIcons, DisabledImageIsACheckerboard)
{
	unsigned char icon[256];
	// Every seventh byte is 255 and the others stay below 200, so a 255 at an odd cell of the
	// disabled image is a real change for most pixels.
	for (int32 i = 0; i < 256; i++)
		icon[i] = uint8(i % 7 == 0 ? 255 : i % 200);
	BBitmap enabled(BRect(0, 0, 15, 15), B_CMAP8);
	BBitmap disabled(BRect(0, 0, 15, 15), B_CMAP8);
	qv_panel_cmap_icon(&enabled, &disabled, icon, 16, 16);
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			const uint8 source = icon[y * 16 + x];
			EXPECT_EQ(source, *pixel_at(&enabled, x, y, 1));
			// Cells with an odd x + y become 255, the others keep their source: (1, 0) is 255,
			// while (1, 1) keeps icon[17], which is 17.
			EXPECT_EQ((x + y) % 2 == 1 ? 255 : source,
				*pixel_at(&disabled, x, y, 1)) << x << "," << y;
		}
	}

	// Rows longer than the icon are filled row by row; the spare bytes
	// keep their value.
	BBitmap wide(BRect(0, 0, 9, 1), B_CMAP8);
	BBitmap thin(BRect(0, 0, 9, 1), B_CMAP8);
	// The checks below need spare bytes after the ten pixels. Without them byte 10 would already
	// be the first pixel of the second row.
	ASSERT_GT(wide.BytesPerRow(), 10);
	// 77 does not occur in `small`, whose values run from 0 to 19, so an untouched byte can be
	// told from a copied one.
	memset(wide.Bits(), 77, size_t(wide.BitsLength()));
	unsigned char small[20];
	for (int32 i = 0; i < 20; i++)
		small[i] = uint8(i);
	qv_panel_cmap_icon(&wide, &thin, small, 10, 2);
	EXPECT_EQ(10, *pixel_at(&wide, 0, 1, 1));
	EXPECT_EQ(77, static_cast<uint8*>(wide.Bits())[10]);
}


TEST(PanelGlyphs, ComposedOverBothBackgrounds)
{
	QVPanelBitmaps glyphs;
	for (int32 g = 0; g < 5; g++) {
		const qv_panel_glyph glyph = qv_panel_glyph(g);
		const QVPoint<int32> size = QVPanelBitmaps::GlyphSize(glyph);
		const uint32* table = QVPanelBitmaps::GlyphPixels(glyph);
		const BBitmap* first = glyphs.Glyph(glyph, 0);
		const BBitmap* second = glyphs.Glyph(glyph, 1);
		// Bounds are inclusive: a glyph 16 pixels wide has its right edge at 15.
		ASSERT_EQ(size.x - 1, int32(first->Bounds().right));
		ASSERT_EQ(size.y - 1, int32(first->Bounds().bottom));
		bool differs = false;
		for (int32 y = 0; y < size.y; y++) {
			for (int32 x = 0; x < size.x; x++) {
				const uint8* a = pixel_at(first, x, y, 4);
				const uint8* b = pixel_at(second, x, y, 4);
				EXPECT_EQ(0, a[3]);
				EXPECT_EQ(0, b[3]);
				const bool same = memcmp(a, b, 3) == 0;
				differs |= !same;
				// Only where the glyph is not opaque do the backgrounds show.
				if ((table[y * size.x + x] >> 24) == 255) {
					EXPECT_TRUE(same) << g << " " << x << "," << y;
				}
			}
		}
		// Each glyph must look different on the two backgrounds somewhere, unless the two pens
		// have the same red; then equal pictures are accepted.
		EXPECT_TRUE(differs || qv_panel_pen_color(QV_PEN_BG_LIST).R()
			== qv_panel_pen_color(QV_PEN_TEXT_BG_CURSOR).R()) << g;
	}
}


TEST(PanelGlyphs, BlendDividesBy256)
{
	BBitmap target(BRect(0, 0, 2, 0), B_RGB32);
	BBitmap icon(BRect(0, 0, 2, 0), B_RGB32);
	qv_panel_fill(&target, qv_color(255, 255, 255, 255));
	// The top byte is alpha, then red, green and blue. In the bitmap blue comes first, so byte 8
	// is the third pixel's blue and byte 8 + 2 its red.
	const uint32 pixels[3] = {0x00000000u, 0xff000000u, 0x80ff0000u};
	qv_panel_copy_pixels(&icon, pixels, 3, 1, 0, 3);
	// The weights are alpha and 255 - alpha, but the sum is shifted by 8, so white loses a step
	// even under a transparent pixel: (255 × 255) >> 8 = 254.
	qv_panel_blend(&target, &icon, false, 0);
	const uint8* bytes = static_cast<const uint8*>(target.Bits());
	// Transparent over white gives 254; opaque black gives 0.
	EXPECT_EQ(254, bytes[0]);
	EXPECT_EQ(0, bytes[3]);
	EXPECT_EQ(0, bytes[4]);
	// Red at alpha 128 over white: (255 × 128 + 255 × 127) >> 8.
	EXPECT_EQ(254, bytes[8 + 2]);
	// The icon has no blue here, so only the white's share is left: 32385 >> 8 = 126.
	EXPECT_EQ((255 * 127) >> 8, bytes[8]);
	// In grey, red 255 at full alpha becomes its mean, 85, × 255 / 256.
	BBitmap grey(BRect(0, 0, 0, 0), B_RGB32);
	BBitmap red(BRect(0, 0, 0, 0), B_RGB32);
	const uint32 opaqueRed = 0xffff0000u;
	qv_panel_copy_pixels(&red, &opaqueRed, 1, 1, 0, 1);
	qv_panel_fill(&grey, qv_color(0, 0, 0, 255));
	qv_panel_blend(&grey, &red, true, 0);
	// This is 84, read from the blue byte. Without the grey conversion a pure red would leave blue
	// at 0.
	EXPECT_EQ((85 * 255) >> 8, static_cast<const uint8*>(grey.Bits())[0]);
}


class PanelButtonTest : public PanelTest {
protected:
	// A window holding `gadget` in a row, laid out and shown.
	BWindow* Hold(QVControl* gadget)
	{
		QVControl* row = new QVControl(nullptr, 0);
		row->SetOrientation(0);
		row->AddChild(gadget, nullptr);
		QVWindow* window = row->CreateWindow(QVRect<int32>(50, 50, 250, 150),
			"Buttons", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		// Keep hands the window to TearDown, which quits it even when a test stops at a failed
		// ASSERT.
		Keep(window);
		// The window's thread is running by now, so the layout is redone under its lock. The tests
		// read the gadget's frame only after this.
		Locked(window, [&] { row->ResetLayout(true, false); });
		return window;
	}
};


TEST_F(PanelButtonTest, BmpButtonsSizeImagesAndPress)
{
	unsigned char icon[256];
	// A local copy, since the test changes a byte of it further down and up_bmp must stay as it
	// is.
	memcpy(icon, up_bmp, sizeof(icon));
	BmpButtons* button = new BmpButtons(icon, nullptr, 0);
	BWindow* window = Hold(button);
	Locked(window, [&] {
		EXPECT_EQ(20, button->MinSize().x);
		EXPECT_EQ(20, button->MinSize().y);
		EXPECT_EQ(20, button->MaxSize().x);
		const QVRect<int32> frame = button->Frame();
		EXPECT_EQ(19, frame.right - frame.left);
		EXPECT_EQ(19, frame.bottom - frame.top);
		const QVPoint<int32> up = button->IconOrigin();
		// The mask keeps bits 4 to 11 and clears the low four. A 1 there is the pressed state, in
		// which the icon moves one pixel right and down.
		button->SetFrameState((button->FrameState() & 0xff0) | 1);
		const QVPoint<int32> down = button->IconOrigin();
		EXPECT_EQ(up.x + 1, down.x);
		EXPECT_EQ(up.y + 1, down.y);
		button->SetFrameState(button->FrameState() & 0xff0);
		// Focus only toggles the focus bit.
		button->FocusChanged(true);
		EXPECT_NE(0u, button->FrameState() & QV_STATE_FOCUSED);
		EXPECT_EQ(up.x, button->IconOrigin().x);
		button->FocusChanged(false);
		EXPECT_EQ(0u, button->FrameState() & QV_STATE_FOCUSED);

		// A new icon shows after the next render set-up.
		icon[0] = 42;
		// The images are copies of the icon's bytes, so changing the array alone does not alter
		// them until RenderSetup fills them again.
		EXPECT_NE(42, *pixel_at(button->NormalImage(), 0, 0, 1));
		button->RenderSetup(false);
		EXPECT_EQ(42, *pixel_at(button->NormalImage(), 0, 0, 1));
		EXPECT_EQ(42, *pixel_at(button->DisabledImage(), 0, 0, 1));
		EXPECT_EQ(255, *pixel_at(button->DisabledImage(), 1, 0, 1));
	});
}


TEST_F(PanelButtonTest, MenuButtonPopsItsMenu)
{
	QVMenuButton* button = new QVMenuButton("Options", nullptr, 0);
	BWindow* window = Hold(button);
	MessageCatcher* catcher = new MessageCatcher('optA');
	Locked(window, [&] {
		window->AddHandler(catcher);
		button->AddItem(new BMenuItem("First", new BMessage('optA')));
		button->AddSeparatorItem();
		button->AddItem(new BMenuItem("Second", new BMessage('optB')));
		// The separator counts as an item too.
		EXPECT_EQ(3, button->CountItems());
		button->SetTargetForItems(catcher);
	});
	{
		PopUpScript script;
		// The choice is set up before the click, so that it is ready when the menu opens.
		script.Choose("First");
		QVRect<int32> frame;
		Locked(window, [&] { frame = button->Frame(); });
		EventInjector mouse(window);
		mouse.Click(BPoint(frame.left + 3, frame.top + 3));
		// The item's message arrives through the window's own thread, so the test waits for it,
		// without holding the lock.
		ASSERT_TRUE(WaitForCondition([&] {
			return catcher->Messages().size() == 1;
		}));
	}
	// Removed and deleted under one lock, so the window cannot dispatch a message to the catcher
	// in between.
	Locked(window, [&] {
		window->RemoveHandler(catcher);
		delete catcher;
	});
}


TEST_F(PanelButtonTest, FieldButtonSendsOnlyNewChoices)
{
	QVMenuFieldButton* field = new QVMenuFieldButton(nullptr, 0);
	EXPECT_EQ(nullptr, field->FindMarked());
	EXPECT_STREQ("<none>", field->Label());
	BMenuItem lost("Lost", nullptr);
	// A refused item stays with the caller. This one lives on the stack, so it must never end up
	// in a menu, which would delete it.
	EXPECT_FALSE(field->AddItem(&lost));
	EXPECT_EQ(0, field->CountItems());

	BWindow* window = Hold(field);
	MessageCatcher* catcher = new MessageCatcher('comp');
	BMenuItem* normal = nullptr;
	BMenuItem* multiply = nullptr;
	Locked(window, [&] {
		window->AddHandler(catcher);
		field->SetMessage('comp');
		field->SetTarget(catcher, nullptr);
		BMenu* modes = new BMenu("Modes");
		normal = new BMenuItem("Normal", new BMessage('x'));
		multiply = new BMenuItem("Multiply", new BMessage('y'));
		modes->AddItem(normal);
		modes->AddItem(multiply);
		EXPECT_TRUE(field->AddItem(modes));
		// Setting the item from code changes the label and the mark but sends nothing: the catcher
		// is still empty at the first count below.
		field->SetCurrentItem(normal);
		EXPECT_STREQ("Normal", field->Label());
		EXPECT_EQ(normal, field->FindMarked());
	});
	// Posts to the field what a menu choice would send it, with the chosen item as the "source"
	// pointer. For null the pointer is left out.
	auto choose = [&](BMenuItem* item) {
		BMessage choice('item');
		if (item != nullptr)
			choice.AddPointer("source", item);
		window->PostMessage(&choice, field);
		ASSERT_TRUE(SyncLooper(window));
	};
	// Normal is already the current item and the second message names no item, so neither may
	// reach the catcher.
	choose(normal);
	choose(nullptr);
	EXPECT_EQ(0u, catcher->Messages().size());
	choose(multiply);
	// The field's message goes to a handler of this same window and can be queued behind the sync
	// inside `choose`, so a second sync is needed before counting.
	ASSERT_TRUE(SyncLooper(window));
	EXPECT_EQ(1u, catcher->Messages().size());
	Locked(window, [&] {
		EXPECT_STREQ("Multiply", field->Label());
		EXPECT_EQ(multiply, field->FindMarked());
		// A plain invocation (a click released without a choice) sends
		// nothing.
		field->Invoke(nullptr);
		field->SetCurrentItem(nullptr);
		EXPECT_STREQ("<none>", field->Label());
		field->MakeEmpty();
		EXPECT_EQ(0, field->CountItems());
		EXPECT_EQ(nullptr, field->FindMarked());
	});
	// Lets anything sent by the calls above arrive first; otherwise the unchanged count of 1 would
	// prove nothing.
	ASSERT_TRUE(SyncLooper(window));
	EXPECT_EQ(1u, catcher->Messages().size());
	Locked(window, [&] {
		window->RemoveHandler(catcher);
		delete catcher;
	});
}


class AlignmentPanelTest : public PanelTest {};


TEST_F(AlignmentPanelTest, CountEnablesAndEachButtonSendsItsAction)
{
	QVAlignmentPanelWindow* panel = Keep(new QVAlignmentPanelWindow(300,
		QV_PANEL_LEFT));
	QVList<QVBmpButton*>* buttons = panel->Buttons();
	ASSERT_EQ(12, buttons->CountItems());
	auto enabled = [&](bool expected) {
		Locked(panel, [&] {
			for (int32 i = 0; i < buttons->CountItems(); i++)
				EXPECT_EQ(expected, buttons->ItemAt(i)->IsEnabled()) << i;
		});
	};
	enabled(true);
	// Two or more selected objects enable the buttons, and a notice without "Count" acts like 0.
	// Each row flips the state left by the one before, starting from enabled, so an ignored notice
	// fails the check.
	const struct {
		bool count;
		int32 value;
		bool enabled;
	} rows[] = {{true, 1, false}, {true, 2, true}, {true, 0, false},
		{true, 5, true}, {false, 0, false}};
	for (const auto& row : rows) {
		BMessage notice('qvsn');
		if (row.count)
			notice.AddInt32("Count", row.value);
		Send(panel, notice);
		enabled(row.enabled);
	}
	Locked(panel, [&] {
		const QVPoint<int32> size = buttons->ItemAt(0)->MinSize();
		EXPECT_EQ(28, size.x);
		EXPECT_EQ(28, size.y);
	});

	// The last row left the buttons disabled, so they are enabled again before being invoked.
	Send(panel, [] {
		BMessage notice('qvsn');
		notice.AddInt32("Count", 2);
		return notice;
	}());
	BLooper* looper = new BLooper("alignment target");
	MessageCatcher* catcher = new MessageCatcher('Alig');
	// A new looper stays locked by its creator until Run(), so the handler can be added here
	// without a Lock().
	looper->AddHandler(catcher);
	looper->Run();
	Locked(panel, [&] {
		// The buttons are invoked in list order and the looper takes its messages in the order
		// sent, so sent[i] below belongs to button i.
		for (int32 i = 0; i < buttons->CountItems(); i++) {
			buttons->ItemAt(i)->SetTarget(catcher, looper);
			buttons->ItemAt(i)->Invoke(nullptr);
		}
	});
	ASSERT_TRUE(WaitForCondition([&] {
		return catcher->Messages().size() == 12;
	}));
	// The wait ends at the twelfth message. This sync lets a surplus one arrive too, so that the
	// exact count after it would fail.
	ASSERT_TRUE(SyncLooper(looper));
	const std::vector<BMessage> sent = catcher->Messages();
	ASSERT_EQ(12u, sent.size());
	for (int32 i = 0; i < 12; i++) {
		int32 align = 0;
		EXPECT_EQ(B_OK, sent[i].FindInt32("align", &align));
		EXPECT_EQ(QVAlignmentPanelWindow::kActions[i].align, align);
	}
	// One value is also checked as a plain number, because the comparison with kActions would
	// follow any change made to that table.
	int32 centreAll = 0;
	sent[6].FindInt32("align", &centreAll);
	EXPECT_EQ(48, centreAll);
	// Quit() needs the looper locked and deletes it, so `looper` must not be used afterwards.
	looper->Lock();
	looper->Quit();
}
