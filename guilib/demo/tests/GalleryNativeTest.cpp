// The gallery's "Native" page: a click into its platform text control
// gives that control the keys, past the toolkit's own key handling.
#include <gtest/gtest.h>

#include <cstring>

#include "EventInjector.h"
#include "GalleryContent.h"
#include "QVTabGroup.h"
#include "TextControl.h"
#include "TextView.h"
#include "WindowFixture.h"

namespace {

// Drives a platform view inside the full gallery window with injected input: the page is picked
// before the window opens, the view is then found by name, clicked and typed into, and its focus
// and text are read back.
class GalleryNativeTest : public WindowFixture {
protected:
  GalleryNativeTest() : WindowFixture("gallery-native", "gallery catcher") {}
};

TEST_F(GalleryNativeTest, TypingReachesTheTextControl)
{
  GalleryParts parts;
  QVControl* root = MakeGalleryContent(&parts);
  for (int32 i = 0; i < parts.tabs->CountChilds(); i++)
    if (std::strcmp(parts.tabs->ChildAt(i)->Label(), "Native") == 0) parts.tabs->Select(i);
  OpenWindow(QVRect<int32>(0, 0, 679, 639), "gallery", root);
  BPoint where;
  BTextControl* control = nullptr;
  InWindow([&] {
    control = dynamic_cast<BTextControl*>(fWindow->FindView("native text control"));
    ASSERT_NE(nullptr, control);
    BView* field = control->TextView();
    BRect r = field->Bounds();
    where = BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Each step adds one view's offset, ending in window coordinates: (50, 8) in a field at (10,
    // 5) of a parent at (20, 30) becomes (60, 13), then (80, 43).
    for (BView* v = field; v != nullptr; v = v->Parent()) where = v->ConvertToParent(where);
  });
  // A failed ASSERT in the lambda returns only from the lambda, so the test itself must stop here
  // before control is used.
  ASSERT_NE(nullptr, control);
  EventInjector input(fWindow);
  ASSERT_EQ(B_OK, input.Click(where));
  ASSERT_EQ(B_OK, input.Type("hello"));
  ASSERT_TRUE(input.Sync());
  InWindow([&] {
    EXPECT_TRUE(control->TextView()->IsFocus());
    EXPECT_STREQ("hello", control->Text());
  });
}

}  // namespace
