// How each writing handler opens its export window and makes its options
// gadget: both go through the export library once it is installed. Without
// it a still export writes at once and no handler has options.
#include "QVGifIO.h"
#include "QVJavaScriptIO.h"
#include "QVJpegIO.h"
#include "QVPngIO.h"
#include "QVTargaIO.h"

namespace {

// Decides, for each format, between the installed export windows and a direct write. The
// ShowExport methods of the still handlers pass the result of _ExportParams to show_still, which
// opens the window or writes straight to the path. The animated and rollover exports have no such
// fallback and return false. The CreateView methods share create_options and differ only in the
// kind they ask for.
bool
show_still(QVRasterStillIO* io, QVMessage* copy, char* path,
	QVDocument* doc, int32 viewer, const char* title, int32 flags)
{
	QVExportWindows* windows = QVRasterIO::ExportWindows();
	if (windows == nullptr) {
		// The raster is passed as null, so Write has to render the picture from the document and
		// viewer. Without a path the answer is false.
		const bool written = path != nullptr
			&& io->Write(path, nullptr, doc, viewer, copy, nullptr);
		// The parameters belong to this function on this branch and are freed whether or not the
		// write worked. On the other branch the pointer goes on to ShowStill.
		delete copy;
		return written;
	}
	return windows->ShowStill(io, path, doc, viewer, copy, title, flags);
}


bool
create_options(QVExportWindows::Options kind, QVRasterView& view)
{
	QVExportWindows* windows = QVRasterIO::ExportWindows();
	return windows != nullptr && windows->CreateOptions(kind, view);
}

}	// namespace


bool
QVSimpleGifIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return show_still(this, _ExportParams(doc, params), path, doc, viewer,
		"Export to GIF Image", 63);
}


bool
QVSimpleGifIO::CreateView(QVRasterView& view)
{
	return create_options(QVExportWindows::kGifOptions, view);
}


bool
QVAnimGifIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	QVExportWindows* windows = ExportWindows();
	// Tested before _ExportParams runs, so this early return has no parameters to free.
	if (windows == nullptr)
		return false;
	return windows->ShowAnim(this, path, doc, viewer,
		_ExportParams(doc, params), "Export to Animated GIF", 63);
}


bool
QVAnimGifIO::CreateView(QVRasterView& view)
{
	return create_options(QVExportWindows::kAnimGifOptions, view);
}


bool
QVJpegIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return show_still(this, _ExportParams(doc, params), path, doc, viewer,
		"Export to JPEG", 15);
}


bool
QVJpegIO::CreateView(QVRasterView& view)
{
	return create_options(QVExportWindows::kJpegOptions, view);
}


bool
QVPngIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return show_still(this, _ExportParams(doc, params), path, doc, viewer,
		"Export to PNG", 31);
}


bool
QVPngIO::CreateView(QVRasterView& view)
{
	return create_options(QVExportWindows::kPngOptions, view);
}


bool
QVTargaIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	return show_still(this, _ExportParams(doc, params), path, doc, viewer,
		"Export to Targa", 31);
}


bool
QVTargaIO::CreateView(QVRasterView& view)
{
	return create_options(QVExportWindows::kTargaOptions, view);
}


bool
QVJavaScriptIO::ShowExport(char* path, QVDocument* doc, int32 viewer,
	QVMessage* params)
{
	// As in the animated export, the parameters are made only once there is a window to take them.
	QVExportWindows* windows = ExportWindows();
	if (windows == nullptr)
		return false;
	return windows->ShowRollOver(this, path, doc, viewer,
		_ExportParams(doc, params));
}
