/*
 * Lets the user create or edit one contact as a person file with attributes, in a tabbed window
 * driven by messages. 'nuse', 'nusa' and 'nufm' open an empty or partly filled form, 'maad' loads
 * an existing file, and 'okad' checks the addresses, writes the attributes, then tells the contact
 * index and the address book window. The e-mail rows are edited through a single text control laid
 * over the list, and ligne_editee holds the row it belongs to. Its text reaches the row in
 * sauver_field, so that must run before the rows are read, removed or replaced. The book pop-up
 * copies the shared book list under its lock.
 */
#include "ParlecSaisieAdresseWindow.h"

#include <cstring>

#include "AddressBookList.h"
#include "AddressBookLock.h"
#include "AdressesList.h"
#include "AppDefs.h"
#include "Bitmap.h"
#include "Message.h"
#include "ParlecAddress.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecShellServices.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVString.h"
#include "QVStringItem.h"
#include "QVTabGroup.h"
#include "Roster.h"

namespace {

// Ties a form field to its localized label (string id and English fallback) and to the file
// attribute that stores it. The constructor, charger and enregistrer use one index for both champs
// and kSpecs, so a row out of step with Champ would load and save a field under another attribute.
struct ChampSpec {
  uint32 id;
  const char* label;
  const char* attribute;
};

// In the order of ParlecSaisieAdresseWindow::Champ.
const ChampSpec kSpecs[ParlecSaisieAdresseWindow::kChamps] = {
    {2803, "Nickname", "META:nickname"},   {2804, "Name", "META:name"},
    {2811, "Title", "META:ctitle"},        {2812, "Company", "META:company"},
    {2813, "Address", "META:address"},    {2814, "City", "META:city"},
    {2815, "State", "META:state"},        {2816, "Zip", "META:zip"},
    {2817, "Country", "META:country"},    {2818, "URL", "META:url"},
    {2821, "Home Phone", "META:hphone"},  {2822, "Work Phone", "META:wphone"},
    {2823, "Fax", "META:fax"},            {2824, "Cellular Phone", "META:cphone"},
    {2825, "Pager", "META:pager"},        {2827, "Birthday", "META:birthday"},
    {2828, "Comments", "META:comments"},  {2829, "PGP Key", "META:PGP_key"},
    {2830, "ICQ UIN", "META:icquin"}};

const char* Text(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

// Null when no preferences are loaded; RenderSetup and DrawItem then fall back on the font of the
// control they draw in.
const BFont* ListFont() { return preferences != nullptr ? &preferences->font_liste : nullptr; }

bool SchemeChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Checks characters only, not the shape of an address: null and empty text pass, so a blank row
// does not stop a save.
bool parlec_test_email(const char* address)
{
  if (address == nullptr)
    return true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p != 0; p++) {
    // Accepts 0x20 to 0x7E, so a space passes while control characters and the bytes of accented
    // UTF-8 letters are refused.
    if (*p < 0x20 || *p > 0x7E)
      return false;
    // The comma has to be in this set: enregistrer joins the addresses with commas and charger
    // splits them there, so an address holding one would come back as two rows.
    if (std::strchr("<>()\\,;:\"", *p) != nullptr)
      return false;
  }
  return true;
}

std::string parlec_url_a_ouvrir(const char* text)
{
  // The result becomes a launch argument in ouvrir_url, where a leading dash could be read as an
  // option.
  if (text == nullptr || text[0] == 0 || text[0] == '-')
    return "";
  // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fall
  // under the 0x20 test.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++)
    if (*p < 0x20 || *p == 0x7F)
      return "";
  // A scheme is letters before a colon that no port number follows
  // ("localhost:8080" names a host).
  const char* colon = std::strchr(text, ':');
  // A colon in first place makes no scheme either. For "mailto:x" this stays true, for "host:80"
  // the digit after the colon makes it false.
  bool scheme = colon != nullptr && colon != text && !(colon[1] >= '0' && colon[1] <= '9');
  // One character that is no letter ends the loop with scheme false: "a.b:c" is taken as a host
  // and gets the prefix.
  for (const char* p = text; scheme && p < colon; p++)
    scheme = SchemeChar(*p);
  if (!scheme)
    return std::string("http://") + text;
  // colon cannot be null here, since scheme is true only when one was found.
  std::string name(text, size_t(colon - text));
  // Lowers ASCII letters by hand, whatever the locale: 'H' is 72, plus 32 gives 104, 'h'. Only
  // this copy changes, for the comparison below.
  for (char& c : name)
    c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // At least one character must follow "://". colon[3] is read only once the three characters
  // before it have matched, so the test stays inside the string.
  if ((name == "http" || name == "https") && std::strncmp(colon, "://", 3) == 0 && colon[3] != 0)
    return text;
  return "";
}

// The e-mail rows

ParlecSaisieAdresseListItem::ParlecSaisieAdresseListItem(const char* text, int8 flag)
    : adresse(text != nullptr ? text : ""), defaut(flag), decalage_texte(0)
{
}

// Anything but the first button pressed alone is answered as handled and does not reach the base
// class.
bool ParlecSaisieAdresseListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != 1)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

// Empty on purpose of overriding: holding the button on a row does not run the base class's
// handling.
void ParlecSaisieAdresseListItem::MouseHold(QVPoint<int32>, uint32) {}

// Measures a fixed sample instead of the address, so a blank row is as high as a filled one. The
// ascent is kept for DrawItem, which needs it to place the baseline.
void ParlecSaisieAdresseListItem::RenderSetup(QVControl* target)
{
  const BFont* font = ListFont();
  qv_text_style style{};
  style.pen = QV_PEN_TEXT;
  style.fontObject = const_cast<BFont*>(font);
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize("Test", &ascent, font != nullptr ? &style : nullptr, -1, 0, false);
  decalage_texte = ascent;
  int32 height = size.y + 6;
  // Three pixels of room above and below, with a floor of 17: a text height of 14 gives 20, a
  // height of 10 gives 16 and is raised to 17.
  SetHeight(height < 17 ? 17 : height);
}

// Draws one cell; the column ID, not its position, decides what goes in it. Without a column only
// the background is painted.
void ParlecSaisieAdresseListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                           QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  if (column == nullptr)
    return;
  target->SetHighPen(QVStringItem::TextPen(flags));
  if (column->ID() == 0) {
    if (defaut != 0 && coche_envoi != nullptr) {
      BRect bounds = coche_envoi->Bounds();
      int32 y = int32((Height() - (bounds.right - bounds.left)) / 2);
      target->DrawBitmap(coche_envoi, QVPoint<int32>(cell.left + 5, cell.top + y));
    }
    return;
  }
  // The text starts 5 pixels in and leaves 3 free at the right: a 300 pixel column has room for
  // 292. A column too narrow for that draws no text.
  const int32 room = cell.right - cell.left - 8;
  if (room <= 0 || adresse.Length() == 0)
    return;
  BFont font = ListFont() != nullptr ? *ListFont() : BFont(target->Font());
  qv_color color = target->HighColor();
  QVPoint<int32> at(cell.left + 5, cell.top + decalage_texte + 4);
  target->DrawStringFast(Text(adresse), at, &font, &color, room);
}

// The e-mail list

ParlecSaisieAdresseListView::ParlecSaisieAdresseListView() : QVListView(nullptr, 0)
{
  HideHideButton(true, false);
  // The default mark's column. Equal minimum and maximum widths fix it at 30, and it can be
  // neither moved nor hidden, because ouvrir_editeur takes the width of column 0 to find where the
  // address starts.
  auto* mark = new QVListColumn();
  mark->SetID(0);
  mark->SetLabel("");
  mark->SetBitmap(icones_barre_status);
  mark->SetWidth(30);
  mark->SetMinWidth(30);
  mark->SetMaxWidth(30);
  mark->Moveable(false);
  mark->Hideable(false);
  AddColumn(mark, -1);
  auto* address = new QVListColumn();
  address->SetID(1);
  address->SetLabel(qv_locale_string(2806, "Addresses"));
  address->SetWidth(300);
  address->SetMinWidth(50);
  address->Moveable(false);
  address->Hideable(false);
  AddColumn(address, -1);
}

ParlecSaisieAdresseListView::~ParlecSaisieAdresseListView()
{
  // The rows go first, while the columns they are drawn in still exist.
  effacer_tout();
  // The list view leaves its columns to their maker.
  while (QVListColumn* column = ColumnAt(0)) {
    RemoveColumn(column);
    delete column;
  }
}

// Drops the selection before the rows, then deletes what MakeEmpty hands back. An open editor is
// not closed here; nettoyer_interface does that beforehand.
void ParlecSaisieAdresseListView::effacer_tout()
{
  DeselectAll(false);
  delete MakeEmpty(false);
  RedrawSelf();
}

// Tells the target, which the window's constructor sets to the window itself, which row is
// selected; the 'SLCL' case there moves the editor to it.
void ParlecSaisieAdresseListView::SelectionChanged()
{
  BMessage message('SLCL');
  message.AddInt32("index", CurrentSelection());
  Invoke(&message);
}

void ParlecSaisieAdresseListView::MessageReceived(BMessage* message)
{
  // The list's own selection notice is meant for the window, so it stops here if it reaches the
  // list.
  if (message->what == 'SLCL')
    return;
  QVListView::MessageReceived(message);
}

// The book pop-up

ParlecCarnetPopUp::ParlecCarnetPopUp() : ParlecCycle(0, nullptr) {}

// Rebuilds the pop-up from the shared book list and keeps the user's choice if that book is still
// there. Used at construction and again on 'upab'.
void ParlecCarnetPopUp::init()
{
  String chosen;
  // Must be read before the clearing below, because current_addressbook looks the path up in
  // chemins.
  current_addressbook(&chosen);
  ClearLabels();
  chemins.clear();
  {
    // Held while the shared list is walked. The paths are copied into chemins, so nothing points
    // into that list once the lock is released.
    ParlecAddressBookLocker hold(parlec_addressbook_lock());
    for (int32 i = 0; liste_addressbook != nullptr && i < liste_addressbook->CountItems(); i++) {
      chemins.emplace_back(liste_addressbook->Path(i).Text());
      AddLabel(chemins.back().c_str());
    }
  }
  // The first book is the fallback: mark leaves the selection alone when the earlier path is empty
  // or no longer listed.
  SetCurrentSelection(int32(0));
  mark(chosen.Text());
}

// Selects the book with this path. A null, empty or unknown path changes nothing.
void ParlecCarnetPopUp::mark(const char* path)
{
  if (path == nullptr || path[0] == 0)
    return;
  // The full paths are compared: a label keeps only its first 255 bytes.
  for (size_t i = 0; i < chemins.size(); i++)
    if (chemins[i] == path) {
      SetCurrentSelection(int32(i));
      return;
    }
}

// Gives an empty path when the selection matches no entry, as when there are no books although
// init has selected position 0.
void ParlecCarnetPopUp::current_addressbook(String* path)
{
  int32 index = CurrentSelection();
  *path = index >= 0 && size_t(index) < chemins.size() ? chemins[size_t(index)].c_str() : "";
}

// The window

ParlecSaisieAdresseWindow::ParlecSaisieAdresseWindow(const char* book)
    : ParlecWindow(QVRect<int32>(100, 100, 200, 200), qv_locale_string(2800, "New Contact"),
                   B_TITLED_WINDOW_LOOK, B_NOT_ZOOMABLE),
      nom_carnet(book != nullptr ? book : ""),
      edition(0),
      ligne_editee(-1),
      editeur(nullptr),
      onglets(nullptr),
      champs{},
      liste_email(nullptr),
      bouton_ajouter(nullptr),
      bouton_supprimer(nullptr),
      bouton_defaut(nullptr),
      bouton_ouvrir(nullptr),
      case_html(nullptr),
      case_favori(nullptr),
      menu_carnets(nullptr)
{
  // The fields are made before the pages because the pages pick them by ranges of Champ: 2 names,
  // 7 from kTitle to kCountry, the URL, 5 phone numbers and 4 on the last page make the 19 rows of
  // kSpecs. A field added inside a range shows up on that page by itself.
  for (int32 i = 0; i < kChamps; i++)
    champs[i] = new ParlecLabeledString(qv_locale_string(kSpecs[i].id, kSpecs[i].label), "");

  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  onglets = new QVTabGroup(nullptr, 0);
  // Every page takes the size of the largest: the window keeps its size
  // from tab to tab.
  onglets->ForceSameMinSize(true);
  root->AddChild(onglets, nullptr);

  auto* name_page = new ParlecGroup(qv_locale_string(2802, " Name "), 1);
  onglets->AddChild(name_page, nullptr);
  name_page->AddChild(champs[kNickname], nullptr);
  name_page->AddChild(champs[kName], nullptr);
  auto* email = new ParlecTitleGroup(qv_locale_string(2805, "Email"), 1);
  name_page->AddChild(email, nullptr);
  liste_email = new ParlecSaisieAdresseListView();
  // Sends the list's 'SLCL' to this window.
  liste_email->SetTarget(this, nullptr);
  email->AddChild(liste_email, nullptr);
  auto* email_buttons = new ParlecGroup(0);
  email->AddChild(email_buttons, nullptr);
  bouton_ajouter = new ParlecButton(qv_locale_string(2807, "Add"), 'SLAD', this, true, true);
  bouton_supprimer = new ParlecButton(qv_locale_string(2808, "Delete"), 'SLDE', this, true, true);
  bouton_defaut = new ParlecButton(qv_locale_string(2809, "Make Default"), 'SLDF', this, true, true);
  email_buttons->AddChild(bouton_ajouter, nullptr);
  email_buttons->AddChild(bouton_supprimer, nullptr);
  email_buttons->AddChild(bouton_defaut, nullptr);
  // Both act on the edited row, so they stay off until 'SLCL' reports a selection.
  bouton_supprimer->SetEnabled(false, false);
  bouton_defaut->SetEnabled(false, false);

  auto* address_page = new ParlecGroup(qv_locale_string(2810, " Address "), 1);
  onglets->AddChild(address_page, nullptr);
  for (int32 i = kTitle; i <= kCountry; i++)
    address_page->AddChild(champs[i], nullptr);
  auto* url_row = new ParlecGroup(0);
  address_page->AddChild(url_row, nullptr);
  url_row->AddChild(champs[kURL], nullptr);
  champs[kURL]->SetDelimiterScanDepth(2);
  // The plain button stands where the web page icon button will: no file
  // type icon is drawn in this row yet.
  bouton_ouvrir = new ParlecButton(qv_locale_string(2819, "Open"), 'suop', this, true, true);
  bouton_ouvrir->SetWeight(QVPoint<int32>(1, 100));
  url_row->AddChild(bouton_ouvrir, nullptr);

  auto* phone_page = new ParlecGroup(qv_locale_string(2820, " Phone Numbers "), 1);
  onglets->AddChild(phone_page, nullptr);
  for (int32 i = kHomePhone; i <= kPager; i++)
    phone_page->AddChild(champs[i], nullptr);

  auto* misc_page = new ParlecGroup(qv_locale_string(2826, " Misc "), 1);
  onglets->AddChild(misc_page, nullptr);
  for (int32 i = kBirthday; i <= kICQ; i++)
    misc_page->AddChild(champs[i], nullptr);
  case_html = new ParlecCheckBox(qv_locale_string(2831, "Able to receive HTML mail"), 0, nullptr);
  case_favori = new ParlecCheckBox(qv_locale_string(2832, "Add the entry in the \"Favorites List\""), 0, nullptr);
  for (ParlecCheckBox* box : {case_html, case_favori}) {
    auto* row = new QVControl(nullptr, 0);
    row->AddChild(box, nullptr);
    row->AddChild(new QVControl(nullptr, 0), nullptr);
    misc_page->AddChild(row, nullptr);
  }

  auto* bottom = new ParlecGroup(0);
  root->AddChild(bottom, nullptr);
  bottom->AddChild(new ParlecLabel(qv_locale_string(2836, "Address Book"), 1), nullptr);
  menu_carnets = new ParlecCarnetPopUp();
  menu_carnets->init();
  menu_carnets->SetUserMinSize(QVPoint<int32>(150, 10));
  bottom->AddChild(menu_carnets, nullptr);
  bottom->AddChild(new QVControl(nullptr, 0), nullptr);
  bottom->AddChild(new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', this, true, true), nullptr);
  bottom->AddChild(new ParlecButton(qv_locale_string(1, "OK"), 'okad', this, true, true), nullptr);

  if (QVString* nickname = champs[kNickname]->TextObject())
    nickname->SetForbiddenChars(",");

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 100), "view");
  container->SetContent(root);
  AddChild(container);
  edition = 0;
  // Comes last because it starts message handling, and the handlers use the controls without
  // testing for null. The window stays out of sight until montrer.
  Run();
}

// Takes the window out of the shared window list so that no pointer to it stays there after
// deletion.
ParlecSaisieAdresseWindow::~ParlecSaisieAdresseWindow() { liste_fenetres.RemoveItem(this); }

bool ParlecSaisieAdresseWindow::QuitRequested() { return true; }

// Empties the form for the next contact. It leaves edition, fiche and nom_carnet alone; the
// message cases and charger set what they need.
void ParlecSaisieAdresseWindow::nettoyer_interface()
{
  for (ParlecLabeledString* field : champs)
    field->SetText("");
  // Closes an open editor while its row still exists; only then are the rows deleted and
  // ligne_editee reset.
  sauver_field();
  liste_email->effacer_tout();
  ligne_editee = -1;
  case_html->SetValue(false);
  case_favori->SetValue(false);
}

// Copies the editor's text into its row and hides the editor. Calling it again is harmless, since
// a hidden editor is skipped. ligne_editee keeps its value, which 'SLDE' relies on.
void ParlecSaisieAdresseWindow::sauver_field()
{
  if (editeur != nullptr && ligne_editee != -1 && !editeur->IsHidden()) {
    if (ParlecSaisieAdresseListItem* row = liste_email->Row(ligne_editee))
      row->adresse = editeur->Text();
    // Without message and target the hidden editor cannot send 'SVAT' any more; ouvrir_editeur
    // sets both again.
    editeur->SetMessage(uint32(0));
    editeur->SetTarget(nullptr, nullptr);
    editeur->Hide(true);
  }
  liste_email->MakeFocus(true);
  liste_email->RedrawSelf();
}

// Reads the rows, not the editor, so sauver_field has to come first. A contact without rows
// passes.
bool ParlecSaisieAdresseWindow::test_email()
{
  for (int32 i = 0; i < liste_email->CountItems(); i++)
    if (!parlec_test_email(Text(liste_email->Row(i)->adresse)))
      return false;
  return true;
}

// Lays the editor over the address cell of a row; `vide` starts it blank instead of with the row's
// text. The caller sets ligne_editee, without which sauver_field would not know where the text
// goes.
void ParlecSaisieAdresseWindow::ouvrir_editeur(int32 row, bool vide)
{
  QVRect<int32> rect = liste_email->ItemRect(row);
  // Skips the mark column and the 5 pixel margin of DrawItem, so the edited text starts where the
  // drawn text does: with a width of 30, the left edge moves by 35.
  if (QVListColumn* first = liste_email->ColumnAt(0))
    rect.left += first->Width() + 5;
  // The editor is made at first use as a child of the list, then hidden and shown again for later
  // rows.
  if (editeur == nullptr) {
    editeur = new QVString(nullptr, 0);
    liste_email->AddChild(editeur, nullptr);
  } else {
    editeur->Hide(false);
  }
  editeur->SetMessage('SVAT');
  editeur->SetTarget(this, nullptr);
  editeur->SetFrame(rect);
  editeur->SetClipRect(rect);
  ParlecSaisieAdresseListItem* item = liste_email->Row(row);
  editeur->SetText(vide || item == nullptr ? "" : Text(item->adresse), false);
  liste_email->ResetLayout(true, true);
  editeur->MakeFocus(true);
}

// The pop-up is disabled for an existing contact, since enregistrer takes the chosen book for new
// contacts only.
void ParlecSaisieAdresseWindow::montrer(const char* titre, bool carnet_actif)
{
  SetTitle(titre);
  menu_carnets->SetEnabled(carnet_actif, true);
  if (IsHidden())
    Show();
}

// Fills the form from a person file and remembers its ref for enregistrer. The address rows are
// appended, so nettoyer_interface must have run just before.
void ParlecSaisieAdresseWindow::charger(const entry_ref& ref)
{
  fiche = ref;
  {
    ParlecAddress file(&fiche);
    String value;
    for (int32 i = 0; i < kChamps; i++) {
      file.lecture_chaine(kSpecs[i].attribute, &value);
      champs[i]->SetText(Text(value));
    }
    // The stored list is split at every comma, empty pieces included, so
    // that saving an unchanged contact writes the same text.
    if (file.get_email(&value)) {
      const char* text = Text(value);
      // The first piece becomes the default, matching the order enregistrer writes. "a,,b" gives
      // the rows "a", "" and "b"; an empty text gives one blank row.
      for (int32 n = 0;; n++) {
        const char* comma = std::strchr(text, ',');
        std::string piece = comma != nullptr ? std::string(text, size_t(comma - text)) : std::string(text);
        liste_email->AddItem(new ParlecSaisieAdresseListItem(piece.c_str(), n == 0 ? 1 : 0), -1, false);
        if (comma == nullptr)
          break;
        text = comma + 1;
      }
    }
    signed char flag = 0;
    file.get_allow_HTML(&flag);
    case_html->SetValue(flag != 0);
    file.get_favorite_list(&flag);
    case_favori->SetValue(flag != 0);
  }
  menu_carnets->mark(Text(nom_carnet));
  liste_email->RedrawSelf();
}

void ParlecSaisieAdresseWindow::MessageReceived(BMessage* message)
{
  parlec_hand_cursor();
  switch (message->what) {
    case 'nuse':
      edition = 0;
      nettoyer_interface();
      onglets->Select(0);
      champs[kNickname]->TextObject()->MakeFocus(true);
      menu_carnets->mark(Text(nom_carnet));
      montrer(qv_locale_string(2800, "New Contact"), true);
      return;
    case 'nusa': {
      edition = 0;
      nettoyer_interface();
      const char* nickname = nullptr;
      const char* name = nullptr;
      const char* address = nullptr;
      message->FindString("nickname", &nickname);
      message->FindString("nom", &name);
      // Nickname and name stand in for one another: with only "nom" given, both fields get it.
      champs[kNickname]->SetText(nickname != nullptr ? nickname : name != nullptr ? name : "");
      champs[kName]->SetText(name != nullptr ? name : nickname != nullptr ? nickname : "");
      if (message->FindString("email", &address) == B_OK)
        liste_email->AddItem(new ParlecSaisieAdresseListItem(address, 1), -1, true);
      champs[kNickname]->TextObject()->MakeFocus(true);
      String book;
      default_addressbook_name(&book);
      menu_carnets->mark(Text(book));
      montrer(qv_locale_string(2800, "New Contact"), true);
      return;
    }
    case 'nufm': {
      const char* address = nullptr;
      // Tested before the form is cleared, so a message without an address leaves the present
      // input as it was.
      if (message->FindString("adresse", &address) != B_OK)
        return;
      nettoyer_interface();
      // The whole text, whatever its length.
      liste_email->AddItem(new ParlecSaisieAdresseListItem(address, 1), -1, true);
      champs[kName]->TextObject()->MakeFocus(true);
      edition = 0;
      onglets->Select(0);
      String book;
      default_addressbook_name(&book);
      menu_carnets->mark(Text(book));
      montrer(qv_locale_string(2800, "New Contact"), true);
      return;
    }
    case 'maad': {
      entry_ref ref;
      if (message->FindRef("ref", &ref) != B_OK)
        return;
      nettoyer_interface();
      charger(ref);
      // From here on enregistrer rewrites fiche instead of making a new file.
      edition = 1;
      onglets->Select(0);
      champs[kNickname]->TextObject()->MakeFocus(true);
      montrer(qv_locale_string(2801, "Edit Contact"), false);
      return;
    }
    case 'SLAD': {
      // Stores the row being edited before ligne_editee moves to the new one.
      sauver_field();
      // The first address of a contact becomes its default; later ones do not.
      int8 flag = liste_email->CountItems() == 0 ? 1 : 0;
      liste_email->AddItem(new ParlecSaisieAdresseListItem("", flag), -1, true);
      ligne_editee = liste_email->CountItems() - 1;
      liste_email->Select(ligne_editee, true);
      ouvrir_editeur(ligne_editee, true);
      return;
    }
    case 'SLCL': {
      int32 index = -1;
      // Asks the list as well as the message: if the selection has gone since the message was
      // sent, the editor is closed instead of opened.
      if (message->FindInt32("index", &index) == B_OK && liste_email->CurrentSelection() >= 0 && index >= 0) {
        // The old row's text is saved before ligne_editee changes. In the other order, going from
        // row 0 to row 2 would write the text of row 0 into row 2.
        sauver_field();
        ligne_editee = index;
        bouton_supprimer->SetEnabled(true, true);
        bouton_defaut->SetEnabled(true, true);
        ouvrir_editeur(index, false);
      } else {
        bouton_supprimer->SetEnabled(false, true);
        bouton_defaut->SetEnabled(false, true);
        sauver_field();
        ligne_editee = -1;
      }
      return;
    }
    case 'SVAT':
      // Sent by the editor itself. The range test covers a row that has been removed in the
      // meantime.
      if (ligne_editee >= 0 && ligne_editee < liste_email->CountItems())
        sauver_field();
      return;
    case 'SLDE': {
      if (ligne_editee < 0 || ligne_editee >= liste_email->CountItems())
        return;
      // Closes the editor while its row is still in the list, since removal shifts the rows after
      // it.
      sauver_field();
      int32 removed_at = ligne_editee;
      QVListItem* row = liste_email->RemoveItem(removed_at, true);
      ligne_editee = -1;
      int32 count = liste_email->CountItems();
      if (count > 0)
        liste_email->Select(removed_at < count ? removed_at : count - 1, true);
      else
        liste_email->DeselectAll(true);
      // Once removed, the row belongs to this handler. It is deleted after the selection has moved
      // elsewhere.
      delete row;
      liste_email->RedrawSelf();
      return;
    }
    case 'SLDF':
      if (ligne_editee < 0)
        return;
      // Sets one flag and clears the others in the same pass, so the list keeps a single default.
      for (int32 i = 0; i < liste_email->CountItems(); i++)
        liste_email->Row(i)->defaut = i == ligne_editee ? 1 : 0;
      liste_email->RedrawSelf();
      return;
    case 'suop': ouvrir_url(); return;
    case 'upab': menu_carnets->init(); return;
    case 'okad':
      // Brings in an address still being typed; the check and the save below read the rows only.
      sauver_field();
      if (!test_email()) {
        (new QVAlert(qv_locale_string(2835, "Invalid email address"), "OK", nullptr, nullptr, nullptr, this))
            ->Go();
        return;
      }
      // The window closes only after a successful save; otherwise it stays open with the input.
      if (enregistrer())
        PostMessage(B_QUIT_REQUESTED);
      return;
    case 'caad': PostMessage(B_QUIT_REQUESTED); return;
    default: ParlecWindow::MessageReceived(message); return;
  }
}

void ParlecSaisieAdresseWindow::ouvrir_url()
{
  const char* text = champs[kURL]->Text();
  if (text == nullptr || text[0] == 0)
    return;
  std::string url = parlec_url_a_ouvrir(text);
  // A refused text (another scheme, a leading "-", control characters)
  // never reaches the browser.
  if (url.empty())
    return;
  const char* args[] = {url.c_str()};
  status_t status = be_roster->Launch("text/html", 1, args);
  // B_ALREADY_RUNNING is no failure: the handler was open before the launch.
  if (status != B_OK && status != B_ALREADY_RUNNING)
    (new QVAlert(qv_locale_string(1940, "There is no installed handler for 'text/html)'."),
                 qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))
        ->Go();
}

// Writes the form to a new file or to fiche and answers true only if that worked; the index and
// the address book window are told after success only. Expects sauver_field and test_email to have
// run.
bool ParlecSaisieAdresseWindow::enregistrer()
{
  // The nickname: typed, else the name, else the top address.
  const char* typed = champs[kNickname]->Text();
  std::string nickname = typed != nullptr ? typed : "";
  if (nickname.empty()) {
    const char* name = champs[kName]->Text();
    if (name != nullptr && name[0] != 0)
      nickname = name;
    else if (liste_email->CountItems() > 0)
      nickname = Text(liste_email->Row(0)->adresse);
    // Put back into the field because the writing loop below reads the attributes' text from
    // champs.
    champs[kNickname]->SetText(nickname.c_str());
  }
  // The addresses: the default one first, then the others in list order.
  std::string emails;
  // Stays -1 when no row is marked, and the addresses then keep their list order. With rows a, b,
  // c and b the default, the result is "b,a,c".
  int32 first = -1;
  for (int32 i = 0; i < liste_email->CountItems(); i++)
    if (liste_email->Row(i)->defaut != 0) {
      first = i;
      emails = Text(liste_email->Row(i)->adresse);
      break;
    }
  for (int32 i = 0; i < liste_email->CountItems(); i++) {
    if (i == first)
      continue;
    // Tests the text gathered so far, not the row number, so a blank row at the front leaves no
    // leading comma.
    if (!emails.empty())
      emails += ",";
    emails += Text(liste_email->Row(i)->adresse);
  }
  const bool any_row = liste_email->CountItems() > 0;

  String book;
  menu_carnets->current_addressbook(&book);
  // A contact being edited stays in its book, whatever the pop-up shows.
  if (edition == 0)
    nom_carnet = book;

  status_t status = B_OK;
  {
    ParlecAddress* file = edition == 0 ? new ParlecAddress(nickname.empty() ? nullptr : nickname.c_str(),
                                                           Text(nom_carnet))
                                       : new ParlecAddress(&fiche);
    // A new contact goes on only if its file exists after construction. For an edited one, the
    // test after the writes finds out whether the file is gone.
    if (edition != 0 || file->Exists()) {
      for (int32 i = 0; i < kChamps; i++) {
        const char* text = champs[i]->Text();
        const char* attribute = kSpecs[i].attribute;
        if (i == kName) {
          // "META:email" goes after the name, as it always has.
          file->ecriture_chaine(attribute, text);
          if (edition != 0 && (text == nullptr || text[0] == 0))
            file->supprime_attributs(attribute);
          // An edited contact left without rows loses the attribute altogether; a new one gets it
          // with empty text.
          if (edition != 0 && !any_row)
            file->supprime_attributs("META:email");
          else
            file->ecriture_chaine("META:email", emails.c_str());
          continue;
        }
        // An emptied field of a contact being edited is removed: the empty
        // write alone would keep the old value.
        if (edition != 0 && (text == nullptr || text[0] == 0))
          file->supprime_attributs(attribute);
        else
          file->ecriture_chaine(attribute, text);
      }
      file->set_allow_HTML(case_html->Value() ? 1 : 0);
      file->set_favorite_list(case_favori->Value() ? 1 : 0);
      // Asked once, after the last write, to cover the whole series.
      status = file->erreur_ecriture();
      if (status == B_OK && !file->Exists())
        status = B_ENTRY_NOT_FOUND;
    } else {
      status = B_ERROR;
    }
    // Only now does a new contact have a ref; the index and the notice below need it.
    if (edition == 0 && status == B_OK)
      fiche = file->GetRef();
    delete file;
  }
  if (status != B_OK) {
    (new QVAlert(qv_locale_string(2837, "The contact could not be saved."), qv_locale_string(1, "OK"), nullptr,
                 nullptr, nullptr, this))
        ->Go();
    return false;
  }
  if (liste_adresse != nullptr) {
    if (edition == 0)
      liste_adresse->ajouter(&fiche, Text(nom_carnet));
    else
      liste_adresse->modifier(&fiche);
  }
  if (fenetre_addressbook != nullptr) {
    BMessage notice('maad');
    notice.AddRef("ref", &fiche);
    // "etat" tells the receiver a new contact (1) from a changed one (0).
    notice.AddInt32("etat", edition == 0 ? 1 : 0);
    notice.AddInt32("type", 0);
    fenetre_addressbook->PostMessage(&notice);
  }
  return true;
}
