// The mail client's gadget wrappers.
#include "ParlecWidgets.h"

namespace {
// The toolkit's left alignment: at the left of the space, centred vertically.
constexpr int32 kLeftAlignment = 1;
}  // namespace

ParlecCycle::ParlecCycle(uint32 command, BHandler* target) : QVCycle(nullptr, 0) {
  SetAlignment(kLeftAlignment);
  SetMessage(command);
  if (target != nullptr) SetTarget(target, nullptr);
}

void ParlecCycle::SetCurrentSelection(int32 index) {
  if (index < 0 || index >= CountLabels() || index == CurrentSelection()) return;
  QVCycle::SetCurrentSelection(index);
}

bool ParlecCycle::SetCurrentSelection(const char* text) {
  return QVCycle::SetCurrentSelection(text);
}
