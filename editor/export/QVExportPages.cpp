/*
 * Composes the HTML page that accompanies an exported still image and writes it to disk.
 * WriteStillPage maps the virtual paths to real ones and dates the page, then StillPage assembles
 * the text with the escaping helpers, and the result is written in one go. The maker address is
 * the only shared state; it sits behind a lock and decides whether the page contains links.
 */
#include "QVExportPages.h"

#include <stdio.h>
#include <time.h>

#include <mutex>

#include "PathMapping.h"

namespace {

std::mutex sAddressLock;
// No address by default: a link to a page that is not there would only
// mislead the reader.
std::string sAddress;

}	// namespace


std::string
QVExportPages::MakerAddress()
{
	std::lock_guard<std::mutex> lock(sAddressLock);
	// The copy is made while the lock is held, so the caller's string is unaffected by a later
	// SetMakerAddress.
	return sAddress;
}


void
QVExportPages::SetMakerAddress(const char* address)
{
	std::lock_guard<std::mutex> lock(sAddressLock);
	// A null address clears the setting; a std::string must not be assigned a null pointer.
	sAddress = address != nullptr ? address : "";
}


std::string
QVExportPages::HtmlEscape(const std::string& text)
{
	std::string out;
	out.reserve(text.size());
	// One pass over the input, so the ampersands written here are not escaped again: "a<b" becomes
	// "a&lt;b".
	for (char c : text) {
		switch (c) {
			case '&': out += "&amp;"; break;
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '"': out += "&quot;"; break;
			case '\'': out += "&#39;"; break;
			default: out += c; break;
		}
	}
	return out;
}


std::string
QVExportPages::UrlEncode(const std::string& text)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string out;
	out.reserve(text.size());
	// The bytes must be unsigned, or those above 127 could turn negative and index outside kHex. A
	// space, 32, splits into 2 and 0 and becomes "%20".
	for (unsigned char c : text) {
		const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
			|| (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
			|| c == '~' || c == '/';
		if (plain) {
			out += char(c);
		} else {
			out += '%';
			out += kHex[c >> 4];
			out += kHex[c & 15];
		}
	}
	return out;
}


std::string
QVExportPages::FileName(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


std::string
QVExportPages::PagePath(const std::string& imagePath)
{
	const size_t slash = imagePath.rfind('/');
	const size_t dot = imagePath.rfind('.');
	std::string base = imagePath;
	// A dot counts only in the last part of the path: "/a.b/pic" becomes "/a.b/pic.html", and
	// "/a/pic.gif" becomes "/a/pic.html".
	if (dot != std::string::npos
		&& (slash == std::string::npos || dot > slash))
		base = imagePath.substr(0, dot);
	return base + ".html";
}


std::string
QVExportPages::StillPage(const std::string& imagePath, int32 width,
	int32 height, uint32 background, const std::string& when)
{
	const std::string name = FileName(imagePath);
	const std::string shown = HtmlEscape(name);
	const std::string address = HtmlEscape(MakerAddress());
	const bool linked = !address.empty();
	char colour[32];
	// The alpha byte is left out: 0xFF336699 gives #336699.
	snprintf(colour, sizeof(colour), " bgcolor=#%02X%02X%02X",
		unsigned((background >> 16) & 0xFF), unsigned((background >> 8) & 0xFF),
		unsigned(background & 0xFF));
	char size[64];
	// Starts by closing the quote of src and ends by opening that of alt, so it fits only between
	// the encoded name and the shown name below. Two numbers of 11 characters make 49 bytes with
	// the terminator, within the 64.
	snprintf(size, sizeof(size), "\" width=\"%d\" height=\"%d\" alt=\"",
		int(width), int(height));

	std::string page;
	page += "<html>\n<head>\n<title>\n" + shown + "\n</title>\n"
		"<meta http-equiv=\"Content-Type\" content=\"text/html; "
		"charset=iso-8859-1\">\n"
		"<meta name=\"description\" content=\"Vandoral's Vellumix Image\">\n"
		"</head>\n\n";
	page += "<body";
	page += colour;
	page += ">\n\n";
	page += "<!-- Copy the image code below and paste it where it should\n"
		"appear in your html document.\n";
	if (linked)
		page += "After 'href', replace Vandoral's link by your destination link.\n";
	page += "In the 'img src' line, replace the text after 'alt' by your own\n"
		"comment for this image. -->\n\n<!-- BEGIN CUT HERE -->\n\n";
	const std::string image = "<img src=\"" + UrlEncode(name) + size + shown
		+ ", made with Vellumix\" border=\"0\">";
	if (linked)
		page += "<a href=\"" + address + "\">\n" + image + "</a>\n\n";
	else
		page += image + "\n\n";
	page += "<!-- END CUT HERE -->\n\n";
	page += "<hr>\n<p>\nCreated with ";
	page += linked ? "<a href=\"" + address + "\">Vandoral</a>'s" : "Vandoral's";
	// The date brings its own line end, which puts the closing body tag on a new line.
	page += " Vellumix\nfrom file " + HtmlEscape(imagePath) + "\nat " + when;
	page += "</body>\n</html>\n";
	return page;
}


bool
QVExportPages::WriteStillPage(const std::string& imagePath, int32 width,
	int32 height, uint32 background)
{
	// The page names the picture by its place on this machine: the
	// program's own names for the home folder mean nothing to a browser.
	const std::string realImage = PathMapping::ToReal(imagePath);
	const std::string real = PathMapping::ToReal(PagePath(imagePath));
	if (real.empty() || realImage.empty())
		return false;
	FILE* file = fopen(real.c_str(), "w");
	if (file == nullptr)
		return false;
	time_t now = time(nullptr);
	char when[64];
	// Without a readable time the page is still written, with an empty date.
	if (ctime_r(&now, when) == nullptr)
		when[0] = '\0';
	const std::string text = StillPage(realImage, width, height, background,
		when);
	const bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
	// fclose comes first in the condition so that it runs even after a short write. It also
	// flushes, so an error that appears only then makes the result false too.
	return fclose(file) == 0 && ok;
}
