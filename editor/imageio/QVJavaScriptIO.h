// The roll-over page exporter: its place in the registry and its fixed
// answers. Its writer and window come with the roll-over export.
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
};

#endif
