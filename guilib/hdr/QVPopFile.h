// QVPopFile: a file field, a one-line text entry holding a path followed by
// a small button that opens a file panel. The entry shows the path where it
// is on the disk, the home folder as "~"; Text() and the published value
// give it back as a path of the name space. A path may also be typed (and
// committed) or a file dropped on the field. Every accepted choice updates
// the entry's text and the stored entry and path, points the panel at the
// chosen folder, invokes the field's message (with "refs" holding the
// choice) and publishes the choice: the path text as the string value, the
// entry as the raw value.
#ifndef QVPOPFILE_H
#define QVPOPFILE_H

#include <memory>
#include <string>

#include "Entry.h"
#include "Path.h"
#include "QVControl.h"

class QVFilePanel;
class QVString;
class QVSymbol;

class QVPopFile : public QVControl {
public:
  QVPopFile(const char* name, uint32 flags);
  ~QVPopFile() override;

  void MessageReceived(BMessage* message) override;
  void RenderSetup(bool refresh) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  const char* GadgetType() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 touched) override;

  virtual void SetText(const char* text, bool redraw);
  virtual void SetPath(BPath* path, bool redraw);
  virtual void SetEntry(BEntry* entry, bool redraw);

  // The path the entry names (what it shows, "~" and real paths taken
  // back into the name space).
  const char* Text() const;
  const BPath* Path() const { return &fPath; }
  const BEntry* Entry() const { return &fEntry; }
  // The field's panel, made on the first call.
  QVFilePanel* FilePanel();
  // The kinds of node the panel lets the user choose (1 files, 2 links,
  // 4 folders; 0 files); taken when the panel is made.
  void SetNodeFlavors(uint32 flavors) { fNodeFlavors = flavors; }

  QVString* TextEntry() const { return fString; }
  QVSymbol* Button() const { return fButton; }

  // The codes of the parts' messages and of the panel's choice.
  static constexpr uint32 kButton = 'POPI';
  static constexpr uint32 kString = 'STRI';
  static constexpr uint32 kChoice = 'FILE';

  // The raw value's form of an entry: self-contained (device, folder
  // inode, folder path and name), so a receiving field owns all of it.
  static std::string FlattenRef(const entry_ref& ref);
  static bool UnflattenRef(const void* data, size_t size, entry_ref* ref);

private:
  // Accepts the stored entry: its path into the text, the panel moved to
  // its folder, the message invoked.
  void Accept();
  void PointPanel();
  // Shows a path in the entry as the user knows it.
  void ShowPath(const char* path, bool redraw);

  BPath fPath;
  BEntry fEntry;
  QVSymbol* fButton = nullptr;
  QVString* fString = nullptr;
  std::unique_ptr<QVFilePanel> fPanel;
  uint32 fNodeFlavors = 0;
  mutable std::string fText;
};

#endif
