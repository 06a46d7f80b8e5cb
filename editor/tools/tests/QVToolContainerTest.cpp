// The tool containers: type names, option controls, the option messages new
// controls give, and the layers the containers make and rebuild.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "LayerTestSupport.h"
#include "QVFiller.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVOptionControlFactory.h"
#include "QVPaintLayer.h"
#include "QVRasterLayer.h"
#include "QVToolContainers.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVUtilities.h"
#include "QVVectorEntity.h"

using layer_test::TestRoot;

namespace {

typedef QVPoint<double> Pt;

struct MessageDeleter {
	void operator()(QVMessage* message) const
	{
		QVOptionControl::FreeOptionMessage(message);
	}
};
typedef std::unique_ptr<QVMessage, MessageDeleter> OptionMessage;

std::string
item_names(const QVMessage& message)
{
	std::string names;
	for (int32 i = 0; i < message.CountNames(B_ANY_TYPE); i++) {
		char* name = nullptr;
		uint32 type = 0;
		int32 count = 0;
		if (message.GetInfo(B_ANY_TYPE, i, &name, &type, &count))
			names += std::string(names.empty() ? "" : " ") + name;
	}
	return names;
}

qv_filler*
paint(const QVMessage& message, const char* name)
{
	void* pointer = nullptr;
	message.FindPointer(name, &pointer);
	return static_cast<qv_filler*>(pointer);
}


TEST(ToolContainerTest, BaseTypeName)
{
	QVToolContainer container;
	EXPECT_EQ(nullptr, container.GetType());
	container.SetType("Line");
	EXPECT_STREQ("Line", container.GetType());
	container.SetType(nullptr);
	EXPECT_EQ(nullptr, container.GetType());
	EXPECT_EQ(5, container.GetBehavior());
	EXPECT_EQ(nullptr, container.GetNewObjectLayer(1, "x"));
	EXPECT_EQ(nullptr, container.GetCreationOptionControl());
	EXPECT_EQ(nullptr, container.GetIcon(true));
}


TEST(ToolContainerTest, OneCreationControlFreshOnesDistinct)
{
	QVToolContainerVRectangle rectangle;
	QVOptionControl* kept = rectangle.GetCreationOptionControl();
	ASSERT_NE(nullptr, kept);
	EXPECT_EQ(kept, rectangle.GetCreationOptionControl());
	std::unique_ptr<QVOptionControl> first(rectangle.GetNewOptionControl());
	std::unique_ptr<QVOptionControl> second(rectangle.GetNewOptionControl());
	EXPECT_NE(first.get(), second.get());
	EXPECT_NE(kept, first.get());
	EXPECT_STREQ("Rectangle Tool Inspector", kept->Title());
	EXPECT_TRUE(kept->IsValid());
}


// Each control's option message as a new control gives it.
TEST(ToolContainerTest, NewControlsGiveTheDefaults)
{
	const struct {
		QVOptionControlKind kind;
		int32 what;
		const char* items;
	} cases[] = {
		{QVOptionControlKind::kVectorLine, 0,
			"what Stroke Width Cap1 Cap2 Dash"},
		{QVOptionControlKind::kVectorBezier, 1,
			"what Stroke Fill Width Cap1 Cap2 Dash"},
		{QVOptionControlKind::kVectorRectangle, 2,
			"what Stroke Fill Width Join Dash"},
		{QVOptionControlKind::kVectorCircle, 3, "what Stroke Fill Width Dash"},
		{QVOptionControlKind::kVectorPolyLine, 4,
			"what Stroke Fill Width Cap1 Cap2 Join Dash"},
		{QVOptionControlKind::kVectorArc, 5,
			"what Stroke Fill Width Cap1 Cap2 Dash"},
		{QVOptionControlKind::kVectorFreeHand, 7,
			"what Stroke Fill Width Cap1 Cap2 Dash"},
		{QVOptionControlKind::kVectorRoundRect, 8,
			"what Stroke Fill Width Rx Ry Dash"},
		{QVOptionControlKind::kVectorText, 6,
			"Direction what Stroke Fill Width FontSize1 FontSize2 Spacing "
			"Shearing FlipH FlipV Dash"},
		{QVOptionControlKind::kBitmapBrush, 1000, "what Stroke"},
		{QVOptionControlKind::k3D, 2000, "what _x_env _y_env _z_env"},
		{QVOptionControlKind::kBitmap, 3000, "what _interpolation"},
	};
	for (const auto& test : cases) {
		std::unique_ptr<QVOptionControl> control(
			QVOptionControlFactory::Make(test.kind));
		OptionMessage message(control->GetOptionMessage());
		SCOPED_TRACE(test.what);
		EXPECT_EQ(uint32('opti'), message->what);
		EXPECT_EQ(test.items, item_names(*message));
		int32 what = -1;
		EXPECT_TRUE(message->FindInt32("what", &what));
		EXPECT_EQ(test.what, what);
	}

	// The rectangle's values: black stroke, no fill, width 1, bevel joins,
	// no dash.
	std::unique_ptr<QVOptionControl> control(
		QVOptionControlFactory::Make(QVOptionControlKind::kVectorRectangle));
	OptionMessage message(control->GetOptionMessage());
	qv_filler* stroke = paint(*message, "Stroke");
	qv_filler* fill = paint(*message, "Fill");
	ASSERT_NE(nullptr, stroke);
	ASSERT_NE(nullptr, fill);
	EXPECT_EQ(QV_FILL_COLOR, stroke->SelectedKind());
	EXPECT_TRUE(stroke->usable);
	const qv_color black = stroke->GetColor();
	EXPECT_EQ(0, black.R() + black.G() + black.B());
	EXPECT_EQ(255, black.A());
	EXPECT_EQ(QV_FILL_NONE, fill->SelectedKind());
	EXPECT_FALSE(fill->usable);
	float width = 0;
	int32 join = 0;
	void* dash = &join;
	EXPECT_TRUE(message->FindFloat("Width", &width));
	EXPECT_TRUE(message->FindInt32("Join", &join));
	EXPECT_TRUE(message->FindPointer("Dash", &dash));
	EXPECT_EQ(1.0f, width);
	EXPECT_EQ(3, join);
	EXPECT_EQ(nullptr, dash);
	// Every message holds paints of its own.
	OptionMessage again(control->GetOptionMessage());
	EXPECT_NE(stroke, paint(*again, "Stroke"));
}


TEST(ToolContainerTest, LoadedSettingsAreTheNextDefaults)
{
	std::unique_ptr<QVOptionControl> control(
		QVOptionControlFactory::Make(QVOptionControlKind::kVectorArc));
	OptionMessage loaded(control->GetOptionMessage());
	loaded->ReplaceFloat("Width", 9.0f);
	paint(*loaded, "Stroke")->SetColor(qv_color(uint8(200), uint8(10), uint8(20), uint8(255)));
	// Another kind's message and none change nothing.
	std::unique_ptr<QVOptionControl> other(QVOptionControlFactory::Make(
		QVOptionControlKind::kVectorRectangle));
	OptionMessage rectangle(other->GetOptionMessage());
	control->SetOptionMessage(rectangle.get());
	control->SetOptionMessage(nullptr);
	OptionMessage unchanged(control->GetOptionMessage());
	float width = 0;
	unchanged->FindFloat("Width", &width);
	EXPECT_EQ(1.0f, width);

	control->SetOptionMessage(loaded.get());
	loaded.reset();
	OptionMessage next(control->GetOptionMessage());
	next->FindFloat("Width", &width);
	EXPECT_EQ(9.0f, width);
	EXPECT_EQ(200, paint(*next, "Stroke")->GetColor().R());
}


class ContainerLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	TestRoot root;
	QVUserLayer* user;
	QVToolState tools;
};


// A rectangle drawn with the tool takes the tool's settings, and what the
// control holds when the next one starts.
TEST_F(ContainerLayerTest, DrawingsTakeTheToolsSettings)
{
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	auto draw = [&]() {
		QVRasterLayer* layer = dynamic_cast<QVRasterLayer*>(
			tools.InstantiateLayerForTool(3, "Shape"));
		EXPECT_NE(nullptr, layer);
		user->AddChild(layer, false);
		layer->MouseDown(Pt(10, 10), 1, 1, 0);
		layer->MouseHold(Pt(40, 30), 1, 0);
		layer->MouseUp(Pt(60, 40), 0);
		attributes record[2];
		qv_init_attributes(record);
		EXPECT_NE(nullptr, layer->Entity());
		if (layer->Entity() != nullptr)
			layer->Entity()->getAttributes(record);
		return std::make_pair(record[0], layer);
	};
	auto [first, layer] = draw();
	EXPECT_STREQ("Rectangle", layer->Type());
	EXPECT_EQ(1.0, first.width);
	EXPECT_EQ(QV_PAINT_COLOR, first.stroke_color_flag);
	EXPECT_EQ(QV_PAINT_OFF, first.fill_color_flag);
	EXPECT_EQ(3, first.join);

	QVOptionControl* control = tools.InstantiateInspectorForTool();
	OptionMessage wider(control->GetOptionMessage());
	wider->ReplaceFloat("Width", 6.0f);
	control->SetOptionMessage(wider.get());
	auto [second, other] = draw();
	EXPECT_EQ(6.0, second.width);
	(void)other;
}


// A brush stroke starts with the brush tool's brush.
TEST_F(ContainerLayerTest, StrokesTakeTheToolsBrush)
{
	tools.SetSelectedTool(QV_TOOL_BRUSH, false);
	QVOptionControl* control = tools.InstantiateInspectorForTool();
	OptionMessage options(control->GetOptionMessage());
	qv_filler* filler = paint(*options, "Stroke");
	ASSERT_NE(nullptr, filler);
	EXPECT_EQ(QV_FILL_BRUSH, filler->SelectedKind());
	filler->GetBrushPointer()->CreatePencil(24.0);
	control->SetOptionMessage(options.get());
	std::unique_ptr<QVPaintLayer> stroke(dynamic_cast<QVPaintLayer*>(
		tools.InstantiateLayerForTool(3, "Stroke")));
	ASSERT_NE(nullptr, stroke);
	EXPECT_STREQ("PaintBrush", stroke->Type());
	EXPECT_EQ(24.0, stroke->Brush()->PencilSize());
}


// Every drawing tool's layers come back from their archives through the
// container of their type name.
TEST_F(ContainerLayerTest, LayersRebuiltByTypeName)
{
	const struct {
		int32 tool;
		const char* type;
	} cases[] = {{QV_TOOL_FREE_HAND, "Free Hand"},
		{QV_TOOL_BRUSH, "PaintBrush"}, {QV_TOOL_LINE, "Line"},
		{QV_TOOL_POLYLINE, "Polyline"}, {QV_TOOL_BEZIER, "Bezier"},
		{QV_TOOL_TEXT, "Text"}, {QV_TOOL_RECTANGLE, "Rectangle"},
		{QV_TOOL_ROUND_RECTANGLE, "Round Rectangle"},
		{QV_TOOL_ELLIPSE, "Ellipse"}, {QV_TOOL_ARC, "Arc"}};
	int32 number = 10;
	for (const auto& test : cases) {
		SCOPED_TRACE(test.type);
		tools.SetSelectedTool(test.tool, false);
		QVObjectLayer* layer = tools.InstantiateLayerForTool(number++, "Shape");
		ASSERT_NE(nullptr, layer);
		EXPECT_STREQ(test.type, layer->Type());
		user->AddChild(layer, false);
		QVMessage archive(uint32(0));
		layer->Archive(&archive, false);
		const char* className = nullptr;
		ASSERT_TRUE(archive.FindString("Class", &className));
		std::unique_ptr<QVObjectLayer> rebuilt(tools.InstantiateLayerForType(
			className, &archive, root.Manager()));
		ASSERT_NE(nullptr, rebuilt);
		EXPECT_STREQ(test.type, rebuilt->Type());
	}
}

}	// namespace
