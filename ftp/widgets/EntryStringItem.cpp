// Rows of the file lists with their entry type and path, drawn as an icon
// followed by the text.
#include "EntryStringItem.h"

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "Entry.h"
#include "TrackerIcons.h"
#include "Font.h"
#include "StringCompare.h"
#include "View.h"

namespace {

// How much darker than the list's background a selected row is.
const int kSelectionShade = 64;
// How much lighter than black the text of a disabled row is.
const int kDisabledShade = 144;

rgb_color Darker(rgb_color color, int delta)
{
	return rgb_color{DownColor(color.red, delta), DownColor(color.green, delta),
		DownColor(color.blue, delta), color.alpha};
}

}  // namespace

EntryStringItem::EntryStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BStringItem(text, outlineLevel, expanded), fType(kNone), fLineHeight(0)
{
	fPath[0] = '\0';
}

EntryStringItem::~EntryStringItem() = default;

void EntryStringItem::SetType(int32 type) { fType = type; }
int32 EntryStringItem::Type() const { return fType; }

bool EntryStringItem::SetPath(const char* path)
{
	if (path == nullptr)
		path = "";
	size_t length = strlen(path);
	if (length >= sizeof(fPath))
		return false;
	memcpy(fPath, path, length + 1);
	return true;
}

const char* EntryStringItem::Path() const { return fPath; }

const char* EntryStringItem::ReferencePath() const
{
	if (fType == kNone)
		return nullptr;
	if (fPath[0] != '\0')
		return fPath;
	switch (fType) {
		case kFolder:
			return "/boot/apps";
		case kLink:
			return "/boot/beos/bin/awk";
		case kFile:
			return "/boot/beos/etc/profile";
		default:
			return nullptr;
	}
}

int32 EntryStringItem::LineHeightFor(float ascent, float descent)
{
	return static_cast<int32>(ascent) + static_cast<int32>(descent) + 1;
}

int32 EntryStringItem::IconWidth(int32 lineHeight)
{
	return lineHeight > 16 ? 18 : lineHeight + 2;
}

int32 EntryStringItem::LineHeight() const { return fLineHeight; }

void EntryStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (owner != nullptr) {
		font_height height;
		owner->GetFontHeight(&height);
		fLineHeight = LineHeightFor(height.ascent, height.descent);
	}
	if (fType != kNone)
		frame.left += DrawTrackerBitmap(owner, frame);
	DrawText(owner, frame, complete);
}

int32 EntryStringItem::DrawTrackerBitmap(BView* owner, BRect frame)
{
	if (owner == nullptr)
		return 0;
	const char* reference = ReferencePath();
	if (reference == nullptr)
		return 0;
	// Only the mini icon is drawn, so only it is looked up.
	auto mini = std::make_unique<BBitmap>(BRect(0, 0, 15, 15), B_CMAP8);
	if (mini->InitCheck() != B_OK)
		return 0;
	// Start transparent, so a look-up that leaves the bitmap as it is
	// draws nothing rather than a black square.
	memset(mini->Bits(), B_TRANSPARENT_8_BIT, mini->BitsLength());

	BEntry entry(reference, false);
	entry_ref ref;
	if (entry.InitCheck() != B_OK || !entry.Exists() || entry.GetRef(&ref) != B_OK)
		return 0;
	if (GetTrackerIcon(&ref, nullptr, mini.get()) != B_OK)
		return 0;

	// The icon's transparent pixels let the row's background through.
	owner->SetDrawingMode(B_OP_OVER);
	if (fLineHeight > 16) {
		owner->DrawBitmap(mini.get(), BPoint(frame.left + 1, frame.top));
	} else {
		owner->DrawBitmap(mini.get(), BRect(frame.left + 1, frame.top,
			frame.left + fLineHeight + 1, frame.top + fLineHeight));
	}
	return IconWidth(fLineHeight);
}

// The string item's part: background, selection and text. The text's
// baseline sits trunc(ascent) below the top, so the whole line height of the
// font fits the row.
void EntryStringItem::DrawText(BView* owner, BRect frame, bool complete)
{
	if (owner == nullptr || !frame.IsValid())
		return;
	rgb_color background = owner->ViewColor();
	if (background.alpha == 0)
		background = owner->LowColor();
	rgb_color oldHigh = owner->HighColor();
	rgb_color oldLow = owner->LowColor();

	if (IsSelected())
		background = Darker(background, kSelectionShade);
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	owner->SetLowColor(background);
	rgb_color black = {0, 0, 0, 255};
	owner->SetHighColor(IsEnabled() ? black
		: rgb_color{UpColor(0, kDisabledShade), UpColor(0, kDisabledShade),
			UpColor(0, kDisabledShade), 255});
	font_height height;
	owner->GetFontHeight(&height);
	owner->DrawString(Text(), BPoint(frame.left, frame.top + static_cast<int32>(height.ascent)));

	owner->SetHighColor(oldHigh);
	owner->SetLowColor(oldLow);
}
