// QVColorPicker: the toolkit's floating colour window. It edits one colour
// on six pages of channel gadgets kept in step, shows it in a swatch, keeps
// a palette of 1024 colours, offers a web-safe option, copies and pastes
// colours through the clipboard and nudges the colour from the keyboard.
// Each change sends the window's message to its target and publishes the
// colour as the window's shared value. Closing the window only hides it.
#ifndef QVCOLORPICKER_H
#define QVCOLORPICKER_H

#include "Message.h"
#include "Messenger.h"
#include "QVColor.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "QVInvokeTarget.h"
#include "QVWindow.h"

class QVAlphaPicker;
class QVCheckBox;
class QVCMYKPicker;
class QVColorPickerColorField;
class QVColorPickerPageNumber;
class QVColorPickerPicture;
class QVColorPickerScratchPad;
class QVFilePanel;
class QVHSVPicker;
class QVHSVView;
class QVRGBPicker;
class QVTabGroup;

// The subscriber mode of a picker that serves a shared value.
enum : uint32 { QV_COLOR_PICKER_SERVER = 0x10000 };
// Tells the picker a new target and colour ("Subscriber", "Color").
enum : uint32 { QV_COLOR_PICKER_SELECT = 'QVCS' };

// The root gadget of the picker window.
class QVColorPickerControl : public QVControl {
public:
  QVColorPickerControl();
};

class QVColorPicker : public QVWindow, public QVDataSubscriber {
public:
  // `name` is the shared value to serve (null for none), `mode` the
  // subscriber mode. The window starts hidden.
  QVColorPicker(const char* name, uint32 mode);
  ~QVColorPicker() override;

  void MessageReceived(BMessage* message) override;
  // The copy command is the picker's own, not its focused view's.
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  // Hides the window and answers false.
  bool QuitRequested() override;

  virtual status_t Invoke(BMessage* message);
  virtual void SetTarget(const BHandler* handler, const BLooper* looper);
  virtual void SetMessage(BMessage* message);
  // Shows the colour on every page and publishes it; never invokes.
  virtual void SetColor(qv_color color);
  virtual void FillDataMessage(BMessage* message);
  virtual void SetAcceptButtonLabel(const char* label);
  virtual void SetCancelButtonLabel(const char* label);
  void DS_EventReceived(uint32 what) override;

  BHandler* Target(BLooper** looper);
  BMessage* Message() { return fTarget.Message(); }
  // The colour, rounded to the web palette when the option is on.
  qv_color Color() const;
  bool WebSafe() const;
  void SetWebSafe(bool on);
  QVFilePanel* SavePanel();
  QVFilePanel* LoadPanel();

  // The gadgets, for programs and tests that look at the pages.
  QVRGBPicker* RGBPicker() const { return fRGBPicker; }
  QVRGBPicker* HSBRGBPicker() const { return fHSBRGBPicker; }
  QVCMYKPicker* CMYKPicker() const { return fCMYKPicker; }
  QVAlphaPicker* AlphaPicker(int32 page) const { return fAlphaPickers[page & 3]; }
  QVHSVPicker* HSVPicker() const { return fHSVPicker; }
  QVHSVView* HSVView() const { return fHSVView; }
  QVColorPickerColorField* ColorField() const { return fColorField; }
  QVColorPickerScratchPad* ScratchPad() const { return fScratchPad; }
  QVColorPickerPageNumber* PageNumber() const { return fPageNumber; }
  QVColorPickerPicture* Picture() const { return fPicture; }
  QVTabGroup* TabGroup() const { return fTabGroup; }
  QVCheckBox* WebSafeBox() const { return fWebSafeBox; }

  // Handlers that may name themselves as the picker's target in a
  // QV_COLOR_PICKER_SELECT notice; the scratch pads register while alive.
  static void RegisterSubscriber(const BHandler* handler);
  static void UnregisterSubscriber(const BHandler* handler);
  // A program whose menus live in other windows hands the picker a function
  // that sees each key pressed in it before the picker's shortcuts and
  // gadgets and answers true for a key it took (a document shortcut passed
  // on to the document's window); the picker then does nothing more with
  // that key. Null, the start, takes none.
  using CommandKeyHandler = bool (*)(BWindow* window, BMessage* key);
  static void SetCommandKeyHandler(CommandKeyHandler handler);

  // The picker is opened from `opener` (the caller holds the picker's lock).
  // A modal window keeps the program's floating windows blocked and behind
  // it, so the picker opened from one floats over that window alone, as a
  // window of its subset, and takes its clicks, and so do its colour set
  // panels; opened from any other window it floats over the whole program
  // again.
  void OpenedFrom(BWindow* opener);
  // A toolkit window that hides or quits tells the program's picker (see
  // QVWindow): a picker that serves it closes, floats over the whole
  // program again and lets go of the colour fields linked to its shared
  // value, which belong to the window gone.
  static void WindowClosed(BWindow* window);

private:
  void BuildPages();
  // Sets the colour on the nine channel gadgets except `except`.
  void UpdateChannels(const void* except);
  void RefreshColorField();
  void Nudge(int32 red, int32 green, int32 blue);
  void Copy();
  void Paste();
  void LoadSet(BMessage* message);
  void SaveSet(BMessage* message);
  void TakeNotice(BMessage* message);
  void ServedClosed(BMessage* message);

  QVInvokeTarget fTarget;
  QVControl* fAcceptButton = nullptr;
  QVControl* fCancelButton = nullptr;
  QVRGBPicker* fRGBPicker = nullptr;
  QVRGBPicker* fHSBRGBPicker = nullptr;
  QVCMYKPicker* fCMYKPicker = nullptr;
  QVAlphaPicker* fAlphaPickers[4] = {};
  QVHSVPicker* fHSVPicker = nullptr;
  QVHSVView* fHSVView = nullptr;
  QVColorPickerColorField* fColorField = nullptr;
  QVFilePanel* fSavePanel = nullptr;
  QVFilePanel* fLoadPanel = nullptr;
  QVColorPickerPageNumber* fPageNumber = nullptr;
  QVColorPickerScratchPad* fScratchPad = nullptr;
  QVColorPickerPicture* fPicture = nullptr;
  QVTabGroup* fTabGroup = nullptr;
  QVCheckBox* fWebSafeBox = nullptr;
  qv_color fColor;
  // The modal window the picker floats over, when it serves one.
  BMessenger fServedModal;
};

// The program's shared colour picker, made on first need (see
// QVColorField::ColorPicker) and never deleted.
extern QVColorPicker* qv_color_picker;

#endif
