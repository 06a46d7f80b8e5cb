// The add-on window: the loaded text and enclosure add-ons under a title row
// each, and beside them the settings view or gadget the add-on of the picked
// row supplies. Picking another row (or closing the window) has the add-on
// store its settings into its entry of the add-on lists and close them;
// the lists write them at quit. Closing the window only hides it.
#ifndef PARLEC_ADDON_WINDOW_H
#define PARLEC_ADDON_WINDOW_H

#include "ParlecWindow.h"
#include "QVListItem.h"
#include "QVListView.h"

class ParlecEnclosureAddOn;
class ParlecTextAddOn;
class QVControl;

class ParlecAddonListItem : public QVListItem {
public:
  // A title row (the text keeps at most 255 bytes), or the row of one add-on.
  explicit ParlecAddonListItem(const char* title);
  explicit ParlecAddonListItem(ParlecTextAddOn* addon);
  explicit ParlecAddonListItem(ParlecEnclosureAddOn* addon);

  // Adds `row` as this row's last child.
  void ajouter_dessous(ParlecAddonListItem* row);

  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  QVListItem* ChildItem() override;

  // The add-on's description, or the title.
  const char* Text() const;

  char title_text[256];
  ParlecTextAddOn* text_addon;
  ParlecEnclosureAddOn* enclosure_addon;
  int32 text_offset;
};

class ParlecAddonList : public QVListView {
public:
  ParlecAddonList();
  ~ParlecAddonList() override;

  void construit_liste_texte();
  void construit_liste_enclosures();

  // 'cena' with "index", the selection counted over every row.
  void SelectionChanged() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
};

class ParlecAddonWindow : public ParlecWindow {
public:
  // Builds, shows and stores itself in fenetre_addon.
  ParlecAddonWindow();
  ~ParlecAddonWindow() override;

  void MessageReceived(BMessage* message) override;
  // Stores and closes the shown settings and hides the window; a window
  // that the application closes at quit goes.
  bool QuitRequested() override;

  // Shows the settings of the row `row` (counted over every row; -1 none)
  // after the add-on of the row shown so far has stored and closed its own.
  void gestion_settings(int32 row);

  ParlecAddonList* liste;
  QVControl* settings_area;
  int32 current_row;

private:
  void PutNoSettings();
  void RemoveShown();
};

#endif
