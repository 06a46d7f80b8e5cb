// One inline tab of the enclosure tabs: it shows an enclosure, the HTML
// part of a message, or a composer add-on's work area through an
// enclosure add-on, which returns a picture (shown in a scrollable
// picture), a platform view or a toolkit gadget placed under the tab. The
// content is built once, when the owner first asks for it.
#ifndef PARLEC_ENCLOSURES_ONLINE_GROUP_H
#define PARLEC_ENCLOSURES_ONLINE_GROUP_H

#include "Entry.h"
#include "QVControl.h"

class BMessage;
class ParlecEnclosureAddOn;
class ParlecEnclosureStringItem;
class QVBView;
class QVScrollPicture;

class ParlecEnclosuresOnlineGroup : public QVControl {
public:
  explicit ParlecEnclosuresOnlineGroup(const char* label);
  ParlecEnclosuresOnlineGroup(const entry_ref* ref, const char* label, int32 part_index);
  ParlecEnclosuresOnlineGroup(const entry_ref* ref, const char* label, ParlecEnclosureStringItem* row);
  ~ParlecEnclosuresOnlineGroup() override;

  // The composer's work area of the named add-on.
  bool load_outgoing_data(const char* addon_name);
  // The content of the tab's list row.
  bool load_data();
  // The content of the HTML tab.
  bool load_data_html();
  // Shows one file: the add-on its type's setting names, else the last
  // add-on made for the type, else the last that can serve as second
  // choice. A type without a setting is never shown inline.
  bool charger_fichier(entry_ref* file);

  bool loaded = false;
  QVBView* view_holder = nullptr;
  QVScrollPicture* picture = nullptr;
  int32 part_index = -1;
  ParlecEnclosureAddOn* addon = nullptr;
  entry_ref* file_ref = nullptr;
  ParlecEnclosureStringItem* row = nullptr;

private:
  void Init(const entry_ref* ref, const char* label);
  // Builds the content from `candidate` for `file` (null: an empty work
  // area); true when the add-on gave something to show.
  bool Build(ParlecEnclosureAddOn* candidate, BMessage* settings, entry_ref* file);
};

// The enclosure add-on and its settings kept by the application's list, by
// name; null when none of that name is loaded.
ParlecEnclosureAddOn* parlec_enclosure_addon(const char* name, BMessage** settings);

// The loaded add-on that the per-type settings name to show files of `type`
// inline, when it offers itself where `context_bits` say (1 where messages
// are read, 2 in a composer); null otherwise. (The application keeps only
// add-ons whose status is 0, so the status tells nothing here.)
ParlecEnclosureAddOn* parlec_inline_addon(const char* type, uint32 context_bits);

#endif
