// The tool set: its groups, identifiers and type names, the option controls
// it and its containers hand out, the layers the containers make and
// rebuild, the history of selected tools and the cursors.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "AppDefs.h"
#include "Cursor.h"
#include "LayerTestSupport.h"
#include "PlatformTest.h"
#include "QVFiller.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVOptionControlFactory.h"
#include "QVRasterLayer.h"
#include "QVToolContainers.h"
#include "QVToolCursors.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVVectorEntity.h"
#include "TestOptionControl.h"

using layer_test::TestRoot;
using tool_test::TestOptionControl;

namespace {

// Checks the tool set from its starting state through lookups, controls, icons and selection
// history to the cursors. Most tests build a fresh QVToolState on the stack, select a tool by
// number and compare what the set then answers. Tests that look at option controls first open a
// TestOptionControl::Scope, because the controls are made in the tool set's constructor; without
// it the set holds none. The cursor tests also need the_app, so their fixture points it at the
// platform test's application and clears it afterwards.
typedef QVPoint<double> Pt;

// Lets a unique_ptr release an option message through FreeOptionMessage instead of a plain delete.
struct MessageDeleter {
	void operator()(QVMessage* message) const
	{
		QVOptionControl::FreeOptionMessage(message);
	}
};
typedef std::unique_ptr<QVMessage, MessageDeleter> OptionMessage;

// The names of a message's items in order.
std::string
item_names(const QVMessage& message)
{
	// Names are joined with single spaces and no leading one, so a message without items gives an
	// empty string.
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


// These values come from the constructor alone; the tool's cursor is off until SetCursor(false) is
// called.
TEST(ToolStateTest, StartsWithTheVectorSelection)
{
	QVToolState tools;
	EXPECT_EQ(0, tools.ToolSelected());
	EXPECT_EQ(QV_BEHAVIOR_SELECTION, tools.ToolBehavior());
	EXPECT_EQ(nullptr, tools.ToolSelectedType());
	EXPECT_TRUE(tools.zoomIn.load());
	EXPECT_TRUE(tools.IsSwapAuthorized());
	EXPECT_FALSE(tools.ToolCursorShown());
	EXPECT_EQ(&tools, QVToolServices::Current());
	EXPECT_EQ(4, tools.BehaviorCount());
}


TEST(ToolStateTest, GroupsCountsAndIdentifiers)
{
	QVToolState tools;
	// Group 1 lies inside BehaviorCount but holds no tools, and 7 is no group at all; both count
	// 0.
	const struct {
		int32 group;
		int32 count;
	} counts[] = {{0, 4}, {1, 0}, {2, 10}, {3, 2}, {7, 0}};
	for (const auto& test : counts)
		EXPECT_EQ(test.count, tools.ToolCountForBehavior(test.group)) << test.group;

	// Indexes past the end answer 0, as {2, 10, 0} and {0, 4, 0} show, and so does the empty group
	// 1.
	const struct {
		int32 group, index, id;
	} ids[] = {{2, 0, 6}, {2, 9, 15}, {2, 10, 0}, {3, 1, 5}, {3, 0, 4},
		{0, 3, 3}, {0, 4, 0}, {1, 0, 0}};
	for (const auto& test : ids) {
		EXPECT_EQ(test.id, tools.ToolIDFor(test.group, test.index))
			<< test.group << ", " << test.index;
	}

	// Walking the groups meets the sixteen tools in the tool bar's order.
	std::vector<int32> walked;
	// Group 1 adds nothing, so the walk gives 4 selections, 10 drawing tools and 2 view tools. The
	// view tools come last although their numbers are 4 and 5.
	for (int32 group = 0; group < tools.BehaviorCount(); group++) {
		for (int32 i = 0; i < tools.ToolCountForBehavior(group); i++)
			walked.push_back(tools.ToolIDFor(group, i));
	}
	EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14,
		15, 4, 5}), walked);

	// Without icon strips there are no icons.
	EXPECT_EQ(nullptr, tools.IconFor(3, 0, true));
	// Drawing tools get their icon from the container, a different path from the view and
	// selection tools.
	EXPECT_EQ(nullptr, tools.IconFor(2, 0, false));
	EXPECT_EQ(nullptr, tools.IconFor(0, 4, true));

	// With the strips, each tool's cell: selections 0-3, drawing tools
	// their identifier minus 2, hand and zoom 14 and 15.
	std::vector<uint8> off(16 * 2116), on(16 * 2116);
	tools.SetIconStrips(off.data(), on.data());
	// The global points at a local object while the containers are asked for icons, so it has to
	// be cleared before the test ends.
	qv_toolstate = &tools;
	// One cell is 23 * 23 * 4 = 2116 bytes, so 29624 is the start of cell 14 and 31740 that of
	// cell 15.
	EXPECT_EQ(on.data() + 29624, tools.IconFor(3, 0, true));
	EXPECT_EQ(off.data() + 31740, tools.IconFor(3, 1, false));
	EXPECT_EQ(off.data() + 3 * 2116, tools.IconFor(0, 3, false));
	EXPECT_EQ(off.data() + 4 * 2116, tools.IconFor(2, 0, false));
	EXPECT_EQ(on.data() + 13 * 2116, tools.IconFor(2, 9, true));
	EXPECT_EQ(nullptr, tools.IconFor(0, 4, true));
	EXPECT_EQ(nullptr, tools.IconFor(3, 2, false));
	EXPECT_EQ(nullptr, tools.IconFor(1, 0, false));

	// The strips drawn twice as large give each cell its larger drawing,
	// four times the bytes further on; none for a pointer that is no cell
	// of the strips, nor without both larger strips.
	EXPECT_EQ(1, tools.LargerIconScale());
	EXPECT_EQ(nullptr, tools.LargerIcon(tools.IconFor(3, 0, true), true));
	// Twice the width and twice the height make four times the bytes.
	std::vector<uint8> offLarger(4 * off.size()), onLarger(4 * on.size());
	tools.SetLargerIconStrips(offLarger.data(), onLarger.data(), 2);
	EXPECT_EQ(2, tools.LargerIconScale());
	// Cell 14 moves from byte 29624 in the normal strip to 118496 in the larger one.
	EXPECT_EQ(onLarger.data() + 14 * 4 * 2116, tools.LargerIcon(tools.IconFor(3, 0, true), true));
	EXPECT_EQ(offLarger.data() + 3 * 4 * 2116, tools.LargerIcon(tools.IconFor(0, 3, false), false));
	// The cell comes from the off strip but is looked for in the on strip, where its address does
	// not lie.
	EXPECT_EQ(nullptr, tools.LargerIcon(tools.IconFor(0, 3, false), true));
	// Four bytes in is the second pixel of cell 0 and not the start of a cell.
	EXPECT_EQ(nullptr, tools.LargerIcon(off.data() + 4, false));
	// The address just past the strip would divide evenly into cell 16, so only the range check
	// refuses it.
	EXPECT_EQ(nullptr, tools.LargerIcon(off.data() + off.size(), false));
	// With one larger strip missing the scale drops back to 1, and even the off strip that was
	// given is not used.
	tools.SetLargerIconStrips(offLarger.data(), nullptr, 2);
	EXPECT_EQ(1, tools.LargerIconScale());
	EXPECT_EQ(nullptr, tools.LargerIcon(tools.IconFor(0, 3, false), false));
	tools.SetLargerIconStrips(nullptr, nullptr, 1);
	qv_toolstate = nullptr;
	// The tool set held plain addresses into the vectors, so they are taken back while the vectors
	// still exist.
	tools.SetIconStrips(nullptr, nullptr);
}


TEST(ToolStateTest, TypeNamesFindTheirContainers)
{
	QVToolState tools;
	const char* const types[] = {"Free Hand", "PaintBrush", "Line",
		"Polyline", "Bezier", "Text", "Rectangle", "Round Rectangle",
		"Ellipse", "Arc"};
	// Counts along with the type names, which stand in the order of the identifiers from
	// QV_TOOL_FREE_HAND.
	int32 id = 6;
	for (const char* type : types) {
		EXPECT_EQ(id, tools.Type2ID(type)) << type;
		ASSERT_NE(nullptr, tools.FindTool(id));
		EXPECT_STREQ(type, tools.FindTool(id)->GetType());
		EXPECT_EQ(2, tools.FindTool(id)->GetBehavior());
		tools.SetSelectedTool(id, false);
		EXPECT_STREQ(type, tools.ToolSelectedType());
		EXPECT_EQ(QV_BEHAVIOR_DRAWING, tools.ToolBehavior());
		id++;
	}
	EXPECT_EQ(14, tools.Type2ID("Ellipse"));
	// Names of view tools and of objects without a drawing tool are not found, and "ellipse" fails
	// because case counts.
	for (const char* other : {"Hand", "ellipse", "Bitmap", "3D object", ""})
		EXPECT_EQ(-1, tools.Type2ID(other)) << other;
	EXPECT_EQ(nullptr, tools.FindTool(static_cast<const char*>(nullptr)));
	EXPECT_EQ(nullptr, tools.FindTool(4));
}


// The kind of control the tool set hands out.
QVOptionControlKind
kind_of(QVOptionControl* control)
{
	// The cast gives null for a null pointer as well as for another class, and -1 then equals none
	// of the kinds expected by the tests.
	TestOptionControl* test = dynamic_cast<TestOptionControl*>(control);
	return test != nullptr ? test->Kind() : QVOptionControlKind(-1);
}


TEST(ToolStateTest, ViewToolsHavePlaceholders)
{
	TestOptionControl::Scope controls;
	QVToolState tools;
	tools.SetSelectedTool(QV_TOOL_HAND, false);
	EXPECT_EQ(QV_BEHAVIOR_VIEW, tools.ToolBehavior());
	EXPECT_EQ(nullptr, tools.ToolSelectedType());
	// A view tool has no container, so even a valid name makes no layer.
	EXPECT_EQ(nullptr, tools.InstantiateLayerForTool(1, "Layer"));
	QVOptionControl* hand = tools.InstantiateInspectorForTool();
	ASSERT_NE(nullptr, hand);
	EXPECT_EQ(QVOptionControlKind::kNotImplemented, kind_of(hand));
	EXPECT_STREQ("Hand Inspector", hand->Title());
	EXPECT_FALSE(hand->IsValid());
	// Asking twice gives the same object, so the word Instantiate does not mean that the caller
	// gets a new one to delete.
	EXPECT_EQ(hand, tools.InstantiateInspectorForTool());
	// A placeholder's options are an empty 'opti' message.
	OptionMessage message(tools.GetOptionMessage());
	ASSERT_NE(nullptr, message);
	EXPECT_EQ(uint32('opti'), message->what);
	EXPECT_EQ("", item_names(*message));

	tools.SetSelectedTool(QV_TOOL_ZOOM, false);
	EXPECT_STREQ("Zoom Inspector", tools.InstantiateInspectorForTool()->Title());
	tools.SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	EXPECT_STREQ("Vector Selection Inspector",
		tools.InstantiateInspectorForTool()->Title());
	// Each bitmap selection tool keeps its own control, whose options the
	// tool set hands out.
	tools.SetSelectedTool(QV_TOOL_RECT_SELECTION, false);
	// The control must be fetched before the next selection, as the call always answers for the
	// tool selected at that moment.
	QVOptionControl* rectangle = tools.InstantiateInspectorForTool();
	tools.SetSelectedTool(QV_TOOL_LASSO_SELECTION, false);
	QVOptionControl* lasso = tools.InstantiateInspectorForTool();
	EXPECT_NE(rectangle, lasso);
	EXPECT_EQ(QVOptionControlKind::kMarqueeSelection, kind_of(lasso));
	EXPECT_EQ(QVOptionControlKind::kMarqueeSelection, kind_of(rectangle));
	QVMessage feathered('opti');
	feathered.AddInt32("feather", 7);
	// The message lives on the stack, so the control may use it but must not delete it.
	lasso->SetOptionMessage(&feathered);
	// The lasso is still selected, so these options come from its control, through the same call
	// the placeholder test made.
	OptionMessage selection(tools.GetOptionMessage());
	// Starts at a value that was never stored, so a failed search cannot pass for 7.
	int32 feather = -1;
	EXPECT_TRUE(selection->FindInt32("feather", &feather));
	EXPECT_EQ(7, feather);
}


TEST(ToolStateTest, InspectorsForObjectTypes)
{
	TestOptionControl::Scope controls;
	QVToolState tools;
	EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool(nullptr));
	// LoadToolsBe leaves this control null, even with a maker registered.
	EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool("Text on Bezier"));
	EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool("Hand"));
	EXPECT_EQ(QVOptionControlKind::kBitmap,
		kind_of(tools.InstantiateInspectorForTool("Bitmap")));
	EXPECT_EQ(QVOptionControlKind::k3D,
		kind_of(tools.InstantiateInspectorForTool("3D object")));
	// The type name leads to the very control that the drawing tool uses, so both share one set of
	// options.
	EXPECT_EQ(tools.FindTool("Ellipse")->GetCreationOptionControl(),
		tools.InstantiateInspectorForTool("Ellipse"));
	EXPECT_EQ(QVOptionControlKind::kVectorCircle,
		kind_of(tools.InstantiateInspectorForTool("Ellipse")));

	// Object types no tool makes are not rebuilt by the tool set.
	QVMessage archive(uint32(0));
	// Having an option control is not enough: "Bitmap" has one but no container, and only
	// containers rebuild layers.
	EXPECT_EQ(nullptr, tools.InstantiateLayerForType("Bitmap", &archive,
		nullptr));
	EXPECT_EQ(nullptr, tools.InstantiateLayerForType("3D object", &archive,
		nullptr));
	// A known type does not help without an archive; the null is caught before the container is
	// looked up.
	EXPECT_EQ(nullptr, tools.InstantiateLayerForType("Rectangle", nullptr,
		nullptr));
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	EXPECT_EQ(nullptr, tools.InstantiateLayerForTool(1, nullptr));
}


// Without a registered maker the tool set has no controls: it hands out no
// options, and its tools still make their layers.
TEST(ToolStateTest, NoMakerNoControls)
{
	QVToolState tools;
	// One tool of each sort of control: view placeholder, bitmap selection, vector object and
	// brush.
	for (int32 tool : {QV_TOOL_HAND, QV_TOOL_LASSO_SELECTION, QV_TOOL_RECTANGLE,
			QV_TOOL_BRUSH}) {
		tools.SetSelectedTool(tool, false);
		EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool());
		EXPECT_EQ(nullptr, tools.GetOptionMessage());
	}
	EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool("Bitmap"));
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	std::unique_ptr<QVObjectLayer> layer(tools.InstantiateLayerForTool(1,
		"Shape"));
	EXPECT_NE(nullptr, layer);
}


TEST(ToolStateTest, PreviousToolHistory)
{
	QVToolState tools;
	// Notifying is harmless to ask for here, as these tests install no notifier.
	tools.SetSelectedTool(QV_TOOL_ZOOM, true);
	tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
	EXPECT_EQ(QV_TOOL_RECTANGLE, tools.ToolSelected());
	// The zoom tool was stored as previous when the rectangle was selected, so 12 goes back to 5.
	tools.SetPreviousSelectedTool(false);
	EXPECT_EQ(QV_TOOL_ZOOM, tools.ToolSelected());
	// Going back does not touch the previous tool, so a second step stays on 5 instead of
	// returning to 12.
	tools.SetPreviousSelectedTool(true);
	EXPECT_EQ(QV_TOOL_ZOOM, tools.ToolSelected());
	// Selecting the selected tool makes both the same.
	tools.SetSelectedTool(QV_TOOL_ZOOM, false);
	tools.SetSelectedTool(QV_TOOL_ARC, false);
	tools.SetPreviousSelectedTool(false);
	EXPECT_EQ(QV_TOOL_ZOOM, tools.ToolSelected());

	// An identifier without a container belongs to no group.
	tools.SetSelectedTool(16, false);
	// 16 is one past the arc, so it passes both range tests in ToolBehavior and then finds no
	// container.
	EXPECT_EQ(QV_BEHAVIOR_NONE, tools.ToolBehavior());
	EXPECT_EQ(nullptr, tools.ToolSelectedType());
	EXPECT_EQ(nullptr, tools.InstantiateInspectorForTool());
	EXPECT_EQ(nullptr, tools.GetOptionMessage());
	EXPECT_EQ(nullptr, tools.InstantiateLayerForTool(1, "Layer"));
}


TEST(ToolStateTest, UnregistersWhenDeleted)
{
	{
		QVToolState tools;
		// The inner block exists so that the tool set is destroyed before the check that follows
		// it.
		EXPECT_EQ(&tools, QVToolServices::Current());
	}
	EXPECT_EQ(nullptr, QVToolServices::Current());
}


// The cursors reach the running application.
class ToolCursorTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		// ResetCursor does nothing while the_app is null, so without this no cursor would arrive.
		the_app = App();
	}

	void TearDown() override
	{
		// Cleared before the base class tears down, so that the_app does not outlast the
		// application it points to.
		the_app = nullptr;
		PlatformTest::TearDown();
	}

	static bool Shows(const uint8* cursor)
	{
		// The whole block is compared: 4 header bytes, 32 of image and 32 of mask.
		return memcmp(platform_current_cursor(), cursor, 68) == 0;
	}

	static bool Shows(QVToolCursor cursor)
	{
		return Shows(qv_tool_cursor(cursor));
	}
};


TEST_F(ToolCursorTest, EachGroupShowsItsCursor)
{
	QVToolState tools;
	const struct {
		int32 tool;
		QVToolCursor cursor;
	} cases[] = {{0, QVToolCursor::kSelection}, {2, QVToolCursor::kSelection},
		{QV_TOOL_BRUSH, QVToolCursor::kCrosshair},
		{QV_TOOL_ARC, QVToolCursor::kCrosshair},
		{QV_TOOL_HAND, QVToolCursor::kHand},
		{QV_TOOL_ZOOM, QVToolCursor::kPlus}};
	for (const auto& test : cases) {
		tools.SetSelectedTool(test.tool, false);
		// Selecting a tool does not change the cursor on screen; this call both turns the tool
		// cursor on and shows it.
		tools.SetCursor(false);
		EXPECT_TRUE(Shows(test.cursor)) << test.tool;
		EXPECT_TRUE(tools.ToolCursorShown());
	}

	// The platform's cursor, kept by a reset.
	tools.SetCursor(true);
	EXPECT_TRUE(Shows(B_HAND_CURSOR));
	// The flag is still off after SetCursor(true), so the reset shows the platform's hand again
	// and not the tool's cursor.
	tools.ResetCursor();
	EXPECT_TRUE(Shows(B_HAND_CURSOR));

	// Zooming out shows the minus glass; a reset after zooming in the plus.
	tools.SetSelectedTool(QV_TOOL_ZOOM, false);
	// Changing the flag shows nothing by itself; the glass changes when SetCursor or ResetCursor
	// runs next.
	tools.zoomIn = false;
	tools.SetCursor(false);
	EXPECT_TRUE(Shows(QVToolCursor::kMinus));
	tools.zoomIn = true;
	tools.ResetCursor();
	EXPECT_TRUE(Shows(QVToolCursor::kPlus));

	// A tool of no group leaves the cursor as it is.
	tools.SetSelectedTool(16, false);
	tools.SetCursor(false);
	// ToolCursor answers null for tool 16, so nothing is sent and the plus from the previous step
	// stays.
	EXPECT_TRUE(Shows(QVToolCursor::kPlus));
}


TEST_F(ToolCursorTest, ObjectsGiveBackTheToolCursor)
{
	// Declared before the root, so the tool set outlives the layers that ask it for the cursor.
	QVToolState tools;
	tools.SetSelectedTool(QV_TOOL_LINE, false);
	TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Layer");
	root.AddChild(user, false);
	QVObjectLayer* layer = tools.InstantiateLayerForTool(3, "Shape");
	user->AddChild(layer, false);
	layer->SetCursor(QV_CURSOR_MOVING);
	EXPECT_FALSE(Shows(QVToolCursor::kCrosshair));
	// The test never calls the tool set's SetCursor itself, so a crosshair here can only have been
	// asked for by the layer.
	layer->SetCursor(QV_CURSOR_TOOL);
	EXPECT_TRUE(Shows(QVToolCursor::kCrosshair));
}


TEST(ToolCursorsTest, BlocksAndHotSpots)
{
	const struct {
		QVToolCursor cursor;
		int row, column;
	} cases[] = {{QVToolCursor::kSelection, 0, 0},
		{QVToolCursor::kCrosshair, 7, 7}, {QVToolCursor::kPlus, 7, 8},
		{QVToolCursor::kMinus, 7, 8}, {QVToolCursor::kHand, 0, 0}};
	for (const auto& test : cases) {
		const uint8* block = qv_tool_cursor(test.cursor);
		EXPECT_EQ(16, block[0]);
		EXPECT_EQ(1, block[1]);
		EXPECT_EQ(test.row, block[2]);
		EXPECT_EQ(test.column, block[3]);
		EXPECT_TRUE(BCursor(block).IsValid());
	}
	// The crosshair's centre is clear; the arrow's tip is drawn.
	const uint8* cross = qv_tool_cursor(QVToolCursor::kCrosshair);
	// Byte 36 starts the mask and each row has two bytes, so this is row 7; bit 0x01 of its first
	// byte is column 7, the hot spot.
	EXPECT_EQ(0, cross[36 + 7 * 2] & 0x01);
	// Bit 0x80 of the first mask byte is row 0, column 0.
	EXPECT_NE(0, qv_tool_cursor(QVToolCursor::kSelection)[36] & 0x80);
	// The two glasses have the same header and mask and differ only in the image bits of the
	// sign's upright stroke.
	EXPECT_NE(0, memcmp(qv_tool_cursor(QVToolCursor::kPlus),
		qv_tool_cursor(QVToolCursor::kMinus), 68));
}

}	// namespace
