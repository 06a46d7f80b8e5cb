// What the two scratch pads share: the default palette, painting a page of
// cells, finding the cell under a point, and the colour-set file (a
// flattened message whose one raw item holds the 1024 colours, 8 bytes
// each) with its file type.
#ifndef TESSALINE_PRIVATE_QVCOLORSET_H
#define TESSALINE_PRIVATE_QVCOLORSET_H

#include "QVColor.h"
#include "QVRect.h"

class BBitmap;
class BFilePanel;
class BMessenger;
class BMessage;
class BView;
class BWindow;
class QVControl;
class QVToolKit;
struct entry_ref;

namespace tessaline_detail {

constexpr int32 kSetColors = 1024;
constexpr int32 kSetBytes = kSetColors * int32(sizeof(qv_color));
// The most of a file a colour set is read from.
constexpr int32 kSetFileLimit = 65536;
extern const char kColorSetType[];

// All bytes 127, then the first 256 colours from the fixed table.
void DefaultPalette(qv_color colors[kSetColors]);

// Paints `rows` rows of 16 cells of 11 x 11 pixels (sharing their borders),
// outlined in black; the cell `current` (-1 for none) is outlined in white.
void PaintCells(BBitmap* bitmap, BView* view, const qv_color* colors, int32 rows, int32 current);

// The cell under (dx, dy) relative to the grid's top-left corner, the
// closing lines counting as the last column and row; -1 outside.
int32 CellAt(int32 dx, int32 dy, int32 rows);

// The colours of a colour-set archive: true only when its item `name` is a
// raw item of exactly 1024 colours.
bool ReadColorSet(const BMessage& archive, const char* name, qv_color colors[kSetColors]);
// Adds the colours as the raw item `name`.
void AddColorSet(BMessage* archive, const char* name, const qv_color colors[kSetColors]);

// Loads the first "refs" entry of an open panel's message; failures the
// user must know of are shown in alerts. True when the colours were read.
bool LoadColorSetFile(const BMessage* message, const char* name, qv_color colors[kSetColors]);
// Saves the archive as the file "name" in the folder "directory" of a save
// panel's message, typed as a colour set.
void SaveColorSetFile(const BMessage* message, const BMessage& archive);

// Whether the referenced file is typed as a colour set.
bool IsColorSetFile(const entry_ref* ref);

// Installs the colour-set type with its icons and descriptions when the
// type database does not know it yet.
void InstallColorSetType();

// Titles a colour-set panel's window, floats it over all windows and makes
// it four fifths of the screen high, keeping its width.
void ShapeSetPanel(BWindow* window, const char* title);

// A file panel for colour sets: its message `code`, its title, the labels
// "Cancel" and `button`, hidden when done, four fifths of the screen high.
BFilePanel* MakeSetPanel(bool save, BMessenger* target, uint32 code, const char* title,
                         const char* button);

// The pads' pop-up menu "ScratchFile" at `point`, run at once: its items
// "Load Set..." and "Save Set..." send 'LOAD' and 'SAVE' to the pad.
void RunSetMenu(QVToolKit* pad, QVPoint<int32> point);

// Starts a drag of `color` once the pointer is more than 2 pixels from the
// press, once per press (`dragging` remembers it).
void DragAfterMove(QVToolKit* pad, QVPoint<int32> point, QVPoint<int32> press,
                   const qv_color& color, bool* dragging);

// What a drop on a pad of `rows` rows brings: a colour-set file is sent on
// to the pad's target as 'PLOA', to be loaded by the window, and answers -1;
// a colour answers the cell under `point` (-1 outside) with the colour in
// `color`; anything else answers -1.
int32 DroppedCell(QVControl* pad, BMessage* message, QVPoint<int32> point, int32 rows,
                  qv_color* color);

// The alert of a failed load or save, waited for.
void ShowProblem(const char* text);

}  // namespace tessaline_detail

#endif
