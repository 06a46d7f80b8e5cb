// The gallery's "Native" page: platform views hosted by the toolkit's
// wrappers, a menu bar with menus.
#include "GalleryPages.h"

#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "QVBView.h"

namespace {

BMenu* MakeMenu(const char* title, const char* const* items, int32 count)
{
  auto* menu = new BMenu(title);
  for (int32 i = 0; i < count; i++) menu->AddItem(new BMenuItem(items[i], new BMessage('gMnu')));
  return menu;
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
  // The rest of the page stays free below the menu bar.
  page->AddChild(new QVControl(nullptr, 0), nullptr);
  return page;
}
