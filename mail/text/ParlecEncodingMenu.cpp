// The encoding menu offered by the viewer, the composer, the main window and
// the search window: one item per charset, separators between groups.
#include "ParlecCharsets.h"

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"

uint32 parlec_encoding_menu_code(int32 position);

void init_encoding_menu(BMenu* menu, uint32 what)
{
  if (menu == nullptr)
    return;
  for (int32 position = 0; position < kEncodingMenuCount; position++) {
    uint32 code = parlec_encoding_menu_code(position);
    if (code == 0) {
      menu->AddSeparatorItem();
      continue;
    }
    BMessage* message = new BMessage(what);
    message->AddInt32("index", position);
    menu->AddItem(new BMenuItem(text_charset(code), message));
  }
}

void mark_menu(BMenu* menu, uint32 code)
{
  if (menu == nullptr)
    return;
  int32 position = text_charset_v(code);
  if (position < menu->CountItems()) {
    BMenuItem* item = menu->ItemAt(position);
    if (item)
      item->SetMarked(true);
  }
}
