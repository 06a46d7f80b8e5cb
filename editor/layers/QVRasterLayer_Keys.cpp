// The vector object's keys: Escape and Enter end the creation or the local
// editing; a text types and moves its insertion point, drawn from the
// changed glyph on; a Bézier path deletes its selected part and adds or
// removes tangent handles.
#include "QVRasterLayer.h"

#include <cstring>
#include <string>

#include "QVVectorBezier.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"

namespace {

constexpr char kEscape = 0x1b;
constexpr char kEnter = 0x0a;
constexpr char kBackspace = 0x08;
constexpr char kDelete = 0x7f;
constexpr char kInsert = 0x05;

}	// namespace


QVRect<int32>
QVRasterLayer::_RefreshBounds()
{
	fEntity->resetBox();
	fEntity->resetBounds();
	fEntity->resetKnobs();
	QVRect<double> bounds(1, 1, -1, -1);
	fEntity->getBounds(&bounds);
	return qv_pixel_frame(bounds);
}


bool
QVRasterLayer::KeyDown(const char* bytes, uint32 modifiers, uint32, int32)
{
	if (bytes == nullptr)
		return true;
	const char c = bytes[0];
	cur_sketcher.SetBuffer(&fBitmap);
	if (c == kEscape || c == kEnter) {
		EndCreation();
		return false;
	}
	const qv_object_mode mode = ObjectMode(-1);
	if (mode != QV_OBJECT_CREATING && mode != QV_OBJECT_LOCAL)
		return true;
	// The shape's key handling may write to the bytes it is given.
	std::string key(bytes);
	const bool control = (modifiers & 0x04) != 0;

	if (fKind == QV_VECTOR_TEXT) {
		QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
		if (text == nullptr)
			return false;
		QVRect<double> oldBox(1, 1, -1, -1);
		text->getBox(&oldBox);
		int position = 0;
		const bool changed = text->keyStroke(&key[0], modifiers, position);
		if (changed) {
			_FreshAttributes();
			const QVRect<int32> rect = _RefreshBounds();
			{
				// Only the glyphs from the changed one on are erased and drawn
				// again, over what stays of the drawing.
				QVDrawingHold drawing;
				cur_sketcher.SetBuffer(&fBitmap);
				text->eraseFromPos(&cur_sketcher, position, oldBox);
				cur_sketcher.SetFrame(rect);
				_DrawEntity(false);
			}
			InvalidateLayer(fLastFrame.IsValid()
				? qv_frame_union(fLastFrame, rect) : rect, true, nullptr);
			fLastFrame = rect;
			return true;
		}
		const QVRect<int32> rect = _RefreshBounds();
		ResetSelection();
		_InvalidateSelectionArea(rect);
		return true;
	}

	if (fKind == QV_VECTOR_BEZIER
		|| (fKind == QV_VECTOR_TEXT_BEZIER && control)) {
		QVVectorBezier* bezier = dynamic_cast<QVVectorBezier*>(fEntity);
		if (bezier != nullptr) {
			if (c == kBackspace)
				bezier->deleteSelectedPart();
			else if (c == kDelete)
				bezier->RemoveTgt();
			else if (c == kInsert)
				bezier->AddTgts();
		}
		RedrawObject(false);
		return true;
	}

	if (fKind == QV_VECTOR_TEXT_BEZIER) {
		QVVectorTextBezier* text = dynamic_cast<QVVectorTextBezier*>(fEntity);
		if (text == nullptr)
			return true;
		if (text->keyStroke(cur_sketcher, &key[0], modifiers)) {
			RedrawObject(false);
			return true;
		}
		const QVRect<int32> rect = _RefreshBounds();
		ResetSelection();
		_InvalidateSelectionArea(rect);
		return true;
	}
	return true;
}


bool
QVRasterLayer::KeyUp(const char*, uint32, uint32, int32)
{
	return true;
}
