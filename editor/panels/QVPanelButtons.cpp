// The panels' icon buttons and menu buttons.
#include "QVPanelButtons.h"

#include <cstring>

#include "Bitmap.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "QVContainer.h"
#include "QVPixelArt.h"
#include "QVPreferences.h"
#include "Window.h"

namespace {

// Icon pictures as text, one character a pixel: '#' black, '+' white, any
// other transparent; a short row ends in transparent pixels.
struct Icon16 {
	// Row by row from the top, so the pixel at column x of row y is at y * 16 + x.
	unsigned char bytes[256];
};

// Runs at compile time, so the icons are plain constant tables. `ended` keeps the loop from
// indexing past a row's terminator: an empty string gives 16 transparent pixels, and "#" gives one
// black pixel and 15 transparent ones. Characters after the sixteenth are ignored.
constexpr Icon16
make_icon(const char* const (&rows)[16])
{
	Icon16 icon{};
	for (int y = 0; y < 16; y++) {
		bool ended = false;
		for (int x = 0; x < 16; x++) {
			const char c = ended ? '.' : rows[y][x];
			if (c == '\0')
				ended = true;
			icon.bytes[y * 16 + x] = c == '#' ? 0 : c == '+' ? 63 : 255;
		}
	}
	return icon;
}

constexpr const char* kTop[16] = {"", "", "...##########", "...##########",
	"", ".......##", "......####", ".....######", "....########",
	"...##########", "..############", "", "", "", "", ""};
constexpr const char* kUp[16] = {"", "", "", ".......##", "......####",
	".....######", "....########", "...##########", "..############", "", "",
	"", "", "", "", ""};
constexpr const char* kDown[16] = {"", "", "", "", "..############",
	"...##########", "....########", ".....######", "......####",
	".......##", "", "", "", "", "", ""};
constexpr const char* kBottom[16] = {"", "", "", "", "..############",
	"...##########", "....########", ".....######", "......####",
	".......##", "", "...##########", "...##########", "", "", ""};
constexpr const char* kTrash[16] = {"", "......####", "..############",
	"..############", "...#++++++++#", "...#+#++#++#", "...#+#++#++#",
	"...#+#++#++#", "...#+#++#++#", "...#+#++#++#", "...#+#++#++#",
	"...#+#++#++#", "...#++++++++#", "....########", "", ""};

// The animation window's buttons.
constexpr const char* kViewAll[16] = {"", "", "..############",
	"..#++++++++++#", "..############", "", "..############",
	"..#++++++++++#", "..############", "", "..############",
	"..#++++++++++#", "..############", "", "", ""};
constexpr const char* kViewChanging[16] = {"", "", "", "", "...#.......#",
	"..###.....###", ".#####...#####", "##############", ".#####...#####",
	"..###.....###", "...#.......#", "", "", "", "", ""};
constexpr const char* kExpandLayers[16] = {"", "", "..############",
	"..#++++++++++#", "..#++++##++++#", "..#++++##++++#", "..#++++##++++#",
	"..#+########+#", "..#+########+#", "..#++++##++++#", "..#++++##++++#",
	"..#++++##++++#", "..#++++++++++#", "..############", "", ""};
constexpr const char* kMinimizeLayers[16] = {"", "", "..############",
	"..#++++++++++#", "..#++++++++++#", "..#++++++++++#", "..#++++++++++#",
	"..#+########+#", "..#+########+#", "..#++++++++++#", "..#++++++++++#",
	"..#++++++++++#", "..#++++++++++#", "..############", "", ""};
constexpr const char* kPrevious[16] = {"", "", "", "", "........##",
	"......####", "....######", "..########", "..########", "....######",
	"......####", "........##", "", "", "", ""};
constexpr const char* kNext[16] = {"", "", "", "", "......##",
	"......####", "......######", "......########", "......########",
	"......######", "......####", "......##", "", "", "", ""};
constexpr const char* kPlay[16] = {"", "", "....##", "....####",
	"....######", "....########", "....##########", "....############",
	"....############", "....##########", "....########", "....######",
	"....####", "....##", "", ""};
constexpr const char* kStop[16] = {"", "", "", "...##########",
	"...##########", "...##########", "...##########", "...##########",
	"...##########", "...##########", "...##########", "...##########",
	"...##########", "", "", ""};
constexpr const char* kRewind[16] = {"", "", "", "", "..##.......##",
	"..##.....####", "..##...######", "..##.########", "..##.########",
	"..##...######", "..##.....####", "..##.......##", "", "", "", ""};
constexpr const char* kForward[16] = {"", "", "", "", "...##.......##",
	"...####.....##", "...######...##", "...########.##", "...########.##",
	"...######...##", "...####.....##", "...##.......##", "", "", "", ""};

constexpr Icon16 kViewAllIcon = make_icon(kViewAll);
constexpr Icon16 kViewChangingIcon = make_icon(kViewChanging);
constexpr Icon16 kExpandLayersIcon = make_icon(kExpandLayers);
constexpr Icon16 kMinimizeLayersIcon = make_icon(kMinimizeLayers);
constexpr Icon16 kPreviousIcon = make_icon(kPrevious);
constexpr Icon16 kNextIcon = make_icon(kNext);
constexpr Icon16 kPlayIcon = make_icon(kPlay);
constexpr Icon16 kStopIcon = make_icon(kStop);
constexpr Icon16 kRewindIcon = make_icon(kRewind);
constexpr Icon16 kForwardIcon = make_icon(kForward);

constexpr Icon16 kTopIcon = make_icon(kTop);
constexpr Icon16 kUpIcon = make_icon(kUp);
constexpr Icon16 kDownIcon = make_icon(kDown);
constexpr Icon16 kBottomIcon = make_icon(kBottom);
constexpr Icon16 kTrashIcon = make_icon(kTrash);

} // namespace

// These point into constant tables that last for the whole run, which lets a button keep the
// pointer instead of copying the bytes. A const object at namespace scope is local to its source
// file by default; the extern declarations in the header are what make these names visible
// elsewhere.
const unsigned char* const top_bmp = kTopIcon.bytes;
const unsigned char* const up_bmp = kUpIcon.bytes;
const unsigned char* const down_bmp = kDownIcon.bytes;
const unsigned char* const bottom_bmp = kBottomIcon.bytes;
const unsigned char* const trash_bmp = kTrashIcon.bytes;
const unsigned char* const AnimationViewAll = kViewAllIcon.bytes;
const unsigned char* const AnimationViewNotAll = kViewChangingIcon.bytes;
const unsigned char* const AnimationELayers = kExpandLayersIcon.bytes;
const unsigned char* const AnimationCLayers = kMinimizeLayersIcon.bytes;
const unsigned char* const AnimationPrev = kPreviousIcon.bytes;
const unsigned char* const AnimationNext = kNextIcon.bytes;
const unsigned char* const AnimationPlay = kPlayIcon.bytes;
const unsigned char* const AnimationStop = kStopIcon.bytes;
const unsigned char* const AnimationRew = kRewindIcon.bytes;
const unsigned char* const AnimationFwd = kForwardIcon.bytes;
// Shares its table with trash_bmp, so a change to the kTrash drawing shows in the list panels and
// in the animation window alike.
const unsigned char* const AnimationTrash = kTrashIcon.bytes;


// Both bitmaps must hold one byte per pixel and be at least `width` by `height`, and `disabled`
// must be no smaller than `enabled`, since the whole of the latter's memory is copied into it. A
// null argument leaves both untouched.
void
qv_panel_cmap_icon(BBitmap* enabled, BBitmap* disabled,
	const unsigned char* bytes, int32 width, int32 height)
{
	if (enabled == nullptr || disabled == nullptr || bytes == nullptr)
		return;
	const int32 row = enabled->BytesPerRow();
	uint8* bits = static_cast<uint8*>(enabled->Bits());
	// Bitmap rows can be padded: a 16-pixel row fits exactly and the icon goes over in one copy,
	// while a 10-pixel icon in 12-byte rows has to go row by row or each row would start two bytes
	// too early.
	if (row == width) {
		memcpy(bits, bytes, size_t(width) * height);
	} else {
		for (int32 y = 0; y < height; y++)
			memcpy(bits + y * row, bytes + y * width, size_t(width));
	}
	memcpy(disabled->Bits(), bits, size_t(enabled->BitsLength()));
	uint8* thin = static_cast<uint8*>(disabled->Bits());
	const int32 thinRow = disabled->BytesPerRow();
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			// Leaves a checkerboard: row 0 keeps columns 0, 2, 4 and so on, row 1 keeps 1, 3, 5,
			// and the background shows through the gaps.
			if ((x + y) % 2 == 1)
				thin[y * thinRow + x] = 255;
		}
	}
}


// `icon` must point to 256 bytes that outlive the button: only the pointer is kept, and SetIcon
// reads it again at each render setup.
BmpButtons::BmpButtons(const unsigned char* icon, const char* name,
	uint32 mode)
	:
	QVButton(name, mode),
	fNormal(new BBitmap(BRect(0, 0, 15, 15), B_CMAP8)),
	fDisabled(new BBitmap(BRect(0, 0, 15, 15), B_CMAP8)),
	fIcon(icon)
{
	SetBackgroundPen(QV_PEN_BG_BUTTON);
	SetFrameType(QV_FRAME_FLAT);
	SetIcon();
	ResetLayout(true, false);
}


BmpButtons::~BmpButtons()
{
	delete fNormal;
	delete fDisabled;
}


// Rebuilds all four pictures from the icon bytes. The 8-bit pair has to be filled first, because
// the screen versions are made from it; reset then frees the previous screen versions.
void
BmpButtons::SetIcon()
{
	qv_panel_cmap_icon(fNormal, fDisabled, fIcon, 16, 16);
	// Made again with the pictures, once the button's window knows its
	// screen's scale.
	const int32 scale = qv_screen_scale();
	fScreenNormal.reset(qv_pixel_art_for_screen(fNormal, scale));
	fScreenDisabled.reset(qv_pixel_art_for_screen(fDisabled, scale));
}


// Runs again whenever the button is set up for rendering, so the background follows the parent's
// and replaces the pen set in the constructor.
void
BmpButtons::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	SetBackgroundFromParent();
	SetIcon();
}


// One pixel inside the frame, and one further right and down while pressed, so the icon moves with
// the button. With the frame's inside starting at (10, 5) the icon goes to (11, 6), or to (12, 7)
// when down. The mask leaves only the level bits to compare, so a focused button shifts as well.
QVPoint<int32>
BmpButtons::IconOrigin()
{
	const QVRect<int32> inner = CutFrame(Frame());
	QVPoint<int32> origin(inner.left + 1, inner.top + 1);
	if ((FrameState() & QV_STATE_LEVEL_MASK) == QV_STATE_DOWN)
		origin += QVPoint<int32>(1, 1);
	return origin;
}


// Calls QVFrame's drawing directly, not QVButton's, and then puts the icon on top.
void
BmpButtons::Draw(QVRect<int32> update)
{
	QVFrame::Draw(update);
	// The screen version is null when none was made for this scale; the 8-bit picture of the same
	// state is then drawn instead.
	const BBitmap* shown = (IsEnabled() ? fScreenNormal : fScreenDisabled).get();
	DrawBitmap(shown != nullptr ? shown : IsEnabled() ? fNormal : fDisabled,
		IconOrigin());
}


// Changes the focus bit alone, so a button that is pressed while focus moves keeps its pressed
// look.
void
BmpButtons::FocusChanged(bool focused)
{
	SetFrameState(focused ? FrameState() | QV_STATE_FOCUSED
		: FrameState() & ~uint32(QV_STATE_FOCUSED));
	RedrawSelf();
}


// The 16-pixel icon plus the one-pixel margin on each side that IconOrigin leaves makes 18; with
// insets of 2 left and right the button is 22 pixels square.
QVPoint<int32>
BmpButtons::MinSize()
{
	const QVRect<int32> insets = FrameRect();
	const int32 side = 18 + insets.left + insets.right;
	return QVPoint<int32>(side, side);
}


// Equal to the minimum, so layout can't stretch the button away from its icon.
QVPoint<int32>
BmpButtons::MaxSize()
{
	return MinSize();
}


// `bits` must hold width * height bytes, row after row without padding, and must outlive the
// button, which keeps only the pointer. SetIcon comes last because it reads the bitmaps, the
// pointer and the size set up above.
QVBmpButton::QVBmpButton(int32 width, int32 height, const unsigned char* bits,
	int32 extra, const char* label, uint32 flags)
	:
	QVButton(label, flags),
	fEnabled(new BBitmap(BRect(0, 0, width - 1, height - 1), B_CMAP8)),
	fDisabled(new BBitmap(BRect(0, 0, width - 1, height - 1), B_CMAP8)),
	fBits(bits),
	fWidth(width),
	fHeight(height),
	fExtra(extra)
{
	SetBackgroundPen(QV_PEN_BG_BUTTON);
	SetIcon();
}


QVBmpButton::~QVBmpButton()
{
	delete fEnabled;
	delete fDisabled;
}


void
QVBmpButton::SetIcon()
{
	qv_panel_cmap_icon(fEnabled, fDisabled, fBits, fWidth, fHeight);
}


// The picture is made again here from the kept bytes, as in BmpButtons, but without a separate
// version for the screen's scale.
void
QVBmpButton::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	SetBackgroundFromParent();
	SetIcon();
}


void
QVBmpButton::Draw(QVRect<int32> update)
{
	const QVRect<int32> inner = CutFrame(Frame());
	QVFrame::Draw(update);
	const BBitmap* bitmap = IsEnabled() ? fEnabled : fDisabled;
	const BRect bounds = bitmap->Bounds();
	// Leaves out the picture's outermost pixel on each side: a 16-pixel wide bitmap has bounds 0
	// to 15, so columns 1 to 14 are used, with the frame's whole inside as the destination.
	const QVRect<int32> source(1, 1, int32(bounds.right) - 1,
		int32(bounds.bottom) - 1);
	SetHighPen(QV_PEN_TEXT);
	DrawBitmap(bitmap, source, inner);
}


// `fExtra` is added once to each dimension, not once per side: a width of 20 with an extra of 4
// and insets of 2 and 2 gives 28.
QVPoint<int32>
QVBmpButton::MinSize()
{
	const QVRect<int32> insets = FrameRect();
	return QVPoint<int32>(fWidth + fExtra + insets.left + insets.right,
		fHeight + fExtra + insets.left + insets.right);
}


QVPoint<int32>
QVBmpButton::MaxSize()
{
	return MinSize();
}


// The window is locked only while the button's place is read and converted. Lock is the last
// condition tested, so each early return happens with no lock to give back.
void
qv_panel_pop_menu(QVButton* button, BPopUpMenu* menu)
{
	QVContainer* container = button->Container();
	if (!button->IsEnabled() || container == nullptr
		|| container->Window() == nullptr || !container->Window()->Lock())
		return;
	// The frame is in the container's coordinates, while the menu needs a screen position. With
	// the container's origin at (100, 200) on the screen, a frame with left 10 and bottom 30 opens
	// the menu at (111, 231).
	const QVRect<int32> frame = button->Frame();
	BPoint where = container->ConvertToScreen(BPoint(frame.left,
		frame.bottom));
	container->Window()->Unlock();
	where.x += 1;
	where.y += 1;
	// The flags make the chosen item deliver its message, leave the menu to open in the usual way
	// rather than stay open regardless, and run it asynchronously, so this call returns without
	// waiting for a choice.
	menu->Go(where, true, false, true);
}


namespace {

// Radio mode and taking the label from the marked item, both on by default in BPopUpMenu, are
// switched off: the buttons show their own label, and items are marked only if the owner asks for
// it.
BPopUpMenu*
new_menu()
{
	return new BPopUpMenu("", false, false, B_ITEMS_IN_COLUMN);
}

} // namespace


QVMenuButton::QVMenuButton(const char* label, const char* name, uint32 flags)
	:
	QVButton(name, flags),
	fMenu(new_menu())
{
	SetLabel(label, true);
}


// Deleting the menu also deletes the items still in it, so items a caller wants to keep must be
// removed first.
QVMenuButton::~QVMenuButton()
{
	delete fMenu;
}


// The result is the button's own answer to the press and tells nothing about the menu. A disabled
// button still goes through these steps, but qv_panel_pop_menu then opens nothing.
bool
QVMenuButton::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	const bool answer = QVButton::MouseDown(point, buttons, clicks);
	// The pop-up menu takes the mouse from here: the release goes to the
	// menu, never to the button, which would stay drawn pressed after the
	// menu closes. The press ends, without invoking, before it opens.
	SetPressed(false);
	QVButton::MouseUp(point);
	qv_panel_pop_menu(this, fMenu);
	return answer;
}


// Reaches only the items in the menu at the time of the call, so it belongs after the items have
// been added; later ones need their own target or another call.
status_t
QVMenuButton::SetTargetForItems(BHandler* target)
{
	return fMenu->SetTargetForItems(target);
}


status_t
QVMenuButton::SetTargetForItems(BMessenger messenger)
{
	return fMenu->SetTargetForItems(messenger);
}


void
QVMenuButton::SetRadioMode(bool on)
{
	fMenu->SetRadioMode(on);
}


// From here to FindMarked the calls pass straight to the menu, under BMenu's rules: an added item
// or submenu belongs to the menu from then on.
bool QVMenuButton::IsRadioMode() const { return fMenu->IsRadioMode(); }
bool QVMenuButton::AddItem(BMenuItem* item) { return fMenu->AddItem(item); }
bool QVMenuButton::AddItem(BMenuItem* item, int32 index)
	{ return fMenu->AddItem(item, index); }
bool QVMenuButton::AddItem(BMenu* submenu) { return fMenu->AddItem(submenu); }
bool QVMenuButton::AddItem(BMenu* submenu, int32 index)
	{ return fMenu->AddItem(submenu, index); }
bool QVMenuButton::AddSeparatorItem() { return fMenu->AddSeparatorItem(); }
// A removed item is not deleted; it goes back to the caller, who must add it elsewhere or delete
// it.
BMenuItem* QVMenuButton::RemoveItem(int32 index)
	{ return fMenu->RemoveItem(index); }
bool QVMenuButton::RemoveItem(BMenuItem* item) { return fMenu->RemoveItem(item); }
BMenuItem* QVMenuButton::ItemAt(int32 index) const
	{ return fMenu->ItemAt(index); }
BMenu* QVMenuButton::SubmenuAt(int32 index) const
	{ return fMenu->SubmenuAt(index); }
int32 QVMenuButton::CountItems() const { return fMenu->CountItems(); }
int32 QVMenuButton::IndexOf(BMenuItem* item) const
	{ return fMenu->IndexOf(item); }
int32 QVMenuButton::IndexOf(BMenu* submenu) const
	{ return fMenu->IndexOf(submenu); }
BMenuItem* QVMenuButton::FindItem(uint32 command) const
	{ return fMenu->FindItem(command); }
BMenuItem* QVMenuButton::FindItem(const char* label) const
	{ return fMenu->FindItem(label); }
BMenuItem* QVMenuButton::FindMarked() const { return fMenu->FindMarked(); }


// `fPending` starts false, so Invoke does nothing until a choice arrives from the menu.
QVMenuFieldButton::QVMenuFieldButton(const char* name, uint32 flags)
	:
	QVButton(name, flags),
	fMenu(new_menu()),
	fCurrent(nullptr),
	fPending(false)
{
	SetLabel("<none>", true);
}


QVMenuFieldButton::~QVMenuFieldButton()
{
	delete fMenu;
}


// Replaces whatever message the item had, so that choosing it reports to this button and not to a
// target of its own. With no looper given, the target is found through this handler, which must
// therefore already belong to a window; the callers check that first.
void
QVMenuFieldButton::_Adopt(BMenuItem* item)
{
	item->SetMessage(new BMessage('item'));
	item->SetTarget(this, nullptr);
}


// Fails until the button is in a window, so a panel has to fill the field after attaching it. On
// that failure the item is untouched and still the caller's.
bool
QVMenuFieldButton::AddItem(BMenuItem* item)
{
	if (Window() == nullptr || item == nullptr)
		return false;
	_Adopt(item);
	return fMenu->AddItem(item);
}


bool
QVMenuFieldButton::AddItem(BMenuItem* item, int32 index)
{
	if (Window() == nullptr || item == nullptr)
		return false;
	_Adopt(item);
	return fMenu->AddItem(item, index);
}


// Appends by way of the indexed version, so the window and null checks and the adoption of the
// items apply here too.
bool
QVMenuFieldButton::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}


bool
QVMenuFieldButton::AddItem(BMenu* submenu, int32 index)
{
	if (Window() == nullptr || submenu == nullptr)
		return false;
	// Only the submenu's direct entries are adopted, and only those present now. An entry that
	// opens a further submenu is passed over, and the items below it keep their own message and
	// target.
	for (int32 i = 0; i < submenu->CountItems(); i++) {
		BMenuItem* item = submenu->ItemAt(i);
		if (item != nullptr && item->Submenu() == nullptr)
			_Adopt(item);
	}
	return fMenu->AddItem(submenu, index);
}


// A separator sends nothing and needs no adopting, but it is held to the same window condition as
// the items.
bool
QVMenuFieldButton::AddSeparatorItem()
{
	if (Window() == nullptr)
		return false;
	return fMenu->AddSeparatorItem();
}


BMenuItem* QVMenuFieldButton::RemoveItem(int32 index)
	{ return fMenu->RemoveItem(index); }
bool QVMenuFieldButton::RemoveItem(BMenuItem* item)
	{ return fMenu->RemoveItem(item); }
BMenuItem* QVMenuFieldButton::ItemAt(int32 index) const
	{ return fMenu->ItemAt(index); }
BMenu* QVMenuFieldButton::SubmenuAt(int32 index) const
	{ return fMenu->SubmenuAt(index); }
int32 QVMenuFieldButton::CountItems() const { return fMenu->CountItems(); }
int32 QVMenuFieldButton::IndexOf(BMenuItem* item) const
	{ return fMenu->IndexOf(item); }
int32 QVMenuFieldButton::IndexOf(BMenu* submenu) const
	{ return fMenu->IndexOf(submenu); }
BMenuItem* QVMenuFieldButton::FindItem(uint32 command) const
	{ return fMenu->FindItem(command); }
BMenuItem* QVMenuFieldButton::FindItem(const char* label) const
	{ return fMenu->FindItem(label); }


void
QVMenuFieldButton::SetCurrentItem(BMenuItem* item)
{
	fCurrent = item;
	SetLabel(item != nullptr ? item->Label() : "<none>", true);
}


// Swaps in a fresh menu instead of removing items one by one. The old items are deleted with the
// old menu, so `fCurrent` is cleared first, and pointers to them or to the menu from Menu() are no
// longer valid afterwards.
void
QVMenuFieldButton::MakeEmpty()
{
	fCurrent = nullptr;
	SetLabel("<none>", true);
	delete fMenu;
	fMenu = new_menu();
}


// Receives the message that _Adopt gave each item. A menu item adds itself to its message as
// "source" when chosen, which is how the choice is recognised. Choosing the current item again
// ends at the check below, so the target hears only of real changes.
void
QVMenuFieldButton::MessageReceived(BMessage* message)
{
	if (message->what != 'item') {
		BHandler::MessageReceived(message);
		return;
	}
	void* source = nullptr;
	if (message->FindPointer("source", &source) != B_OK || source == nullptr
		|| source == fCurrent)
		return;
	BMenuItem* item = static_cast<BMenuItem*>(source);
	SetLabel(item->Label(), true);
	fCurrent = item;
	// Set just before the call because Invoke sends nothing without it; label and current item are
	// updated earlier, so a target that asks for FindMarked gets the new choice.
	fPending = true;
	Invoke(nullptr);
}


bool
QVMenuFieldButton::MouseDown(QVPoint<int32> point, uint32 buttons,
	int32 clicks)
{
	const bool answer = QVButton::MouseDown(point, buttons, clicks);
	// The pop-up menu takes the mouse from here: the release goes to the
	// menu, never to the button, which would stay drawn pressed after the
	// menu closes. The press ends, without invoking, before it opens.
	SetPressed(false);
	QVButton::MouseUp(point);
	qv_panel_pop_menu(this, fMenu);
	return answer;
}


// Lets through only the call made by MessageReceived after a new choice; a plain click or key
// press that ends up here returns B_OK and sends nothing. The flag is cleared before sending, so
// one choice gives one message.
status_t
QVMenuFieldButton::Invoke(BMessage* message)
{
	if (!fPending)
		return B_OK;
	fPending = false;
	return QVButton::Invoke(message);
}
