// Rows of the file lists with their entry type and path.
#include "EntryStringItem.h"

#include <cstring>

EntryStringItem::EntryStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BStringItem(text, outlineLevel, expanded), fType(kNone)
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
