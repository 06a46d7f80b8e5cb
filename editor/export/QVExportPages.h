// The web pages written beside exported images: the page of one still image
// and the text helpers both page writers share. Names and paths from the
// file system are escaped before they enter a page, so a file name holding
// quotes or brackets stays text.
#ifndef QV_EXPORT_PAGES_H
#define QV_EXPORT_PAGES_H

#include <string>

#include "SupportDefs.h"

namespace QVExportPages {

// The web address the pages link their image to; a setting, empty by
// default, and the pages link nothing then.
std::string MakerAddress();
void SetMakerAddress(const char* address);

// & < > " and ' as character references.
std::string HtmlEscape(const std::string& text);
// Every byte outside A-Z a-z 0-9 - . _ ~ / as %XX, for an attribute value
// or script string that names a file.
std::string UrlEncode(const std::string& text);

// The part after the last "/" (the whole path without one).
std::string FileName(const std::string& path);
// The path without the extension of its last part, followed by ".html".
std::string PagePath(const std::string& imagePath);

// The page showing the image at `imagePath` of `width` x `height` pixels
// on the ARGB `background`, made at `when` (a ctime text, line end
// included).
std::string StillPage(const std::string& imagePath, int32 width,
	int32 height, uint32 background, const std::string& when);

// Writes the still page beside the image at the virtual `imagePath` (the
// page path of PagePath), dated now and naming the image by its real path;
// false when it cannot be written.
bool WriteStillPage(const std::string& imagePath, int32 width, int32 height,
	uint32 background);

}	// namespace QVExportPages

#endif
