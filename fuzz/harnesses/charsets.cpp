// Charset names, detection and conversions of message bodies. The first
// byte chooses the conversion number and the second the encoding menu
// position; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CString.h"
#include "ParlecCharsets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	uint32 number = data[0];
	int32 position = data[1] % kEncodingMenuCount;
	const char* bytes = reinterpret_cast<const char*>(data + 2);
	uint32 length = static_cast<uint32>(size - 2);

	// The charset label of a part, as the part reader looks it up.
	std::string label(bytes, length);
	charset_code_of_name(label.c_str());
	String name(label.c_str());
	name.find_charset();
	name.find_encoding();

	String text(bytes, length);
	text.best_Be_charset();
	String utf8;
	text.convertASCII_UTF(&utf8, number);
	String back;
	utf8.convertUTF_ASCII(&back, number);

	uint32 code = text_charset_v2(position);
	String body(bytes, length);
	body.convertMIME_UTF(code, CODING_8_BITS);
	uint32 used = code;
	body.convertUTF_MIME(&used, CODING_8_BITS);
	return 0;
}
