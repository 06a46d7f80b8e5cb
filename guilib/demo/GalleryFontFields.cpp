// The gallery's font fields: a body font and a title font, each with a
// caption, in a titled group.
#include "GalleryFontFields.h"

#include "Font.h"
#include "QVLabel.h"
#include "QVPopFont.h"
#include "QVStatusText.h"
#include "QVTitleGroup.h"

QVControl* MakeFontFields(QVPopFont* fields[2])
{
  auto* group = new QVTitleGroup("Fonts", 0);
  group->SetLabel("Fonts", false);
  group->SetColumns(2);
  group->SetOrientation(1);
  group->SetSpace(4);
  const char* captions[2] = {"Text font", "Title font"};
  BFont title(be_bold_font);
  title.SetSize(18.0f);
  for (int32 i = 0; i < 2; i++) {
    auto* caption = new QVLabel(nullptr, 0);
    caption->SetLabel(captions[i], false);
    group->AddChild(caption, nullptr);
    auto* field = new QVPopFont(nullptr, 0);
    // Wide enough for a family, a style and a size.
    field->TextGadget()->SetUserMinSize(QVPoint<int32>(200, 0));
    if (i == 1) field->SetValue(&title, false);
    group->AddChild(field, nullptr);
    if (fields != nullptr) fields[i] = field;
  }
  return group;
}
