// The gallery's two font fields, "Text font" and "Title font": each shows
// its font and opens the shared font picker from its button.
#ifndef TESSALINE_GALLERY_FONT_FIELDS_H
#define TESSALINE_GALLERY_FONT_FIELDS_H

class QVControl;
class QVPopFont;

// A titled group holding the two fields with their captions; `fields`,
// when given, receives the two fields.
QVControl* MakeFontFields(QVPopFont* fields[2] = nullptr);

#endif
