// The per-file-type settings: their file, their completion from the type
// database and opening a file as its type's record says.
#include "ParlecMimeTypesList.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <cctype>

#include "AppDefs.h"
#include "Autolock.h"
#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "Roster.h"

// Keeps one record per file type and uses it to decide which program opens a file. The records
// come from the settings file through charge_liste, then init adds the installed types that are
// still absent, so loading has to come first for a stored choice to be the one found. Lookups by
// type go through recherche_type, which keeps an index beside the list and brings it up to date on
// each call. The methods that read or change the list's records hold fLock, while ouvrir copies
// what it needs and releases the lock before it launches a program.
ParlecMimeTypesList* liste_mime = nullptr;

const char ParlecMimeTypesList::kFileManager[] = "application/x-vnd.Be-TRAK";

ParlecService<bool(const char* name)> ParlecMimeTypesList::addon_loaded{"addon_loaded"};

namespace {

// The file's header says 'MIMe' and "PARLEC3.0F1-I"; a damaged file is the
// user's settings and is kept aside.
const ParlecListFormat kFormat = {"ParlecMime", 'MIMe', "PARLEC3.0F1-I", true, false, true};

// Builds the index key in lower case, so "Text/HTML" and "text/html" meet in one entry; a null
// type becomes the empty key. The cast to unsigned char is needed because tolower is undefined for
// negative char values.
std::string Folded(const char* type) {
  std::string key = type != nullptr ? type : "";
  for (char& c : key) c = char(tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

// --- Records ------------------------------------------------------------------

ParlecMimeTypesListItem::ParlecMimeTypesListItem(const char* type)
    : signature(type != nullptr ? type : ""), open_mode(0), display_mode(0) {}

// Takes a pointer that must not be null, and copies field by field so the new record shares
// nothing with the list's own.
ParlecMimeTypesListItem::ParlecMimeTypesListItem(const ParlecMimeTypesListItem* other)
    : signature(other->signature),
      open_app_path(other->open_app_path),
      open_app_signature(other->open_app_signature),
      display_addon(other->display_addon),
      open_mode(other->open_mode),
      display_mode(other->display_mode) {}

ParlecMimeTypesListItem::~ParlecMimeTypesListItem() {}

// Each key is optional: one that is absent leaves the field as it was. The modes are read before
// the strings because they decide which strings are looked at; with open_mode 2, a stored
// open_app_path is ignored.
void ParlecMimeTypesListItem::charge(BMessage* record) {
  const char* text = nullptr;
  int32 value = 0;
  if (record->FindString("MIME:signature", &text) == B_OK) signature = text;
  if (record->FindInt32("MIME:open_mode", &value) == B_OK) open_mode = value;
  if (open_mode == 1 && record->FindString("MIME:open_app_path", &text) == B_OK)
    open_app_path = text;
  if (open_mode == 2 && record->FindString("MIME:open_app_signature", &text) == B_OK)
    open_app_signature = text;
  // The key has always been spelt without its "p"; files rely on it.
  if (record->FindInt32("MIME:dislay_mode", &value) == B_OK) display_mode = value;
  if (display_mode == 1 && record->FindString("MIME:display_addon", &text) == B_OK)
    display_addon = text;
}

// Writes only the strings that the current modes use, mirroring charge. A record switched from
// open_mode 1 to 0 therefore loses its application path at the next save and load.
void ParlecMimeTypesListItem::sauve(BMessage* record) const {
  // This code marks a single record and differs in its last letter from the 'MIMe' of the file's
  // header.
  record->what = 'MIME';
  record->AddString("MIME:signature", signature.Text());
  record->AddInt32("MIME:open_mode", open_mode);
  if (open_mode == 1 && open_app_path.Length() > 0)
    record->AddString("MIME:open_app_path", open_app_path.Text());
  if (open_mode == 2 && open_app_signature.Length() > 0)
    record->AddString("MIME:open_app_signature", open_app_signature.Text());
  record->AddInt32("MIME:dislay_mode", display_mode);
  // Unlike the two application strings, the add-on name is written even when it is empty.
  if (display_mode == 1) record->AddString("MIME:display_addon", display_addon.Text());
}

void ParlecMimeTypesListItem::PrintToStream() {
  printf("signature = -%s-\n", signature.Text());
  printf("open_mode = %ld\n", long(open_mode));
  printf("open_app_path = -%s-\n", open_app_path.Text());
  printf("open_app_signature = -%s-\n", open_app_signature.Text());
  printf("display_mode = %ld\n", long(display_mode));
  printf("display_addon = -%s-\n", display_addon.Text());
}

// --- The list -----------------------------------------------------------------

ParlecMimeTypesList::ParlecMimeTypesList()
    : fLock("ParlecMimeTypesList"), fSave(true), fIndexed(0) {}

// Delegating to the default constructor first gives copie a built lock and a zero fIndexed to work
// with.
ParlecMimeTypesList::ParlecMimeTypesList(const ParlecMimeTypesList* other)
    : ParlecMimeTypesList() {
  copie(other);
}

ParlecMimeTypesList::~ParlecMimeTypesList() {
  // Saving must come before the list is emptied, or a list without records would be written.
  sauve_liste();
  MakeEmpty(true);
}

ParlecMimeTypesListItem* ParlecMimeTypesList::Record(int32 index) const {
  return static_cast<ParlecMimeTypesListItem*>(ItemAt(index));
}

void ParlecMimeTypesList::copie(const ParlecMimeTypesList* other) {
  BAutolock guard(fLock);
  MakeEmpty(true);
  if (other == nullptr || other == this) return;
  for (int32 i = 0; i < other->CountItems(); i++) {
    AddItem(new ParlecMimeTypesListItem(other->Record(i)));
    fSave = true;
  }
}

// Records are appended to those already present and duplicates are not filtered, so a second call
// would add the same types again. Without a settings folder nothing is read.
void ParlecMimeTypesList::charge_liste() {
  BAutolock guard(fLock);
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty()) return;
  ParlecListFile::Load(folder, kFormat, "ParlecMimeTypesList", [this](BMessage* message) {
    auto* record = new ParlecMimeTypesListItem("");
    record->charge(message);
    AddItem(record);
    fSave = true;
  });
}

void ParlecMimeTypesList::sauve_liste() {
  BAutolock guard(fLock);
  if (!fSave) return;
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty()) return;
  ParlecListFile::Save(folder, kFormat, CountItems(),
                       [this](int32 i, BMessage* record) { Record(i)->sauve(record); });
}

// Indexes just the records added since the last call; the caller must hold fLock. With text/plain,
// image/png and TEXT/PLAIN, the keys map to 0 and 1, the third emplace changes nothing because the
// key exists, and fIndexed becomes 3. A fourth record then costs one insertion.
void ParlecMimeTypesList::Index() {
  if (fIndexed > CountItems()) {
    // Records went away: start over.
    fIndex.clear();
    fIndexed = 0;
  }
  for (; fIndexed < CountItems(); fIndexed++)
    fIndex.emplace(Folded(Record(fIndexed)->signature.Text()), fIndexed);
}

// Returns the position of a record whose type matches without regard to case, or -1 for a null or
// unknown type. The position holds only while the list is unchanged, so a caller that goes on to
// use it should keep fLock around both steps.
int32 ParlecMimeTypesList::recherche_type(const char* type) {
  if (type == nullptr) return -1;
  BAutolock guard(fLock);
  Index();
  auto found = fIndex.find(Folded(type));
  if (found == fIndex.end()) return -1;
  // The index holds the first record of each type; a record whose type was
  // changed in place since is checked before it is trusted.
  int32 index = found->second;
  if (index < CountItems() && strcasecmp(Record(index)->signature.Text(), type) == 0)
    return index;
  // Reached only when the index entry no longer fits its record; the scan in list order again
  // gives the first match.
  for (int32 i = 0; i < CountItems(); i++)
    if (strcasecmp(Record(i)->signature.Text(), type) == 0) return i;
  return -1;
}

// Adds without looking for a duplicate; init checks with recherche_type beforehand.
void ParlecMimeTypesList::ajouter(const char* type) {
  BAutolock guard(fLock);
  AddItem(new ParlecMimeTypesListItem(type));
  fSave = true;
}

void ParlecMimeTypesList::init() {
  BMessage types;
  if (BMimeType::GetInstalledTypes(&types) != B_OK) return;
  // Held across the whole loop so that no other thread can add a type between the search and the
  // insertion. Both recherche_type and ajouter take the same lock again inside it, so it must
  // allow nested locking by its holder.
  BAutolock guard(fLock);
  const char* type = nullptr;
  for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
    // A name without a slash, such as "text", is a bare supertype and gets no record.
    if (strchr(type, '/') == nullptr) continue;
    if (recherche_type(type) >= 0) continue;
    ajouter(type);
  }
}

// Puts a record back to display_mode 0 when its add-on has no name or is not loaded. It has to run
// once the add-ons are loaded, since a choice cleared too early would also be missing from the
// next save.
void ParlecMimeTypesList::verif_addons() {
  BAutolock guard(fLock);
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecMimeTypesListItem* record = Record(i);
    if (record->display_mode != 1) continue;
    const char* name = record->display_addon.Text();
    if (name[0] != '\0' && addon_loaded(name)) continue;
    record->display_mode = 0;
    record->display_addon = "";
  }
}

namespace {

// The file manager's part: the layer's opener shows the file with the
// desktop's default application for its type.
bool SendToFileManager(BMessage* message) {
  // An opener that is already running counts as success, and nothing more is sent to it from here.
  status_t status = be_roster->Launch(ParlecMimeTypesList::kFileManager, message);
  return status == B_OK || status == B_ALREADY_RUNNING;
}

// A program that was already running gets the message by its signature.
void SendToRunning(const char* signature, BMessage* message) {
  BMessenger messenger(signature);
  // The cast picks the SendMessage overload that takes a reply handler; a plain nullptr would also
  // fit the one that takes a reply message.
  if (messenger.IsValid()) messenger.SendMessage(message, static_cast<BHandler*>(nullptr));
}

}  // namespace

// Chooses a mode first, then launches: 0 is the file manager, 1 an application by path, 2 an
// application by signature. A signature given by the caller overrides the type's record; a file
// with no type or no record stays at mode 0.
bool ParlecMimeTypesList::ouvrir(entry_ref* file, const char* app_signature) {
  if (file == nullptr) return false;
  BPath path(file);
  if (path.InitCheck() != B_OK || path.Path() == nullptr) return false;
  // A received file is never run, whatever its type says and whoever asks.
  if (parlec_is_program(path.Path())) {
    return false;
  }

  bool answer = true;
  std::string target = kFileManager;
  int32 mode = 0;
  std::string appPath;

  char type[B_MIME_TYPE_LENGTH] = "";
  {
    // The node must outlive the BNodeInfo that points to it, and the inner scope closes both
    // before any program is launched.
    BNode node(file);
    BNodeInfo info(&node);
    if (info.GetType(type) != B_OK) type[0] = '\0';
  }

  if (app_signature != nullptr) {
    target = app_signature;
    mode = 2;
  } else {
    // The record's fields are copied under the lock; the launch runs
    // without it.
    ParlecMimeTypesListItem record("");
    bool found = false;
    {
      BAutolock guard(fLock);
      int32 index = type[0] != '\0' ? recherche_type(type) : -1;
      if (index >= 0) {
        record = ParlecMimeTypesListItem(Record(index));
        found = true;
      }
    }
    if (found) {
      mode = record.open_mode;
      // An application path that is empty or no longer exists drops to mode 0, so the file manager
      // opens the file instead.
      if (mode == 1) {
        if (record.open_app_path.Length() > 0 && BEntry(record.open_app_path.Text()).Exists())
          appPath = record.open_app_path.Text();
        else
          mode = 0;
      } else if (mode == 2 && record.open_app_signature.Length() > 0) {
        BMessage apps;
        BMimeType(record.signature.Text()).GetSupportingApps(&apps);
        const char* app = nullptr;
        // Here open_app_signature is compared with an application's file name, not its signature.
        // If it holds "Viewer", each supporting application is resolved to its file, and the one
        // whose file is called "Viewer" supplies the signature for target. Without a match, target
        // remains the file manager.
        for (int32 i = 0; apps.FindString("applications", i, &app) == B_OK; i++) {
          entry_ref hint;
          if (BMimeType(app).GetAppHint(&hint) != B_OK || hint.name == nullptr) continue;
          // The last application whose file bears the name wins.
          if (hint.name[0] != '\0' && strcmp(hint.name, record.open_app_signature.Text()) == 0)
            target = app;
        }
      }
    }
  }

  BMessage message(B_REFS_RECEIVED);
  message.AddRef("refs", file);
  switch (mode) {
    case 0: answer = SendToFileManager(&message); break;
    case 1: {
      entry_ref app;
      // The path is checked again because the application can vanish after the first test; at this
      // point the result is false, with no fallback.
      if (get_ref_for_path(appPath.c_str(), &app) != B_OK || !BEntry(&app).Exists()) {
        answer = false;
        break;
      }
      status_t status = be_roster->Launch(&app, &message);
      if (status == B_OK) break;
      if (status == B_ALREADY_RUNNING || status == B_BAD_VALUE) {
        app_info info;
        // Only the path is known in this mode, so the roster is asked for the running program's
        // signature before the message can be addressed.
        if (be_roster->GetAppInfo(&app, &info) == B_OK) SendToRunning(info.signature, &message);
      } else {
        answer = SendToFileManager(&message);
      }
      break;
    }
    case 2: {
      // Covers a caller that passes an empty signature, which names no program to launch.
      if (target.empty()) {
        answer = false;
        break;
      }
      status_t status = be_roster->Launch(target.c_str(), &message);
      if (status == B_OK) break;
      // These two results lead to a direct message to the running program and leave the answer
      // true; other launch errors hand the file to the file manager, whose result becomes the
      // answer.
      if (status == B_ALREADY_RUNNING || status == B_BAD_VALUE)
        SendToRunning(target.c_str(), &message);
      else
        answer = SendToFileManager(&message);
      break;
    }
    // A record can carry any number from the settings file, and a mode other than 0, 1 or 2 opens
    // nothing.
    default: answer = false; break;
  }
  return answer;
}
