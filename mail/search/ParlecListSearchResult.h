// The search result list: a message list with a Folder column, its own
// column layout under the "Search:" preferences, and one entry for every
// change (mise_a_jour: -1 gone, 0 changed, 1 new). Hits are inserted in the
// order of the sort column (by date under their parent in a threaded list,
// appended while no column sorts) and never listed twice. The busy picture
// turns while a search runs and stops it when clicked.
#ifndef PARLEC_LIST_SEARCH_RESULT_H
#define PARLEC_LIST_SEARCH_RESULT_H

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Entry.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "QVControl.h"

class ParlecBitmap;
struct ParlecSearchToken;

class ParlecStringItemSearchResult : public ParlecMultiListItem {
public:
  explicit ParlecStringItemSearchResult(entry_ref* message);
  ~ParlecStringItemSearchResult() override;

  // Refreshes the row from its message file and its folder text.
  void mise_a_jour();
  void update(const char* folder);
  void MouseHold(QVPoint<int32>, uint32) override {}
  void DrawItem(QVControl* ctl, QVRect<int32> rect, QVPoint<int32> where, QVListColumn* column,
                int32 flags) override;

  // The row's rank among rows of equal sort key in the list's order index.
  uint64 order = 0;
};

class ParlecListSearchResult : public ParlecMultiList {
public:
  ParlecListSearchResult();
  ~ParlecListSearchResult() override;

  void mise_a_jour(entry_ref* message, int32 etat);
  void ajouter_trier(entry_ref* message);
  void ajouter_trier(entry_ref* message, uint32 column);
  void ajouter_trier_dessous_date(entry_ref* message, ParlecStringItemSearchResult* parent);

  // The row of a message, or null (through an index, not a scan).
  ParlecStringItemSearchResult* Find(const entry_ref& ref);
  // Empties the list and its index.
  void Clear();

  // Keeps the index in step with rows removed by the list's own commands.
  QVListItem* RemoveItem(int32 index, bool redraw) override;
  bool RemoveItem(QVListItem* row, bool redraw) override;
  QVListItem* MakeEmpty(bool redraw) override;
  using ParlecMultiList::RemoveItem;

private:
  // The order of the top-level rows by one comparator, kept beside the
  // list so that a hit finds its place in log n comparisons; rows of equal
  // key keep the order they came in.
  struct OrderLess {
    qv_list_compare compare = nullptr;
    bool flag = true;
    bool operator()(const ParlecStringItemSearchResult* a,
                    const ParlecStringItemSearchResult* b) const;
  };
  // Links a new row at the top level in the order of `compare`; false
  // when the list refuses it.
  bool AddInOrder(ParlecStringItemSearchResult* row, qv_list_compare compare, bool flag);
  // Makes the order index follow `compare` and `flag`, rebuilt from the
  // top-level rows when it does not already.
  void OrderBy(qv_list_compare compare, bool flag);
  void ForgetOrder();
  // Reads a listed row's message again.
  void Refresh(ParlecStringItemSearchResult* row);

  // The sort column's id and order; false while no column sorts.
  bool SortColumn(uint32* id, bool* descending);
  ParlecStringItemSearchResult* NewRow(entry_ref* message);
  void Forget(QVListItem* row);

  std::map<std::string, ParlecStringItemSearchResult*> fRows;
  std::map<std::string, ParlecStringItemSearchResult*> fByMessageId;
  std::set<ParlecStringItemSearchResult*, OrderLess> fOrder;
  bool fOrderValid = false;
  uint64 fNextOrder = 0;
};

// The busy picture: four 32 x 32 frames turned by a thread of its own; a
// click stops the search that feeds the window (through the token the
// window hands it) and posts 'fini' to the window.
class ParlecSearchResultViewAnim : public QVControl {
public:
  ParlecSearchResultViewAnim();
  ~ParlecSearchResultViewAnim() override;

  void Start();
  void Stop();
  void Draw(QVRect<int32> rect) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  QVPoint<int32> MinSize() override { return QVPoint<int32>(32, 32); }
  QVPoint<int32> MaxSize() override { return QVPoint<int32>(32, 32); }

  void UpdateBitmap();
  static int32 UpdateCaller(void* self);

  // The search this picture stops; none once it has ended.
  std::shared_ptr<ParlecSearchToken> token;
  std::atomic<bool> running{false};
  thread_id updater = 0;
  std::atomic<int32> offset{0};
  ParlecBitmap* picture = nullptr;
};

// The file key of a message reference.
std::string search_ref_key(const entry_ref& ref);

#endif
