// The brush stroke object: painting with the mouse, the replay, composition
// and the moves of the stroke.
#include "QVPaintLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QVFiller.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVToolServices.h"

namespace {

typedef QVPoint<double> Pt;

// Every replay starts the brush's random numbers (its dithering and
// scatter) from the same seed as the painting did, so that each one stamps
// the same pixels: a root composing an area again, or in parts, gets the
// same result.
const uint64 kStrokeSeed = 0x2545F4914F6CDD1DULL;

// An invalid rectangle counts as empty and must not enter the minimum and maximum: (1, 1, -1, -1)
// joined with (10, 10, 20, 20) would give (1, 1, 20, 20) instead of the second one. When both are
// invalid, so is the result.
QVRect<int32>
union_of(QVRect<int32> a, QVRect<int32> b)
{
	if (!a.IsValid())
		return b;
	if (!b.IsValid())
		return a;
	return QVRect<int32>(std::min(a.left, b.left), std::min(a.top, b.top),
		std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

QVPoint<int32>
truncated(Pt point)
{
	return QVPoint<int32>(int32(point.x), int32(point.y));
}

}	// namespace


// Floor keeps the pixels evenly wide across zero: -0.5 falls in pixel -1, where a plain cast would
// put it in pixel 0 with 0.5.
QVPoint<int32>
RoundPoint(QVPoint<double> point)
{
	return QVPoint<int32>(int32(std::floor(point.x)),
		int32(std::floor(point.y)));
}


QVPaintLayer::QVPaintLayer(int32 id, const char* name, int32 unused)
	:
	QVObjectLayer(id, name, unused),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fLastStamp(0, 0),
	fReferenceCenter(0, 0),
	fReferenceTopLeft(0, 0)
{
	fBrush.SetCineTime(0);
	fBrush.SetColor(qv_color(uint8(0), uint8(0), uint8(0), uint8(255)));
	fBrush.SetRotation(0);
	fBrush.SetEllipseRatio(1.0);
	fBrush.SetHardness(0.5);
	fBrush.SetPressure(1.0);
	fBrush.SetMode(QV_BRUSH_COLOR);
	fBrush.SetShape(QV_BRUSH_SOFT);
	fBrush.SetSpacing(1.0);
	fBrush.SetGranulation(0);
	fBrush.SetRandomizeCenter(0);
	fBrush.SetContinious(true);
	fBrush.CreatePencil(128.0);
	// Comes last because a "Stroke" brush from the tool set replaces the whole brush; the settings
	// above stay only when there is none.
	LoadParameters();
}


QVPaintLayer::QVPaintLayer(QVMessage* archive)
	:
	QVObjectLayer(archive),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fLastStamp(0, 0),
	fReferenceCenter(0, 0),
	fReferenceTopLeft(0, 0)
{
	QVMessage render(uint32(0));
	if (archive != nullptr && archive->FindMessage("QVPL:Render", &render))
		fBrush.Unarchive(&render);
	else
		fBrush.CreatePencil(fBrush.PencilSize());
	Pt point;
	// The points keep their archived order, since an index is also a brush time. A null archive
	// leaves the stroke without points.
	for (int32 i = 0; archive != nullptr
			&& archive->FindPoint("QVPL:Point", i, &point); i++) {
		fPoints.push_back(point);
	}
	// The archive holds no pixels of the stroke, so they are made here, once both brush and points
	// are in place.
	Redraw();
}


QVPaintLayer::~QVPaintLayer() = default;


void
QVPaintLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVObjectLayer::Archive(archive, deep);
	// Replaced after the base has written its part, so that this type name is the one that stays.
	archive->ReplaceString("Class", Type());
	QVMessage render(uint32(0));
	fBrush.Archive(&render);
	archive->AddMessage("QVPL:Render", &render);
	for (const Pt& point : fPoints)
		archive->AddPoint("QVPL:Point", point);
}


// Compares with the class name, not with the "PaintBrush" that Type() returns and the archive
// stores.
bool
QVPaintLayer::InheritsFrom(const char* className)
{
	if (className != nullptr && strcmp(className, "QVPaintLayer") == 0)
		return true;
	return QVObjectLayer::InheritsFrom(className);
}


QVObjectLayer*
QVPaintLayer::DuplicateWithNewParameters(QVMessage* message)
{
	return new QVPaintLayer(message);
}


// The copy is built through an archive, so it replays the points instead of copying the bitmap;
// its cost grows with the length of the stroke.
QVLayer*
QVPaintLayer::Replicate()
{
	QVMessage archive(uint32(0));
	Archive(&archive, false);
	return new QVPaintLayer(&archive);
}


QVRect<int32>
QVPaintLayer::Frame()
{
	const QVRect<int32> own = _Extent();
	const QVRect<int32> effects = QVObjectLayer::Frame();
	return effects.IsValid() ? union_of(effects, own) : own;
}


QVRect<int32>
QVPaintLayer::_Extent()
{
	// A brush that is not colour acts on what lies below: its extent is
	// where it stamps, whatever its own bitmap kept (an eraser keeps
	// nothing).
	QVRect<int32> own = fBitmap.Frame();
	if (!own.IsValid())
		own = qv_empty_rect();
	if (fBrush.Mode() == QV_BRUSH_COLOR)
		return own;
	return union_of(own, fStrokeFrame);
}


// The brush's random numbers run on from one stamp to the next. A caller therefore seeds once,
// then stamps from index 0 upwards without gaps; seeding for each stamp or skipping one would
// change the pixels.
void
QVPaintLayer::_Stamp(QVBitmap* bitmap, int32 index, QVRect<int32>* changed)
{
	fBrush.SetCineTime(float(index));
	fBrush.DrawBrush(bitmap, truncated(fPoints[index]), changed);
}


void
QVPaintLayer::_Invalidate(QVRect<int32> area)
{
	if (area.IsValid())
		InvalidateLayer(area, true, nullptr);
}


void
QVPaintLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr || IsHidden() || !rect.IsValid())
		return;
	const int32 mode = MergeMethod();
	// A colour brush already has its pixels in the own bitmap, so a merge is enough; the other
	// modes are replayed on the target's pixels at each composition.
	if (fBrush.Mode() == QV_BRUSH_COLOR) {
		ComposeBeforeEffect(target, rect, mode);
		target->MergeWith(&fBitmap, rect, qv_composition_mode(mode), 255);
		ComposeAfterEffect(target, rect, mode);
		return;
	}
	ComposeBeforeEffect(target, rect, mode);
	// The stroke acts on the pixels composed so far, and only inside the
	// rectangle being composed: a root that composes several areas must
	// not blur or erase their common pixels twice. The stamps run on a
	// copy that reaches a brush width beyond the rectangle, so that the
	// modes reading neighbours see what lies there, and only the
	// rectangle's pixels are written back.
	uint32 width = 0;
	uint32 height = 0;
	fBrush.GetBrushSize(&width, &height);
	// For a brush size of 128 by 128 the margin is 129: a rectangle from 0 to 99 widens to -129 to
	// 228. Both ends are inclusive, so a row holds 358 pixels.
	const int32 margin = int32(std::max(width, height)) + 1;
	const QVRect<int32> wide(rect.left - margin, rect.top - margin,
		rect.right + margin, rect.bottom + margin);
	QVBitmap scratch(nullptr, QV_RGBA_COLOR_SPACE);
	std::vector<uint32> row(size_t(wide.right - wide.left + 1));
	for (int32 y = wide.top; y <= wide.bottom; y++) {
		target->GetLineAt(y, wide.left, wide.right, false, row.data());
		scratch.SetLineAt(row.data(), y, wide.left, wide.right);
	}
	fBrush.SetRandomSeed(kStrokeSeed);
	// Points far from the rectangle are stamped as well, so that the random numbers reach each
	// stamp in the same state whichever rectangle is composed.
	for (int32 i = 0; i < int32(fPoints.size()); i++)
		_Stamp(&scratch, i, nullptr);
	// The row buffer is wide enough to be used again, as the rectangle lies inside the widened
	// one. The pixels replace the target's without a merge, because they already contain what lay
	// below.
	for (int32 y = rect.top; y <= rect.bottom; y++) {
		scratch.GetLineAt(y, rect.left, rect.right, false, row.data());
		target->SetLineAt(row.data(), y, rect.left, rect.right);
	}
	ComposeAfterEffect(target, rect, mode);
}


void
QVPaintLayer::LoadParameters()
{
	QVToolServices* tools = QVToolServices::Current();
	if (tools == nullptr)
		return;
	QVMessage* message = tools->GetOptionMessage();
	// Extract assigns the brush to the member and keeps no pointer into the message, so message
	// and filler can be freed right after. Both calls accept a null message.
	Extract(message);
	QVOptionControl::FreeOptionMessage(message);
}


void
QVPaintLayer::Extract(QVMessage* message)
{
	void* pointer = nullptr;
	// The cast below has no check of its own: whoever adds "Stroke" must make it point to a
	// qv_filler.
	if (message == nullptr || !message->FindPointer("Stroke", &pointer)
		|| pointer == nullptr) {
		return;
	}
	fBrush = *static_cast<qv_filler*>(pointer)->GetBrushPointer();
}


void
QVPaintLayer::FillWithAttributes(QVMessage* message)
{
	if (message == nullptr)
		return;
	// The filler goes along with the message and is not kept here. FreeOptionMessage deletes both;
	// deleting the message alone would leave the filler behind.
	qv_filler* filler = new qv_filler();
	filler->SetBrush(&fBrush);
	filler->color_coef = 0.0f;
	filler->gradient_coef = 0.0f;
	filler->pattern_coef = 0.0f;
	filler->brush_coef = 1.0f;
	message->AddInt32("what", 1000);
	message->AddPointer("Stroke", filler);
}


void
QVPaintLayer::ExtractAttributes(QVMessage* message)
{
	// Taken before the brush changes: Redraw invalidates only the new frame, and a thinner brush
	// would otherwise leave the rim of the old stroke on the screen.
	const QVRect<int32> before = Frame();
	Extract(message);
	fBitmap.MakeEmpty();
	Redraw();
	if (Parent() != nullptr)
		_Invalidate(union_of(before, Frame()));
}


void
QVPaintLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		// The answer is written into the request itself.
		case 'gOPT':
			FillWithAttributes(message);
			return;
		case 'sOPT':
			ExtractAttributes(message);
			// Only after the replay, since a new brush can change the extent that the box is made
			// from.
			ResetBoundingBox(true);
			BroadcastMessage('lUTN');
			return;
		default:
			QVObjectLayer::MessageReceived(message);
	}
}


void
QVPaintLayer::MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits)
{
	if (hits == nullptr)
		return;
	const QVPoint<int32> pixel = truncated(point);
	const QVRect<int32> frame = Frame();
	// Being inside the frame is not enough: a point in a transparent gap of the stroke misses it.
	if (frame.IsValid() && pixel.x >= frame.left && pixel.x <= frame.right
		&& pixel.y >= frame.top && pixel.y <= frame.bottom
		&& fBitmap.ContainsAlpha(pixel)) {
		hits->AddItem(this);
	}
	if (ObjectMode(-1) != QV_OBJECT_IDLE)
		QVObjectLayer::MousePoint(point, hits);
}


// Starts the sequence that MouseHold continues and MouseUp ends. The seed is set here only, and
// the first stamp has brush time 0, the index of the first point.
bool
QVPaintLayer::MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks,
	int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_CREATING)
		return QVObjectLayer::MouseDown(point, buttons, clicks, tool);
	fPoints.clear();
	fPoints.push_back(point);
	fLastStamp = RoundPoint(point);
	// An inverted rectangle stands for nothing touched yet; if the stamp leaves it so, _Invalidate
	// ignores it.
	QVRect<int32> touched(1, 1, -1, -1);
	fBrush.SetRandomSeed(kStrokeSeed);
	fBrush.SetCineTime(0);
	fBrush.DrawBrush(&fBitmap, fLastStamp, &touched);
	fStrokeFrame = touched;
	_Invalidate(touched);
	return true;
}


bool
QVPaintLayer::MouseHold(QVPoint<double> point, uint32 buttons, int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_CREATING)
		return QVObjectLayer::MouseHold(point, buttons, tool);
	const QVPoint<int32> pixel = RoundPoint(point);
	// A move within the same pixel is neither stamped nor recorded, so that stamps and points stay
	// one to one: after 10.2, a move to 10.9 adds nothing.
	if (pixel == fLastStamp)
		return true;
	QVRect<int32> touched(1, 1, -1, -1);
	// Read before the point is added, the size is the index it will get: with points 0 to 2
	// stored, the new stamp has time 3, as _Stamp gives it in a replay.
	fBrush.SetCineTime(float(fPoints.size()));
	fBrush.DrawBrush(&fBitmap, pixel, &touched);
	fStrokeFrame = union_of(fStrokeFrame, touched);
	_Invalidate(touched);
	fLastStamp = pixel;
	fPoints.push_back(point);
	return true;
}


bool
QVPaintLayer::MouseUp(QVPoint<double> point, int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_CREATING)
		return QVObjectLayer::MouseUp(point, tool);
	// The release adds no stamp. Once the mode is idle, further mouse calls go to the base class.
	fBitmap.OptimizeFrame();
	SetObjectMode(QV_OBJECT_IDLE, true);
	ProcessEffect();
	return true;
}


void
QVPaintLayer::Redraw()
{
	// Without this the replay would stamp over the pixels of the previous one.
	fBitmap.MakeEmpty();
	fStrokeFrame = qv_empty_rect();
	fBrush.SetRandomSeed(kStrokeSeed);
	for (int32 i = 0; i < int32(fPoints.size()); i++)
		_Stamp(&fBitmap, i, &fStrokeFrame);
	// Shrunk as after painting, so that a restored stroke describes the same
	// box as the one archived.
	fBitmap.OptimizeFrame();
	fReferenceCenter = Center();
	const QVRect<int32> frame = fBitmap.Frame();
	if (frame.IsValid())
		fReferenceTopLeft = QVPoint<int32>(frame.left, frame.top);
	ProcessEffect();
	_Invalidate(Frame());
}


void
QVPaintLayer::AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt& rotationVector, double& rotation)
{
	// The box describes the own bitmap exactly, like an image's.
	const QVRect<int32> frame = _Extent();
	// With no extent, the arguments and the stored references keep their values.
	if (!frame.IsValid())
		return;
	position = Pt((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
	const double halfWidth = 0.5 * (frame.right - frame.left);
	const double halfHeight = 0.5 * (frame.bottom - frame.top);
	// The corners are offsets from the position: a frame from 10 to 20 across gives position 15
	// and corners at -5 and 5.
	leftTop = Pt(-halfWidth, -halfHeight);
	rightTop = Pt(halfWidth, -halfHeight);
	rightBottom = Pt(halfWidth, halfHeight);
	leftBottom = Pt(-halfWidth, halfHeight);
	rotationVector = Pt(0, 0);
	rotation = 0;
	// SuggestBoundingBox measures the next position from these two, so they must describe the same
	// frame as the box handed out.
	fReferenceCenter = position;
	fReferenceTopLeft = QVPoint<int32>(frame.left, frame.top);
}


void
QVPaintLayer::SuggestBoundingBox(Pt& position, Pt&, Pt&, Pt&, Pt&, Pt&,
	double&, bool, bool)
{
	// A stroke only moves: the bitmap by whole pixels, the points exactly.
	const QVRect<int32> before = Frame();
	const QVRect<int32> own = _Extent();
	const Pt d = position - fReferenceCenter;
	const QVPoint<int32> topLeft(fReferenceTopLeft.x + int32(d.x),
		fReferenceTopLeft.y + int32(d.y));
	QVPoint<int32> displacement(0, 0);
	if (own.IsValid()) {
		// Measured from where the stroke is now, so that repeated calls do not add up rounding.
		// With reference centre 150 and left edge 100, position 157.6 moves it by 7 to 107;
		// position 160.2 then aims at 110 and moves it by 3.
		displacement = QVPoint<int32>(topLeft.x - own.left,
			topLeft.y - own.top);
		if (fBitmap.Frame().IsValid())
			fBitmap.MoveBy(displacement);
		if (fStrokeFrame.IsValid()) {
			fStrokeFrame.OffsetBy(displacement.x, displacement.y);
		}
		MoveEffectBy(displacement);
	}
	const Pt shift = position - Center();
	for (Pt& point : fPoints)
		point += shift;
	// Covers the old place as well as the new one, so that the stroke is also cleared from where
	// it was.
	_Invalidate(union_of(before, Frame()));
	TranslateFiltersBy(displacement);
}
