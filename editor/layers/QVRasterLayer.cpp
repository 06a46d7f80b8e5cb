// The vector object: construction, the archive, the shared rasteriser and
// the redraw, composition, frames and replication.
#include "QVRasterLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVVectorEntity.h"
#include "QVVectorFreeHand.h"
#include "QVVectorText.h"

QVZipSketcher cur_sketcher;

namespace {

const char* const kTypeNames[] = {"Line", "Bezier", "Rectangle", "Ellipse",
	"Polyline", "Arc", "Text", "Free Hand", "Round Rectangle",
	"Text on Bezier"};

// The kind a restored shape stands for when the archive does not say.
int32
kind_of_entity(QVVectorEntity* entity)
{
	if (entity == nullptr)
		return -1;
	switch (entity->Type()) {
		case QV_ENTITY_ARC: return QV_VECTOR_ARC;
		case QV_ENTITY_BEZIER: return QV_VECTOR_BEZIER;
		case QV_ENTITY_ELLIPSE: return QV_VECTOR_ELLIPSE;
		case QV_ENTITY_FREEHAND: return QV_VECTOR_FREEHAND;
		case QV_ENTITY_POLYLINE: return QV_VECTOR_POLYLINE;
		case QV_ENTITY_RECTANGLE: return QV_VECTOR_RECTANGLE;
		case QV_ENTITY_ROUNDRECT: return QV_VECTOR_ROUNDRECT;
		case QV_ENTITY_TEXT: return QV_VECTOR_TEXT;
		case QV_ENTITY_TEXT_BEZIER: return QV_VECTOR_TEXT_BEZIER;
		default: return -1;
	}
}

}	// namespace


int32
qv_pixel_of(double value)
{
	constexpr double kLimit = 1073741824.0;
	if (!(value == value))
		return 0;
	if (value > kLimit)
		return int32(kLimit);
	if (value < -kLimit)
		return -int32(kLimit);
	return int32(value);
}


QVRect<int32>
qv_pixel_frame(const QVRect<double>& rect)
{
	return QVRect<int32>(qv_pixel_of(rect.left), qv_pixel_of(rect.top),
		qv_pixel_of(rect.right), qv_pixel_of(rect.bottom));
}


QVRasterLayer::QVRasterLayer(int32 id, const char* name, int32 kind)
	:
	QVObjectLayer(id, name, kind),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fKnobs(QVPoint<double>(0, 0), 16),
	fSelectedKnobs(QVPoint<double>(0, 0), 16),
	fHandles(QVPoint<double>(0, 0), 16),
	fSelectionAreas(QVPoint<double>(0, 0), 16),
	fGradients(nullptr, 16)
{
	_InitFields();
	fFresh = true;
	fKind = kind;
}


QVRasterLayer::QVRasterLayer(QVMessage* archive, QVEnvelopManager* manager)
	:
	QVObjectLayer(archive),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fKnobs(QVPoint<double>(0, 0), 16),
	fSelectedKnobs(QVPoint<double>(0, 0), 16),
	fHandles(QVPoint<double>(0, 0), 16),
	fSelectionAreas(QVPoint<double>(0, 0), 16),
	fGradients(nullptr, 16)
{
	_InitFields();
	fFresh = false;
	fKind = -1;

	QVDrawingHold drawing;
	cur_sketcher.SetBuffer(&fBitmap);
	QVRect<int32> frame = qv_empty_rect();
	if (archive != nullptr)
		archive->FindRect("QVRL:Frame", &frame);
	cur_sketcher.SetFrame(frame);

	// The shape: an archive without "object_type", or with one that names
	// no shape or gives none, leaves the layer without a shape (not valid,
	// so that the loader drops it).
	int32 type = 0;
	if (archive != nullptr && archive->FindInt32("object_type", &type))
		fEntity = QVInstantiateEntity(archive, ID(), manager);

	if (archive == nullptr || !archive->FindInt32("type_id", &fKind))
		fKind = kind_of_entity(fEntity);

	if (fEntity != nullptr) {
		fEntity->Awake();
		if (fKind == QV_VECTOR_TEXT) {
			QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
			if (text != nullptr)
				text->endTextEdit();
		}
	}
	cur_sketcher.SetBuffer(&fBitmap);
	RedrawObject(true);
}


void
QVRasterLayer::_InitFields()
{
	fEntity = nullptr;
	fMouseDown = 0;
	fClicks = 0;
	fDragState = -1;
	fLastFrame = qv_empty_rect();
	fDownPoint = QVPoint<double>(-1, -1);
	fLastPoint = QVPoint<double>(-1, -1);
	fCentreCache = QVPoint<double>(0, 0);
	fOriginCache = QVPoint<double>(0, 0);
	fTextRedraw = false;
	fDrawCount = 0;
}


QVRasterLayer::~QVRasterLayer()
{
	delete fEntity;
	_FreeGradients();
}


void
QVRasterLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVObjectLayer::Archive(archive, deep);
	archive->ReplaceString("Class", Type());
	if (fEntity != nullptr)
		fEntity->ArchiveIn(archive);
	archive->AddInt32("type_id", fKind);
	archive->AddRect("QVRL:Frame", _BitmapFrame());
}


bool
QVRasterLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVRasterLayer") == 0)
		return true;
	return QVObjectLayer::InheritsFrom(className);
}


const char*
QVRasterLayer::Type()
{
	if (fKind < 0 || fKind > QV_VECTOR_TEXT_BEZIER)
		return "None";
	return kTypeNames[fKind];
}


QVRect<int32>
QVRasterLayer::_BitmapFrame() const
{
	const QVRect<int32> frame = fBitmap.Frame();
	return frame.IsValid() ? frame : qv_empty_rect();
}


void
QVRasterLayer::_DrawEntity(bool final)
{
	fEntity->SetDisplay(PreviewMode());
	fEntity->drawIn(&cur_sketcher, final);
	fDrawCount++;
}


void
QVRasterLayer::RedrawObject(bool finished)
{
	if (fEntity == nullptr)
		return;
	{
		// One drawing at a time through the shared rasteriser, from pointing
		// it at the bitmap to the end of the shape's drawing.
		QVDrawingHold drawing;
		cur_sketcher.SetBuffer(&fBitmap);
		fEntity->resetBox();
		fEntity->resetBounds();
		fEntity->resetKnobs();
		QVRect<double> bounds(1, 1, -1, -1);
		fEntity->getBounds(&bounds);
		const QVRect<int32> pixels = qv_pixel_frame(bounds);
		cur_sketcher.SetFrame(QVRect<int32>(pixels.left - 64, pixels.top - 64,
			pixels.right + 64, pixels.bottom + 64));
		fBitmap.MakeEmpty();
		_DrawEntity(finished);
	}

	const QVRect<int32> frame = Frame();
	InvalidateLayer(fLastFrame.IsValid() ? qv_frame_union(fLastFrame, frame)
		: frame, true, nullptr);
	fLastFrame = Frame();
	fCentreCache = Center();
	const QVRect<int32> drawn = _BitmapFrame();
	fOriginCache = QVPoint<double>(drawn.left, drawn.top);

	const qv_object_mode mode = ObjectMode(-1);
	if (finished && mode != QV_OBJECT_LOCAL && mode != QV_OBJECT_CREATING)
		ProcessEffect();
	else
		ClearEffect();
}


// A free-hand path gets a point at every step of the drag: drawing it whole
// each time made a step cost as much as the path is long, and a long path
// took minutes. Where the preview allows, only the newest segments are
// drawn over the last preview and only their area is invalidated; the
// release draws the path whole and final. A path whose preview a partial
// drawing cannot reproduce is drawn whole at each step.
void
QVRasterLayer::_DrawFreeHandStep()
{
	QVVectorFreeHand* path = dynamic_cast<QVVectorFreeHand*>(fEntity);
	if (path == nullptr || !_BitmapFrame().IsValid() || !path->canDrawTail()) {
		RedrawObject(false);
		return;
	}
	QVRect<double> tail(1, 1, -1, -1);
	path->getTailBounds(&tail);
	const QVRect<int32> area = qv_pixel_frame(tail);
	{
		QVDrawingHold drawing;
		cur_sketcher.SetBuffer(&fBitmap);
		// The path's bounds grew with the point in addPoint; its knobs
		// follow them.
		fEntity->resetKnobs();
		cur_sketcher.SetFrame(QVRect<int32>(area.left - 64, area.top - 64,
			area.right + 64, area.bottom + 64));
		fEntity->SetDisplay(PreviewMode());
		path->drawTailIn(&cur_sketcher);
		fDrawCount++;
	}
	InvalidateLayer(area, true, nullptr);
	fLastFrame = Frame();
	fCentreCache = Center();
	const QVRect<int32> drawn = _BitmapFrame();
	fOriginCache = QVPoint<double>(drawn.left, drawn.top);
	ClearEffect();
}


void
QVRasterLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr || IsHidden())
		return;
	const QVRect<int32> frame = Frame();
	QVRect<int32> area(std::max(rect.left, frame.left),
		std::max(rect.top, frame.top), std::min(rect.right, frame.right),
		std::min(rect.bottom, frame.bottom));
	if (!area.IsValid())
		return;
	const int32 mode = MergeMethod();
	ComposeBeforeEffect(target, area, mode);
	target->MergeWith(&fBitmap, area, qv_composition_mode(mode), 255);
	ComposeAfterEffect(target, area, mode);
}


void
QVRasterLayer::NotifyPreviewModification()
{
	if (fEntity == nullptr)
		return;
	QVDrawingHold drawing;
	cur_sketcher.SetBuffer(&fBitmap);
	cur_sketcher.SetFrame(fLastFrame);
	if (fLastFrame.IsValid())
		fBitmap.Erase(fLastFrame);
	_DrawEntity(true);
}


QVRect<int32>
QVRasterLayer::Frame()
{
	const QVRect<int32> frame = QVObjectLayer::Frame();
	const QVRect<int32> drawn = _BitmapFrame();
	if (!drawn.IsValid())
		return frame;
	if (!frame.IsValid())
		return drawn;
	return QVRect<int32>(std::min(frame.left, drawn.left),
		std::min(frame.top, drawn.top), std::max(frame.right, drawn.right),
		std::max(frame.bottom, drawn.bottom));
}


QVRect<int32>
QVRasterLayer::RealFrame()
{
	// The drawn pixels' own box, found without shrinking the bitmap to it: a
	// command that only asks where the object shows (Flatten, a selection
	// of objects) leaves the object as it was, so that its Undo gives back
	// the same document.
	if (!_BitmapFrame().IsValid())
		return Frame();
	const QVRect<int32> frame = fBitmap.VisibleFrame();
	return frame.IsValid() ? frame : qv_empty_rect();
}


QVLayer*
QVRasterLayer::Replicate()
{
	QVMessage archive(uint32(0));
	Archive(&archive, false);
	return new QVRasterLayer(&archive, EnvelopManager());
}
