#include "ParlecView_file.h"

#include <cstdio>
#include <set>

#include "Looper.h"
#include "Message.h"
#include "ParlecFolderViews.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMainLists.h"
#include "ParlecPreviewTextView.h"
#include "ParlecProgress.h"
#include "ParlecStatusLooper.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVBalance.h"
#include "QVBTextView.h"
#include "QVGroupExpander.h"
#include "TextView.h"
#include "Window.h"
#include "ParlecMailLooper.h"
#include "Messenger.h"
#include "MessageFilter.h"
#include "ParlecAddOnLists.h"
#include "ParlecDataCache.h"
#include "ParlecShellServices.h"
#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "FolderData.h"
#include "ParlecEntry.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecFolderRows.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

uint32 parlec_reply_button_code(bool alert_reply, bool alert_reply_default)
{
  return alert_reply && alert_reply_default ? 'rmaa' : 'rmai';
}

long parlec_send_receive_strip(int32 check_mail_every)
{
  return check_mail_every > 0 ? 418 : 416;
}

namespace {

// A range of codes that differ in their last character only.
void AddRange(std::set<uint32>* codes, uint32 first, uint32 last)
{
  for (uint32 code = first; code <= last; code++)
    codes->insert(code);
}

const std::set<uint32>& FolderTreeCodes()
{
  static const std::set<uint32> codes = {
      'aifo', 'aima', 'alfo', 'asif', 'aslf', 'clfo', 'cofo', 'csfo', 'dfif', 'dflf', 'exfo',
      'gxng', 'icos', 'ides', 'inng', 'isng', 'mfar', 'pofo', 'refl', 'reif', 'rfng', 'rifo',
      'seng', 'sifo', 'song', 'sufo', 'sung', 'upac', 'upnl', 'usfo', 'usng', 'wolf'};
  return codes;
}

const std::set<uint32>& MessageListCodes()
{
  static const std::set<uint32> codes = [] {
    std::set<uint32> all = {'COPY', 'adte', 'amai', 'carc', 'chac', 'chen', 'chhf', 'coai', 'dela',
                            'dmai', 'fiai', 'fime', 'fmai', 'fmat', 'fmaw', 'iclk', 'isel', 'lame', 'mard',
                            'mkfi', 'nclk', 'netr', 'nlcr', 'nler', 'nmto', 'nmwi', 'nsel', 'nxme',
                            'nxth', 'nxum', 'nxut', 'prim', 'prin', 'prip', 'prme', 'prse', 'prth',
                            'prtr', 'prum', 'prut', 'ravm', 'rdma', 'rdmt', 'rdmw', 'rema', 'rmaa',
                            'rmai', 'rmaw', 'rmwa', 'savm', 'sead', 'sela', 'sfar', 'smaa', 'sta6',
                            'vmai'};
    AddRange(&all, 'css0', 'css3');
    AddRange(&all, 'lab0', 'lab9');
    AddRange(&all, 'pri0', 'pri4');
    AddRange(&all, 'sta0', 'sta3');
    AddRange(&all, 'sta:', 'sta=');
    return all;
  }();
  return codes;
}

}  // namespace

int32 parlec_view_route(uint32 code, bool redraw_only)
{
  if (code == 'relo')
    return redraw_only ? 2 : 0;
  if (FolderTreeCodes().count(code) != 0)
    return 0;
  if (MessageListCodes().count(code) != 0)
    return 1;
  switch (code) {
    case 'rmca': case 'shpp': case 'shtb': case 'seta': case 'brpf': case 'exfi': case 'imma':
    case 'exma': case 'rimm': case 'remm': case 'marc':
      return 2;
    default: return -1;
  }
}

namespace {

struct ButtonSpec {
  uint32 label_id;
  const char* label;
  uint32 code;
  int32 target;  // 0 folder tree, 1 message list, 2 the view
  long strip, disabled;
  bool enabled;
};

}  // namespace

ParlecView_file::ParlecView_file()
    : QVControl("ParlecView_file", 0),
      liste_dossiers(nullptr),
      liste_archives(nullptr),
      status(nullptr),
      progress(nullptr),
      compteur(nullptr),
      toolbar(nullptr),
      buttons{},
      targets{},
      left(nullptr),
      right(nullptr),
      preview(nullptr),
      separateur_preview(nullptr),
      expander(nullptr),
      preview_body(nullptr),
      preview_text(nullptr)
{
  SetOrientation(1);
  liste_dossiers = new ParlecFolderList();
  liste_archives = new ParlecArchivesList();
  liste_dossiers->liste_archives = liste_archives;
  liste_archives->liste_dossiers = liste_dossiers;

  // The tool bar: three folder buttons, eight message buttons and the send
  // and receive button, in three groups.
  bool reply_both = preferences != nullptr && preferences->alert_reply_sender_all != 0 &&
                    preferences->alert_reply_sender_all_default != 0;
  int32 every = preferences != nullptr ? preferences->check_mail_every : 0;
  long send_strip = parlec_send_receive_strip(every);
  const ButtonSpec specs[12] = {
      {10, "Add Folder", 'alfo', 0, 600, 601, true},
      {11, "Add Sub-Folder", 'aslf', 0, 602, 603, false},
      {12, "Delete Folder", 'dflf', 0, 604, 605, false},
      {1150, "View", 'vmai', 1, 402, 403, false},
      {1151, "Compose Message", 'amai', 1, 400, 401, true},
      {1152, "Reply", parlec_reply_button_code(reply_both, true), 1, 408, 409, false},
      {1153, "Forward", 'fmai', 1, 410, 411, false},
      {1154, "Redirect", 'rdma', 1, 412, 413, false},
      {1155, "File", 'fiai', 1, 406, 407, false},
      {1156, "Save", 'savm', 1, 414, 415, false},
      {1157, "Delete", 'dmai', 1, 404, 405, false},
      {1158, "Send and Receive Mail", 'rmca', 2, send_strip, send_strip == 418 ? 418 : 417, true},
  };
  qv_toolbaricon_mode mode =
      preferences != nullptr ? qv_toolbaricon_mode(preferences->toolbar_mode) : QV_TOOLBARICON_PICTURE;
  toolbar = new QVOpenGroup("toolbar", 0);
  for (int32 i = 0; i < 12; i++) {
    const ButtonSpec& spec = specs[i];
    BHandler* target = spec.target == 0 ? static_cast<BHandler*>(liste_dossiers)
                       : spec.target == 1 ? static_cast<BHandler*>(liste_archives)
                                          : static_cast<BHandler*>(this);
    targets[i] = target;
    buttons[i] = new ParlecQVToolBarIcon(qv_locale_string(spec.label_id, spec.label),
                                         QVRect<int32>(0, 0, 31, 31), spec.strip, spec.disabled,
                                         spec.code, target, spec.enabled, false, mode);
    if (i == 3 || i == 11)
      toolbar->AddChild(new ParlecSpacer(QVPoint<int32>(30, 0), true), nullptr);
    toolbar->AddChild(buttons[i], nullptr);
  }
  AddChild(toolbar, nullptr);
  liste_dossiers->bouton_sous_dossier = buttons[1];
  liste_dossiers->bouton_effacer = buttons[2];
  // The eight message buttons are the message list's: its selection
  // enables and disables them.
  for (int32 i = 0; i < 8; i++)
    liste_archives->boutons[ParlecMultiList::kView + i] = buttons[3 + i];
  if (preferences != nullptr && preferences->toolbar_hide_folders != 0)
    toolbar->Hide(true);

  // The content row: folder tree and status bar, a splitter, the message
  // list with its counts and the progress display.
  auto* row = new QVControl("content", 0);
  row->SetBorder(QVRect<int32>(0, 4, 0, 0));
  left = new ParlecGroup(1);
  left->AddChild(liste_dossiers, nullptr);
  status = new ParlecGroupeStatus();
  left->AddChild(status, nullptr);
  if (looper_status != nullptr)
    looper_status->SetGroupeStatus(status);
  right = new ParlecGroup(1);
  right->AddChild(liste_archives, nullptr);
  separateur_preview = new QVBalance("separateur_preview", 0);
  right->AddChild(separateur_preview, nullptr);
  // The preview group: the expander with the counts and the progress
  // display, then the text of the selected message.
  preview = new ParlecGroup(1);
  auto* counts = new QVOpenGroup("counts", 0);
  expander = new QVGroupExpanderFixedSize("", 0);
  expander->SetLabel("", false);
  expander->SetMessage('expp');
  counts->AddChild(expander, nullptr);
  compteur = new ParlecStatusText();
  liste_archives->compteur = compteur;
  counts->AddChild(compteur, nullptr);
  progress = new ParlecProgressStatus();
  if (looper_progress != nullptr)
    looper_progress->status_gadget = progress;
  counts->AddChild(progress, nullptr);
  preview->AddChild(counts, nullptr);
  // The preview text: the message shown comes with the preview text view.
  auto* shown = new ParlecPreviewTextView('nxum');
  preview_text = shown;
  preview_text->SetInsets(3, 3, 3, 3);
  preview_body = new QVBTextView(preview_text, nullptr, 0);
  shown->host_gadget = preview_body;
  preview_body->SetLabel(qv_locale_string(10100, "Text Body"), false);
  preview_body->SetBorder(QVRect<int32>(2, 2, 2, 2));
  preview_body->SetNavigable(true);
  // The "Text Body" page: the two small buttons of the shown message (its
  // text add-ons, its header format), held by the message list, beside the
  // text.
  auto* text_page = new ParlecGroup(qv_locale_string(10100, "Text Body"), 0);
  auto* small = new QVOpenGroup("text buttons", 0);
  small->SetOrientation(1);
  const bool addons = liste_text_addons != nullptr && liste_text_addons->CountItems() > 0;
  auto* addon_button = new ParlecQVToolBarIcon(qv_locale_string(10101, "Text Add-on"),
                                               QVRect<int32>(0, 0, 12, 12), 804, 805, 'adte', this,
                                               addons, false, QV_TOOLBARICON_PICTURE);
  auto* header_button = new ParlecQVToolBarIcon(qv_locale_string(10102, "Header Format"),
                                                QVRect<int32>(0, 0, 12, 12), 812, 813, 'chhf', this,
                                                true, false, QV_TOOLBARICON_PICTURE);
  small->AddChild(addon_button, nullptr);
  small->AddChild(header_button, nullptr);
  text_page->AddChild(small, nullptr);
  text_page->AddChild(preview_body, nullptr);
  liste_archives->boutons[ParlecMultiList::kTextAddOn] = addon_button;
  liste_archives->boutons[ParlecMultiList::kHeaderFormat] = header_button;
  // The pane passes the list's reloads and clears on to the text; a pane
  // with tabs holds the page as its first tab.
  pane = parlec_preview_pane_for(shown, preview_body, text_page);
  liste_archives->preview = pane;
  liste_archives->expander = expander;
  QVControl* shown_gadget = pane->gadget() != nullptr ? pane->gadget() : text_page;
  preview->AddChild(shown_gadget, nullptr);
  right->AddChild(preview, nullptr);
  // Closing the expander folds the text and the lower splitter: the
  // message list takes the whole column.
  expander->AddTarget(shown_gadget);
  expander->AddTarget(separateur_preview);
  row->AddChild(left, nullptr);
  row->AddChild(new QVBalance("separateur", 0), nullptr);
  row->AddChild(right, nullptr);
  AddChild(row, nullptr);

  liste_dossiers->init();
  liste_dossiers->DeselectAll(true);
  liste_archives->DeselectAll(true);
  affiche_nb_items();
}

ParlecView_file::~ParlecView_file()
{
  if (liste_archives != nullptr) {
    liste_archives->preview = nullptr;
    liste_archives->expander = nullptr;
  }
  // A pane placed in the gadget tree goes with it.
  if (pane != nullptr && pane->gadget() == nullptr)
    delete pane;
  pane = nullptr;
  mailbox_quit();
  // The folder loader reaches both lists: it stops before either goes.
  if (liste_dossiers != nullptr)
    liste_dossiers->arrete_chargeur();
  if (looper_status != nullptr)
    looper_status->SetGroupeStatus(nullptr);
  if (looper_progress != nullptr && looper_progress->status_gadget == progress)
    looper_progress->status_gadget = nullptr;
}

void ParlecView_file::set_targets()
{
  if (expander != nullptr)
    expander->SetTarget(liste_archives, nullptr);
  for (int32 i = 0; i < 12; i++)
    if (buttons[i] != nullptr)
      buttons[i]->SetTarget(targets[i], nullptr);
}

void ParlecView_file::affiche_nb_items()
{
  if (liste_archives != nullptr)
    liste_archives->affiche_nb_items();
}

std::string parlec_mail_folder_of(const entry_ref* ref)
{
  ParlecEntry entry(const_cast<entry_ref*>(ref));
  String path;
  if (!entry.GetMailPath(&path, false))
    return std::string("\x01") + (path.Text() != nullptr ? path.Text() : "");
  return path.Text() != nullptr ? path.Text() : "";
}

void ParlecView_file::marc(BMessage* message)
{
  if (liste_dossiers == nullptr || liste_archives == nullptr ||
      liste_dossiers->CurrentSelection() < 0)
    return;
  FolderData* folder = liste_dossiers->SelectedFolder();
  // A file belongs to the folder shown when its folder's whole path below
  // the mail folder is the shown folder's: two folders of the same name in
  // different places keep their own rows.
  String shown_path;
  if (folder != nullptr && liste_hierarchique != nullptr)
    liste_hierarchique->chemin_inverse(folder, &shown_path);
  std::string shown = shown_path.Text() != nullptr ? shown_path.Text() : "";
  // The summaries of a newsgroup or of an IMAP folder are their own, not
  // the folder tree's: nothing else brings a message's new state into its
  // row.
  QVListItem* selected = liste_dossiers->ItemAt(liste_dossiers->CurrentSelection());
  auto* group = dynamic_cast<ParlecStringItemNewsGroup*>(selected);
  const bool own_records =
      group != nullptr || dynamic_cast<ParlecStringItemIMAPFolder*>(selected) != nullptr;
  int32 kind = 1;
  message->FindInt32("index_maj", &kind);
  bool articles_changed = false;
  entry_ref ref;
  int32 index = -1, etat = 0;
  bool any = false;
  for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
    any = true;
    int32 change = 0;
    message->FindInt32("etat", i, &change);
    if (own_records && change == 0 && refresh_article(ref, kind) && group != nullptr)
      articles_changed = true;
    // A file that left its folder is gone and has no path any more: its
    // row is looked for in the list shown whatever folder it was in.
    if (folder != nullptr && (change == -1 || parlec_mail_folder_of(&ref) == shown)) {
      index = liste_archives->mise_a_jour(&ref, change);
      etat = change;
    }
  }
  if (!any)
    return;
  if (etat == -1 && index != -1) {
    int32 count = liste_archives->CountItems();
    if (index == count)
      index--;
    if (index >= 0)
      liste_archives->Select(index, true);
  }
  // The group's summary file takes the articles' new state at once: a
  // later save rewrites it only when it finds the folder changed since, by
  // the folder's time, which counts whole seconds.
  if (articles_changed && group->group != nullptr && group->server != nullptr)
    group->group->sauve_cache(group->server->nom.Text(), true);
  bool sort = false;
  if (message->FindBool("sort", &sort) == B_OK && sort)
    liste_archives->Sort(-1);
  liste_archives->mise_a_jour_dossier();
  liste_archives->RedrawSelf();
  liste_archives->affiche_nb_items();
}

bool ParlecView_file::refresh_article(const entry_ref& ref, int32 kind)
{
  for (int32 i = 0; i < liste_archives->FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMultiListItem*>(liste_archives->FullItemAt(i));
    if (row == nullptr || row->cache == nullptr || row->cache->ref == nullptr || !(*row->cache->ref == ref))
      continue;
    const int32 status = row->cache->status;
    const int8 label = row->cache->label, priority = row->cache->priority;
    // The notice says nothing of the article's body: whether it is here
    // stays as the row knew it.
    const int8 loaded = row->content_loaded;
    row->mise_a_jour(nullptr, kind);
    row->content_loaded = loaded;
    liste_archives->RowChanged(row);
    return status != row->cache->status || label != row->cache->label ||
           priority != row->cache->priority;
  }
  return false;
}

void ParlecView_file::MessageReceived(BMessage* message)
{
  bool redraw_only = message->HasBool("redraw_only");
  switch (parlec_view_route(message->what, redraw_only)) {
    case 0:
      if (Looper() != nullptr)
        Looper()->PostMessage(message, liste_dossiers);
      return;
    case 1:
      if (Looper() != nullptr)
        Looper()->PostMessage(message, liste_archives);
      return;
    case 2: break;
    default: QVControl::MessageReceived(message); return;
  }
  switch (message->what) {
    case 'rmca':
      if (Looper() != nullptr)
        Looper()->PostMessage(message);
      return;
    case 'shtb': {
      if (toolbar == nullptr || preferences == nullptr)
        return;
      bool hide = preferences->toolbar_hide_folders == 0;
      toolbar->Hide(hide);
      ResetLayout(true, false);
      preferences->toolbar_hide_folders = hide ? 1 : 0;
      return;
    }
    case 'brpf': {
      if (preferences == nullptr)
        return;
      buttons[5]->SetMessage(parlec_reply_button_code(
          preferences->alert_reply_sender_all != 0, preferences->alert_reply_sender_all_default != 0));
      for (ParlecQVToolBarIcon* button : buttons)
        button->SetMode(qv_toolbaricon_mode(preferences->toolbar_mode));
      ResetLayout(true, false);
      return;
    }
    case 'relo': {
      // The selected local folder's list is filled again.
      if (liste_dossiers == nullptr || liste_dossiers->SelectedFolder() == nullptr)
        return;
      BMessage reload('clfo');
      reload.AddBool("force", true);
      if (Looper() != nullptr)
        Looper()->PostMessage(&reload, liste_dossiers);
      return;
    }
    case 'marc': marc(message); return;
    case 'shpp':
      if (expander != nullptr)
        expander->SetValue(!expander->Value());
      return;
    case 'seta': {
      // The tabs after the text body and the enclosures list hold the
      // inline parts of the message shown.
      int32 index = -1;
      if (expander == nullptr || !expander->Value() || pane == nullptr ||
          message->FindInt32("index", &index) != B_OK || index < 2)
        return;
      pane->tab_selected(index);
      return;
    }
    case 'exfi': exfi(); return;
    case 'imma':
    case 'exma':
    case 'rimm':
    case 'remm':
      mailbox_command(message);
      return;
    default: return;
  }
}

void ParlecView_file::poids(const BPoint& file_g, const BPoint& file_d, const BPoint& preview_h,
                            const BPoint& preview_b, bool preview_open)
{
  auto weight = [](const BPoint& point) {
    return QVPoint<int32>(int32(point.x), int32(point.y));
  };
  auto saved = [](const BPoint& point) { return !(point.x == -1 && point.y == -1); };
  if (saved(file_g) && saved(file_d)) {
    left->SetWeight(weight(file_g));
    right->SetWeight(weight(file_d));
  }
  if (saved(preview_h) && saved(preview_b)) {
    liste_archives->SetWeight(weight(preview_h));
    preview->SetWeight(weight(preview_b));
  }
  expander->SetValue(preview_open);
}

BMessage* ParlecView_file::filtre_selection(bool control)
{
  auto* filter = new BMessage('mare');
  for (int32 i = 0; i < liste_archives->CountItems(); i++) {
    auto* row = dynamic_cast<ParlecMessageRow*>(liste_archives->ItemAt(i));
    if (row == nullptr || !row->IsSelected() || row->cache == nullptr || row->cache->ref == nullptr)
      continue;
    filter->AddRef("ref", row->cache->ref);
    if (control) {
      // With Control held the files are only read again.
      filter->what = 'marp';
    } else {
      filter->AddInt32("affiche", 0);
      filter->AddInt32("manual", 1);
    }
  }
  if (filter->IsEmpty()) {
    delete filter;
    return nullptr;
  }
  return filter;
}

void ParlecView_file::exfi()
{
  BMessage* filter = filtre_selection((modifiers() & B_CONTROL_KEY) != 0);
  if (filter == nullptr)
    return;
  liste_archives->DeselectAll(true);
  if (looper_filtres != nullptr)
    BMessenger(looper_filtres).SendMessage(filter);
  delete filter;
}
