// The clipboard and layer commands of the gesture scripts: copy, paste,
// align, flatten and merge. They join the script as the document core
// offers them; until then a script naming one fails with a plain reason.
#include "GestureScript.h"

#include <cstring>

namespace gesture_script {

bool
RunEditingCommand(QVLayerDocument*, const std::vector<std::string>& words,
	bool* handled, std::string* failure)
{
	static const char* const kCommands[] = {"copy", "paste", "align",
		"flatten", "merge"};
	if (words.empty())
		return false;
	for (const char* command : kCommands) {
		if (words[0] == command) {
			*handled = false;
			*failure = "\"" + words[0] + "\" is not available yet";
			return true;
		}
	}
	return false;
}

} // namespace gesture_script
