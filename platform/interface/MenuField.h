// BMenuField: a label and, right of the divider, a bevelled box showing the
// field's menu's label (the marked item's when the menu takes its label
// from the marked item). A click on the box, or Space, Enter or the down
// arrow while the field has the focus, opens the menu below it.
#ifndef PLATFORM_MENU_FIELD_H
#define PLATFORM_MENU_FIELD_H

#include <string>

#include "Menu.h"
#include "View.h"

class BMenuItem;

class BMenuField : public BView {
public:
  // The field takes the menu over.
  BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BMenuField() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MakeFocus(bool focus = true) override;
  void MessageReceived(BMessage* message) override;

  BMenu* Menu() const;
  // The item that holds the menu; its label is what the box shows.
  BMenuItem* MenuItem() const;
  void SetLabel(const char* label);
  const char* Label() const;
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;
  // Where the box starts, from the field's left edge.
  void SetDivider(float divider);
  float Divider() const;

  // The box the menu's label is shown in (field coordinates).
  BRect _MenuBox() const;
  // Opens the menu below the box.
  void _OpenMenu();

private:
  // The box takes the marked item's label, when the menu shows it there.
  void _LabelFromMarked();

  std::string fLabel;
  BMenu* fMenu;
  BMenuItem* fMenuItem;
  float fDivider;
  bool fEnabled;
  bool fFixedSize;
};

#endif
