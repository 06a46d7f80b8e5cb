// The tab group that shows a message's body and its enclosures side by
// side: tab 0 the text, tab 1 the enclosure list, then one inline tab per
// enclosure an add-on shows (an HTML tab first when the message has an
// HTML part). The main window's preview, the viewer and the composer each
// own one; the inline tabs build their content when first selected.
#ifndef PARLEC_ENCLOSURES_TAB_GROUP_H
#define PARLEC_ENCLOSURES_TAB_GROUP_H

#include "Entry.h"
#include "ParlecFolderViews.h"
#include "QVTabGroup.h"

class EnclosureAddOnItem;
class ParlecEnclosureStringItem;
class ParlecEnclosuresList;
class ParlecEnclosuresOnlineGroup;
class QVBTextView;

class ParlecEnclosuresTabGroup : public QVTabGroup, public ParlecPreviewPane {
public:
  ParlecEnclosuresTabGroup();
  ~ParlecEnclosuresTabGroup() override;

  // Tells the inline tabs' add-ons to release their views and gadgets
  // (with `destroy` the tabs go too), empties the text and the list, and
  // selects tab 0.
  void clear(bool destroy) override;
  // Shows another message: the text (or its error notice), the list, the
  // HTML tab and the enclosure tabs.
  void reload(const entry_ref* ref, uint32 charset, bool error) override;
  void reload_HTML_tab(const entry_ref* ref);
  // One tab per row of the list whose type is set to be shown inline.
  void reload_enclosures_tabs(const entry_ref* ref);
  // An empty tab for a composer add-on, as the last tab.
  ParlecEnclosuresOnlineGroup* ajouter(const EnclosureAddOnItem* item);
  // A tab for one row of the list, as the last tab (no layout reset).
  ParlecEnclosuresOnlineGroup* ajouter(const entry_ref* ref, const char* label, ParlecEnclosureStringItem* row);
  // The add-on of tab `index` writes its content to a new file of the
  // enclosures folder; true when it did and the file's type is set.
  bool generate_data(int32 index, entry_ref* file);
  void supprimer(int32 index);
  bool data_loaded(int32 index);
  bool load_data(int32 index);
  // Tells the add-on of tab `index` that the user left the tab.
  void notify_change(int32 index);
  // Selecting tab `index` (2 and up): the add-on of the tab left is told,
  // the tab's content built when it is not yet. False when building failed.
  bool select_inline(int32 index, int32 left);

  bool RollOverTab(int32 index, const BMessage* drag) override;
  void MessageReceived(BMessage* message) override;

  // The pane hooks of the main window's preview.
  QVControl* gadget() override { return this; }
  void tab_selected(int32 index) override;

  // Set by the owner; each may stay null. The text itself is the pane's
  // text() (set_text).
  QVBTextView* text_tab = nullptr;
  ParlecEnclosuresList* enclosure_list = nullptr;
  void set_text(ParlecPreviewShown* text) { fText = text; }

  // The inline tab at `index`, or null.
  ParlecEnclosuresOnlineGroup* Tab(int32 index) const;

private:
  void Release(ParlecEnclosuresOnlineGroup* tab);
};

// Installs the tab group as the main window's preview pane (its tab 1 a
// read-only enclosure list).
void parlec_enclosures_tab_group_install();

#endif
