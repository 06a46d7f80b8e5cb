// The empty filler that completes the last run of a grid group.
#include "QVSafetyGroup.h"

QVSafetyGroup::QVSafetyGroup(const char* name, uint32 flags) : QVControl(name, flags) {}

QVSafetyGroup::~QVSafetyGroup() = default;

const char* QVSafetyGroup::GadgetType()
{
  return "Group";
}
