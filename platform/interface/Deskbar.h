// BDeskbar: the tray of small status views (replicants). In this layer the
// tray lives in the program that uses it: a small window "Deskbar", made on
// the first AddItem, whose shelf view "Status" holds the replicants in a
// row. A view handed to AddItem is archived and the tray keeps a copy built
// from that archive through the class registry (instantiate_object), so the
// copy carries nothing of the original but what its archive says; the
// caller keeps its own view.
//
// The tray window answers messengers made from its signature
// (kDeskbarSignature) and removes replicants by scripting: a
// B_DELETE_PROPERTY request whose specifiers, added in this order, are
// "Replicant" by name, "Shelf", "View" by name "Status" and "Window" by name
// "Deskbar" removes the first replicant of that name and answers B_REPLY
// with "error" B_OK; when none is left, or the specifiers name anything
// else, it answers B_MESSAGE_NOT_UNDERSTOOD.
#ifndef PLATFORM_DESKBAR_H
#define PLATFORM_DESKBAR_H

#include "Rect.h"
#include "String.h"
#include "SupportDefs.h"

class BMessage;
class BView;
class BWindow;

// The tray's signature.
extern const char* const kDeskbarSignature;

class BDeskbar {
public:
  BDeskbar();
  ~BDeskbar();

  // The tray window's frame on the screen; empty while there is no tray.
  BRect Frame() const;

  // Archives `archivableView` (a BView that is also a BArchivable), builds
  // the replicant from the archive and puts it on the shelf; `id` gets the
  // replicant's number. B_BAD_VALUE for a view that cannot be archived,
  // B_ERROR when the registry makes no view from its archive.
  status_t AddItem(BView* archivableView, int32* id = NULL);
  // Whether a replicant of that name, or number, is on the shelf.
  bool HasItem(const char* name) const;
  bool HasItem(int32 id) const;
  // Removes and deletes the first replicant of that name, or number;
  // B_NAME_NOT_FOUND (B_BAD_INDEX for a number) when there is none.
  status_t RemoveItem(const char* name);
  status_t RemoveItem(int32 id);
  int32 CountItems() const;
};

// The tray window, or NULL before the first AddItem (tests and the quit of
// a program look at it).
BWindow* deskbar_tray_window();

// The frame of the desktop's task bar, in screen coordinates. This desktop
// has none that a program can see: B_ERROR, unless a test gave one with
// platform_set_deskbar_frame (NULL takes it away again).
status_t get_deskbar_frame(BRect* frame);
void platform_set_deskbar_frame(const BRect* frame);

// Scripting specifiers, kept in the request's "specifiers" field (each a
// message with "property" and, by name, "name"). The current specifier is
// the last one added; popping it makes the one before current.
enum {
  B_DIRECT_SPECIFIER = 1,
  B_NAME_SPECIFIER = 5
};
status_t add_specifier(BMessage* request, const char* property, const char* name = NULL);
// The current specifier: its kind (`what`), property and, by name, name.
// B_BAD_SCRIPT_SYNTAX when none is left.
status_t current_specifier(const BMessage* request, int32* what, BString* property,
                           BString* name);
status_t pop_specifier(BMessage* request);
// Range specifiers of text: `range` items from `index`, counted from the
// start (B_RANGE_SPECIFIER) or back from the end (B_REVERSE_RANGE_SPECIFIER).
// They share the name form's value slot: a specifier with a "name" field is
// a name, one with "index" and "range" a range.
enum {
  B_RANGE_SPECIFIER = 4,
  B_REVERSE_RANGE_SPECIFIER = 5
};
status_t add_range_specifier(BMessage* request, const char* property, int32 index, int32 range,
                             bool reverse = false);
// The current specifier as a whole message (its "what" the form).
status_t current_specifier_message(const BMessage* request, BMessage* specifier);

// The fields of a view's archive: "class" (the name the caller gives, its
// registered class), "_frame", "_name", "_resize_mode", "_flags". A view
// class that can be archived writes them first and reads them back with
// unarchive_view_fields (a damaged archive gives an empty frame and name).
status_t archive_view_fields(const BView* view, const char* className, BMessage* into);
struct view_archive_fields {
  BRect frame;
  BString name;
  uint32 resizingMode;
  uint32 flags;
};
view_archive_fields unarchive_view_fields(const BMessage* archive);

#endif
