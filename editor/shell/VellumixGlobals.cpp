// The shell's shared globals and its addresses.
#include "VellumixGlobals.h"

#include <fstream>

#include "QVSetting.h"

// Holds the current document and window, both null at first, and looks up the two addresses. The
// settings file is read again on each call, so an edit counts from the next one.
std::atomic<QVLayerDocument*> qv_document{nullptr};
std::atomic<QVDocumentWindow*> qv_document_window{nullptr};

const char* const kVellumixSignature = "application/x-vnd.Vandoral-Vellumix";
const char* const kVellumixDocumentType = "image/x-Vandoral-VellumixDocument";

namespace {

// The first line with the exact key and a value wins; "tips=" alone is passed over. Nothing is
// trimmed.
std::string
address(const char* key, const char* fallback)
{
	const std::string folder = QVSetting::SettingsFolder();
	if (!folder.empty()) {
		std::ifstream file(folder + "vellumix_addresses");
		std::string line;
		const std::string prefix = std::string(key) + "=";
		while (std::getline(file, line)) {
			if (line.compare(0, prefix.size(), prefix) == 0
				&& line.size() > prefix.size())
				return line.substr(prefix.size());
		}
	}
	return fallback;
}

} // namespace


std::string
vellumix_support_address()
{
	return address("support", "support@example.invalid");
}


std::string
vellumix_tips_address()
{
	return address("tips", "https://example.invalid/vellumix/tips.html");
}
