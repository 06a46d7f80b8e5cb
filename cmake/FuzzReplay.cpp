// The main of a fuzz harness built without libFuzzer: every input of the
// harness's kept corpus goes once through its entry point, in the test tree's
// own compiler and sanitizers, so that the corpora are checked by every test
// run. A crash, a leak or a sanitizer report fails the run as it fails the
// fuzzer.
//
//   fuzz_replay_NAME FILE|FOLDER...
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only the harnesses that need a set-up define it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool IsFolder(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The files of a folder, in name order so that every run feeds the same
// sequence, or the path itself when it is a file.
bool AddInputs(const std::string& path, std::vector<std::string>& inputs)
{
	if (!IsFolder(path)) {
		inputs.push_back(path);
		return true;
	}
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr) {
		perror(path.c_str());
		return false;
	}
	std::vector<std::string> names;
	while (dirent* entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (name != "." && name != ".." && !IsFolder(path + "/" + name))
			names.push_back(name);
	}
	closedir(folder);
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
		inputs.push_back(path + "/" + name);
	return true;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	bytes.clear();
	uint8_t block[65536];
	size_t got;
	while ((got = fread(block, 1, sizeof block, file)) > 0)
		bytes.insert(bytes.end(), block, block + got);
	bool ok = ferror(file) == 0;
	fclose(file);
	return ok;
}

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> inputs;
	for (int i = 1; i < argc; i++) {
		if (!AddInputs(argv[i], inputs))
			return 1;
	}
	if (inputs.empty()) {
		fprintf(stderr, "fuzz replay: no inputs given\n");
		return 1;
	}
	if (LLVMFuzzerInitialize != nullptr)
		LLVMFuzzerInitialize(&argc, &argv);
	std::vector<uint8_t> bytes;
	for (const std::string& input : inputs) {
		if (!ReadWhole(input, bytes)) {
			perror(input.c_str());
			return 1;
		}
		// The harness gets its own copy, exactly as long as the input (and a
		// real pointer for an empty one), so that a read past its end meets
		// the sanitizer as it does under libFuzzer.
		std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
		std::copy(bytes.begin(), bytes.end(), copy.get());
		LLVMFuzzerTestOneInput(copy.get(), bytes.size());
	}
	printf("fuzz replay: %zu inputs passed\n", inputs.size());
	return 0;
}
