/*
 * Builds the roll-over page as one string: each Dump method appends its part to fText, and
 * GetBuffer calls them in page order. The events collected by AddEvent drive the image
 * definitions, the swap functions and the handlers in the body, with _Is settling which kind an
 * event is. These parts agree only through names: the script objects are "img1" plus a suffix, the
 * same "img1" that the body gives to its image and passes to the functions.
 */
#include "QVJavaScriptGen.h"

#include <stdlib.h>
#include <string.h>

#include "QVExportPages.h"

namespace {

const char* const kOver = "onMouseOver";
const char* const kOut = "onMouseOut";
// The roll-over window's name for a press on the image.
const char* const kClick = "onclick";

}	// namespace


JSEvent::JSEvent(int32 kind, const char* name, const char* image)
	:
	kind(kind),
	name(name),
	image(image != nullptr ? strdup(image) : nullptr)
{
}


JSEvent::~JSEvent()
{
	// An event made without an image holds null here, which free accepts.
	free(image);
}


QVJavaScriptGen::~QVJavaScriptGen()
{
	for (JSEvent* event : fEvents)
		delete event;
}


void
QVJavaScriptGen::AddEvent(JSEvent* event)
{
	if (event == nullptr)
		return;
	fEvents.push_back(event);
	// Borrows the event's own copy of the name. It stays valid because events are deleted only in
	// the generator's destructor.
	if (event->kind == 1 && event->image != nullptr)
		fDefaultImage = event->image;
}


const char*
QVJavaScriptGen::GetBuffer()
{
	DumpHeader();
	DumpJSStart();
	// The definitions and functions go inside the script element that DumpJSStart opens and
	// DumpJSEnd closes, so these calls cannot change places.
	DumpImgDefs();
	DumpFunctions();
	DumpJSEnd();
	DumpBody();
	return fText.c_str();
}


bool
QVJavaScriptGen::_Is(const JSEvent* event, const char* name)
{
	// The comparison is case-sensitive: "onclick" matches, "onClick" does not. An event lacking a
	// name or an image matches nothing.
	return event->name != nullptr && event->image != nullptr
		&& strcmp(event->name, name) == 0;
}


void
QVJavaScriptGen::DumpHeader()
{
	fText += "<html>\n<head>\n"
		"<meta http-equiv=\"Content-Type\" content=\"text/html; "
		"charset=iso-8859-1\">\n"
		"<title>Vellumix javascript output</title>\n\n";
}


void
QVJavaScriptGen::DumpJSStart()
{
	fText += "<script LANGUAGE=\"JavaScript\">\n"
		"<!-- Hide from Non JavaScript capable Browsers\n\n";
}


void
QVJavaScriptGen::DumpImgDefs()
{
	fText += "browser = (((navigator.appName == \"Netscape\") && "
		"(parseInt(navigator.appVersion) >= 3 )) || "
		"((navigator.appName == \"Microsoft Internet Explorer\") && "
		"(parseInt(navigator.appVersion) >= 4 )))\n";
	fText += "if (browser)\n{\nif (document.images) {\n";
	for (const JSEvent* event : fEvents) {
		if (event->name == nullptr || event->image == nullptr)
			continue;
		fText += "// Image definition\n";
		const std::string image = QVExportPages::UrlEncode(event->image);
		if (_Is(event, kOver))
			fText += "img1over = new Image();\nimg1over.src = \"" + image + "\";\n";
		else if (_Is(event, kOut))
			fText += "img1out = new Image();\nimg1out.src = \"" + image + "\";\n";
		else if (_Is(event, kClick))
			fText += "img1click = new Image();\nimg1click.src = \"" + image + "\";\n";
	}
	fText += "}\n}\n\n";
}


void
QVJavaScriptGen::DumpFunctions()
{
	// One pass in event order: the functions come as their events do.
	for (const JSEvent* event : fEvents) {
		if (_Is(event, kOver)) {
			// The function finds its picture by name: called with "img1" it evaluates
			// "img1over.src", the object DumpImgDefs creates. Changing a suffix there means
			// changing it here too.
			fText += "// Over event function code\n"
				"function QV_imgOver(imgName) {\nif (document.images) {\n"
				"document[imgName].src = eval(imgName + \"over.src\");\n}\n}\n\n";
		} else if (_Is(event, kOut)) {
			fText += "// Out event function code\n"
				"function QV_imgOut(imgName) {\nif (document.images) {\n"
				"document[imgName].src = eval(imgName + \"out.src\");\n}\n}\n\n";
		} else if (_Is(event, kClick)) {
			fText += "// Click event function code\n"
				"function QV_imgClick(imgName) {\nif (document.images) {\n"
				"document[imgName].src = eval(imgName + \"click.src\");\n}\n}\n\n";
		}
	}
}


void
QVJavaScriptGen::DumpJSEnd()
{
	fText += "// Stop Hiding from non JavaScript Capable Browsers --> \n"
		"</script>\n</head>\n\n";
}


void
QVJavaScriptGen::DumpBody()
{
	// The anchor tag is left open so that the loop and the address can add attributes; the ">"
	// before the image closes it.
	fText += "<body>\n\n<!-- Http link, image declaration and default value. -->\n<a";
	for (const JSEvent* event : fEvents) {
		if (_Is(event, kOver))
			fText += " onMouseOver=\"QV_imgOver('img1')\"";
		else if (_Is(event, kOut))
			fText += " onMouseOut=\"QV_imgOut('img1')\"";
		else if (_Is(event, kClick))
			fText += " onClick=\"QV_imgClick('img1')\"";
	}
	// The image links somewhere only when an address was set.
	const std::string address = QVExportPages::MakerAddress();
	if (!address.empty())
		fText += " href=\"" + QVExportPages::HtmlEscape(address) + "\"";
	fText += "> <img NAME=\"img1\" src=\""
		+ QVExportPages::UrlEncode(fDefaultImage) + "\" border=\"0\"></a>\n\n";
	fText += "</body>\n</html>\n";
}
