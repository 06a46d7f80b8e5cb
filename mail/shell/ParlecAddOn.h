// The interfaces of Parlec's add-ons. An add-on is a shared object in the
// add-ons folder that exports one plain function:
//
//   extern "C" ParlecTextAddOn* instantiate_parlec_text_addon(image_id image);
//   extern "C" ParlecEnclosureAddOn* instantiate_parlec_enclosure_addon(image_id image);
//
// returning a new object (or null). The client keeps an object whose
// Status() answers 0 and owns it from then on, deleting it through its
// virtual destructor at quit; any other object is deleted at once and its
// image unloaded. The virtual operations keep this order: add-ons built
// against it rely on it.
#ifndef PARLEC_ADD_ON_H
#define PARLEC_ADD_ON_H

#include "Entry.h"
#include "OS.h"
#include "image.h"
#include "SupportDefs.h"

class BBitmap;
class BDirectory;
class BLooper;
class BMessage;
class BView;
class ParlecAddOnTextView;
class QVControl;

// Where an add-on is offered: bits of its context mask.
enum : uint32 {
  PARLEC_ADDON_READING = 1,    // viewer, preview, search results
  PARLEC_ADDON_COMPOSING = 2,  // composer
};

// The kind of settings panel an add-on shows.
enum : int32 {
  PARLEC_ADDON_NO_SETTINGS = 0,
  PARLEC_ADDON_SETTINGS_VIEW = 1,
  PARLEC_ADDON_SETTINGS_GADGET = 2,
};

// Works on the text of a message being read or written, through a facade.
class ParlecTextAddOn {
public:
  virtual ~ParlecTextAddOn() {}
  virtual const char* Label() = 0;
  virtual const char* Name() = 0;
  virtual uint32 Context() = 0;
  virtual int32 Status() = 0;
  // The user ran the add-on on a text; a looper returned stays attached to
  // the text until the add-on removes it through the facade.
  virtual BLooper* Process(ParlecAddOnTextView* text, BMessage* settings) = 0;
  virtual void ProcessEnded(BMessage* settings) = 0;
  virtual int32 SettingsKind() = 0;
  virtual BView* SettingsView() = 0;
  virtual QVControl* SettingsGadget() = 0;
  virtual void SettingsClosed() = 0;
  virtual void SaveSettings(BMessage* settings) = 0;
  virtual void LoadSettings(BMessage* settings) = 0;
};

// Shows an attachment inline, or makes one for an outgoing message.
class ParlecEnclosureAddOn {
public:
  virtual ~ParlecEnclosureAddOn() {}
  virtual const char* Label() = 0;
  virtual const char* Name() = 0;
  // 1 a bitmap, 2 a platform view, 3 a toolkit gadget.
  virtual int32 Type() = 0;
  virtual uint32 Context() = 0;
  virtual int32 Status() = 0;
  // Two operations the client never calls.
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual bool CanHandleFile(entry_ref* file) = 0;
  // 1 this type, -1 every type, anything else not this type.
  virtual int8 SupportsType(const char* mime_type) = 0;
  virtual BBitmap* BitmapData(entry_ref* file, BMessage* settings, int32 zero) = 0;
  virtual void BitmapChanged() = 0;
  virtual BView* get_view_data(entry_ref* file, BMessage* settings, int32 zero) = 0;
  virtual void ViewChanged() = 0;
  virtual void ViewReleased() = 0;
  virtual QVControl* GadgetData(entry_ref* file, BMessage* settings, int32 zero) = 0;
  virtual void GadgetChanged() = 0;
  virtual void GadgetReleased() = 0;
  // Writes an attachment file into the folder, sets file to it and its
  // MIME type into mime_type (B_MIME_TYPE_LENGTH bytes); 0 on success.
  virtual status_t GenerateData(BDirectory* folder, entry_ref* file, char* mime_type) = 0;
  virtual void Reserved3() {}
  virtual int32 SettingsKind() = 0;
  virtual BView* SettingsView() = 0;
  virtual QVControl* SettingsGadget() = 0;
  virtual void SettingsClosed() = 0;
  virtual void SaveSettings(BMessage* settings) = 0;
  virtual void LoadSettings(BMessage* settings) = 0;
};

typedef ParlecTextAddOn* (*parlec_text_addon_factory)(image_id image);
typedef ParlecEnclosureAddOn* (*parlec_enclosure_addon_factory)(image_id image);

#endif
