// The news transport's readers of outside input: the news cache file (its
// header, its server records and their packed newsgroup lists) and the
// overview lines of a news server. The first byte chooses: 0 an overview
// line, anything else the news cache file. Inputs are cut to 256 KiB.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ParlecGlobals.h"
#include "ParlecMailHeader.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

namespace {

const char kEtc[] = "/boot/home/config/settings/Vandoral/Parlec/";
const size_t kLimit = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	chemin_mail_etc = kEtc;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	if (size > kLimit)
		size = kLimit;
	if (data[0] == 0) {
		std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
		ParlecMailHeader header;
		header.ProcessNNTPXoverHeader(line.c_str());
		return 0;
	}
	// The server entry the seeds name; the news folder is unset, so that
	// no folder is made.
	if (!fuzz_write_file(ParlecNewsList::CachePath(), data + 1, size - 1))
		return 0;
	ParlecNewsList servers;
	servers.ajouter("golden");
	servers.charge_liste();
	return 0;
}
