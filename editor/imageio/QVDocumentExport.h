// The palette store: named 256-entry colour maps for reducing exported
// pictures to 8 bits. Entry 0 is the platform's 8-bit system colour map;
// the palette files of the folder "Palettes" beside the editor follow.
#ifndef QV_DOCUMENT_EXPORT_H
#define QV_DOCUMENT_EXPORT_H

#include "QVColor.h"
#include "QVList.h"
#include "SupportDefs.h"

struct QVColorMap {
	qv_color colors[256];
	// For each 15-bit colour (red in bits 10 to 14, green 5 to 9, blue 0 to
	// 4) the nearest palette index.
	uint8 inverse[32768];
	char name[257];
};

class QVDocumentExport {
public:
	QVDocumentExport();
	virtual ~QVDocumentExport();

	QVDocumentExport(const QVDocumentExport&) = delete;
	QVDocumentExport& operator=(const QVDocumentExport&) = delete;

	// Appends the maps of the palette files of the program's "Palettes"
	// folder (AppFiles::DataFolder()).
	void LoadPalettes();
	// The same from a folder of the virtual file system.
	void LoadPalettes(const char* folder);

	int32 CountMaps() const { return fMaps.CountItems(); }
	QVColorMap* MapAt(int32 index) const { return fMaps.ItemAt(index); }

	// Receives the start-up status lines ("Palettes : '%s' loaded"); the
	// application points it at its splash screen.
	static void SetStatusReporter(void (*reporter)(const char* text));

private:
	QVList<QVColorMap*> fMaps;
};

// The one store of the running editor, made at start-up.
extern QVDocumentExport* qv_document_export;

#endif
