// The 3D object: off-screen rendering of a cube, the drawing modes while
// dragging, turning by dragging, pure moves, option messages and a layer
// without a mesh.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "AppDefs.h"
#include "LayerTestSupport.h"
#include "LightWaveWriter.h"
#include "QV3DLayer.h"
#include "QV3DObject.h"
#include "QVMessage.h"
#include "QVUserLayer.h"

using layer_test::TestRoot;

// The off-screen renderer keeps allocations of its own for the process
// (its screen and framebuffer caches), which it never frees; they are not
// this program's leaks.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libOSMesa.so\n";
}

namespace {

typedef QVPoint<double> Pt;

uint32
pixel_of(QVBitmap* bitmap, int32 x, int32 y)
{
	uint32 pixel = 0;
	bitmap->GetLineAt(y, x, x, false, &pixel);
	return pixel;
}

// A mesh of `faces` triangles, each of its own three vertices.
QVMessage
triangles(int32 faces)
{
	QVMessage archive(uint32(0));
	std::vector<float> vertices;
	std::vector<int32> data;
	for (int32 i = 0; i < faces; i++) {
		const float z = float(i) / float(faces);
		vertices.insert(vertices.end(), {0, 0, z, 1, 0, z, 0, 1, z});
		data.insert(data.end(), {0, 3, 3 * i, 3 * i + 1, 3 * i + 2});
	}
	archive.AddInt32("3D:Material", 0);
	archive.AddInt32("3D:Vertex", 3 * faces);
	archive.AddData("3D:Vertex", 'RAWT', vertices.data(),
		int32(vertices.size() * 4));
	archive.AddInt32("3D:Faces", faces);
	archive.AddData("3D:Faces", 'RAWT', data.data(), int32(data.size() * 4));
	return archive;
}

class ThreeDLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		platform_set_modifiers(0);
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
		path = std::string(testing::TempDir()) + "/" + std::to_string(getpid())
			+ "-cube.lwo";
		ASSERT_TRUE(lwo_test::write_file(path, lwo_test::cube()));
	}

	void TearDown() override
	{
		platform_set_modifiers(0);
		unlink(path.c_str());
	}

	QV3DLayer* Cube()
	{
		QV3DLayer* layer = new QV3DLayer(nextID++, "cube.lwo");
		EXPECT_TRUE(QV3DLayer::Check(path.c_str()));
		EXPECT_TRUE(layer->Load(path.c_str()));
		user->AddChild(layer, false);
		return layer;
	}

	TestRoot root;
	QVUserLayer* user;
	std::string path;
	int32 nextID = 10;
};


TEST_F(ThreeDLayerTest, CubeRendersOpaqueInsideClearAtTheCorners)
{
	QV3DLayer* layer = Cube();
	EXPECT_STREQ("3D object", layer->Type());
	layer->Render(QVRect<int32>(0, 0, 63, 63), 1.0f, 1.5f, 0);
	QVBitmap* bitmap = layer->Bitmap();
	EXPECT_EQ(QVRect<int32>(0, 0, 63, 63), bitmap->Frame());
	const uint32 centre = pixel_of(bitmap, 32, 32);
	EXPECT_EQ(0xffu, centre >> 24);
	EXPECT_NE(0u, centre & 0x00ffffff);
	for (const auto& corner : {std::make_pair(0, 0), std::make_pair(63, 0),
			std::make_pair(0, 63), std::make_pair(63, 63)}) {
		EXPECT_EQ(0u, pixel_of(bitmap, corner.first, corner.second) >> 24);
	}
	// The red surface shows red more than blue.
	layer->Render(QVRect<int32>(0, 0, 63, 63), 0, 0, 0);
	const uint32 front = pixel_of(layer->Bitmap(), 32, 32);
	EXPECT_GT((front >> 16) & 0xff, front & 0xff);
}


TEST_F(ThreeDLayerTest, DraftModesByFaceCount)
{
	const struct {
		int32 faces;
		int32 draftMode;
	} cases[] = {{999, 0}, {1000, 1}, {49999, 1}, {50000, 2}};
	for (const auto& test : cases) {
		QVMessage archive = triangles(test.faces);
		archive.AddString("Class", "QV3DLayer");
		// Outside a tree, so that nothing renders the large meshes.
		QV3DLayer layer(&archive);
		ASSERT_NE(nullptr, layer.Mesh());
		EXPECT_EQ(test.faces, layer.Mesh()->CountFaces());
		EXPECT_EQ(0, layer.DrawingMode());
		layer.SetObjectMode(QV_OBJECT_LOCAL, true);
		layer.MouseDown(Pt(5, 5), 1, 1, 0);
		EXPECT_EQ(test.draftMode, layer.DrawingMode()) << test.faces;
	}
}


TEST_F(ThreeDLayerTest, DraggingTurnsTheMesh)
{
	QV3DLayer* layer = Cube();
	layer->SetObjectMode(QV_OBJECT_LOCAL, true);
	EXPECT_FALSE(layer->MouseDown(Pt(20, 20), 1, 1, 0));
	EXPECT_TRUE(layer->MouseMoved(Pt(30, 20), 1, 0));
	EXPECT_FLOAT_EQ(10.0f, layer->RotationY());
	EXPECT_FLOAT_EQ(0.0f, layer->RotationX());
	// The envelopes take the values at the mouse-up only.
	EXPECT_EQ(0.0, layer->RotationEnvelop(1)->Value());
	// A step inside the same pixel changes nothing.
	EXPECT_TRUE(layer->MouseMoved(Pt(30.9, 20.9), 1, 0));
	EXPECT_FLOAT_EQ(10.0f, layer->RotationY());
	EXPECT_TRUE(layer->MouseUp(Pt(30.9, 20.9), 0));
	EXPECT_DOUBLE_EQ(10.0, layer->RotationEnvelop(1)->Value());

	platform_set_modifiers(B_SHIFT_KEY);
	layer->MouseDown(Pt(20, 20), 1, 1, 0);
	layer->MouseMoved(Pt(30, 20), 1, 0);
	EXPECT_FLOAT_EQ(-10.0f, layer->RotationZ());
	EXPECT_FLOAT_EQ(10.0f, layer->RotationY());
	platform_set_modifiers(0);
	layer->MouseUp(Pt(30, 20), 0);

	// A menu's shortcut on R (Crop's items, Command-R and Command-Shift-R)
	// takes the press: its release leaves the rotation alone, with the modifiers still
	// held or already let go. Pressed with Command, Control or Option, R is
	// no reset either.
	EXPECT_TRUE(layer->KeyUp("R", B_COMMAND_KEY | B_SHIFT_KEY, 0, 0));
	EXPECT_TRUE(layer->KeyUp("r", 0, 0, 0));
	for (uint32 held : {uint32(B_COMMAND_KEY | B_SHIFT_KEY), uint32(B_CONTROL_KEY), uint32(B_OPTION_KEY)}) {
		layer->KeyDown("R", held, 0, 0);
		EXPECT_TRUE(layer->KeyUp("R", held, 0, 0));
	}
	EXPECT_FLOAT_EQ(10.0f, layer->RotationY());
	EXPECT_DOUBLE_EQ(10.0, layer->RotationEnvelop(1)->Value());

	// R pressed and released sets all three to 0 at once, with Shift as
	// without.
	layer->KeyDown("R", B_SHIFT_KEY, 0, 0);
	EXPECT_TRUE(layer->KeyUp("R", B_SHIFT_KEY, 0, 0));
	EXPECT_EQ(0.0f, layer->RotationY());
	layer->MouseDown(Pt(20, 20), 1, 1, 0);
	layer->MouseMoved(Pt(30, 20), 1, 0);
	layer->MouseUp(Pt(30, 20), 0);
	layer->KeyDown("r", 0, 0, 0);
	EXPECT_TRUE(layer->KeyUp("r", 0, 0, 0));
	EXPECT_EQ(0.0f, layer->RotationY());
	EXPECT_EQ(0.0, layer->RotationEnvelop(2)->Value());

	// A double click ends local editing.
	layer->MouseDown(Pt(20, 20), 1, 2, 0);
	EXPECT_EQ(QV_OBJECT_IDLE, layer->ObjectMode(-1));
	EXPECT_FALSE(layer->IsDraft());
}


TEST_F(ThreeDLayerTest, PureMovesDoNotRender)
{
	QV3DLayer* layer = Cube();
	layer->Render(QVRect<int32>(10, 20, 110, 70), 0, 0, 0);
	Pt position, lt, rt, rb, lb, vector;
	double rotation = 0;
	layer->AskBoundingBox(position, lt, rt, rb, lb, vector, rotation);
	EXPECT_EQ(Pt(60, 45), position);
	EXPECT_EQ(Pt(-50, -25), lt);
	EXPECT_EQ(Pt(50, 25), rb);

	const int32 renders = layer->RenderCount();
	position = position + Pt(7, 3);
	layer->SuggestBoundingBox(position, lt, rt, rb, lb, vector, rotation,
		false, false);
	EXPECT_EQ(renders, layer->RenderCount());
	EXPECT_EQ(QVRect<int32>(17, 23, 117, 73), layer->Bitmap()->Frame());

	// Another size renders into the new rectangle.
	rb = rb + Pt(10, 0);
	layer->SuggestBoundingBox(position, lt, rt, rb, lb, vector, rotation,
		false, false);
	EXPECT_EQ(renders + 1, layer->RenderCount());
	EXPECT_EQ(QVRect<int32>(17, 23, 127, 73), layer->Bitmap()->Frame());
}


TEST_F(ThreeDLayerTest, OptionMessagesAndArchive)
{
	QV3DLayer* layer = Cube();
	QVMessage options('gOPT');
	layer->MessageReceived(&options);
	int32 what = 0;
	int32 faces = 0;
	options.FindInt32("what", &what);
	options.FindInt32("_count_faces", &faces);
	EXPECT_EQ(2000, what);
	EXPECT_EQ(6, faces);

	QVMessage set('sOPT');
	set.AddInt32("what", 2000);
	set.AddFloat("_x_env", 3);
	set.AddFloat("_y_env", 4);
	set.AddFloat("_z_env", 5);
	layer->MessageReceived(&set);
	EXPECT_FLOAT_EQ(4.0f, layer->RotationY());
	EXPECT_DOUBLE_EQ(5.0, layer->RotationEnvelop(2)->Value());

	QVMessage archive(uint32(0));
	layer->Archive(&archive, false);
	QV3DLayer restored(&archive);
	ASSERT_NE(nullptr, restored.Mesh());
	EXPECT_EQ(6, restored.Mesh()->CountFaces());
	EXPECT_DOUBLE_EQ(4.0, restored.RotationEnvelop(1)->Value());
}


TEST_F(ThreeDLayerTest, WithoutMeshRendersAndStoresNothing)
{
	QV3DLayer* layer = new QV3DLayer(5, "none");
	user->AddChild(layer, false);
	EXPECT_FALSE(layer->Load("/nonexistent/file.lwo"));
	layer->Render(QVRect<int32>(0, 0, 15, 15), 0, 0, 0);
	EXPECT_EQ(0u, pixel_of(layer->Bitmap(), 8, 8));
	QVMessage options('gOPT');
	layer->MessageReceived(&options);
	int32 faces = -1;
	options.FindInt32("_count_faces", &faces);
	EXPECT_EQ(0, faces);
	QVMessage archive(uint32(0));
	layer->Archive(&archive, false);
	int32 count = 0;
	EXPECT_FALSE(archive.FindInt32("3D:Faces", &count));
	QV3DLayer restored(&archive);
	EXPECT_EQ(nullptr, restored.Mesh());
	// Removed and deleted: its envelopes leave the manager with it.
	user->RemoveChild(layer, false);
	delete layer;
}

}	// namespace
