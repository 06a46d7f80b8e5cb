/*
 * Adds mailbox choices to the platform's file panel by rearranging the views of its window. The
 * constructor only passes its arguments on, so init must be called before the pop-ups exist. It
 * locks the window, shrinks the file list, moves the bars up and places the menus in the space
 * gained. When init gives up early the menu pointers stay null, which Marked accepts and answers
 * with -1.
 */
#include "ParlecMailFilePanel.h"

#include <cstdio>
#include <cstring>

#include "MenuField.h"
#include "MenuItem.h"
#include "ParlecAccounts.h"
#include "PopUpMenu.h"
#include "QVLocale.h"
#include "ScrollBar.h"
#include "View.h"
#include "Window.h"

ParlecMailFilePanel::ParlecMailFilePanel(file_panel_mode mode, BMessenger* target, entry_ref* directory,
                                         uint32 flavors, bool multiple, BMessage* message, BRefFilter* filter,
                                         bool modal, bool hide_when_done)
    : BFilePanel(mode, target, directory, flavors, multiple, message, filter, modal, hide_when_done)
{
}

ParlecMailFilePanel::~ParlecMailFilePanel() = default;

// The menus are in radio mode, which keeps at most one entry marked, so the first marked entry
// found is the choice.
int32 ParlecMailFilePanel::Marked(BPopUpMenu* menu)
{
  if (menu == nullptr)
    return -1;
  for (int32 i = 0; i < menu->CountItems(); i++) {
    if (menu->ItemAt(i)->IsMarked())
      return i;
  }
  return -1;
}

namespace {

// The field follows the left and bottom edges, so it stays below the list when the user resizes
// the window. Once added, it belongs to the parent view.
BMenuField* Field(BView* parent, BRect frame, const char* name, const char* label, BPopUpMenu* menu, float divider)
{
  auto* field = new BMenuField(frame, name, label, menu, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
  field->SetDivider(divider);
  parent->AddChild(field);
  return field;
}

}  // namespace

void ParlecMailFilePanel::init(bool export_panel)
{
  // Every return after the lock succeeds must unlock the window, or its thread stays blocked.
  BWindow* window = Window();
  if (window == nullptr || !window->Lock())
    return;
  BView* top = window->ChildAt(0);
  if (top == nullptr) {
    window->Unlock();
    return;
  }
  window->ResizeTo(350, 350);
  // The panel's own views are found by name. The list and the horizontal bar are required; the
  // vertical bar and the count view are adjusted only if present.
  BView* list = window->FindView("PoseView");
  BView* vertical = window->FindView("VScrollBar");
  BView* count = window->FindView("CountVw");
  BView* horizontal = nullptr;
  // The horizontal bar is taken to be the first child whose name is empty; the name "HScrollBar"
  // is tried only when there is no such child.
  for (int32 i = 0; i < top->CountChildren() && horizontal == nullptr; i++) {
    BView* child = top->ChildAt(i);
    if (child->Name() != nullptr && child->Name()[0] == 0)
      horizontal = child;
  }
  if (horizontal == nullptr)
    horizontal = window->FindView("HScrollBar");
  if (list == nullptr) {
    window->Unlock();
    return;
  }
  if (horizontal == nullptr) {
    window->Unlock();
    return;
  }
  // Room for the pop-ups below the list: 40 pixels.
  list->ResizeBy(0, -40);
  if (vertical != nullptr)
    vertical->ResizeBy(0, -40);
  horizontal->MoveBy(0, -40);
  if (count != nullptr)
    count->MoveBy(0, -40);
  BRect frame = list->Frame();
  float left = frame.left;
  // Measured after the bar has moved up, so the fields land in the freed strip: with a bottom of
  // 260, Format spans 270 to 290 and Account 300 to 320.
  float bottom = horizontal->Frame().bottom;

  menu_format = new BPopUpMenu("Format");
  menu_format->SetRadioMode(true);
  const char* formats[] = {"Qualcomm Eudora for MacOS", "Qualcomm Eudora for Win95/98/NT", "Netscape Navigator",
                           "Netscape Communicator",     "Microsoft Mail & News",           "Microsoft Outlook Express",
                           "Unix mbox",                 "Pegasus Mail"};
  // Text ids run from 42 to 49 in step with the array, so the two must keep the same order. Entry
  // 4 is disabled rather than left out, which keeps the indexes that Marked returns for later
  // entries unchanged.
  for (int32 i = 0; i < 8; i++) {
    auto* item = new BMenuItem(qv_locale_string(uint32(42 + i), formats[i]), nullptr);
    if (i == 4)
      item->SetEnabled(false);
    menu_format->AddItem(item);
  }
  menu_format->ItemAt(0)->SetMarked(true);
  Field(top, BRect(left, bottom + 10, left + 250, bottom + 30), "format", "Format", menu_format, 50);

  if (export_panel) {
    const char* title = qv_locale_string(41, "Plateforme");
    menu_plateforme = new BPopUpMenu(title);
    menu_plateforme->SetRadioMode(true);
    for (const char* name : {"Be", "Macintosh", "DOS"})
      menu_plateforme->AddItem(new BMenuItem(name, nullptr));
    menu_plateforme->ItemAt(0)->SetMarked(true);
    Field(top, BRect(left + 190, bottom + 10, left + 350, bottom + 30), "plateforme", title, menu_plateforme, 60);
  } else {
    const char* title = qv_locale_string(50, "Account");
    menu_account = new BPopUpMenu(title);
    menu_account->SetRadioMode(true);
    String preferred;
    get_default_mail_account(&preferred);
    for (int32 i = 0; i < count_mail_account(); i++) {
      String name;
      // Accounts whose name cannot be read get no entry, so menu and account indexes can differ:
      // if account 1 of 0 to 2 is skipped, account 2 becomes entry 1.
      if (!get_account_name(i, &name))
        continue;
      auto* item = new BMenuItem(name.Text(), nullptr);
      menu_account->AddItem(item);
      // If no name matches the default account, this loop marks nothing.
      if (preferred.Length() > 0 && name == preferred)
        item->SetMarked(true);
    }
    Field(top, BRect(left, bottom + 40, left + 180, bottom + 60), "account", title, menu_account, 50);
  }
  window->Unlock();
}
