// The roll-over page exporter: its place in the registry and its fixed
// answers. Its export happens in its own window (ShowExport), which writes
// one GIF per mouse event and the page that swaps them.
#ifndef QV_JAVASCRIPT_IO_H
#define QV_JAVASCRIPT_IO_H

#include "QVRasterIO.h"

class QVJavaScriptIO : public QVRasterAnimIO {
public:
	const char* MenuName() override { return "JavaScript"; }
	const char* Extension() override { return ".html"; }
	const char* MimeType() override { return "text/html"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 8; }

	bool ShowExport(char* path, QVDocument* doc, int32 viewer,
		QVMessage* params) override;
};

#endif
