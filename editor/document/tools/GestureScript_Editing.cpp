// The clipboard and layer commands of the gesture scripts: copy, paste,
// align, flatten and merge, on view 0 and the layer its event manager
// edits. The script's clipboard is one of its own, so that a script never
// takes or changes what the user copied.
#include "GestureScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Clipboard.h"
#include "QVDocumentWindow.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace gesture_script {

namespace {

// Runs one copy, paste, align, flatten or merge step of a script on view 0. RunEditingCommand
// claims the step by its first word, ends any drawing in progress, checks the arguments and then
// calls the root layer. Its return value only says whether the word belongs here; whether the step
// ran is told by `handled`, with the reason in `failure` if not. Copy and paste share one
// clipboard that lasts as long as the process, so a paste can use what an earlier step copied.
BClipboard*
script_clipboard()
{
	static BClipboard clipboard("vellumix-doc-script");
	return &clipboard;
}

// The whole word must be a finite number within 1e7 either way: "12" passes, "12px" fails because
// strtod stops at the p. errno is cleared first, as strtod sets it on a range error but does not
// reset it. On failure *value is left alone.
bool
coordinate(const std::string& word, double* value)
{
	errno = 0;
	char* end = nullptr;
	const double number = strtod(word.c_str(), &end);
	if (word.empty() || errno != 0 || end == nullptr || *end != '\0'
		|| !std::isfinite(number) || std::fabs(number) > 1e7) {
		return false;
	}
	*value = number;
	return true;
}

struct AlignName {
	const char* name;
	qv_align_action action;
};

// The values are combined with OR, and the lookup uses 0 for "not found", so no entry here may
// have the value 0.
const AlignName kAlignments[] = {
	{"left", QV_ALIGN_LEFT}, {"right", QV_ALIGN_RIGHT},
	{"top", QV_ALIGN_TOP}, {"bottom", QV_ALIGN_BOTTOM},
	{"center-h", QV_ALIGN_CENTER_H}, {"center-v", QV_ALIGN_CENTER_V},
	{"enlarge-h", QV_ALIGN_ENLARGE_H}, {"enlarge-v", QV_ALIGN_ENLARGE_V},
	{"pack-h", QV_ALIGN_PACK_H}, {"pack-v", QV_ALIGN_PACK_V},
};

} // namespace


bool
RunEditingCommand(QVLayerDocument* document,
	const std::vector<std::string>& words, bool* handled,
	std::string* failure)
{
	if (words.empty())
		return false;
	const std::string& step = words[0];
	// Other words return false with `handled` and `failure` untouched, and Run then reports an
	// unknown step.
	if (step != "copy" && step != "paste" && step != "align"
		&& step != "flatten" && step != "merge") {
		return false;
	}
	*handled = false;
	QVViewerLayer* root = document->ViewerLayer();
	QVDocumentWindow* window = document->ViewerAt(0);
	QVEventManager* events = window != nullptr ? window->EventManager()
		: nullptr;
	if (root == nullptr || events == nullptr) {
		*failure = "the document has no view";
		return true;
	}
	// A command ends the drawing in progress, as choosing it from a menu
	// would.
	events->FinishObject();
	// May be null. Only merge and the flatten kinds that start from a layer need it, and they
	// check it themselves.
	QVUserLayer* layer = events->CurrentLayer();

	if (step == "copy" && words.size() == 1) {
		root->Copy(0, script_clipboard());
	} else if (step == "paste" && words.size() == 3) {
		QVPoint<double> offset;
		if (!coordinate(words[1], &offset.x) || !coordinate(words[2], &offset.y)) {
			*failure = "paste takes an offset X Y";
			return true;
		}
		root->Paste(0, offset, script_clipboard());
	} else if (step == "align" && words.size() >= 2) {
		qv_align_action action = 0;
		// Every word is looked up before anything moves: "left top" becomes one call with both
		// flags, and one unknown word means that nothing is aligned.
		for (size_t i = 1; i < words.size(); i++) {
			qv_align_action one = 0;
			for (const AlignName& entry : kAlignments) {
				if (words[i] == entry.name)
					one = entry.action;
			}
			if (one == 0) {
				*failure = "unknown alignment \"" + words[i] + "\"";
				return true;
			}
			action |= one;
		}
		root->AlignObjects(0, action);
	} else if (step == "flatten" && words.size() == 2) {
		const std::string& kind = words[1];
		const int32 id = int32(document->GetUniqueID());
		// These two kinds work without a current layer, so they must come before the null check.
		if (kind == "image")
			root->FlattenImage(0, id);
		else if (kind == "visible")
			root->FlattenVisible(0, id);
		else if (layer == nullptr) {
			*failure = "no layer to flatten";
			return true;
		} else if (kind == "layer")
			root->FlattenLayer(layer, 0, id);
		else if (kind == "up")
			root->FlattenLayerUp(layer, 0, id);
		else if (kind == "down")
			root->FlattenLayerDown(layer, 0, id);
		else if (kind == "to-top")
			root->FlattenLayerToTop(layer, 0, id);
		else if (kind == "to-bottom")
			root->FlattenLayerToBottom(layer, 0, id);
		else {
			*failure = "unknown flatten \"" + kind + "\"";
			return true;
		}
	} else if (step == "merge" && words.size() == 2) {
		const std::string& kind = words[1];
		// Every merge kind is given the current layer, so the check comes before the kind is
		// looked at.
		if (layer == nullptr) {
			*failure = "no layer to merge into";
			return true;
		}
		if (kind == "up")
			root->MergeLayerUp(layer, 0);
		else if (kind == "down")
			root->MergeLayerDown(layer, 0);
		else if (kind == "to-top")
			root->MergeLayerToTop(layer, 0);
		else if (kind == "to-bottom")
			root->MergeLayerToBottom(layer, 0);
		else if (kind == "visible")
			root->MergeVisible(layer, 0);
		else if (kind == "image")
			root->MergeImage(layer, 0);
		else {
			*failure = "unknown merge \"" + kind + "\"";
			return true;
		}
	} else {
		*failure = "\"" + step + "\" takes other arguments";
		return true;
	}
	*handled = true;
	// Reached only when the arguments were accepted and the root layer was called.
	return true;
}

} // namespace gesture_script
