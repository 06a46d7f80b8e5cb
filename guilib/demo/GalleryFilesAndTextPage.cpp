// The gallery's "Files and text" page: a button that shows an alert.
#include "GalleryPages.h"

#include "QVAlert.h"
#include "QVButton.h"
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

}  // namespace

QVControl* MakeFilesAndTextPage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));
  auto* alerts = new QVTitleGroup("Alerts", 0);
  alerts->SetLabel("Alerts", false);
  alerts->AddChild(new AlertButton(), nullptr);
  page->AddChild(alerts, nullptr);
  return page;
}
