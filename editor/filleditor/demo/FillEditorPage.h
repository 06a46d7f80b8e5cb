// The fill editor's page of the panels demo: a window "Fill Editor" holding
// a fill editor for every kind, with the gradient kind chosen and the
// gradient composer and catalog unfolded.
#ifndef FILL_EDITOR_PAGE_H
#define FILL_EDITOR_PAGE_H

#include <string>

// Shows the window beside the others. It reports, on standard output, the
// centres of the kind buttons ("fill kind N X Y"), the composer's top-left
// corner ("composer X Y"), the preview well's centre ("gradient preview X
// Y") and a point near the top of the catalog list ("gradient catalog X
// Y"), in window
// coordinates, and the catalog's number of rows ("gradient catalog rows
// N"); then each change of the fill ("fill changed kind K segments S").
// With `png`, the window's pixels once drawn are written there.
void ShowFillEditorPage(const std::string& png);

#endif
