// The gallery's "Native" page: platform views hosted by the toolkit's
// wrappers, a menu bar with menus, a text control and a text view in its
// scroll view.
#include "GalleryPages.h"
#include "GalleryGadgets.h"

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "QVBTextView.h"
#include "QVBView.h"
#include "QVView.h"
#include "TextControl.h"

namespace {

BMenu* MakeMenu(const char* title, const char* const* items, int32 count)
{
  auto* menu = new BMenu(title);
  for (int32 i = 0; i < count; i++) menu->AddItem(new BMenuItem(items[i], new BMessage('gMnu')));
  return menu;
}

// A platform text control in a toolkit view hosted by the page: as wide as
// the page, as high as the control wants to be.
QVBView* TextControlRow()
{
  auto* control = new BTextControl(BRect(0, 0, 199, 19), "native text control", "Name:", "",
                                   nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  control->SetDivider(60);
  float width = 0;
  float height = 0;
  control->GetPreferredSize(&width, &height);
  control->ResizeTo(199, height);
  auto* view = new QVView(QVRect<int32>(0, 0, 199, int32(height)), "native text control host", 0);
  view->SetViewColor(216, 216, 216, 255);
  view->AddChild(control);
  auto* host = new QVBView(nullptr, 0);
  // No field frame: the band around the view shows the page behind it.
  host->SetFrameType(QV_FRAME_NONE);
  host->SetBackgroundPen(-2);
  host->SetView(view);
  host->SetUserMinSize(QVPoint<int32>(120, int32(height)));
  host->SetUserMaxSize(QVPoint<int32>(65536, int32(height)));
  return host;
}

}  // namespace

QVControl* MakeNativePage()
{
  auto* page = new QVControl(nullptr, 0);
  page->SetOrientation(1);
  page->SetSpace(6);
  page->SetBorder(QVRect<int32>(6, 6, 6, 6));

  auto* menuBar = new QVMenuBar(nullptr, 0);
  const char* const file[] = {"New", "Open\xE2\x80\xA6", "Save", "Quit"};
  const char* const edit[] = {"Undo", "Cut", "Copy", "Paste"};
  const char* const view[] = {"Zoom in", "Zoom out"};
  menuBar->MenuBar()->AddItem(MakeMenu("File", file, 4));
  menuBar->MenuBar()->AddItem(MakeMenu("Edit", edit, 4));
  menuBar->MenuBar()->AddItem(MakeMenu("View", view, 2));
  page->AddChild(menuBar, nullptr);
  page->AddChild(TextControlRow(), nullptr);
  // The text view takes the rest of the page below the menu bar.
  page->AddChild(MakeGalleryTextView("native text",
                                      "A platform text view, hosted in its scroll view by the "
                                      "toolkit.\nType here: the scroll bar on the right "
                                      "follows the text.\n"),
                 nullptr);
  return page;
}
