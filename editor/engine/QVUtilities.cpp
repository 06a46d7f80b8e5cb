// The entity containers, paint records, merging and geometry helpers, and
// the archived form of points and segments.
#include "QVUtilities.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QVBitmapRoster.h"
#include "QVDash.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVKeyFrame.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVSharedBitmap.h"

namespace {

// Grows a raw array to `n` items; false (the array unchanged) on failure.
template <typename T>
bool
GrowTo(T** items, int32* capacity, int32 n)
{
	// A negative count would turn into a huge size_t, and a size of zero has no useful block, so
	// both are refused before allocating.
	if (n <= 0)
		return false;
	// realloc keeps the existing items, while anything beyond them is left uninitialised; callers
	// must fill or clear the new entries themselves.
	void* grown = *capacity == 0 || *items == nullptr
		? std::malloc(sizeof(T) * size_t(n))
		: std::realloc(*items, sizeof(T) * size_t(n));
	// A failed realloc leaves the old block valid, so the pointer and the capacity are stored
	// after this check and still match each other on failure.
	if (grown == nullptr)
		return false;
	*items = static_cast<T*>(grown);
	*capacity = n;
	return true;
}


// Grown storage comes uninitialised from GrowTo, so callers pass the capacity from before the
// growth as `from`. The begin and end indexes of the cleared entries stay unset until a segment is
// written there.
void
ClearAttPointers(seg_cont* list, int32 from)
{
	for (int32 i = from; i < list->capacity; i++) {
		list->items[i].att = nullptr;
		list->items[i].reserved = 0;
	}
}


// The number of items of a name and type in the message.
int32
CountOf(QVMessage* archive, const char* name)
{
	uint32 type;
	int32 count = 0;
	// The type is needed for the call but is not used; a name that is absent counts as 0 items.
	if (!archive->GetInfo(name, &type, &count))
		return 0;
	return count;
}


// The count stored under `key` when it is a plausible one, else the number
// of items really present: a damaged archive never makes a reader step past
// its items.
int32
TrustedCount(QVMessage* archive, const char* key, int32 present)
{
	// With 3 items present, a stored 2 gives 2, while a stored 5 or -1 gives 3. A missing key
	// gives 0 even when items are present.
	int32 stored = 0;
	if (!archive->FindInt32(key, &stored))
		return 0;
	if (stored < 0 || stored > present)
		return present;
	return stored;
}

}	// namespace


void
QVPtListSetCapacity(pt_cont* list, int n)
{
	// Grows but does not shrink, and leaves the count alone. A failed allocation is not reported;
	// a caller that must know compares the capacity afterwards, as QVReadPtCont does.
	if (list->capacity < n)
		GrowTo(&list->items, &list->capacity, n);
}


void
QVPtListExtendIfNecessary(pt_cont* list, int k)
{
	// Growth starts while two free places are left: with 6 points and a capacity of 8 the test
	// holds and k places are added, with a capacity of 9 nothing happens.
	if (list->capacity <= list->count + 2)
		GrowTo(&list->items, &list->capacity, list->capacity + k);
}


QVPoint<double>*
QVPtListItem(pt_cont* list, int32 i)
{
	return &list->items[i];
}


void
QVPtListFree(pt_cont* list)
{
	// With the capacity back at 0, the next growth starts from a fresh malloc, so the list can be
	// filled again.
	std::free(list->items);
	list->items = nullptr;
	list->count = 0;
	list->capacity = 0;
}


void
QVIndListSetCapacity(ind_cont* list, int n)
{
	if (list->capacity < n)
		GrowTo(&list->items, &list->capacity, n);
}


void
QVSegListSetCapacity(seg_cont* list, int n)
{
	// GrowTo overwrites the capacity, so the old value is kept to know where the uncleared entries
	// begin.
	const int32 old = list->capacity;
	if (old < n && GrowTo(&list->items, &list->capacity, n))
		ClearAttPointers(list, old);
}


void
QVSegListExtendIfNecessary(seg_cont* list, int k)
{
	const int32 old = list->capacity;
	// The margin is one place here, against two for points. When growth fails, the clearing is
	// skipped and the list stays as it was.
	if (old <= list->count + 1
		&& GrowTo(&list->items, &list->capacity, old + k))
		ClearAttPointers(list, old);
}


seg_rec*
QVSegListItem(seg_cont* list, int32 i)
{
	return &list->items[i];
}


namespace {

template <class Envelop, class Key>
void
CopyEnvelop(Envelop* target, Envelop* source, int32 id)
{
	// With either envelope missing, the target keeps the state it was created with.
	if (target == nullptr || source == nullptr)
		return;
	// Fetched before the assignment below, which copies the QVEnvelop part of the source over the
	// target, so that the target's own manager can be put back afterwards.
	QVEnvelopManager* manager = target->EnvelopManager();
	static_cast<QVEnvelop&>(*target) = static_cast<const QVEnvelop&>(*source);
	// The copy stays the new owner's, registered where it was made.
	target->SetOwner(uint32(id));
	target->SetRealOwner(uint32(id));
	target->SetEnvelopManager(manager);
	QVList<QVKeyFrame*>* keys = source->KeyFrameList();
	for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++) {
		Key* from = static_cast<Key*>(keys->ItemAt(i));
		// The target gets key frames of its own, so later edits or deletion of one envelope leave
		// the other's keys alone. `Key` must be the real key type of the source, since the cast
		// above is unchecked.
		Key* key = new Key(from->FrameNumber());
		*key = *from;
		target->AddKeyFrame(key, true);
	}
}

}	// namespace


void
QVSegListCopy(seg_cont* destination, seg_cont* source, int32 id,
	QVEnvelopManager* manager)
{
	// An empty source leaves the destination untouched; it is not emptied.
	if (source->items == nullptr || source->count < 1)
		return;
	seg_rec* items = static_cast<seg_rec*>(
		std::malloc(sizeof(seg_rec) * size_t(source->capacity)));
	if (items == nullptr)
		return;
	// The pointer is replaced without freeing what was there, so the destination must not own an
	// array when this is called.
	destination->items = items;
	seg_att* att = QVSegAttAlloc(id, manager);
	if (att == nullptr)
		return;
	// The structure copy also brings over the source's paint pointer; the next line replaces it,
	// so that the two lists do not free the same record.
	items[0] = source->items[0];
	items[0].att = att;
	seg_att* from = source->items[0].att;
	// Envelopes are copied key by key, whereas the gradient and the dash are copied as plain
	// pointers. The gradient container still belongs to whoever owned it before and must outlive
	// the copy.
	if (from != nullptr) {
		att->color_flag = from->color_flag;
		CopyEnvelop<QVEnvelopColor, QVKeyFrameColor>(att->color, from->color,
			id);
		std::memcpy(att->pattern_name, from->pattern_name,
			sizeof(att->pattern_name));
		CopyEnvelop<QVEnvelopDouble, QVKeyFrameDouble>(att->pattern_alpha,
			from->pattern_alpha, id);
		att->pattern_lock = from->pattern_lock;
		att->gradient = from->gradient;
		CopyEnvelop<QVEnvelopDouble, QVKeyFrameDouble>(att->width,
			from->width, id);
		att->dash = from->dash;
	}
	// The whole copy shares the one new paint record, so source segments with differing paint take
	// on the paint of the first segment.
	for (int32 i = 1; i < source->count; i++) {
		items[i] = source->items[i];
		items[i].att = att;
	}
	// The copy has the source's spare capacity too, and its unused entries are cleared just as
	// ClearAttPointers does after a growth.
	for (int32 i = source->count; i < source->capacity; i++) {
		items[i].att = nullptr;
		items[i].reserved = 0;
	}
	destination->count = source->count;
	destination->capacity = source->capacity;
}


void
QVSegListFree(seg_cont* list, int32 id, QVEnvelopManager* manager)
{
	if (list->items != nullptr) {
		// The first record's paint owns the envelopes. Records read from an
		// archive carry paint records of their own that share those
		// envelopes; every record and every envelope goes once.
		std::vector<seg_att*> records;
		std::vector<QVEnvelop*> envelopes;
		// Adds a pointer to a list unless it is null or already there. Three segments sharing one
		// record thus give one entry, and freeing from the list cannot free that record twice.
		auto keep = [](auto& seen, auto* item) {
			if (item == nullptr)
				return;
			for (auto* done : seen) {
				if (done == item)
					return;
			}
			seen.push_back(item);
		};
		for (int32 i = 0; i < list->count; i++)
			keep(records, list->items[i].att);
		// The envelope pointers are gathered while the records still exist. Casting to the base
		// class lets colour and double envelopes share one list.
		for (seg_att* att : records) {
			keep(envelopes, static_cast<QVEnvelop*>(att->color));
			keep(envelopes, static_cast<QVEnvelop*>(att->pattern_alpha));
			keep(envelopes, static_cast<QVEnvelop*>(att->width));
		}
		// Envelopes were made with new and are deleted through QVDropEnvelop; the records came
		// from calloc and go back with free.
		for (QVEnvelop* envelope : envelopes)
			QVDropEnvelop(manager, envelope);
		for (seg_att* att : records)
			std::free(att);
		(void)id;
		std::free(list->items);
		list->items = nullptr;
		list->count = 0;
		list->capacity = 0;
	}
	// Stands outside the test on the items, so gradient containers are released even when the list
	// has no array. By now the records that pointed at them are gone.
	if (list->made_gradients != nullptr) {
		for (int32 i = 0; i < list->made_gradients->CountItems(); i++) {
			QVGradientContainer* gradient = list->made_gradients->ItemAt(i);
			// The gradient is a separate object reached through its container, so it has to go
			// first.
			delete gradient->GetGradient();
			delete gradient;
		}
		delete list->made_gradients;
		list->made_gradients = nullptr;
	}
}


void
QVRegisterEnvelop(QVEnvelopManager* manager, QVEnvelop* envelope)
{
	if (manager != nullptr && envelope != nullptr)
		manager->AddEnvelop(envelope);
}


void
QVDropEnvelop(QVEnvelopManager* manager, QVEnvelop* envelope)
{
	if (envelope == nullptr)
		return;
	// The manager passed in takes precedence; without one, the envelope's own manager is used.
	// Removal comes before the delete so that the manager is not left holding a pointer to freed
	// memory.
	if (manager != nullptr)
		manager->RemoveEnvelop(envelope);
	else if (envelope->EnvelopManager() != nullptr)
		envelope->EnvelopManager()->RemoveEnvelop(envelope);
	delete envelope;
}


seg_att*
QVSegAttAlloc(int32 id, QVEnvelopManager* manager)
{
	// calloc makes the remaining fields start as QV_PAINT_OFF, an empty pattern name, no gradient
	// and no dash. The envelopes get no value here.
	seg_att* att = static_cast<seg_att*>(std::calloc(1, sizeof(seg_att)));
	if (att == nullptr)
		return nullptr;
	att->color = new QVEnvelopColor(uint32(id), "stroke_color");
	QVRegisterEnvelop(manager, att->color);
	att->pattern_alpha = new QVEnvelopDouble(uint32(id), "stroke_pattern_alpha");
	QVRegisterEnvelop(manager, att->pattern_alpha);
	att->width = new QVEnvelopDouble(uint32(id), "width");
	QVRegisterEnvelop(manager, att->width);
	return att;
}


seg_att*
QVSegAttAllocAndCopy(seg_att*)
{
	return nullptr;
}


void
QVSegAttFree(seg_att* att, int32, QVEnvelopManager* manager)
{
	if (att == nullptr)
		return;
	// Drops the envelopes without checking for other users, so this suits a record that shares
	// none of them. Records of a segment list go through QVSegListFree, which handles sharing.
	QVDropEnvelop(manager, att->color);
	QVDropEnvelop(manager, att->pattern_alpha);
	QVDropEnvelop(manager, att->width);
	std::free(att);
}


text_att*
QVTextAttAlloc(int32 id, QVEnvelopManager* manager)
{
	// The zeroed block leaves the font, both gradients and the dash null and both paint flags at
	// QV_PAINT_OFF; the caller sets them as needed.
	text_att* att = static_cast<text_att*>(std::calloc(1, sizeof(text_att)));
	if (att == nullptr)
		return nullptr;
	const uint32 owner = uint32(id);
	att->flip_h = new QVEnvelopBool(owner, "flip_h");
	QVRegisterEnvelop(manager, att->flip_h);
	att->flip_v = new QVEnvelopBool(owner, "flip_v");
	QVRegisterEnvelop(manager, att->flip_v);
	att->size_h = new QVEnvelopDouble(owner, "fsize_h");
	QVRegisterEnvelop(manager, att->size_h);
	att->size_v = new QVEnvelopDouble(owner, "fsize_v");
	QVRegisterEnvelop(manager, att->size_v);
	att->spacing = new QVEnvelopDouble(owner, "spacing");
	QVRegisterEnvelop(manager, att->spacing);
	att->shearing = new QVEnvelopDouble(owner, "shearing");
	QVRegisterEnvelop(manager, att->shearing);
	// The outline is a seg_att embedded in this record, not one from QVSegAttAlloc, so its three
	// envelopes are made here under the same names as a segment's.
	att->outline.color = new QVEnvelopColor(owner, "stroke_color");
	QVRegisterEnvelop(manager, att->outline.color);
	att->outline.pattern_alpha = new QVEnvelopDouble(owner,
		"stroke_pattern_alpha");
	QVRegisterEnvelop(manager, att->outline.pattern_alpha);
	att->outline.width = new QVEnvelopDouble(owner, "width");
	QVRegisterEnvelop(manager, att->outline.width);
	att->fill_color = new QVEnvelopColor(owner, "fill_color");
	QVRegisterEnvelop(manager, att->fill_color);
	att->fill_pattern_alpha = new QVEnvelopDouble(owner, "fill_pattern_alpha");
	QVRegisterEnvelop(manager, att->fill_pattern_alpha);
	return att;
}


void
QVTextAttFree(text_att* att, int32, QVEnvelopManager* manager)
{
	if (att == nullptr)
		return;
	QVDropEnvelop(manager, att->flip_h);
	QVDropEnvelop(manager, att->flip_v);
	QVDropEnvelop(manager, att->size_h);
	QVDropEnvelop(manager, att->size_v);
	QVDropEnvelop(manager, att->spacing);
	QVDropEnvelop(manager, att->shearing);
	QVDropEnvelop(manager, att->outline.color);
	QVDropEnvelop(manager, att->outline.pattern_alpha);
	QVDropEnvelop(manager, att->outline.width);
	QVDropEnvelop(manager, att->fill_color);
	QVDropEnvelop(manager, att->fill_pattern_alpha);
	// Releases the embedded outline too; passing that outline to QVSegAttFree would hand free an
	// address inside this block. The font and the gradients are not released here.
	std::free(att);
}


namespace {

// A one-segment record as the box from its start to its end.
void
SegmentToBox(dimensions* d)
{
	if (d->kind != QV_DIMENSIONS_SEGMENT)
		return;
	// In a segment record, right holds left plus the length and bottom holds top plus the angle in
	// radians. Left 10, top 20, right 15 and bottom 20 + pi/2 mean length 5 and angle pi/2, which
	// puts the end at (10, 25).
	const double length = d->right - d->left;
	const double angle = d->bottom - d->top;
	d->right = d->left + length * std::cos(angle);
	d->bottom = d->top + length * std::sin(angle);
}


bool
SameRGB(const qv_color& a, const qv_color& b)
{
	// Alpha is left out, so two colours that differ in opacity alone count as the same.
	return a.R() == b.R() && a.G() == b.G() && a.B() == b.B();
}

}	// namespace


void
QVMergeDimensions(dimensions* a, dimensions* b)
{
	// Works on a copy so that `b` keeps its segment form; `a` is converted in place because it
	// receives the result.
	dimensions other = *b;
	SegmentToBox(a);
	SegmentToBox(&other);
	a->left = MIN(a->left, other.left);
	a->top = MIN(a->top, other.top);
	a->right = MAX(a->right, other.right);
	a->bottom = MAX(a->bottom, other.bottom);
	// Marks the record as plain bounds. If it kept the segment kind, the next merge would read its
	// right and bottom as a length and an angle again.
	a->kind = QV_DIMENSIONS_MERGED;
}


bool
QVMergeAttributes(attributes* a, attributes* b)
{
	// The flags are sticky: once set in either record, they stay set through later merges. The
	// values in `a` are not changed, so they remain those of the record the merging began with.
	if (a->stroke_multiple || b->stroke_multiple
		|| !SameRGB(a->stroke_color, b->stroke_color))
		a->stroke_multiple = true;
	if (a->fill_multiple || b->fill_multiple
		|| !SameRGB(a->fill_color, b->fill_color))
		a->fill_multiple = true;
	if (a->width_multiple || b->width_multiple || a->width != b->width)
		a->width_multiple = true;
	return a->stroke_multiple && a->fill_multiple && a->width_multiple
		&& a->dash_multiple;
}


bool
QVAttributesIsMultiple(attributes* a)
{
	// The fill flag plays no part here, unlike in the result of QVMergeAttributes.
	return a->stroke_multiple && a->width_multiple && a->dash_multiple;
}


void
QVPointOnSeg(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* p)
{
	const double sx = b->x - a->x;
	const double sy = b->y - a->y;
	const double len = std::sqrt(sx * sx + sy * sy);
	// A segment without length has only its first point.
	if (len == 0) {
		*p = *a;
		return;
	}
	// t is the distance from `a` along the segment to the foot of the perpendicular. For a (0,0),
	// b (10,0) and p (4,3) it is 40 / 10 = 4, so p becomes (4,0); for p (12,3) it is 12, is
	// clamped to 10, and p becomes (10,0).
	double t = ((p->x - a->x) * sx + (p->y - a->y) * sy) / len;
	if (t < 0)
		t = 0;
	else if (t > len)
		t = len;
	p->x = a->x + sx * t / len;
	p->y = a->y + sy * t / len;
}


double
QVSegPtDist(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* p)
{
	const double sx = b->x - a->x;
	const double sy = b->y - a->y;
	const double dx = p->x - a->x;
	const double dy = p->y - a->y;
	// A segment shorter than 0.001 is treated as the point `a`, which keeps the divisions below
	// away from a length near zero.
	if (sx * sx + sy * sy < 0.000001)
		return std::sqrt(dx * dx + dy * dy);
	const double len = std::sqrt(sx * sx + sy * sy);
	const double t = (dx * sx + dy * sy) / len;
	// Before the start the nearest point is `a`, past the end it is `b`. With a (0,0), b (10,0)
	// and p (13,4), t is 13 and the distance is that from (13,4) to (10,0), which is 5.
	if (t < 0)
		return std::sqrt(dx * dx + dy * dy);
	if (t > len)
		return std::hypot(p->x - b->x, p->y - b->y);
	// The cross product is the area spanned by the segment and the offset; divided by the length
	// it gives the perpendicular distance. For the same segment and p (4,3) this is 30 / 10 = 3.
	return std::fabs(sx * dy - sy * dx) / len;
}


bool
QVSegIntersect(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* c,
	QVPoint<double>* d, QVPoint<double>* out)
{
	// The cross product of the two directions. It is compared with exactly zero, so nearly
	// parallel segments still take the general path below.
	const double den = (d->y - c->y) * (b->x - a->x)
		- (d->x - c->x) * (b->y - a->y);
	if (den == 0) {
		// Parallel. On one line the segments meet where they overlap: the
		// first end of either that lies on the other.
		const double cross = (c->x - a->x) * (b->y - a->y)
			- (c->y - a->y) * (b->x - a->x);
		if (cross != 0)
			return false;
		QVPoint<double>* candidates[4][3] = {
			{ c, a, b }, { d, a, b }, { a, c, d }, { b, c, d } };
		for (auto& candidate : candidates) {
			QVPoint<double>* p = candidate[0];
			QVPoint<double>* s = candidate[1];
			QVPoint<double>* e = candidate[2];
			// For two segments that have length, the test above has put their ends on one line, so
			// comparing coordinate ranges is enough. With (0,0)-(4,0) and (2,0)-(6,0), the first
			// candidate c passes and (2,0) is reported.
			if (p->x >= MIN(s->x, e->x) && p->x <= MAX(s->x, e->x)
				&& p->y >= MIN(s->y, e->y) && p->y <= MAX(s->y, e->y)) {
				if (out != nullptr)
					*out = *p;
				return true;
			}
		}
		return false;
	}
	// t is the position along a-b and u the one along c-d, both as fractions. For (0,0)-(4,4) and
	// (0,4)-(4,0), den is -32, both come out as 0.5 and the crossing is (2,2).
	const double t = ((a->y - c->y) * (d->x - c->x)
		- (a->x - c->x) * (d->y - c->y)) / den;
	const double u = ((b->x - a->x) * (a->y - c->y)
		- (b->y - a->y) * (a->x - c->x)) / den;
	// The limits are inclusive, so segments that merely touch at an end do intersect. `out` is
	// left unwritten when there is no crossing.
	if (t < 0 || t > 1 || u < 0 || u > 1)
		return false;
	if (out != nullptr) {
		out->x = a->x + t * (b->x - a->x);
		out->y = a->y + t * (b->y - a->y);
	}
	return true;
}


void
rotatePt(QVPoint<double>* p, double angle, QVPoint<double>* centre)
{
	const double dx = p->x - centre->x;
	const double dy = p->y - centre->y;
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	// The angle is in radians. Turning (1,0) about the origin by pi/2 gives (0,-1), which is
	// upwards on screen.
	p->x = centre->x + dx * c + dy * s;
	p->y = centre->y + dy * c - dx * s;
}


void
makeBoundsFromRotatedRect(QVRect<double>* r, double angle,
	QVPoint<double>* centre)
{
	QVPoint<double> corners[4] = {
		QVPoint<double>(r->left, r->top), QVPoint<double>(r->right, r->top),
		QVPoint<double>(r->right, r->bottom),
		QVPoint<double>(r->left, r->bottom) };
	// The start values lie far outside any drawing, so the first corner replaces them. After a
	// turn any corner may be the outermost: the box 0,0 to 4,2 turned by pi/2 about the origin
	// becomes 0,-4 to 2,0.
	double minX = 1e35, minY = 1e35, maxX = -1e35, maxY = -1e35;
	for (QVPoint<double>& corner : corners) {
		rotatePt(&corner, angle, centre);
		minX = MIN(minX, corner.x);
		minY = MIN(minY, corner.y);
		maxX = MAX(maxX, corner.x);
		maxY = MAX(maxY, corner.y);
	}
	r->Set(minX, minY, maxX, maxY);
}


char*
strsave(const char* s)
{
	if (s == nullptr)
		return nullptr;
	// One byte more for the terminator. The caller owns the result and releases it with std::free;
	// null comes back for a null text or a failed allocation.
	const size_t length = std::strlen(s) + 1;
	char* copy = static_cast<char*>(std::malloc(length));
	if (copy != nullptr)
		std::memcpy(copy, s, length);
	return copy;
}


void
QVCopyName(char* target, const char* source, size_t size)
{
	// Without room even for the terminator, the target is left untouched.
	if (size == 0)
		return;
	if (source == nullptr) {
		target[0] = '\0';
		return;
	}
	if (source == target)
		return;
	// strnlen stops at the limit, so a source without a terminator is not read past size - 1
	// bytes. With a size of 4, "abcdef" becomes "abc". The move below also allows the two buffers
	// to overlap.
	size_t length = strnlen(source, size - 1);
	std::memmove(target, source, length);
	target[length] = '\0';
}


void
QVWritePtCont(QVMessage* archive, pt_cont* list)
{
	// Coordinates are stored as two parallel runs, so a point's x and y are matched by their
	// position when read back.
	archive->AddInt32("pt_nbr", list->count);
	for (int32 i = 0; i < list->count; i++) {
		archive->AddDouble("pt_x", list->items[i].x);
		archive->AddDouble("pt_y", list->items[i].y);
	}
}


void
QVReadPtCont(QVMessage* archive, pt_cont* list)
{
	// A point needs both coordinates, so the shorter run sets how many can be read.
	const int32 present = MIN(CountOf(archive, "pt_x"),
		CountOf(archive, "pt_y"));
	const int32 n = TrustedCount(archive, "pt_nbr", present);
	QVPtListExtendIfNecessary(list, n + 2);
	if (list->capacity < n)
		return;
	// A point beyond a million pixels, or not a number, is no drawing a
	// user made but a damaged document: the list is read as empty, which
	// the objects refuse, rather than drawn over a billion rows.
	constexpr double kReach = 1048576.0;
	// Reading replaces the previous points, whereas QVReadSegCont appends to its list.
	list->count = n;
	for (int32 i = 0; i < n; i++) {
		QVPoint<double>& p = list->items[i];
		// The grown storage is uninitialised, so the point gets a defined value before the
		// lookups.
		p = QVPoint<double>();
		archive->FindDouble("pt_x", i, &p.x);
		archive->FindDouble("pt_y", i, &p.y);
		// Written as a negated test because comparisons with a NaN are false; asking whether the
		// value exceeds the limit would let a NaN through.
		if (!(std::fabs(p.x) <= kReach && std::fabs(p.y) <= kReach)) {
			list->count = 0;
			return;
		}
	}
}


void
QVWriteEnvelop(QVMessage* archive, const char* key, QVEnvelop* envelope)
{
	// A null envelope still adds an empty message, so that item i under the key keeps belonging to
	// segment i. ReadEnvelop gives such an item its fallback value.
	QVMessage nested;
	if (envelope != nullptr)
		envelope->Archive(&nested);
	archive->AddMessage(key, &nested);
}


void
QVWritePatternBuffer(QVMessage* archive, const char* name, const char* key)
{
	QVSharedBitmap* bitmap = qv_bitmaproster->Bitmap(name);
	if (bitmap == nullptr || bitmap->Saved())
		return;
	QVMessage nested;
	bitmap->ArchiveIn(&nested);
	archive->AddMessage(key, &nested);
}


void
QVWriteGradient(QVMessage* archive, const char* key,
	QVGradientContainer* gradient)
{
	QVMessage nested;
	if (gradient != nullptr)
		gradient->Archive(&nested);
	else {
		// The reader makes a container for every segment; a default one
		// keeps the items of later segments in their places.
		QVGradientContainer fallback;
		fallback.Archive(&nested);
		// The fallback container lives on the stack, but its gradient is a separate object and is
		// deleted by hand, as in QVSegListFree.
		delete fallback.GetGradient();
	}
	archive->AddMessage(key, &nested);
}


void
QVWriteSegCont(QVMessage* archive, seg_cont* list)
{
	archive->AddInt32("seg_nbr", list->count);
	for (int32 i = 0; i < list->count; i++) {
		const seg_rec& segment = list->items[i];
		seg_att* att = segment.att;
		archive->AddInt32("seg_begPt", segment.begin);
		archive->AddInt32("seg_endPt", segment.end);
		// A segment without a paint record is stored with the flag QV_PAINT_NONE, and placeholders
		// follow for its other fields so that the positions of later segments hold.
		archive->AddInt16("seg_color_flag", att != nullptr ? att->color_flag
			: int16(QV_PAINT_NONE));
		QVWriteEnvelop(archive, "seg_color",
			att != nullptr ? att->color : nullptr);
		archive->AddString("seg_pattern_name",
			att != nullptr ? att->pattern_name : "");
		QVWriteEnvelop(archive, "seg_pattern_alpha",
			att != nullptr ? att->pattern_alpha : nullptr);
		archive->AddBool("seg_pattern_lock",
			att != nullptr && att->pattern_lock);
		if (att != nullptr)
			QVWritePatternBuffer(archive, att->pattern_name,
				"stroke_pattern_buffer");
		QVWriteGradient(archive, "stroke_gradient",
			att != nullptr ? att->gradient : nullptr);
		QVWriteEnvelop(archive, "seg_width",
			att != nullptr ? att->width : nullptr);
		if (att == nullptr || att->dash == nullptr) {
			archive->AddInt32("seg_dash", 0);
			continue;
		}
		for (int32 k = 1; k < 7; k++) {
			// Dashes are borrowed entries of a table, so comparing pointers yields the index to
			// store. The search starts at 1 because 0 was written above for a null dash.
			if (TabDash[k] == att->dash) {
				archive->AddInt32("seg_dash", k);
				break;
			}
		}
	}
}


namespace {

template <class Envelop, typename Value>
Envelop*
ReadEnvelop(QVMessage* archive, const char* key, int32 index, int32 id,
	Value fallback)
{
	QVMessage nested;
	// Null tells the caller that this position holds nothing; QVReadSegCont then tries again with
	// a later segment. The new envelope is not registered here, and the caller takes it over.
	if (!archive->FindMessage(key, index, &nested))
		return nullptr;
	Envelop* envelope = new Envelop(&nested, uint32(id));
	// An envelope without keys has no value to read.
	if (envelope->CountKeyFrames() <= 0)
		envelope->SetValue(fallback);
	return envelope;
}

}	// namespace


QVEnvelopColor*
QVReadColorEnvelop(QVMessage* archive, const char* key, int32 index,
	int32 id, qv_color fallback)
{
	return ReadEnvelop<QVEnvelopColor>(archive, key, index, id, fallback);
}


QVEnvelopDouble*
QVReadDoubleEnvelop(QVMessage* archive, const char* key, int32 index,
	int32 id, double fallback)
{
	return ReadEnvelop<QVEnvelopDouble>(archive, key, index, id, fallback);
}


void
QVRegisterPattern(QVMessage* archive, const char* name, const char* bufferKey)
{
	// The picture file wins over the buffer in the archive. Its raster is detached because the
	// file object ends with this function.
	QVRasterFile file(name, false);
	QVRaster* raster = file.DetachRaster();
	if (raster != nullptr) {
		qv_bitmaproster->AddBitmap(raster, name);
		return;
	}
	QVMessage buffer;
	if (archive->FindMessage(bufferKey, 0, &buffer))
		qv_bitmaproster->AddBitmap(&buffer, name);
}


void
QVReadSegCont(QVMessage* archive, seg_cont* list, int32 id,
	QVEnvelopManager* manager)
{
	// A segment counts as present when it has both indexes and a paint flag; the remaining fields
	// may be missing.
	const int32 present = MIN(MIN(CountOf(archive, "seg_begPt"),
		CountOf(archive, "seg_endPt")), CountOf(archive, "seg_color_flag"));
	const int32 n = TrustedCount(archive, "seg_nbr", present);
	if (n <= 0)
		return;
	QVSegListExtendIfNecessary(list, n);
	// Covers a list that could not be given enough room: nothing is added and the existing
	// segments stay as they are.
	if (list->capacity < list->count + n)
		return;

	// The colour, pattern alpha and width envelopes are made once, by the
	// first segment that carries them, and shared by all; segments that
	// come before it, or an archive that has none, get them too (defaults
	// where none is stored), so every record can be drawn and read.
	QVEnvelopColor* color = nullptr;
	QVEnvelopDouble* alpha = nullptr;
	QVEnvelopDouble* width = nullptr;
	int32 dashIndex = 0;
	// Every segment stores its stroke gradient, and the segments of an
	// entity drawn in the editor all store the same one (they share one
	// paint record): a segment whose stored gradient has the same bytes as
	// the last one made shares that container instead of rebuilding it and
	// its items, which was a large part of reading a pasted object.
	uint32 gradientType = 0;
	int32 gradients = 0;
	if (!archive->GetInfo("stroke_gradient", &gradientType, &gradients))
		gradients = 0;
	QVGradientContainer* lastGradient = nullptr;
	const void* lastBytes = nullptr;
	int32 lastSize = 0;
	for (int32 i = 0; i < n; i++) {
		seg_att* att = static_cast<seg_att*>(std::calloc(1, sizeof(seg_att)));
		seg_rec& segment = list->items[list->count + i];
		// -1 is outside the range QVSegContIndexesValid accepts, so a segment whose paint record
		// could not be allocated is rejected there.
		segment.begin = -1;
		segment.end = -1;
		segment.reserved = 0;
		segment.att = att;
		if (att == nullptr)
			continue;
		archive->FindInt32("seg_begPt", i, &segment.begin);
		archive->FindInt32("seg_endPt", i, &segment.end);
		archive->FindInt16("seg_color_flag", i, &att->color_flag);
		if (att->color_flag != QV_PAINT_NONE) {
			if (color == nullptr) {
				color = QVReadColorEnvelop(archive, "seg_color", i, id,
					qv_color(0, 0, 0, 255));
				QVRegisterEnvelop(manager, color);
			}
			const char* name = nullptr;
			if (archive->FindString("seg_pattern_name", i, &name)) {
				QVCopyName(att->pattern_name, name, sizeof(att->pattern_name));
				if (alpha == nullptr) {
					alpha = QVReadDoubleEnvelop(archive, "seg_pattern_alpha",
						i, id, 255.0);
					QVRegisterEnvelop(manager, alpha);
				}
				archive->FindBool("seg_pattern_lock", i, &att->pattern_lock);
				if (att->pattern_name[0] != '\0')
					QVRegisterPattern(archive, att->pattern_name,
						"stroke_pattern_buffer");
			}
			const void* bytes = nullptr;
			int32 size = 0;
			QVMessage nested;
			if (i >= gradients || !archive->FindData("stroke_gradient",
					gradientType, i, &bytes, &size)) {
				// No gradient stored for this segment.
			} else if (lastGradient != nullptr && size == lastSize
				&& std::memcmp(bytes, lastBytes, size_t(size)) == 0) {
				att->gradient = lastGradient;
			} else if (archive->FindMessage("stroke_gradient", i, &nested)) {
				att->gradient = new QVGradientContainer(&nested);
				if (list->made_gradients == nullptr)
					list->made_gradients
						= new QVList<QVGradientContainer*>(nullptr);
				// The list records its own containers here so that QVSegListFree can delete them;
				// a record that shares one adds no second entry.
				list->made_gradients->AddItem(att->gradient);
				lastGradient = att->gradient;
				// Keeps the pointer from FindData without copying the bytes, so the archive must
				// not change while this loop runs.
				lastBytes = bytes;
				lastSize = size;
			}
		}
		// Width and dash are read outside the paint test, so a segment with QV_PAINT_NONE has them
		// too.
		if (width == nullptr) {
			width = QVReadDoubleEnvelop(archive, "seg_width", i, id, 0.0);
			QVRegisterEnvelop(manager, width);
		}
		int32 index = dashIndex;
		// A segment without a stored dash repeats the one before it, while an index outside 0 to 6
		// falls back to 0. Stored values 3, none and 9 select entries 3, 3 and 0.
		if (archive->FindInt32("seg_dash", i, &index))
			dashIndex = index >= 0 && index < 7 ? index : 0;
		att->dash = TabDash[dashIndex];
	}

	if (color == nullptr) {
		color = new QVEnvelopColor(uint32(id), "stroke_color");
		color->SetValue(qv_color(0, 0, 0, 255));
		QVRegisterEnvelop(manager, color);
	}
	if (alpha == nullptr) {
		alpha = new QVEnvelopDouble(uint32(id), "stroke_pattern_alpha");
		alpha->SetValue(255.0);
		QVRegisterEnvelop(manager, alpha);
	}
	if (width == nullptr) {
		width = new QVEnvelopDouble(uint32(id), "width");
		width->SetValue(0.0);
		QVRegisterEnvelop(manager, width);
	}
	// A second pass is needed because an envelope may have been found at a later segment, or made
	// just above. It replaces the null pointers left by calloc.
	for (int32 i = 0; i < n; i++) {
		seg_att* att = list->items[list->count + i].att;
		if (att == nullptr)
			continue;
		att->color = color;
		att->pattern_alpha = alpha;
		att->width = width;
	}
	// The new records join the list once their paint is complete; until then they sit beyond the
	// count.
	list->count += n;
}


bool
QVSegContIndexesValid(seg_cont* segments, pt_cont* points)
{
	// Meant for after both lists are read, since the indexes come straight from the archive. With
	// 4 points, 0 to 3 are accepted. A segment without a paint record fails as well, and an empty
	// list passes.
	for (int32 i = 0; i < segments->count; i++) {
		const seg_rec& segment = segments->items[i];
		if (segment.begin < 0 || segment.begin >= points->count
			|| segment.end < 0 || segment.end >= points->count
			|| segment.att == nullptr)
			return false;
	}
	return true;
}
