// The typed envelopes: their rules between two keys and the typed forms of
// reading, setting, fixing and copying values, for all seven classes.
#include "QVEnvelopOf.h"

#include <cstdio>

#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVEnvelopQVPointDouble.h"
#include "QVEnvelopQVPointInt32.h"
#include "QVEnvelopUint8.h"
#include "QVMessage.h"
#include "QVNumeric.h"

namespace {

// The value between an earlier key's value `b` and a later one's `a`, with
// weight `wb` (the distance of the frame to the later key) on `b` and `wa`
// (the distance to the earlier key) on `a`. Integers use 64-bit
// intermediates and truncate toward zero.
int64
IntegerRule(int64 b, int64 a, int64 wb, int64 wa)
{
	// With 10 on the earlier key at frame 1 and 20 on the later one at frame 4, frame 2 has wb 2
	// and wa 1 and gives (20 + 20) / 3 = 13. The weights must not add up to zero; Value() rules
	// that out before it comes here.
	return (wb * b + wa * a) / (wa + wb);
}


double
RealRule(double b, double a, int64 wb, int64 wa)
{
	return (double(wb) * b + double(wa) * a) / double(wa + wb);
}


// An on-off value cannot be mixed, so the earlier key's value holds until the later key's own
// frame. The unused parameters stay because Value() calls every overload with the same five
// arguments and lets the value type choose.
bool
Between(bool b, bool, int64, int64, float)
{
	return b;
}


// With weights that are not negative the mean lies between the two bytes, so the cast back to
// eight bits loses nothing.
uint8
Between(uint8 b, uint8 a, int64 wb, int64 wa, float)
{
	return static_cast<uint8>(IntegerRule(b, a, wb, wa));
}


int32
Between(int32 b, int32 a, int64 wb, int64 wa, float)
{
	return static_cast<int32>(IntegerRule(b, a, wb, wa));
}


double
Between(double b, double a, int64 wb, int64 wa, float)
{
	return RealRule(b, a, wb, wa);
}


QVPoint<int32>
Between(QVPoint<int32> b, QVPoint<int32> a, int64 wb, int64 wa, float)
{
	return QVPoint<int32>(static_cast<int32>(IntegerRule(b.x, a.x, wb, wa)),
		static_cast<int32>(IntegerRule(b.y, a.y, wb, wa)));
}


// One coordinate of the real point: the weighted mean, then on the grid of
// the step, half a step toward the later key first. Equal coordinates give
// that coordinate, so an object that does not move stays where it is.
double
OnGrid(double b, double a, int64 wb, int64 wa, float step)
{
	// Without this return, equal coordinates would take the minus branch below and be shifted by
	// half a step before they reach the grid.
	if (b == a)
		return b;
	double value = RealRule(b, a, wb, wa);
	if (step == 0.0f)
		return value;
	const float half = step * 0.5f;
	// Going from 0 to 10 with step 1, a third of the way gives 3.33 + 0.5 = 3.83 before the grid;
	// going from 10 to 0 gives 6.67 - 0.5 = 6.17. The result then passes through a float, so only
	// a step of 0 keeps full double precision.
	value = a > b ? value + half : value - half;
	return QV_FloatModula(static_cast<float>(value), step);
}


// Each coordinate is judged alone: a point moving sideways keeps its exact y while its x goes to
// the grid.
QVPoint<double>
Between(QVPoint<double> b, QVPoint<double> a, int64 wb, int64 wa, float step)
{
	return QVPoint<double>(OnGrid(b.x, a.x, wb, wa, step),
		OnGrid(b.y, a.y, wb, wa, step));
}


// Red, green, blue and alpha are each weighted by the integer rule, alpha independently of the
// others. The keys' CMYK bytes are not read.
qv_color
Between(qv_color b, qv_color a, int64 wb, int64 wa, float)
{
	qv_color color;
	color.SetRGBA(static_cast<uint8>(IntegerRule(b.R(), a.R(), wb, wa)),
		static_cast<uint8>(IntegerRule(b.G(), a.G(), wb, wa)),
		static_cast<uint8>(IntegerRule(b.B(), a.B(), wb, wa)),
		static_cast<uint8>(IntegerRule(b.A(), a.A(), wb, wa)));
	return color;
}


// InterpolateFunctionsNames() hands out this array itself, so whoever empties the list must not
// free the entry.
char kLinear[] = "Linear";

}	// namespace


template <class Self, class Key>
QVEnvelopOf<Self, Key>::QVEnvelopOf(uint32 owner, const char* name)
	:
	QVEnvelop(owner, name)
{
}


template <class Self, class Key>
QVEnvelopOf<Self, Key>::QVEnvelopOf(QVMessage* archive, uint32 owner)
	:
	QVEnvelop(archive, owner)
{
	_ReadKeys(archive);
}


template <class Self, class Key>
QVEnvelopOf<Self, Key>::~QVEnvelopOf()
{
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::UnArchive(QVMessage* archive, uint32 owner)
{
	QVEnvelop::UnArchive(archive, owner);
	_ReadKeys(archive);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::Archive(QVMessage* archive)
{
	QVEnvelop::Archive(archive);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::InterpolateFunctionsNames(QVList<char*>* names)
{
	if (names != nullptr)
		names->AddItem(kLinear);
}


template <class Self, class Key>
int32
QVEnvelopOf<Self, Key>::GetType()
{
	return Self::kType;
}


template <class Self, class Key>
typename QVEnvelopOf<Self, Key>::value_type
QVEnvelopOf<Self, Key>::Value()
{
	return Value(CurrentFrame());
}


template <class Self, class Key>
typename QVEnvelopOf<Self, Key>::value_type
QVEnvelopOf<Self, Key>::Value(int32 frame)
{
	// Starts from the type's default because the untyped form below can find no key and return
	// without storing one.
	value_type value = value_type();
	Value(&value, frame);
	return value;
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::Value(void* out)
{
	Value(out, CurrentFrame());
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::Value(void* out, int32 frame)
{
	QVEnvelop::Value(out, frame);
	if (out == nullptr)
		return;
	value_type& result = *static_cast<value_type*>(out);
	const Key* key = _KeyAt(frame);
	if (key != nullptr) {
		result = key->_data;
		return;
	}
	int32 before;
	int32 after;
	// A side without a key gives null from _KeyAt(), which is how frames before the first key or
	// after the last take the nearest key's value.
	GetBoundingFrames(frame, before, after);
	const Key* earlier = _KeyAt(before);
	const Key* later = _KeyAt(after);
	if (earlier == nullptr && later == nullptr)
		return;
	if (earlier == nullptr)
		result = later->_data;
	else if (later == nullptr)
		result = earlier->_data;
	else if (after <= before) {
		// Keys from a damaged archive may share a frame: there is no span
		// to share between them.
		result = earlier->_data;
	} else {
		// With 10 at frame 2 and 20 at frame 6, frame 3 weighs the earlier key by 3 and the later
		// by 1: (30 + 20) / 4 = 12. Widening before the subtraction keeps distant frames from
		// overflowing, and the test above makes the sum of the weights positive.
		result = Between(earlier->_data, later->_data, int64(after) - frame,
			int64(frame) - before, InterpolationStep());
	}
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::SetValue(value_type value)
{
	// The address selects the untyped overload even when the value type is bool, since a pointer
	// converts to const void* in preference to bool.
	SetValue(&value, CurrentFrame());
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::SetValue(value_type value, int32 frame)
{
	SetValue(&value, frame);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::SetValue(const void* value)
{
	SetValue(value, CurrentFrame());
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::SetValue(const void* value, int32 frame)
{
	// While the manager refuses additions nothing happens at all: existing keys keep their values
	// too, and the base class is not told. An envelope without a manager is always writable.
	QVEnvelopManager* manager = EnvelopManager();
	if (manager != nullptr && !manager->AcceptAdd())
		return;
	if (value != nullptr) {
		// Nothing checks the type behind the pointer; the caller must pass this envelope's own
		// value type.
		const value_type& data = *static_cast<const value_type*>(value);
		Key* key = _KeyAt(frame);
		if (key != nullptr)
			key->_data = data;
		else {
			key = new Key(frame);
			key->_data = data;
			AddKeyFrame(key, true);
			// Only a new key can lie past the end, so the length is looked at only here. With 10
			// frames, a key at frame 12 raises the count to 12.
			if (manager == nullptr)
				SuggestLater(frame);
			else if (frame > manager->MaxFrame())
				manager->SetMaxFrame(frame, true);
		}
	}
	QVEnvelop::SetValue(value, frame);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::SetUniqueValue(value_type value)
{
	// The value was passed by copy, so it outlives the keys removed here, even when the caller
	// read it from this envelope.
	RemoveAllKeyFrames();
	SetValue(value);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::FixValue(QVEnvelop* source)
{
	// Without a source the envelope pins its own value: with 10 at frame 1 and 20 at frame 5,
	// calling this at frame 3 adds a key of 15 there.
	if (source == nullptr) {
		SetValue(Value());
		return;
	}
	QVEnvelopOf* typed = dynamic_cast<QVEnvelopOf*>(source);
	if (typed != nullptr)
		SetValue(typed->Value());
}


template <class Self, class Key>
QVEnvelop*
QVEnvelopOf<Self, Key>::Duplicate()
{
	Self* copy = new Self(0u, nullptr);
	copy->QVEnvelop::operator=(*this);
	copy->_CopyKeys(*this);
	return copy;
}


template <class Self, class Key>
bool
QVEnvelopOf<Self, Key>::IsValueModified(int32 frame)
{
	// Compares values, not keys: a frame with its own key of the same value counts as unmodified.
	// Reals are compared exactly.
	return Value(frame) != Value(CurrentFrame());
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::PrintToStream()
{
	QVEnvelop::PrintToStream();
	printf("  %s\n", Self::kClassName);
}


template <class Self, class Key>
QVEnvelopOf<Self, Key>&
QVEnvelopOf<Self, Key>::operator=(const QVEnvelopOf& other)
{
	// Assigning to itself would make _CopyKeys() read the same keys it is adding to.
	if (this != &other) {
		QVEnvelop::operator=(other);
		_CopyKeys(other);
	}
	return *this;
}


template <class Self, class Key>
Key*
QVEnvelopOf<Self, Key>::_KeyAt(int32 frame) const
{
	// A key of another class (added by hand) gives no value.
	return dynamic_cast<Key*>(KeyFramePointer(frame));
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::_ReadKeys(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVMessage keyArchive;
	// Stops at the first missing index. A nested key of another class is still added, with its
	// frame number and the default value, because the key's constructor ignores only the data.
	for (int32 i = 0; archive->FindMessage("QVE:QVKeyFrame", i, &keyArchive);
			i++)
		AddKeyFrame(new Key(&keyArchive), false);
}


template <class Self, class Key>
void
QVEnvelopOf<Self, Key>::_CopyKeys(const QVEnvelopOf& other)
{
	QVList<QVKeyFrame*>* keys = other.KeyFrameList();
	if (keys == nullptr)
		return;
	// Duplicate() is virtual, so each copy keeps its concrete class and the two envelopes share no
	// key objects.
	for (int32 i = 0; i < keys->CountItems(); i++)
		AddKeyFrame(keys->ItemAt(i)->Duplicate(), true);
}


void
QVEnvelopQVPointInt32::AllOffsetBy(QVPoint<double> offset)
{
	// The shift is truncated once and applied to all keys alike, so the path keeps its shape. An
	// offset of 0.9 moves nothing.
	const QVPoint<int32> shift(static_cast<int32>(offset.x),
		static_cast<int32>(offset.y));
	QVList<QVKeyFrame*>* keys = KeyFrameList();
	for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++) {
		QVKeyFrameQVPointInt32* key
			= dynamic_cast<QVKeyFrameQVPointInt32*>(keys->ItemAt(i));
		if (key != nullptr)
			key->_data += shift;
	}
}


void
QVEnvelopQVPointDouble::AllOffsetBy(QVPoint<double> offset)
{
	QVList<QVKeyFrame*>* keys = KeyFrameList();
	for (int32 i = 0; keys != nullptr && i < keys->CountItems(); i++) {
		// Writes into the keys directly, past SetValue(): no key is added, the frame count stays
		// and the manager's refusal of additions is not consulted.
		QVKeyFrameQVPointDouble* key
			= dynamic_cast<QVKeyFrameQVPointDouble*>(keys->ItemAt(i));
		if (key != nullptr)
			key->_data += offset;
	}
}


// The template's members are defined in this file only, so other files link against these
// instances. A new typed envelope needs a line here, and a Between() overload if its value type is
// new.
template class QVEnvelopOf<QVEnvelopQVPointInt32, QVKeyFrameQVPointInt32>;
template class QVEnvelopOf<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>;
template class QVEnvelopOf<QVEnvelopUint8, QVKeyFrameUint8>;
template class QVEnvelopOf<QVEnvelopBool, QVKeyFrameBool>;
template class QVEnvelopOf<QVEnvelopDouble, QVKeyFrameDouble>;
template class QVEnvelopOf<QVEnvelopInt32, QVKeyFrameInt32>;
template class QVEnvelopOf<QVEnvelopColor, QVKeyFrameColor>;
