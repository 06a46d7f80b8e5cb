// The box: a plain control that only groups its children.
#include "QVBox.h"

QVBox::QVBox(const char* name, uint32 flags) : QVControl(name, flags) {}

QVBox::~QVBox() = default;
