// The folder tree's look-up of a message's folder and its updates of single
// summary fields.
#include "ParlecHierarchieList.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "AttributeBatch.h"
#include "Autolock.h"
#include "DataIO.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "ParlecGlobals.h"
#include "ParlecMenu.h"
#include "Path.h"
#include "PathMapping.h"
#include "ShownPath.h"

ParlecHierarchieList* liste_hierarchique = nullptr;

// charge_liste compares this text as a whole, so a cache file carrying any other signature is left
// unread, the tree stays empty and init scans the mail folder instead.
const char* const kParlecTreeSignature = "PARLEC2.1F1-D";

namespace {

// The order counts: init takes the folders into the tree in this order and trier_arbre moves them
// to the front in it.
const char* const kStandardFolders[] = {"in", "out", "Sent Mail", "Deleted Mail"};

// The comparison is exact, case included: "in" is a standard folder, "In" is an ordinary one.
bool IsStandard(const char* name)
{
  for (const char* standard : kStandardFolders)
    if (strcmp(standard, name) == 0)
      return true;
  return false;
}

bool ControlHeld()
{
  return (modifiers() & B_CONTROL_KEY) != 0;
}

// The mail folder /boot/home/mail.
BDirectory MailFolder()
{
  // The shared directory object is preferred; the fixed path serves when that object is not
  // initialised.
  if (dossier_files.InitCheck() == B_OK)
    return dossier_files;
  return BDirectory("/boot/home/mail");
}

time_t ModificationTime(const BStatable& node)
{
  // Starts at 0 so that a time that cannot be read still compares: a cache file with time 0 counts
  // as older than a mail folder with a real time, which leads to a scan.
  time_t when = 0;
  node.GetModificationTime(&when);
  return when;
}

}  // namespace

ParlecHierarchieList::~ParlecHierarchieList()
{
  // The summaries are saved first because MakeEmpty(true) deletes the folders and with them the
  // records to be written.
  for (int32 i = 0; i < CountItems(); i++)
    Folder(i)->sauve_cache(false);
  MakeEmpty(true);
}

std::string ParlecHierarchieList::CachePath()
{
  std::string settings = dossier_settings.VirtualPath();
  if (settings.empty())
    settings = "/boot/home/config/settings/Vandoral/Parlec";
  return settings + "/ParlecBox/ParlecDirectoryCache";
}

FolderData* ParlecHierarchieList::ajouter(const char* name, int32 level)
{
  BAutolock lock(Locker());
  FolderData* folder = new FolderData(name, level);
  AddItem(static_cast<ParlecLeveledListItem*>(folder));
  return folder;
}

FolderData* ParlecHierarchieList::ajouter(const char* name, int32 level, int32 index, int8 open)
{
  BAutolock lock(Locker());
  FolderData* folder = new FolderData(name, level, open, false);
  int32 at = CountItems();
  // The new folder goes behind the whole branch it joins. With level 2, index 4 and the levels 2,
  // 3, 2, 1 from place 4 on, the first lower level is at 7, so it lands there as the last
  // sub-folder. When no lower level follows, as for level 0, it goes to the end.
  if (index >= 0) {
    for (int32 i = index; i < CountItems(); i++) {
      if (Item(i)->level < level) {
        at = i;
        break;
      }
    }
  }
  AddItem(static_cast<ParlecLeveledListItem*>(folder), at);
  return folder;
}

FolderData* ParlecHierarchieList::ajouter(const char* name, const char* parent, int8 open)
{
  BAutolock lock(Locker());
  // The index is used for reading the parent and placing the child, so the lock is held across
  // both; the inner ajouter takes it again, which the lock allows for the same thread. An unknown
  // parent adds nothing and gives null.
  int32 index = recherche_full(parent);
  if (index < 0) {
    return nullptr;
  }
  FolderData* above = Folder(index);
  FolderData* folder = ajouter(name, above->level + 1, index + 1, open);
  // A sub-folder takes over its parent's flag, since the inner ajouter creates the folder with
  // false.
  folder->interne = above->interne;
  return folder;
}

void ParlecHierarchieList::supprimer(int32 index)
{
  BAutolock lock(Locker());
  if (index >= CountItems()) {
    return;
  }
  if (index < 0)
    return;
  delete Folder(index);
  // The list only drops its pointer here; the folder itself was deleted just above, so pointers to
  // it held elsewhere end with this call. Sub-folders are not removed along with it.
  RemoveItem(index);
}

FolderData* ParlecHierarchieList::retourne_item(int32 index) const
{
  if (index < 0 || index >= CountItems())
    return nullptr;
  return Folder(index);
}

// Loading and scanning

void ParlecHierarchieList::charge_liste()
{
  // With Control held the tree stays empty, and init scans for an empty tree even if the key has
  // been released by then.
  if (ControlHeld())
    return;
  BFile file(CachePath().c_str(), B_READ_ONLY);
  if (file.InitCheck() != B_OK) {
    return;
  }
  std::string data = parlec_read_whole(&file);
  BMemoryIO stream(data.data(), data.size());
  BMessage header;
  if (header.Unflatten(&stream) != B_OK) {
    // A file that does not even begin with a message is removed, so that init finds no cache file
    // and scans.
    BEntry(CachePath().c_str()).Remove();
    return;
  }
  const char* signature;
  int32 count;
  if (header.what != kParlecSummaryWhat || header.FindInt32("DOSE:nb", &count) != B_OK ||
      header.FindString("DOSE:signature", &signature) != B_OK ||
      strcmp(signature, kParlecTreeSignature) != 0)
    return;
  BAutolock lock(Locker());
  for (int32 i = 0; i < count; i++) {
    BMessage record;
    // A record that cannot be read adds no folder, so the tree may end up shorter than the count
    // in the header.
    if (record.Unflatten(&stream) != B_OK)
      continue;
    FolderData* folder = new FolderData;
    // The saved fields come first: charge_cache gets no entry here, unlike in a scan, and has only
    // what the folder already holds to go by.
    folder->charge(&record);
    AddItem(static_cast<ParlecLeveledListItem*>(folder));
    folder->charge_cache();
  }
}

FolderData* ParlecHierarchieList::AddScanned(const char* name, int32 level, bool internal,
                                              BEntry* entry)
{
  FolderData* folder = new FolderData(name, level, 0, internal);
  folder->init(entry);
  AddItem(static_cast<ParlecLeveledListItem*>(folder));
  return folder;
}

void ParlecHierarchieList::init()
{
  BAutolock lock(Locker());
  bool loaded = CountItems() > 0;
  BDirectory mail = MailFolder();
  BEntry cache(CachePath().c_str());
  // Adding, removing or renaming an entry directly in the mail folder moves that folder's time
  // past the cache file's and forces a scan. Equal times keep the loaded tree.
  if (ControlHeld() || !cache.Exists() || ModificationTime(mail) > ModificationTime(cache)) {
    MakeEmpty(true);
    loaded = false;
  }
  int32 position = 0;
  for (const char* name : kStandardFolders) {
    BEntry entry(&mail, name);
    if (!entry.Exists() || !entry.IsDirectory())
      continue;
    if (!loaded) {
      FolderData* folder = AddScanned(name, 0, true, &entry);
      BDirectory directory(&entry);
      // For a standard folder the last argument makes the call return before it counts messages or
      // looks for sub-folders.
      analyse_folder(folder, &directory, 0, true);
      folder->charge_cache(&entry);
    } else if (FolderData* folder = retourne_item(position)) {
      folder->modification_date = (int32)ModificationTime(entry);
    }
    position++;
  }
  if (loaded)
    return;
  // The directory may be a copy of the shared object, so reading starts again from its first
  // entry.
  mail.Rewind();
  BEntry entry;
  while (mail.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    // Standard folders were taken in above, and a name already in the tree is not added twice;
    // plain files in the mail folder are passed over.
    if (!entry.IsDirectory() || IsStandard(name) || recherche_full(name) >= 0)
      continue;
    FolderData* folder = AddScanned(name, 0, false, &entry);
    BDirectory directory(&entry);
    analyse_folder(folder, &directory, 0, false);
    folder->charge_cache(&entry);
  }
  // Writing the cache after the scan gives it a time no older than the mail folder's, so the next
  // init can keep the loaded tree.
  sauve_liste();
}

void ParlecHierarchieList::analyse_folder(FolderData* parent, BDirectory* dir, int32 level,
                                          bool sans_sous_dossiers)
{
  dir->Rewind();
  if (sans_sous_dossiers)
    return;
  // The count is made afresh from the directory: ten message files, a summary file and two
  // sub-folders give 10.
  parent->total = 0;
  BEntry entry;
  while (dir->GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    if (entry.IsDirectory()) {
      // The folder is appended before its own sub-folders are visited, which is what keeps the
      // list in depth-first order.
      FolderData* folder = AddScanned(name, level + 1, false, &entry);
      folder->charge_cache(&entry);
      BDirectory directory(&entry);
      analyse_folder(folder, &directory, level + 1, false);
      // Tested after the recursion, when the sub-folder's own mark is final, so unread mail climbs
      // through every level: three unread messages in Work/2020/Jan mark both 2020 and Work.
      if (folder->non_lu > 0 || folder->enfant_non_lu)
        parent->enfant_non_lu = true;
    } else if (!parlec_is_summary_file(name)) {
      parent->total++;
    }
  }
}

void ParlecHierarchieList::sauve_liste()
{
  BAutolock lock(Locker());
  BMessage header(kParlecSummaryWhat);
  header.AddString("DOSE:signature", kParlecTreeSignature);
  // charge_liste reads as many records as this number says, so it must be taken under the same
  // lock as the loop that writes them.
  header.AddInt32("DOSE:nb", CountItems());
  std::string data;
  parlec_append_flattened(&data, header);
  for (int32 i = 0; i < CountItems(); i++) {
    BMessage record;
    Folder(i)->sauve(&record);
    parlec_append_flattened(&data, record);
  }
  std::string path = CachePath();
  std::string folder_path = path.substr(0, path.rfind('/'));
  // The directory has to exist before the file can be replaced in it, which need not be so at the
  // first save.
  create_directory(folder_path.c_str(), 0755);
  BDirectory folder(folder_path.c_str());
  std::string name = path.substr(path.rfind('/') + 1);
  // A cache that could not be written whole is not trusted: the next
  // start scans the mail folder.
  if (!parlec_replace_file(&folder, name.c_str(), data))
    fprintf(stderr, "Parlec: %s could not be written\n", ShownPath(path).c_str());
}

void ParlecHierarchieList::sauve_etat()
{
  BAutolock lock(Locker());
  // Five attributes or more per folder: one transaction of the attribute
  // store for the whole tree instead of one per write. The batch begins
  // under the list's lock, which single attribute writes are made under
  // too, so the two are always taken in the same order.
  AttributeBatch batch;
  for (int32 i = 0; i < CountItems(); i++) {
    BEntry entry;
    // A folder whose entry cannot be had is passed over and the others are still saved.
    if (Folder(i)->GetEntry(&entry))
      Folder(i)->sauve_etat(&entry);
  }
}

void ParlecHierarchieList::trier_arbre()
{
  BAutolock lock(Locker());
  // The base class sorts all folders by name first; the loop then only has to pull the standard
  // ones forward.
  ParlecLeveledList::trier_arbre();
  int32 front = 0;
  for (const char* name : kStandardFolders) {
    int32 index = recherche_full(name);
    if (index < 0)
      continue;
    if (index != front)
      deplacer_sous_branche(index, front, false, false);
    // The move changed the folder's place, so it is looked up again. front then steps over its
    // whole branch: with "in" at 0 and two sub-folders, "out" goes to 3. A missing standard folder
    // leaves front where it was.
    int32 at = recherche_full(name);
    front = at + 1;
    while (front < CountItems() && Item(front)->level > Item(at)->level)
      front++;
  }
}

FolderData* ParlecHierarchieList::mail_folder(entry_ref* ref)
{
  BAutolock lock(Locker());
  if (ref == nullptr)
    return nullptr;
  BEntry entry(ref);
  // A file that is gone has no folder here, so a record can be updated through a ref only while
  // the file still exists.
  if (entry.InitCheck() != B_OK || !entry.Exists())
    return nullptr;
  BPath path;
  if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
    return nullptr;
  std::string full = path.Path();
  // A path that names the volume differently is brought to the /boot form by replacing its first
  // part: "/Disk/home/mail/in/a" becomes "/boot/home/mail/in/a". What follows reduces that to
  // "in/a" and then to "in", the slash path looked up in the tree.
  if (full.find("/boot/") == std::string::npos) {
    size_t second = full.find('/', 1);
    if (second == std::string::npos)
      return nullptr;
    full = "/boot" + full.substr(second);
  }
  static const char kMail[] = "/boot/home/mail/";
  if (full.compare(0, strlen(kMail), kMail) != 0)
    return nullptr;
  full.erase(0, strlen(kMail));
  size_t last = full.rfind('/');
  // A file lying directly in the mail folder belongs to no folder of the tree.
  if (last == std::string::npos)
    return nullptr;
  full.erase(last);
  ParlecLeveledListItem* item = recherche_item_full(full.c_str());
  return item != nullptr ? static_cast<FolderData*>(item) : nullptr;
}

ParlecDataCache* ParlecHierarchieList::FindRecord(entry_ref* ref, const char* /*operation*/)
{
  FolderData* folder = mail_folder(ref);
  if (folder == nullptr) {
    return nullptr;
  }
  return folder->recherche_cache(ref);
}

template <typename Change>
bool ParlecHierarchieList::Update(entry_ref* ref, const char* /*operation*/, Change change)
{
  BAutolock lock(Locker());
  // The folder is found once: finding it looks the file up on the disk.
  FolderData* folder = mail_folder(ref);
  if (folder == nullptr)
    return false;
  // The tree's lock is taken before the folder's records lock; code needing both must keep this
  // order or two threads can block each other. Both are held while change runs, so the record
  // cannot be deleted under it by code that honours them.
  BAutolock records(folder->Locker());
  ParlecDataCache* record = folder->recherche_cache(ref);
  if (record == nullptr)
    return false;
  change(record);
  return true;
}

bool ParlecHierarchieList::update_cache_status(entry_ref* ref, int32 status)
{
  return Update(ref, "update_cache_status", [status](ParlecDataCache* record) {
    record->status = status;
    // The direction is derived from the status, so both are set together; a record set to a read
    // status gets 1, received.
    record->sens = parlec_direction_of_status(status);
  });
}

bool ParlecHierarchieList::update_cache_priority(entry_ref* ref, int8 priority)
{
  return Update(ref, "update_cache_priority", [=](ParlecDataCache* r) { r->priority = priority; });
}

bool ParlecHierarchieList::update_cache_date(entry_ref* ref, uint32 date)
{
  return Update(ref, "update_cache_date", [=](ParlecDataCache* r) { r->date = date; });
}

bool ParlecHierarchieList::update_cache_timezoneoffset(entry_ref* ref, int32 offset)
{
  return Update(ref, "update_cache_timezoneoffset", [=](ParlecDataCache* r) { r->timezoneoffset = offset; });
}

bool ParlecHierarchieList::update_cache_label(entry_ref* ref, int8 label)
{
  return Update(ref, "update_cache_label", [=](ParlecDataCache* r) { r->label = label; });
}

bool ParlecHierarchieList::update_cache_enclosures(entry_ref* ref, int32 count)
{
  return Update(ref, "update_cache_enclosures", [=](ParlecDataCache* r) { r->enclosures = count; });
}

bool ParlecHierarchieList::update_cache_size(entry_ref* ref, int64 size)
{
  return Update(ref, "update_cache_size", [=](ParlecDataCache* r) { r->size = size; });
}

bool ParlecHierarchieList::update_cache_comptage_dest(entry_ref* ref, int32 count)
{
  return Update(ref, "update_cache_comptage_dest", [=](ParlecDataCache* r) { r->comptage_dest = count; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_account(entry_ref* ref, const char* text)
{
  return Update(ref, "update_cache_comptage_adresse_account", [=](ParlecDataCache* r) { r->account = text; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_to(entry_ref* ref, const char* text)
{
  return Update(ref, "update_cache_comptage_adresse_to", [=](ParlecDataCache* r) { r->adresse_to = text; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_from(entry_ref* ref, const char* text)
{
  return Update(ref, "update_cache_comptage_adresse_from", [=](ParlecDataCache* r) { r->adresse_from = text; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_sujet(entry_ref* ref, const char* text)
{
  return Update(ref, "update_cache_comptage_adresse_sujet", [=](ParlecDataCache* r) { r->sujet = text; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_fichier(entry_ref* ref, const char* text)
{
  return Update(ref, "update_cache_comptage_adresse_fichier", [=](ParlecDataCache* r) { r->fichier = text; });
}

bool ParlecHierarchieList::update_cache_comptage_adresse_ref(entry_ref* ref, const entry_ref* value)
{
  FolderData* folder = mail_folder(ref);
  return Update(ref, "update_cache_comptage_adresse_ref", [=](ParlecDataCache* r) {
    // The record owns its ref, so the old one is deleted and the new value copied; the caller
    // keeps its own.
    delete r->ref;
    r->ref = value != nullptr ? new entry_ref(*value) : nullptr;
    // The folder's index finds records by file, so changing a ref in place must invalidate it, or
    // the record would still be found under its old file.
    if (folder != nullptr)
      folder->RefChanged();
  });
}

// Unread marks

int32 ParlecHierarchieList::calcul_enfant_non_lu(int32* index)
{
  FolderData* folder = retourne_item(*index);
  if (folder == nullptr)
    return 0;
  int32 start = *index;
  int32 children = 0;
  // Only direct sub-folders are counted, because each recursive call below consumes one of them
  // together with its branch.
  for (int32 i = start + 1; i < CountItems() && Item(i)->level > folder->level; i++)
    if (Item(i)->level == folder->level + 1)
      children++;
  (*index)++;
  int32 sum = 0;
  for (int32 i = 0; i < children; i++)
    sum += calcul_enfant_non_lu(index);
  bool mark = sum > 0;
  if (folder->enfant_non_lu != mark)
    folder->modifie = true;
  folder->enfant_non_lu = mark;
  // The folder's own unread mail goes to its parent but not into its own mark. For A with 1
  // unread, holding B with 2 and D with 0, the sum at A is 2, so A is marked, and 3 is returned; B
  // and D stay unmarked.
  return sum + folder->non_lu;
}

void ParlecHierarchieList::mise_a_jour_dossier(FolderData* folder)
{
  BAutolock lock(Locker());
  // A folder that is not in the tree gives a negative index, for which the other form does
  // nothing.
  mise_a_jour_dossier(IndexOf(static_cast<ParlecLeveledListItem*>(folder)));
}

void ParlecHierarchieList::mise_a_jour_dossier(int32 index)
{
  BAutolock lock(Locker());
  FolderData* folder = retourne_item(index);
  // Nothing lies above a top-level folder, so a change in its own unread count alters no mark.
  if (folder == nullptr || folder->level == 0)
    return;
  int32 top = index;
  // In depth-first order the nearest level 0 at or before the folder is the head of its branch.
  while (top > 0 && Item(top)->level != 0)
    top--;
  FolderData* head = Folder(top);
  int32 running = top;
  int32 unread = calcul_enfant_non_lu(&running);
  // The returned sum includes the head's own mail, which is taken off again: 3 in the branch with
  // 1 in the head itself leaves 2, so the head is marked.
  bool mark = unread - head->non_lu > 0;
  if (head->enfant_non_lu != mark)
    head->modifie = true;
  head->enfant_non_lu = mark;
}

// Folder menus

void ParlecHierarchieList::nettoie_menu(BMenu* menu)
{
  if (menu == nullptr)
    return;
  while (menu->CountItems() > 0) {
    // The first item is handled each time because removal moves the others up. An item without a
    // sub-menu gives null, which the call ignores.
    nettoie_menu(menu->SubmenuAt(0));
    // RemoveItem only detaches the item, so it is deleted here; the int32 makes the 0 an index
    // rather than a null item pointer.
    delete menu->RemoveItem(int32(0));
  }
}

void ParlecHierarchieList::contruit_popup_menu(BPopUpMenu* menu, uint32 what)
{
  if (menu == nullptr)
    menu = popup_fileto;
  if (menu == nullptr)
    return;
  BAutolock lock(Locker());
  nettoie_menu(menu);
  int32 index = 0;
  int32 top_level = compte_level(0);
  // Each call moves index past one whole top-level branch, so one call per top-level folder covers
  // the tree.
  for (int32 i = 0; i < top_level; i++)
    ajout_popup_menu(&index, menu, what);
  menu->SetFont(be_plain_font, B_FONT_ALL);
}

void ParlecHierarchieList::ajout_popup_menu(int32* index, BMenu* menu, uint32 what)
{
  BAutolock lock(Locker());
  FolderData* folder = retourne_item(*index);
  if (folder == nullptr || menu == nullptr)
    return;
  String path;
  chemin_inverse(folder, &path);
  BMessage* message = new BMessage(what);
  message->AddString("texte", path.Text());
  // Counted before index moves on; the loop at the end relies on this number to consume exactly
  // this folder's sub-folders.
  int32 children = meme_level(folder->level + 1, *index + 1, false);
  (*index)++;
  if (children == 0) {
    // The item takes ownership of the message. Each way through the method gives it to one item
    // only, since two would both delete it.
    menu->AddItem(new BMenuItem(folder->nom.Text(), message));
    return;
  }
  // Sub-menus of the file-to menu, and of any other pop-up menu (which has
  // no setting of its own), are in the plain font; deeper ones follow the
  // menu they hang from.
  bool plain = true;
  if (menu != popup_fileto)
    if (ParlecMenu* parent = dynamic_cast<ParlecMenu*>(menu))
      plain = parent->plain_font;
  ParlecMenu* submenu = new ParlecMenu(folder->nom.Text(), plain);
  BFont font;
  menu->GetFont(&font);
  submenu->SetFont(&font);
  // An item that opens a sub-menu cannot itself be chosen, so the folder is
  // chosen from the first item of its sub-menu, above its sub-folders.
  submenu->AddItem(new BMenuItem(folder->nom.Text(), message));
  menu->AddItem(new BMenuItem(submenu));
  for (int32 i = 0; i < children; i++)
    ajout_popup_menu(index, submenu, what);
}
