// The IMAP subscription window: its own session, the folder list loaded by
// its looper, and the subscribe and unsubscribe buttons.
#include "ParlecIMAPSubscribeWindow.h"

#include <stdio.h>

#include "AppDefs.h"
#include "Autolock.h"
#include "Bitmap.h"
#include "Font.h"
#include "Message.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPList.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVProgressBarSmall.h"
#include "QVStringItem.h"

namespace {

// Shows an account's mailboxes in a window with its own client and its own tree, separate from
// those of the account entry. A refresh goes from the window to a looper, which talks to the
// server without the window's lock and then fills the rows under it. Rows point at items of the
// window's tree, so they must be cleared before that tree is loaded again. The Subscribe and
// Unsubscribe buttons send their command at once and mark the tree item when the server agrees.
const uint32 kSubscribe = 'isuf';
const uint32 kUnsubscribe = 'iusf';
// Used for two messages: to the window it asks for a reload, and to the looper it carries the
// "all" flag and does the work.
const uint32 kRefresh = 'iref';
const uint32 kSubscribedOnly = 'isoy';
const uint32 kCollapse = 'icof';
const uint32 kExpand = 'iexf';
const uint32 kSelection = 'iclf';

}  // namespace

// The first call needs no Show, as the constructor shows the window itself; it also connects and
// logs in before it returns. Later calls bring back the same window with its session and tree.
void parlec_imap_show_subscribe(ParlecIMAPListItem* entry)
{
  if (entry->fenetre_subscribe == nullptr) {
    entry->fenetre_subscribe = new ParlecIMAPSubscribeWindow(entry->nom.Text(), true);
    return;
  }
  ParlecIMAPSubscribeWindow* window = entry->fenetre_subscribe;
  if (window->Lock()) {
    window->Show(true);
    window->Unlock();
  }
}


void parlec_imap_close_subscribe(ParlecIMAPListItem* entry)
{
  ParlecIMAPSubscribeWindow* window = entry->fenetre_subscribe;
  // The entry lets go of the window first, so it doesn't keep a pointer to one that is closing.
  entry->fenetre_subscribe = nullptr;
  if (window != nullptr && window->Lock())
    window->Close();
}

// --- Rows -----------------------------------------------------------------------------

bool ParlecIMAPSubscribeListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  // Other buttons are answered here and don't reach the base class, so they don't act on the row.
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, 1, clicks);
}

// A leaf has a folder, isn't marked as one that holds others, and has no child row. The answer
// decides the icon, the bold font and whether the subscription buttons can be used.
bool ParlecIMAPSubscribeListItem::IsLeaf()
{
  return folder != nullptr && folder->is_folder == 0 && ChildItem() == nullptr;
}

// The row must be in a list view before it can take children; without one the child is not added.
// init keeps to this by adding a row before it goes into its branch.
void ParlecIMAPSubscribeListItem::ajouter_dessous(ParlecIMAPSubscribeListItem* child)
{
  if (ListView() != nullptr)
    ListView()->AddItemUnder(this, child, -1, false);
}

void ParlecIMAPSubscribeListItem::RenderSetup(QVControl* target)
{
  int32 ascent = 0;
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  if (preferences != nullptr)
    style.fontObject = &preferences->font_liste;
  QVPoint<int32> size = target->StringSize("Test", &ascent, preferences != nullptr ? &style : nullptr, -1, 0, false);
  baseline = ascent;
  // Two pixels above and two below the text, with 18 as the least height: a text of 12 gives 18,
  // one of 15 gives 19. DrawItem adds the upper two to the baseline.
  SetHeight(size.y + 4 < 18 ? 18 : size.y + 4);
}

void ParlecIMAPSubscribeListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                           QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  QVListItem::DrawItem(target, cell, origin, column, flags);
  if (folder == nullptr)
    return;
  bool leaf = IsLeaf();
  BFont font = BFont(target->Font());
  // Bold marks a subscribed leaf. Without preferences the target's own font is used for both
  // kinds.
  if (preferences != nullptr)
    font = leaf && folder->is_subscribed ? preferences->font_liste_bold : preferences->font_liste;
  target->SetHighPen(QVStringItem::TextPen(flags));
  qv_color color = target->HighColor();
  const int32 icon_x = cell.left + GetLeftOffset() + (16 - IndentWidth()) / 2;
  // The text starts 20 right of the icon's left edge, so taking off 24 ends it 4 before the cell's
  // right edge. In a column too narrow for that the name is left out, but the icon is still drawn.
  int32 room = cell.right - icon_x - 24;
  QVPoint<int32> at(icon_x + 20, cell.top + baseline + 2);
  if (room > 0)
    target->DrawStringFast(folder->nom.Text(), at, &font, &color, room);
  const BBitmap* icon = leaf ? icone_petit_dossier_imap : icone_petit_dossier;
  if (icon != nullptr) {
    int32 h = static_cast<int32>(icon->Bounds().Height());
    target->DrawBitmap(icon, QVPoint<int32>(icon_x, cell.top + (Height() - h) / 2));
  }
}

// --- The list -------------------------------------------------------------------------

ParlecIMAPSubscribeList::ParlecIMAPSubscribeList() : QVListView(nullptr, 0)
{
  fColumn = new QVListColumn;
  fColumn->SetID(0);
  fColumn->SetWidth(260);
  AddColumn(fColumn, -1);
  SetListMode(0);
  HideColumnBar(true, false);
  HideHideButton(true, false);
  SetMessage(kSelection);
}

ParlecIMAPSubscribeList::~ParlecIMAPSubscribeList()
{
  // The column is taken out before it is deleted, so the base class is not left with a pointer to
  // it.
  RemoveColumn(fColumn);
  delete fColumn;
}

void ParlecIMAPSubscribeList::effacer_tout()
{
  QVListItem* first = MakeEmpty(true);
  delete first;
  RedrawSelf();
}

// Adds one folder and its whole branch, leaving index just behind it. With A (0), B (1), C (2), D
// (1), the call for A takes A, then the call for B takes B and C, then D is added, and index ends
// at 4.
void ParlecIMAPSubscribeList::init(ParlecIMAPFoldersList* tree, ParlecIMAPSubscribeListItem* parent, int32* index)
{
  ParlecIMAPFoldersListItem* folder = tree->Folder(*index);
  if (folder == nullptr)
    return;
  auto* row = new ParlecIMAPSubscribeListItem(folder);
  if (parent == nullptr)
    AddItem(row, -1, false);
  else
    parent->ajouter_dessous(row);
  // Counted before index moves on, since it looks from the item right after this folder.
  int32 children = tree->meme_level(folder->level + 1, *index + 1, false);
  (*index)++;
  if (progress != nullptr)
    progress->SetValue(static_cast<float>(*index));
  for (int32 i = 0; i < children && *index < tree->CountItems(); i++)
    init(tree, row, index);
  if (children > 0) {
    row->SetCollapsable(true);
    row->SetCollapsed(false);
  }
}

// Starts one branch per top-level item; index runs on through the calls, so each branch begins
// where the last one ended. The bar goes back to 0 at the end.
void ParlecIMAPSubscribeList::init(ParlecIMAPFoldersList* tree)
{
  if (progress != nullptr) {
    progress->SetMaxValue(static_cast<float>(tree->CountItems()));
    progress->SetValue(0);
  }
  int32 index = 0;
  int32 tops = tree->compte_level(0);
  for (int32 i = 0; i < tops && index < tree->CountItems(); i++) {
    init(tree, nullptr, &index);
    if (progress != nullptr)
      progress->SetValue(static_cast<float>(index));
  }
  if (progress != nullptr)
    progress->SetValue(0);
}

void ParlecIMAPSubscribeList::SelectionChanged()
{
  QVListView::SelectionChanged();
  // The window asks the list for the selection when this arrives and does not read the index.
  BMessage message(kSelection);
  message.AddInt32("index", FullCurrentSelection());
  Invoke(&message);
}

// --- The looper -----------------------------------------------------------------------

ParlecIMAPSubscribeLooper::ParlecIMAPSubscribeLooper(ParlecIMAPSubscribeWindow* window)
    : BLooper("ParlecIMAPSubscribeLooper", 10, 100), fWindow(window)
{
  Run();
}

void ParlecIMAPSubscribeLooper::MessageReceived(BMessage* message)
{
  // A refresh without the "all" flag is not acted on and goes to the base class.
  bool all = false;
  if (message->what == kRefresh && message->FindBool("all", &all) == B_OK) {
    fWindow->refresh_list(all);
    return;
  }
  BLooper::MessageReceived(message);
}

void ParlecIMAPSubscribeLooper::safe_quit()
{
  // A BLooper is locked while it handles a message, so this waits for a running refresh_list. Quit
  // needs the lock and deletes the looper, which is why nobody else deletes it.
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

// --- The window -----------------------------------------------------------------------

ParlecIMAPSubscribeWindow::ParlecIMAPSubscribeWindow(const char* account, bool only)
    : ParlecWindow(QVRect<int32>(50, 50, 450, 350), "IMAP", B_NOT_ZOOMABLE | B_NO_WORKSPACE_ACTIVATION),
      imap(new ParlecIMAP(account))
{
  SetSizeLimits(300, 500, 200, 800);
  looper = new ParlecIMAPSubscribeLooper(this);

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* top = new ParlecGroup(0);
  auto* left = new ParlecGroup(1);
  list = new ParlecIMAPSubscribeList;
  list->SetTarget(this, nullptr);
  left->AddChild(list, nullptr);
  status = new ParlecStatusText;
  status->SetLabel("Idle");
  left->AddChild(status, nullptr);
  progress = new QVProgressBarSmall(nullptr, 0);
  left->AddChild(progress, nullptr);
  list->progress = progress;
  top->AddChild(left, nullptr);

  auto* buttons = new ParlecTitleGroup("boutons", 1);
  buttons->SetWeight(QVPoint<int32>(1, 100));
  subscribed_only = new ParlecCheckBox("Subscribed Only", kSubscribedOnly, this);
  subscribed_only->SetValue(only);
  buttons->AddChild(subscribed_only, nullptr);
  subscribe = new ParlecButton("Subscribe", kSubscribe, this, false, true);
  unsubscribe = new ParlecButton("Unsubscribe", kUnsubscribe, this, false, true);
  buttons->AddChild(subscribe, nullptr);
  buttons->AddChild(unsubscribe, nullptr);
  buttons->AddChild(new ParlecButton("Refresh", kRefresh, this, true, true), nullptr);
  buttons->AddChild(new ParlecButton("Collapse", kCollapse, this, true, true), nullptr);
  buttons->AddChild(new ParlecButton("Expand", kExpand, this, true, true), nullptr);
  buttons->AddChild(new ParlecGroup(1), nullptr);
  top->AddChild(buttons, nullptr);
  root->AddChild(top, nullptr);

  auto* bottom = new ParlecTitleGroup("boutons", 0);
  bottom->AddChild(new ParlecGroup(0), nullptr);
  bottom->AddChild(new ParlecButton("Cancel", 'caad', this, true, true), nullptr);
  bottom->AddChild(new ParlecButton("OK", 'okad', this, true, true), nullptr);
  root->AddChild(bottom, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 300), "view");
  container->SetContent(root);
  AddChild(container);

  Show();
  SetStatus("Connecting");
  imap->charge_parametres();
  imap->start_connection();
  imap->capability();
  // A failed login is shown as such, not as a connection.
  SetStatus(imap->login() ? "Connected" : "Login failed");
  // Posted to the window itself once the widgets exist, so the first load takes the same path as
  // the Refresh button and follows the check box.
  PostMessage(kRefresh);
}

ParlecIMAPSubscribeWindow::~ParlecIMAPSubscribeWindow()
{
  // A window closed by the program's quit leaves its entry without it.
  for (int32 i = 0; liste_imap != nullptr && i < liste_imap->CountItems(); i++) {
    if (liste_imap->Entry(i)->fenetre_subscribe == this)
      liste_imap->Entry(i)->fenetre_subscribe = nullptr;
  }
  // The looper has to end before the client is deleted, because refresh_list uses that client from
  // the looper's thread.
  looper->safe_quit();
  if (imap != nullptr) {
    imap->logout();
    delete imap;
  }
}

void ParlecIMAPSubscribeWindow::Close()
{
  // Makes QuitRequested answer true from now on; otherwise it would hide the window and refuse.
  fClosing = true;
  Quit();
}

bool ParlecIMAPSubscribeWindow::QuitRequested()
{
  // Closing only hides, except when the program quits.
  if (fClosing || on_quitte)
    return true;
  Hide();
  return false;
}

// Takes the lock itself, so it can be called from the looper's thread as well. A window that can't
// be locked keeps its old text.
void ParlecIMAPSubscribeWindow::SetStatus(const char* text)
{
  if (Lock()) {
    status->SetLabel(text);
    Unlock();
  }
}

void ParlecIMAPSubscribeWindow::refresh_list(bool all)
{
  if (!Lock())
    return;
  progress->SetValue(0);
  list->FullDeselectAll(false);
  // The rows go before the tree is loaded again, since each one points at a tree item.
  list->effacer_tout();
  status->SetLabel("Loading Folders list");
  // The lock is given up while the server answers, so the window can go on drawing and taking
  // clicks.
  Unlock();
  if (all) {
    ParlecIMAPFoldersList subscribed;
    imap->lsub(&subscribed);
    imap->list(&tree);
    SetStatus("Searching for Subscribed Folders");
    // The LIST answer fills the tree and the LSUB answer supplies the marks, matched by full path.
    // A subscribed folder that LIST did not return gets no row.
    for (int32 i = 0; i < subscribed.CountItems(); i++) {
      int32 at = tree.recherche_full(subscribed.Folder(i)->nom_complet.Text());
      if (at >= 0)
        tree.Folder(at)->is_subscribed = subscribed.Folder(i)->is_subscribed;
    }
  } else {
    imap->lsub(&tree);
  }
  if (!Lock())
    return;
  status->SetLabel("Displaying Folders list");
  list->init(&tree);
  list->RedrawSelf();
  status->SetLabel(imap->etat() == 4 ? "Connected" : "Login failed");
  Unlock();
}

// Logs in again if the session is not logged in, then loads in the caller's thread and not through
// the looper.
void ParlecIMAPSubscribeWindow::charge_dossiers(bool all)
{
  if (imap == nullptr)
    return;
  SetStatus("Connecting");
  if (imap->etat() != 4) {
    imap->start_connection();
    imap->capability();
    imap->login();
  }
  refresh_list(all);
}

void ParlecIMAPSubscribeWindow::update_buttons()
{
  auto* row = dynamic_cast<ParlecIMAPSubscribeListItem*>(list->FullItemAt(list->FullCurrentSelection()));
  // leaf is tested first below, so row is not touched when it is null. Without a leaf both buttons
  // are disabled; with one, its mark enables just one of them.
  bool leaf = row != nullptr && row->IsLeaf();
  subscribe->SetEnabled(leaf && row->folder->is_subscribed == 0, true);
  unsubscribe->SetEnabled(leaf && row->folder->is_subscribed != 0, true);
}

void ParlecIMAPSubscribeWindow::Subscribe(bool on)
{
  auto* row = dynamic_cast<ParlecIMAPSubscribeListItem*>(list->FullItemAt(list->FullCurrentSelection()));
  if (row == nullptr || row->folder == nullptr)
    return;
  String path;
  // The server is given the full path in its own spelling, not the leaf name shown in the row.
  tree.chemin_inverse_serveur(row->folder, &path, true);
  // The mark follows the server: a refused command changes nothing.
  bool done = on ? imap->subscribe(path.Text()) : imap->unsubscribe(path.Text());
  if (done)
    row->folder->is_subscribed = on ? 1 : 0;
  else
    status->SetLabel(on ? "Subscribe refused" : "Unsubscribe refused");
  // The row reads the mark from the tree item, so a redraw is enough to change its font, and the
  // two buttons swap. The account entry's tree is not changed here.
  list->RedrawSelf();
  update_buttons();
}

void ParlecIMAPSubscribeWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kSubscribe:
      Subscribe(true);
      return;
    case kUnsubscribe:
      Subscribe(false);
      return;
    case kRefresh:
    case kSubscribedOnly: {
      // The rows are about to be cleared and the selection with them, so nothing may be subscribed
      // until a new row is chosen.
      subscribe->SetEnabled(false, true);
      unsubscribe->SetEnabled(false, true);
      BMessage load(kRefresh);
      // A ticked "Subscribed Only" sends false, which loads LSUB alone; unticked, LIST is loaded
      // too.
      load.AddBool("all", !subscribed_only->Value());
      // PostMessage copies the message, so the one on the stack may go out of scope.
      looper->PostMessage(&load);
      return;
    }
    case kCollapse:
    case kExpand:
      for (int32 i = 0; i < list->FullCountItems(); i++) {
        QVListItem* row = list->FullItemAt(i);
        if (row != nullptr && row->Collapsable())
          list->Collapse(row, message->what == kCollapse, false);
      }
      list->RedrawSelf();
      return;
    case kSelection:
      update_buttons();
      return;
    case 'caad':
    case 'okad':
      // OK and Cancel do the same: subscription changes went to the server when their button was
      // pressed, so nothing is left to apply or undo.
      Hide();
      return;
    default:
      ParlecWindow::MessageReceived(message);
  }
}
