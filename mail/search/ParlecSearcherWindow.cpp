// The search window, its criteria list and its folder list.
#include "ParlecSearcherWindow.h"

#include <cstring>

#include "AppDefs.h"
#include "Bitmap.h"
#include "FolderData.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecSearchLooper.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVTabGroup.h"

// --- Criterion editor ----------------------------------------------------------

namespace {

// The catalogue numbers by which the criterion editor finds its texts. They are passed to the base
// constructor, so a search row can share the filter condition editor's code and still read
// differently.
ParlecConditionTexts CriterionTexts()
{
  ParlecConditionTexts texts;
  texts.if_label = 7200;
  texts.first_field = 7201;
  texts.first_test = 7218;
  texts.kb = 7238;
  texts.days = 0;
  texts.and_label = 7240;
  texts.or_label = 7241;
  return texts;
}

}  // namespace

ParlecSearcherGenericView::ParlecSearcherGenericView(int32 position)
    : ParlecFilterGenericView(position, CriterionTexts())
{
  // The base constructor has already made value_text by now, so the flag can be set here but not
  // in the initializer list.
  value_text->takes_addresses = false;
}

// Shows a criterion by wrapping its four values in a Filter, the type the base editor understands;
// null is passed on as null. The Filter is a local, so the base must take what it needs during the
// call and keep no pointer to it.
void ParlecSearcherGenericView::set_value(const ParlecSearcher* criterion)
{
  if (criterion == nullptr) {
    ParlecFilterGenericView::set_value(nullptr);
    return;
  }
  Filter condition(criterion->champ, criterion->test, criterion->operateur,
                   criterion->comparaison.Text());
  ParlecFilterGenericView::set_value(&condition);
}

// The reverse of set_value: the base editor reads its gadgets into a Filter, whose four values
// become a new criterion.
ParlecSearcher* ParlecSearcherGenericView::generate_searcher()
{
  Filter condition = generate_filter();
  return new ParlecSearcher(condition.champ, condition.test, condition.operateur,
                            condition.comparaison.Text());
}

// --- Criteria list -------------------------------------------------------------

ParlecSearcherCriteriaList::ParlecSearcherCriteriaList()
{
  SetUserMinSize(QVPoint<int32>(550, 0));
  SetMessage('clcr');
  if (QVListColumn* column = ColumnAt(0))
    column->SetLabel("Criterias");
}

// Editor() casts each row's editor to ParlecSearcherGenericView without a check, so this must go
// on returning that type.
ParlecFilterGenericView* ParlecSearcherCriteriaList::MakeEditor(int32 position)
{
  return new ParlecSearcherGenericView(position);
}

ParlecSearcherGenericView* ParlecSearcherCriteriaList::Editor(int32 row)
{
  ParlecListItemExpert* item = Row(row);
  return item != nullptr ? static_cast<ParlecSearcherGenericView*>(item->editor) : nullptr;
}

// The base list gets the key first and ends the matter if it uses it. Delete and Backspace then
// send the message of the "Delete" button, Insert that of "Add", so keys and buttons share one
// path in the window. The answer stays false even after a message was sent.
bool ParlecSearcherCriteriaList::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (QVListView::KeyDown(bytes, modifiers, key))
    return true;
  if (bytes == nullptr)
    return false;
  if (bytes[0] == B_DELETE || bytes[0] == B_BACKSPACE) {
    BMessage message('sdec');
    Invoke(&message);
  } else if (bytes[0] == B_INSERT) {
    BMessage message('sadc');
    Invoke(&message);
  }
  return false;
}

// Reports the new selection to the window, which enables "Delete" when the value is 0 or more and
// disables it otherwise.
void ParlecSearcherCriteriaList::SelectionChanged()
{
  BMessage message('clcr');
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}

// Gathers the criteria in row order, which matters because each operator joins a criterion to the
// next one. The description takes ownership of each new searcher, so nothing is deleted here. A
// row without an editor is skipped.
void ParlecSearcherCriteriaList::get_parameters(BMessage* m)
{
  ParlecSearcherDescription description("recherche");
  for (int32 r = 0; r < CountItems(); r++)
    if (ParlecSearcherGenericView* editor = Editor(r))
      description.add_searcher(editor->generate_searcher());
  description.sauve(m);
}

// Adds a row for each criterion in the message after the rows already present; nothing is cleared
// first. A window that is to show an earlier search must therefore start without the blank row.
void ParlecSearcherCriteriaList::set_parameters(BMessage* m)
{
  ParlecSearcherDescription description("recherche");
  description.charge(m);
  // The flag brackets the additions; placing, operators, layout, redraw and button states then
  // follow once for the whole list instead of row by row.
  batching = true;
  for (int32 i = 0; i < description.CountItems(); i++) {
    auto* row = new ParlecSearcherCriteriaListItem();
    AddItemZov(row);
    // The row just added is the last one, so its editor is the one to fill with criterion i.
    Editor(CountItems() - 1)->set_value(description.SearcherAt(i));
  }
  batching = false;
  Place();
  // The operators need the final row count, hence a second loop once the rows are in. Three
  // criteria give the calls (0, 3), (1, 3) and (2, 3).
  const int32 count = CountItems();
  for (int32 r = 0; r < count; r++)
    Editor(r)->gestion_operateur(r, count);
  ResetLayout(true, false);
  RedrawSelf();
  // The limit is not applied to a loaded search: one with more than kExpertRows criteria is shown
  // whole, with "Add" disabled.
  if (add_button != nullptr)
    add_button->SetEnabled(count < kExpertRows, true);
  if (remove_button != nullptr)
    remove_button->SetEnabled(CurrentSelection() >= 0, true);
}

// --- Folder list ---------------------------------------------------------------

ParlecSearcherFolderListItem::ParlecSearcherFolderListItem(FolderData* data, int8 mark)
    : checked(mark), folder(data)
{
}

ParlecSearcherFolderListItem::ParlecSearcherFolderListItem(const char* name, const std::string& path, int8 mark)
    : checked(mark), folder(nullptr), news_name(name), news_path(path)
{
}

// This text is both what get_parameters writes and what recherche compares, so a change of its
// form would keep stored searches from finding their rows. It is empty for a mail folder when
// there is no folder tree.
String ParlecSearcherFolderListItem::SearchPath() const
{
  String path;
  if (folder == nullptr)
    path = news_path.c_str();
  else if (liste_hierarchique != nullptr)
    liste_hierarchique->chemin_inverse(folder, &path);
  return path;
}

// The child is added through this row's list view, so this row must be in a list first; otherwise
// nothing is added and the child stays with the caller. Both init routines add a parent before its
// children for this reason.
void ParlecSearcherFolderListItem::ajouter_dessous(ParlecSearcherFolderListItem* child)
{
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, child, -1, false);
}

bool ParlecSearcherFolderListItem::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
  // The comparison is with the whole button mask, so a press with a second button held is also
  // kept from the base class.
  if (buttons != B_PRIMARY_MOUSE_BUTTON)
    return true;
  return QVListItem::MouseDown(point, buttons, clicks);
}

void ParlecSearcherFolderListItem::RenderSetup(QVControl* ctl)
{
  int32 top = 0;
  BFont font;
  if (preferences != nullptr)
    font = preferences->font_liste;
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  style.fontObject = &font;
  QVPoint<int32> size = ctl->StringSize("Test", &top, preferences != nullptr ? &style : nullptr, -1,
                                        0, false);
  ascent = top;
  // Three pixels of room above and below the text, with a floor of 17: a text height of 9 gives
  // 17, one of 14 gives 20. The ascent kept above places the baseline in DrawItem with the same
  // three pixels.
  SetHeight(size.y + 6 < 17 ? 17 : size.y + 6);
}

void ParlecSearcherFolderListItem::DrawItem(QVControl* ctl, QVRect<int32> cell, QVPoint<int32> where,
                                            QVListColumn* column, int32 flags)
{
  DrawBackground(ctl, cell, where, flags);
  if (column == nullptr || column->ID() != 0 || (folder == nullptr && news_path.empty()))
    return;
  QVListItem::DrawItem(ctl, cell, where, column, flags);
  std::string name = folder != nullptr ? folder->nom.Text() : news_name.Text();
  // The capital is for display alone; SearchPath goes through the folder itself, so searches keep
  // the stored name. A newsgroup that happens to be called "in" is left as it is.
  if (folder != nullptr && name == "in")
    name = "In";
  else if (folder != nullptr && name == "out")
    name = "Out";
  // The red text is the check mark; there is no separate box.
  qv_color color = checked != 0 ? qv_color(255, 0, 0, 255) : qv_color(0, 0, 0, 255);
  // Shifts the icon by half the difference between 16 and the indent: an indent of 20 gives -2,
  // one of 10 gives 3. The name starts 20 pixels after the icon's left edge.
  const int32 o = GetLeftOffset() + (16 - IndentWidth()) / 2;
  const int32 width = cell.right - cell.left - 8;
  if (width <= 0)
    return;
  BFont font;
  if (preferences != nullptr)
    font = preferences->font_liste;
  QVPoint<int32> at(cell.left + o + 20, cell.top + ascent + 3);
  ctl->DrawStringFast(name.c_str(), at, &font, &color, width);
  // The program's own folders have the blue icon; news servers and
  // newsgroups the server's, as in the folder tree.
  const BBitmap* icon = folder == nullptr ? icone_petit_serveur_imap
                        : folder->interne ? icone_petit_dossier_bleu
                                          : icone_petit_dossier;
  if (icon != nullptr) {
    const int32 h = int32(icon->Bounds().Height());
    ctl->DrawBitmap(icon, QVPoint<int32>(cell.left + o, cell.top + int32((Height() - h) * 0.5)));
  }
}

ParlecSearcherFolderList::ParlecSearcherFolderList() : QVListView(nullptr, 0)
{
  SetUserMinSize(QVPoint<int32>(550, 0));
  SetListMode(0);
  HideColumnBar(true, true);
  HideHideButton(true, true);
  auto* column = new QVListColumn();
  column->SetLabel(qv_locale_string(13, "Folders"));
  // DrawItem paints text and icon for column ID 0 and leaves other columns with their background.
  column->SetID(0);
  column->SetWidth(0);
  AddColumn(column, -1);
}

ParlecSearcherFolderList::~ParlecSearcherFolderList()
{
  delete MakeEmpty(false);
  // The toolkit does not own the columns.
  while (QVListColumn* column = ColumnAt(0)) {
    // Taking the column out is what moves the loop on; if it were only deleted, ColumnAt(0) would
    // return it again.
    RemoveColumn(column);
    delete column;
  }
}

ParlecSearcherFolderListItem* ParlecSearcherFolderList::Row(int32 full_index)
{
  return static_cast<ParlecSearcherFolderListItem*>(FullItemAt(full_index));
}

void ParlecSearcherFolderList::effacer_tout()
{
  delete MakeEmpty(true);
  RedrawSelf();
}

// Rebuilds the list with one mark for all rows. `position` is a cursor into the flat folder tree
// that the recursive init moves past a whole subtree, so each turn of the loop starts at the next
// top-level folder.
void ParlecSearcherFolderList::init(int8 checked)
{
  effacer_tout();
  if (liste_hierarchique == nullptr)
    return;
  int32 position = 0;
  const int32 count = liste_hierarchique->compte_level(0);
  for (int32 i = 0; i < count && position < liste_hierarchique->CountItems(); i++)
    init(nullptr, &position, checked);
  init_news(checked);
}

void ParlecSearcherFolderList::init_news(int8 checked)
{
  if (liste_news_cache == nullptr || dossier_news.InitCheck() != B_OK)
    return;
  const std::string news = dossier_news.VirtualPath();
  for (int32 i = 0; i < liste_news_cache->CountItems(); i++) {
    ParlecNewsListItem* server = liste_news_cache->Entry(i);
    const std::string server_path = news + "/" + parlec_news_safe_name(server->nom.Text()).Text();
    auto* row = new ParlecSearcherFolderListItem(server->nom.Text(), server_path, checked);
    AddItem(row, -1, false);
    const std::vector<ParlecNewsGroupListItem*> groups = server->subscribed_groups();
    for (ParlecNewsGroupListItem* group : groups) {
      String path;
      server->chemin_newsgroup(group, &path);
      // The group's path is joined to the news folder, not to server_path, so chemin_newsgroup has
      // to give a path that starts from the news folder.
      row->ajouter_dessous(new ParlecSearcherFolderListItem(group->nom.Text(), news + "/" + path.Text(), checked));
    }
    // A server's newsgroups are shown, as in the folder tree.
    if (!groups.empty()) {
      row->SetCollapsable(true);
      Collapse(row, false, false);
    }
  }
}

// Adds the folder at *index and its subtree, leaving *index just after it. For A (level 0), B
// (level 1), C (level 0), the call for A takes index 0, finds one child, recurses for B at 1 and
// returns with 2, where C is next.
void ParlecSearcherFolderList::init(ParlecSearcherFolderListItem* parent, int32* index, int8 checked)
{
  FolderData* folder = liste_hierarchique->Folder(*index);
  // The cursor must move even without a folder, or the caller would meet the same entry again.
  if (folder == nullptr) {
    (*index)++;
    return;
  }
  auto* row = new ParlecSearcherFolderListItem(folder, checked);
  if (parent == nullptr)
    AddItem(row, -1, false);
  else
    parent->ajouter_dessous(row);
  const int32 children = liste_hierarchique->meme_level(folder->level + 1, *index + 1, false);
  (*index)++;
  if (children > 0) {
    for (int32 i = 0; i < children && *index < liste_hierarchique->CountItems(); i++)
      init(row, index, checked);
    row->SetCollapsable(true);
    // Folding comes after the children are in, and follows the open state the folder has in the
    // tree.
    if (folder->ouvert == 0)
      Collapse(row, true, false);
  }
}

// The index returned counts collapsed rows too, so it belongs with Row() and not with ItemAt(). If
// two rows have the same path, the first is found.
int32 ParlecSearcherFolderList::recherche(const char* path)
{
  for (int32 i = 0; i < FullCountItems(); i++) {
    ParlecSearcherFolderListItem* row = Row(i);
    if (row != nullptr && strcmp(row->SearchPath().Text(), path) == 0)
      return i;
  }
  return -1;
}

void ParlecSearcherFolderList::get_parameters(BMessage* m)
{
  for (int32 i = 0; i < FullCountItems(); i++) {
    ParlecSearcherFolderListItem* row = Row(i);
    if (row == nullptr || row->checked == 0)
      continue;
    m->AddString("SEARCH:folders", row->SearchPath().Text());
  }
}

// Rebuilding with 0 clears the marks the window's constructor set on all folders, so that just the
// folders of the message end up checked. A path that no longer has a row is passed over.
void ParlecSearcherFolderList::set_parameters(BMessage* m)
{
  init(0);
  const char* path;
  for (int32 i = 0; m->FindString("SEARCH:folders", i, &path) == B_OK; i++) {
    int32 index = recherche(path);
    if (index >= 0)
      Row(index)->checked = 1;
  }
  RedrawSelf();
}

void ParlecSearcherFolderList::check_all(int8 checked)
{
  for (int32 i = 0; i < FullCountItems(); i++)
    if (ParlecSearcherFolderListItem* row = Row(i))
      row->checked = checked;
  RedrawSelf();
}

void ParlecSearcherFolderList::SelectionChanged()
{
  BMessage message('clfo');
  message.AddInt32("Value", CurrentSelection());
  Invoke(&message);
}

// --- Window --------------------------------------------------------------------

ParlecSearcherWindow::ParlecSearcherWindow(bool reopened)
    : QVWindow(QVRect<int32>(100, 100, 550, 350), qv_locale_string(7000, "Search Message"),
               B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* title = new ParlecTitleGroup(qv_locale_string(7001, "Search Parameters"), 1);
  root->AddChild(title, nullptr);
  tabs = new QVTabGroup(nullptr, 0);
  tabs->ForceSameMinSize(true);
  tabs->SetUserMinSize(QVPoint<int32>(550, 0));
  title->AddChild(tabs, nullptr);

  auto* first = new ParlecGroup(qv_locale_string(7002, "Search criteria"), 1);
  tabs->AddChild(first, nullptr);
  criteria = new ParlecSearcherCriteriaList();
  criteria->SetTarget(this, nullptr);
  first->AddChild(criteria, nullptr);
  auto* first_row = new ParlecGroup(0);
  add_button = new ParlecButton("Add", 'sadc', this, true, true);
  delete_button = new ParlecButton("Delete", 'sdec', this, true, true);
  first_row->AddChild(add_button, nullptr);
  first_row->AddChild(delete_button, nullptr);
  first_row->AddChild(new QVControl(nullptr, 0), nullptr);
  first->AddChild(first_row, nullptr);
  criteria->add_button = add_button;
  criteria->remove_button = delete_button;

  auto* second = new ParlecGroup(qv_locale_string(7003, "Search folders"), 1);
  tabs->AddChild(second, nullptr);
  folders = new ParlecSearcherFolderList();
  folders->SetTarget(this, nullptr);
  second->AddChild(folders, nullptr);
  auto* second_row = new ParlecGroup(0);
  second_row->AddChild(new ParlecButton(qv_locale_string(7005, "Select All"), 'ssaf', this, true, true),
                       nullptr);
  second_row->AddChild(
      new ParlecButton(qv_locale_string(7006, "Deselect All"), 'dsaf', this, true, true), nullptr);
  second_row->AddChild(new QVControl(nullptr, 0), nullptr);
  second->AddChild(second_row, nullptr);

  auto* bottom = new ParlecGroup(0);
  bottom->AddChild(new QVControl(nullptr, 0), nullptr);
  auto* search = new ParlecButton(qv_locale_string(7004, "Search"), 'seme', this, true, true);
  bottom->AddChild(search, nullptr);
  bottom->AddChild(new QVControl(nullptr, 0), nullptr);
  root->AddChild(bottom, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 550, 250), "view");
  container->SetContent(root);
  container->MakeDefault(search);
  AddChild(container);
  // From here the window's own thread handles messages, so the folder list is filled under the
  // lock.
  Run();
  Show();
  if (Lock()) {
    folders->init(1);
    Unlock();
  }
  // A fresh window asks itself for its first blank criterion through its queue. A reopened one
  // must stay empty, since 'edsp' adds its criteria to the rows present.
  if (!reopened)
    PostMessage('sadc');
}

ParlecSearcherWindow::~ParlecSearcherWindow() = default;

void ParlecSearcherWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'sadc':
      // The limit is tested here as well as on the button, because the Insert key sends the same
      // message whatever the button's state.
      if (criteria->CountItems() >= kExpertRows) {
        add_button->SetEnabled(false, true);
        return;
      }
      criteria->AddItemZov(new ParlecSearcherCriteriaListItem());
      criteria->Select(criteria->CountItems() - 1, true);
      criteria->JumpToSelected();
      add_button->SetEnabled(criteria->CountItems() < kExpertRows, true);
      return;
    case 'sdec': {
      const int32 selected = criteria->CurrentSelection();
      if (selected >= 0) {
        delete criteria->RemoveItem(selected, true);
        add_button->SetEnabled(criteria->CountItems() < kExpertRows, true);
        const int32 count = criteria->CountItems();
        if (count > 0) {
          // The selection stays at the same index, or goes to the new last row. With three rows,
          // deleting row 0 selects 0 again, and deleting row 2 selects 1.
          criteria->Select(selected < count ? selected : count - 1, true);
          criteria->JumpToSelected();
        }
      }
      delete_button->SetEnabled(criteria->CountItems() > 0 && criteria->CurrentSelection() >= 0,
                                true);
      return;
    }
    case 'clcr': {
      int32 value = -1;
      message->FindInt32("Value", &value);
      delete_button->SetEnabled(value >= 0, true);
      return;
    }
    case 'ssaf':
      folders->check_all(1);
      return;
    case 'dsaf':
      folders->check_all(0);
      return;
    case 'clfo': {
      int32 value = -1;
      if (message->FindInt32("Value", &value) != B_OK || value < 0)
        return;
      // The value comes from CurrentSelection, so the row is looked up with ItemAt and not with
      // Row(), which counts collapsed rows too. If row 0 is closed over two children, the row
      // shown at 1 is number 3 in the full count.
      auto* row = static_cast<ParlecSearcherFolderListItem*>(folders->ItemAt(value));
      if (row == nullptr)
        return;
      row->checked = row->checked != 0 ? 0 : 1;
      folders->DrawItem(value);
      // A row drawn outside an update reaches the screen when flushed.
      folders->Sync();
      return;
    }
    case 'seme': {
      // Without criteria nothing is sent and the window stays open.
      if (criteria->CountItems() == 0)
        return;
      BMessage search('seme');
      criteria->get_parameters(&search);
      folders->get_parameters(&search);
      // The engine is given the window to refill, then the search as a message. The quit request
      // is posted, so this window closes after the handler has returned.
      auto* engine = new ParlecSearchLooper(result_window);
      BMessenger(engine).SendMessage(&search);
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    case 'edsp': {
      criteria->set_parameters(message);
      folders->set_parameters(message);
      BMessenger window;
      // Without a messenger in the message, the earlier result_window is kept.
      if (message->FindMessenger("fenetre", &window) == B_OK)
        result_window = window;
      return;
    }
    case 'espc':
      // An invalid messenger keeps the next search from being sent to a window that has gone.
      result_window = BMessenger();
      return;
    default:
      QVWindow::MessageReceived(message);
  }
}
