/*
 * Shows one mail or news article in a window of its own and carries out the commands on it.
 * affiche_message fills the header pane at once and starts a Chargeur thread for the body. The
 * thread works on its own copy of the reference, downloads a news article if needed, and posts the
 * text back for InsertBody, which drops it when the window has moved on. The NNTP client sits in a
 * shared object under a mutex, so it can outlive the window. Going to another message passes
 * through reload, which replaces `ref` before the panes are refilled.
 */
#include "ParlecViewer_Window.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "AppDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "FilePanel.h"
#include "ParlecAddOnTextView.h"
#include "ParlecArchive.h"
#include "ParlecCharsets.h"
#include "ParlecListOpeners.h"
#include "ParlecOpenFiles.h"
#include "ParlecPreviewTextView.h"
#include "ParlecPrint.h"
#include "ParlecAddOn.h"
#include "ParlecAddOnLists.h"
#include "ParlecEnclosuresList.h"
#include "ParlecEnclosuresOnlineGroup.h"
#include "ParlecEnclosuresTabGroup.h"
#include "ParlecGlobals.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecTempFiles.h"
#include "SocketIPS.h"
#include "QVProgressBarSmall.h"
#include "File.h"
#include "InterfaceDefs.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecStartThreads.h"
#include "ParlecTextView.h"
#include "ParlecViewerHeaderTextView.h"
#include "ParlecWrappers.h"
#include "MailList.h"
#include "Preferences.h"
#include "QVBTextView.h"
#include "QVBalance.h"
#include "QVLocale.h"
#include "QVOpenGroup.h"
#include "ParlecMimeTypesList.h"

namespace {

QVRect<int32> ViewerFrame()
{
  if (preferences == nullptr)
    return QVRect<int32>(80, 80, 679, 579);
  const BRect& f = preferences->frame_viewer_window;
  // Adding a half before the cast rounds a positive coordinate to the nearest pixel: 79.6 gives 80
  // and 79.4 gives 79.
  return QVRect<int32>(int32(f.left + 0.5f), int32(f.top + 0.5f), int32(f.right + 0.5f),
                       int32(f.bottom + 0.5f));
}

// The reply icon answers to all when both preferences are set, and to the sender otherwise. The
// constructor and ApplyPreferences both ask here, so the icon follows a change of the preferences.
uint32 ReplyCode()
{
  return preferences != nullptr && preferences->alert_reply_sender_all != 0 &&
                 preferences->alert_reply_sender_all_default != 0
             ? 'rmaa'
             : 'rmai';
}

void MarkChanged(const entry_ref& ref)
{
  maj_fenetre_mail(ref, 0);
}

// The progress bar a download reports to: it passes each change on to the
// window's own bar through the window's messenger, so that the loader never
// touches a gadget of a window that may be gone.
class RelayBar : public QVProgressBarSmall {
public:
  explicit RelayBar(const BMessenger& target) : QVProgressBarSmall(nullptr, 0), fTarget(target) {}
  void SetMaxValue(float value) override
  {
    QVProgressBarSmall::SetMaxValue(value);
    fMax = value;
    Send("max", value);
  }
  void SetValue(float value) override
  {
    QVProgressBarSmall::SetValue(value);
    // At most about a hundred updates per article.
    if (fMax <= 0 || value - fSent >= fMax / 100 || value >= fMax) {
      // With a maximum of 50000, a value is passed on once it is 500 above the last one sent. The
      // maximum itself goes out whatever the step, so that the bar can fill; without a maximum
      // each value is sent.
      fSent = value;
      Send("value", value);
    }
  }

private:
  void Send(const char* field, float value)
  {
    // One message carries one field; NewsProgress looks for each field by itself.
    BMessage progress(PARLEC_VIEWER_NEWS);
    progress.AddFloat(field, value);
    fTarget.SendMessage(&progress);
  }
  BMessenger fTarget;
  float fMax = 0;
  float fSent = 0;
};

void NewsText(const BMessenger& target, const char* text)
{
  BMessage progress(PARLEC_VIEWER_NEWS);
  progress.AddString("text", text);
  target.SendMessage(&progress);
}

// Replaces the bytes of `file` by those of `source`; the file keeps its
// node and so its attributes.
bool CopyContent(const entry_ref& source, const entry_ref& file)
{
  BFile in(&source, B_READ_ONLY);
  BFile out(&file, B_READ_WRITE | B_ERASE_FILE);
  if (in.InitCheck() != B_OK || out.InitCheck() != B_OK)
    return false;
  char buffer[65536];
  for (;;) {
    // A read of 0 bytes is the end of the source. A write that takes fewer bytes than were read
    // counts as a failure, and DownloadArticle then does not mark the article as loaded.
    const ssize_t got = in.Read(buffer, sizeof buffer);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    if (out.Write(buffer, size_t(got)) != got)
      return false;
  }
}

}  // namespace

// Runs when the last holder, the window or a loader, lets go of the shared object. The session is
// ended before its client is freed.
ParlecViewerNews::~ParlecViewerNews()
{
  if (client != nullptr) {
    client->logout();
    delete client;
  }
}

ParlecViewer_Window::ParlecViewer_Window(entry_ref message, ParlecMultiList* list)
    : ParlecMailWindow(ViewerFrame(), "Message", false, true, B_TITLED_WINDOW_LOOK, 0,
                       B_CURRENT_WORKSPACE)
{
  // A count of 1 makes the semaphore a lock: one loader passes and the later ones wait for its
  // release.
  loader_sem = create_sem(1, "chargeur_sem");
  news = std::make_shared<ParlecViewerNews>();
  // The layout sets the window's limits from its root: the root carries
  // them.
  SetSizeLimits(480, 800, 300, 800);
  // SetSizeLimits takes the two widths and then the two heights, while these points pair a width
  // with a height. Both describe the same range, 480 x 300 to 800 x 800, and must be changed
  // together.
  root->SetUserMinSize(QVPoint<int32>(480, 300));
  root->SetUserMaxSize(QVPoint<int32>(800, 800));
  source_list = list;
  // The window owns this copy. Code that replaces it frees the old one and records the new one
  // with parlec_open_viewers again.
  ref = new entry_ref(message);

  // The viewer's own File menu first.
  if (menu_bar != nullptr) {
    auto* file = new BMenu(qv_locale_string(1000, "File"));
    auto* fresh = new BMenu(qv_locale_string(1001, "New"));
    auto* mail = new BMessage('amai');
    mail->AddInt8("type_list", 1);
    fresh->AddItem(new BMenuItem(qv_locale_string(1002, "Mail Message\xe2\x80\xa6"), mail));
    file->AddItem(new BMenuItem(fresh));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem(qv_locale_string(2033, "Show message header\xe2\x80\xa6"),
                                new BMessage('shea'), 'H', B_SHIFT_KEY));
    file->AddItem(
        new BMenuItem(qv_locale_string(2034, "Show as HTML\xe2\x80\xa6"), new BMessage('shtm')));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem(qv_locale_string(1007, "Page Setup\xe2\x80\xa6"), new BMessage('prse'),
                                'P', B_SHIFT_KEY));
    file->AddItem(new BMenuItem(qv_locale_string(1008, "Print\xe2\x80\xa6"), new BMessage('prin'), 'P'));
    file->AddSeparatorItem();
    file->AddItem(new BMenuItem(qv_locale_string(1009, "Close"), new BMessage(B_QUIT_REQUESTED), 'W'));
    // Index 0 puts the File menu in front of whatever the bar already holds.
    menu_bar->AddItem(file, 0);
    menu_file = file;
    // The shared menus after it; no folder menu in a viewer.
    add_menu_edit();
    add_menu_connection();
    add_menu_mail();
    add_menu_view();
    // Here and below, entries of the shared menus are found by their position. A change of order
    // in the shared menus would disable the wrong entries without any error.
    BMenuItem* show = menu_view != nullptr ? menu_view->ItemAt(0) : nullptr;
    if (show != nullptr && show->Submenu() != nullptr && show->Submenu()->ItemAt(1) != nullptr)
      show->Submenu()->ItemAt(1)->SetEnabled(false);
    add_menu_window();
    add_menu_help();
    // Resend, the server status submenu and Filter Mail concern the lists.
    for (int32 index : {4, 19, 26})
      if (menu_mail != nullptr && menu_mail->ItemAt(index) != nullptr)
        menu_mail->ItemAt(index)->SetEnabled(false);
  }

  // Toolbar.
  auto* bar = new QVOpenGroup("toolbar", 0);
  bar->SetBorder(QVRect<int32>(4, 4, 4, 4));
  toolbar = bar;
  content->AddChild(bar, nullptr);
  const qv_toolbaricon_mode mode = preferences != nullptr
                                       ? qv_toolbaricon_mode(preferences->toolbar_mode)
                                       : QV_TOOLBARICON_PICTURE;
  // Each row names the member to fill, the label with its fallback text, the two pictures and the
  // message code. The loop below stores the icons through the member pointers, so the order of the
  // rows is the order in the toolbar.
  struct {
    ParlecQVToolBarIcon** member;
    uint32 label_id;
    const char* label;
    long strip, disabled;
    uint32 code;
  } icons[] = {
      {&icon_reply, 1152, "Reply to Mail", 408, 409, ReplyCode()},
      {&icon_forward, 1153, "Forward Mail", 410, 411, 'fmai'},
      {&icon_redirect, 1154, "Redirect Mail", 412, 413, 'rdma'},
      {&icon_file, 1155, "File Mail", 406, 407, 'fiai'},
      {&icon_save, 1156, "Save Mail", 414, 415, 'savm'},
      {&icon_delete, 1157, "Delete Mail", 404, 405, 'dmai'},
      {&icon_previous, 1096, "View Previous Mail", 500, 501, 'prme'},
      {&icon_next, 1101, "View Next Mail", 502, 503, 'nxme'},
  };
  for (auto& icon : icons) {
    *icon.member = new ParlecQVToolBarIcon(qv_locale_string(icon.label_id, icon.label),
                                           QVRect<int32>(0, 0, 31, 31), icon.strip, icon.disabled,
                                           icon.code, this, true, true, mode);
    bar->AddChild(*icon.member, nullptr);
  }
  bar->AddChild(new ParlecSpacer(QVPoint<int32>(10, 0), true), nullptr);
  html_button = new ParlecButton(qv_locale_string(2034, "Show as HTML\xe2\x80\xa6"), 'shtm', this,
                                 false, true);
  bar->AddChild(html_button, nullptr);
  // A hidden toolbar is still built, because 'shtb' can show it later and other methods use its
  // icons without a check.
  if (preferences != nullptr && preferences->toolbar_hide_viewer != 0)
    bar->Hide(true);

  // Header pane, divider, tabs.
  auto* body_area = new ParlecGroup(1);
  BFont plain(be_plain_font);
  const float s = plain.Size();
  // The height leaves room for seven lines of one point more than the font size: at 12 points the
  // bottom edge is 7 * 13 - 1 = 90.
  header_view = new ParlecViewerHeaderTextView(BRect(0, 0, 20, 7 * (s + 1) - 1));
  header_scroll = new QVBTextView(header_view, nullptr, 0);
  body_area->AddChild(header_scroll, nullptr);
  body_area->AddChild(new QVBalance(nullptr, 0), nullptr);
  enclosures_tabs = new ParlecEnclosuresTabGroup;
  body_view = new ParlecTextView(BRect(0, 0, 399, 299), false, 'nxum');
  // Both texts follow the size of their panes.
  body_view->SetFlags(body_view->Flags() | B_FRAME_EVENTS);
  header_view->SetFlags(header_view->Flags() | B_FRAME_EVENTS);
  body_scroll = new QVBTextView(body_view, nullptr, 0);
  body_scroll->SetLabel(qv_locale_string(10100, "Text Body"), false);
  body_scroll->SetBorder(QVRect<int32>(2, 2, 2, 2));
  // The body and the enclosure list are added before the tabs of the add-ons; 'seta' passes over
  // the indexes below 2.
  enclosures_tabs->AddChild(body_scroll, nullptr);
  enclosures_list = new ParlecEnclosuresList(4, false, ref, nullptr);
  enclosures_tabs->AddChild(enclosures_list, nullptr);
  body_area->AddChild(enclosures_tabs, nullptr);
  content->AddChild(body_area, nullptr);
  nntp_status = new ParlecGroupeNNTPStatus();
  content->AddChild(nntp_status, nullptr);

  // This has to wait until the header pane, the icons and the status group exist, as it uses them
  // all. The -1 asks for the character set of the message itself.
  affiche_message(-1);
  enclosures_tabs->clear(true);
  enclosures_tabs->reload_HTML_tab(ref);
  enclosures_list->reload(ref);
  reload_enclosures_tabs();
  enclosures_list->affiche_nb_items();

  finish_root();
  Run();
  // The check keeps the window from being listed twice when it is already there.
  if (!liste_fenetres.HasItem(this))
    liste_fenetres.AddItem(this);
  parlec_open_viewers().Record(this, ref);
  // Option with an arrow key moves the shown message to the trash and goes to the previous or the
  // next one.
  AddShortcut(B_UP_ARROW, B_OPTION_KEY, new BMessage('prtr'));
  AddShortcut(B_DOWN_ARROW, B_OPTION_KEY, new BMessage('netr'));
  AddShortcut('H', B_SHIFT_KEY, new BMessage('shea'));
}

ParlecViewer_Window::~ParlecViewer_Window()
{
  // Loaders only post to the window through a messenger and hold their own
  // copy of the message: none can touch what goes here.
  closing = true;
  parlec_open_viewers().Forget(this);
  // A loader still downloading keeps the news client until it is done.
  news->drop = true;
  // `drop` asks a download in progress to free the client when it ends. Giving up the window's
  // share frees the client here when no loader holds the object.
  news.reset();
  // RemoveItem takes out one entry at a time, so the loop goes on until none is left.
  while (liste_fenetres.RemoveItem(this)) {
  }
  if (loader_sem >= 0)
    delete_sem(loader_sem);
  delete ref;
  ref = nullptr;
  delete save_panel;
  save_panel = nullptr;
  // The add-ons' loopers were started with the facades, so they are cleared before the facades
  // are. reload keeps the same order.
  if (body_view != nullptr)
    body_view->clear_loopers();
  facades.clear();
  delete printer;
  printer = nullptr;
}

bool ParlecViewer_Window::QuitRequested()
{
  // From here on InsertBody and NewsProgress ignore what a loader still sends.
  closing = true;
  // The stored frame is the one ViewerFrame gives to the next viewer.
  if (preferences != nullptr && preferences->keep_last_position_size != 0)
    preferences->frame_viewer_window = Frame();
  return true;
}

void ParlecViewer_Window::MenusBeginning()
{
  ParlecMailWindow::MenusBeginning();
  if (menu_file != nullptr) {
    // The entry is ticked while the raw header is shown, which is when mode() is false.
    if (BMenuItem* item = menu_file->FindItem('shea'))
      item->SetMarked(header_view != nullptr && !header_view->mode());
    if (BMenuItem* item = menu_file->FindItem('shtm'))
      item->SetEnabled(html_button != nullptr && html_button->IsEnabled());
  }
  if (menu_edit != nullptr) {
    // The entry at position 1 works with a selection in either text, the one at position 9 with a
    // selection in the body alone.
    int32 start = 0, end = 0;
    body_view->GetSelection(&start, &end);
    int32 hstart = 0, hend = 0;
    header_view->GetSelection(&hstart, &hend);
    if (BMenuItem* item = menu_edit->ItemAt(1))
      item->SetEnabled(start != end || hstart != hend);
    if (BMenuItem* item = menu_edit->ItemAt(9))
      item->SetEnabled(start != end);
  }
}

// Builds "sender - subject - date". A missing sender or subject leaves its place empty, and a date
// that is missing or 0 is left out together with its dash.
std::string ParlecViewer_Window::title_of(const entry_ref& message)
{
  entry_ref copy(message);
  ParlecMail mail(&copy);
  String from, subject;
  mail.get_from(&from, false);
  mail.get_subject(&subject);
  std::string title = std::string(from.Text() != nullptr ? from.Text() : "") + " - " +
                      (subject.Text() != nullptr ? subject.Text() : "");
  uint32 when = 0;
  if (mail.get_when(&when) && when != 0) {
    time_t stamp = time_t(when);
    char buffer[64];
    if (ctime_r(&stamp, buffer) != nullptr) {
      std::string date(buffer);
      // ctime_r ends its text with a newline, which does not belong in a title.
      while (!date.empty() && date.back() == '\n')
        date.pop_back();
      title += " - " + date;
    }
  }
  return title;
}

// Marks the message as read, sets the icons and the title, fills the header and starts the load of
// the body. It returns before the body is there; `charset` is the set to read it in, or -1 for the
// message's own.
void ParlecViewer_Window::affiche_message(long charset)
{
  if (ref == nullptr)
    return;
  {
    // The block ends the life of this object before the header pane and the loader open the same
    // message.
    ParlecMail mail(ref);
    int32 status = 0;
    // Read once: a new message becomes read and its folder counts one
    // unread message less.
    if (mail.erreur() == B_OK && mail.get_status(&status) && status == 1) {
      // With the status at 2 the test above fails the next time, so the folder's unread count goes
      // down once per message.
      mail.set_status(int32(2));
      update_dossier(ref, -1, true);
      MarkChanged(*ref);
    }
    if (html_button != nullptr)
      html_button->SetEnabled(mail.erreur() == B_OK && mail.is_html() >= 0, true);
    // A news article cannot be deleted; its progress bar shows downloads.
    const bool article = mail.erreur() == B_OK && mail.get_location() == 2;
    icon_delete->SetEnabled(!article, true);
    // The group is touched only when its state has to change. For an article with the group hidden
    // this compares true with false, and Hide(false) shows it.
    if (article != !nntp_status->IsHidden())
      nntp_status->Hide(!article);
  }
  SetTitle(title_of(*ref).c_str());
  header_view->reload(ref);

  // The loader gets copies of what it needs and answers through the messenger, not the window
  // pointer. Each load has a higher generation: after load 5 is started, a late body of load 4 is
  // refused. Holding Control asks for an article to be downloaded again even if it is loaded.
  auto* param = new Chargeur_param{this,         BMessenger(this), loader_sem, *ref, uint32(charset),
                                   ++generation, news, (modifiers() & B_CONTROL_KEY) != 0};
  thread_id loader = spawn_thread(Chargeur, "Chargeur", 15, param);
  // A running loader frees `param` itself; if it could not be started, that falls to this side.
  if (loader < 0 || resume_thread(loader) != B_OK)
    delete param;
}

// Joins the text parts of the message into one body. `charset` goes in as the set asked for, or
// -1, and with -1 comes back as the set found for the first part. A message that cannot be opened
// gives an empty string.
std::string ParlecViewer_Window::body_text(const entry_ref& message, uint32* charset, bool* enriched)
{
  entry_ref copy(message);
  ParlecMail mail(&copy);
  // Set before the first return, so the caller has a defined value even for a message that cannot
  // be opened.
  if (enriched != nullptr)
    *enriched = false;
  if (mail.erreur() != B_OK)
    return std::string();
  if (enriched != nullptr)
    *enriched = mail.is_enriched_text() >= 0;
  std::string body;
  // The request is kept apart because `*charset` may be overwritten in the loop. Each part thus
  // starts from the set asked for and not from the one found for an earlier part.
  const uint32 asked = *charset;
  const int32 parts = mail.compte_content_bloc();
  for (int32 i = 0; i < parts; i++) {
    String text;
    uint32 part_set = asked;
    if (!mail.get_content_bloc(i, &text, &part_set, false))
      continue;
    // The parts "one" and "two" give "one\ntwo". A part that cannot be read is passed over
    // together with its newline.
    if (i > 0)
      body += "\n";
    body += text.Text() != nullptr ? text.Text() : "";
    if (asked == uint32(-1) && i == 0)
      *charset = part_set;
  }
  // A message without text parts is shown by its stored content as a whole.
  if (parts == 0) {
    String stored;
    mail.get_content(&stored, false);
    body = stored.Text() != nullptr ? stored.Text() : "";
  }
  return body;
}

// The body of the loader thread: waits its turn, downloads an article if necessary, reads the text
// and posts it to the window. It owns `param` and frees it on both paths, also when the wait
// fails.
int32 ParlecViewer_Window::Chargeur(void* data)
{
  auto* param = static_cast<Chargeur_param*>(data);
  // Loads run one at a time; the window's semaphore is awaited here, never
  // under the window's lock. A deleted semaphore (the window closed) ends
  // the load.
  if (acquire_sem(param->sem) == B_OK) {
    bool download = false;
    {
      // The block is done with the message before DownloadArticle rewrites its file.
      ParlecMail mail(&param->ref);
      int8 loaded = 0;
      if (mail.erreur() == B_OK && mail.get_location() == 2)
        download = !mail.get_content_loaded(&loaded) || loaded == 0 || param->control;
    }
    if (download)
      DownloadArticle(param);
    uint32 charset = param->charset;
    bool enriched = false;
    std::string body = body_text(param->ref, &charset, &enriched);
    // The message is sent even if the body is empty, because InsertBody is also what brings up a
    // window that is still hidden.
    BMessage insert(PARLEC_VIEWER_BODY);
    insert.AddInt32("generation", param->generation);
    insert.AddInt32("charset", int32(charset));
    insert.AddBool("enriched", enriched);
    insert.AddString("body", body.c_str());
    insert.AddRef("ref", &param->ref);
    param->target.SendMessage(&insert);
    // A received message asking for a return receipt is answered once it
    // is shown (never a message of one's own).
    {
      ParlecMail mail(&param->ref);
      if (mail.erreur() == B_OK && mail.get_direction() == 1)
        parlec_return_receipt(&mail, parlec_ask_receipt);
    }
    // The release comes after the receipt has been dealt with, so a waiting load does not start
    // while the user is still being asked about it.
    release_sem(param->sem);
  }
  delete param;
  return 0;
}

// Runs in the window's thread and puts a loaded text into the body pane. The generation and the
// reference must both match: the first rejects older loads, the second a load whose message is no
// longer the one in `ref`.
void ParlecViewer_Window::InsertBody(BMessage* message)
{
  int32 loaded = -1;
  entry_ref loaded_ref;
  // A load asked for before the latest one, or one of a message the
  // window has left, is dropped: the body always belongs to the header.
  if (closing || message->FindInt32("generation", &loaded) != B_OK || loaded != generation ||
      message->FindRef("ref", &loaded_ref) != B_OK || ref == nullptr || !(loaded_ref == *ref))
    return;
  const char* body = nullptr;
  message->FindString("body", &body);
  int32 charset = -1;
  if (message->FindInt32("charset", &charset) == B_OK) {
    // Both panes show their text in the font of the message's set.
    body_view->charset = uint32(charset);
    header_view->charset = uint32(charset);
    header_view->change_font();
  }
  bool enriched = false;
  message->FindBool("enriched", &enriched);
  // The pane is opened for editing while its text is replaced and closed again once the links are
  // found.
  body_view->MakeEditable(true);
  body_view->SetText("");
  body_view->change_font();
  // A text/enriched body is read into styled text; any other is shown as
  // it stands with its quoted lines coloured. Then its links are found.
  if (enriched) {
    String plain;
    body_view->parse_enriched_text(body != nullptr ? body : "", &plain);
  } else {
    body_view->Insert(0, body != nullptr ? body : "", body != nullptr ? int32(strlen(body)) : 0);
    body_view->marque_reply();
  }
  body_view->parse_hyper_links();
  body_view->MakeEditable(false);
  body_view->Select(0, 0);
  // The first body to arrive shows the window, unless a download has already done so through
  // NewsProgress.
  if (IsHidden())
    Show();
}

// Turns the window to another message, or with `force` reads the same one again. The old message's
// links, loopers and facades go before the new text is loaded. The body pane stays empty until the
// loader answers.
void ParlecViewer_Window::reload(entry_ref next, long charset, bool force)
{
  if (ref != nullptr && next == *ref && !force)
    return;
  // `next` is a copy, so it stays valid here even when the caller passed `*ref`, as 'chen' does.
  delete ref;
  ref = new entry_ref(next);
  // The registry is told at once, as the pointer it was given before has just been freed.
  parlec_open_viewers().Record(this, ref);
  SetTitle("");
  header_view->MakeEditable(true);
  header_view->SetText("");
  header_view->MakeEditable(false);
  body_view->clear_hyper_links();
  body_view->clear_loopers();
  facades.clear();
  body_view->clear_links();
  body_view->MakeEditable(true);
  body_view->SetText("");
  body_view->MakeEditable(false);
  enclosures_list->reload(ref);
  enclosures_list->affiche_nb_items();
  enclosures_tabs->clear(true);
  affiche_message(charset);
  enclosures_tabs->reload_HTML_tab(ref);
  // This comes last because it walks the rows that the reload of the list has made and adds to the
  // tabs that were cleared above.
  reload_enclosures_tabs();
}

void ParlecViewer_Window::reload_enclosures_tabs()
{
  for (int32 i = 0; i < enclosures_list->CountItems(); i++) {
    ParlecEnclosureStringItem* row = enclosures_list->RowAt(i);
    if (row == nullptr || row->kind == ENCLOSURE_ADDON || liste_mime == nullptr)
      continue;
    // Shown inline: a known type set to be shown by an add-on that is
    // loaded and offers itself where a message is read (bit 0 of its
    // context). Its status is no help here: the application keeps only
    // add-ons whose status is 0 (ready), so a status bit would never be set.
    String addon_name;
    bool inline_shown = false;
    // The record is read under the list's lock and what is needed is copied out, so that the
    // add-on can be looked up after the unlock.
    liste_mime->Lock();
    const int32 found = liste_mime->recherche_type(row->type.Text());
    if (ParlecMimeTypesListItem* record = found >= 0 ? liste_mime->Record(found) : nullptr) {
      inline_shown = record->display_mode == 1;
      addon_name = record->display_addon;
    }
    liste_mime->Unlock();
    ParlecEnclosureAddOn* addon = inline_shown ? parlec_enclosure_addon(addon_name.Text(), nullptr) : nullptr;
    // A context of 3 has bit 0 set and passes; a context of 2 does not, and the enclosure then
    // gets no tab of its own.
    if (addon == nullptr || (addon->Context() & 1) == 0)
      continue;
    // An enclosure inside the message is named by the message's reference and its own name. One
    // with a file of its own is passed without a message reference, by the name of that file.
    if (row->kind == ENCLOSURE_MAIL) {
      String name, type;
      int64 size = 0;
      {
        ParlecMail mail(ref);
        mail.get_mail_enclosures(&name, &type, &size, enclosures_list->enclosure_index(i));
      }
      enclosures_tabs->ajouter(ref, name.Text() != nullptr ? name.Text() : "", row);
    } else if (row->ref != nullptr) {
      enclosures_tabs->ajouter(nullptr, row->ref->name != nullptr ? row->ref->name : "", row);
    }
  }
  // One layout after the loop serves all the tabs added.
  enclosures_tabs->ResetLayout(true, false);
}

// Finds the message before or after the shown one in the list the viewer was opened from. The
// answer is a new object that the caller must free, or null when there is no list or no other
// message.
entry_ref* ParlecViewer_Window::Neighbour(uint32 code)
{
  if (source_list == nullptr || ref == nullptr)
    return nullptr;
  entry_ref current(*ref);
  entry_ref* found = nullptr;
  // The list's window stays locked until the answer is copied, since the pointer found may refer
  // to data of the list. A lock that failed is not undone below.
  const bool locked = source_list->LockLooper();
  switch (code) {
    case 'prme': found = source_list->previous_mail(&current, false, false); break;
    case 'prum': found = source_list->previous_mail(&current, true, false); break;
    case 'prth': found = source_list->previous_thread(&current, false, false); break;
    case 'prut': found = source_list->previous_thread(&current, true, false); break;
    case 'nxme': found = source_list->next_mail(&current, true, false, false); break;
    case 'nxum': found = source_list->next_mail(&current, true, true, false); break;
    case 'nxth': found = source_list->next_thread(&current, true, false, false); break;
    case 'nxut': found = source_list->next_thread(&current, true, true, false); break;
  }
  // An answer equal to the current message counts as no neighbour, so the callers do not reload
  // what is already shown.
  entry_ref* copy = found != nullptr && !(*found == current) ? new entry_ref(*found) : nullptr;
  if (locked)
    source_list->UnlockLooper();
  return copy;
}

// Takes over `next` and frees it once reload has made its own copy; null leaves the window as it
// is.
void ParlecViewer_Window::Show_other(entry_ref* next)
{
  if (next == nullptr)
    return;
  reload(*next, -1, false);
  delete next;
}

void ParlecViewer_Window::MoveToTrash()
{
  // archive_vers answers an object that is not needed here, and the delete frees it at once.
  entry_ref shown(*ref);
  // The move tells the lists that the message left them.
  delete archiveur.archive_vers(shown, "Deleted Mail", true, false, nullptr, true, false);
}

// Sets a label or a priority from a four-character code. When the value would not change, the
// method returns without writing it or telling the lists.
void ParlecViewer_Window::ChangeMark(uint32 code)
{
  ParlecMail mail(ref);
  if (mail.erreur() != B_OK)
    return;
  const char last = char(code & 0xff);
  // Shifting by 8 bits drops the last character, so 'lab0' to 'lab9' all compare equal; the
  // dropped digit is the label, 3 for 'lab3'.
  if ((code >> 8) == ('lab0' >> 8)) {
    int8 label = 0;
    mail.get_label(&label);
    if (label == last - '0')
      return;
    mail.set_label(int8(last - '0'));
  } else {
    int8 priority = 2;
    mail.get_priority(&priority);
    int8 wanted = priority;
    // 'prip' lowers the number and 'prim' raises it, within 0 to 4. From 2, 'prip' gives 1; at 0
    // it stays 0 and nothing is written.
    if (code == 'prip')
      wanted = priority > 0 ? int8(priority - 1) : int8(0);
    else if (code == 'prim')
      wanted = priority < 4 ? int8(priority + 1) : int8(4);
    else
      wanted = int8(last - '0');
    if (wanted == priority)
      return;
    mail.set_priority(wanted);
  }
  MarkChanged(*ref);
}

// Stores `status` in the list record that belongs to the message and saves the list. Without a
// matching record nothing changes.
void ParlecViewer_Window::ServerStatus(int8 status)
{
  if (liste_mails == nullptr)
    return;
  ParlecMail mail(ref);
  String uidl, id, account;
  const bool has_uidl = mail.get_UIDL(&uidl) && uidl.Text() != nullptr && uidl.Text()[0] != 0;
  const bool has_id = mail.get_message_id(&id) && id.Text() != nullptr && id.Text()[0] != 0;
  const bool has_account =
      mail.get_account(&account) && account.Text() != nullptr && account.Text()[0] != 0;
  const char* owner = has_account ? account.Text() : "";
  long index = -1;
  // The record of the message's own account; any account's only for a
  // message that names none.
  bool found = false;
  // The UIDL is tried first; the message id is used only when that finds nothing.
  if (has_uidl)
    found = liste_mails->recherche_uidl(uidl.Text(), owner, &index, !has_account);
  if (!found && has_id)
    found = liste_mails->recherche_id(id.Text(), owner, &index, !has_account);
  if (!found)
    return;
  liste_mails->Lock();
  if (MailsData* record = liste_mails->retourne(index))
    record->dele = status;
  liste_mails->Unlock();
  liste_mails->sauve_liste(true);
}

void ParlecViewer_Window::SelectionRange(int32* start, int32* end)
{
  // An empty selection, such as 12 to 12, is turned into -1 and -1, which sets it apart from a
  // real range.
  body_view->GetSelection(start, end);
  if (*start == *end)
    *start = *end = -1;
}

// Opens a composer on the message with the selected range of the body. The fifth argument differs
// by command: 1 for a reply, 2 to forward and 3 to redirect. Redirecting follows the same closing
// preference as forwarding.
void ParlecViewer_Window::Answer(uint32 code)
{
  int32 start = -1, end = -1;
  SelectionRange(&start, &end);
  bool close = false;
  switch (code) {
    case 'rmai':
    case 'rmaa':
      start_writer(0, ref, start, end, 1, code == 'rmaa' ? 1 : 0, nullptr);
      close = preferences != nullptr && preferences->close_original_message_reply != 0;
      break;
    case 'fmai':
      start_writer(0, ref, start, end, 2, -1, nullptr);
      close = preferences != nullptr && preferences->close_original_message_forward != 0;
      break;
    case 'rdma':
      start_writer(0, ref, start, end, 3, -1, nullptr);
      close = preferences != nullptr && preferences->close_original_message_forward != 0;
      break;
  }
  // The request is posted, so the window finishes the current message before it quits.
  if (close)
    PostMessage(B_QUIT_REQUESTED);
}

void ParlecViewer_Window::MessageReceived(BMessage* message)
{
  const uint32 code = message->what;
  switch (code) {
    case PARLEC_VIEWER_BODY:
      InsertBody(message);
      return;
    case PARLEC_VIEWER_NEWS: NewsProgress(message); return;
    case 'brof': DropNews(); return;
    case 'prme':
    case 'prum':
    case 'prth':
    case 'prut':
    case 'nxme':
    case 'nxum':
    case 'nxth':
    case 'nxut':
      Show_other(Neighbour(code));
      return;
    case 'dmai': {
      // The neighbour is found before the move, because the search starts from the shown message's
      // place in the list.
      entry_ref* next = Neighbour('nxme');
      MoveToTrash();
      // `next` is freed on both paths: Show_other does it, or the delete below.
      if (next != nullptr && preferences != nullptr && preferences->delete_and_go_next != 0)
        Show_other(next);
      else {
        delete next;
        PostMessage(B_QUIT_REQUESTED);
      }
      return;
    }
    case 'netr':
    case 'prtr': {
      // Unlike 'dmai', these two go on to the neighbour without asking the preference, and need a
      // list to do so.
      if (source_list == nullptr)
        return;
      entry_ref* next = Neighbour(code == 'netr' ? 'nxme' : 'prme');
      MoveToTrash();
      if (next != nullptr)
        Show_other(next);
      else
        PostMessage(B_QUIT_REQUESTED);
      return;
    }
    case 'rmai':
    case 'rmaa':
    case 'fmai':
    case 'rdma':
      Answer(code);
      return;
    case 'fiai': {
      const char* folder = nullptr;
      // Without a folder name the message stays where it is and the window stays open.
      if (message->FindString("texte", &folder) != B_OK || folder == nullptr)
        return;
      entry_ref shown(*ref);
      delete archiveur.archive_vers(shown, folder, true, false, nullptr, true, false);
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    case 'coai': {
      const char* folder = nullptr;
      if (message->FindString("texte", &folder) != B_OK || folder == nullptr)
        return;
      // The copy joins its folder's list; the message stays in its own,
      // so no list is told that it left.
      delete archiveur.copie_vers(*ref, folder, false, true, nullptr, true, false);
      PostMessage(B_QUIT_REQUESTED);
      return;
    }
    case 'shea':
      // The mode changes only the flag and the font, so the text must be rebuilt after it.
      header_view->change_mode(!header_view->mode());
      header_view->reload(ref);
      return;
    case 'shtb':
      if (toolbar != nullptr) {
        // The state is read before the switch: a bar that was hidden is now shown, and the
        // preference becomes 0.
        const bool hidden = toolbar->IsHidden();
        toolbar->Hide(!hidden);
        toolbar->ResetLayout(true, false);
        if (preferences != nullptr)
          preferences->toolbar_hide_viewer = hidden ? 0 : 1;
      }
      return;
    case 'upma': {
      entry_ref old_ref, new_ref;
      // The shown message has a new reference. Its text is the same, so `ref` is replaced and the
      // panes are left alone.
      if (message->FindRef("ref_ancienne", &old_ref) == B_OK &&
          message->FindRef("ref_nouvelle", &new_ref) == B_OK && ref != nullptr && old_ref == *ref) {
        delete ref;
        ref = new entry_ref(new_ref);
        parlec_open_viewers().Record(this, ref);
      }
      return;
    }
    case 'pri0':
    case 'pri1':
    case 'pri2':
    case 'pri3':
    case 'pri4':
    case 'prip':
    case 'prim':
      ChangeMark(code);
      return;
    case 'css0':
    case 'css1':
    case 'css2':
    case 'css3':
      // The last character is the status: 'css2' gives 2.
      ServerStatus(int8((code & 0xff) - '0'));
      return;
    case 'seta': {
      int32 index = -1;
      if (message->FindInt32("index", &index) != B_OK || index < 2)
        return;
      enclosures_tabs->select_inline(index, enclosures_tabs->OldSelection());
      return;
    }
    case 'brpf': ApplyPreferences(); return;
    case 'chen': {
      int32 index = -1;
      if (message->FindInt32("index", &index) != B_OK || ref == nullptr)
        return;
      // The message is the same one, so without `force` reload would return at once and the new
      // character set would have no effect.
      reload(*ref, long(text_charset_v2(index)), true);
      return;
    }
    case 'savm':
    case 'rsma': SaveMessage(message); return;
    case 'shtm': {
      ParlecMail mail(ref);
      // is_html answers the number of the HTML part, or a negative value when there is none.
      const int32 part = mail.erreur() == B_OK ? mail.is_html() : -1;
      if (part >= 0)
        mail.view_as_html(part);
      return;
    }
    case 'prse':
    case 'prin': Print(code); return;
    case 'COPY': {
      BView* focus = CurrentFocus();
      // The command goes to the focused view only if that is one of the two text panes.
      if (focus == header_view || focus == body_view)
        PostMessage(message, focus);
      return;
    }
    case 'sela':
    case 'dela':
      if (!body_view->IsSelectable())
        return;
      body_view->MakeFocus(true);
      if (code == 'sela')
        body_view->SelectAll();
      else
        body_view->Select(0, 0);
      return;
    case 'fiwn':
    case 'finw':
    case 'fiws': PostMessage(message, body_view); return;
    case 'sead': RunTextAddOn(message); return;
    case 'mkfi': MakeFilter(); return;
    case 'amai':
    case 'nmto':
    case 'nmwi':
      if (fenetre_Parlec != nullptr)
        fenetre_Parlec->PostMessage(message);
      return;
    // These two codes end here and do not reach the base class.
    case 'smaa':
    case 'slen':
      return;
    default:
      // Ten label codes are handled here; the test of the last character leaves other codes that
      // begin with the same three to the base class.
      if ((code >> 8) == ('lab0' >> 8) && (code & 0xff) >= '0' && (code & 0xff) <= '9') {
        ChangeMark(code);
        return;
      }
      ParlecMailWindow::MessageReceived(message);
  }
}

void ParlecViewer_Window::ApplyPreferences()
{
  header_view->change_font();
  body_view->change_font();
  icon_reply->SetMessage(ReplyCode());
  const qv_toolbaricon_mode mode = preferences != nullptr
                                       ? qv_toolbaricon_mode(preferences->toolbar_mode)
                                       : QV_TOOLBARICON_PICTURE;
  for (ParlecQVToolBarIcon* icon :
       {icon_reply, icon_forward, icon_redirect, icon_file, icon_save, icon_delete, icon_previous, icon_next})
    icon->SetMode(mode);
  // The layout is redone once, after all the icons have their new mode.
  content->ResetLayout(true, false);
}

// Saving takes two messages. 'savm' opens the file panel, and the panel answers with 'rsma', which
// carries the chosen folder and name.
void ParlecViewer_Window::SaveMessage(BMessage* message)
{
  if (message->what == 'savm') {
    // A panel left from an earlier request is freed first, so the window holds one at most.
    delete save_panel;
    BMessage answer('rsma');
    save_panel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0, false, &answer, nullptr, false, true);
    {
      ParlecMail mail(ref);
      String subject;
      if (mail.get_subject(&subject) && subject.Length() > 0) {
        // A subject may hold characters that do not suit a file name, so it is cleaned before it
        // is proposed.
        subject.nettoyage_nom_fichier();
        save_panel->SetSaveText(subject.Text());
      } else {
        save_panel->SetSaveText("my email");
      }
    }
    save_panel->SetTarget(BMessenger(this));
    save_panel->Show();
    return;
  }
  // The answer holds all that the save needs, so the panel can go before the fields are read.
  delete save_panel;
  save_panel = nullptr;
  entry_ref folder;
  const char* name = nullptr;
  if (message->FindRef("directory", &folder) != B_OK || message->FindString("name", &name) != B_OK ||
      name == nullptr || ref == nullptr)
    return;
  ParlecMail mail(ref);
  if (mail.erreur() == B_OK)
    mail.save(folder, name);
}

void ParlecViewer_Window::Print(uint32 code)
{
  // The printer object is made at the first use and kept until the window goes, so page setup and
  // printing share it.
  if (printer == nullptr)
    printer = new ParlecPrint;
  if (code == 'prse')
    printer->PageSetup("mail viewer");
  else if (ref != nullptr)
    printer->PrintMail(ref, "mail viewer", body_view->charset);
}

// Runs a text add-on on the body pane. An unknown name, or an item without its add-on, does
// nothing.
void ParlecViewer_Window::RunTextAddOn(BMessage* message)
{
  const char* name = nullptr;
  message->FindString("name", &name);
  TextAddOnItem* item =
      liste_text_addons != nullptr && name != nullptr ? liste_text_addons->recherche_item(name) : nullptr;
  if (item == nullptr || item->addon == nullptr) {
    return;
  }
  const uint32 set = preferences != nullptr ? uint32(preferences->text_charset) : 0;
  // The body keeps the facade until it shows another message.
  auto* facade = new ParlecAddOnTextView(item, body_view, set, ref);
  facades.emplace_back(facade);
  // An add-on may return a looper that goes on working; the body view keeps it until
  // clear_loopers.
  if (BLooper* looper = item->addon->Process(facade, &item->settings))
    body_view->AddLooper(looper);
  body_view->MakeEditable(true);
  body_view->Select(0, 0);
  // The quoted lines and the links are worked out again from the text as Process left it.
  body_view->marque_reply();
  body_view->clear_hyper_links();
  body_view->parse_hyper_links();
  body_view->MakeEditable(false);
}

// Opens the filter editor and posts it the account, subject, sender and recipients of the message
// to start from. A field that cannot be read is left out.
void ParlecViewer_Window::MakeFilter()
{
  BWindow* editor = parlec_list_openers.open_filter_editor();
  if (editor == nullptr || ref == nullptr)
    return;
  BMessage fields('mkfi');
  ParlecMail mail(ref);
  String value;
  if (mail.get_account(&value))
    fields.AddString("account", value.Text());
  if (mail.get_subject(&value))
    fields.AddString("subject", value.Text());
  if (mail.get_from(&value, true))
    fields.AddString("from", value.Text());
  for (const char* field : {"to", "cc"}) {
    BList list;
    const bool to = field[0] == 't';
    if ((to ? mail.compte_to() : mail.compte_cc()) <= 0)
      continue;
    const bool read = to ? mail.get_to(&list, false, true) : mail.get_cc(&list, false, true);
    for (int32 i = 0; i < list.CountItems(); i++) {
      auto* address = static_cast<String*>(list.ItemAt(i));
      // Several addresses go under the same field name, which a BMessage keeps as a series of
      // values.
      if (read && address != nullptr && address->Text() != nullptr)
        fields.AddString(field, address->Text());
      // The strings in the list belong to the caller and are freed even when they were not used.
      delete address;
    }
  }
  editor->PostMessage(&fields);
}

// Fetches a news article in the loader's thread and stores it in the message's file. It touches no
// view: what the user sees goes out as messages to NewsProgress.
void ParlecViewer_Window::DownloadArticle(Chargeur_param* param)
{
  // Sent before the network is used, so that the window and its status group are visible during
  // the wait, and also when news is set to offline.
  BMessage show(PARLEC_VIEWER_NEWS);
  show.AddBool("show", true);
  param->target.SendMessage(&show);
  if (preferences != nullptr && preferences->news_offline != 0)
    return;
  ParlecViewerNews& state = *param->news;
  // The lock is held for the whole download, which keeps DropNews from freeing the client while it
  // is in use.
  std::lock_guard<std::mutex> hold(state.lock);
  String group, account, id;
  int32 number = 0;
  {
    ParlecMail mail(&param->ref);
    mail.get_newsgroup(&group);
    mail.get_account(&account);
    mail.get_message_id(&id);
    if (!mail.get_number(&number))
      number = 0;
  }
  // A failed connection does not stop the request (which then fails); a
  // group the server refuses does.
  bool group_ok = true;
  // Selects the article's group on the server. It runs after each new connection, since a new
  // session has no group selected.
  auto select = [&] {
    int32 count = 0, first = 0, last = 0;
    group_ok = state.client->group(group.Text() != nullptr ? group.Text() : "", &count, &first, &last);
  };
  if (state.client == nullptr) {
    state.client = new ParlecNNTP(account.Text() != nullptr ? account.Text() : "");
    NewsText(param->target, "Loading settings\xe2\x80\xa6");
    state.client->charge_parametres();
    NewsText(param->target, "Connecting\xe2\x80\xa6");
    if (state.client->start_connection())
      select();
  } else if (state.client->Socket() == nullptr || state.client->Socket()->deconnecte()) {
    NewsText(param->target, "Connecting\xe2\x80\xa6");
    if (state.client->start_connection())
      select();
  }
  if (group_ok) {
    NewsText(param->target, "Loading article\xe2\x80\xa6");
    // The article goes to a temporary message file first: the message
    // keeps its old body unless the whole article came.
    std::string folder;
    entry_ref temporary;
    bool got = false;
    if (parlec_private_temp_folder(&folder)) {
      ParlecMail fetched(BDirectory(folder.c_str()), "article");
      temporary = fetched.GetRef();
      // Where the server supports it, the overview is asked first for the article's size in bytes,
      // which goes to article_progress. Otherwise the article is fetched without progress.
      if (state.client->is_xover_supported()) {
        ParlecMailHeader overview;
        if (state.client->xover(number, &overview)) {
          ParlecGroupeNNTPStatus relay;
          QVProgressBarSmall* own = relay.progress;
          RelayBar bar(param->target);
          relay.progress = &bar;
          got = state.client->article_progress(&fetched, &relay, overview.bytes_count,
                                               id.Text() != nullptr ? id.Text() : "");
          // The group gets its own bar back before the block ends, because `bar` is a local object
          // and is destroyed before `relay`.
          relay.progress = own;
        }
      } else {
        got = state.client->article(&fetched, id.Text() != nullptr ? id.Text() : "");
      }
    }
    // The message is parsed again and marked as loaded only after the copy succeeded. After a
    // failure the mark is not set here, and the next display tries the download again.
    if (got && CopyContent(temporary, param->ref)) {
      ParlecMail mail(&param->ref);
      mail.re_parse(true);
      mail.set_content_loaded(1);
    }
    // The name is null when no temporary message was made, and then there is no file to remove.
    if (temporary.name != nullptr)
      BEntry(&temporary).Remove();
  }
  // Sent whether or not the article came, so the status line and the bar return to rest after a
  // failure too.
  BMessage idle(PARLEC_VIEWER_NEWS);
  idle.AddString("text", "idle");
  idle.AddFloat("value", 0);
  param->target.SendMessage(&idle);
  // DropNews found the lock taken and left the client to be freed here. The next download finds
  // none and makes a new one.
  if (state.drop) {
    delete state.client;
    state.client = nullptr;
    state.drop = false;
  }
}

// Shows a loader's reports in the status group. Each field is optional: the closing report has a
// text and a value, while one from RelayBar has a single number.
void ParlecViewer_Window::NewsProgress(BMessage* message)
{
  if (closing)
    return;
  bool show = false;
  if (message->FindBool("show", &show) == B_OK && show) {
    if (nntp_status->IsHidden())
      nntp_status->Hide(false);
    if (IsHidden())
      Show();
  }
  const char* text = nullptr;
  if (message->FindString("text", &text) == B_OK)
    g_status_nntp(nntp_status, text);
  float value = 0;
  if (message->FindFloat("max", &value) == B_OK)
    g_reset_status_nntp(nntp_status, int32(value));
  if (message->FindFloat("value", &value) == B_OK)
    nntp_status->progress->SetValue(value);
}

// Ends the news connection at the user's request. try_lock does not wait, so the window stays
// responsive while a download holds the lock.
void ParlecViewer_Window::DropNews()
{
  // A loader using the client frees it once done.
  if (news->lock.try_lock()) {
    if (news->client != nullptr) {
      news->client->logout();
      delete news->client;
      news->client = nullptr;
    }
    news->lock.unlock();
  } else {
    news->drop = true;
  }
}
