// The search result window.
#include "ParlecSearchResultWindow.h"

#include <cstdio>

#include "AppDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecBroadcasts.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFinderWindow.h"
#include "ParlecGlobals.h"
#include "ParlecListSearchResult.h"
#include "ParlecAdressesList.h"
#include "ParlecCharsets.h"
#include "ParlecMultiListColumn.h"
#include "ParlecPreviewTextView.h"
#include "ParlecSearchLooper.h"
#include "ParlecSearcherWindow.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "QVStatusText.h"
#include "ParlecAddOnLists.h"
#include "ParlecFolderViews.h"
#include "QVBTextView.h"
#include "QVBalance.h"
#include "QVGroupExpander.h"
#include "TextView.h"

namespace {

// The commands of the listed messages, which the result list carries out.
bool ListCommand(uint32 code)
{
  // Decides which codes MessageReceived hands straight to the list. A code missing here goes on to
  // ParlecMailWindow instead, so a new command of the listed messages has to be added to these
  // cases. Codes that the window's own switch returns from, such as 'exfi', never get this far.
  switch (code) {
    case 'sfar': case 'carc': case 'amai': case 'rmai': case 'rmaa': case 'fmai': case 'rdma':
    case 'smaa': case 'fiai': case 'coai': case 'savm': case 'dmai': case 'vmai': case 'nmto':
    case 'fmat': case 'rdmt': case 'nmwi': case 'rmaw': case 'rmwa': case 'fmaw': case 'rdmw':
    case 'sta0': case 'sta1': case 'sta2': case 'sta3': case 'sta6': case 'sta:': case 'sta;':
    case 'sta<': case 'sta=': case 'pri0': case 'pri1': case 'pri2': case 'pri3': case 'pri4':
    case 'prip': case 'prim': case 'lab0': case 'lab1': case 'lab2': case 'lab3': case 'lab4':
    case 'lab5': case 'lab6': case 'lab7': case 'lab8': case 'lab9': case 'chac': case 'css0':
    case 'css1': case 'css2': case 'css3': case 'mkfi': case 'prin': case 'COPY': case 'sela':
    case 'dela': case 'sead': case 'prme': case 'prum': case 'prth': case 'prut': case 'nxme':
    case 'nxum': case 'nxth': case 'nxut': case 'fime': case 'lame': case 'netr': case 'prtr':
    case 'chen': case 'adte': case 'chhf':
      return true;
    default:
      return false;
  }
}

// Both lookups may fail quietly: a null menu and a code without an item are skipped, so callers
// can pass a menu the window was not given.
void Enable(BMenu* menu, uint32 code, bool on)
{
  if (menu == nullptr)
    return;
  if (BMenuItem* item = menu->FindItem(code))
    item->SetEnabled(on);
}

}  // namespace

// Builds the gadgets from top to bottom, connects them to the list, restores the saved layout and
// only then runs and shows the window. Messages can be handled from Run() on, and MessageReceived
// uses liste and anim without a null check, so new gadgets belong before that call.
ParlecSearchResultWindow::ParlecSearchResultWindow(QVRect<int32> frame,
                                                   std::shared_ptr<ParlecSearchToken> engine,
                                                   const BMessage* search)
    : ParlecMailWindow(frame, qv_locale_string(7100, "Search Result"), true, true,
                       B_TITLED_WINDOW_LOOK, 0, B_CURRENT_WORKSPACE),
      token(std::move(engine))
{
  // With a null search, recherche stays empty, which later disables the "Edit Search Parameters"
  // item and makes 'edsp' return at once.
  if (search != nullptr)
    recherche = *search;
  // The smallest width and height, 550 and 200, are the ones Make enforces on the stored frame;
  // change them together.
  SetSizeLimits(550, 5000, 200, 5000);
  // "Edit Search Parameters…" after "Search Message…".
  if (menu_edit != nullptr) {
    BMenuItem* search_item = menu_edit->FindItem('seme');
    edit_search_item = new BMenuItem("Edit Search Parameters\xe2\x80\xa6", new BMessage('edsp'), 'F',
                                     B_SHIFT_KEY | B_OPTION_KEY);
    // Goes right behind the 'seme' item: with that at index 6, the new item is inserted at 7.
    // Without a 'seme' item it is appended at the end.
    menu_edit->AddItem(edit_search_item, search_item != nullptr ? menu_edit->IndexOf(search_item) + 1
                                                                : menu_edit->CountItems());
  }
  // Set once at construction; the MenusBeginning of this class does not touch these codes or
  // 'shpp' again.
  for (uint32 code : {'alfo', 'aslf', 'dflf', 'cset', 'mfar'})
    Enable(menu_folders, code, false);
  Enable(menu_view, 'shpp', false);

  auto* bar = new QVOpenGroup("toolbar", 0);
  toolbar = bar;
  content->AddChild(bar, nullptr);
  // The list is made ahead of the tool bar, though it joins the gadget tree later, because the
  // button loop stores each icon in its boutons array.
  liste = new ParlecListSearchResult();
  struct {
    uint32 label_id;
    const char* label;
    uint32 code;
    long strip, disabled;
    bool active;
  } buttons[] = {
      {1150, "View", 'vmai', 402, 403, false},          {1151, "Compose Message", 'amai', 400, 401, true},
      {1152, "Reply", 'rmai', 408, 409, false},         {1153, "Forward", 'fmai', 410, 411, false},
      {1154, "Redirect", 'rdma', 412, 413, false},      {1155, "File", 'fiai', 406, 407, false},
      {1156, "Save", 'savm', 414, 415, false},          {1157, "Delete", 'dmai', 404, 405, false},
  };
  qv_toolbaricon_mode mode = preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode)
                                                    : QV_TOOLBARICON_PICTURE;
  // Row i of the table becomes slot i of liste->boutons, so the table's order is part of what the
  // list relies on. The bound 8 must equal the number of rows. Only "Compose Message" starts
  // enabled, as it needs no selected hit.
  for (int32 i = 0; i < 8; i++) {
    auto* icon = new ParlecQVToolBarIcon(qv_locale_string(buttons[i].label_id, buttons[i].label),
                                         QVRect<int32>(0, 0, 31, 31), buttons[i].strip,
                                         buttons[i].disabled, buttons[i].code, this,
                                         buttons[i].active, true, mode);
    liste->boutons[i] = icon;
    bar->AddChild(icon, nullptr);
  }
  bar->AddChild(new ParlecSpacer(QVPoint<int32>(30, 0), true), nullptr);
  auto* busy = new ParlecGroup(1);
  busy->AddChild(new QVControl(nullptr, 0), nullptr);
  anim = new ParlecSearchResultViewAnim();
  // The busy picture holds its own share of the token, so whoever replaces or drops the window's
  // token must do the same here, as 'effa', 'fini' and QuitRequested do.
  anim->token = token;
  busy->AddChild(anim, nullptr);
  busy->AddChild(new QVControl(nullptr, 0), nullptr);
  bar->AddChild(busy, nullptr);

  // The list's own message is sent to the window, where ListCommand recognises 'sfar' and passes
  // it back to the list.
  liste->SetMessage('sfar');
  liste->SetTarget(this, nullptr);
  auto* list_group = new ParlecGroup(1);
  list_group->AddChild(liste, nullptr);
  auto* splitter = new QVBalance("separateur_preview", 0);
  list_group->AddChild(splitter, nullptr);
  lower = new ParlecGroup(1);
  auto* counts = new QVOpenGroup("counts", 0);
  expander = new QVGroupExpanderFixedSize("", 0);
  expander->SetLabel("", false);
  expander->SetMessage('expp');
  // Targets the list directly: 'expp' is neither handled by the window's switch nor among the
  // codes of ListCommand.
  expander->SetTarget(liste, nullptr);
  expander->SetNavigable(false);
  counts->AddChild(expander, nullptr);
  compteur = new QVStatusText("compteur", 0);
  counts->AddChild(compteur, nullptr);
  lower->AddChild(counts, nullptr);

  // The "Text Body" tab: the two small buttons beside the message's text.
  auto* text_tab = new ParlecGroup(qv_locale_string(10100, "Text Body"), 0);
  auto* small = new QVOpenGroup("text buttons", 0);
  small->SetOrientation(1);
  // Without text add-ons the button is created disabled; the header format button beside it always
  // starts enabled.
  const bool addons = liste_text_addons != nullptr && liste_text_addons->CountItems() > 0;
  addon_button = new ParlecQVToolBarIcon(qv_locale_string(10101, "Text Add-on"),
                                         QVRect<int32>(0, 0, 12, 12), 804, 805, 'adte', this, addons,
                                         false, QV_TOOLBARICON_PICTURE);
  header_button = new ParlecQVToolBarIcon(qv_locale_string(10102, "Header Format"),
                                          QVRect<int32>(0, 0, 12, 12), 812, 813, 'chhf', this, true,
                                          false, QV_TOOLBARICON_PICTURE);
  small->AddChild(addon_button, nullptr);
  small->AddChild(header_button, nullptr);
  text_tab->AddChild(small, nullptr);
  // The text of the shown hit: paging on past its end goes to the next
  // unread hit, as in the main window.
  preview_text = new ParlecPreviewTextView('nxum');
  preview_text->SetInsets(3, 3, 3, 3);
  preview_body = new QVBTextView(preview_text, nullptr, 0);
  preview_text->host_gadget = preview_body;
  preview_body->SetLabel(qv_locale_string(10100, "Text Body"), false);
  preview_body->SetBorder(QVRect<int32>(2, 2, 2, 2));
  preview_body->SetNavigable(true);
  text_tab->AddChild(preview_body, nullptr);
  liste->boutons[ParlecMultiList::kTextAddOn] = addon_button;
  liste->boutons[ParlecMultiList::kHeaderFormat] = header_button;
  // The pane holds the "Text Body" page as its first tab when it has tabs.
  pane = parlec_preview_pane_for(preview_text, preview_body, text_tab);
  // A pane without a gadget only passes on to the text, so the plain "Text Body" group is shown in
  // its place. Whichever is chosen is also what the expander folds.
  QVControl* shown_gadget = pane->gadget() != nullptr ? pane->gadget() : text_tab;
  lower->AddChild(shown_gadget, nullptr);
  list_group->AddChild(lower, nullptr);
  content->AddChild(list_group, nullptr);
  // Folding the preview folds its text and the splitter: the list takes
  // the whole height.
  expander->AddTarget(shown_gadget);
  expander->AddTarget(splitter);

  liste->compteur = compteur;
  liste->expander = expander;
  liste->preview = pane;
  if (preferences != nullptr) {
    // A point of (-1, -1) means that no weight was stored. Both weights must be present before
    // either is applied, since they share out the height between list and preview and mean
    // something only as a pair.
    auto saved = [](const BPoint& point) { return !(point.x == -1 && point.y == -1); };
    auto weight = [](const BPoint& point) { return QVPoint<int32>(int32(point.x), int32(point.y)); };
    if (saved(preferences->index_sep_search_preview_h) &&
        saved(preferences->index_sep_search_preview_b)) {
      liste->SetWeight(weight(preferences->index_sep_search_preview_h));
      lower->SetWeight(weight(preferences->index_sep_search_preview_b));
    }
    // Nonzero means unfolded, matching the 1 that QuitRequested stores. The value is set after
    // AddTarget, when the expander already knows what it folds.
    expander->SetValue(preferences->index_search_search_preview_p != 0);
  }
  liste->affiche_nb_items();
  finish_root();
  Run();
  Show();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

ParlecSearchResultWindow::~ParlecSearchResultWindow()
{
  // The list goes with the window's gadgets; a pane outside the gadget
  // tree goes here.
  if (liste != nullptr) {
    // The list outlives this destructor's body, so its pointers are cut first; otherwise it would
    // keep the address of a pane deleted just below.
    liste->preview = nullptr;
    liste->expander = nullptr;
  }
  // A pane with a gadget belongs to the gadget tree, and deleting it here too would free it twice.
  if (pane != nullptr && pane->gadget() == nullptr)
    delete pane;
  pane = nullptr;
  // Repeats until RemoveItem finds no further entry, so no pointer to the dead window stays in the
  // list.
  while (liste_fenetres.RemoveItem(this)) {
  }
}

BMessenger ParlecSearchResultWindow::Make(std::shared_ptr<ParlecSearchToken> engine,
                                          const BMessage* search)
{
  // Without preferences the frame is 600 by 400, above both minimums. A stored frame that is too
  // small keeps its left top corner and grows: left 100 and right 500 is only 400 wide, so right
  // becomes 650.
  BRect stored = preferences != nullptr ? preferences->search_taille_fenetre : BRect(50, 50, 650, 450);
  QVRect<int32> frame((int32)stored.left, (int32)stored.top, (int32)stored.right,
                      (int32)stored.bottom);
  if (frame.right - frame.left < 550)
    frame.right = frame.left + 550;
  if (frame.bottom - frame.top < 200)
    frame.bottom = frame.top + 200;
  return BMessenger(new ParlecSearchResultWindow(frame, std::move(engine), search));
}

// Sorts before the base class shows the window. The constructor calls this too, so the list is
// sorted before it first appears.
void ParlecSearchResultWindow::Show()
{
  if (liste != nullptr)
    liste->Sort(-1);
  ParlecMailWindow::Show();
}

// The window's own codes come first, then the list's commands, and the rest goes to the base
// class.
void ParlecSearchResultWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'ajou': {
      entry_ref ref;
      if (message->FindRef("refs", &ref) != B_OK)
        return;
      // The constructor does not start the busy picture, so in a new window the first hit does; in
      // a refilled one 'effa' already has.
      anim->Start();
      liste->mise_a_jour(&ref, 1);
      return;
    }
    case 'fini':
      // Once the token is dropped, a late 'stse' or the closing of the window finds null and has
      // no engine left to stop.
      anim->Stop();
      anim->token = nullptr;
      token = nullptr;
      return;
    // Only lowers the flag the engine reads; the token stays until 'fini'. Hits already posted are
    // still added to the list.
    case 'stse':
      if (token != nullptr)
        token->running = false;
      return;
    case 'effa': {
      // A new search refills the window: the search window that started it
      // has closed; the new engine's token replaces the old one.
      fenetre_recherche = BMessenger();
      liste->Clear();
      int64 number = 0;
      if (message->FindInt64("token", &number) == B_OK) {
        // The message carries a number instead of a pointer, so an engine that has already gone
        // simply yields null.
        token = search_token(number);
        anim->token = token;
      }
      BMessage search;
      if (message->FindMessage("search", &search) == B_OK)
        recherche = search;
      anim->Start();
      return;
    }
    case 'marc': {
      entry_ref ref;
      // "refs" and "etat" run in parallel: the state at index i belongs to the reference at index
      // i, and a missing state counts as 0. The list is redrawn once, after the last one.
      for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
        int32 etat = 0;
        message->FindInt32("etat", i, &etat);
        liste->mise_a_jour(&ref, etat);
      }
      liste->RedrawSelf();
      return;
    }
    case 'edsp': {
      if (recherche.IsEmpty())
        return;
      // Works on a copy so the kept search stays as it was. The old "fenetre" is removed first
      // because AddMessenger appends, and a lookup would otherwise find the earlier window at
      // index 0.
      BMessage reopen(recherche);
      reopen.what = 'edsp';
      reopen.RemoveName("fenetre");
      reopen.AddMessenger("fenetre", BMessenger(this));
      auto* window = new ParlecSearcherWindow(true);
      fenetre_recherche = BMessenger(window);
      fenetre_recherche.SendMessage(&reopen);
      return;
    }
    // The search window is gone or no longer tied to this one, so QuitRequested has nobody to
    // notify.
    case 'espc':
      fenetre_recherche = BMessenger();
      return;
    case 'exfi': {
      // Control chooses 'marp', which carries references alone. 'mare' adds one "affiche" and one
      // "manual" per reference: three selected hits give three values under each name.
      BMessage request('mare');
      const bool control = (modifiers() & B_CONTROL_KEY) != 0;
      if (control)
        request.what = 'marp';
      for (int32 i = 0; i < liste->FullCountItems(); i++) {
        ParlecMultiListItem* row = liste->FullItemAt(i);
        if (row == nullptr || !liste->FullIsItemSelected(i) || row->ref == nullptr)
          continue;
        request.AddRef("ref", row->ref);
        if (!control) {
          request.AddInt32("affiche", 0);
          request.AddInt32("manual", 1);
        }
      }
      // No selected row had a reference: nothing is sent and the selection is left alone.
      if (request.IsEmpty())
        return;
      liste->DeselectAll(true);
      if (looper_filtres != nullptr)
        BMessenger(looper_filtres).SendMessage(&request);
      return;
    }
    case 'finw':
    case 'fiwn':
    case 'fiws':
      // The preview's text finds: through the pane, which shows its text
      // page first, when the pane is a gadget of this window.
      if (pane != nullptr && pane->gadget() != nullptr && pane->gadget()->Looper() == this)
        PostMessage(message, pane->gadget());
      else if (preview_text != nullptr && preview_text->Looper() == this)
        PostMessage(message, preview_text);
      return;
    // Swallowed here so that it does not reach the base class.
    case 'brpf':
      return;
    default:
      break;
  }
  if (ListCommand(message->what)) {
    // Called directly rather than posted, so the command is finished before the window takes its
    // next message.
    liste->MessageReceived(message);
    return;
  }
  ParlecMailWindow::MessageReceived(message);
}

void ParlecSearchResultWindow::MenusBeginning()
{
  // The base class goes first, so that the states set below are the ones that last.
  ParlecMailWindow::MenusBeginning();
  const bool selection = liste->CountSelectedItems() > 0;
  for (uint32 code : {'rmai', 'rmaa', 'fmai', 'rdma', 'savm', 'dmai', 'mkfi'})
    Enable(menu_mail, code, selection);
  Enable(menu_mail, 'smaa', selection && liste->compte_mail_status(4, true) >= 1);
  Enable(menu_mail, 'exfi', selection && count_active_filters() > 0);
  const bool rows = liste->CountItems() > 0;
  for (uint32 code : {'prme', 'prum', 'prth', 'prut', 'nxme', 'nxum', 'nxth', 'nxut'})
    Enable(menu_view, code, rows);
  // Copy, Find Next, Find Selection and the text add-ons act on the shown
  // message: the current hit while the preview is unfolded.
  const bool shown = liste->CurrentSelection() >= 0 && expander != nullptr && expander->Value();
  // Both stay 0 without a preview, which reads as an empty selection and disables Copy and Find
  // Selection.
  int32 start = 0;
  int32 end = 0;
  if (preview_text != nullptr)
    preview_text->GetSelection(&start, &end);
  Enable(menu_edit, 'COPY', shown && start != end);
  Enable(menu_edit, 'fiws', shown && start != end);
  // Find Next searches again for the text the find window or Find
  // Selection left in the preview.
  Enable(menu_edit, 'fiwn',
         shown && preview_text != nullptr && preview_text->search_text.Length() > 0);
  if (menu_edit != nullptr) {
    // Applies to every submenu of the Edit menu, so one added there later is also disabled while
    // it is empty or no message is shown.
    for (int32 i = 0; i < menu_edit->CountItems(); i++) {
      BMenuItem* item = menu_edit->ItemAt(i);
      if (item != nullptr && item->Submenu() != nullptr)
        item->SetEnabled(shown && item->Submenu()->CountItems() > 0);
    }
  }
  if (edit_search_item != nullptr)
    edit_search_item->SetEnabled(!recherche.IsEmpty());
  // The character set the preview shows its text in.
  if (preview_text != nullptr)
    mark_menu(menu_encoding, preview_text->charset);
}

// Tells an open search window, stores the layout that the next window starts from, then stops the
// engine. It always agrees to close.
bool ParlecSearchResultWindow::QuitRequested()
{
  if (fenetre_recherche.IsValid())
    fenetre_recherche.SendMessage('espc');
  if (preferences != nullptr) {
    BRect frame = Frame();
    preferences->search_taille_fenetre = frame;
    for (int32 i = 0; i < 10; i++) {
      ParlecColonneInfo info;
      // Filled in before the call, so a field that recuperer_info_colonne leaves untouched is
      // stored with these defaults and not with stray values.
      info.largeur = 180;
      info.cacher = 0;
      info.id = -1;
      liste->recuperer_info_colonne(i, &info);
      preferences->search_largeur[i] = info.largeur;
      preferences->search_cacher[i] = info.cacher;
      preferences->search_id[i] = info.id;
    }
    const QVPoint<int32> list_weight = liste->Weight();
    const QVPoint<int32> lower_weight = lower->Weight();
    preferences->index_sep_search_preview_h = BPoint(list_weight.x, list_weight.y);
    preferences->index_sep_search_preview_b = BPoint(lower_weight.x, lower_weight.y);
    preferences->index_search_search_preview_p = expander->Value() ? 1 : 0;
    const int32 selected = liste->SelectedColumn();
    preferences->search_tri = (int8)selected;
    // Without a selected column the stored direction keeps its earlier value. The preference is
    // the negation of the column's SortOrder().
    if (selected >= 0 && liste->ColumnAt(selected) != nullptr)
      preferences->search_reverse = !liste->ColumnAt(selected)->SortOrder();
  }
  // The engine holds its own share of the token, so the flag stays readable for it after this
  // window is deleted.
  if (token != nullptr)
    token->running = false;
  anim->token = nullptr;
  return true;
}

void install_search_windows()
{
  // Must run before a search that needs a new window: the engine reaches this class only through
  // make_window. The window receives the engine's token, not the engine itself, so it never holds
  // a pointer that could outlive the looper.
  ParlecSearchLooper::make_window = [](ParlecSearchLooper* engine, BMessage* search) {
    return ParlecSearchResultWindow::Make(engine->token(), search);
  };
  shell_services().open_searcher_window = [](bool reopened) { new ParlecSearcherWindow(reopened); };
  shell_services().open_finder_window = [](BWindow* target) { new ParlecFinderWindow(target); };
  // The result windows hear of the messages that change meanwhile.
  set_receiver_test(kReceiverSearchResult, [](BWindow* window) {
    return dynamic_cast<ParlecSearchResultWindow*>(window) != nullptr;
  });
}
