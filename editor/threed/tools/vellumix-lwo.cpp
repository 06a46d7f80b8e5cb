// vellumix-lwo FILE [--png OUT --size N]: reads an object file, prints its
// vertex, face and surface counts, and with --png renders it lit into a
// picture of N x N pixels (256 unless given), turned a little so that
// three sides show.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "DemoSnapshot.h"
#include "QV3DLayer.h"
#include "QV3DObject.h"

// The off-screen renderer keeps allocations of its own for the process,
// which it never frees; the leak checker of a sanitized build passes them.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}

namespace {

int
usage()
{
	fprintf(stderr, "usage: vellumix-lwo FILE [--png OUT --size N]\n");
	return 2;
}

bool
write_png(QVBitmap* bitmap, int32 size, const std::string& path)
{
	BBitmap* picture = new BBitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	for (int32 y = 0; y < size; y++) {
		bitmap->GetLineAt(y, 0, size - 1, false, reinterpret_cast<uint32*>(
			static_cast<uint8*>(picture->Bits()) + y * picture->BytesPerRow()));
	}
	const bool written = demo_snapshot::WritePng(picture, path);
	delete picture;
	return written;
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc < 2)
		return usage();
	const char* path = argv[1];
	std::string png;
	int32 size = 256;
	for (int i = 2; i < argc; i++) {
		if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			png = argv[++i];
		else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc)
			size = atoi(argv[++i]);
		else
			return usage();
	}
	if (size < 1 || size > 8192) {
		fprintf(stderr, "vellumix-lwo: the size runs from 1 to 8192\n");
		return 2;
	}
	QV3DLayer layer(1, path);
	if (!QV3DLayer::Check(path) || !layer.Load(path)) {
		fprintf(stderr, "vellumix-lwo: %s is not a readable object file\n",
			path);
		return 1;
	}
	QV3DObject* mesh = layer.Mesh();
	printf("vertices %d\nfaces %d\nsurfaces %d\n", int(mesh->CountVertices()),
		int(mesh->CountFaces()), int(mesh->CountMaterials()));
	if (png.empty())
		return 0;
	layer.Render(QVRect<int32>(0, 0, size - 1, size - 1), 40.0f, 60.0f, 0.0f);
	if (!write_png(layer.Bitmap(), size, png)) {
		fprintf(stderr, "vellumix-lwo: cannot write %s\n", png.c_str());
		return 1;
	}
	return 0;
}
