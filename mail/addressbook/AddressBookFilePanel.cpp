/*
 * Adds the format and line-end pop-ups to the platform's file panel and reads the user's choice
 * back from them. The constructor leaves both menus null; init builds them inside the panel's
 * window, placing them by the frames of views it looks up by name. The menu items carry no
 * message, so nothing is sent when one is chosen: the owner asks format() and plateforme() while
 * the panel still exists. The answer is the position of the marked item, which makes the order of
 * the two tables part of the contract with the code that uses the numbers.
 */
#include "AddressBookFilePanel.h"

#include <cstdio>

#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "QVLocale.h"
#include "View.h"
#include "Window.h"

namespace {

struct FormatName {
  uint32 id;
  const char* text;
};

// In the order of the format numbers.
const FormatName kFormats[11] = {{502, "Claris Emailer 2"},
                                 {503, "Qualcomm Eudora"},
                                 {504, "Netscape Navigator"},
                                 {505, "Netscape Communicator"},
                                 {506, "Microsoft Mail & News"},
                                 {507, "Microsoft Outlook Express for MacOS"},
                                 {508, "Microsoft Outlook Express for Win95/98/NT"},
                                 {509, "Microsoft Outlook (Comma Separated Values)"},
                                 {510, "Microsoft Outlook (Tab Separeted Values)"},
                                 {511, "ASCII (tabulated lines)"},
                                 {512, "VCard"}};

// In the order of the platform numbers: LF, CR, CR LF.
const char* const kPlatforms[3] = {"Be", "Macintosh", "DOS"};

// The horizontal scroll bar row: the last unnamed direct child of the top
// view, else the view "HScrollBar".
BView* ScrollBarRow(BView* top)
{
  // Searches from the end so that the last unnamed child wins. The loop sees direct children only,
  // while the fallback looks through the whole view tree.
  for (int32 i = top->CountChildren() - 1; i >= 0; i--) {
    BView* child = top->ChildAt(i);
    if (child != nullptr && child->Name() != nullptr && child->Name()[0] == 0)
      return child;
  }
  return top->FindView("HScrollBar");
}

// A missing menu and a menu without a mark both give 0, the first choice, so callers always get a
// valid table position.
int32 Marked(const BPopUpMenu* menu)
{
  if (menu == nullptr)
    return 0;
  int32 index = menu->FindMarkedIndex();
  return index < 0 ? 0 : index;
}

}  // namespace

AddressBookFilePanel::AddressBookFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory,
                                           uint32 node_flavors, bool allow_multiple, BMessage* message,
                                           BRefFilter* filter, bool modal, bool hide_when_done)
    : BFilePanel(mode, target, directory, node_flavors, allow_multiple, message, filter, modal, hide_when_done),
      menu_format(nullptr),
      menu_plateforme(nullptr)
{
}

AddressBookFilePanel::~AddressBookFilePanel() = default;

int32 AddressBookFilePanel::format() const { return Marked(menu_format); }

int32 AddressBookFilePanel::plateforme() const { return Marked(menu_plateforme); }

// Meant to be called once, before the panel is shown: a second call would add another set of
// fields. If the window is missing or cannot be locked, the menus stay null and the numbers read
// as 0.
void AddressBookFilePanel::init(bool plateforme)
{
  BWindow* window = Window();
  if (window == nullptr || !window->Lock())
    return;
  window->ResizeTo(400, 350);
  BView* top = window->ChildAt(0);
  if (top == nullptr) {
    window->Unlock();
    return;
  }
  BView* pose = top->FindView("PoseView");
  BView* row = ScrollBarRow(top);

  // With both views the list gives room to the pop-ups below the scroll
  // bar row; without one of them nothing moves and the pop-ups go below
  // what there is.
  float left = 8;
  float bottom = top->Bounds().bottom - 80;
  // The list's frame is copied before the list shrinks, so the 40 units are taken off `below` as
  // well. With a list ending at 250 and a row 14 high, export gives 250 + 14 - 40 = 224 and
  // pop-ups from 234 to 254; import gives 264 and pop-ups from 274 to 294.
  if (pose != nullptr && row != nullptr) {
    BRect list = pose->Frame();
    float below = row->Frame().Height();
    if (plateforme) {
      pose->ResizeBy(0, -40);
      if (BView* bar = top->FindView("VScrollBar"))
        bar->ResizeBy(0, -40);
      row->MoveBy(0, -40);
      if (BView* count = top->FindView("CountVw"))
        count->MoveBy(0, -40);
      below -= 40;
    }
    list.OffsetBy(0, below);
    left = list.left;
    bottom = list.bottom;
  } else if (BView* known = row != nullptr ? row : pose) {
    left = known->Frame().left;
    bottom = known->Frame().bottom;
  }

  // Radio mode keeps one item marked, which is what Marked() relies on.
  menu_format = new BPopUpMenu(qv_locale_string(500, "Format"), true, true, B_ITEMS_IN_COLUMN);
  auto* field = new BMenuField(BRect(left, bottom + 10, left + 180, bottom + 30), "",
                               qv_locale_string(500, "Format"), menu_format, B_FOLLOW_BOTTOM,
                               B_WILL_DRAW | B_NAVIGABLE);
  field->SetDivider(40);
  top->AddChild(field);
  for (const FormatName& name : kFormats)
    menu_format->AddItem(new BMenuItem(qv_locale_string(name.id, name.text), nullptr));
  // The item at position 2 is disabled, not left out, so that the numbers of the formats after it
  // do not shift.
  menu_format->ItemAt(2)->SetEnabled(false);
  menu_format->ItemAt(0)->SetMarked(true);

  // For import this menu stays null and plateforme() answers 0.
  if (plateforme) {
    menu_plateforme = new BPopUpMenu(qv_locale_string(501, "Plateforme"), true, true, B_ITEMS_IN_COLUMN);
    auto* line_ends = new BMenuField(BRect(left + 190, bottom + 10, left + 350, bottom + 30), "",
                                     qv_locale_string(501, "Plateforme"), menu_plateforme, B_FOLLOW_BOTTOM,
                                     B_WILL_DRAW | B_NAVIGABLE);
    line_ends->SetDivider(60);
    top->AddChild(line_ends);
    for (const char* name : kPlatforms)
      menu_plateforme->AddItem(new BMenuItem(name, nullptr));
    menu_plateforme->ItemAt(0)->SetMarked(true);
  }
  window->Unlock();
}
