// The image object: construction, the archive and the older archive forms,
// the animation envelope, the box and its rendering, composition.
#include "QVBitmapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

namespace {

// Keeps an image object as two things: the source rasters, either a single one or a list of
// animation frames, and fBitmap, which holds the pixels as shown at their present place, size and
// turn. SuggestBoundingBox turns a requested box into new contents of fBitmap, by moving, copying
// or resampling the source, and composition merges fBitmap into a target. For an animation the
// envelope fAnimation yields an index into the frame list, and fCurrent points at that frame, or
// is null when the index is outside it. The archive stores the sources and the shown frame, from
// which the constructor rebuilds fBitmap. Frames are inclusive, so a width is right - left + 1.
typedef QVPoint<double> Pt;

// The mode used wherever the object fills its own bitmap. Merging into a target takes its mode
// from MergeMethod.
const int32 kCopy = 17;

// An invalid rectangle counts as empty and must not enter the minimum and maximum, where its
// coordinates would stretch the result. Otherwise the union is the enclosing box, gaps included:
// (0, 0, 9, 9) and (20, 5, 29, 14) give (0, 0, 29, 14).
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

// Item `index` of the older raw form: exactly width x height pixel words.
// Sizes at or below 0, beyond the cap, or data of another length give no
// raster.
QVRaster*
legacy_raster(QVMessage* archive, int32 index, int32 width, int32 height)
{
	// The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass the cap.
	// The test comes before anything is allocated.
	if (width <= 0 || height <= 0
		|| int64(width) * height > QVBitmapLayer::kMaxLegacyPixels) {
		return nullptr;
	}
	const void* data = nullptr;
	int32 size = 0;
	if (!archive->FindData("QVBL:Raster", 'RAWT', index, &data, &size)
		|| data == nullptr || int64(size) != int64(width) * height * 4) {
		return nullptr;
	}
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1,
		height - 1), nullptr, QV_RGBA_COLOR_SPACE);
	if (raster->Bits() == nullptr) {
		delete raster;
		return nullptr;
	}
	const uint8* source = static_cast<const uint8*>(data);
	// The archived rows lie packed at width x 4 bytes, while the raster's rows may be longer, so
	// they are copied one at a time.
	for (int32 y = 0; y < height; y++) {
		memcpy(static_cast<uint8*>(raster->Bits()) + size_t(y)
			* raster->BytesPerRow(), source + size_t(y) * width * 4,
			size_t(width) * 4);
	}
	return raster;
}

// A raster from its archive; one without pixels counts as none.
QVRaster*
archived_raster(QVMessage* archive)
{
	// A constructor cannot report failure, so missing pixels or an invalid frame are the signs
	// that the archive held no usable raster. The caller owns what is returned.
	QVRaster* raster = new QVRaster(archive);
	if (raster->Bits() == nullptr || !raster->Frame().IsValid()) {
		delete raster;
		return nullptr;
	}
	return raster;
}

}	// namespace


QVBitmapLayer::QVBitmapLayer()
	:
	QVObjectLayer(-1, nullptr, 0),
	fInterpolation(true),
	fCurrent(nullptr),
	fFrames(nullptr),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fAnimation(nullptr),
	fPreviousFrame(qv_empty_rect()),
	fResamples(0)
{
}


// The object takes over the raster, moves it to `where` and deletes it in the end. A null raster
// makes an object that shows nothing.
QVBitmapLayer::QVBitmapLayer(int32 id, QVRaster* raster, const char* name,
	QVPoint<int32> where)
	:
	QVObjectLayer(id, name, 0),
	fInterpolation(true),
	fCurrent(raster),
	fFrames(nullptr),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fAnimation(nullptr),
	fPreviousFrame(qv_empty_rect()),
	fResamples(0)
{
	if (fCurrent != nullptr) {
		fCurrent->OffsetTo(where);
		fBitmap.SetRaster(fCurrent, fCurrent->Frame());
	}
}


// The object takes over the list. fCurrent only points at one of its items. The envelope has no
// keys yet; SelfAdded gives it some once the object is in a document.
QVBitmapLayer::QVBitmapLayer(int32 id, QVRasterList* frames,
	const char* name, QVPoint<int32> where)
	:
	QVObjectLayer(id, name, 0),
	fInterpolation(true),
	fCurrent(nullptr),
	fFrames(frames),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fAnimation(new QVEnvelopInt32(uint32(id), "Animation")),
	fPreviousFrame(qv_empty_rect()),
	fResamples(0)
{
	// A null list becomes an empty one, so an animation made this way always has a frame list and
	// later code can count it.
	if (fFrames == nullptr)
		fFrames = new QVRasterList(nullptr, 32);
	fCurrent = fFrames->ItemAt(0);
	if (fCurrent != nullptr) {
		fCurrent->OffsetTo(where);
		fBitmap.SetRaster(fCurrent, fCurrent->Frame());
	}
}


QVBitmapLayer::QVBitmapLayer(int32 id, QVBitmap* source, const char* name)
	:
	QVObjectLayer(id, name, 0),
	fInterpolation(true),
	fCurrent(nullptr),
	fFrames(nullptr),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fAnimation(nullptr),
	fPreviousFrame(qv_empty_rect()),
	fResamples(0)
{
	// Without a source, or with an empty one, the object stays without a picture.
	if (source == nullptr)
		return;
	const QVRect<int32> frame = source->Frame();
	if (!frame.IsValid())
		return;
	// The shown pixels are merged into the object's own bitmap, and the raster fetched for the
	// same frame becomes the source that it owns. The caller keeps `source`.
	fBitmap.MergeWith(source, frame, kCopy, 255);
	fCurrent = source->Raster(frame);
}


QVBitmapLayer::QVBitmapLayer(QVMessage* archive)
	:
	QVObjectLayer(archive),
	fInterpolation(true),
	fCurrent(nullptr),
	fFrames(nullptr),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fAnimation(nullptr),
	fPreviousFrame(qv_empty_rect()),
	fResamples(0)
{
	if (archive == nullptr)
		return;
	int32 height = 0;
	// Only the older raw form uses these two sizes; a raster archive brings its own frame.
	int32 width = 0;
	archive->FindInt32("QVBL:Height", &height);
	archive->FindInt32("QVBL:Width", &width);
	archive->FindBool("QVBL:Interpolation", &fInterpolation);

	QVMessage item(uint32(0));
	// Either envelope marks an animation: "QVBL:Animation" is the older kind and "QVBL:Anim" the
	// kind Archive writes. With neither, only the first raster is read.
	const bool older = archive->FindMessage("QVBL:Animation", &item);
	QVMessage anim(uint32(0));
	const bool animated = archive->FindMessage("QVBL:Anim", &anim);
	if (!older && !animated) {
		QVMessage rasterArchive(uint32(0));
		if (archive->FindMessage("QVBL:RasterArchive", &rasterArchive))
			fCurrent = archived_raster(&rasterArchive);
		else
			fCurrent = legacy_raster(archive, 0, width, height);
	} else {
		fFrames = new QVRasterList(nullptr, 32);
		QVMessage rasterArchive(uint32(0));
		if (archive->FindMessage("QVBL:RasterArchive", &rasterArchive)) {
			for (int32 i = 0; archive->FindMessage("QVBL:RasterArchive", i,
					&rasterArchive); i++) {
				// An unreadable raster is added as null and not skipped, so the frames after it
				// keep the indices that the envelope refers to.
				fFrames->AddItem(archived_raster(&rasterArchive));
			}
		} else {
			for (int32 i = 0;; i++) {
				// The raw form has no count, so reading ends at the first item that is missing or
				// has the wrong length.
				QVRaster* raster = legacy_raster(archive, i, width, height);
				if (raster == nullptr)
					break;
				fFrames->AddItem(raster);
			}
		}
		if (older) {
			// The older envelope ran from 0 to 1 over the whole list.
			QVEnvelopDouble oldEnvelope(&item, uint32(ID()));
			fAnimation = new QVEnvelopInt32(uint32(ID()), "Animation");
			const int32 count = fFrames->CountItems();
			QVList<QVKeyFrame*>* keys = oldEnvelope.KeyFrameList();
			for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++) {
				QVKeyFrameDouble* key
					= dynamic_cast<QVKeyFrameDouble*>(keys->ItemAt(i));
				if (key == nullptr)
					continue;
				// Fractions become frame indices, rounded to the nearest: with 5 frames, 0.3 gives
				// 0.3 x 4 + 0.5 = 1.7 and so index 1, while 1 gives index 4. Keys of another type
				// are skipped above.
				fAnimation->SetValue(int32(std::floor(key->Data()
					* (count - 1) + 0.5)), key->FrameNumber());
			}
			// The current frame is carried over before the raster is looked up below, since that
			// lookup uses the envelope's value.
			fAnimation->SetCurrentFrame(oldEnvelope.CurrentFrame());
		} else
			fAnimation = new QVEnvelopInt32(&anim, uint32(ID()));
		fCurrent = _RasterAtEnvelope();
	}
	if (fCurrent == nullptr)
		return;

	QVRect<int32> frame = qv_empty_rect();
	archive->FindRect("QVBL:Frame", &frame);
	// The frame comes from the document: one beyond the cap would ask for a
	// transformed copy of any size, so the raster is shown as it is.
	const bool sane = frame.IsValid()
		&& (int64(frame.right) - frame.left + 1)
			* (int64(frame.bottom) - frame.top + 1) <= kMaxLegacyPixels;
	if (frame != fCurrent->Frame() && sane) {
		// The saved frame is that of the shown picture, so a difference from the raster's own
		// frame means the picture was moved, scaled or turned, and it is made again from the
		// source with the saved rotation and centre.
		QVRaster* scaled = _Scaled(frame, Rotation(),
			Center() + RotationVector());
		if (scaled != nullptr) {
			// The scaled raster is deleted right after this call, so the bitmap must not depend on
			// it.
			fBitmap.SetRaster(scaled, frame);
			delete scaled;
		}
	} else
		fBitmap.SetRaster(fCurrent, fCurrent->Frame());
}


QVBitmapLayer::~QVBitmapLayer()
{
	// With a frame list fCurrent points at one of the list's items and must not be deleted as
	// well; without one the object owns it.
	if (fFrames != nullptr)
		delete fFrames;
	else
		delete fCurrent;
	delete fAnimation;
}


void
QVBitmapLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVObjectLayer::Archive(archive, deep);
	// The base class has filled in its part by now, so this call has to follow it for this class's
	// name to stand in the archive.
	archive->ReplaceString("Class", "QVBitmapLayer");
	// This is the frame as shown, while height and width below are those of the source raster. The
	// constructor compares the shown frame with the raster's own to see whether it must resample.
	archive->AddRect("QVBL:Frame", fBitmap.Frame());
	const QVRect<int32> frame = fCurrent != nullptr ? fCurrent->Frame()
		: qv_empty_rect();
	archive->AddInt32("QVBL:Height", fCurrent != nullptr
		? frame.bottom - frame.top + 1 : 0);
	archive->AddInt32("QVBL:Width", fCurrent != nullptr
		? frame.right - frame.left + 1 : 0);
	archive->AddBool("QVBL:Interpolation", fInterpolation);
	// A still image gives a list of one, so both kinds share this loop and the same field name.
	QVList<QVRaster*> rasters = RasterList();
	for (int32 i = 0; i < rasters.CountItems(); i++) {
		QVRaster* raster = rasters.ItemAt(i);
		if (raster == nullptr)
			continue;
		QVMessage rasterArchive(uint32(0));
		raster->Archive(&rasterArchive);
		archive->AddMessage("QVBL:RasterArchive", &rasterArchive);
	}
	// The envelope is what tells the two kinds apart on reading: a list of rasters without it
	// would come back as a still image made of the first.
	if (IsAnimation()) {
		QVMessage anim(uint32(0));
		fAnimation->Archive(&anim);
		archive->AddMessage("QVBL:Anim", &anim);
	}
}


bool
QVBitmapLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVBitmapLayer") == 0)
		return true;
	return QVObjectLayer::InheritsFrom(className);
}


void
QVBitmapLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr || IsHidden())
		return;
	const QVRect<int32> frame = Frame();
	// The frame includes the effects, so the area may reach beyond the bitmap itself; a shadow
	// outside the picture, for example, would still be composed.
	const QVRect<int32> area(std::max(rect.left, frame.left),
		std::max(rect.top, frame.top), std::min(rect.right, frame.right),
		std::min(rect.bottom, frame.bottom));
	if (!area.IsValid())
		return;
	const int32 mode = MergeMethod();
	// What an effect draws before the merge lies below the picture and what it draws after lies
	// above, so the order of the three calls matters.
	ComposeBeforeEffect(target, area, mode);
	target->MergeWith(&fBitmap, area, qv_composition_mode(mode), 255);
	ComposeAfterEffect(target, area, mode);
}


bool
QVBitmapLayer::ComposesOpaque(QVRect<int32> rect)
{
	// Merged in Normal mode at full strength without effects, its opaque
	// pixels replace what lies below.
	return !IsHidden() && !IsEffectEnabled() && MergeMethod() == 0
		&& fBitmap.IsOpaque(rect);
}


// Answers whether this layer's pixels may be left out, and if so does what remains to be done for
// it. False means that the layer has to be composed after all, because its effects need to run.
bool
QVBitmapLayer::SkipComposition(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr || IsHidden())
		return true;
	if (IsEffectEnabled())
		return false;
	const QVRect<int32> frame = Frame();
	const QVRect<int32> area(std::max(rect.left, frame.left),
		std::max(rect.top, frame.top), std::min(rect.right, frame.right),
		std::min(rect.bottom, frame.bottom));
	if (!area.IsValid())
		return true;
	// What the merge does besides its pixels: the target's frame grows.
	if (!target->IsFrameLocked())
		target->AddFrame(fBitmap.Frame());
	return true;
}


// Joins the effects' frame with the bitmap's. Anything invalid is replaced by qv_empty_rect, so
// callers need only one test, IsValid.
QVRect<int32>
QVBitmapLayer::Frame()
{
	const QVRect<int32> effects = QVObjectLayer::Frame();
	const QVRect<int32> own = fBitmap.Frame();
	const QVRect<int32> result = union_of(
		effects.IsValid() ? effects : qv_empty_rect(),
		own.IsValid() ? own : qv_empty_rect());
	return result.IsValid() ? result : qv_empty_rect();
}


void
QVBitmapLayer::Hide(bool hidden)
{
	QVObjectLayer::Hide(hidden);
	if (Parent() != nullptr)
		Parent()->InvalidateLayer(Frame(), true, nullptr);
}


void
QVBitmapLayer::Lock(bool locked)
{
	QVObjectLayer::Lock(locked);
	InvalidateSelection(Frame(), true, nullptr);
}


// An index outside the list is not clamped: it gives null, and the object then shows nothing at
// that time.
QVRaster*
QVBitmapLayer::_RasterAtEnvelope()
{
	if (fFrames == nullptr || fAnimation == nullptr)
		return nullptr;
	const int32 index = fAnimation->Value();
	if (index < 0 || index >= fFrames->CountItems())
		return nullptr;
	return fFrames->ItemAt(index);
}


void
QVBitmapLayer::SelfAdded()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (IsAnimation() && manager != nullptr) {
		manager->AddEnvelop(fAnimation);
		if (fAnimation->CountKeyFrames() <= 0) {
			// The rasters play one per frame from the current one on.
			const int32 count = fFrames->CountItems();
			// With 5 rasters and current frame 10, the keys are value 0 at frame 10 and value 4 at
			// frame 14. An empty list or a single raster gives 0 for both, at the same frame.
			const int32 frame = fAnimation->CurrentFrame();
			fAnimation->SetValue(0, frame);
			fAnimation->SetValue(std::max(count - 1, 0),
				frame + std::max(count - 1, 0));
		}
		QVRaster* raster = _RasterAtEnvelope();
		fCurrent = raster;
		if (raster != nullptr) {
			// Each raster carries a position of its own, so the chosen one is first moved to where
			// the object is shown; otherwise it would be merged in the wrong place.
			const QVRect<int32> own = fBitmap.Frame();
			if (own.IsValid())
				raster->OffsetTo(own.left, own.top);
			fBitmap.MergeWith(raster, raster->Frame(), kCopy, 255);
		}
	}
	QVObjectLayer::SelfAdded();
	ProcessEffect();
	if (ObjectMode(-1) == QV_OBJECT_CREATING)
		SetObjectMode(QV_OBJECT_IDLE, true);
}


// Takes back what SelfAdded registered. The envelope stays with the object, whose destructor
// deletes it.
void
QVBitmapLayer::SelfRemoved()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (IsAnimation() && manager != nullptr)
		manager->RemoveEnvelop(fAnimation);
	QVObjectLayer::SelfRemoved();
}


void
QVBitmapLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'gOPT':
			// The answer is written into the request itself. 'sOPT' takes the same fields back and
			// then announces the change.
			FillWithAttributes(message);
			return;
		case 'sOPT':
			ExtractAttributes(message);
			BroadcastMessage('lUTN');
			return;
		default:
			QVObjectLayer::MessageReceived(message);
	}
}


void
QVBitmapLayer::FillWithAttributes(QVMessage* message)
{
	if (message == nullptr)
		return;
	// ExtractAttributes looks for this same number and ignores a message without it, so the two
	// must stay equal.
	message->AddInt32("what", 3000);
	message->AddInt32("_count_images", IsAnimation()
		? fFrames->CountItems() : 1);
	message->AddBool("_interpolation", fInterpolation);
}


void
QVBitmapLayer::ExtractAttributes(QVMessage* message)
{
	int32 what = 0;
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 3000) {
		return;
	}
	message->FindBool("_interpolation", &fInterpolation);
	// The interpolation setting has an effect only when _Scaled runs, and pixels already made do
	// not change with it, so the box is updated afterwards.
	UpdateBoundingBox(true, true);
}


// The list is a new one, but its rasters are still the object's own: callers must not delete them.
// An animation may contribute null entries.
QVList<QVRaster*>
QVBitmapLayer::RasterList()
{
	QVList<QVRaster*> rasters(nullptr, 16);
	if (IsAnimation()) {
		for (int32 i = 0; i < fFrames->CountItems(); i++)
			rasters.AddItem(fFrames->ItemAt(i));
	} else if (fCurrent != nullptr)
		rasters.AddItem(fCurrent);
	return rasters;
}


// Exchanges the sources only. fBitmap keeps its old pixels until a box is suggested or the object
// is added again. A still image takes just the first raster.
void
QVBitmapLayer::SetRasterList(QVList<QVRaster*>* rasters)
{
	if (rasters == nullptr)
		return;
	if (IsAnimation()) {
		fFrames->MakeEmpty();
		for (int32 i = 0; i < rasters->CountItems(); i++)
			fFrames->AddItem(rasters->ItemAt(i));
		fCurrent = _RasterAtEnvelope();
	} else
		fCurrent = rasters->ItemAt(0);
}


void
QVBitmapLayer::AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt& rotationVector, double& rotation)
{
	const QVRect<int32> frame = fBitmap.Frame();
	// An object without pixels leaves all the arguments as the caller set them.
	if (!frame.IsValid())
		return;
	const double w = frame.right - frame.left;
	const double h = frame.bottom - frame.top;
	// The exact centre: a centre cut to whole pixels put the box's
	// left-top half a pixel out, and the next commit of the box moved the
	// image by one pixel.
	position = Pt((frame.left + frame.right) / 2.0,
		(frame.top + frame.bottom) / 2.0);
	// Corners are given relative to the centre. A frame from 10 to 19 has w = 9, centre 14.5 and
	// left corner -4.5, which add up to exactly 10 again when SuggestBoundingBox rounds down.
	leftTop = Pt(-0.5 * w, -0.5 * h);
	rightTop = Pt(0.5 * w, -0.5 * h);
	rightBottom = Pt(0.5 * w, 0.5 * h);
	leftBottom = Pt(-0.5 * w, 0.5 * h);
	rotationVector = Pt(0, 0);
	rotation = 0;
}


// Always starts from the source raster and never from the shown pixels, so repeated scaling or
// turning does not pile up losses. The caller deletes the result, which may be null. fResamples
// counts the calls, whether or not they succeed.
QVRaster*
QVBitmapLayer::_Scaled(QVRect<int32> frame, double rotation, Pt centre)
{
	if (fCurrent == nullptr)
		return nullptr;
	fResamples++;
	return fCurrent->CreateScaled(frame, fInterpolation, rotation, centre);
}


// Redraws both the place left and the place now taken. fPreviousFrame must therefore be stored
// before anything moves, as SuggestBoundingBox does first.
void
QVBitmapLayer::_InvalidateChange()
{
	const QVRect<int32> now = Frame();
	const QVRect<int32> area = fPreviousFrame.IsValid()
		? union_of(fPreviousFrame, now) : now;
	if (area.IsValid())
		InvalidateLayer(area, true, nullptr);
}


// Takes the cheapest way to the new box: nothing but a redraw if it is unchanged, a move if only
// its place differs, a plain copy if the raster already fits, and otherwise a resample from the
// source. Only the left-top and right-bottom corners are used.
void
QVBitmapLayer::SuggestBoundingBox(Pt& position, Pt& leftTop, Pt&,
	Pt& rightBottom, Pt&, Pt& rotationVector, double& rotation, bool redraw,
	bool frameSwitch)
{
	// Turns are kept in whole degrees.
	rotation = std::floor(360.0 * rotation / (2 * M_PI) + 0.5) / 360.0
		* 2 * M_PI;
	fPreviousFrame = Frame();
	const QVRect<int32> target(int32(std::floor(position.x + leftTop.x)),
		int32(std::floor(position.y + leftTop.y)),
		int32(std::floor(position.x + rightBottom.x)),
		int32(std::floor(position.y + rightBottom.y)));

	// A new animation frame forces the pixels to be made anew even when the box stays the same;
	// without a change of raster the quick paths below remain open.
	if (frameSwitch && IsAnimation()) {
		QVRaster* raster = _RasterAtEnvelope();
		if (raster != fCurrent) {
			fCurrent = raster;
			redraw = true;
		}
	}
	// Every later use checks for the missing raster (an index outside the
	// frame list shows nothing).
	const QVRect<int32> own = fBitmap.Frame();
	const bool sameSize = own.IsValid()
		&& target.right - target.left == own.right - own.left
		&& target.bottom - target.top == own.bottom - own.top;
	// The exact comparison works because the rotation was just rounded to whole degrees, so tiny
	// differences from dragging have gone.
	const bool unturned = rotation == OldRotation()
		&& rotationVector == OldRotationVector();

	if (!redraw && sameSize && unturned) {
		if (target.left == own.left && target.top == own.top) {
			_InvalidateChange();
			return;
		}
		const QVPoint<int32> offset(target.left - own.left,
			target.top - own.top);
		fBitmap.MoveTo(QVPoint<int32>(target.left, target.top));
		// A picture of the box's size lies where it shows, as a redraw
		// puts it: a move and its undo leave the object as it was.
		if (fCurrent != nullptr) {
			const QVRect<int32> source = fCurrent->Frame();
			if (target.right - target.left == source.right - source.left
				&& target.bottom - target.top == source.bottom - source.top)
				fCurrent->OffsetTo(target.left, target.top);
		}
		// The effects and filters have positions of their own and are shifted by the same offset
		// as the picture, so they need not be computed again.
		MoveEffectBy(offset);
		_InvalidateChange();
		TranslateFiltersBy(offset);
		return;
	}

	// Computed in 64 bits, since the sides of an extreme box would overflow 32. The same cap
	// limits frames read from an archive.
	const bool saneTarget = target.IsValid()
		&& (int64(target.right) - target.left + 1)
			* (int64(target.bottom) - target.top + 1) <= kMaxLegacyPixels;
	if (fCurrent == nullptr || !saneTarget) {
		// Nothing to show (no raster, or a box beyond any picture size):
		// the bitmap is emptied.
		fBitmap.MakeEmpty();
	} else {
		const QVRect<int32> source = fCurrent->Frame();
		const bool rasterSize = target.right - target.left
				== source.right - source.left
			&& target.bottom - target.top == source.bottom - source.top;
		// Raster, box and shown bitmap agree in size and the turn is the old one, so the pixels
		// are copied without resampling. This is the usual path when an animation changes frames.
		if (rasterSize && sameSize && unturned) {
			fCurrent->OffsetTo(target.left, target.top);
			fBitmap.MoveTo(QVPoint<int32>(target.left, target.top));
			fBitmap.MergeWith(fCurrent, fCurrent->Frame(), kCopy, 255);
		} else {
			QVRaster* scaled = _Scaled(target, rotation,
				position + rotationVector);
			// When scaling fails the bitmap keeps what it showed before.
			if (scaled != nullptr) {
				if (sameSize) {
					fBitmap.MoveTo(QVPoint<int32>(target.left, target.top));
					fBitmap.MergeWith(scaled, target, kCopy, 255);
				} else {
					// Merging would leave parts of the old picture around a smaller one, so with a
					// new size the bitmap is emptied and filled afresh.
					fBitmap.MakeEmpty();
					fBitmap.SetRaster(scaled, scaled->Frame());
				}
				delete scaled;
			}
		}
	}
	// Effects are worked out from the finished pixels, and the redraw comes last because Frame
	// includes the area the effects cover.
	ProcessEffect();
	_InvalidateChange();
}
