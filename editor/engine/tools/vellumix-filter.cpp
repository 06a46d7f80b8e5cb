// vellumix-filter: lists the filters of the add-ons beside the program, or
// runs a duplicate of one of them over a PNG picture held in a tiled bitmap
// and writes the result as PNG through the translators.
//
// Usage: vellumix-filter --list
//        vellumix-filter NAME IN.png OUT.png [--threads N] [--param KEY=VALUE]...
// Each --param goes into the archive the filter restores its parameters
// from: "true" and "false" as booleans, anything else as a float.
// Paths are the system's own (not virtual): the files are read and written
// here, the translators only see their bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "QVBitmap.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVMessage.h"
#include "TranslationUtils.h"
#include "TranslatorRoster.h"

namespace {

void
usage()
{
	fprintf(stderr, "usage: vellumix-filter --list\n"
		"       vellumix-filter NAME IN.png OUT.png [--threads N]"
		" [--param KEY=VALUE]...\n");
}

void
list_filters(QVFilterManager& manager)
{
	for (int32 i = 0; i < manager.CountFilterLists(); i++) {
		qv_filter_list* list = manager.FilterListAt(i);
		printf("%s\n", list->name);
		for (int32 k = 0; k < list->filters->CountItems(); k++)
			printf("  %s\n", list->filters->ItemAt(k)->Name());
	}
}

QVGenericFilter*
find_filter(QVFilterManager& manager, const char* name)
{
	for (int32 i = 0; i < manager.CountFilterLists(); i++) {
		QVList<QVGenericFilter*>* filters = manager.FilterListAt(i)->filters;
		for (int32 k = 0; k < filters->CountItems(); k++) {
			if (strcmp(filters->ItemAt(k)->Name(), name) == 0)
				return filters->ItemAt(k);
		}
	}
	return nullptr;
}

BBitmap*
read_picture(const char* path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return nullptr;
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	BMemoryIO stream(bytes.data(), bytes.size());
	return BTranslationUtils::GetBitmap(&stream);
}

// Writes the pixels with their alpha: the translator keeps alpha for
// B_RGBA32 bitmaps, whose bytes lie as those of B_RGB32 ones.
bool
write_png(const BBitmap* picture, const char* path)
{
	BBitmap* bitmap = new BBitmap(picture->Bounds(), B_RGBA32);
	if (bitmap->BytesPerRow() != picture->BytesPerRow()) {
		delete bitmap;
		return false;
	}
	memcpy(bitmap->Bits(), picture->Bits(), static_cast<size_t>(bitmap->BitsLength()));
	BBitmapStream source(bitmap);
	BMallocIO png;
	status_t status = BTranslatorRoster::Default()->Translate(&source, nullptr,
		nullptr, &png, B_PNG_FORMAT);
	if (status != B_OK)
		return false;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char*>(png.Buffer()),
		static_cast<std::streamsize>(png.BufferLength()));
	return out.good();
}

// KEY=VALUE into the parameter archive; false when it is not of that form.
bool
add_parameter(QVMessage& parameters, const char* argument)
{
	const char* equals = strchr(argument, '=');
	if (equals == nullptr || equals == argument)
		return false;
	const std::string key(argument, equals);
	const char* value = equals + 1;
	if (strcmp(value, "true") == 0 || strcmp(value, "false") == 0)
		return parameters.AddBool(key.c_str(), strcmp(value, "true") == 0);
	char* end = nullptr;
	const float number = strtof(value, &end);
	if (end == value || *end != '\0')
		return false;
	return parameters.AddFloat(key.c_str(), number);
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "--list") == 0) {
		QVFilterManager manager;
		manager.Load();
		list_filters(manager);
		return 0;
	}
	int32 threads = 0;
	QVMessage parameters;
	if (argc < 4) {
		usage();
		return 2;
	}
	for (int i = 4; i < argc; i += 2) {
		if (i + 1 >= argc) {
			usage();
			return 2;
		}
		if (strcmp(argv[i], "--threads") == 0) {
			char* end = nullptr;
			long value = strtol(argv[i + 1], &end, 10);
			if (end == argv[i + 1] || *end != '\0' || value < 1) {
				usage();
				return 2;
			}
			threads = static_cast<int32>(value > 8 ? 8 : value);
		} else if (strcmp(argv[i], "--param") == 0) {
			if (!add_parameter(parameters, argv[i + 1])) {
				usage();
				return 2;
			}
		} else {
			usage();
			return 2;
		}
	}

	QVFilterManager manager;
	manager.Load();
	QVGenericFilter* prototype = find_filter(manager, argv[1]);
	if (prototype == nullptr) {
		fprintf(stderr, "vellumix-filter: no filter named \"%s\"\n", argv[1]);
		return 1;
	}
	std::unique_ptr<QVGenericFilter> filter(prototype->Duplicate());
	if (filter == nullptr) {
		fprintf(stderr, "vellumix-filter: \"%s\" cannot be duplicated\n",
			argv[1]);
		return 1;
	}
	filter->Init();
	if (!parameters.IsEmpty())
		filter->RestoreFilterParameters(&parameters);
	if (threads > 0)
		filter->SetCPUCount(threads);

	std::unique_ptr<BBitmap> picture(read_picture(argv[2]));
	if (picture == nullptr || picture->ColorSpace() != B_RGB32) {
		fprintf(stderr, "vellumix-filter: cannot read %s\n", argv[2]);
		return 1;
	}
	const BRect bounds = picture->Bounds();
	const int32 width = static_cast<int32>(bounds.Width()) + 1;
	const int32 height = static_cast<int32>(bounds.Height()) + 1;
	const int32 bytesPerRow = picture->BytesPerRow();
	uint8* bits = static_cast<uint8*>(picture->Bits());

	// B_RGB32 rows are the bitmap's pixel words as they lie in memory.
	QVBitmap source;
	QVBitmap dest;
	for (int32 y = 0; y < height; y++)
		source.SetLineAt(bits + static_cast<size_t>(y) * bytesPerRow, y, 0,
			width - 1);
	if (!filter->PerformFilter(&source, &dest, nullptr,
			QVRect<int32>(0, 0, width - 1, height - 1), false)) {
		fprintf(stderr, "vellumix-filter: the filter refused to run\n");
		return 1;
	}
	for (int32 y = 0; y < height; y++)
		dest.GetLineAt(y, 0, width - 1, false,
			bits + static_cast<size_t>(y) * bytesPerRow);

	if (!write_png(picture.get(), argv[3])) {
		fprintf(stderr, "vellumix-filter: cannot write %s\n", argv[3]);
		return 1;
	}
	return 0;
}
