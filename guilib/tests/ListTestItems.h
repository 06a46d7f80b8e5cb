// Helpers of the list tests: named rows, a compare function by name, and
// reading a chain or a list view back as names.
#ifndef TESSALINE_TESTS_LIST_TEST_ITEMS_H
#define TESSALINE_TESTS_LIST_TEST_ITEMS_H

#include <cstring>
#include <string>
#include <vector>

#include "QVListItem.h"
#include "QVListView.h"
#include "QVStringItem.h"

// A row with a name; `key` is what the test compare function orders by.
class NamedItem : public QVStringItem {
public:
  explicit NamedItem(const std::string& name, const std::string& key = "")
      : QVStringItem(name.c_str()), fKey(key.empty() ? name.substr(0, 1) : key)
  {
  }
  const std::string& Key() const { return fKey; }

private:
  std::string fKey;
};

// Orders by key, ascending when flag is true, descending when false.
inline int32 CompareByKey(const QVListItem* a, const QVListItem* b, bool flag)
{
  int32 order = static_cast<const NamedItem*>(a)->Key().compare(static_cast<const NamedItem*>(b)->Key());
  order = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return flag ? order : -order;
}

inline std::string NameOf(const QVListItem* item)
{
  if (item == nullptr) return "(none)";
  const char* text = static_cast<const QVStringItem*>(item)->String();
  return text != nullptr ? text : "";
}

// The names of a chain from `first` along its next links.
inline std::vector<std::string> ChainNames(const QVListItem* first)
{
  std::vector<std::string> names;
  for (const QVListItem* item = first; item != nullptr; item = item->NextItem())
    names.push_back(NameOf(item));
  return names;
}

// The names of the visible rows of a list view, in order.
inline std::vector<std::string> RowNames(QVListView& view)
{
  std::vector<std::string> names;
  for (int32 i = 0; i < view.CountItems(); i++) names.push_back(NameOf(view.ItemAt(i)));
  return names;
}

inline std::vector<std::string> Names(std::initializer_list<const char*> list)
{
  return std::vector<std::string>(list.begin(), list.end());
}

#endif
