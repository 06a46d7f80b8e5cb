// vellumix-doc FILE [--script SCRIPT [--save OUT]] [--tree] [--png OUT]:
// opens a document, or a picture, animation or 3D object file as a new
// document, the way the editor opens it; replays a gesture script on view
// 0 and saves the document (into OUT, else into FILE); prints its layer
// tree (class, identifier, name, object type and mode in view 0, key
// frames of the position and visibility envelopes) and writes view 0's
// composed canvas as a PNG picture.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "GestureScript.h"

#include "QVEnvelopBool.h"
#include "QVEnvelopQVPointDouble.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "String.h"
#include "TemporaryFiles.h"
#ifdef VELLUMIX_PANEL_KIT
#include "QVOptionControlMaker.h"
#endif

// The off-screen renderer of 3D layers keeps allocations of its own for the
// process, which it never frees; they are not this program's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}


namespace {

int
usage()
{
	fprintf(stderr, "usage: vellumix-doc FILE [--script SCRIPT [--save OUT]]"
		" [--tree] [--png OUT]\n");
	return 2;
}


void
print_tree(QVLayer* layer, int depth)
{
	QVMessage archive(uint32(0));
	// The class name as the layer archives it, without its children.
	const char* className = "?";
	std::string name;
	std::string extra;
	if (QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer)) {
		className = "object";
		name = object->Name() != nullptr ? object->Name() : "";
		char text[160];
		snprintf(text, sizeof(text), " type \"%s\" mode %u keys %d/%d",
			object->Type(), unsigned(object->ObjectMode(0)),
			int(object->PositionEnvelop()->CountKeyFrames()),
			int(object->HiddenEnvelop()->CountKeyFrames()));
		extra = text;
	} else if (QVUserLayer* user = dynamic_cast<QVUserLayer*>(layer)) {
		className = "QVUserLayer";
		name = user->Name() != nullptr ? user->Name() : "";
	} else if (layer->InheritsFrom("QVViewerLayer"))
		className = "QVViewerLayer";
	else if (layer->InheritsFrom("QVCacheLayer"))
		className = "QVCacheLayer";
	printf("%*s%s id %d", depth * 2, "", className, int(layer->ID()));
	if (!name.empty())
		printf(" \"%s\"", name.c_str());
	printf("%s\n", extra.c_str());
	for (int32 i = 0; i < layer->CountChildren(); i++)
		print_tree(layer->ChildAt(i), depth + 1);
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc < 2)
		return usage();
	const char* path = argv[1];
	bool tree = false;
	std::string png;
	std::string script;
	std::string save;
	for (int i = 2; i < argc; i++) {
		if (strcmp(argv[i], "--tree") == 0)
			tree = true;
		else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			png = argv[++i];
		else if (strcmp(argv[i], "--script") == 0 && i + 1 < argc)
			script = argv[++i];
		else if (strcmp(argv[i], "--save") == 0 && i + 1 < argc)
			save = argv[++i];
		else
			return usage();
	}
	if (!save.empty() && script.empty())
		return usage();
	// What a killed save of an earlier run left beside its document goes.
	platform_detail::RemoveStaleTemporaries();

#ifdef VELLUMIX_PANEL_KIT
	// The tools draw with the editor's option controls, so that what a
	// script draws gets the settings it gets in the editor.
	QVOptionControlFactory::SetMaker(&qv_make_option_control);
#endif
	QVToolState tools;
	qv_toolstate = &tools;
	// The views are script windows, which track rubber bands for the
	// script's releases.
	if (!script.empty())
		gesture_script::InstallWindows();
	const char* name = strrchr(path, '/');
	name = name != nullptr ? name + 1 : path;
	BString error;
	std::unique_ptr<QVLayerDocument> document(QVLayerDocument::Load(path, name,
		false, &error));
	if (document == nullptr) {
		fprintf(stderr, "vellumix-doc: %s\n", error.String());
		qv_toolstate = nullptr;
		return 1;
	}
	// A damaged picture opens with what could be read of it.
	if (error.Length() > 0)
		fprintf(stderr, "vellumix-doc: %s\n", error.String());
	QVRect<int32> frame = document->Frame();
	printf("frame %d %d %d %d\nobjects %d\n", int(frame.left), int(frame.top),
		int(frame.right), int(frame.bottom), int(document->CountObjects()));
	int status = 0;
	if (!script.empty()) {
		std::string failure;
		if (!gesture_script::Run(document.get(), script.c_str(), &failure)) {
			fprintf(stderr, "vellumix-doc: %s\n", failure.c_str());
			document.reset();
			qv_toolstate = nullptr;
			return 1;
		}
		BString saveError;
		const std::string target = save.empty() ? path : save;
		if (!document->SaveInto(target.c_str(), false, &saveError)) {
			fprintf(stderr, "vellumix-doc: %s\n", saveError.String());
			status = 1;
		}
		printf("frame %d %d %d %d\nobjects %d\n", int(document->Frame().left),
			int(document->Frame().top), int(document->Frame().right),
			int(document->Frame().bottom), int(document->CountObjects()));
	}
	if (tree)
		print_tree(document->ViewerLayer(), 0);

	if (!png.empty()) {
		std::unique_ptr<QVRaster> raster(document->ExportRaster(0));
		QVRasterFile writer(png.c_str(), false);
		writer.SetRaster(raster.get());
		if (raster == nullptr || !writer.WriteToFile(0, png.c_str())) {
			fprintf(stderr, "vellumix-doc: cannot write %s\n", png.c_str());
			status = 1;
		}
	}
	document.reset();
	qv_toolstate = nullptr;
	return status;
}
