// A row of the local and host file lists: a text that knows whether it
// stands for a plain file, a folder or a link, and, for a local entry, its
// full path. The row draws the icon of that entry (or, for host rows, of a
// fixed local entry of the same kind) in front of its text.
#ifndef DROVI_ENTRY_STRING_ITEM_H
#define DROVI_ENTRY_STRING_ITEM_H

#include "ListItem.h"
#include "Rect.h"
#include "SupportDefs.h"

class BView;

class EntryStringItem : public BStringItem {
public:
	enum { kNone = -1, kFile = 0, kFolder = 1, kLink = 2 };
	static const int32 kPathSize = 1024;

	EntryStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~EntryStringItem() override;

	void SetType(int32 type);
	int32 Type() const;

	// Copies the path; a path of more than 1023 characters is refused (the
	// row keeps its old path) rather than cut, since a cut path would name
	// another entry. Returns whether the path was taken.
	bool SetPath(const char* path);
	const char* Path() const;

	// The entry whose icon the row shows: its own path when it has one, else
	// a fixed local entry of its kind; null for a row without an icon.
	const char* ReferencePath() const;

	// Line height for a font: trunc(ascent) + trunc(descent) + 1.
	static int32 LineHeightFor(float ascent, float descent);
	// Width the icon takes in front of the text: 18 when the mini icon fits
	// at its own size (line height above 16), else line height + 2.
	static int32 IconWidth(int32 lineHeight);

	// Draws the row into `owner` within `frame` the way the list view calls
	// it: the icon at the left (when the row has a type), then the text with
	// its selection highlight and, when `complete` or selected, its
	// background in the rest of the frame. The owner's drawing mode is
	// B_OP_OVER afterwards when an icon was drawn.
	void DrawItem(BView* owner, BRect frame, bool complete = false);
	// Draws the mini icon of the reference entry at the left of `frame` and
	// returns the width it took (0 when nothing was drawn). Reads the file
	// system at every call.
	int32 DrawTrackerBitmap(BView* owner, BRect frame);

	// The line height of the last drawing (0 before the first).
	int32 LineHeight() const;

private:
	void DrawText(BView* owner, BRect frame, bool complete);

	int32 fType;
	int32 fLineHeight;
	char fPath[kPathSize];
};

#endif
