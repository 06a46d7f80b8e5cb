// Menus as data: ownership, order, separators and marks.
#include <gtest/gtest.h>

#include "Menu.h"
#include "MenuItem.h"
#include "MenuPrivate.h"
#include "Message.h"

namespace {

// The shortcut column names keys that type no sign rather than drawing their
// code as a box; letters show in capitals.
TEST(MenuTest, ShortcutTexts)
{
  // Modifiers hold only what is added to the command key, which shows as Ctrl even when they are
  // 0; B_CONTROL_KEY therefore shows as Alt.
  const struct {
    char key;
    uint32 modifiers;
    const char* text;
  } cases[] = {{'n', 0, "Ctrl+N"},
               {B_UP_ARROW, 0, "Ctrl+Up"},
               {B_DOWN_ARROW, B_SHIFT_KEY, "Ctrl+Shift+Down"},
               {B_LEFT_ARROW, B_CONTROL_KEY, "Ctrl+Alt+Left"},
               {B_RIGHT_ARROW, 0, "Ctrl+Right"},
               {B_HOME, 0, "Ctrl+Home"},
               {B_PAGE_DOWN, 0, "Ctrl+Page Down"},
               {B_DELETE, 0, "Ctrl+Delete"},
               {B_ENTER, B_OPTION_KEY, "Ctrl+Opt+Enter"},
               {'+', 0, "Ctrl++"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.text, interface_private::MenuShortcutText(c.key, c.modifiers)) << c.text;
}

TEST(MenuTest, ItemsInOrder)
{
  BMenu menu("File");
  EXPECT_TRUE(menu.AddItem(new BMenuItem("Open", new BMessage('open'), 'O')));
  EXPECT_TRUE(menu.AddSeparatorItem());
  // Index 0 puts New ahead of the two items already there, so the order becomes New, Open,
  // separator, and Open is at 1 from here on.
  EXPECT_TRUE(menu.AddItem(new BMenuItem("New", new BMessage('new ')), 0));
  ASSERT_EQ(3, menu.CountItems());
  EXPECT_STREQ("New", menu.ItemAt(0)->Label());
  EXPECT_EQ(nullptr, menu.ItemAt(3));
  EXPECT_EQ(nullptr, menu.ItemAt(-1));
  EXPECT_EQ(menu.ItemAt(1), menu.FindItem("Open"));
  // The cast picks the lookup by message code instead of the one by label.
  EXPECT_EQ(menu.ItemAt(1), menu.FindItem((uint32)'open'));
  EXPECT_EQ(&menu, menu.ItemAt(1)->Menu());
  EXPECT_EQ('O', menu.ItemAt(1)->Shortcut());
  EXPECT_FALSE(menu.ItemAt(2)->IsEnabled());
  EXPECT_EQ(nullptr, menu.ItemAt(2)->Message());

  // A removed item belongs to the caller again and no longer points to the menu.
  BMenuItem* removed = menu.RemoveItem(1);
  EXPECT_EQ(nullptr, removed->Menu());
  EXPECT_EQ(2, menu.CountItems());
  // Two items are left, so index 5 is past the end and the add is refused; the item stays with the
  // test, which has to delete it.
  EXPECT_FALSE(menu.AddItem(removed, 5));
  delete removed;
}

TEST(MenuTest, Marks)
{
  BMenu menu("Charset");
  for (const char* label : {"a", "b", "c"})
    menu.AddItem(new BMenuItem(label, nullptr));
  EXPECT_EQ(nullptr, menu.FindMarked());
  menu.ItemAt(2)->SetMarked(true);
  // Outside radio mode marks are independent: 1 and 2 are now both marked, and FindMarked answers
  // with the lower index.
  menu.ItemAt(1)->SetMarked(true);
  EXPECT_EQ(menu.ItemAt(1), menu.FindMarked());
  EXPECT_TRUE(menu.ItemAt(2)->IsMarked());
  menu.SetRadioMode(true);
  // In radio mode, marking one item clears every other mark, including both set before the mode
  // was switched on.
  menu.ItemAt(0)->SetMarked(true);
  EXPECT_FALSE(menu.ItemAt(1)->IsMarked());
  EXPECT_FALSE(menu.ItemAt(2)->IsMarked());
}

}  // namespace
