// Helpers shared by the fuzz harnesses: a private virtual root in a temporary
// folder (removed at exit), so that readers of files see only what the
// harness writes, and a writer of the fuzzer's bytes to a virtual path.
#ifndef SUITE_FUZZ_SUPPORT_H
#define SUITE_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the temporary folder and uses it as the virtual root. Harnesses
// call it from LLVMFuzzerInitialize, before any reader runs.
void fuzz_use_private_root();

// The real folder of the private root.
const std::string& fuzz_root();

// Writes the bytes to the virtual path (making the folders above it) and
// answers whether the whole file was written.
bool fuzz_write_file(const std::string& virtualPath, const uint8_t* data, size_t size);

// Removes every file and folder inside the virtual folder, keeping it.
void fuzz_empty_folder(const std::string& virtualFolder);

#endif
