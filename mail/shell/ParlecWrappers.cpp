/*
 * Wraps the toolkit's controls so that one constructor call sets the label, command, target and
 * state. Several setters first compare the new value with the current one and return when nothing
 * changes, which spares a redraw when callers refresh a window repeatedly. Tool bar pictures are
 * cut from packed strips, handed over through a temporary raster and copied by the button. A null
 * target leaves the toolkit's own target in place.
 */
#include "ParlecWrappers.h"

#include <cstring>

#include "Messenger.h"
#include "ParlecBitmap.h"
#include "QVRaster.h"

namespace {
// The toolkit's left alignment: at the left of the space, centred vertically.
constexpr int32 kLeftAlignment = 1;

// Sets the enabled state only when it differs, redrawing then.
template <class Gadget>
void EnableOnChange(Gadget* gadget, bool on) {
  // The flag asks for the redraw, so a call that repeats the current state costs none.
  if (on != gadget->IsEnabled()) gadget->SetEnabled(on, true);
}

// Null counts as the empty text: SameText(nullptr, "") is true, so setting null on an empty
// control does nothing.
bool SameText(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// The cell rectangle of `strip` as a raster (which owns its bitmap), for
// SetBitmap to copy.
QVRaster* StripRaster(QVRect<int32> cell, long strip) {
  // The caller deletes the raster, and the bitmap goes with it. Deleting the bitmap separately
  // would free it twice.
  return new QVRaster(new ParlecBitmap(BRect(float(cell.left), float(cell.top), float(cell.right),
                                             float(cell.bottom)),
                                       strip, B_RGBA32, false),
                      nullptr);
}
}  // namespace

// --- Tool bar button ----------------------------------------------------------

ParlecQVToolBarIcon::ParlecQVToolBarIcon(const char* label, QVRect<int32> cell, long strip,
                                         uint32 command, BHandler* target, bool on,
                                         bool navigable, qv_toolbaricon_mode mode)
    : QVToolBarIcon(nullptr, 0) {
  QVRaster* raster = StripRaster(cell, strip);
  SetBitmap(raster);
  // SetBitmap has made its own copy, so the temporary raster can go at once.
  delete raster;
  Setup(label, command, target, on, navigable, mode);
}

ParlecQVToolBarIcon::ParlecQVToolBarIcon(const char* label, QVRect<int32> cell, long strip,
                                         long disabled_strip, uint32 command, BHandler* target,
                                         bool on, bool navigable, qv_toolbaricon_mode mode)
    : QVToolBarIcon(nullptr, 0) {
  QVRaster* raster = StripRaster(cell, strip);
  SetBitmap(raster);
  delete raster;
  // The same cell is cut from the second strip, so both strips must have the same layout.
  raster = StripRaster(cell, disabled_strip);
  SetDisabledBitmap(raster);
  delete raster;
  Setup(label, command, target, on, navigable, mode);
}

ParlecQVToolBarIcon::ParlecQVToolBarIcon(const char* label, ParlecBitmap* bitmap, uint32 command,
                                         BHandler* target, bool on, bool navigable,
                                         qv_toolbaricon_mode mode)
    : QVToolBarIcon(nullptr, 0) {
  // Without a bitmap the button is still set up, with its label and command but no picture.
  if (bitmap != nullptr) {
    // The raster takes over a copy; the bitmap stays the caller's.
    QVRaster* raster = new QVRaster(new BBitmap(bitmap), nullptr);
    SetBitmap(raster);
    delete raster;
  }
  Setup(label, command, target, on, navigable, mode);
}

// The common end of the three constructors, run after the pictures are set. The label serves
// twice, as the button's text and as its bubble help.
void ParlecQVToolBarIcon::Setup(const char* label, uint32 command, BHandler* target, bool on,
                                bool navigable, qv_toolbaricon_mode mode) {
  if (target != nullptr) SetTarget(target, nullptr);
  SetMessage(command);
  SetBubbleHelp(label);
  SetLabel(label, true);
  SetNavigable(navigable);
  SetMode(mode);
  active(on);
}

void ParlecQVToolBarIcon::active(bool on) { EnableOnChange(this, on); }

// --- Texts and labels ---------------------------------------------------------

ParlecStatusText::ParlecStatusText() : QVStatusText(nullptr, 0) {}

void ParlecStatusText::SetLabel(const char* text) {
  // A status repeated with the same text stops here, without reaching the toolkit or redrawing.
  if (SameText(text, Label())) return;
  QVStatusText::SetLabel(text, true);
}

ParlecLabel::ParlecLabel(const char* label, long alignment) : QVLabel(nullptr, 0) {
  SetAlignment(int32(alignment));
  SetLabel(label, true);
}

ParlecLabel::ParlecLabel(const char* label, QVPoint<int32> minimum, long alignment)
    : QVLabel(nullptr, 0) {
  SetAlignment(int32(alignment));
  SetLabel(label, true);
  // A floor for the layout, not a fixed size: no maximum is set, unlike in a fixed ParlecSpacer.
  SetUserMinSize(minimum);
}

ParlecLabeledString::ParlecLabeledString(const char* label, const char* text)
    : QVLabeledString(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetLabel(label, true);
  // Named with its class because a virtual call made during construction does not reach a derived
  // class's override; this states which one runs.
  ParlecLabeledString::SetText(text);
}

void ParlecLabeledString::SetText(const char* text) {
  // The text is compared with what the field holds now, including what the user typed, so setting
  // an old value again after an edit does replace it.
  if (SameText(text, Text())) return;
  QVLabeledString::SetText(text);
}

void ParlecLabeledString::SetEnabled(bool on) { EnableOnChange(this, on); }

ParlecString::ParlecString(const char* text, uint32 command_, BHandler* target_)
    : QVString(nullptr, 0), command(0), target(nullptr) {
  // The command and target are stored after the text is in; until then the target is null, and
  // KeyDown would send nothing.
  SetAlignment(kLeftAlignment);
  ParlecString::SetText(text, true);
  command = command_;
  target = target_;
}

void ParlecString::SetText(const char* text, bool redraw) {
  if (SameText(text, Text())) return;
  QVString::SetText(text, redraw);
}

bool ParlecString::KeyDown(const char* bytes, uint32 modifiers, uint32 key) {
  // Byte 10 is the Return key. The command is sent as a message, so the target handles it in its
  // own thread, and the key still goes on to the toolkit's field. Without a target, Return is just
  // another key.
  if (target != nullptr && bytes != nullptr && bytes[0] == 10) BMessenger(target).SendMessage(command);
  return QVString::KeyDown(bytes, modifiers, key);
}

void ParlecString::SetEnabled(bool on) { EnableOnChange(this, on); }

// --- Buttons ------------------------------------------------------------------

ParlecRadioItem::ParlecRadioItem(const char* label, uint32 command, BHandler* target)
    : QVRadioItem(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetLabel(label, true);
  SetMessage(command);
  if (target != nullptr) SetTarget(target, nullptr);
}

ParlecCheckBox::ParlecCheckBox(const char* label, uint32 command, BHandler* target)
    : QVCheckBox(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetLabel(label, true);
  SetMessage(command);
  if (target != nullptr) SetTarget(target, nullptr);
}

void ParlecCheckBox::SetValue(bool on) {
  // Only a real change reaches the toolkit, so setting the box to the value it already has does
  // nothing.
  if (on == Value()) return;
  QVCheckBox::SetValue(on);
}

void ParlecCheckBox::SetEnabled(bool on) { EnableOnChange(this, on); }

ParlecButton::ParlecButton(const char* label, uint32 command, BHandler* target, bool enabled,
                           bool navigable)
    : QVButton(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetLabel(label, true);
  SetMessage(command);
  if (target != nullptr) SetTarget(target, nullptr);
  // Set without comparing first, unlike the SetEnabled of the other controls, so the state is
  // applied whatever the toolkit starts with.
  SetEnabled(enabled, true);
  SetNavigable(navigable);
}

void ParlecButton::Hide(bool hidden) {
  // The argument is the wanted state, not a command: Hide(false) shows a hidden button, and asking
  // for the state it already has does nothing.
  if (hidden == IsHidden()) return;
  QVButton::Hide(hidden);
}

// --- Groups -------------------------------------------------------------------

ParlecSpacer::ParlecSpacer(QVPoint<int32> size, bool fixed) : QVControl(nullptr, 0) {
  // The size is always the minimum. When fixed it is the maximum too, so the layout can neither
  // shrink nor stretch the gap; otherwise no maximum is set here and the spacer may take up spare
  // room.
  SetUserMinSize(size);
  if (fixed) SetUserMaxSize(size);
}

ParlecGroup::ParlecGroup(long orientation) : QVControl(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetOrientation(int32(orientation));
}

ParlecGroup::ParlecGroup(const char* name, long orientation) : QVControl(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  // The name is stored as the control's label; apart from that the group is set up like an unnamed
  // one.
  SetLabel(name, true);
  SetOrientation(int32(orientation));
}

ParlecTitleGroup::ParlecTitleGroup(const char* title, long orientation)
    : QVTitleGroup(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetLabel(title, true);
  // The orientation is passed on unchecked, so it must be a value the toolkit knows, here as in
  // ParlecGroup.
  SetOrientation(int32(orientation));
}
