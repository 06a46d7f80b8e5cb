// The gesture scripts of vellumix-doc: a small text of editing steps
// replayed on view 0 of a document through its event manager, as a user's
// pointer and keys would make them.
//
// One step a line; blank lines and lines starting with '#' are skipped:
//   tool NAME             the tool: select, rectangle-selection, lasso,
//                         ellipse-selection, hand, zoom, freehand, brush,
//                         line, polyline, bezier, text, rectangle,
//                         round-rectangle, ellipse, arc (or its number)
//   modifiers KEY...      the keys held from now on: shift, command,
//                         control, option, or none
//   press X Y [CLICKS]    a press at a document point (CLICKS 2: double)
//   hold X Y [X Y ...]    the button held at each point in turn
//   release X Y           the release; a press on empty canvas with the
//                         select tool tracks a rubber band up to here
//   keys TEXT             typed keys, pressed and released: \t \n \\ and
//                         \xHH escapes, and {left} {right} {up} {down}
//                         {tab} {delete} {enter} {escape} {backspace}
//   undo, redo            one group of steps back or again
//   copy                  the selected objects to the script's clipboard
//   paste X Y             its objects, moved by X Y, into the layer
//   align WAY...          left right top bottom center-h center-v
//                         enlarge-h enlarge-v pack-h pack-v, combined
//   flatten KIND          layer up down to-top to-bottom image visible
//   merge KIND            up down to-top to-bottom visible image
#ifndef VELLUMIX_DOC_GESTURE_SCRIPT_H
#define VELLUMIX_DOC_GESTURE_SCRIPT_H

#include <string>
#include <vector>

class QVLayerDocument;

namespace gesture_script {

// Makes the document windows script windows; call before the document
// opens.
void InstallWindows();

// Replays the script file on view 0 of the document. False with the file,
// line and reason in `failure` for a script that cannot be read or holds a
// step it does not know.
bool Run(QVLayerDocument* document, const char* path, std::string* failure);

// The clipboard and layer commands (copy, paste, align, flatten, merge):
// true when `words[0]` names one of them, with `handled` telling whether
// it ran; `failure` receives why not.
bool RunEditingCommand(QVLayerDocument* document,
	const std::vector<std::string>& words, bool* handled,
	std::string* failure);

} // namespace gesture_script

#endif
