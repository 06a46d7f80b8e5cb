// ParlecMenuToolBarIcon: the composer's "Color" tool bar button. A click
// opens a pop-up of eight named colours and "Other…"; the chosen item posts
// the button's command with the colour ("color:red", "color:green",
// "color:blue", and "color:other" for "Other…") to the button's target.
#ifndef PARLEC_MENU_TOOL_BAR_ICON_H
#define PARLEC_MENU_TOOL_BAR_ICON_H

#include "ParlecWrappers.h"

class BPopUpMenu;
class ParlecPopUpMenu;
class QVContainer;

// Opens `popup` at the pointer over `container` (nothing without one) and
// returns at once; the chosen item later sends its message. The menu opens
// whatever the click's length; the click-to-open area is 16 wide and 10
// high from 4 pixels below the pointer.
void parlec_popup_at_pointer(BPopUpMenu* popup, QVContainer* container);

class ParlecMenuToolBarIcon : public ParlecQVToolBarIcon {
public:
  ParlecMenuToolBarIcon(const char* name, QVRect<int32> frame, long id, long disabled_id,
                        uint32 what, BHandler* target, bool active, bool navigable);
  ParlecMenuToolBarIcon(const char* name, QVRect<int32> frame, long id, uint32 what,
                        BHandler* target, bool active, bool navigable);
  ~ParlecMenuToolBarIcon() override;

  // Opens the pop-up at the pointer without waiting for the choice, then
  // handles the click as a tool bar button does.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  // Fills the pop-up: the colours, a separator and "Other…".
  void init(uint32 what);

  ParlecPopUpMenu* popup = nullptr;
};

#endif
