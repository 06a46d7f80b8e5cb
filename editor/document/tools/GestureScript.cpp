// The gesture scripts of vellumix-doc: reading the steps and replaying the
// pointer, key, tool and undo steps on view 0's event manager. A script is
// outside input: lines, numbers and escapes are checked, and a bad step
// stops the script with its line number.
#include "GestureScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "QVDocumentWindow.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVToolState.h"
#include "QVUndoManager.h"

namespace gesture_script {

namespace {

// Coordinates beyond this are no gesture on any canvas.
const double kMaxCoordinate = 1e7;
const size_t kMaxLine = 4096;

// A view that tracks the rubber band its event manager starts, so that the
// script's release can end it as the document view would.
class ScriptWindow : public QVDocumentWindow {
public:
	ScriptWindow(QVDocument* document, QVRect<int32> frame, int32 viewer)
		: QVDocumentWindow(document, frame, viewer) {}

	void BeginTrackingRect(QVPoint<int32> point) override
	{
		fTracking = true;
		fAnchor = point;
	}

	// Ends a band started since the last press: true with its rectangle.
	bool EndTracking(QVPoint<double> release, QVRect<double>* band)
	{
		if (!fTracking)
			return false;
		fTracking = false;
		*band = QVRect<double>(fAnchor.x, fAnchor.y, release.x, release.y);
		return true;
	}

	void CancelTracking() { fTracking = false; }

	static QVDocumentWindow* Make(QVDocument* document, QVRect<int32> frame,
		int32 viewer)
	{
		return new ScriptWindow(document, frame, viewer);
	}

private:
	bool fTracking = false;
	QVPoint<int32> fAnchor;
};

struct ToolName {
	const char* name;
	int32 tool;
};

const ToolName kTools[] = {
	{"select", QV_TOOL_VECTOR_SELECTION},
	{"rectangle-selection", QV_TOOL_RECT_SELECTION},
	{"lasso", QV_TOOL_LASSO_SELECTION},
	{"ellipse-selection", QV_TOOL_CIRCLE_SELECTION},
	{"hand", QV_TOOL_HAND},
	{"zoom", QV_TOOL_ZOOM},
	{"freehand", QV_TOOL_FREE_HAND},
	{"brush", QV_TOOL_BRUSH},
	{"line", QV_TOOL_LINE},
	{"polyline", QV_TOOL_POLYLINE},
	{"bezier", QV_TOOL_BEZIER},
	{"text", QV_TOOL_TEXT},
	{"rectangle", QV_TOOL_RECTANGLE},
	{"round-rectangle", QV_TOOL_ROUND_RECTANGLE},
	{"ellipse", QV_TOOL_ELLIPSE},
	{"arc", QV_TOOL_ARC},
};

struct KeyName {
	const char* name;
	char code;
};

const KeyName kKeys[] = {
	{"left", 28}, {"right", 29}, {"up", 30}, {"down", 31}, {"tab", 9},
	{"delete", 127}, {"enter", 10}, {"escape", 27}, {"backspace", 8},
};

bool
parse_number(const std::string& word, double* value)
{
	if (word.empty())
		return false;
	errno = 0;
	char* end = nullptr;
	const double number = strtod(word.c_str(), &end);
	if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(number)
		|| std::fabs(number) > kMaxCoordinate) {
		return false;
	}
	*value = number;
	return true;
}

bool
parse_point(const std::vector<std::string>& words, size_t at,
	QVPoint<double>* point)
{
	return at + 1 < words.size() && parse_number(words[at], &point->x)
		&& parse_number(words[at + 1], &point->y);
}

int
hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The key string of a "keys" step; false for an escape or key name it does
// not know, or a NUL byte (which would end the string).
bool
parse_keys(const std::string& text, std::string* keys)
{
	keys->clear();
	for (size_t i = 0; i < text.size(); i++) {
		const char c = text[i];
		if (c == '{') {
			const size_t close = text.find('}', i);
			if (close == std::string::npos)
				return false;
			const std::string name = text.substr(i + 1, close - i - 1);
			bool known = false;
			for (const KeyName& key : kKeys) {
				if (name == key.name) {
					keys->push_back(key.code);
					known = true;
				}
			}
			if (!known)
				return false;
			i = close;
		} else if (c == '\\') {
			if (++i >= text.size())
				return false;
			switch (text[i]) {
				case 't': keys->push_back('\t'); break;
				case 'n': keys->push_back('\n'); break;
				case '\\': keys->push_back('\\'); break;
				case '{': keys->push_back('{'); break;
				case 'x':
				{
					if (i + 2 >= text.size())
						return false;
					const int high = hex_digit(text[i + 1]);
					const int low = hex_digit(text[i + 2]);
					if (high < 0 || low < 0 || (high == 0 && low == 0))
						return false;
					keys->push_back(char(high * 16 + low));
					i += 2;
					break;
				}
				default:
					return false;
			}
		} else
			keys->push_back(c);
	}
	return !keys->empty();
}

} // namespace


void
InstallWindows()
{
	QVDocumentWindow::SetMaker(&ScriptWindow::Make);
}


bool
Run(QVLayerDocument* document, const char* path, std::string* failure)
{
	std::ifstream in(path);
	if (!in) {
		*failure = std::string("cannot read the script ") + path;
		return false;
	}
	ScriptWindow* window = dynamic_cast<ScriptWindow*>(document->ViewerAt(0));
	QVEventManager* events = window != nullptr ? window->EventManager()
		: nullptr;
	if (events == nullptr || qv_toolstate == nullptr) {
		*failure = "the document has no view to replay the script on";
		return false;
	}
	platform_set_modifiers(0);

	std::string line;
	int32 number = 0;
	bool ok = true;
	while (ok && std::getline(in, line)) {
		number++;
		auto fail = [&](const std::string& why) {
			*failure = std::string(path) + ":" + std::to_string(number) + ": "
				+ why;
			ok = false;
		};
		if (line.size() > kMaxLine) {
			fail("line too long");
			break;
		}
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		std::istringstream split(line);
		std::vector<std::string> words;
		for (std::string word; split >> word;)
			words.push_back(word);
		if (words.empty() || words[0][0] == '#')
			continue;
		const std::string& step = words[0];
		QVPoint<double> point;

		if (step == "tool" && words.size() == 2) {
			int32 tool = -1;
			for (const ToolName& entry : kTools) {
				if (words[1] == entry.name)
					tool = entry.tool;
			}
			double value = 0;
			if (tool < 0 && parse_number(words[1], &value) && value >= 0
				&& value <= QV_TOOL_ARC && value == std::floor(value)) {
				tool = int32(value);
			}
			if (tool < 0) {
				fail("unknown tool \"" + words[1] + "\"");
				continue;
			}
			// A tool change ends the drawing in progress.
			events->FinishObject();
			qv_toolstate->SetSelectedTool(tool, false);
		} else if (step == "modifiers" && words.size() >= 2) {
			uint32 keys = 0;
			for (size_t i = 1; i < words.size(); i++) {
				if (words[i] == "shift")
					keys |= B_SHIFT_KEY;
				else if (words[i] == "command")
					keys |= B_COMMAND_KEY;
				else if (words[i] == "control")
					keys |= B_CONTROL_KEY;
				else if (words[i] == "option")
					keys |= B_OPTION_KEY;
				else if (words[i] != "none") {
					fail("unknown modifier \"" + words[i] + "\"");
					break;
				}
			}
			platform_set_modifiers(keys);
		} else if (step == "press" && (words.size() == 3 || words.size() == 4)
			&& parse_point(words, 1, &point)) {
			double clicks = 1;
			if (words.size() == 4 && (!parse_number(words[3], &clicks)
					|| clicks < 1 || clicks > 3 || clicks != std::floor(clicks))) {
				fail("clicks are 1, 2 or 3");
				continue;
			}
			// A new press drops a band that was never released.
			window->CancelTracking();
			events->MouseDown(point, B_PRIMARY_MOUSE_BUTTON, uint32(clicks));
		} else if (step == "hold" && words.size() >= 3 && words.size() % 2 == 1) {
			for (size_t i = 1; ok && i < words.size(); i += 2) {
				if (!parse_point(words, i, &point)) {
					fail("a hold takes points X Y");
					break;
				}
				events->MouseMoved(point, 0, nullptr, B_PRIMARY_MOUSE_BUTTON);
				events->MouseHold(point, B_PRIMARY_MOUSE_BUTTON);
			}
		} else if (step == "release" && words.size() == 3
			&& parse_point(words, 1, &point)) {
			events->MouseUp(point);
			QVRect<double> band;
			if (window->EndTracking(point, &band))
				events->EndRectTracking(band);
		} else if (step == "keys" && words.size() >= 2) {
			// The text is the rest of the line after the step's name.
			const size_t at = line.find("keys") + 4;
			const size_t start = line.find_first_not_of(" \t", at);
			std::string keys;
			if (start == std::string::npos
				|| !parse_keys(line.substr(start), &keys)) {
				fail("keys that cannot be typed");
				continue;
			}
			events->KeyDown(keys.c_str(), modifiers(), 0);
			events->KeyUp(keys.c_str(), modifiers(), 0);
		} else if (step == "undo" && words.size() == 1) {
			events->FinishObject();
			document->UndoManager()->UndoLast();
		} else if (step == "redo" && words.size() == 1) {
			events->FinishObject();
			document->UndoManager()->RedoLast();
		} else {
			bool handled = false;
			std::string why;
			if (RunEditingCommand(document, words, &handled, &why)) {
				if (!handled)
					fail(why);
			} else
				fail("unknown step \"" + line + "\"");
		}
	}
	// What is still being drawn is finished, as closing the view would.
	events->FinishObject();
	platform_set_modifiers(0);
	return ok;
}

} // namespace gesture_script
