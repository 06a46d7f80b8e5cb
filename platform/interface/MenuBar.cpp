// Menu bars: a row of items whose menus open below them.
#include "MenuBar.h"

#include <cmath>

#include "ListMenuLook.h"
#include "MenuPrivate.h"
#include "Message.h"
#include "Window.h"

using namespace interface_private;

// The bar handles two kinds of items. A press on one with a menu starts a menu session, and until
// it ends further presses and pointer moves switch or close the open menu. A press on a plain item
// is kept in fPressedPlain, and a release over the same item invokes it. The session reports back
// by messages, which clear the highlight or step along the bar.
BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit),
      fResizeToFit(resizeToFit),
      fPressedPlain(-1) {
  if (resizeToFit) {
    float height;
    GetPreferredSize(nullptr, &height);
    // Only the height is fitted; the width stays as given.
    ResizeTo(frame.Width(), height);
  }
}

BMenuBar::~BMenuBar() = default;

void BMenuBar::AttachedToWindow() {
  BMenu::AttachedToWindow();
  if (fResizeToFit) {
    float height;
    GetPreferredSize(nullptr, &height);
    ResizeTo(Frame().Width(), height);
  }
}

void BMenuBar::Draw(BRect updateRect) {
  BRect bounds = Bounds();
  BMenu::Draw(updateRect);
  SetHighColor(kBevelLight);
  StrokeLine(bounds.LeftTop(), bounds.RightTop());
  SetHighColor(kBevelShadow);
  StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
}

void BMenuBar::MouseDown(BPoint where) {
  BMenuItem* item = _ItemAt(where);
  bool running = BarSessionRunning(this);
  if (item == nullptr) {
    if (running) EndMenuSession(nullptr);
    return;
  }
  int32 index = IndexOf(item);
  if (running) {
    // A click on the open item closes its menu; on another, switches.
    if (index == _Selected())
      EndMenuSession(nullptr);
    else
      SwitchBarMenu(this, index);
    return;
  }
  if (!item->IsEnabled()) return;
  _Select(index);
  if (item->Submenu() == nullptr) {
    fPressedPlain = index;
    return;
  }
  // The window brings its menus up to date before one opens.
  if (BWindow* window = Window()) {
    window->MenusBeginning();
    // MenusBeginning may change the bar's items, so the item is looked up again by its index
    // instead of using the old pointer.
    item = ItemAt(index);
    if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled()) {
      _Select(-1);
      return;
    }
  }
  MenuTrackOptions options;
  options.bar = this;
  options.notify = BMessenger(this);
  options.owner = BMessenger(Window());
  StartMenuSession(item->Submenu(), ConvertToScreen(item->Frame().LeftBottom() + BPoint(0, 1)),
                   options);
}

void BMenuBar::MouseUp(BPoint where) {
  if (fPressedPlain < 0) return;
  BMenuItem* item = _ItemAt(where);
  int32 pressed = fPressedPlain;
  // The press is forgotten and the highlight cleared before the item is invoked, wherever the
  // release happened.
  fPressedPlain = -1;
  _Select(-1);
  if (item != nullptr && IndexOf(item) == pressed) {
    // An item without a valid target gets the window, and keeps it for later invocations.
    if (!item->Messenger().IsValid()) item->SetTarget(Window());
    item->Invoke();
  }
}

void BMenuBar::MouseMoved(BPoint where, uint32, const BMessage*) {
  if (!BarSessionRunning(this)) return;
  BMenuItem* item = _ItemAt(where);
  if (item != nullptr && IndexOf(item) != _Selected()) SwitchBarMenu(this, IndexOf(item));
}

// Goes past BMenu::KeyDown, which would hand the key to the menu session.
void BMenuBar::KeyDown(const char* bytes, int32 numBytes) { BView::KeyDown(bytes, numBytes); }

void BMenuBar::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMenuSessionEnded:
      // If a session of this bar is running when the message is handled, the highlight belongs to
      // it and stays.
      if (!BarSessionRunning(this)) {
        _Select(-1);
        if (BWindow* window = Window()) window->MenusEnded();
      }
      break;
    case kMenuBarOpen: {
      int32 step = 0;
      const int32 count = CountItems();
      if (message->FindInt32("step", &step) == B_OK && count > 0)
        SwitchBarMenu(this, ((_Selected() + step) % count + count) % count);
      break;
    }
    default: BMenu::MessageReceived(message); break;
  }
}
