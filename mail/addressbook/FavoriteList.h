// The favourite contacts: the nicknames of the contact index's records
// whose favourite flag is set, in the index's order. The mail windows' menus
// "Compose Message to…", "Forward to…" and "Redirect to…" show them; the
// contact index is the list's only writer.
#ifndef PARLEC_FAVORITE_LIST_H
#define PARLEC_FAVORITE_LIST_H

#include <string>
#include <vector>

#include "List.h"
#include "SupportDefs.h"

class BMenu;

class FavoriteList : public BList {
public:
  FavoriteList() : BList(20) {}
  ~FavoriteList() override;

  FavoriteList(const FavoriteList&) = delete;
  FavoriteList& operator=(const FavoriteList&) = delete;

  // Appends a copy of the nickname.
  void ajouter(const char* nickname);
  // Frees every copy and empties the list.
  void MakeEmpty();
  // A copy of the nickname at `index` (empty out of range), so that a
  // caller on another thread keeps nothing the list owns.
  std::string NicknameAt(int32 index) const;
  // Refills `menu` with one item per favourite, in order, each with a new
  // message of code `what`; a null menu is left alone.
  void update_menu(BMenu* menu, uint32 what) const;
};

extern FavoriteList* liste_favorite;

// The number of favourites (0 without the list).
int32 count_favorites();

#endif
