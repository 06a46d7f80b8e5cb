// A desktop application entry as the type database and the roster read it:
// the entry file, then its Exec line turned into the argument vectors that
// would start it for two files. No program is started.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PathMapping.h"
#include "private/DesktopEntries.h"

namespace {
const char kEntry[] = "/boot/home/entry.desktop";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 64 * 1024 || !fuzz_write_file(kEntry, data, size))
		return 0;
	const std::string real = PathMapping::ToReal(kEntry);
	desktop_entries::LooksLikeEntry(real);
	desktop_entries::Entry entry;
	if (!desktop_entries::Read(real, &entry))
		return 0;
	std::vector<std::vector<std::string>> commands;
	const std::vector<std::string> files = {"/tmp/a b.png", "/tmp/c'd.png"};
	if (desktop_entries::ExpandExec(entry.exec, files, &commands)) {
		// A program name never comes from a file: it is the one the line
		// gives with no file at all (the line may name a program that is
		// spelt as one of the files).
		std::vector<std::vector<std::string>> bare;
		if (!desktop_entries::ExpandExec(entry.exec, {}, &bare) || bare.empty() || bare[0].empty())
			__builtin_trap();
		for (const std::vector<std::string>& argv : commands)
			if (argv.empty() || argv[0] != bare[0][0])
				__builtin_trap();
	}
	return 0;
}
