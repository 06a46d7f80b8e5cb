// "Date:" header values and the zone names in them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CString.h"
#include "ParlecDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	ParlecDate date(text.c_str());
	(void)date.Value();
	ParlecDate::recherche_time_zone(String(text.c_str()));
	return 0;
}
