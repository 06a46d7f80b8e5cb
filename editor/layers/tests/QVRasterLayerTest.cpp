// The vector object: drawing each kind with the mouse, its archive, its
// modes and point lists, fitting the shape to its box, option messages and
// keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "LayerTestSupport.h"
#include "QVFiller.h"
#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVFontDataFreetype.h"
#include "QVRaster.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVUserLayer.h"
#include "QVVectorBezier.h"
#include "QVVectorEntity.h"
#include "QVVectorFreeHand.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"

using layer_test::TestRoot;

namespace {

typedef QVPoint<double> Pt;

#define DEJAVU_SANS "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

class VectorObjectTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		platform_set_modifiers(0);
		QVFontDataFreetype::SetDefaultFontFile(DEJAVU_SANS);
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	void TearDown() override { platform_set_modifiers(0); }

	QVRasterLayer* Make(int32 kind)
	{
		QVRasterLayer* layer = new QVRasterLayer(nextID++, "Shape", kind);
		user->AddChild(layer, false);
		return layer;
	}

	// Press, the holds, release, as the event manager drives a drawing tool.
	bool Gesture(QVRasterLayer* layer, Pt from, std::initializer_list<Pt> holds,
		Pt to, uint32 clicks = 1)
	{
		layer->MouseDown(from, 1, clicks, 0);
		for (const Pt& hold : holds)
			layer->MouseHold(hold, 1, 0);
		return layer->MouseUp(to, 0);
	}

	QVRasterLayer* Drawn(int32 kind, Pt from = Pt(10, 10),
		Pt to = Pt(60, 40))
	{
		QVRasterLayer* layer = Make(kind);
		Gesture(layer, from, {Pt((from.x + to.x) / 2, (from.y + to.y) / 2), to},
			to);
		return layer;
	}

	// A polyline by clicks, ended by a double click at the last point.
	QVRasterLayer* Polyline(std::initializer_list<Pt> clicks)
	{
		QVRasterLayer* layer = Make(QV_VECTOR_POLYLINE);
		for (const Pt& click : clicks) {
			layer->MouseMoved(click, 0, 0);
			layer->MouseDown(click, 1, 1, 0);
			layer->MouseUp(click, 0);
		}
		const Pt last = *(clicks.end() - 1);
		layer->MouseDown(last, 1, 2, 0);
		EXPECT_FALSE(layer->MouseUp(last, 0));
		return layer;
	}

	// Every pixel of the layer's own bitmap over a frame.
	static std::string Pixels(QVRasterLayer* layer, QVRect<int32> frame)
	{
		std::string pixels;
		for (int32 y = frame.top; y <= frame.bottom; y++) {
			for (int32 x = frame.left; x <= frame.right; x++) {
				uint32 pixel = 0;
				layer->Bitmap()->GetLineAt(y, x, x, false, &pixel);
				pixels.append(reinterpret_cast<const char*>(&pixel), 4);
			}
		}
		return pixels;
	}

	// Applies options as the object's panel does: the option message of the
	// layer's kind, made from a record in which the test changes what it
	// needs, sent as 'sOPT'.
	void Apply(QVRasterLayer* layer,
		const std::function<void(attributes*)>& edit = nullptr)
	{
		attributes record[2];
		qv_init_attributes(record);
		for (attributes& each : record) {
			each.width = 3;
			each.stroke_color_flag = QV_PAINT_COLOR;
			each.stroke_color = qv_color(200, 30, 30, 255);
			each.fill_color_flag = QV_PAINT_COLOR;
			each.fill_color = qv_color(30, 60, 200, 255);
		}
		record[0].join = 1;
		record[0].first_cap = record[0].last_cap = 4;
		record[0].miter_limit = 10;
		record[0].rx = record[0].ry = 8;
		record[0].size_h = record[0].size_v = 24;
		strcpy(record[0].font, DEJAVU_SANS);
		if (edit)
			edit(record);
		QVMessage* message = new QVMessage('sOPT');
		layer->FillWithAttributes(message, record);
		layer->MessageReceived(message);
		QVOptionControl::FreeOptionMessage(message);
	}

	// A text made by a press, given its font through its options, typed and
	// ended with Escape.
	QVRasterLayer* Typed(const char* typed, Pt at = Pt(20, 80),
		bool end = true)
	{
		QVRasterLayer* layer = Make(QV_VECTOR_TEXT);
		Gesture(layer, at, {}, at);
		Apply(layer);
		for (const char* p = typed; *p != '\0'; p++) {
			char key[2] = {*p, 0};
			layer->KeyDown(key, 0, 0, 0);
		}
		if (end)
			layer->KeyDown("\x1b", 0, 0, 0);
		return layer;
	}

	static QVRect<double> Box(QVRasterLayer* layer)
	{
		QVRect<double> box(1, 1, -1, -1);
		layer->Entity()->getBox(&box);
		return box;
	}

	TestRoot root;
	QVUserLayer* user;
	int32 nextID = 10;
};


TEST_F(VectorObjectTest, WithoutShapeNothingIsDrawn)
{
	QVRasterLayer* layer = Make(QV_VECTOR_RECTANGLE);
	const QVRect<int32> objectFrame = layer->QVObjectLayer::Frame();
	layer->RedrawObject(true);
	EXPECT_EQ(0, layer->DrawCount());
	EXPECT_EQ(objectFrame, layer->Frame());
	EXPECT_FALSE(layer->IsValid());
	EXPECT_FALSE(layer->WantToContinue(Pt(1, 2), "Rectangle"));
	EXPECT_TRUE(layer->SupportsResize());
	EXPECT_FALSE(layer->SupportsTransform());

	// Lock and Hide have nothing to pass on.
	layer->Lock(true);
	layer->Lock(false);
	QVRasterLayer orphan(5, "Orphan", QV_VECTOR_LINE);
	orphan.Hide(true);
	orphan.Hide(false);
}


TEST_F(VectorObjectTest, TypeNames)
{
	const char* names[] = {"Line", "Bezier", "Rectangle", "Ellipse",
		"Polyline", "Arc", "Text", "Free Hand", "Round Rectangle",
		"Text on Bezier", "None", "None"};
	const int32 kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, -1};
	for (int32 i = 0; i < 12; i++) {
		QVRasterLayer layer(1, "Kind", kinds[i]);
		EXPECT_STREQ(names[i], layer.Type());
		EXPECT_TRUE(layer.InheritsFrom("QVRasterLayer"));
		EXPECT_TRUE(layer.InheritsFrom("QVObjectLayer"));
		EXPECT_FALSE(layer.InheritsFrom(nullptr));
		EXPECT_EQ(kinds[i] != 0, layer.SupportsRotation());
	}
}


TEST_F(VectorObjectTest, RectangleDrawnByPressHoldsAndRelease)
{
	QVRasterLayer* layer = Make(QV_VECTOR_RECTANGLE);
	layer->MouseDown(Pt(10, 10), 1, 1, 0);
	ASSERT_NE(nullptr, layer->Entity());
	EXPECT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	layer->MouseHold(Pt(30, 25), 1, 0);
	layer->MouseHold(Pt(60, 40), 1, 0);
	EXPECT_FALSE(layer->MouseUp(Pt(60, 40), 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_TRUE(layer->IsValid());
	const QVRect<double> box = Box(layer);
	EXPECT_EQ(10, box.left);
	EXPECT_EQ(10, box.top);
	EXPECT_EQ(60, box.right);
	EXPECT_EQ(40, box.bottom);
	EXPECT_DOUBLE_EQ(10, layer->Center().x + layer->LeftTopVector().x);
	EXPECT_DOUBLE_EQ(40, layer->Center().y + layer->RightBottomVector().y);
	// Drawn: the stroke's pixels are in the bitmap and on the canvas.
	EXPECT_TRUE(layer->Frame().Contains(QVPoint<int32>(10, 10)));
	EXPECT_NE(0u, root.PixelAt(10, 25) >> 24);
	EXPECT_GT(layer->DrawCount(), 0);

	// A second creation press on a layer that holds its shape is ignored.
	QVRasterLayer* again = Make(QV_VECTOR_ELLIPSE);
	again->MouseDown(Pt(100, 100), 1, 1, 0);
	QVVectorEntity* first = again->Entity();
	again->MouseHold(Pt(120, 110), 1, 0);
	EXPECT_TRUE(again->MouseDown(Pt(150, 150), 1, 1, 0));
	EXPECT_EQ(first, again->Entity());
	again->MouseHold(Pt(140, 130), 1, 0);
	EXPECT_FALSE(again->MouseUp(Pt(140, 130), 0));
	ASSERT_EQ(QV_OBJECT_IDLE, again->ObjectMode(-1));
	EXPECT_EQ(100, Box(again).left);
}


TEST_F(VectorObjectTest, PolylineClosedByDoubleClick)
{
	QVRasterLayer* layer = Make(QV_VECTOR_POLYLINE);
	layer->MouseDown(Pt(10, 10), 1, 1, 0);
	layer->MouseUp(Pt(10, 10), 0);
	EXPECT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	// Between clicks the next point follows the pointer.
	layer->MouseMoved(Pt(50, 12), 0, 0);
	EXPECT_EQ(50, Box(layer).right);
	layer->MouseDown(Pt(50, 12), 1, 1, 0);
	layer->MouseUp(Pt(50, 12), 0);
	layer->MouseMoved(Pt(30, 40), 0, 0);
	layer->MouseDown(Pt(30, 40), 1, 1, 0);
	layer->MouseUp(Pt(30, 40), 0);
	EXPECT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	// The double click's press returns false and records nothing; the
	// release ends the creation.
	EXPECT_FALSE(layer->MouseDown(Pt(30, 40), 1, 2, 0));
	EXPECT_FALSE(layer->MouseUp(Pt(30, 40), 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_GE(layer->Entity()->pointList()->count, 3);
	EXPECT_EQ(QVRect<double>(10, 10, 50, 40), Box(layer));
}


TEST_F(VectorObjectTest, BezierEndsOnlyByDoubleClickOnItsLastPoint)
{
	QVRasterLayer* layer = Make(QV_VECTOR_BEZIER);
	layer->MouseDown(Pt(10, 10), 1, 1, 0);
	// A release at the press point adds (x + 2, y + 2).
	layer->MouseUp(Pt(10, 10), 0);
	pt_cont* points = layer->Entity()->pointList();
	bool found = false;
	for (int32 i = 0; i < points->count; i++)
		found = found || (points->items[i].x == 12 && points->items[i].y == 12);
	EXPECT_TRUE(found);

	layer->MouseDown(Pt(60, 20), 1, 1, 0);
	layer->MouseUp(Pt(70, 30), 0);
	// A double click elsewhere takes back the last click's segment.
	EXPECT_TRUE(layer->MouseDown(Pt(100, 100), 1, 2, 0));
	EXPECT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	layer->MouseUp(Pt(100, 100), 0);
	layer->MouseDown(Pt(90, 60), 1, 1, 0);
	layer->MouseUp(Pt(95, 70), 0);
	// The double click on the last click's point ends it at its press.
	EXPECT_FALSE(layer->MouseDown(Pt(90, 60), 1, 2, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_TRUE(layer->IsValid());
}


TEST_F(VectorObjectTest, EscapeAndEnterEndCreation)
{
	QVRasterLayer* polyline = Make(QV_VECTOR_POLYLINE);
	polyline->MouseDown(Pt(10, 10), 1, 1, 0);
	polyline->MouseUp(Pt(10, 10), 0);
	polyline->MouseMoved(Pt(50, 30), 0, 0);
	polyline->MouseDown(Pt(50, 30), 1, 1, 0);
	polyline->MouseUp(Pt(50, 30), 0);
	polyline->MouseMoved(Pt(20, 50), 0, 0);
	EXPECT_FALSE(polyline->KeyDown("\x1b", 0, 0, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, polyline->ObjectMode(-1));
	EXPECT_TRUE(polyline->IsValid());

	// A text without characters is deleted at the end of its creation.
	QVRasterLayer* text = Make(QV_VECTOR_TEXT);
	text->MouseDown(Pt(20, 80), 1, 1, 0);
	text->MouseUp(Pt(20, 80), 0);
	ASSERT_NE(nullptr, text->Entity());
	EXPECT_FALSE(text->KeyDown("\n", 0, 0, 0));
	EXPECT_EQ(nullptr, text->Entity());
	EXPECT_FALSE(text->IsValid());
	EXPECT_EQ(QV_OBJECT_CREATING, text->ObjectMode(-1));
	// A text layer without its shape answers false to every key.
	EXPECT_FALSE(text->KeyDown("a", 0, 0, 0));
	EXPECT_TRUE(text->KeyUp("a", 0, 0, 0));
}


TEST_F(VectorObjectTest, TypingRedrawsFromTheChangedGlyphAndCaretKeysOnlyTheSelection)
{
	QVRasterLayer* layer = Typed("Hello", Pt(20, 80), false);
	QVVectorText* text = dynamic_cast<QVVectorText*>(layer->Entity());
	ASSERT_NE(nullptr, text);
	const QVRect<int32> typed = layer->LastFrame();
	EXPECT_TRUE(typed.IsValid());
	const int32 draws = layer->DrawCount();
	const int32 compositions = root.compositions;
	// The left arrow moves the caret: nothing is drawn or recomposed.
	EXPECT_TRUE(layer->KeyDown("\x1c", 0, 0, 0));
	EXPECT_EQ(draws, layer->DrawCount());
	EXPECT_EQ(compositions, root.compositions);
	EXPECT_TRUE(layer->KeyDown("!", 0, 0, 0));
	EXPECT_EQ(draws + 1, layer->DrawCount());

	EXPECT_FALSE(layer->KeyDown("\x1b", 0, 0, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_TRUE(layer->IsValid());
}


TEST_F(VectorObjectTest, EveryKindRestoresFromItsArchive)
{
	std::vector<QVRasterLayer*> layers;
	for (int32 kind : {QV_VECTOR_LINE, QV_VECTOR_RECTANGLE, QV_VECTOR_ELLIPSE,
			QV_VECTOR_ARC, QV_VECTOR_FREEHAND, QV_VECTOR_ROUNDRECT}) {
		layers.push_back(Drawn(kind));
	}
	layers.push_back(Polyline({Pt(10, 10), Pt(50, 12), Pt(30, 40)}));
	QVRasterLayer* bezier = Make(QV_VECTOR_BEZIER);
	Gesture(bezier, Pt(10, 10), {}, Pt(30, 5));
	Gesture(bezier, Pt(60, 40), {}, Pt(70, 60));
	EXPECT_FALSE(bezier->MouseDown(Pt(60, 40), 1, 2, 0));
	layers.push_back(bezier);
	layers.push_back(Typed("Ok"));

	for (QVRasterLayer* layer : layers) {
		ASSERT_TRUE(layer->IsValid()) << layer->Type();
		QVMessage archive(uint32(0));
		layer->Archive(&archive, false);
		const char* className = nullptr;
		ASSERT_TRUE(archive.FindString("Class", &className));
		EXPECT_STREQ(layer->Type(), className);
		QVRasterLayer restored(&archive, root.Manager());
		ASSERT_NE(nullptr, restored.Entity()) << layer->Type();
		EXPECT_EQ(layer->Kind(), restored.Kind());
		EXPECT_EQ(layer->Entity()->Type(), restored.Entity()->Type());
		EXPECT_EQ(layer->Bitmap()->Frame(), restored.Bitmap()->Frame())
			<< layer->Type();
		EXPECT_EQ(Pixels(layer, layer->Bitmap()->Frame()),
			Pixels(&restored, layer->Bitmap()->Frame())) << layer->Type();
		EXPECT_EQ(1, restored.DrawCount());
		if (layer->Kind() == QV_VECTOR_TEXT) {
			QVVectorText* restoredText
				= dynamic_cast<QVVectorText*>(restored.Entity());
			ASSERT_NE(nullptr, restoredText);
			EXPECT_FALSE(restoredText->WriteMode());
		}
		// A replica is the same shape, drawn once.
		QVLayer* replica = layer->Replicate();
		QVRasterLayer* copy = dynamic_cast<QVRasterLayer*>(replica);
		ASSERT_NE(nullptr, copy);
		EXPECT_EQ(layer->Kind(), copy->Kind());
		EXPECT_EQ(layer->Bitmap()->Frame(), copy->Bitmap()->Frame());
		delete replica;
	}
}


TEST_F(VectorObjectTest, TextOnBezierRestoresWithItsCurve)
{
	QVEnvelopManager* manager = root.Manager();
	Pt a0(10, 50), r0(110, 50), a1(310, 50);
	QVVectorTextBezier path(&a0, 30, manager);
	path.nextPoint(&r0, 0);
	path.addPoint(&r0, 0);
	path.nextPoint(&a1, 0);
	path.addPoint(&a1, 0);
	Pt nudged = a1 + Pt(2, 2);
	path.addPoint(&nudged, 0);
	ASSERT_NE(nullptr, path.endCreationWithTol(5.0));
	path.beginEdit(nullptr);
	for (const char* p = "Curve"; *p != '\0'; p++) {
		char one[2] = {*p, 0};
		path.insertChar(one);
	}
	path.resetBounds();

	// The archive a document holds for a text on a path.
	QVRasterLayer source(30, "Path", QV_VECTOR_TEXT_BEZIER);
	QVMessage archive(uint32(0));
	source.Archive(&archive, false);
	path.ArchiveIn(&archive);
	const char* className = nullptr;
	archive.FindString("Class", &className);
	EXPECT_STREQ("Text on Bezier", className);

	QVRasterLayer restored(&archive, manager);
	ASSERT_NE(nullptr, restored.Entity());
	EXPECT_EQ(QV_ENTITY_TEXT_BEZIER, restored.Entity()->Type());
	EXPECT_EQ(QV_VECTOR_TEXT_BEZIER, restored.Kind());
	QVVectorTextBezier* text
		= dynamic_cast<QVVectorTextBezier*>(restored.Entity());
	ASSERT_NE(nullptr, text);
	EXPECT_STREQ("Curve", text->string());
	EXPECT_EQ(path.pointList()->count, text->pointList()->count);
	EXPECT_TRUE(restored.Bitmap()->Frame().IsValid());
}


TEST_F(VectorObjectTest, ArchivesThatNameNoShapeRestoreWithoutOne)
{
	QVRasterLayer* drawn = Drawn(QV_VECTOR_RECTANGLE);
	QVMessage archive(uint32(0));
	drawn->Archive(&archive, false);
	// None of them writes on the terminal.
	struct Case {
		int32 type;
		bool remove;
	} cases[] = {
		{5, false}, {6, false}, {12, false}, {-3, false}, {0, true},
	};
	for (const Case& test : cases) {
		QVMessage changed(archive);
		if (test.remove)
			changed.RemoveName("object_type");
		else
			changed.ReplaceInt32("object_type", test.type);
		testing::internal::CaptureStdout();
		QVRasterLayer restored(&changed, root.Manager());
		EXPECT_EQ("", testing::internal::GetCapturedStdout());
		EXPECT_EQ(nullptr, restored.Entity());
		EXPECT_FALSE(restored.IsValid());
		EXPECT_EQ(0, restored.DrawCount());
	}
	// Without "type_id" the kind follows the shape.
	QVMessage untyped(archive);
	untyped.RemoveName("type_id");
	testing::internal::CaptureStdout();
	QVRasterLayer restored(&untyped, root.Manager());
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	EXPECT_EQ(QV_VECTOR_RECTANGLE, restored.Kind());
}

}	// namespace
namespace {

TEST_F(VectorObjectTest, BezierCreationShowsTheAnchorBeingDrawn)
{
	QVRasterLayer* layer = Make(QV_VECTOR_BEZIER);
	layer->MouseDown(Pt(10, 10), 1, 1, 0);
	layer->MouseUp(Pt(30, 5), 0);
	// Two segments: no handles.
	EXPECT_EQ(2, layer->Entity()->segmentList()->count);
	EXPECT_EQ(0, layer->GetHandleTab().CountItems());
	layer->MouseDown(Pt(60, 40), 1, 1, 0);
	// Four segments: one triple (tangent end, anchor, tangent end) and the
	// anchor as the selected knob.
	ASSERT_EQ(4, layer->Entity()->segmentList()->count);
	QVList<Pt> handles = layer->GetHandleTab();
	ASSERT_EQ(3, handles.CountItems());
	QVList<Pt> selected = layer->GetSelectedKnobTab();
	ASSERT_EQ(1, selected.CountItems());
	EXPECT_EQ(handles.ItemAt(1), selected.ItemAt(0));
	layer->MouseUp(Pt(70, 60), 0);
	EXPECT_EQ(5, layer->Entity()->segmentList()->count);
	EXPECT_EQ(0, layer->GetHandleTab().CountItems());
	EXPECT_EQ(0, layer->GetSelectedKnobTab().CountItems());
	EXPECT_EQ(0, layer->GetOutline().CountItems() % 2);

	// A polyline being drawn shows no knobs; a line selected shows its own
	// knobs and no box; a rectangle selected the box's.
	QVRasterLayer* polyline = Make(QV_VECTOR_POLYLINE);
	polyline->MouseDown(Pt(200, 10), 1, 1, 0);
	polyline->MouseUp(Pt(200, 10), 0);
	EXPECT_EQ(0, polyline->GetKnobTab().CountItems());
	polyline->KeyDown("\x1b", 0, 0, 0);

	layer->KeyDown("\x1b", 0, 0, 0);
	QVRasterLayer* line = Drawn(QV_VECTOR_LINE, Pt(300, 10), Pt(340, 50));
	line->SetObjectMode(QV_OBJECT_SELECTED, true);
	EXPECT_EQ(line->Entity()->knobList()->count,
		line->GetKnobTab().CountItems());
	EXPECT_EQ(0, line->GetOutline().CountItems());
	EXPECT_FALSE(line->SupportsLocal());
	line->SetObjectMode(QV_OBJECT_IDLE, true);
	QVRasterLayer* rectangle = Drawn(QV_VECTOR_RECTANGLE, Pt(400, 10),
		Pt(460, 40));
	rectangle->SetObjectMode(QV_OBJECT_SELECTED, true);
	EXPECT_EQ(8, rectangle->GetKnobTab().CountItems());
	EXPECT_EQ(6, rectangle->GetOutline().CountItems());
}


TEST_F(VectorObjectTest, LocalEditingBakesTheRotationAndEndsIdle)
{
	QVRasterLayer* layer = Polyline({Pt(10, 10), Pt(50, 12), Pt(30, 40)});
	layer->ModifyRotation(M_PI / 2);
	EXPECT_NEAR(M_PI / 2, layer->Entity()->Angle(), 1e-12);
	const Pt centre = layer->Center();
	Pt first = layer->Entity()->pointList()->items[0];
	layer->SetObjectMode(QV_OBJECT_LOCAL, true);
	EXPECT_EQ(0.0, layer->Entity()->Angle());
	Pt turned = layer->Entity()->pointList()->items[0];
	// Turned by a quarter about the position: (dx, dy) becomes (dy, -dx).
	EXPECT_NEAR(centre.x + (first.y - centre.y), turned.x, 1e-9);
	EXPECT_NEAR(centre.y - (first.x - centre.x), turned.y, 1e-9);
	EXPECT_GT(layer->GetKnobTab().CountItems(), 0);
	// Asking for the selected mode ends the local editing: idle.
	layer->SetObjectMode(QV_OBJECT_SELECTED, true);
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(5));

	// A text keeps its drawing rotation.
	QVRasterLayer* text = Typed("Turn", Pt(100, 200));
	text->ModifyRotation(M_PI / 4);
	const double angle = text->Entity()->Angle();
	EXPECT_NE(0.0, angle);
	text->SetObjectMode(QV_OBJECT_LOCAL, true);
	EXPECT_EQ(angle, text->Entity()->Angle());
	EXPECT_FALSE(text->KeyDown("\n", 0, 0, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, text->ObjectMode(-1));
}


TEST_F(VectorObjectTest, RotationRoundsToWholeDegrees)
{
	QVRasterLayer* layer = Drawn(QV_VECTOR_RECTANGLE);
	const double degree = 6.283185307179586 / 360;
	const struct {
		double in;
		double out;
	} cases[] = {{0.3, 0}, {-0.3, 0}, {0.6, 1}, {-0.6, -1}, {44.5, 45}};
	for (const auto& test : cases) {
		Pt p = layer->Center(), lt = layer->LeftTopVector(),
			rt = layer->RightTopVector(), rb = layer->RightBottomVector(),
			lb = layer->LeftBottomVector(), rv = layer->RotationVector();
		double rotation = test.in * degree;
		layer->SuggestBoundingBox(p, lt, rt, rb, lb, rv, rotation, false,
			false);
		EXPECT_NEAR(test.out * degree, rotation, 1e-12) << test.in;
	}
}


TEST_F(VectorObjectTest, WholePixelMovesDrawNothing)
{
	QVRasterLayer* layer = Drawn(QV_VECTOR_RECTANGLE, Pt(10, 10),
		Pt(110, 110));
	Apply(layer, [](attributes* record) {
		record[0].dash = nullptr;
	});
	layer->SetObjectMode(QV_OBJECT_SELECTED, true);
	const QVRect<int32> before = layer->Bitmap()->Frame();
	const std::string pixels = Pixels(layer, before);
	const int32 draws = layer->DrawCount();
	layer->MouseDown(Pt(50, 50), 1, 1, 0);
	ASSERT_EQ(QV_KNOB_INSIDE, layer->DragKnob());
	layer->MouseHold(Pt(60, 55), 1, 0);
	layer->MouseHold(Pt(62, 60), 1, 0);
	EXPECT_EQ(draws, layer->DrawCount());
	QVRect<int32> moved = before;
	moved.OffsetBy(12, 10);
	EXPECT_EQ(moved, layer->Bitmap()->Frame());
	EXPECT_EQ(pixels, Pixels(layer, moved));
	EXPECT_EQ(22, int32(Box(layer).left));
	// A move by a fraction of a pixel draws again.
	layer->MouseHold(Pt(62.5, 60), 1, 0);
	EXPECT_EQ(draws + 1, layer->DrawCount());
	EXPECT_DOUBLE_EQ(22.5, Box(layer).left);
	// So does a resize.
	layer->MouseUp(Pt(62.5, 60), 0);
	layer->MouseDown(Pt(123.5 + 0, 124), 1, 1, 0);
	ASSERT_EQ(QV_KNOB_RIGHT_BOTTOM, layer->DragKnob());
	layer->MouseHold(Pt(140, 150), 1, 0);
	EXPECT_EQ(draws + 2, layer->DrawCount());
	layer->MouseUp(Pt(140, 150), 0);
	// Every release on a selected object reports the font sizes.
	EXPECT_EQ(2, root.CountNotices('fTHK'));
	layer->SetObjectMode(QV_OBJECT_DISTORT, true);
	layer->MouseDown(Pt(60, 60), 1, 1, 0);
	layer->MouseUp(Pt(60, 60), 0);
	EXPECT_EQ(3, root.CountNotices('fTHK'));
}


// The pixels of the view's buffer over a frame.
std::string
view_pixels(TestRoot& root, QVRect<int32> frame)
{
	std::string pixels;
	std::vector<uint32> row(size_t(frame.PixelWidth()));
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		root.Buffer()->GetLineAt(y, frame.left, frame.right, false, row.data());
		pixels.append(reinterpret_cast<const char*>(row.data()),
			row.size() * 4);
	}
	return pixels;
}


// How many pixels of two pictures of the same frame differ.
int32
differing_pixels(const std::string& a, const std::string& b)
{
	if (a.size() != b.size())
		return -1;
	int32 count = 0;
	for (size_t i = 0; i < a.size(); i += 4) {
		if (a.compare(i, 4, b, i, 4) != 0)
			count++;
	}
	return count;
}


// Each step of a free-hand drawing shows the path as drawing it whole
// would, on the object and on the canvas, whatever the stroke: an opaque
// plain stroke is brought up to date by drawing its newest segments only,
// the others whole. The path turns sharply and crosses itself, so that a
// segment drawn twice or a join left out shows.
TEST_F(VectorObjectTest, FreeHandStepsShowThePathAsDrawingItWholeWould)
{
	QVDash::InitPredefDash();
	struct Case {
		const char* name;
		// Whether the steps draw only the path's newest segments.
		bool tail;
		std::function<void(attributes*)> edit;
	};
	const Case cases[] = {
		{"hairline", true, [](attributes* r) { r[0].width = 0; }},
		{"wide", true, [](attributes* r) { r[0].width = 7; }},
		{"wide, round end", false, [](attributes* r) { r[0].width = 7;
			r[0].first_cap = r[0].last_cap = QV_ROUND_CAP; }},
		{"wide, square end", false, [](attributes* r) { r[0].width = 5;
			r[0].last_cap = QV_SQUARE_CAP; }},
		{"translucent", false, [](attributes* r) { r[0].width = 6;
			r[0].stroke_color = qv_color(200, 30, 30, 120); }},
		{"dashed", false, [](attributes* r) { r[0].dash = TabDash[2]; }},
		{"filled", false, [](attributes* r) {
			r[0].fill_color_flag = QV_PAINT_COLOR; }},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.name);
		QVRasterLayer* layer = Make(QV_VECTOR_FREEHAND);
		layer->MouseDown(Pt(40, 40), 1, 1, 0);
		layer->MouseHold(Pt(42, 41), 1, 0);
		Apply(layer, [&each](attributes* record) {
			record[0].fill_color_flag = QV_PAINT_NONE;
			record[0].dash = nullptr;
			each.edit(record);
		});
		ASSERT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
		const int32 draws = layer->DrawCount();
		int32 steps = 0;
		for (int32 i = 0; i < 90; i++) {
			// A zigzag that comes back over itself every 30 points.
			const double x = 40 + (i % 30) * 4 + (i % 2) * 9;
			const double y = 40 + (i / 30) * 6 + (i % 3) * 11;
			layer->MouseHold(Pt(x, y), 1, 0);
			steps++;
		}
		EXPECT_EQ(draws + steps, layer->DrawCount());
		QVVectorFreeHand* path
			= dynamic_cast<QVVectorFreeHand*>(layer->Entity());
		ASSERT_NE(nullptr, path);
		EXPECT_EQ(each.tail, path->canDrawTail());
		const QVRect<int32> frame = layer->Bitmap()->Frame();
		const std::string stepped = Pixels(layer, frame);
		const std::string canvas = view_pixels(root, frame);

		layer->RedrawObject(false);
		EXPECT_EQ(frame, layer->Bitmap()->Frame());
		EXPECT_EQ(0, differing_pixels(Pixels(layer, frame), stepped));
		root.ComposeLayers(frame, 0);
		EXPECT_EQ(0, differing_pixels(view_pixels(root, frame), canvas));
		layer->MouseUp(Pt(100, 100), 0);
	}
}


TEST_F(VectorObjectTest, APatternFixedToTheDocumentRedrawsOnEveryMove)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 7, 7), nullptr,
		QV_RGBA_COLOR_SPACE, false);
	uint32* bits = static_cast<uint32*>(raster->Bits());
	for (int32 i = 0; i < 64; i++)
		bits[i] = (i / 4 + i / 32) % 2 != 0 ? 0xff2050b0u : 0xfff0e0a0u;
	qv_bitmaproster->AddBitmap(raster, "objects-test-checker");

	QVRasterLayer* layer = Drawn(QV_VECTOR_RECTANGLE, Pt(10, 10),
		Pt(60, 60));
	Apply(layer, [](attributes* record) {
		record[0].fill_color_flag = QV_PAINT_PATTERN;
		strcpy(record[0].fill_pattern_name, "objects-test-checker");
		record[0].fill_pattern_lock = false;
	});
	ASSERT_FALSE(layer->Entity()->patternLock());
	layer->SetObjectMode(QV_OBJECT_SELECTED, true);
	const int32 draws = layer->DrawCount();
	layer->MouseDown(Pt(30, 30), 1, 1, 0);
	layer->MouseHold(Pt(40, 30), 1, 0);
	layer->MouseHold(Pt(50, 30), 1, 0);
	EXPECT_EQ(draws + 2, layer->DrawCount());
}


TEST_F(VectorObjectTest, ZeroWidthTargetSqueezesByTheSmallFactor)
{
	QVRasterLayer* layer = Drawn(QV_VECTOR_ELLIPSE, Pt(10, 10), Pt(60, 40));
	const QVRect<double> box = Box(layer);
	Pt p = layer->Center(), lt = layer->LeftTopVector(),
		rt = layer->RightTopVector(), rb = layer->RightBottomVector(),
		lb = layer->LeftBottomVector(), rv = layer->RotationVector();
	double rotation = 0;
	rt.x = lt.x;
	rb.x = lt.x;
	layer->SuggestBoundingBox(p, lt, rt, rb, lb, rv, rotation, true, false);
	const QVRect<double> squeezed = Box(layer);
	EXPECT_NEAR((box.right - box.left) * 0.0001,
		squeezed.right - squeezed.left, 1e-9);
	EXPECT_DOUBLE_EQ(p.x + lt.x, squeezed.left);
	EXPECT_NEAR(box.bottom - box.top, squeezed.bottom - squeezed.top, 1e-9);
}

}	// namespace
namespace {

// A Bézier path of three anchors drawn click by click without dragging.
QVRasterLayer*
ThreeAnchorBezier(VectorObjectTest* test, QVRasterLayer* layer)
{
	(void)test;
	layer->MouseDown(Pt(10, 10), 1, 1, 0);
	layer->MouseUp(Pt(10, 10), 0);
	layer->MouseDown(Pt(60, 10), 1, 1, 0);
	layer->MouseUp(Pt(60, 10), 0);
	layer->MouseDown(Pt(110, 40), 1, 1, 0);
	layer->MouseUp(Pt(110, 40), 0);
	EXPECT_FALSE(layer->MouseDown(Pt(110, 40), 1, 2, 0));
	return layer;
}


TEST_F(VectorObjectTest, BezierKeysInLocalEditing)
{
	QVRasterLayer* layer = ThreeAnchorBezier(this, Make(QV_VECTOR_BEZIER));
	ASSERT_TRUE(layer->IsValid());
	layer->SetObjectMode(QV_OBJECT_LOCAL, true);
	ASSERT_EQ(QV_OBJECT_LOCAL, layer->ObjectMode(-1));
	// Pick the middle anchor.
	layer->MouseDown(Pt(60, 10), 1, 1, 0);
	layer->MouseUp(Pt(60, 10), 0);
	ASSERT_EQ(1, layer->Entity()->selectionState());
	QVList<Pt> handles = layer->GetHandleTab();
	ASSERT_EQ(3, handles.CountItems());
	const Pt anchor = handles.ItemAt(1);
	EXPECT_EQ(Pt(60, 10), anchor);

	// Insert gives the anchor tangent handles a third of the way to its
	// neighbours; Delete pulls them back onto it.
	EXPECT_TRUE(layer->KeyDown("\x05", 0, 0, 0));
	{
		QVList<Pt> added = layer->GetHandleTab();
		ASSERT_EQ(3, added.CountItems());
		EXPECT_NE(anchor, added.ItemAt(0));
		EXPECT_NE(anchor, added.ItemAt(2));
	}
	EXPECT_TRUE(layer->KeyDown("\x7f", 0, 0, 0));
	{
		QVList<Pt> removed = layer->GetHandleTab();
		ASSERT_EQ(3, removed.CountItems());
		EXPECT_EQ(anchor, removed.ItemAt(0));
		EXPECT_EQ(anchor, removed.ItemAt(2));
	}

	// Backspace hands the deletion to the path (which keeps its anchors)
	// and draws a draft; so does any other key.
	const int32 draws = layer->DrawCount();
	EXPECT_TRUE(layer->KeyDown("\x08", 0, 0, 0));
	EXPECT_TRUE(layer->KeyDown("q", 0, 0, 0));
	EXPECT_EQ(draws + 2, layer->DrawCount());

	// Keys do nothing outside creation and local editing.
	EXPECT_FALSE(layer->KeyDown("\x1b", 0, 0, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	const int32 left = layer->Entity()->pointList()->count;
	const int32 segmentsLeft = layer->Entity()->segmentList()->count;
	EXPECT_TRUE(layer->KeyDown("\x08", 0, 0, 0));
	EXPECT_EQ(left, layer->Entity()->pointList()->count);
	EXPECT_EQ(segmentsLeft, layer->Entity()->segmentList()->count);
}


TEST_F(VectorObjectTest, LocalEditingDragsAPointOfAPolyline)
{
	QVRasterLayer* layer = Polyline({Pt(10, 10), Pt(50, 12), Pt(30, 40)});
	layer->SetObjectMode(QV_OBJECT_LOCAL, true);
	const int32 draws = layer->DrawCount();
	layer->MouseDown(Pt(50, 12), 1, 1, 0);
	layer->MouseHold(Pt(70, 20), 1, 0);
	EXPECT_GT(layer->DrawCount(), draws);
	const QVRect<double> before = Box(layer);
	layer->MouseUp(Pt(80, 25), 0);
	// The grabbed part follows the pointer.
	EXPECT_NE(before, Box(layer));
	EXPECT_GE(Box(layer).right, 80);
	// Hit tests in local editing go to the shape itself.
	QVList<QVLayer*> hits(nullptr, 16);
	layer->MousePoint(Pt(80, 25), &hits);
	EXPECT_EQ(1, hits.CountItems());
	hits.MakeEmpty();
	layer->MousePoint(Pt(300, 300), &hits);
	EXPECT_EQ(0, hits.CountItems());
	layer->KeyDown("\x1b", 0, 0, 0);
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
}


TEST_F(VectorObjectTest, SelectedLineDragsItsEndPoint)
{
	QVRasterLayer* line = Drawn(QV_VECTOR_LINE, Pt(10, 10), Pt(60, 40));
	line->SetObjectMode(QV_OBJECT_SELECTED, true);
	// The line's own hit test, not its box.
	QVList<QVLayer*> hits(nullptr, 16);
	line->MousePoint(Pt(35, 25), &hits);
	EXPECT_EQ(1, hits.CountItems());
	hits.MakeEmpty();
	line->MousePoint(Pt(15, 38), &hits);
	EXPECT_EQ(0, hits.CountItems());

	pt_cont* points = line->Entity()->pointList();
	const Pt end = points->items[1];
	line->MouseDown(end, 1, 1, 0);
	line->MouseHold(end + Pt(20, 10), 1, 0);
	EXPECT_TRUE(line->MouseUp(end + Pt(30, 20), 0));
	// The grabbed end lands under the pointer.
	EXPECT_EQ(end + Pt(30, 20), line->Entity()->pointList()->items[1]);
	// The box follows the line.
	EXPECT_DOUBLE_EQ(end.x + 30,
		line->Center().x + line->RightBottomVector().x);
	EXPECT_EQ(1, root.CountNotices('fTHK'));
}


TEST_F(VectorObjectTest, TextClickOutsideEndsTheEditing)
{
	QVRasterLayer* layer = Typed("Click", Pt(20, 80), false);
	ASSERT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	// A click in the text moves the caret; a click outside ends it.
	EXPECT_TRUE(layer->MouseDown(Pt(25, 75), 1, 1, 0));
	layer->MouseUp(Pt(25, 75), 0);
	EXPECT_EQ(QV_OBJECT_CREATING, layer->ObjectMode(-1));
	EXPECT_FALSE(layer->MouseDown(Pt(400, 400), 1, 1, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_TRUE(layer->IsValid());
	EXPECT_TRUE(layer->SupportsLocal());
}

}	// namespace
namespace {

TEST_F(VectorObjectTest, MalformedArchivesRestoreSafelyOrNotAtAll)
{
	std::vector<QVRasterLayer*> sources = {
		Polyline({Pt(10, 10), Pt(50, 12), Pt(30, 40)}),
		Drawn(QV_VECTOR_RECTANGLE), Drawn(QV_VECTOR_FREEHAND), Typed("Bad"),
	};
	const std::function<void(QVMessage*)> damages[] = {
		[](QVMessage* m) { m->RemoveName("pt_x"); },
		[](QVMessage* m) { m->RemoveName("pt_y"); },
		[](QVMessage* m) { m->ReplaceInt32("pt_nbr", 0x7fffffff); },
		[](QVMessage* m) { m->ReplaceInt32("pt_nbr", -4); },
		[](QVMessage* m) { m->ReplaceInt32("seg_nbr", 0x40000000); },
		[](QVMessage* m) { m->RemoveName("seg_begPt"); },
		[](QVMessage* m) { m->ReplaceInt32("seg_endPt", 100000); },
		[](QVMessage* m) { m->RemoveName("seg_nbr"); },
		// Coordinates far beyond any pixel, and not a number.
		[](QVMessage* m) { m->ReplaceDouble("pt_x", 8.7e49); },
		[](QVMessage* m) { m->ReplaceDouble("pt_y", 1, -3e300); },
		[](QVMessage* m) { m->ReplaceDouble("pt_x", 1, NAN); },
		[](QVMessage* m) { m->ReplaceInt32("type_id", 99); },
		[](QVMessage* m) { m->ReplaceInt32("type_id", -7); },
		[](QVMessage* m) { m->ReplaceInt32("type_id", QV_VECTOR_TEXT); },
		[](QVMessage* m) { m->ReplaceInt32("type_id", QV_VECTOR_TEXT_BEZIER); },
		[](QVMessage* m) { m->ReplaceInt32("object_type", QV_ENTITY_TEXT); },
		[](QVMessage* m) {
			m->ReplaceInt32("object_type", QV_ENTITY_TEXT_BEZIER);
		},
		[](QVMessage* m) { m->RemoveName("text_buffer"); },
		[](QVMessage* m) { m->ReplaceInt32("buf_len", 0x7fffffff); },
		[](QVMessage* m) {
			m->RemoveName("QVRL:Frame");
			m->AddRect("QVRL:Frame", QVRect<int32>(-2000000000, -2000000000,
				2000000000, 2000000000));
		},
	};
	for (QVRasterLayer* source : sources) {
		QVMessage archive(uint32(0));
		source->Archive(&archive, false);
		for (const auto& damage : damages) {
			QVMessage damaged(archive);
			damage(&damaged);
			testing::internal::CaptureStdout();
			QVRasterLayer* restored = new QVRasterLayer(&damaged,
				root.Manager());
			testing::internal::GetCapturedStdout();
			if (restored->IsValid()) {
				// What comes back behaves as an object.
				user->AddChild(restored, true);
				restored->SetObjectMode(QV_OBJECT_SELECTED, true);
				restored->MouseDown(Pt(20, 20), 1, 1, 0);
				restored->MouseHold(Pt(25, 22), 1, 0);
				restored->MouseUp(Pt(25, 22), 0);
				restored->SetObjectMode(QV_OBJECT_LOCAL, true);
				restored->KeyDown("a", 0, 0, 0);
				restored->KeyDown("\x1b", 0, 0, 0);
				QVMessage again(uint32(0));
				restored->Archive(&again, false);
				QVMessage options('gOPT');
				restored->MessageReceived(&options);
				QVOptionControl::FreeOptionMessage(new QVMessage(options));
				user->RemoveChild(restored, true);
			}
			delete restored;
		}
	}
}

}	// namespace
namespace {

// A point far beyond any canvas is a damaged document, not a drawing: the
// object is refused rather than drawn over a billion rows; one a little
// off the canvas is kept.
TEST_F(VectorObjectTest, PointsBeyondReachRefuseTheObject)
{
	QVRasterLayer* source = Drawn(QV_VECTOR_RECTANGLE);
	QVMessage archive(uint32(0));
	source->Archive(&archive, false);
	const struct {
		double x;
		bool kept;
	} cases[] = {{-5000, true}, {40000, true}, {3e6, false}, {-8.7e49, false},
		{NAN, false}, {INFINITY, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.x);
		QVMessage damaged(archive);
		damaged.ReplaceDouble("pt_x", c.x);
		testing::internal::CaptureStdout();
		QVRasterLayer* restored = new QVRasterLayer(&damaged, root.Manager());
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(c.kept, restored->IsValid());
		delete restored;
	}
}

TEST_F(VectorObjectTest, TheClipIsTheBoundsAndSixtyFourPixels)
{
	QVRasterLayer* layer = Drawn(QV_VECTOR_RECTANGLE);
	QVRect<double> bounds(1, 1, -1, -1);
	layer->Entity()->getBounds(&bounds);
	layer->RedrawObject(false);
	// The rasteriser grows the clip by one pixel.
	EXPECT_EQ(QVRect<int32>(int32(bounds.left) - 65, int32(bounds.top) - 65,
		int32(bounds.right) + 65, int32(bounds.bottom) + 65),
		cur_sketcher.Frame());

	// Coordinates become pixels by truncation, kept within reach.
	EXPECT_EQ(QVRect<int32>(1, 1, -1, -1),
		qv_pixel_frame(QVRect<double>(1, 1, -1, -1)));
	EXPECT_EQ(-3, qv_pixel_of(-3.9));
	EXPECT_EQ(3, qv_pixel_of(3.9));
	EXPECT_EQ(0, qv_pixel_of(NAN));
	EXPECT_EQ(1 << 30, qv_pixel_of(8.7e49));
	EXPECT_EQ(-(1 << 30), qv_pixel_of(-INFINITY));
}

}	// namespace

namespace {

TEST_F(VectorObjectTest, TextOnBezierEditsItsTextOrWithControlItsPath)
{
	QVEnvelopManager* manager = root.Manager();
	Pt a0(10, 50), r0(110, 50), a1(310, 50);
	QVVectorTextBezier path(&a0, 30, manager);
	path.nextPoint(&r0, 0);
	path.addPoint(&r0, 0);
	path.nextPoint(&a1, 0);
	path.addPoint(&a1, 0);
	Pt nudged = a1 + Pt(2, 2);
	path.addPoint(&nudged, 0);
	ASSERT_NE(nullptr, path.endCreationWithTol(5.0));
	path.beginEdit(nullptr);
	for (const char* p = "Curve"; *p != '\0'; p++) {
		char one[2] = {*p, 0};
		path.insertChar(one);
	}
	QVRasterLayer source(30, "Path", QV_VECTOR_TEXT_BEZIER);
	QVMessage archive(uint32(0));
	source.Archive(&archive, false);
	path.ArchiveIn(&archive);
	QVRasterLayer* layer = new QVRasterLayer(&archive, manager);
	user->AddChild(layer, true);
	ASSERT_TRUE(layer->IsValid());
	layer->SetObjectMode(QV_OBJECT_LOCAL, true);
	ASSERT_EQ(QV_OBJECT_LOCAL, layer->ObjectMode(-1));
	QVVectorTextBezier* text
		= dynamic_cast<QVVectorTextBezier*>(layer->Entity());
	ASSERT_NE(nullptr, text);

	// Without Control a click on the path places the insertion point and
	// keys type.
	EXPECT_TRUE(layer->MouseDown(Pt(40, 50), 1, 1, 0));
	layer->MouseUp(Pt(40, 50), 0);
	const int32 draws = layer->DrawCount();
	EXPECT_TRUE(layer->KeyDown("s", 0, 0, 0));
	EXPECT_EQ(6u, strlen(text->string()));
	EXPECT_EQ(draws + 1, layer->DrawCount());

	// With Control the keys edit the path: no text changes.
	platform_set_modifiers(0x4);
	layer->MouseDown(Pt(110, 50), 1, 1, 0);
	layer->MouseUp(Pt(110, 50), 0);
	EXPECT_TRUE(layer->KeyDown("\x05", 0x4, 0, 0));
	EXPECT_EQ(6u, strlen(text->string()));
	platform_set_modifiers(0);

	// A click off the path ends the local editing.
	EXPECT_FALSE(layer->MouseDown(Pt(150, 300), 1, 1, 0));
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
}

}	// namespace
