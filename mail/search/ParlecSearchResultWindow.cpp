// The search result window.
#include "ParlecSearchResultWindow.h"

#include <cstdio>

#include "AppDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecFiltersList.h"
#include "ParlecFiltersLooper.h"
#include "ParlecFinderWindow.h"
#include "ParlecGlobals.h"
#include "ParlecListSearchResult.h"
#include "ParlecAdressesList.h"
#include "ParlecMultiListColumn.h"
#include "ParlecSearchLooper.h"
#include "ParlecSearcherWindow.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "QVStatusText.h"

namespace {

// The commands of the listed messages, which the result list carries out.
bool ListCommand(uint32 code)
{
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

void Enable(BMenu* menu, uint32 code, bool on)
{
  if (menu == nullptr)
    return;
  if (BMenuItem* item = menu->FindItem(code))
    item->SetEnabled(on);
}

}  // namespace

ParlecSearchResultWindow::ParlecSearchResultWindow(QVRect<int32> frame,
                                                   std::shared_ptr<ParlecSearchToken> engine,
                                                   const BMessage* search)
    : ParlecMailWindow(frame, qv_locale_string(7100, "Search Result"), true, true,
                       B_TITLED_WINDOW_LOOK, 0, B_CURRENT_WORKSPACE),
      token(std::move(engine))
{
  if (search != nullptr)
    recherche = *search;
  SetSizeLimits(550, 5000, 200, 5000);
  // "Edit Search Parameters…" after "Search Message…".
  if (menu_edit != nullptr) {
    BMenuItem* search_item = menu_edit->FindItem('seme');
    edit_search_item = new BMenuItem("Edit Search Parameters\xe2\x80\xa6", new BMessage('edsp'), 'F',
                                     B_SHIFT_KEY | B_OPTION_KEY);
    menu_edit->AddItem(edit_search_item, search_item != nullptr ? menu_edit->IndexOf(search_item) + 1
                                                                : menu_edit->CountItems());
  }
  for (uint32 code : {'alfo', 'aslf', 'dflf', 'cset', 'mfar'})
    Enable(menu_folders, code, false);

  auto* bar = new QVOpenGroup("toolbar", 0);
  toolbar = bar;
  content->AddChild(bar, nullptr);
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
  anim->token = token;
  busy->AddChild(anim, nullptr);
  busy->AddChild(new QVControl(nullptr, 0), nullptr);
  bar->AddChild(busy, nullptr);

  liste->SetMessage('sfar');
  liste->SetTarget(this, nullptr);
  content->AddChild(liste, nullptr);
  compteur = new QVStatusText("compteur", 0);
  liste->compteur = compteur;
  content->AddChild(compteur, nullptr);
  liste->affiche_nb_items();
  finish_root();
  Run();
  Show();
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
}

ParlecSearchResultWindow::~ParlecSearchResultWindow()
{
  while (liste_fenetres.RemoveItem(this)) {
  }
}

BMessenger ParlecSearchResultWindow::Make(std::shared_ptr<ParlecSearchToken> engine,
                                          const BMessage* search)
{
  BRect stored = preferences != nullptr ? preferences->search_taille_fenetre : BRect(50, 50, 650, 450);
  QVRect<int32> frame((int32)stored.left, (int32)stored.top, (int32)stored.right,
                      (int32)stored.bottom);
  if (frame.right - frame.left < 550)
    frame.right = frame.left + 550;
  if (frame.bottom - frame.top < 200)
    frame.bottom = frame.top + 200;
  return BMessenger(new ParlecSearchResultWindow(frame, std::move(engine), search));
}

void ParlecSearchResultWindow::Show()
{
  if (liste != nullptr)
    liste->Sort(-1);
  ParlecMailWindow::Show();
}

void ParlecSearchResultWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'ajou': {
      entry_ref ref;
      if (message->FindRef("refs", &ref) != B_OK)
        return;
      anim->Start();
      liste->mise_a_jour(&ref, 1);
      return;
    }
    case 'fini':
      anim->Stop();
      anim->token = nullptr;
      token = nullptr;
      return;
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
      BMessage reopen(recherche);
      reopen.what = 'edsp';
      reopen.RemoveName("fenetre");
      reopen.AddMessenger("fenetre", BMessenger(this));
      auto* window = new ParlecSearcherWindow(true);
      fenetre_recherche = BMessenger(window);
      fenetre_recherche.SendMessage(&reopen);
      return;
    }
    case 'espc':
      fenetre_recherche = BMessenger();
      return;
    case 'exfi': {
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
      // The preview text view finds; the window has none yet.
      return;
    case 'brpf':
      return;
    default:
      break;
  }
  if (ListCommand(message->what)) {
    liste->MessageReceived(message);
    return;
  }
  ParlecMailWindow::MessageReceived(message);
}

void ParlecSearchResultWindow::MenusBeginning()
{
  ParlecMailWindow::MenusBeginning();
  const bool selection = liste->CountSelectedItems() > 0;
  for (uint32 code : {'rmai', 'rmaa', 'fmai', 'rdma', 'savm', 'dmai', 'mkfi'})
    Enable(menu_mail, code, selection);
  Enable(menu_mail, 'smaa', selection && liste->compte_mail_status(4, true) >= 1);
  Enable(menu_mail, 'exfi', selection && count_active_filters() > 0);
  const bool rows = liste->CountItems() > 0;
  for (uint32 code : {'prme', 'prum', 'prth', 'prut', 'nxme', 'nxum', 'nxth', 'nxut'})
    Enable(menu_view, code, rows);
  // Copy, Find Next and Find Selection act on a shown message: the window
  // shows none yet.
  for (uint32 code : {'COPY', 'fiwn', 'fiws'})
    Enable(menu_edit, code, false);
  if (edit_search_item != nullptr)
    edit_search_item->SetEnabled(!recherche.IsEmpty());
}

bool ParlecSearchResultWindow::QuitRequested()
{
  if (fenetre_recherche.IsValid())
    fenetre_recherche.SendMessage('espc');
  if (preferences != nullptr) {
    BRect frame = Frame();
    preferences->search_taille_fenetre = frame;
    for (int32 i = 0; i < 10; i++) {
      ParlecColonneInfo info;
      info.largeur = 180;
      info.cacher = 0;
      info.id = -1;
      liste->recuperer_info_colonne(i, &info);
      preferences->search_largeur[i] = info.largeur;
      preferences->search_cacher[i] = info.cacher;
      preferences->search_id[i] = info.id;
    }
    const int32 selected = liste->SelectedColumn();
    preferences->search_tri = (int8)selected;
    if (selected >= 0 && liste->ColumnAt(selected) != nullptr)
      preferences->search_reverse = liste->ColumnAt(selected)->SortOrder();
  }
  if (token != nullptr)
    token->running = false;
  anim->token = nullptr;
  return true;
}

void install_search_windows()
{
  ParlecSearchLooper::make_window = [](ParlecSearchLooper* engine, BMessage* search) {
    return ParlecSearchResultWindow::Make(engine->token(), search);
  };
  shell_services().open_searcher_window = [](bool reopened) { new ParlecSearcherWindow(reopened); };
  shell_services().open_finder_window = [](BWindow* target) { new ParlecFinderWindow(target); };
}
