// The properties window of a local mail folder: its name in an editable
// field (read-only for the program's own folders), its custom 16 x 16 icon
// in a well that takes a dropped picture file, a pasted icon or Delete, and
// the entry count, unread count and disk space of its directory, counted by
// a looper of its own. Go blocks until OK or Cancel (a calling window keeps
// redrawing) and tells what changed; the window changes only the folder's
// record in memory (its name and icons): the caller renames the directory
// and stores the tree.
#ifndef PARLEC_LOCAL_FOLDER_INFO_WINDOW_H
#define PARLEC_LOCAL_FOLDER_INFO_WINDOW_H

#include <string>

#include "Looper.h"
#include "OS.h"
#include "ParlecWindow.h"
#include "QVControl.h"

class BBitmap;
class FolderData;
class ParlecLabel;
class ParlecLabeledString;
class QVBusyView;
class ParlecLocalFolderInfoWindowLooper;

// The icon well: an 8-bit 16 x 16 icon (or none), inset by a field frame.
class ParlecLocalFolderInfoIcon : public QVControl {
public:
  ParlecLocalFolderInfoIcon();
  ~ParlecLocalFolderInfoIcon() override;

  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  // Delete and Backspace clear the well; Command-V pastes an icon.
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  // A picture file ('DATA' with "refs") or an archived icon (a message
  // holding "icon/mini").
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // A copy of the icon shown (the caller owns it), or null.
  BBitmap* GetBitmap();
  // Shows a copy of the icon (null keeps the one shown) and redraws.
  void SetBitmap(BBitmap* icon);
  // Replaces the icon by a copy of `icon`: an 8-bit 16 x 16 icon is copied
  // as it is, any other bitmap is scaled to 16 x 16 and made 8-bit.
  void _copy_bitmap(BBitmap* icon);
  // Takes the picture file's bitmap (false when it can't be read).
  bool TakePicture(const char* path);
  // Takes an archived bitmap (false when it is not a valid one).
  bool TakeArchive(BMessage* archive);
  // Frees the icon and redraws.
  void Clear();

private:
  BBitmap* fIcon = nullptr;
};

class ParlecLocalFolderInfoWindow : public ParlecWindow {
public:
  explicit ParlecLocalFolderInfoWindow(FolderData* folder);
  ~ParlecLocalFolderInfoWindow() override;

  // Waits for OK or Cancel; *result: 0 cancelled or nothing changed, 1 the
  // name changed, 2 the icon is set or was removed. True.
  bool Go(int8* result);

  void MessageReceived(BMessage* message) override;
  // A window closed another way than by its buttons answers Cancel.
  bool QuitRequested() override;

  // The text of a disk space figure: bytes below 1024, KB up to 1022976,
  // MB above.
  static std::string SizeText(int64 size);

  ParlecLabel* label_total;
  ParlecLabel* label_unread;
  ParlecLabel* label_size;
  ParlecLabeledString* champ_nom;
  ParlecLocalFolderInfoIcon* icone;
  QVBusyView* busy;
  FolderData* folder;
  int8 result = 0;
  ParlecLocalFolderInfoWindowLooper* looper;

private:
  void Release();
  sem_id fSemaphore = -1;
  int8* fAnswer = nullptr;
};

// Counts the folder's entries, its new messages and their bytes, and
// reports them to the window ('mrcr').
class ParlecLocalFolderInfoWindowLooper : public BLooper {
public:
  explicit ParlecLocalFolderInfoWindowLooper(ParlecLocalFolderInfoWindow* window);
  void MessageReceived(BMessage* message) override;

  ParlecLocalFolderInfoWindow* window;
  FolderData* folder;
};

// Opens the window on a folder and waits (what tests replace).
extern bool (*parlec_local_folder_info)(FolderData* folder, int8* result);

#endif
