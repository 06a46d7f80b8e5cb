// The gallery's "Files and text" page: file fields (any file, folders only),
// a platform text view with a text longer than it shows, a menu bar, and a
// button that shows an alert.
#include "GalleryPages.h"
#include "GalleryGadgets.h"

#include <string>

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVAlert.h"
#include "QVBView.h"
#include "QVBTextView.h"
#include "QVButton.h"
#include "QVLabel.h"
#include "QVPopFile.h"
#include "QVTitleGroup.h"

namespace {

// A button that asks its question in an alert when it is pressed.
class AlertButton : public QVButton {
public:
  AlertButton() : QVButton(nullptr, 0) { SetLabel("Show an alert", false); }
  status_t Invoke(BMessage*) override
  {
    auto* alert = new QVAlert("This alert was opened by a toolkit button. Close it with one of "
                              "its buttons, a number key or Escape.",
                              "Cancel", "OK", nullptr, nullptr, nullptr);
    alert->Go();
    return B_OK;
  }
};

QVTitleGroup* Titled(const char* title, int32 orientation)
{
  auto* group = new QVTitleGroup(title, 0);
  group->SetLabel(title, false);
  group->SetOrientation(orientation);
  group->SetSpace(6);
  return group;
}

QVControl* LabelledField(const char* text, uint32 flavors)
{
  auto* row = new QVControl(nullptr, 0);
  row->SetSpace(6);
  auto* label = new QVLabel(text, 0);
  label->SetLabel(text, false);
  row->AddChild(label, nullptr);
  auto* field = new QVPopFile(nullptr, 0);
  field->SetNodeFlavors(flavors);
  row->AddChild(field, nullptr);
  return row;
}

// A text view holding a few paragraphs, more than fit at once, so that its
// scroll bar has somewhere to go.
QVBTextView* LongTextView()
{
  std::string content;
  for (int32 i = 1; i <= 12; i++)
    content += "Paragraph " + std::to_string(i) +
               ": the text view scrolls with the toolkit's scroll bar beside it. Type, "
               "select and scroll: the bar follows.\n";
  return MakeGalleryTextView("long text", content.c_str());
}

}  // namespace

QVControl* MakeFilesAndTextPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  QVTitleGroup* files = Titled("File fields", 1);
  files->AddChild(LabelledField("A file:", 0), nullptr);
  files->AddChild(LabelledField("A folder:", 4), nullptr);
  page->AddChild(files, nullptr);
  QVTitleGroup* texts = Titled("Text view", 1);
  texts->AddChild(LongTextView(), nullptr);
  page->AddChild(texts, nullptr);
  QVTitleGroup* menus = Titled("Menu bar", 1);
  auto* bar = new QVMenuBar(nullptr, 0);
  for (const char* title : {"File", "Edit"}) {
    auto* menu = new BMenu(title);
    for (const char* item : {"First item", "Second item", "Third item"})
      menu->AddItem(new BMenuItem(item, nullptr));
    bar->MenuBar()->AddItem(menu);
  }
  menus->AddChild(bar, nullptr);
  page->AddChild(menus, nullptr);
  QVTitleGroup* alerts = Titled("Alerts", 0);
  alerts->AddChild(new AlertButton(), nullptr);
  page->AddChild(alerts, nullptr);
  return page;
}
