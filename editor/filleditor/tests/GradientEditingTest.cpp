// The gradient composer, preview, type selector and inspector, and the
// drag-out file.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "FillEditorFixture.h"
#include "InterfaceDefs.h"
#include "Path.h"
#include "PopUpScript.h"
#include "QVFillerCatalog.h"
#include "QVFillerInspectorGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVDataSubscriber.h"
#include "QVGradientComposer.h"
#include "QVGradientFiles.h"
#include "QVGradientPreview.h"
#include "QVGradientSelector.h"
#include "QVGroupExpander.h"
#include "QVListView.h"
#include "QVStringSlider.h"

namespace {

class GradientEditingTest : public FillEditorTest {
protected:
	// A composer of 200 by 60 at the origin, editing `segments` segments.
	void MakeComposer(int32 segments)
	{
		fPreview = new QVGradientPreview();
		fComposer = new QVGradientComposer(fPreview);
		fComposer->SetFrame(QVRect<int32>(0, 0, 199, 59));
		QVGradientContainer* gradient = MakeGradient(segments, 1.0);
		fComposer->SetGradient(gradient);
		Free(gradient);
		Catch(fComposer, 'comp');
	}

	void TearDown() override
	{
		delete fComposer;
		delete fPreview;
		FillEditorTest::TearDown();
	}

	// The point of the composer at a position, in the knob zones.
	static QVPoint<int32> Boundary(double p)
	{
		return QVPoint<int32>(10 + int32(std::trunc(p * 180)), 50);
	}
	static QVPoint<int32> Middle(double p)
	{
		return QVPoint<int32>(10 + int32(std::trunc(p * 180)), 10);
	}

	QVGradientPreview* fPreview = nullptr;
	QVGradientComposer* fComposer = nullptr;
};


TEST_F(GradientEditingTest, OneSegmentHasThreeKnobsAndNoDelete)
{
	MakeComposer(1);
	ASSERT_EQ(3, fComposer->CountKnobs());
	EXPECT_EQ(QVGradientComposer::kBoundary, fComposer->KnobAt(0)->kind);
	EXPECT_EQ(QVGradientComposer::kMiddle, fComposer->KnobAt(1)->kind);
	EXPECT_TRUE(fComposer->KnobAt(0)->fixed);
	EXPECT_TRUE(fComposer->KnobAt(2)->fixed);
	EXPECT_FALSE(fComposer->KnobAt(1)->fixed);
	// The first knob is dual: its left colour (black) differs from nothing
	// on its left, which keeps the same colour on both sides.
	EXPECT_FALSE(fComposer->KnobAt(0)->dual);

	// Neither end can be dragged.
	const double before = fComposer->KnobAt(2)->position;
	fComposer->MouseDown(Boundary(1.0), B_PRIMARY_MOUSE_BUTTON, 1);
	fComposer->MouseHold(Boundary(0.8), B_PRIMARY_MOUSE_BUTTON);
	fComposer->MouseUp(Boundary(0.8));
	EXPECT_DOUBLE_EQ(before, fComposer->KnobAt(2)->position);

	PopUpScript script;
	script.Dismiss();
	fComposer->MouseDown(Boundary(0.5), B_SECONDARY_MOUSE_BUTTON, 1);
	ASSERT_EQ(1u, script.Shown().size());
	EXPECT_EQ(std::string::npos, script.Shown()[0].find("Delete"));
	EXPECT_NE(std::string::npos, script.Shown()[0].find("Recenter"));

	// "Split here" makes two segments, five knobs, and reports once.
	script.Choose("Split here");
	fComposer->MouseDown(Boundary(0.25), B_SECONDARY_MOUSE_BUTTON, 1);
	EXPECT_EQ(2, fComposer->GetGradient()->Size());
	EXPECT_EQ(5, fComposer->CountKnobs());
	EXPECT_EQ(std::vector<uint32>({'comp'}), Caught());
	script.Dismiss();
	fComposer->MouseDown(Boundary(0.6), B_SECONDARY_MOUSE_BUTTON, 1);
	EXPECT_NE(std::string::npos, script.Shown().back().find("Delete"));
}


TEST_F(GradientEditingTest, KnobsAreFoundByZoneAndTiesPickTheFirst)
{
	MakeComposer(1);
	// Two middle knobs 0.03 apart: a click between them picks the first.
	fComposer->SplitHere(0.5);
	QVGradientComposer::Knob* middle = fComposer->KnobAt(1);
	QVGradientComposer::Knob* next = fComposer->KnobAt(3);
	ASSERT_EQ(QVGradientComposer::kMiddle, next->kind);
	middle->position = 0.30;
	next->position = 0.32;
	EXPECT_EQ(middle, fComposer->KnobAtPosition(Middle(0.31), false));
	// The zones split 30 pixels below the top, whatever the distance.
	QVGradientComposer::Knob* boundary = fComposer->KnobAt(2);
	EXPECT_EQ(boundary, fComposer->KnobAtPosition(
		QVPoint<int32>(Boundary(0.5).x, 30), false));
	EXPECT_EQ(nullptr, fComposer->KnobAtPosition(
		QVPoint<int32>(Boundary(0.5).x, 29), false));
	// Outside the control there is no position.
	EXPECT_EQ(-1.0, fComposer->PointToPercent(QVPoint<int32>(250, 10)));
}


TEST_F(GradientEditingTest, DragsStayBetweenNeighboursAndRebuildAtMouseUp)
{
	MakeComposer(1);
	fComposer->SplitHere(0.5);
	Caught();
	QVGradientComposer::Knob* boundary = fComposer->KnobAt(2);
	ASSERT_EQ(QVGradientComposer::kBoundary, boundary->kind);
	const int32 rebuilds = fComposer->RebuildCount();
	fComposer->MouseDown(Boundary(0.5), B_PRIMARY_MOUSE_BUTTON, 1);
	// The knob is taken where it was grabbed and keeps its distance to the
	// pointer.
	fComposer->MouseHold(Boundary(0.51), B_PRIMARY_MOUSE_BUTTON);
	fComposer->MouseHold(Boundary(0.6), B_PRIMARY_MOUSE_BUTTON);
	EXPECT_NEAR(0.6, boundary->position, 0.01);
	// Past the next middle knob: ignored.
	fComposer->MouseHold(Boundary(0.95), B_PRIMARY_MOUSE_BUTTON);
	EXPECT_NEAR(0.6, boundary->position, 0.01);
	// The same point again is dropped.
	fComposer->MouseHold(Boundary(0.95), B_PRIMARY_MOUSE_BUTTON);
	const int32 moved = fComposer->RebuildCount();
	EXPECT_EQ(rebuilds + 2, moved);
	fComposer->MouseUp(Boundary(0.95));
	EXPECT_EQ(moved + 1, fComposer->RebuildCount());
	// The segments follow the knob, and the middle knobs their segments.
	double left, middle, right;
	fComposer->GetGradient()->get_first_item()->GetBounds(&left, &middle,
		&right);
	EXPECT_NEAR(boundary->position, right, 1e-9);
	EXPECT_NEAR(middle, fComposer->KnobAt(1)->position, 1e-9);
	// The split and each of the two moves reported.
	EXPECT_EQ(3u, Caught().size());

	// A mouse-up without a drag rebuilds nothing.
	fComposer->MouseDown(Boundary(0.3), B_PRIMARY_MOUSE_BUTTON, 1);
	fComposer->MouseUp(Boundary(0.3));
	EXPECT_EQ(moved + 1, fComposer->RebuildCount());
}


TEST_F(GradientEditingTest, DoubleClickOnTheRightHalfOfADualKnobEditsColourTwo)
{
	MakeComposer(1);
	fComposer->SplitHere(0.5);
	QVGradientComposer::Knob* knob = fComposer->KnobAt(2);
	fComposer->SetColorModeForKnob(knob, true);
	knob = fComposer->KnobAt(2);
	ASSERT_TRUE(knob->dual);
	const QVPoint<int32> at = Boundary(knob->position);
	fComposer->MouseDown(QVPoint<int32>(at.x + 2, 50), B_PRIMARY_MOUSE_BUTTON, 2);
	EXPECT_EQ(knob, fComposer->Picker2Knob());
	EXPECT_EQ(nullptr, fComposer->Picker1Knob());
	fComposer->MouseDown(QVPoint<int32>(at.x - 2, 50), B_PRIMARY_MOUSE_BUTTON, 2);
	EXPECT_EQ(knob, fComposer->Picker1Knob());
	// Both colours of one knob may be open together.
	EXPECT_EQ(knob, fComposer->Picker2Knob());

	// Mono gives both sides the left colour.
	knob->color1 = qv_color(10, 20, 30, 255);
	fComposer->SetColorModeForKnob(knob, false);
	EXPECT_TRUE(knob->color2 == knob->color1);
}


TEST_F(GradientEditingTest, ColourDragsCarryTheColourUnderThePointer)
{
	MakeComposer(1);
	BMessage* drag = fComposer->MakeColorDrag(Boundary(0.0));
	ASSERT_NE(nullptr, drag);
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(B_OK, drag->FindData("text/plain", B_MIME_TYPE, &data, &size));
	double r, g, b, a;
	fComposer->GetGradient()->get_color_at(0.0, &r, &g, &b, &a);
	char expected[8];
	snprintf(expected, sizeof(expected), "#%02x%02x%02x", int(255 * r),
		int(255 * g), int(255 * b));
	EXPECT_EQ(expected, std::string(static_cast<const char*>(data), size_t(size)));
	delete drag;
	EXPECT_EQ(nullptr, fComposer->MakeColorDrag(QVPoint<int32>(300, 50)));

	// A colour dropped on the strip splits the segment there.
	BMessage colour('PSTE');
	const uint8 rgba[4] = {255, 0, 0, 255};
	colour.AddData("color", B_RGB_COLOR_TYPE, rgba, 4);
	EXPECT_TRUE(fComposer->MessageDropped(&colour, Boundary(0.5)));
	EXPECT_EQ(2, fComposer->GetGradient()->Size());
	fComposer->GetGradient()->get_first_item()->GetRC(&r, &g, &b, &a);
	EXPECT_DOUBLE_EQ(1.0, r);
	// Off the strip: no position, nothing split.
	EXPECT_TRUE(fComposer->MessageDropped(&colour, QVPoint<int32>(300, 50)));
	EXPECT_EQ(2, fComposer->GetGradient()->Size());
}


TEST_F(GradientEditingTest, PreviewVectorAndSnappedParameters)
{
	QVGradientPreview preview;
	Catch(&preview, 'prev');
	// The amplitude reads back snapped to its step.
	EXPECT_FLOAT_EQ(0.06f, preview.Amplitude()->CurrentValue());

	QVGradientBufferPreview buffer(QVRect<int32>(0, 0, 180, 6),
		QVRect<int32>(0, 0, 80, 80), "test");
	const struct {
		double sx, sy, ex, ey;
		float angle, radius;
	} rows[] = {
		{40, 40, 80, 40, 0, 40},
		{40, 40, 40, 0, 90, 40},
		{40, 40, 40, 70, 270, 30},
		// No length: angle 0, the radius kept from before.
		{40, 40, 40, 40, 0, 30},
	};
	for (const auto& row : rows) {
		buffer.SetSxSy(row.sx, row.sy);
		buffer.SetExEy(row.ex, row.ey);
		preview.SetGradBuf(&buffer);
		EXPECT_NEAR(row.angle, preview.Angle()->CurrentValue(), 0.01)
			<< row.ex << "," << row.ey;
		EXPECT_NEAR(row.radius, preview.Radius()->CurrentValue(), 0.01);
	}

	// Turning the angle rotates the vector about its start.
	buffer.SetSxSy(40, 40);
	buffer.SetExEy(80, 40);
	preview.SetGradBuf(&buffer);
	preview.Angle()->SetCurrentValue(90, false);
	Send(&preview, QVGradientPreview::kVectorChanged);
	EXPECT_NEAR(40, buffer.GetEx(), 1e-4);
	EXPECT_NEAR(0, buffer.GetEy(), 1e-4);

	// The wave types show frequency, amplitude and stretch instead of the
	// offset.
	preview.Expander()->SetValue(true);
	EXPECT_FALSE(preview.OffsetRow()->IsHidden());
	EXPECT_TRUE(preview.AmplitudeRow()->IsHidden());
	preview.Selector()->SetValue(GRADIENT_WAVE2, false);
	Send(&preview, QVGradientPreview::kTypeChanged);
	EXPECT_TRUE(preview.OffsetRow()->IsHidden());
	EXPECT_FALSE(preview.AmplitudeRow()->IsHidden());
	EXPECT_EQ(GRADIENT_WAVE2, buffer.GetGradientType());
	EXPECT_DOUBLE_EQ(double(0.06f), buffer.GetAmplitude());
	EXPECT_EQ(2u, Caught().size());
}


TEST_F(GradientEditingTest, SelectorSendsBeforeItChangesAndClicksKeepOldValue)
{
	// Records the value the selector has whenever it sends.
	class RecordingSelector : public QVGradientSelector {
	public:
		status_t Invoke(BMessage* message) override
		{
			values.push_back(Value());
			return QVGradientSelector::Invoke(message);
		}
		std::vector<int32> values;
	};
	RecordingSelector selector;
	EXPECT_EQ(GRADIENT_LINEAR, selector.Value());
	EXPECT_TRUE(selector.Button(0)->Selected());
	selector.SetValue(GRADIENT_SQUARE, false);
	EXPECT_EQ(GRADIENT_SQUARE, selector.Value());
	EXPECT_EQ(GRADIENT_LINEAR, selector.OldValue());
	for (int32 i = 0; i < 9; i++)
		EXPECT_EQ(i == 3, selector.Button(i)->Selected()) << i;

	Catch(&selector, 'type');
	selector.SetValue(GRADIENT_RADIAL, true);
	EXPECT_EQ(1u, Caught().size());
	EXPECT_EQ(std::vector<int32>({GRADIENT_SQUARE}), selector.values);
	// A click changes the value but not the old value.
	selector.Button(5)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	Send(&selector, 5);
	EXPECT_EQ(GRADIENT_CONICAL_ASYMMETRIC, selector.Value());
	EXPECT_EQ(GRADIENT_SQUARE, selector.OldValue());
	EXPECT_FALSE(selector.Button(2)->Selected());
	// A click on the selected button sends nothing.
	selector.Button(5)->MouseDown(QVPoint<int32>(0, 0), 1, 1);
	EXPECT_EQ(2u, Caught().size());
	Send(&selector, 12);
	EXPECT_EQ(GRADIENT_CONICAL_ASYMMETRIC, selector.Value());
}


TEST_F(GradientEditingTest, InspectorKeepsSourcePointsAndLoadsDropsLastFirst)
{
	QVFillerInspectorGradient inspector;
	Catch(&inspector, 'ins2');
	QVGradientContainer* source = MakeGradient(2, 0.5, GRADIENT_SQUARE);
	inspector.SetGradient(source);
	EXPECT_DOUBLE_EQ(5, inspector.Gradient()->GetSx());
	EXPECT_DOUBLE_EQ(70, inspector.Gradient()->GetEx());
	EXPECT_EQ(GRADIENT_SQUARE, inspector.Gradient()->GetGradientType());
	EXPECT_EQ(2, inspector.Gradient()->GetGradient()->Size());
	EXPECT_NE(source->GetGradient(), inspector.Gradient()->GetGradient());
	QVGradientBufferPreview* buffer = inspector.Preview()->GetGradBuf();
	ASSERT_NE(nullptr, buffer);
	EXPECT_DOUBLE_EQ(40, buffer->GetSx());
	EXPECT_DOUBLE_EQ(40, buffer->GetSy());
	EXPECT_DOUBLE_EQ(80, buffer->GetEx());
	EXPECT_DOUBLE_EQ(40, buffer->GetEy());
	EXPECT_EQ(5, inspector.Composer()->CountKnobs());
	EXPECT_TRUE(Caught().empty());

	// An edit in the composer or preview brings the buffer's points over.
	Send(&inspector, QVFillerInspectorGradient::kEdited);
	EXPECT_DOUBLE_EQ(40, inspector.Gradient()->GetSx());
	EXPECT_EQ(1u, Caught().size());

	std::vector<std::string> paths;
	const GradientType types[] = {GRADIENT_HYPERBOLIC, GRADIENT_WAVE1,
		GRADIENT_BILINEAR};
	for (int32 i = 0; i < 3; i++) {
		QVGradientContainer* file = MakeGradient(i + 1, 0.1, types[i]);
		paths.push_back(fRoot + "/drop" + std::to_string(i));
		WriteGradientFile(file, paths.back());
		Free(file);
	}
	paths.push_back(fRoot + "/junk");
	WriteBytes(paths.back(), "junk");
	BMessage drop = FileDrop(paths);
	inspector.MessageReceived(&drop);
	EXPECT_EQ(GRADIENT_HYPERBOLIC, inspector.Gradient()->GetGradientType());
	EXPECT_EQ(1, inspector.Gradient()->GetGradient()->Size());
	EXPECT_EQ(4u, Caught().size());
	Free(source);
}


TEST_F(GradientEditingTest, DragOutFileIsPrivateAndDropsOntoTheCatalog)
{
	QVFillerInspectorGradient inspector;
	QVGradientContainer* source = MakeGradient(3, 0.7, GRADIENT_CONICAL_SYMMETRIC);
	inspector.SetGradient(source);
	Free(source);

	// A link planted at the shared place is left alone.
	const std::string shared = "/var/tmp/gradient-drag";
	const std::string target = fRoot + "/planted-target";
	WriteBytes(target, "keep me");
	struct stat st;
	const bool planted = lstat(shared.c_str(), &st) != 0
		&& symlink(target.c_str(), shared.c_str()) == 0;

	BMessage* drag = inspector.Preview()->MakeDragMessage();
	ASSERT_NE(nullptr, drag);
	entry_ref ref;
	ASSERT_EQ(B_OK, drag->FindRef("refs", &ref));
	BEntry entry(&ref);
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	const std::string written = PathMapping::ToReal(std::string(path.Path()));
	EXPECT_EQ(fRoot + "/runtime/vellumix/gradient-drag", written);
	ASSERT_EQ(0, stat((fRoot + "/runtime/vellumix").c_str(), &st));
	EXPECT_EQ(0700u, st.st_mode & 0777u);
	if (planted) {
		std::ifstream in(target);
		std::string kept((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		EXPECT_EQ("keep me", kept);
		unlink(shared.c_str());
	}

	// Dropped on the catalog, it adds the same gradient.
	QVFillerCatalogGradient* catalog = inspector.Catalog();
	const int32 before = core_catalog->CountItems();
	EXPECT_TRUE(catalog->MessageDropped(drag, QVPoint<int32>(0, 0)));
	ASSERT_EQ(before + 1, core_catalog->CountItems());
	QVGradientContainer* added = core_catalog->ItemAt(before)->Gradient();
	QVGradientBufferPreview* buffer = inspector.Preview()->GetGradBuf();
	EXPECT_EQ(buffer->GetGradientType(), added->GetGradientType());
	EXPECT_DOUBLE_EQ(buffer->GetEx(), added->GetEx());
	EXPECT_TRUE(*buffer->GetGradient() == *added->GetGradient());
	delete drag;

	// A folder held by a link, or by nobody writable, gives no file.
	// The private folder under the temporary files' folder, which the
	// programs make at their start, is the second choice: held by a link too.
	std::filesystem::remove_all(fRoot + "/runtime/vellumix");
	ASSERT_EQ(0, symlink(fRoot.c_str(), (fRoot + "/runtime/vellumix").c_str()));
	const std::string fallback = PathMapping::ToReal(std::string("/boot/var/tmp")) + "/vellumix-"
		+ std::to_string(getuid());
	std::filesystem::remove_all(fallback);
	std::filesystem::create_directories(std::filesystem::path(fallback).parent_path());
	ASSERT_EQ(0, symlink(fRoot.c_str(), fallback.c_str()));
	EXPECT_EQ(nullptr, inspector.Preview()->MakeDragMessage());
}


TEST_F(GradientEditingTest, DragFileRoundTripsAndMatchesItsGoldenForm)
{
	QVGradientContainer* gradient = MakeGradient(2, 0.75, GRADIENT_WAVE1);
	const std::string path = qv_gradient_files::WriteDragFile(gradient);
	ASSERT_FALSE(path.empty());
	QVGradientContainer* back = qv_gradient_files::GradientFromFile(path.c_str());
	ASSERT_NE(nullptr, back);
	EXPECT_EQ(GRADIENT_WAVE1, back->GetGradientType());
	EXPECT_DOUBLE_EQ(5, back->GetSx());
	EXPECT_DOUBLE_EQ(12, back->GetOffset());
	EXPECT_TRUE(*gradient->GetGradient() == *back->GetGradient());

	std::ifstream written(path, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(written)),
		std::istreambuf_iterator<char>());
	// FILLEDITOR_WRITE_GOLDEN=1 writes the golden file afresh.
	if (getenv("FILLEDITOR_WRITE_GOLDEN") != nullptr)
		WriteBytes("tests/data/gradient-drag", bytes);
	std::ifstream golden("tests/data/gradient-drag", std::ios::binary);
	ASSERT_TRUE(golden.good()) << "the golden file is missing";
	const std::string expected((std::istreambuf_iterator<char>(golden)),
		std::istreambuf_iterator<char>());
	EXPECT_EQ(expected, bytes);
	QVGradientContainer* fromGolden = qv_gradient_files::GradientFromBytes(
		expected.data(), expected.size());
	ASSERT_NE(nullptr, fromGolden);
	EXPECT_TRUE(*fromGolden->GetGradient() == *gradient->GetGradient());
	Free(fromGolden);
	Free(back);
	Free(gradient);
}

// The composer's colour pickers share a knob's colours through the
// registry: booting one puts the knob's colour there; a colour set there
// (as the picker sets it) comes back to the knob and its segments, one
// side for a dual knob, both sides otherwise; after unbooting, no more.
TEST_F(GradientEditingTest, PickerColoursGoThroughTheRegistryAndBack)
{
	MakeComposer(1);
	fComposer->SplitHere(0.5);
	QVGradientComposer::Knob* knob = fComposer->KnobAt(2);
	ASSERT_EQ(QVGradientComposer::kBoundary, knob->kind);
	ASSERT_NE(nullptr, knob->left);
	ASSERT_NE(nullptr, knob->right);
	auto end = [](QVGradientItem* item) {
		double r, g, b, a;
		item->GetRC(&r, &g, &b, &a);
		return qv_color(uint8(std::lround(r * 255)), uint8(std::lround(g * 255)),
			uint8(std::lround(b * 255)), uint8(std::lround(a * 255)));
	};
	auto start = [](QVGradientItem* item) {
		double r, g, b, a;
		item->GetLC(&r, &g, &b, &a);
		return qv_color(uint8(std::lround(r * 255)), uint8(std::lround(g * 255)),
			uint8(std::lround(b * 255)), uint8(std::lround(a * 255)));
	};
	// What the registry tells the composer when a picker's colour changes.
	auto notice = [&](uint32 which) {
		BMessage event(which);
		event.AddPointer("Knob pointer", knob);
		fComposer->MessageReceived(&event);
	};
	const struct {
		uint32 which;
		const char* attribute;
		bool dual;
		qv_color colour;
	} cases[] = {
		{ 1, "QVColorField color1", false, qv_color(10, 200, 30, 255) },
		{ 1, "QVColorField color1", true, qv_color(40, 50, 60, 128) },
		{ 2, "QVColorField color2", true, qv_color(250, 5, 7, 255) },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.attribute);
		fComposer->SetColorModeForKnob(knob, c.dual);
		const qv_color before1 = knob->color1;
		const qv_color before2 = knob->color2;
		if (c.which == 1)
			fComposer->BootColor1(knob);
		else
			fComposer->BootColor2(knob);
		QVDataSubscriber picker(c.attribute, 0);
		qv_color shared;
		ASSERT_EQ(0, picker.DS_RAWData(&shared, sizeof(shared)));
		EXPECT_EQ(c.which == 1 ? before1 : before2, shared);

		// A value of another size is no colour.
		const uint32 word = 0x01020304;
		picker.DS_SetRAWData(&word, sizeof(word), true);
		notice(c.which);
		EXPECT_EQ(before1, knob->color1);
		EXPECT_EQ(before2, knob->color2);

		picker.DS_SetRAWData(&c.colour, sizeof(c.colour), true);
		notice(c.which);
		const qv_color wanted1 = c.which == 1 ? c.colour : before1;
		const qv_color wanted2 = c.which == 2 || !c.dual ? c.colour : before2;
		EXPECT_EQ(wanted1, knob->color1);
		EXPECT_EQ(wanted2, knob->color2);
		// The segments on either side end and start with them.
		EXPECT_EQ(wanted1, end(knob->left));
		EXPECT_EQ(wanted2, start(knob->right));

		// Unbooted, the picker no longer reaches the knob.
		if (c.which == 1)
			fComposer->UnBootColor1();
		else
			fComposer->UnBootColor2();
		const qv_color other(1, 2, 3, 255);
		picker.DS_SetRAWData(&other, sizeof(other), true);
		notice(c.which);
		EXPECT_EQ(wanted1, knob->color1);
		EXPECT_EQ(wanted2, knob->color2);
	}
}

} // namespace
