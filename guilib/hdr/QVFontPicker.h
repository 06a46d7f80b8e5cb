// QVFontPicker: the toolkit's one shared font window. The user picks a
// family, a style and a size, optionally a shear, a rotation and
// anti-aliasing, sees a sample of the result and keeps named font styles
// that can be stored in a styles file. "OK" sends the window's message to
// its target, which reads the font with Value(). The window is made on
// first need (qv_open_font_picker or a font field), lives until the program
// ends and only hides when closed.
#ifndef QVFONTPICKER_H
#define QVFONTPICKER_H

#include "Font.h"
#include "Message.h"
#include "Messenger.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "QVInvokeTarget.h"
#include "QVStringItem.h"
#include "QVWindow.h"

class BBitmap;
class BMenuItem;
class QVButton;
class QVCheckBox;
class QVFilePanel;
class QVListView;
class QVSpinBox;
class QVString;
class QVView;

// The entries of the family, style and size lists: holding the mouse on one
// never starts a drag of it.
class QVFontPickerStringItem : public QVStringItem {
public:
  explicit QVFontPickerStringItem(const char* text = nullptr);
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
};

// An entry of the styles list: a name and a complete font.
class QVFontPickerStyle : public QVStringItem {
public:
  QVFontPickerStyle();
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;

  BFont font;
};

// Where the sample of a font goes on the 320 x 82 card: the baseline's
// start and, for samples narrower than 308 pixels, the two grey guides on
// the baseline (inclusive ends).
struct QVFontSampleLayout {
  int32 x;
  int32 y;
  bool guides;
  int32 leftGuideEnd;
  int32 rightGuideStart;
};

// The sample area of the picker: the font's family and style written in
// the font, centred on a white card with a black border. The sample is
// drawn once per font into a bitmap; Draw only copies the bitmap.
class QVFontPickerPreview : public QVControl {
public:
  static constexpr int32 kWidth = 320;
  static constexpr int32 kHeight = 82;

  QVFontPickerPreview();
  ~QVFontPickerPreview() override;

  void Draw(QVRect<int32> update) override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;

  // Draws the font's sample into the bitmap and asks for a redraw. The
  // font is not kept.
  void DisplayFont(const BFont* font);
  const BBitmap* Bitmap() const { return fBitmap; }

  // The placing of a sample `width` pixels wide of a font of `size` points
  // whose ascent is `ascent` pixels.
  static QVFontSampleLayout LayoutSample(float width, float size, float ascent);

private:
  BBitmap* fBitmap;
  QVView* fView;  // owned by the bitmap
};

class QVFontPicker : public QVWindow, public QVDataSubscriber {
public:
  // `name` is the shared value the picker publishes to (null for none) and
  // `mode` its subscriber mode. The window starts hidden.
  QVFontPicker(const char* name, uint32 mode);
  ~QVFontPicker() override;

  void MessageReceived(BMessage* message) override;
  // Hides the window and answers false: the picker is never closed.
  bool QuitRequested() override;
  // Escape closes the picker, as the close box does.
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  // Shows the window and keeps the font as the one "Revert" returns to.
  void Show() override;

  virtual status_t Invoke(BMessage* message);
  virtual void SetTarget(const BHandler* handler, const BLooper* looper);
  virtual void SetMessage(BMessage* message);
  // Marks the message as the picker's and publishes the font: the size as
  // the float value, the family-and-style code as the integer value, shear
  // and rotation in the message value.
  virtual void FillDataMessage(BMessage* message);
  virtual void SetAcceptButtonLabel(const char* label);
  virtual void SetCancelButtonLabel(const char* label);
  // Takes a copy of the font and shows it in every gadget.
  virtual void SetValue(const BFont* font);
  // Writes the styles list to a file, one "name;family;style;size;shear;
  // rotation" line a style; warns instead when the list is empty.
  virtual void SaveStyles(const char* path);
  // Replaces the styles list with a file's styles; a file that cannot be
  // opened leaves the list as it is.
  virtual void LoadStyles(const char* path);
  void DS_EventReceived(uint32 what) override;

  BHandler* Target(BLooper** looper);
  BMessage* Message() { return fTarget.Message(); }
  // The picker's own font, changing as the user edits.
  BFont* Value() { return fFont; }
  QVFilePanel* LoadPanel();
  QVFilePanel* SavePanel();

  // Bring the font and the gadgets in step after a gadget changed.
  void FontChanged();
  void StyleChanged();
  void SizeChangedList();
  void SizeChangedSpin();
  void ShearChanged();
  void RotationChanged();
  void AntiChanged();
  void AllChanged();

  // The gadgets, for programs and tests that look at the window.
  QVListView* FamilyList() const { return fFamilyList; }
  QVListView* StyleList() const { return fStyleList; }
  QVListView* SizeList() const { return fSizeList; }
  QVListView* StylesList() const { return fStylesList; }
  QVString* StyleNameField() const { return fStyleName; }
  QVSpinBox* SizeBox() const { return fSizeBox; }
  QVSpinBox* ShearBox() const { return fShearBox; }
  QVSpinBox* RotationBox() const { return fRotationBox; }
  QVCheckBox* AntiAliasingBox() const { return fAntiBox; }
  QVControl* ExtrasSection() const { return fExtras; }
  QVControl* PreviewSection() const { return fPreviewSection; }
  QVControl* StylesSection() const { return fStylesSection; }
  BMenuItem* PreviewMenuItem() const { return fPreviewItem; }
  BMenuItem* StylesMenuItem() const { return fStylesItem; }
  BMenuItem* ExtrasMenuItem() const { return fExtrasItem; }
  QVButton* AcceptButton() const { return fAcceptButton; }
  QVButton* CancelButton() const { return fCancelButton; }
  QVButton* RevertButton() const { return fRevertButton; }
  QVFontPickerPreview* Preview() const { return fPreview; }

  // The styles file read when the picker is built.
  static const char* const kStylesFile;

private:
  void Build();
  void FillStyles(const char* family, const char* selected);
  void RefreshPreview();
  void ToggleSection(BMenuItem* item, QVControl* section);
  void HandleStylesCommand(BMessage* message);
  void NewStyle();
  void RemoveStyle();
  void MoveStyle(int32 by);
  void RenameStyle();
  void StyleSelected();
  void OpenPanel(bool save);
  void PanelLoad(BMessage* message);
  void PanelSave(BMessage* message);

  QVInvokeTarget fTarget;
  QVButton* fAcceptButton = nullptr;
  QVButton* fCancelButton = nullptr;
  QVButton* fRevertButton = nullptr;
  QVListView* fFamilyList = nullptr;
  QVListView* fStyleList = nullptr;
  QVListView* fSizeList = nullptr;
  QVListView* fStylesList = nullptr;
  QVString* fStyleName = nullptr;
  QVSpinBox* fSizeBox = nullptr;
  QVSpinBox* fShearBox = nullptr;
  QVSpinBox* fRotationBox = nullptr;
  BFont* fFont = nullptr;
  BFont* fRevertFont = nullptr;
  QVCheckBox* fAntiBox = nullptr;
  QVControl* fExtras = nullptr;
  QVControl* fPreviewSection = nullptr;
  QVControl* fStylesSection = nullptr;
  BMenuItem* fPreviewItem = nullptr;
  BMenuItem* fStylesItem = nullptr;
  BMenuItem* fExtrasItem = nullptr;
  QVFilePanel* fSavePanel = nullptr;
  QVFilePanel* fLoadPanel = nullptr;
  QVFontPickerPreview* fPreview = nullptr;
};

// The program's shared font picker: null until first made, never deleted.
extern QVFontPicker* qv_font_picker;

// Makes the shared picker, hidden, when there is none; returns it.
QVFontPicker* qv_make_font_picker();

// Makes the shared picker when there is none and shows it when hidden; a
// visible picker is left as it is.
void qv_open_font_picker();

#endif
