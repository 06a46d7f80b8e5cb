// vellumix-msgfile FILE: prints the header of a message file (the editor's
// documents and settings files) and, for each record, its form, its sizes and
// the message it holds. Exits 1 when the file is no message file or a record
// cannot be read.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PathMapping.h"
#include "QVBinFile.h"
#include "QVMessage.h"
#include "QVMsgFile.h"

namespace {

// The folder of the file on the command line, seen by the editor's streams,
// which take paths of the virtual file system.
const char* const kMountPoint = "/boot/var/vellumix-msgfile";


std::string
VirtualPathOf(const char* argument)
{
	char real[PATH_MAX];
	if (realpath(argument, real) == nullptr)
		return std::string();
	const std::string path(real);
	std::string virtualPath;
	if (PathMapping::ToVirtual(path, &virtualPath))
		return virtualPath;
	const size_t slash = path.rfind('/');
	PathMapping::Mount(kMountPoint, slash == 0 ? "/" : path.substr(0, slash));
	return std::string(kMountPoint) + path.substr(slash);
}


// Walks the record words: the form and the sizes, without decoding.
bool
PrintRecordLayout(QVBinFile& file, int32 index)
{
	uint32 word;
	if (!file.ReadCheck32BE(word))
		return false;
	const uint32 length = word & 0x7FFFFFFF;
	if ((word & 0x80000000) != 0) {
		uint32 size;
		if (length < 4 || !file.ReadCheck32BE(size))
			return false;
		printf("record %ld: compressed, %lu bytes of zlib data, %lu bytes "
			"flattened\n", static_cast<long>(index),
			static_cast<unsigned long>(length - 4),
			static_cast<unsigned long>(size));
		return file.Seek(static_cast<int32>(length - 4), QV_BIN_SEEK_CUR);
	}
	printf("record %ld: plain, %lu bytes flattened\n", static_cast<long>(index),
		static_cast<unsigned long>(length));
	return length <= INT32_MAX
		&& file.Seek(static_cast<int32>(length), QV_BIN_SEEK_CUR);
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: vellumix-msgfile FILE\n");
		return 2;
	}
	const std::string path = VirtualPathOf(argv[1]);
	QVMsgFile messages;
	if (path.empty() || !messages.Open(path.c_str(), QV_BIN_READ)) {
		fprintf(stderr, "vellumix-msgfile: %s is no message file\n", argv[1]);
		return 1;
	}
	QVBinFile raw;
	raw.Open(path.c_str(), QV_BIN_READ);
	const uint32 signature = raw.Read32BE();
	const uint32 version = raw.Read32BE();
	const uint32 flags = raw.Read32BE();
	const uint32 count = raw.Read32BE();
	printf("signature '%c%c%c%c', version %lu, flags 0x%02lx (%s), %lu "
		"records\n", static_cast<char>(signature >> 24),
		static_cast<char>(signature >> 16), static_cast<char>(signature >> 8),
		static_cast<char>(signature), static_cast<unsigned long>(version),
		static_cast<unsigned long>(flags),
		messages.IsPacked() ? "packed" : "not packed",
		static_cast<unsigned long>(count));

	for (int32 i = 0; i < messages.CountMessages(); i++) {
		QVMessage message;
		if (!PrintRecordLayout(raw, i) || !messages.GetMessage(&message)) {
			fprintf(stderr, "vellumix-msgfile: record %ld cannot be read\n",
				static_cast<long>(i));
			return 1;
		}
		message.PrintToStream();
	}
	return 0;
}
