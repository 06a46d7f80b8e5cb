// The tool containers: type names, option controls, the settings new
// layers take from them, and the layers the containers make and rebuild.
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
#include "TestOptionControl.h"

using layer_test::TestRoot;
using tool_test::TestOptionControl;

namespace {

// Checks the tool containers on their own and through a QVToolState. The first tests use bare
// containers; the rest share a fixture with a layer tree and a tool set, where a test selects a
// tool, fills that tool's option control through Load and lets the tool set make a layer. The
// settings are then read back from the drawn entity or the brush, or the layer is archived and
// rebuilt by its type name. The tool must be selected before Load, which writes to the selected
// tool's control.
typedef QVPoint<double> Pt;


// The base class makes nothing: without a subclass it answers null for layer, control and icon,
// and its group 5 is QV_BEHAVIOR_NONE.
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
	// Declared before the container, whose control is made through the factory.
	TestOptionControl::Scope controls;
	QVToolContainerVRectangle rectangle;
	// Kept as a plain pointer because the container deletes it; the fresh controls below belong to
	// the caller.
	QVOptionControl* kept = rectangle.GetCreationOptionControl();
	ASSERT_NE(nullptr, kept);
	EXPECT_EQ(kept, rectangle.GetCreationOptionControl());
	// Both fresh controls stay alive together, so different addresses prove two objects and not
	// reused memory.
	std::unique_ptr<QVOptionControl> first(rectangle.GetNewOptionControl());
	std::unique_ptr<QVOptionControl> second(rectangle.GetNewOptionControl());
	EXPECT_NE(first.get(), second.get());
	EXPECT_NE(kept, first.get());
	for (QVOptionControl* control : {kept, first.get()}) {
		TestOptionControl* test = dynamic_cast<TestOptionControl*>(control);
		ASSERT_NE(nullptr, test);
		EXPECT_EQ(QVOptionControlKind::kVectorRectangle, test->Kind());
	}
}


class ContainerLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	// Loads the selected tool's control with a message of the kind `what`
	// holding a stroke of the fill kind `stroke`, a switched-off fill and
	// the width; the control keeps copies of the paints.
	void Load(int32 what, int32 stroke, float width, float pencil = 0)
	{
		// Built like the message a control hands out, with the paints passed as pointers.
		QVMessage* options = new QVMessage('opti');
		options->AddInt32("what", what);
		qv_filler* paint = new qv_filler();
		// The kind is expressed by weights: QV_FILL_COLOR gives colour 1 and brush 0,
		// QV_FILL_BRUSH the reverse.
		paint->color_coef = stroke == QV_FILL_COLOR ? 1.0f : 0.0f;
		paint->brush_coef = stroke == QV_FILL_BRUSH ? 1.0f : 0.0f;
		if (pencil > 0)
			paint->GetBrushPointer()->CreatePencil(pencil);
		options->AddPointer("Stroke", paint);
		qv_filler* fill = new qv_filler();
		fill->color_coef = 0.0f;
		fill->usable = false;
		options->AddPointer("Fill", fill);
		options->AddFloat("Width", width);
		options->AddInt32("Join", 3);
		QVOptionControl* control = tools.InstantiateInspectorForTool();
		// A failed ASSERT leaves Load only; the calling test goes on.
		ASSERT_NE(nullptr, control);
		control->SetOptionMessage(options);
		QVOptionControl::FreeOptionMessage(options);
	}

	// Members are built in this order, so the scope is in place when the constructor of `tools`
	// asks the factory for controls. Destruction runs backwards, and `tools` goes first.
	TestOptionControl::Scope controls;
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
		// EXPECT is used because the lambda returns a value, and the ASSERT macros need a void
		// function.
		EXPECT_NE(nullptr, layer);
		user->AddChild(layer, false);
		// A whole drag, from (10, 10) by way of (40, 30) to (60, 40), is played so that the layer
		// has an entity to ask.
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
	// Width 1 and join 3 should come back unchanged, and the fill, loaded with usable false,
	// should come back as switched off.
	Load(QV_VECTOR_RECTANGLE, QV_FILL_COLOR, 1.0f);
	auto [first, layer] = draw();
	EXPECT_STREQ("Rectangle", layer->Type());
	EXPECT_EQ(1.0, first.width);
	EXPECT_EQ(QV_PAINT_COLOR, first.stroke_color_flag);
	EXPECT_EQ(QV_PAINT_OFF, first.fill_color_flag);
	EXPECT_EQ(3, first.join);

	// The control is reloaded with width 6 after the first rectangle exists, so a 6 here shows
	// that settings are read for each new drawing.
	Load(QV_VECTOR_RECTANGLE, QV_FILL_COLOR, 6.0f);
	auto [second, other] = draw();
	EXPECT_EQ(6.0, second.width);
	(void)other;
}


// A brush stroke starts with the brush tool's brush.
TEST_F(ContainerLayerTest, StrokesTakeTheToolsBrush)
{
	tools.SetSelectedTool(QV_TOOL_BRUSH, false);
	Load(1000, QV_FILL_BRUSH, 1.0f, 24.0f);
	// The stroke is never added to the tree, so the test owns it.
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
		// The original goes into the tree, while the rebuilt layer below stays with the test.
		user->AddChild(layer, false);
		QVMessage archive(uint32(0));
		layer->Archive(&archive, false);
		// The archive names its own type, and that string alone picks the container that rebuilds
		// the layer.
		const char* className = nullptr;
		ASSERT_TRUE(archive.FindString("Class", &className));
		std::unique_ptr<QVObjectLayer> rebuilt(tools.InstantiateLayerForType(
			className, &archive, root.Manager()));
		ASSERT_NE(nullptr, rebuilt);
		EXPECT_STREQ(test.type, rebuilt->Type());
	}
}

}	// namespace
