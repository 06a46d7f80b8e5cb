// The gallery's window content: every frame type, push pads with bubble
// help, an expander with its targets, title groups, tabs whose pages hold
// nested groups, an open group, the toolkit's fonts and some of its icons,
// and a status line. The gallery program shows it; its tests lay it out
// again and again and compare the window with a fresh one.
#ifndef TESSALINE_GALLERY_CONTENT_H
#define TESSALINE_GALLERY_CONTENT_H

class GalleryPad;
class QVControl;
class QVGroupExpander;
class QVStatusText;
class QVTabGroup;

// The gadgets of the content that the program and its tests reach for.
struct GalleryParts {
  GalleryPad* firstPad = nullptr;
  QVGroupExpander* details = nullptr;
  QVTabGroup* tabs = nullptr;
  QVStatusText* status = nullptr;
};

// A new content tree; `parts` points into it.
QVControl* MakeGalleryContent(GalleryParts* parts);

#endif
