// The object base: construction, archive, names, registration of the
// envelopes while the object is in the tree, and the object modes.
#include "QVObjectLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVCacheLayer.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVRootServices.h"
#include "QVUserLayer.h"

namespace {

// A new object's first box, and the box an archive lacks.
constexpr double kNewHalfSize = 63;
constexpr double kArchiveHalfSize = 64;

const char* const kRatioKeys[4] = {"QVOL:Ratio0", "QVOL:Ratio1",
	"QVOL:Ratio2", "QVOL:Ratio3"};

// Leaves the envelope as it was when the archive is null or lacks the key, so callers test the key
// count afterwards to decide on a default.
void
read_envelop(QVMessage* archive, const char* key, QVEnvelop* envelope,
	uint32 owner)
{
	QVMessage nested(uint32(0));
	if (archive != nullptr && archive->FindMessage(key, &nested))
		envelope->UnArchive(&nested, owner);
}

// The envelope is flattened into a message of its own, nested under the key, so that the envelopes
// can each be read back or be absent independently.
void
write_envelop(QVMessage* archive, const char* key, QVEnvelop* envelope)
{
	QVMessage nested(uint32(0));
	envelope->Archive(&nested);
	archive->AddMessage(key, &nested);
}

// Checked before a view number indexes fModes. The shorthand -1 fails here too, which is why
// ObjectMode() replaces it first.
bool
valid_view(int32 view)
{
	return view >= 0 && view < kQVViewCount;
}

}	// namespace


// No key is set here. The object starts as QV_OBJECT_CREATING in all views, and SelfAdded() writes
// the first keys once the object has a parent and an envelope manager.
QVObjectLayer::QVObjectLayer(int32 id, const char* name, int32)
	:
	QVEffectLayer(uint32(id)),
	fHiddenE(0u, nullptr),
	fRotationE(0u, nullptr),
	fRotationVectorE(0u, nullptr),
	fLeftTopE(0u, nullptr),
	fRightTopE(0u, nullptr),
	fRightBottomE(0u, nullptr),
	fLeftBottomE(0u, nullptr),
	fPositionE(0u, nullptr)
{
	_Init(id, name, QV_OBJECT_CREATING);
	_NameEnvelops();
	// Must follow _Init(), which sets fOpacity to null without deleting anything.
	fOpacity = new QVEnvelopInt32(uint32(id), "Opacity");
}


QVObjectLayer::QVObjectLayer(QVMessage* archive)
	:
	QVEffectLayer(archive),
	fHiddenE(0u, nullptr),
	fRotationE(0u, nullptr),
	fRotationVectorE(0u, nullptr),
	fLeftTopE(0u, nullptr),
	fRightTopE(0u, nullptr),
	fRightBottomE(0u, nullptr),
	fLeftBottomE(0u, nullptr),
	fPositionE(0u, nullptr)
{
	_Init(ID(), nullptr, QV_OBJECT_RESTORED);
	_NameEnvelops();
	fOpacity = nullptr;
	const uint32 owner = uint32(ID());
	if (archive != nullptr) {
		for (int32 i = 0; i < 4; i++)
			archive->FindDouble(kRatioKeys[i], &fRatio[i]);
		int8 merge;
		// Archive() narrows the method to int8, so values above 127 come back negative. Going
		// through uint8 restores them: 200 is stored as -56 and read as 200 again.
		if (archive->FindInt8("QVOL:MergeMethod", &merge))
			fMergeMethod = int32(uint8(merge));
		const char* name = nullptr;
		// The object keeps its own copy, made with strdup() because the destructor and SetName()
		// release it with free().
		if (archive->FindString("QVOL:Name", &name))
			fName = strdup(name);
		archive->FindInt32("QVOL:CopyNumber", &fCopyNumber);
	}
	// Each envelope comes from its own archive; one that is missing, or
	// that brings no key, gets the default of a box 128 wide.
	read_envelop(archive, "QVOL:HiddenE", &fHiddenE, owner);
	if (fHiddenE.CountKeyFrames() <= 0) {
		_NameEnvelops();
		fHiddenE.SetValue(false);
	}
	read_envelop(archive, "QVOL:PositionE", &fPositionE, owner);
	fPositionE.SetInterpolationStep(1.0f);
	// Pairs each geometry envelope with its key and default. The corners are offsets from the
	// position, not canvas points: with the position at (0, 0) the default box runs from (-64,
	// -64) to (64, 64).
	struct {
		const char* key;
		QVEnvelopQVPointDouble* envelope;
		QVPoint<double> fallback;
	} points[] = {
		{"QVOL:PositionE", &fPositionE, QVPoint<double>(0, 0)},
		{"QVOL:LeftTopE", &fLeftTopE,
			QVPoint<double>(-kArchiveHalfSize, -kArchiveHalfSize)},
		{"QVOL:RightTopE", &fRightTopE,
			QVPoint<double>(kArchiveHalfSize, -kArchiveHalfSize)},
		{"QVOL:RightBottomE", &fRightBottomE,
			QVPoint<double>(kArchiveHalfSize, kArchiveHalfSize)},
		{"QVOL:LeftBottomE", &fLeftBottomE,
			QVPoint<double>(-kArchiveHalfSize, kArchiveHalfSize)},
		{"QVOL:RotationVectorE", &fRotationVectorE, QVPoint<double>(0, 0)}
	};
	for (auto& point : points) {
		// The position was already read above, so only its default is still handled here.
		if (point.envelope != &fPositionE)
			read_envelop(archive, point.key, point.envelope, owner);
		if (point.envelope->CountKeyFrames() <= 0) {
			_NameEnvelops();
			// The default goes on the first frame rather than the current one, so the box does not
			// depend on the frame shown while loading.
			point.envelope->SetValue(point.fallback, point.envelope->MinFrame());
		}
	}
	read_envelop(archive, "QVOL:RotationE", &fRotationE, owner);
	if (fRotationE.CountKeyFrames() <= 0) {
		_NameEnvelops();
		fRotationE.SetValue(0.0, fRotationE.MinFrame());
	}
	QVMessage opacity(uint32(0));
	// Opacity is optional. Archive() writes it only when the object has one, and an archive
	// without it leaves fOpacity null, so users of the pointer must test it.
	if (archive != nullptr && archive->FindMessage("QVOL:Opacity", &opacity)) {
		fOpacity = new QVEnvelopInt32(&opacity, owner);
		if (fOpacity->CountKeyFrames() <= 0)
			fOpacity->SetValue(255, fOpacity->MinFrame());
	}
	int32 preview = 0;
	// A number outside 0 to 2 is ignored, and the object keeps the full preview that _Init()
	// chose; a stored 3, for example, never reaches the cast.
	if (archive != nullptr && archive->FindInt32("QVOL:PreviewMode", &preview)
		&& preview >= 0 && preview <= 2) {
		fPreview = qv_object_preview(preview);
	}
	// Comes last because it reads the envelopes, which have their keys only now.
	_RefillCachedBox();
}


// Shared by both constructors and meant only for them: it overwrites fName and fOpacity without
// releasing earlier values.
void
QVObjectLayer::_Init(int32 id, const char* name, qv_object_mode mode)
{
	fName = name != nullptr ? strdup(name) : nullptr;
	fCopyNumber = 0;
	for (qv_object_mode& each : fModes)
		each = mode;
	fPreview = QV_PREVIEW_FULL;
	fOpacity = nullptr;
	// Width to height proportions. They stay at 1 until the object leaves QV_OBJECT_CREATING or an
	// archive supplies others.
	for (double& ratio : fRatio)
		ratio = 1.0;
	fBoxRotation = 0;
	fDragKnob = 0;
	fMergeMethod = 0;
	(void)id;
}


// Covers the eight member envelopes. The opacity envelope is left out because it may not exist and
// gets its owner when it is constructed.
void
QVObjectLayer::_NameEnvelops()
{
	const uint32 owner = uint32(ID());
	fHiddenE.SetName("Visibility (on/off)");
	fHiddenE.SetOwner(owner);
	fPositionE.SetName("Position");
	fPositionE.SetOwner(owner);
	fPositionE.SetInterpolationStep(1.0f);
	fLeftTopE.SetName("LeftTop");
	fLeftTopE.SetOwner(owner);
	fRightTopE.SetName("RightTop");
	fRightTopE.SetOwner(owner);
	fRightBottomE.SetName("RightBottom");
	fRightBottomE.SetOwner(owner);
	fLeftBottomE.SetName("LeftBottom");
	fLeftBottomE.SetOwner(owner);
	fRotationE.SetName("Rotation");
	fRotationE.SetOwner(owner);
	fRotationVectorE.SetName("RotationVector");
	fRotationVectorE.SetOwner(owner);
}


// SelfAdded() gives the manager the addresses of the envelopes, so the object has to leave the
// tree through SelfRemoved() before it is destroyed.
QVObjectLayer::~QVObjectLayer()
{
	free(fName);
	delete fOpacity;
}


// The object modes are not stored: the archive constructor starts every view as
// QV_OBJECT_RESTORED, and SelfAdded() turns that into idle.
void
QVObjectLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVEffectLayer::Archive(archive, deep);
	// Follows the base class call, so that this class name is the one that remains in the archive.
	archive->ReplaceString("Class", "QVObjectLayer");
	// Name() stands in for a null name, so an unnamed object comes back with "Unnamed" as its
	// actual name.
	archive->AddString("QVOL:Name", Name());
	archive->AddInt32("QVOL:CopyNumber", fCopyNumber);
	for (int32 i = 0; i < 4; i++)
		archive->AddDouble(kRatioKeys[i], fRatio[i]);
	archive->AddInt32("QVOL:PreviewMode", fPreview);
	archive->AddInt8("QVOL:MergeMethod", int8(fMergeMethod));
	write_envelop(archive, "QVOL:HiddenE", &fHiddenE);
	write_envelop(archive, "QVOL:PositionE", &fPositionE);
	write_envelop(archive, "QVOL:LeftTopE", &fLeftTopE);
	write_envelop(archive, "QVOL:RightTopE", &fRightTopE);
	write_envelop(archive, "QVOL:RightBottomE", &fRightBottomE);
	write_envelop(archive, "QVOL:LeftBottomE", &fLeftBottomE);
	write_envelop(archive, "QVOL:RotationVectorE", &fRotationVectorE);
	write_envelop(archive, "QVOL:RotationE", &fRotationE);
	if (fOpacity != nullptr)
		write_envelop(archive, "QVOL:Opacity", fOpacity);
}


bool
QVObjectLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVObjectLayer") == 0)
		return true;
	return QVEffectLayer::InheritsFrom(className);
}


// Copies by a round trip through an archive, so whatever Archive() omits, such as the object
// modes, is not carried over. The copy is outside the tree, in the restored mode, and belongs to
// the caller.
QVLayer*
QVObjectLayer::Replicate()
{
	QVMessage archive(uint32(0));
	Archive(&archive, false);
	return new QVObjectLayer(&archive);
}


const char*
QVObjectLayer::Name() const
{
	return fName != nullptr ? fName : "Unnamed";
}


void
QVObjectLayer::SetName(const char* name)
{
	free(fName);
	fName = nullptr;
	// A null name ends here: the object becomes unnamed, keeps its copy number and sends no
	// notice. A real name also resets the copy number, so a renamed copy no longer shows a copy
	// suffix.
	if (name == nullptr)
		return;
	fName = strdup(name);
	fCopyNumber = 0;
	_Notify('oREN');
}


void
QVObjectLayer::GetFullName(char* buffer, size_t size) const
{
	qv_copy_name(buffer, size, Name(), fCopyNumber);
}


void
QVObjectLayer::_Notify(uint32 what)
{
	QVMessage notice(what);
	notice.AddPointer("Object", this);
	BroadcastMessage(&notice);
}


QVRect<int32>
QVObjectLayer::Frame()
{
	return QVEffectLayer::Frame();
}


QVRect<int32>
QVObjectLayer::RealFrame()
{
	return Frame();
}


// Gives a cache layer's envelopes this object's identifier, but only while the object is its sole
// child. With several children no single object could stand for them, and a user layer is never
// claimed.
void
QVObjectLayer::ClaimParentsEnvelops()
{
	QVLayer* parent = Parent();
	if (parent == nullptr || parent->InheritsFrom("QVUserLayer")
		|| parent->CountChildren() != 1) {
		return;
	}
	QVCacheLayer* cache = dynamic_cast<QVCacheLayer*>(parent);
	if (cache != nullptr)
		cache->SetEnvelopsID(ID());
}


void
QVObjectLayer::SelfAdded()
{
	QVRootServices* root = QVRootServices::Of(this);
	// ObjectMode(-1) is the mode in the current view.
	if (ObjectMode(-1) == QV_OBJECT_CREATING && root != nullptr)
		root->SendObjectModeNotification(this);

	QVEnvelopManager* manager = EnvelopManager();
	if (Parent() != nullptr && manager != nullptr && manager->Lock()) {
		QVEnvelop* envelops[] = {&fHiddenE, &fPositionE, &fLeftTopE,
			&fRightTopE, &fRightBottomE, &fLeftBottomE, &fRotationVectorE,
			&fRotationE, fOpacity};
		for (QVEnvelop* envelope : envelops) {
			if (envelope != nullptr)
				manager->AddEnvelop(envelope);
		}
		manager->ObjectAdded(uint32(ID()));

		if (ObjectMode(-1) != QV_OBJECT_RESTORED) {
			// An object that already has keys, for instance one put back into the tree, keeps its
			// animation; only a keyless one gets a first box.
			if (fHiddenE.CountKeyFrames() <= 0) {
				// A new object: it did not exist before the current frame.
				if (fHiddenE.CurrentFrame() != fHiddenE.MinFrame())
					fHiddenE.SetValue(true, fHiddenE.MinFrame());
				// Writes at the current frame. For an object added at frame 10 with a first frame
				// of 0, the envelope holds true (hidden) at 0 and false (visible) at 10.
				fHiddenE.SetValue(false);
				fPositionE.SetValue(QVPoint<double>(0, 0));
				fLeftTopE.SetValue(QVPoint<double>(-kNewHalfSize, -kNewHalfSize));
				fRightTopE.SetValue(QVPoint<double>(kNewHalfSize, -kNewHalfSize));
				fRightBottomE.SetValue(QVPoint<double>(kNewHalfSize, kNewHalfSize));
				fLeftBottomE.SetValue(QVPoint<double>(-kNewHalfSize, kNewHalfSize));
				fRotationE.SetValue(0.0);
				fRotationVectorE.SetValue(QVPoint<double>(0, 0));
				// The class proposes its box starting from the first keys.
				_RefillCachedBox();
				// The proposal changes only the cached box. It reaches the envelopes later, when
				// leaving QV_OBJECT_CREATING calls ResetBoundingBox().
				AskBoundingBox(fBoxPosition, fBoxLeftTop, fBoxRightTop,
					fBoxRightBottom, fBoxLeftBottom, fBoxRotationVector,
					fBoxRotation);
				if (fOpacity != nullptr)
					fOpacity->SetValue(255);
			}
		} else {
			// Calls the base version directly, so the archived visibility is applied without
			// running this class's own Hide().
			QVLayer::Hide(fHiddenE.Value());
			// Counted before the mode change, because that calls the virtual ObjectModeChanged(),
			// where a subclass may do work of its own.
			bool keyless = fHiddenE.CountKeyFrames() <= 0;
			// Covers all views, so that a later return to the tree takes the other branch and is
			// not treated as a fresh load.
			SetObjectMode(QV_OBJECT_IDLE, true);
			if (keyless)
				_WriteCachedBox();
		}
		manager->Unlock();
	}
	// Runs whether or not a manager was found, and after its lock is released.
	ClaimParentsEnvelops();
	QVLayer::SelfAdded();
}


void
QVObjectLayer::SelfRemoved()
{
	// The manager's lock is recursive and blocking: it fails only when the
	// manager is gone. The envelopes are taken out in every other case, so
	// that no deleted object's envelope stays registered.
	QVEnvelopManager* manager = Parent() != nullptr ? EnvelopManager() : nullptr;
	if (manager != nullptr) {
		bool locked = manager->Lock();
		QVEnvelop* envelops[] = {&fHiddenE, &fPositionE, &fLeftTopE,
			&fRightTopE, &fRightBottomE, &fLeftBottomE, &fRotationVectorE,
			&fRotationE, fOpacity};
		for (QVEnvelop* envelope : envelops) {
			if (envelope != nullptr)
				manager->RemoveEnvelop(envelope);
		}
		QVLayer::SelfRemoved();
		manager->ObjectRemoved(uint32(ID()));
		if (locked)
			manager->Unlock();
		return;
	}
	QVLayer::SelfRemoved();
}


qv_object_mode
QVObjectLayer::ObjectMode(int32 view)
{
	if (view == -1)
		view = ViewerID();
	return valid_view(view) ? fModes[view] : 0;
}


// Changes the mode in one view or in all, then does the work due on leaving the old one. Only the
// current view's old mode counts, even when all views change.
void
QVObjectLayer::SetObjectMode(qv_object_mode mode, bool allViews)
{
	const int32 view = ViewerID();
	if (!allViews && !valid_view(view))
		return;
	// Taken before the modes are overwritten. It is 0 when the current view is out of range, and
	// then no leaving step runs.
	const qv_object_mode previous = valid_view(view) ? fModes[view] : 0;
	if (allViews) {
		for (qv_object_mode& each : fModes)
			each = mode;
	} else {
		// Setting the same mode again does nothing for one view. The branch for all views has no
		// such test and always goes on.
		if (fModes[view] == mode)
			return;
		fModes[view] = mode;
	}

	switch (previous) {
		case QV_OBJECT_LOCAL:
			ResetBoundingBox(true);
			break;
		case QV_OBJECT_CREATING:
		{
			// Must come first: it settles the natural box from which the proportions below are
			// taken.
			ResetBoundingBox(true);
			QVPoint<double>* corners[] = {&fBoxLeftTop, &fBoxRightTop,
				&fBoxRightBottom, &fBoxLeftBottom};
			QVPoint<double> mean(0, 0);
			for (QVPoint<double>* corner : corners)
				mean += *corner;
			mean = QVPoint<double>(mean.x / 4, mean.y / 4);
			for (int32 i = 0; i < 4; i++) {
				// Measures each corner from the mean of the four. A centred box of 200 by 100 has
				// its left-top at (-100, -50), giving 2, and its right-top at (100, -50), giving
				// -2; the sign tells the diagonals apart.
				QVPoint<double> relative = *corners[i] - mean;
				double ratio = relative.x / relative.y;
				// A corner on the mean line keeps its previous ratio: no
				// infinity or NaN reaches the proportional resize.
				if (relative.y != 0 && std::isfinite(ratio))
					fRatio[i] = ratio;
			}
			InvalidateLayer(Frame(), true, nullptr);
			break;
		}
		case QV_OBJECT_RESTORED:
			// Only rereads the envelopes. Asking for the natural box here, as the other cases do,
			// could replace the archived geometry.
			_RefillCachedBox();
			break;
		default:
			break;
	}
	ObjectModeChanged(previous);
	QVRootServices* root = QVRootServices::Of(this);
	// Sent only when the current view's mode really changed, which a call for all views does not
	// guarantee.
	if (root != nullptr && ObjectMode(-1) != previous)
		root->SendObjectModeNotification(this);
}


// Runs after fModes is updated, so ObjectMode(-1) is already the new mode. The parent's filters
// are switched off for local editing and on again when it ends.
void
QVObjectLayer::ObjectModeChanged(qv_object_mode previous)
{
	QVLayer* parent = Parent();
	if (parent != nullptr) {
		if (previous == QV_OBJECT_LOCAL)
			parent->SetFiltersOn();
		else if (ObjectMode(-1) == QV_OBJECT_LOCAL)
			parent->SetFiltersOff(true);
	}
	InvalidateSelection(Frame(), false, nullptr);
}


void
QVObjectLayer::SetPreviewMode(qv_object_preview mode)
{
	fPreview = mode;
	// The subclass hears of the new mode before the redraw is requested, so it can adapt first.
	NotifyPreviewModification();
	InvalidateLayer(Frame(), true, nullptr);
}
