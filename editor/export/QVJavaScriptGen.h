// The text of the roll-over page: one image named "img1" whose picture
// changes when the pointer enters ("onMouseOver") or leaves ("onMouseOut")
// it, or when it is clicked ("onclick"). Events of other names only add a
// comment line. Image names are
// percent-encoded where they enter the page, so a file name cannot change
// its markup or script; the page grows as needed.
#ifndef QV_JAVASCRIPT_GEN_H
#define QV_JAVASCRIPT_GEN_H

#include <string>
#include <vector>

#include "SupportDefs.h"

struct JSEvent {
	// 1 for the event whose image the page shows first, else 0.
	int32 kind = 0;
	// Not owned: kept alive by the caller while the page is built.
	const char* name = nullptr;
	// The image's file name, owned by the record (from strdup).
	char* image = nullptr;

	JSEvent(int32 kind, const char* name, const char* image);
	~JSEvent();
	JSEvent(const JSEvent&) = delete;
	JSEvent& operator=(const JSEvent&) = delete;
};

class QVJavaScriptGen {
public:
	QVJavaScriptGen() = default;
	~QVJavaScriptGen();
	QVJavaScriptGen(const QVJavaScriptGen&) = delete;
	QVJavaScriptGen& operator=(const QVJavaScriptGen&) = delete;

	// Takes the event (null is ignored); a default event's image becomes
	// the one shown first, a later default replacing an earlier one.
	void AddEvent(JSEvent* event);
	// Appends the whole page to the text and answers it; once per generator.
	const char* GetBuffer();

	void DumpHeader();
	void DumpJSStart();
	void DumpImgDefs();
	void DumpFunctions();
	void DumpJSEnd();
	void DumpBody();

private:
	// Whether the event takes part and is that exact name.
	static bool _Is(const JSEvent* event, const char* name);

	const char* fDefaultImage = "";
	std::vector<JSEvent*> fEvents;
	std::string fText;
};

#endif
