// A mail folder's record: its directory attributes, its 'DIRC' record of the
// folder-tree cache, its icons and its summary file.
#include "FolderData.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Autolock.h"
#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Node.h"
#include "OS.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecNode.h"
#include "SystemPalette.h"
#include "TypeConstants.h"

namespace {

// Moves a mail folder's state between memory and its three stores: directory attributes, a
// tree-cache message and the summary file. init and sauve_etat handle the attributes, charge and
// sauve the message, charge_cache and sauve_cache the summary. Icons travel as 256 packed bytes
// and pass through SetIcon when read, which builds the three bitmaps. The summary's validity rests
// on modification times: sauve_cache gives file and directory the same stamp, and charge_cache
// loads records only when the two are equal. cache_perime marks a summary that has to be rebuilt.
const size_t kIconBytes = 16 * 16;
// The 256 bytes of a mini icon, row by row.
std::string IconBytes(const BBitmap* icon)
{
  std::string bytes(kIconBytes, '\0');
  const uint8* bits = static_cast<const uint8*>(icon->Bits());
  // Copies row by row because a bitmap's rows may be padded beyond 16 bytes, while the stored form
  // has no gaps.
  for (int32 row = 0; row < 16; row++)
    memcpy(&bytes[(size_t)row * 16], bits + row * icon->BytesPerRow(), 16);
  return bytes;
}

BBitmap* NewMiniIcon()
{
  // BRect edges are inclusive, so 0 to 15 is 16 pixels. The caller owns the bitmap.
  return new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
}

time_t ModificationTime(const BStatable& node)
{
  time_t when = 0;
  node.GetModificationTime(&when);
  return when;
}

}  // namespace

FolderData::~FolderData()
{
  FreeIcons();
}

// The pointers are cleared after deletion so that a later call or the destructor does not delete
// them again, and because sauve_etat and sauve read null as no icon.
void FolderData::FreeIcons()
{
  delete bitmap32;
  delete bitmap32_sombre;
  delete bitmap;
  bitmap32 = bitmap32_sombre = bitmap = nullptr;
}

void FolderData::SetIcon(const uint8* bytes, size_t size)
{
  FreeIcons();
  if (bytes == nullptr)
    return;
  bitmap = NewMiniIcon();
  // Only a whole icon is taken: another size leaves it blank.
  if (size != kIconBytes)
    return;
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  for (int32 row = 0; row < 16; row++)
    memcpy(bits + row * bitmap->BytesPerRow(), bytes + row * 16, 16);
  // Made after the rows are copied, since both are converted from bitmap. After a wrong size,
  // bitmap is set while these two stay null.
  bitmap32 = convert_bitmap8to32(bitmap, false);
  bitmap32_sombre = convert_bitmap8to32(bitmap, true);
}

void FolderData::init(BEntry* entry)
{
  if (entry == nullptr)
    return;
  ParlecNode node(entry);
  if (node.InitCheck() != B_OK)
    return;
  node.lire_attr("Expanded", &ouvert);
  node.lire_attr("Total", &total);
  node.lire_attr("Unread", &non_lu);
  node.lire_attr("SortOn", &tri);
  node.lire_attr("Selection", &selection);
  node.lire_attr("SortReverse", &tri_reverse);
  // -1 means not set; a stamp that is already there, such as one restored by charge, is kept.
  if (modification_date == -1)
    modification_date = (int32)ModificationTime(node);
  attr_info info;
  // Without the attribute the present icons stay, while an attribute that gives no bytes clears
  // them.
  if (node.GetAttrInfo("BEOS:M:STD_ICON", &info) == B_OK) {
    // Zeroed first, so a 100-byte attribute is followed by 156 zero bytes. The full size is then
    // passed on, as SetIcon does not copy a shorter icon.
    uint8 bytes[kIconBytes] = {};
    ssize_t read = node.ReadAttr("BEOS:M:STD_ICON", kParlecMiniIconType, 0, bytes, sizeof(bytes));
    if (read > 0) {
      // As many bytes as the attribute holds; a short one leaves the rest
      // of the icon blank.
      SetIcon(bytes, kIconBytes);
    } else {
      FreeIcons();
    }
  }
}

void FolderData::sauve_etat(BEntry* entry)
{
  if (entry == nullptr)
    return;
  ParlecNode node(entry);
  if (node.InitCheck() != B_OK)
    return;
  node.ecrire_attr("Expanded", ouvert);
  node.ecrire_attr("Total", total);
  node.ecrire_attr("Unread", non_lu);
  node.ecrire_attr("SortOn", tri);
  node.ecrire_attr("SortReverse", tri_reverse);
  attr_info info;
  // No 32-bit icon means that stored icons have to go, or the next init would bring the mini icon
  // back. The presence checks avoid removing attributes that are not there.
  if (bitmap32 == nullptr) {
    if (node.GetAttrInfo("BEOS:M:STD_ICON", &info) == B_OK)
      node.RemoveAttr("BEOS:M:STD_ICON");
    if (node.GetAttrInfo("BEOS:L:STD_ICON", &info) == B_OK)
      node.RemoveAttr("BEOS:L:STD_ICON");
  }
  if (bitmap != nullptr) {
    node.RemoveAttr("BEOS:M:STD_ICON");
    std::string bytes = IconBytes(bitmap);
    node.WriteAttr("BEOS:M:STD_ICON", kParlecMiniIconType, 0, bytes.data(), bytes.size());
  }
}

// Names and types here must match those in charge, because BMessage finds a field by both.
void FolderData::sauve(BMessage* message) const
{
  message->what = kParlecFolderWhat;
  if (nom.Length() > 0)
    message->AddString("CDIR:nom", nom.Text());
  message->AddInt32("CDIR:level", level);
  message->AddBool("CDIR:interne", interne);
  message->AddInt32("CDIR:modification_date", modification_date);
  message->AddInt8("CDIR:ouvert", ouvert);
  message->AddInt32("CDIR:total", total);
  message->AddInt32("CDIR:non_lu", non_lu);
  message->AddInt8("CDIR:tri", tri);
  message->AddBool("CDIR:tri_reverse", tri_reverse);
  message->AddInt32("CDIR:selection", selection);
  if (bitmap != nullptr) {
    std::string bytes = IconBytes(bitmap);
    message->AddData("CDIR:bitmap", kParlecMiniIconType, bytes.data(), (ssize_t)bytes.size());
  }
}

void FolderData::charge(const BMessage* message)
{
  const char* name;
  if (message->FindString("CDIR:nom", &name) == B_OK)
    nom = name;
  message->FindInt32("CDIR:level", &level);
  message->FindBool("CDIR:interne", &interne);
  message->FindInt32("CDIR:modification_date", &modification_date);
  message->FindInt8("CDIR:ouvert", &ouvert);
  message->FindInt32("CDIR:total", &total);
  message->FindInt32("CDIR:non_lu", &non_lu);
  message->FindInt8("CDIR:tri", &tri);
  message->FindBool("CDIR:tri_reverse", &tri_reverse);
  message->FindInt32("CDIR:selection", &selection);
  const void* data;
  ssize_t size;
  // The data belongs to the message; SetIcon copies it, so nothing points into the message
  // afterwards.
  if (message->FindData("CDIR:bitmap", kParlecMiniIconType, &data, &size) == B_OK)
    SetIcon(static_cast<const uint8*>(data), (size_t)size);
}

bool FolderData::GetEntry(BEntry* entry) const
{
  String path;
  // The tree gives the path through the parent folders. A folder outside a tree is looked up by
  // its name directly below the mail folder.
  if (liste_hierarchique != nullptr)
    liste_hierarchique->chemin_inverse(const_cast<FolderData*>(this), &path);
  else
    path = nom;
  BDirectory mail;
  if (dossier_files.InitCheck() == B_OK)
    mail = dossier_files;
  else
    mail.SetTo("/boot/home/mail");
  return entry->SetTo(&mail, path.Text()) == B_OK;
}

void FolderData::charge_cache()
{
  BEntry entry;
  if (GetEntry(&entry))
    charge_cache(&entry);
}

void FolderData::charge_cache(BEntry* entry)
{
  BDirectory directory(entry);
  BFile file(&directory, kParlecSummaryFile, B_READ_ONLY);
  if (directory.InitCheck() != B_OK || file.InitCheck() != B_OK) {
    return;
  }
  std::string data = parlec_read_whole(&file);
  size_t offset = 0;
  int32 count = 0;
  // Negative means a header that cannot be used, and the file is removed; zero leaves the file in
  // place and loads nothing.
  int32 header = parlec_read_summary_header(data, &offset, &count);
  if (header < 0) {
    BEntry(&directory, kParlecSummaryFile).Remove();
    return;
  }
  if (header == 0)
    return;
  time_t folder_time = ModificationTime(directory);
  time_t file_time = ModificationTime(file);
  if (folder_time < file_time)
    return;
  // Adding or removing a message file renews the directory's time. If both were stamped 1000 and
  // mail arrives at 1200, the directory is newer and the summary is marked stale. A summary with
  // no records is marked too.
  if (folder_time > file_time || count == 0) {
    cache_perime = true;
    return;
  }
  // In this folder a record whose message file is gone is dropped; elsewhere records are loaded
  // without that check.
  bool trash = strcmp(nom.Text(), "Deleted Mail") == 0;
  BAutolock lock(Locker());
  for (int32 i = 0; i < count; i++) {
    ParlecDataCache* record = parlec_read_summary_record(data, &offset);
    if (record == nullptr) {
      continue;
    }
    BEntry message(&directory, record->fichier.Text());
    if (trash && !message.Exists()) {
      delete record;
      continue;
    }
    // The reference is built from the directory just opened and the file name in the record.
    record->ref = new entry_ref;
    message.GetRef(record->ref);
    AddItem(record);
  }
}

void FolderData::sauve_cache(bool force)
{
  BEntry folder;
  if (!GetEntry(&folder))
    return;
  BDirectory directory(&folder);
  if (directory.InitCheck() != B_OK)
    return;
  BAutolock lock(Locker());
  if (modification_date == -1)
    modification_date = (int32)real_time_clock();
  BEntry summary(&directory, kParlecSummaryFile);
  // A missing summary is written when there are records; an empty folder without one is left
  // untouched, times included.
  if (!summary.Exists()) {
    if (CountItems() == 0)
      return;
    force = true;
  }
  bool rewrite = force;
  if (!rewrite) {
    time_t file_time = ModificationTime(summary);
    time_t folder_time = ModificationTime(directory);
    // A file time that differs from the stamp also counts as out of date, even when the directory
    // is no newer.
    rewrite = folder_time > file_time || (time_t)modification_date != file_time;
  }
  if (rewrite) {
    if (!parlec_replace_file(&directory, kParlecSummaryFile, Flatten())) {
      // Nothing half-written is trusted: without a summary file the folder
      // is rebuilt from its message files.
      fprintf(stderr, "Parlec: a folder's %s could not be written\n", kParlecSummaryFile);
      // Returning here skips the stamping below, so the times are not made equal for a summary
      // that was not written.
      cache_perime = true;
      return;
    }
    // The replacement is a different file under the same name, so the entry is set again before
    // its time is changed.
    summary.SetTo(&directory, kParlecSummaryFile);
  }
  // Stamped last, because writing the summary into the directory changes the directory's own time.
  // Equal times are what charge_cache needs to load the records.
  summary.SetModificationTime((time_t)modification_date);
  folder.SetModificationTime((time_t)modification_date);
}
