// QVCycle: the choice gadget. It shows one of its text labels beside a small
// "Cycle" icon: a click on the icon (or Space) steps to the next enabled
// label, a press on the label opens a pop-up list of all labels to choose
// from. Its value, the index of the current label, is published to the
// bound attribute as an integer and the label's text as a string; a choice
// the user makes invokes the gadget's message.
#ifndef QVCYCLE_H
#define QVCYCLE_H

#include <memory>

#include "QVControl.h"

class BMessage;
class QVRaster;

// One label of a cycle gadget.
struct qv_cycle_entry {
  char text[256];
  int32 width;
  int32 height;
  int32 ascent;
  bool disabled;
};

namespace tessaline_detail {
struct CyclePopUpLink;
}

class QVCycle : public QVControl {
public:
  QVCycle(const char* name, uint32 flags);
  // An open pop-up list is closed first, so no choice reaches a deleted
  // gadget.
  ~QVCycle() override;

  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  void FocusChanged(bool focused) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  void MouseUp(QVPoint<int32> point) override;
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  void FillDataMessage(BMessage* message) override;
  void DS_EventReceived(uint32 touched) override;
  void MessageReceived(BMessage* message) override;

  // Draws one label of the pop-up list through `target`, the pop-up's
  // drawing control; `index` is there for subclasses.
  virtual void DrawItem(QVControl* target, QVRect<int32> rect, int32 index, const char* text,
                        int32 ascent, int32 height, bool disabled, bool selected, bool clear);
  // Selects index modulo the label count (keeping its sign), publishes it
  // and redraws; never invokes. Without labels nothing changes.
  virtual void SetCurrentSelection(int32 index);
  // Selects the first label with exactly this text; false when none has it.
  virtual bool SetCurrentSelection(const char* text);

  void AddLabel(const char* text);
  void ClearLabels();
  int32 CountLabels() const { return fLabels.CountItems(); }
  QVList<qv_cycle_entry*>& Labels() { return fLabels; }
  int32 CurrentSelection() const { return fCurrent; }
  int32 FindLabel(const char* text);
  // Copies the label into `buffer` (256 bytes); false and "" for a bad index.
  bool GetLabel(int32 index, char* buffer);
  void DisableLabel(int32 index, bool disabled);
  bool LabelDisabled(int32 index);

  // Whether a pop-up list of this gadget is open.
  bool PopUpOpen() const;
  // The message code of a choice from the pop-up list ("index").
  static constexpr uint32 kPopUpChoice = 'cyCH';

private:
  // The label at `index`, or an empty enabled one for a bad index.
  const qv_cycle_entry& Entry(int32 index) const;
  void Measure(qv_cycle_entry* entry);
  // Steps to the next enabled label; with no enabled label it stays.
  void Step();
  void SetPressed(bool pressed);
  void OpenPopUp();
  void ClosePopUp();
  QVPoint<int32> DummySize();

  QVList<qv_cycle_entry*> fLabels;
  int32 fCurrent = 0;
  QVRaster* fIcon = nullptr;
  QVPoint<int32> fIconSize;
  QVRaster* fDisabledIcon = nullptr;
  QVPoint<int32> fDisabledIconSize;
  bool fArmed = false;
  bool fPopUpPress = false;
  std::shared_ptr<tessaline_detail::CyclePopUpLink> fPopUp;
};

#endif
