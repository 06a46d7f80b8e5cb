// Quoted-printable bodies and header words. The first byte chooses the
// flag (underscores as blanks, for header words); the rest is the text.
#include <cstddef>
#include <cstdint>

#include "CString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	bool flag = (data[0] & 1) != 0;
	String text(reinterpret_cast<const char*>(data + 1), static_cast<uint32>(size - 1));
	String result;
	text.decode_quoted_printable(&result, flag);
	text.decode_quoted_printable(flag);
	return 0;
}
