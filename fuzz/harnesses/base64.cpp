// Base64 text of message parts and header words: the buffer decoder (which
// reads up to the text's NUL) and the one-line decoder given a length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CString.h"
#include "encode_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	String bytes;
	parlec_decode_base64_buffer(text.c_str(), &bytes);
	String line;
	mm_decode_line_buffer(text.data(), static_cast<int32>(size), &line);
	return 0;
}
