/*
 * Lists the loaded add-ons under collapsible titles and shows the settings panel of the selected
 * one. A selection sends 'cena', upon which gestion_settings saves and closes the add-on shown,
 * clears the area and builds the panel for the new row; current_row remembers it, with -1 for
 * none. Closing the window takes the same path with row -1, then hides it unless the program is
 * quitting. Rows only borrow their add-ons from the global lists, and settings are written into
 * the entries of those lists, in memory.
 */
#include "ParlecAddonWindow.h"

#include <cstdio>
#include <cstring>

#include "Message.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "QVBView.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVView.h"
#include "View.h"

namespace {

// Hosts an add-on's settings view in the settings area. A view of the
// toolkit's kind is hosted as it is; any other goes into a holder view of
// its size. Neither the add-on's view nor the add-on is deleted here: the
// view is only taken out of the window.
class SettingsViewHost : public QVBView {
public:
  explicit SettingsViewHost(BView* view) : QVBView(nullptr, 0), fView(view), fHolder(nullptr) {
    auto* own = dynamic_cast<QVView*>(view);
    if (own == nullptr) {
      BRect frame = view->Frame();
      fHolder = new QVView(QVRect<int32>(0, 0, int32(frame.Width()), int32(frame.Height())),
                           "addon settings", 0);
      // The holder is just as large as the view, so a view left at its old position, say 30 pixels
      // in, would be cut off by as much.
      view->MoveTo(0, 0);
      fHolder->AddChild(view);
      own = fHolder;
    }
    SetView(own);
    BRect frame = view->Frame();
    // A BRect's width is right minus left: a view covering pixels 0 to 199 answers 199, and the
    // added 1 gives its true 200.
    fSize = QVPoint<int32>(int32(frame.Width()) + 1, int32(frame.Height()) + 1);
  }

  // As large as the add-on made its view: the cells around it take the rest.
  QVPoint<int32> MinSize() override { return fSize; }
  QVPoint<int32> MaxSize() override { return fSize; }

  // The order matters: the base class lets go of the view first, then the add-on's view is taken
  // out of the holder, because deleting a view deletes its children too. Afterwards the add-on has
  // its view back, outside any window.
  ~SettingsViewHost() override {
    SetView(nullptr);
    if (fHolder != nullptr) {
      fHolder->RemoveChild(fView);
      delete fHolder;
    } else {
      fView->RemoveSelf();
    }
  }

private:
  BView* fView;
  QVView* fHolder;
  QVPoint<int32> fSize;
};

}  // namespace

// --- Rows ---------------------------------------------------------------------------

ParlecAddonListItem::ParlecAddonListItem(const char* title)
    : text_addon(nullptr), enclosure_addon(nullptr), text_offset(0) {
  // Keeps a copy, cut to the size of title_text and always terminated; a null title becomes an
  // empty one.
  std::snprintf(title_text, sizeof title_text, "%s", title != nullptr ? title : "");
}

ParlecAddonListItem::ParlecAddonListItem(ParlecTextAddOn* addon)
    : text_addon(addon), enclosure_addon(nullptr), text_offset(0) {
  title_text[0] = '\0';
}

ParlecAddonListItem::ParlecAddonListItem(ParlecEnclosureAddOn* addon)
    : text_addon(nullptr), enclosure_addon(addon), text_offset(0) {
  title_text[0] = '\0';
}

// Once this row is in a list, the list view must do the insertion so that it knows of the new row;
// before that, the row is just hung under its parent. An index of -1 appends.
void ParlecAddonListItem::ajouter_dessous(ParlecAddonListItem* row) {
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, row, -1, false);
  else
    AddChildItem(row, -1);
}

// Asks the add-on for its label at each call and falls back to title_text when the row has none. A
// null label becomes an empty string, so callers need no check.
const char* ParlecAddonListItem::Text() const {
  const char* text = nullptr;
  if (text_addon != nullptr)
    text = text_addon->Label();
  else if (enclosure_addon != nullptr)
    text = enclosure_addon->Label();
  else
    text = title_text;
  return text != nullptr ? text : "";
}

void ParlecAddonListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                   QVListColumn* column, int32 flags) {
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QV_PEN_TEXT);
  const int32 indent = IndentWidth();
  // With an indent of 20, a row at level 0 starts at 2 * 20 - 2 + 5 = 43 and one at level 1 at 63,
  // so each level moves the text by one indent.
  const int32 x = (Level() + 2) * indent + (16 - indent) / 2 + 5;
  target->DrawString(Text(), QVPoint<int32>(cell.left + x, cell.top + text_offset + 6), nullptr, -1,
                     0, false);
}

void ParlecAddonListItem::RenderSetup(QVControl* target) {
  int32 baseline = 0;
  // Measures a fixed word instead of the row's own text, which gives all rows the same height and
  // baseline.
  QVPoint<int32> size = target->StringSize("Test", &baseline, nullptr, -1, 0, false);
  text_offset = baseline;
  // A text height of 12 would give 16 and is raised to 18; a height of 16 gives 20.
  SetHeight(size.y + 4 < 18 ? 18 : size.y + 4);
}

// Only a single click reaches the base class, which selects the row; further clicks are reported
// as handled and do nothing.
bool ParlecAddonListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) {
  if (clicks == 1) return QVListItem::MouseDown(where, buttons, clicks);
  return true;
}

void ParlecAddonListItem::MouseHold(QVPoint<int32>, uint32) {}

QVListItem* ParlecAddonListItem::ChildItem() { return QVListItem::ChildItem(); }

// --- The list -----------------------------------------------------------------------

ParlecAddonList::ParlecAddonList() : QVListView(nullptr, 0) {
  SetListMode(0);
  SetPersonalMode(0);
  HideColumnBar(true, false);
  HideHideButton(true, false);
  // One column holds the rows' text.
  auto* column = new QVListColumn();
  column->SetWidth(440);
  column->SetID(0);
  column->Moveable(false);
  column->Hideable(false);
  column->Sortable(false);
  AddColumn(column, -1);
  construit_liste_texte();
  construit_liste_enclosures();
}

ParlecAddonList::~ParlecAddonList() {
  delete MakeEmpty(false);
  // Takes the first column until none is left, and removes each from the list before deleting it,
  // so that the list never refers to a freed column.
  while (QVListColumn* column = ColumnAt(0)) {
    RemoveColumn(column);
    delete column;
  }
}

void ParlecAddonList::construit_liste_texte() {
  // Without add-ons of this kind there is no title row either. The constructor calls this once, so
  // the rows show the add-ons loaded by then.
  if (liste_text_addons == nullptr || liste_text_addons->CountItems() == 0) return;
  auto* title = new ParlecAddonListItem(qv_locale_string(55, "Text Add-ons"));
  title->SetCollapsable(true);
  title->SetCollapsed(false);
  // The title enters the list before its rows are made, so that ajouter_dessous can insert them
  // through the list view.
  AddItem(title, -1, false);
  for (int32 i = 0; i < liste_text_addons->CountItems(); i++)
    title->ajouter_dessous(new ParlecAddonListItem(liste_text_addons->Item(i)->addon));
}

void ParlecAddonList::construit_liste_enclosures() {
  if (liste_enclosures_addons == nullptr || liste_enclosures_addons->CountItems() == 0) return;
  auto* title = new ParlecAddonListItem(qv_locale_string(56, "Enclosure Add-ons"));
  title->SetCollapsable(true);
  title->SetCollapsed(false);
  AddItem(title, -1, false);
  for (int32 i = 0; i < liste_enclosures_addons->CountItems(); i++)
    title->ajouter_dessous(new ParlecAddonListItem(liste_enclosures_addons->Item(i)->addon));
}

void ParlecAddonList::SelectionChanged() {
  // The window reads the selection again when 'cena' arrives instead of using this index, so after
  // quick changes it goes by the latest row.
  BMessage message('cena');
  message.AddInt32("index", FullCurrentSelection());
  Invoke(&message);
}

QVPoint<int32> ParlecAddonList::MinSize() {
  QVPoint<int32> size = QVListView::MinSize();
  if (size.x < 250) size.x = 250;
  return size;
}

QVPoint<int32> ParlecAddonList::MaxSize() {
  // Starts from the minimum on purpose: equal least and greatest widths, at least 250, keep the
  // list from widening, while its height may grow up to 60000.
  QVPoint<int32> size = QVListView::MinSize();
  if (size.x < 250) size.x = 250;
  size.y = 60000;
  return size;
}

bool ParlecAddonList::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

// --- The window ---------------------------------------------------------------------

ParlecAddonWindow::ParlecAddonWindow()
    : ParlecWindow(QVRect<int32>(50, 50, 500, 400), qv_locale_string(207, "Parlec Add-ons"),
                   B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0x140),
      liste(nullptr),
      settings_area(nullptr),
      current_row(-1) {
  parlec_hand_cursor();
  SetSizeLimits(300, 500, 200, 800);

  auto* root = new QVControl(nullptr, 0);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  liste = new ParlecAddonList();
  root->AddChild(liste, nullptr);
  auto* settings = new ParlecTitleGroup("Settings", 1);
  settings->SetColumns(3);
  // Four empty controls before the settings area and four after it fill a grid of three columns
  // and three rows, with the area in the middle cell. The outer cells take up the spare room
  // around a panel of fixed size.
  for (int32 i = 0; i < 4; i++) settings->AddChild(new QVControl(nullptr, 0), nullptr);
  settings_area = new QVControl(nullptr, 0);
  settings->AddChild(settings_area, nullptr);
  for (int32 i = 0; i < 4; i++) settings->AddChild(new QVControl(nullptr, 0), nullptr);
  root->AddChild(settings, nullptr);
  settings_area->AddChild(new ParlecLabel("No settings", 1), nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 450, 350), "view");
  container->SetContent(root);
  AddChild(container);
  fenetre_addon = this;
  // The quit closes it with the other long-lived windows, so that the
  // settings shown are stored first.
  liste_fenetres.AddItem(this);
  // Show starts the window's thread, so from here on the list may be touched only under the lock.
  ParlecWindow::Show();
  if (Lock()) {
    liste->FullDeselectAll(true);
    Unlock();
  }
}

ParlecAddonWindow::~ParlecAddonWindow() {
  // Another window may have taken the global pointer since; it is cleared only if it still points
  // here.
  if (fenetre_addon == this) fenetre_addon = nullptr;
  liste_fenetres.RemoveItem(this);
}

void ParlecAddonWindow::MessageReceived(BMessage* message) {
  if (message->what == 'cena') {
    gestion_settings(liste->FullCurrentSelection());
    return;
  }
  ParlecWindow::MessageReceived(message);
}

bool ParlecAddonWindow::QuitRequested() {
  // Row -1 selects nothing, so this stores the settings shown and releases the panel, whether the
  // window is then hidden or destroyed.
  gestion_settings(-1);
  if (on_quitte) return true;
  Hide();
  return false;
}

void ParlecAddonWindow::PutNoSettings() {
  settings_area->AddChild(new ParlecLabel("No settings", 1), nullptr);
}

void ParlecAddonWindow::RemoveShown() {
  // Deleting a SettingsViewHost gives the view back to its add-on, but a gadget is itself
  // destroyed here. An add-on must therefore answer a new gadget each time it is asked.
  if (QVControl* shown = settings_area->ChildAt(0)) {
    settings_area->RemoveChild(shown);
    delete shown;
  }
}

void ParlecAddonWindow::gestion_settings(int32 row) {
  // Going from row 1 to row 3 first saves and closes the add-on of row 1 and only then asks that
  // of row 3 for its panel. A title row has no add-on, so nothing is saved for it.
  if (current_row != -1) {
    auto* old = dynamic_cast<ParlecAddonListItem*>(liste->FullItemAt(current_row));
    // An add-on's own view leaves the window before the add-on is told its
    // settings closed, since it may delete the view then; a gadget stays
    // until the add-on has read it.
    if (dynamic_cast<SettingsViewHost*>(settings_area->ChildAt(0)) != nullptr) RemoveShown();
    if (old != nullptr && old->text_addon != nullptr) {
      TextAddOnItem* entry = liste_text_addons != nullptr
                                 ? liste_text_addons->recherche_addon(old->text_addon)
                                 : nullptr;
      if (entry != nullptr) {
        // Saving comes first, while the add-on still has its panel's state. The message still
        // holds the values from before, so the add-on has to replace its fields rather than add to
        // them.
        old->text_addon->SaveSettings(&entry->settings);
        old->text_addon->SettingsClosed();
      }
    } else if (old != nullptr && old->enclosure_addon != nullptr) {
      EnclosureAddOnItem* entry = liste_enclosures_addons != nullptr
                                      ? liste_enclosures_addons->recherche_addon(old->enclosure_addon)
                                      : nullptr;
      if (entry != nullptr) {
        old->enclosure_addon->SaveSettings(&entry->settings);
        old->enclosure_addon->SettingsClosed();
      }
    }
  }
  // Removes a gadget or the "No settings" label; a hosted view has already gone above.
  RemoveShown();

  current_row = row;
  auto* item = row >= 0 ? dynamic_cast<ParlecAddonListItem*>(liste->FullItemAt(row)) : nullptr;
  // What an add-on shows: its kind picks a view, a gadget or nothing.
  auto show = [this](int32 kind, BView* (*view)(void*), QVControl* (*gadget)(void*), void* addon) {
    // An add-on that promises a view or a gadget but answers null gets the "No settings" label. An
    // unknown kind leaves the area empty.
    switch (kind) {
      case PARLEC_ADDON_NO_SETTINGS: PutNoSettings(); break;
      case PARLEC_ADDON_SETTINGS_VIEW:
        if (BView* shown = view(addon))
          settings_area->AddChild(new SettingsViewHost(shown), nullptr);
        else
          PutNoSettings();
        break;
      case PARLEC_ADDON_SETTINGS_GADGET:
        if (QVControl* shown = gadget(addon))
          settings_area->AddChild(shown, nullptr);
        else
          PutNoSettings();
        break;
      default: break;
    }
  };
  if (item == nullptr) {
    PutNoSettings();
  } else if (item->text_addon != nullptr) {
    TextAddOnItem* entry =
        liste_text_addons != nullptr ? liste_text_addons->recherche_addon(item->text_addon) : nullptr;
    if (entry != nullptr) {
      ParlecTextAddOn* addon = item->text_addon;
      // The two interfaces share no base class, so the add-on travels as void* and each lambda
      // casts it back. The cast must name exactly the type that was passed in, or the virtual
      // calls would go astray.
      show(
          addon->SettingsKind(),
          [](void* a) { return static_cast<ParlecTextAddOn*>(a)->SettingsView(); },
          [](void* a) { return static_cast<ParlecTextAddOn*>(a)->SettingsGadget(); }, addon);
      // Comes after the panel has been made, so that the add-on has something to put the values
      // into. It is also called for an add-on without a panel.
      addon->LoadSettings(&entry->settings);
    }
  } else if (item->enclosure_addon != nullptr) {
    EnclosureAddOnItem* entry = liste_enclosures_addons != nullptr
                                    ? liste_enclosures_addons->recherche_addon(item->enclosure_addon)
                                    : nullptr;
    if (entry != nullptr) {
      ParlecEnclosureAddOn* addon = item->enclosure_addon;
      show(
          addon->SettingsKind(),
          [](void* a) { return static_cast<ParlecEnclosureAddOn*>(a)->SettingsView(); },
          [](void* a) { return static_cast<ParlecEnclosureAddOn*>(a)->SettingsGadget(); }, addon);
      addon->LoadSettings(&entry->settings);
    }
  } else {
    // Title rows end here, as they carry no add-on of either sort.
    PutNoSettings();
  }
  std::fflush(stdout);
  // The area's child has changed, and with it the least and greatest size, so the layout has to be
  // worked out anew.
  settings_area->ResetLayout(true, false);
}
