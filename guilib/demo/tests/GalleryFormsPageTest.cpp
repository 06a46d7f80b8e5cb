// The gallery's "Forms" page: its labelled strings line up their entries
// within each of their two groups, and it holds the spin boxes and the two
// combos with their choices.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "GalleryPages.h"
#include "QVComboListItem.h"
#include "QVComboString.h"
#include "QVLabeledString.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "WindowFixture.h"

namespace {

class GalleryFormsPageTest : public WindowFixture {
protected:
  GalleryFormsPageTest() : WindowFixture("gallery-forms", "gallery forms catcher") {}

  void Collect(QVControl* gadget)
  {
    if (auto* row = dynamic_cast<QVLabeledString*>(gadget)) fRows.push_back(row);
    if (auto* box = dynamic_cast<QVSpinBox*>(gadget)) fBoxes.push_back(box);
    if (auto* combo = dynamic_cast<QVComboString*>(gadget)) fStrings = combo;
    if (auto* combo = dynamic_cast<QVComboListItem*>(gadget)) fItems = combo;
    for (int32 i = 0; i < gadget->CountChilds(); i++) Collect(gadget->ChildAt(i));
  }

  std::vector<QVLabeledString*> fRows;
  std::vector<QVSpinBox*> fBoxes;
  QVComboString* fStrings = nullptr;
  QVComboListItem* fItems = nullptr;
};

TEST_F(GalleryFormsPageTest, AlignsEachGroupAndHoldsSpinBoxesAndCombos)
{
  QVControl* page = MakeFormsPage();
  ASSERT_NE(nullptr, page);
  Collect(page);
  OpenWindow(QVRect<int32>(100, 100, 599, 599), "forms page", page);
  ASSERT_EQ(5u, fRows.size());
  EXPECT_EQ(3u, fBoxes.size());
  ASSERT_NE(nullptr, fStrings);
  ASSERT_NE(nullptr, fItems);
  InWindow([&] {
    // Three rows in the first group, two in the second: one entry column
    // each, the two apart.
    std::set<int32> first;
    std::set<int32> second;
    for (size_t i = 0; i < fRows.size(); i++)
      (i < 3 ? first : second).insert(fRows[i]->TextObject()->Frame().left);
    EXPECT_EQ(1u, first.size());
    EXPECT_EQ(1u, second.size());
    EXPECT_NE(*first.begin(), *second.begin());
    EXPECT_EQ(12, fStrings->ListView()->CountItems());
    EXPECT_EQ(6, fItems->ListView()->CountItems());
    EXPECT_EQ(fItems->ListView()->ItemAt(3), fItems->ListItem());
  });
}

}  // namespace
