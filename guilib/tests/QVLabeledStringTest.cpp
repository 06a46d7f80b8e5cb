// Labelled strings: the parts they are built of, their text and label, and
// the alignment of label columns among neighbours found a number of levels
// up the gadget tree.
#include <gtest/gtest.h>

#include <string>

#include "OffscreenGadgetFixture.h"
#include "QVLabel.h"
#include "QVLabeledString.h"
#include "QVString.h"

namespace {

class QVLabeledStringTest : public OffscreenGadgetFixture {
protected:
  QVLabeledString* Make(QVControl* parent, const char* label)
  {
    auto* row = new QVLabeledString(nullptr, 0);
    row->SetLabel(label, false);
    parent->AddChild(row, nullptr);
    return row;
  }

  // A vertical group added to `parent`.
  QVControl* Column(QVControl* parent)
  {
    auto* group = new QVControl(nullptr, 0);
    group->SetOrientation(1);
    parent->AddChild(group, nullptr);
    return group;
  }

  void Layout()
  {
    fRoot->QVBase::RenderSetup(false);
    fRoot->CalcFullLayout(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), false);
  }

  static int32 EntryLeft(QVLabeledString* row) { return row->TextObject()->Frame().left; }
  // The label's own width as a layout extent.
  static int32 NaturalWidth(QVLabeledString* row) { return row->LabelObject()->MinSize().x - 1; }
};

TEST_F(QVLabeledStringTest, BuildsLabelScannerAndEntry)
{
  auto* row = Make(fRoot, "Name:");
  EXPECT_STREQ("Text", row->GadgetType());
  EXPECT_STREQ("Group", row->Scanner()->GadgetType());
  ASSERT_EQ(2, row->CountChilds());
  EXPECT_EQ(row->Scanner(), row->ChildAt(0));
  EXPECT_EQ(row->TextObject(), row->ChildAt(1));
  EXPECT_EQ(row->LabelObject(), row->Scanner()->ChildAt(0));
  EXPECT_EQ(1, row->LabelObject()->Alignment());
  EXPECT_EQ(1, row->Scanner()->Alignment());
  EXPECT_EQ(1u, row->DelimiterScanDepth());

  EXPECT_STREQ("Name:", row->Label());
  // The compound's own label stays the placeholder.
  EXPECT_STREQ(QVControl::kUnnamedLabel, static_cast<QVControl*>(row)->QVControl::Label());
  row->SetText("Ada");
  EXPECT_STREQ("Ada", row->Text());
  EXPECT_STREQ("Ada", row->TextObject()->Text());
}

TEST_F(QVLabeledStringTest, RowsOfOneGroupPutTheirEntriesAtOneX)
{
  QVControl* column = Column(fRoot);
  QVLabeledString* rows[] = {Make(column, "Name:"), Make(column, "A much longer label:"),
                             Make(column, "Mail:")};
  Layout();
  EXPECT_EQ(EntryLeft(rows[1]), EntryLeft(rows[0]));
  EXPECT_EQ(EntryLeft(rows[1]), EntryLeft(rows[2]));
  // The column is as wide as the widest label, and the short labels keep
  // their own size, flush left in it.
  EXPECT_EQ(NaturalWidth(rows[1]), rows[0]->Scanner()->CurrentMinSize().x);
  EXPECT_EQ(rows[0]->Scanner()->Frame().left, rows[0]->LabelObject()->Frame().left);
  EXPECT_EQ(NaturalWidth(rows[0]), rows[0]->LabelObject()->Frame().right -
                                       rows[0]->LabelObject()->Frame().left);
  // Heights are never evened out.
  EXPECT_EQ(rows[0]->LabelObject()->MinSize().y - 1, rows[0]->Scanner()->CurrentMinSize().y);
}

TEST_F(QVLabeledStringTest, SiblingGroupsAlignApartAtDepthOneAndTogetherAtDepthTwo)
{
  QVControl* page = Column(fRoot);
  QVControl* first = Column(page);
  QVControl* second = Column(page);
  QVLabeledString* a = Make(first, "Host:");
  QVLabeledString* b = Make(first, "Port:");
  QVLabeledString* c = Make(second, "Remote directory:");
  Layout();
  EXPECT_EQ(EntryLeft(a), EntryLeft(b));
  EXPECT_LT(EntryLeft(a), EntryLeft(c));
  EXPECT_EQ(NaturalWidth(c), c->Scanner()->CurrentMinSize().x);

  for (QVLabeledString* row : {a, b, c}) row->SetDelimiterScanDepth(2);
  Layout();
  EXPECT_EQ(EntryLeft(c), EntryLeft(a));
  EXPECT_EQ(EntryLeft(c), EntryLeft(b));
}

TEST_F(QVLabeledStringTest, SearchGoesDownOnlyThroughPlainGroups)
{
  QVControl* column = Column(fRoot);
  QVLabeledString* plain = Make(column, "To:");
  // A labelled string whose type is changed is out of the alignment, and
  // so is what lies inside a gadget of another type.
  class Typed : public QVControl {
  public:
    Typed() : QVControl(nullptr, 0) {}
    const char* GadgetType() override { return "Box"; }
  };
  auto* box = new Typed();
  column->AddChild(box, nullptr);
  QVLabeledString* hidden = Make(box, "A label inside another kind of gadget:");
  Layout();
  EXPECT_EQ(NaturalWidth(plain), plain->Scanner()->CurrentMinSize().x);
  EXPECT_EQ(NaturalWidth(hidden), hidden->Scanner()->CurrentMinSize().x);
}

TEST_F(QVLabeledStringTest, DepthZeroAndNoParentKeepTheNaturalWidth)
{
  QVControl* column = Column(fRoot);
  QVLabeledString* shortRow = Make(column, "Cc:");
  Make(column, "Blind copies to:");
  shortRow->SetDelimiterScanDepth(0);
  Layout();
  // Depth 0 searches only its own children (scanner and entry), where no
  // labelled string lives; the long row's own alignment still widens it.
  // Run the short row's alignment alone to see its own result.
  shortRow->Scanner()->RenderPass1(false);
  EXPECT_EQ(NaturalWidth(shortRow), shortRow->Scanner()->CurrentMinSize().x);

  QVLabeledString lonely(nullptr, 0);
  lonely.SetLabel("Alone:", false);
  lonely.RenderSetup(false);
  lonely.RenderPass1(false);
  EXPECT_EQ(NaturalWidth(&lonely), lonely.Scanner()->CurrentMinSize().x);
}

}  // namespace
