// The labelled string and the scanner that lines up the label columns of
// neighbouring labelled strings during the first layout pass.
#include "QVLabeledString.h"

#include <algorithm>
#include <cstring>

#include "QVLabel.h"
#include "QVString.h"

namespace {

bool IsType(QVControl* gadget, const char* type)
{
  const char* own = gadget->GadgetType();
  return own != nullptr && std::strcmp(own, type) == 0;
}

// Calls `found` with the scanner of every labelled string under `root`,
// going down only through plain groups: other gadgets (lists, entries,
// labelled strings themselves) keep their insides out of the alignment.
template <class Visit>
void ForEachScanner(QVControl* root, Visit found)
{
  for (int32 i = 0; i < root->CountChilds(); i++) {
    QVControl* child = root->ChildAt(i);
    if (child == nullptr) continue;
    if (IsType(child, "Text")) {
      // Only labelled strings answer "Text"; their first child is the
      // scanner.
      auto* scanner = dynamic_cast<QVLabeledStringScanner*>(child->ChildAt(0));
      if (scanner != nullptr) found(scanner);
    } else if (IsType(child, "Group")) {
      ForEachScanner(child, found);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- scanner

QVLabeledStringScanner::QVLabeledStringScanner() : QVControl(nullptr, 0) {}

QVLabeledStringScanner::~QVLabeledStringScanner() = default;

void QVLabeledStringScanner::RenderPass1(bool refresh)
{
  QVGroup::RenderPass1(refresh);
  if (Parent() == nullptr) return;
  QVBase* root = Parent();
  for (uint32 level = 0; level < fScanDepth; level++) {
    if (root->Parent() == nullptr) break;
    root = root->Parent();
  }
  auto* control = dynamic_cast<QVControl*>(root);
  if (control == nullptr) return;
  fWidth = 0;
  Get(control);
  Set(control);
}

void QVLabeledStringScanner::Get(QVControl* root)
{
  ForEachScanner(root, [this](QVLabeledStringScanner* scanner) {
    fWidth = std::max(fWidth, scanner->CurrentMinSize().x);
  });
}

void QVLabeledStringScanner::Set(QVControl* root)
{
  ForEachScanner(root, [this](QVLabeledStringScanner* scanner) {
    scanner->SetCurrentMinSize(QVPoint<int32>(fWidth, scanner->CurrentMinSize().y));
  });
}

// ---------------------------------------------------------------- labelled string

QVLabeledString::QVLabeledString(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetOrientation(0);
  fLabel = new QVLabel(nullptr, 0);
  fScanner = new QVLabeledStringScanner();
  fScanner->AddChild(fLabel, nullptr);
  fText = new QVString(name, mode);
  AddChild(fScanner, nullptr);
  AddChild(fText, nullptr);
  fLabel->SetAlignment(1);
  fScanner->SetAlignment(1);
  fScanner->SetScanDepth(fScanDepth);
}

// The children go with the gadget tree.
QVLabeledString::~QVLabeledString() = default;

const char* QVLabeledString::GadgetType()
{
  return "Text";
}

void QVLabeledString::SetLabel(const char* text, bool redraw)
{
  fLabel->SetLabel(text, redraw);
}

void QVLabeledString::SetText(const char* text)
{
  fText->SetText(text, true);
}

const char* QVLabeledString::Label() const
{
  return fLabel->Label();
}

const char* QVLabeledString::Text()
{
  return fText->Text();
}

void QVLabeledString::SetDelimiterScanDepth(uint32 depth)
{
  fScanDepth = depth;
  fScanner->SetScanDepth(depth);
}
