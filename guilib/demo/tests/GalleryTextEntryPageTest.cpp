// The gallery's "Text" page: each entry is the kind its label names, and
// the two entries bound to one value show what is typed into either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GalleryPages.h"
#include "QVControl.h"
#include "QVString.h"
#include "QVValueString.h"
#include "QVWindow.h"
#include "WindowFixture.h"

namespace {

class GalleryTextEntryPageTest : public WindowFixture {
protected:
  GalleryTextEntryPageTest() : WindowFixture("gallery-text", "gallery text catcher") {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    fPage = MakeTextEntryPage();
    ASSERT_NE(nullptr, fPage);
    Collect(fPage);
    OpenWindow(QVRect<int32>(100, 100, 499, 399), "text page", fPage);
  }

  void Collect(QVControl* gadget)
  {
    if (auto* entry = dynamic_cast<QVString*>(gadget)) fEntries.push_back(entry);
    for (int32 i = 0; i < gadget->CountChilds(); i++) Collect(gadget->ChildAt(i));
  }

  QVControl* fPage = nullptr;
  std::vector<QVString*> fEntries;
};

TEST_F(GalleryTextEntryPageTest, EntriesAreOfTheirKinds)
{
  ASSERT_EQ(10u, fEntries.size());
  InWindow([&] {
    EXPECT_STREQ("", fEntries[0]->Text());
    EXPECT_STREQ("00:00:00", fEntries[2]->FixString());
    EXPECT_STREQ("0123456789", fEntries[3]->AllowedChars());
    EXPECT_TRUE(fEntries[4]->PasswordMode());
    EXPECT_FALSE(fEntries[5]->Editable());
    EXPECT_NE(nullptr, dynamic_cast<QVValueString*>(fEntries[6]));
    EXPECT_STREQ("0", fEntries[6]->Text());
    // The long text is wider than its entry.
    EXPECT_GT(fEntries[7]->PrefixWidth(1000),
              float(fEntries[7]->TextArea().right - fEntries[7]->TextArea().left));
  });
}

TEST_F(GalleryTextEntryPageTest, SharedEntriesShowOneValue)
{
  ASSERT_EQ(10u, fEntries.size());
  InWindow([&] { fEntries[8]->SetText("typed once", true); });
  InWindow([&] { EXPECT_STREQ("typed once", fEntries[9]->Text()); });
}

}  // namespace
