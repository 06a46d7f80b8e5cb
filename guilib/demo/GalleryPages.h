// The gallery's gadget pages, each in a file of its own: the text entries,
// the buttons, the value gadgets, the file and text gadgets, the platform
// views the toolkit hosts, the lists, and the forms (labelled strings, spin
// boxes and combos), and the fonts and dates. A page that returns null is
// left out of the tab group.
#ifndef TESSALINE_GALLERY_PAGES_H
#define TESSALINE_GALLERY_PAGES_H

class QVControl;

QVControl* MakeTextEntryPage();
QVControl* MakeButtonsPage();
QVControl* MakeValuesPage();
QVControl* MakeFilesAndTextPage();
QVControl* MakeNativePage();
QVControl* MakeListsPage();
QVControl* MakeColoursPage();
QVControl* MakeFormsPage();
QVControl* MakeFontsDatesPage();

#endif
