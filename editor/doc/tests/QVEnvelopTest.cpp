// Envelopes and key frames: the key list, the rules between keys of every
// value type, setting values with and without a manager, recording a change,
// archives, copies, and the internal-error alerts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "AlertFixture.h"
#include "KeyFrameList.h"
#include "QVEnvelopBool.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVEnvelopQVPointDouble.h"
#include "QVEnvelopQVPointInt32.h"
#include "QVEnvelopUint8.h"
#include "QVMessage.h"
#include "QVUndoEnvelop.h"
#include "QVDocument.h"

namespace {

// Key can't be deduced, because value's type depends on it, so callers spell out both template
// arguments. The data goes straight into the key and the key goes in through AddKeyFrame,
// bypassing SetValue. The tests can thus set up keys without the rules SetValue applies, such as
// extending the animation. The envelope owns the key afterwards.
template <class Envelop, class Key>
void
AddKey(Envelop& envelope, int32 frame, typename Key::value_type value)
{
	Key* key = new Key(frame);
	key->_data = value;
	envelope.AddKeyFrame(key, false);
}


QVMessage
Flat(QVEnvelop& envelope)
{
	QVMessage archive(0u);
	envelope.Archive(&archive);
	return archive;
}


// Gives the flattened form of a message, so that two archives can be compared whole instead of
// field by field.
std::vector<uint8>
FlatBytes(const QVMessage& message)
{
	std::vector<uint8> bytes(message.FlattenedSize());
	message.Flatten(bytes.data(), nullptr);
	return bytes;
}

}	// namespace


TEST(QVEnvelopTest, KeysStaySortedWithOnePerFrame)
{
	QVEnvelopInt32 envelope(7, "Width");
	// The frames are added out of order on purpose: the list must come out sorted whatever the
	// order of insertion.
	for (int32 frame : { 5, 1, 9 })
		AddKey<QVEnvelopInt32, QVKeyFrameInt32>(envelope, frame, frame);
	EXPECT_EQ(std::vector<int32>({ 1, 5, 9 }), KeyFrames(envelope));
	// A key on a taken frame replaces (and destroys) the old one.
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(envelope, 5, 50);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(envelope, 3, 30);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(envelope, 12, 120);
	EXPECT_EQ(std::vector<int32>({ 1, 3, 5, 9, 12 }), KeyFrames(envelope));
	EXPECT_EQ(50, envelope.Value(5));
	// The frames are now 1, 3, 5, 9, 12, so frame 5 has index 2: the replacement took the old
	// key's place and added no entry.
	EXPECT_EQ(2, envelope.KeyFrameInternalIndex(5));
	// The probe is never added and its data differs from the stored key's. It is still found at
	// index 3, so the lookup goes by frame number and not by pointer or value.
	QVKeyFrameInt32 probe(9);
	probe._data = -1;
	EXPECT_EQ(3, envelope.KeyFrameInternalIndex(&probe));

	EXPECT_EQ(nullptr, envelope.RemoveKeyFrame(4));
	// Removing hands the key back to the caller, who must delete it. A frame without a key, like 4
	// above, gives null and changes nothing.
	QVKeyFrame* removed = envelope.RemoveKeyFrame(3);
	ASSERT_NE(nullptr, removed);
	EXPECT_EQ(3, removed->FrameNumber());
	delete removed;
	EXPECT_EQ(std::vector<int32>({ 1, 5, 9, 12 }), KeyFrames(envelope));
	EXPECT_EQ(1, envelope.MinFrame());
	// Frames count from 1, so a key on frame 0 is not valid.
	EXPECT_FALSE(QVKeyFrameInt32(0).IsValid());
	EXPECT_TRUE(QVKeyFrameInt32(1).IsValid());
}


TEST(QVEnvelopTest, BoundingFrames)
{
	QVEnvelopDouble envelope(1, nullptr);
	int32 before;
	int32 after;
	envelope.GetBoundingFrames(5, before, after);
	EXPECT_EQ(-1, before);
	EXPECT_EQ(-1, after);
	for (int32 frame : { 1, 5, 9 })
		AddKey<QVEnvelopDouble, QVKeyFrameDouble>(envelope, frame, frame);
	// The bounds are the neighbours strictly before and after the frame. Frame 5 has a key of its
	// own and still gives 1 and 9, not 5. A side without a key gives -1, as for frame 0 (nothing
	// before) and frame 12 (nothing after).
	struct {
		int32 frame;
		int32 before;
		int32 after;
	} cases[] = { { 5, 1, 9 }, { 0, -1, 1 }, { 12, 9, -1 }, { 6, 5, 9 } };
	for (const auto& c : cases) {
		envelope.GetBoundingFrames(c.frame, before, after);
		EXPECT_EQ(c.before, before) << c.frame;
		EXPECT_EQ(c.after, after) << c.frame;
	}
}


TEST(QVEnvelopTest, RulesBetweenKeys)
{
	QVEnvelopDouble real(1, nullptr);
	AddKey<QVEnvelopDouble, QVKeyFrameDouble>(real, 1, 0.0);
	AddKey<QVEnvelopDouble, QVKeyFrameDouble>(real, 4, 1.0);
	// Each key weighs by the distance to the other one. Frame 2 is one of the three frames from 1
	// to 4, so the value is (0.0 * 2 + 1.0 * 1) / 3.
	EXPECT_DOUBLE_EQ(1.0 / 3.0, real.Value(2));
	EXPECT_DOUBLE_EQ(2.0 / 3.0, real.Value(3));
	// Before the first and after the last key the keys' values hold.
	EXPECT_EQ(0.0, real.Value(-3));
	EXPECT_EQ(1.0, real.Value(40));

	QVEnvelopInt32 integer(1, nullptr);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(integer, 1, -10);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(integer, 4, 0);
	// Integers are cut towards zero, not rounded down: -10 * 2 / 3 is -6.67 and gives -6, and -10
	// * 1 / 3 is -3.33 and gives -3.
	EXPECT_EQ(-6, integer.Value(2));
	EXPECT_EQ(-3, integer.Value(3));

	// Far apart keys with large values: no overflow in the weighting.
	QVEnvelopInt32 large(1, nullptr);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(large, 1, 2000000000);
	AddKey<QVEnvelopInt32, QVKeyFrameInt32>(large, 1001, 2000000000);
	// The weights here are 501 and 499, so a single product is about 10 to the 12th, far beyond 32
	// bits. The weighting needs a wider type even though the result fits.
	EXPECT_EQ(2000000000, large.Value(500));

	QVEnvelopUint8 byte(1, nullptr);
	AddKey<QVEnvelopUint8, QVKeyFrameUint8>(byte, 1, 0);
	AddKey<QVEnvelopUint8, QVKeyFrameUint8>(byte, 3, 255);
	// The exact mean is 127.5, and the fraction is dropped.
	EXPECT_EQ(127, byte.Value(2));

	QVEnvelopBool onOff(1, nullptr);
	// A switch has no value in between: it holds the last key's value until the next key. Frames 1
	// and 2 take the value of the first key on 3, frames 3 to 5 keep it, and from 6 on it is
	// false.
	AddKey<QVEnvelopBool, QVKeyFrameBool>(onOff, 3, true);
	AddKey<QVEnvelopBool, QVKeyFrameBool>(onOff, 6, false);
	for (int32 frame = 1; frame <= 8; frame++)
		EXPECT_EQ(frame < 6, onOff.Value(frame)) << frame;

	QVEnvelopQVPointInt32 point(1, nullptr);
	AddKey<QVEnvelopQVPointInt32, QVKeyFrameQVPointInt32>(point, 1,
		QVPoint<int32>(-10, 10));
	AddKey<QVEnvelopQVPointInt32, QVKeyFrameQVPointInt32>(point, 4,
		QVPoint<int32>(0, 0));
	// Each coordinate is weighted and cut towards zero by itself: -6.67 gives -6 and 6.67 gives 6.
	EXPECT_EQ(QVPoint<int32>(-6, 6), point.Value(2));
}


TEST(QVEnvelopTest, ColourBetweenKeysRecomputesCmyk)
{
	QVEnvelopColor colour(1, nullptr);
	// A stored key keeps its own CMYK bytes, even ones that do not match.
	qv_color red(255, 0, 0, 255);
	qv_color blue(0, 0, 255, 255);
	// The first four bytes are red, green, blue and alpha, the last four the CMYK part. They are
	// copied in as raw bytes so that no constructor or setter can bring the CMYK part into line
	// with the RGB part.
	const uint8 oddBytes[8] = { 255, 0, 0, 255, 1, 2, 3, 4 };
	qv_color odd;
	memcpy(static_cast<void*>(&odd), oddBytes, sizeof(oddBytes));
	AddKey<QVEnvelopColor, QVKeyFrameColor>(colour, 1, odd);
	AddKey<QVEnvelopColor, QVKeyFrameColor>(colour, 3, blue);

	const qv_color middle = colour.Value(2);
	// Built from RGB and alpha alone, with 255 / 2 cut to 127, so nothing of the odd key's 1, 2,
	// 3, 4 enters the expected colour.
	qv_color expected(127, 0, 127, 255);
	EXPECT_EQ(expected, middle);
	EXPECT_EQ(127, middle.R());
	EXPECT_EQ(0, middle.G());
	EXPECT_EQ(127, middle.B());
	EXPECT_EQ(255, middle.A());
	EXPECT_EQ(odd, colour.Value(1));
	EXPECT_EQ(blue, colour.Value(3));
	colour.SetCurrentFrame(1);
	EXPECT_TRUE(colour.IsValueModified(2));
	EXPECT_FALSE(colour.IsValueModified(1));
}


TEST(QVEnvelopTest, RealPointOnTheInterpolationGrid)
{
	// The results are more than the mean rounded to the step. From 0 to 10 the mean on frame 2 is
	// 2.5, which becomes 3 with step 1 and 4 with step 2. The direction counts too: the mean on
	// frame 3 is 5 both ways, but 5 is expected going from 0 to 10 and 4 going from 10 to 0.
	struct {
		float step;
		double first;
		double last;
		double expected[3];	// frames 2, 3, 4 between keys at 1 and 5
	} cases[] = {
		{ 1.0f, 0.0, 10.0, { 3.0, 5.0, 8.0 } },
		{ 1.0f, 10.0, 0.0, { 7.0, 4.0, 2.0 } },
		{ 1.0f, 0.0, -10.0, { -3.0, -5.0, -8.0 } },
		{ 2.0f, 0.0, 10.0, { 4.0, 6.0, 8.0 } },
		// Equal keys: the object stays where it is.
		{ 1.0f, 5.0, 5.0, { 5.0, 5.0, 5.0 } },
		{ 1.0f, -5.0, -5.0, { -5.0, -5.0, -5.0 } },
		{ 1.0f, 0.0, 0.0, { 0.0, 0.0, 0.0 } },
		{ 1.0f, 0.5, 0.5, { 0.5, 0.5, 0.5 } },
		// Without a step the weighted mean alone.
		{ 0.0f, 0.0, 10.0, { 2.5, 5.0, 7.5 } },
	};
	for (const auto& c : cases) {
		QVEnvelopQVPointDouble position(1, "Position");
		position.SetInterpolationStep(c.step);
		AddKey<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>(position, 1,
			QVPoint<double>(c.first, 1.0));
		AddKey<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>(position, 5,
			QVPoint<double>(c.last, 1.0));
		for (int32 i = 0; i < 3; i++) {
			const QVPoint<double> value = position.Value(2 + i);
			EXPECT_EQ(c.expected[i], value.x) << c.step << " " << c.first
				<< " " << c.last << " frame " << 2 + i;
			// Both keys have y = 1.0, so it must stay 1.0 even with step 2, where 1.0 is off the
			// grid. A coordinate that does not move is not snapped.
			EXPECT_EQ(1.0, value.y);
		}
		// At the keys themselves the keys' values, off the grid too.
		EXPECT_EQ(c.first, position.Value(1).x);
	}
}


TEST(QVEnvelopTest, AllOffsetByMovesEveryKey)
{
	QVEnvelopQVPointInt32 integer(1, nullptr);
	QVEnvelopQVPointDouble real(1, nullptr);
	for (int32 frame : { 1, 4 }) {
		AddKey<QVEnvelopQVPointInt32, QVKeyFrameQVPointInt32>(integer, frame,
			QVPoint<int32>(frame, frame));
		AddKey<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>(real, frame,
			QVPoint<double>(frame, frame));
	}
	// For integer points the offset itself is cut to (1, -1) before it is added. Key 4 shows the
	// order: 4 - 1.9 is 2.1, and cutting the sum would give 2, but 3 is expected. Real points take
	// the full offset.
	integer.AllOffsetBy(QVPoint<double>(1.9, -1.9));
	real.AllOffsetBy(QVPoint<double>(1.9, -1.9));
	EXPECT_EQ(QVPoint<int32>(2, 0), integer.Value(1));
	EXPECT_EQ(QVPoint<int32>(5, 3), integer.Value(4));
	EXPECT_DOUBLE_EQ(2.9, real.Value(1).x);
	EXPECT_DOUBLE_EQ(-0.9, real.Value(1).y);
	EXPECT_DOUBLE_EQ(5.9, real.Value(4).x);
}


TEST(QVEnvelopTest, ValueModifiedAndUniqueValue)
{
	QVEnvelopBool onOff(1, nullptr);
	AddKey<QVEnvelopBool, QVKeyFrameBool>(onOff, 1, true);
	AddKey<QVEnvelopBool, QVKeyFrameBool>(onOff, 6, false);
	onOff.SetCurrentFrame(2);
	// What counts is the value compared with the one on the current frame, not whether a key lies
	// between. Frame 4 still holds the true of key 1; frame 6 is the first to differ.
	EXPECT_FALSE(onOff.IsValueModified(4));
	EXPECT_TRUE(onOff.IsValueModified(6));

	QVEnvelopQVPointDouble point(1, nullptr);
	AddKey<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>(point, 1,
		QVPoint<double>(1, 1));
	AddKey<QVEnvelopQVPointDouble, QVKeyFrameQVPointDouble>(point, 3,
		QVPoint<double>(1, 2));
	// Only y differs between the two keys, and that is enough.
	EXPECT_TRUE(point.IsValueModified(3));

	point.SetCurrentFrame(2);
	// All earlier keys go, and the one left sits on the current frame, 2, which had no key before.
	point.SetUniqueValue(QVPoint<double>(4, 4));
	EXPECT_EQ(std::vector<int32>({ 2 }), KeyFrames(point));
}


TEST(QVEnvelopTest, SettingBeyondTheLastFrameExtendsTheAnimation)
{
	QVDocument document;
	QVEnvelopManager* manager = document.EnvelopManager();
	// The false keeps this change off the undo stack, so the single step found below can only come
	// from setting a value on frame 12.
	manager->SetMaxFrame(10, false);

	QVEnvelopDouble registered(1, "Width");
	manager->AddEnvelop(&registered);
	registered.SetValue(2.0, 12);
	EXPECT_EQ(12, manager->MaxFrame());
	ASSERT_EQ(1, document.UndoManager()->UndoStackSize());
	EXPECT_STREQ("Animation maxframe modified",
		document.UndoManager()->UndoNameAt(0));
	// Changing an existing key does not extend anything.
	registered.SetValue(3.0, 12);
	EXPECT_EQ(1, document.UndoManager()->UndoStackSize());

	QVEnvelopDouble loose(2, "Width");
	// An envelope without a manager can hold a key on any later frame without touching the
	// document. The document grows to 14 only when the envelope is registered, and the other
	// registered envelopes are then given the new count.
	loose.SetValue(1.0, 14);
	EXPECT_EQ(12, manager->MaxFrame());
	manager->AddEnvelop(&loose);
	EXPECT_EQ(14, manager->MaxFrame());
	EXPECT_EQ(14, registered.MaxFrame());

	// With adding switched off nothing is set and nothing counts.
	manager->SetAcceptAdd(false);
	registered.BeginModification();
	registered.SetValue(9.0, 3);
	// Frame 12 already has a key, yet it keeps 3.0: the switch stops changes to existing keys as
	// well as new ones. With nothing changed, ending the modification gives no step.
	registered.SetValue(9.0, 12);
	EXPECT_EQ(nullptr, registered.EndModification());
	EXPECT_EQ(std::vector<int32>({ 12 }), KeyFrames(registered));
	EXPECT_EQ(3.0, registered.Value(12));
	manager->SetAcceptAdd(true);

	// Both envelopes are locals declared after the document and so are destroyed before it. They
	// must leave the manager's list first, or it would keep pointers to dead objects. Removal also
	// clears the envelope's pointer to the manager.
	manager->RemoveEnvelop(&registered);
	manager->RemoveEnvelop(&loose);
	EXPECT_EQ(nullptr, loose.EnvelopManager());
}


TEST(QVEnvelopTest, ModificationRecordsTheCurrentFramesKeys)
{
	QVEnvelopDouble envelope(1, nullptr);
	envelope.SetCurrentFrame(2);
	envelope.BeginModification();
	EXPECT_TRUE(envelope.IsInModification());
	// Ending without a change returns null, so callers must check before using the step. A step
	// that is returned belongs to the caller.
	EXPECT_EQ(nullptr, envelope.EndModification());
	EXPECT_FALSE(envelope.IsInModification());

	// A key made on the current frame: nothing before, the value after.
	envelope.BeginModification();
	envelope.SetValue(4.0);
	QVUndoEnvelopModification* step = envelope.EndModification();
	ASSERT_NE(nullptr, step);
	EXPECT_EQ(nullptr, step->Get_key_before());
	ASSERT_NE(nullptr, step->Get_key_after());
	EXPECT_EQ(4.0, static_cast<QVKeyFrameDouble*>(step->Get_key_after())->Data());
	EXPECT_STREQ("Envelop modified", step->Name());
	// A null name brings back the default text instead of leaving the step nameless.
	step->SetName(nullptr);
	EXPECT_STREQ("Envelop modified", step->Name());
	delete step;

	// A value set on another frame counts too.
	envelope.BeginModification();
	envelope.SetValue(7.0, 5);
	step = envelope.EndModification();
	ASSERT_NE(nullptr, step);
	// Both keys recorded are those of the current frame, 2, which still holds 4.0. The step exists
	// because something was set, but the key on frame 5 is not in it.
	EXPECT_EQ(4.0, static_cast<QVKeyFrameDouble*>(step->Get_key_before())->Data());
	EXPECT_EQ(4.0, static_cast<QVKeyFrameDouble*>(step->Get_key_after())->Data());
	delete step;

	// A second begin discards the pending step.
	envelope.BeginModification();
	envelope.BeginModification();
	envelope.SetValue(8.0);
	step = envelope.EndModification();
	ASSERT_NE(nullptr, step);
	delete step;
}


TEST(QVEnvelopTest, EveryTypeArchivesAndReadsBack)
{
	// Each maker does two jobs: given null it builds an original with sample keys, given an
	// archive it reads an envelope of the same type from it.
	std::vector<std::function<QVEnvelop*(QVMessage*)>> makers = {
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopQVPointInt32(m, 0);
			auto* e = new QVEnvelopQVPointInt32(3, "Corner");
			e->SetValue(QVPoint<int32>(-4, 9), 2);
			e->SetValue(QVPoint<int32>(7, 1), 6);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopQVPointDouble(m, 0);
			auto* e = new QVEnvelopQVPointDouble(3, "Position");
			e->SetValue(QVPoint<double>(-4.25, 9.5), 1);
			e->SetValue(QVPoint<double>(1e9, -0.125), 3);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopUint8(m, 0);
			auto* e = new QVEnvelopUint8(3, "Opacity");
			e->SetValue(uint8(200), 1);
			e->SetValue(uint8(3), 2);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopBool(m, 0);
			auto* e = new QVEnvelopBool(3, "Visibility (on/off)");
			e->SetValue(true, 1);
			e->SetValue(false, 4);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopDouble(m, 0);
			auto* e = new QVEnvelopDouble(3, "Rotation");
			e->SetSubName("radians");
			e->SetValue(3.25, 1);
			e->SetValue(-1.5, 8);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopInt32(m, 0);
			auto* e = new QVEnvelopInt32(3, nullptr);
			e->SetValue(int32(-2000000000), 1);
			return e;
		},
		[](QVMessage* m) -> QVEnvelop* {
			if (m != nullptr)
				return new QVEnvelopColor(m, 0);
			auto* e = new QVEnvelopColor(3, "Fill");
			qv_color colour(10, 20, 30, 40);
			colour.SetCMYKA(250, 251, 252, 253, 40);
			e->SetValue(colour, 2);
			return e;
		},
	};
	// The type number is the maker's position in the list, counted from 1: integer point 1, real
	// point 2, 8-bit 3, switch 4, real 5, 32-bit 6, colour 7. Reordering the makers breaks the
	// checks, and a new type has to stand at the place of its number.
	int32 type = 1;
	for (const auto& make : makers) {
		QVEnvelop* original = make(nullptr);
		original->SetCurrentFrame(2);
		original->SetMaxFrame(9);
		EXPECT_EQ(type, original->GetType());
		QVMessage archive = Flat(*original);
		const char* className = nullptr;
		ASSERT_TRUE(archive.FindString("Class", &className));
		EXPECT_STREQ("QVEnvelop", className);
		int32 archivedType = 0;
		EXPECT_TRUE(archive.FindInt32("QVE:_type", &archivedType));
		EXPECT_EQ(type, archivedType);

		QVEnvelop* read = make(&archive);
		// The makers pass owner 0, which means the archived owner, here 3, is kept.
		EXPECT_EQ(3u, read->Owner());
		EXPECT_EQ(2, read->CurrentFrame());
		EXPECT_EQ(9, read->MaxFrame());
		// Archiving the envelope just read must give the same bytes. This covers every archived
		// field and key at once, including those with no check of their own here.
		EXPECT_EQ(FlatBytes(archive), FlatBytes(Flat(*read))) << type;

		// The owner given replaces the archived one.
		read->UnArchive(&archive, 42);
		EXPECT_EQ(42u, read->Owner());
		EXPECT_EQ(42u, read->RealOwner());
		EXPECT_EQ(original->CountKeyFrames(), read->CountKeyFrames());
		delete read;
		delete original;
		type++;
	}
}


TEST(QVEnvelopTest, LenientReading)
{
	QVEnvelopDouble nameless(5, nullptr);
	nameless.SetRealOwner(6);
	nameless.SetValue(1.0, 1);
	QVMessage archive = Flat(nameless);
	// A null name is left out of the archive altogether, which is how reading can tell it apart
	// and give null back.
	EXPECT_FALSE(archive.HasString("QVE:_name"));
	QVEnvelopDouble read(&archive, 0);
	EXPECT_EQ(nullptr, read.Name());
	EXPECT_EQ(5u, read.Owner());
	EXPECT_EQ(6u, read.RealOwner());

	// Another class: the common fields stay at their reset values, the
	// owner given is applied and the keys are read all the same.
	archive.ReplaceString("Class", "QVLayer");
	QVEnvelopDouble other(&archive, 42);
	EXPECT_EQ(42u, other.Owner());
	EXPECT_EQ(-1, other.MaxFrame());
	EXPECT_EQ(1, other.CountKeyFrames());

	// An 8-bit key read as a 32-bit one keeps its byte as 0 to 255.
	QVKeyFrameUint8 byte(3);
	byte._data = 200;
	QVMessage keyArchive(0u);
	byte.Archive(&keyArchive);
	QVKeyFrameInt32 widened(&keyArchive);
	EXPECT_EQ(3, widened.FrameNumber());
	// Read as a signed byte, 200 would come out as -56.
	EXPECT_EQ(200, widened.Data());
	// Another key class leaves the default data.
	QVKeyFrameDouble foreign(&keyArchive);
	EXPECT_EQ(3, foreign.FrameNumber());
	EXPECT_EQ(0.0, foreign.Data());
	QVKeyFrameColor colour(&keyArchive);
	// The two ways to make a colour key start differently: from an archive of another key class
	// the data is a default qv_color, from a frame number it is opaque black.
	EXPECT_EQ(qv_color(), colour._data);
	EXPECT_EQ(qv_color(0, 0, 0, 255), QVKeyFrameColor(1)._data);

	QVEnvelopDouble empty(static_cast<QVMessage*>(nullptr), 9);
	// Without an archive the owner given, 9, is not applied either: the envelope stays at its
	// reset values.
	EXPECT_EQ(0u, empty.Owner());
	EXPECT_EQ(0, empty.CountKeyFrames());

	// A damaged file's key on frame -1, the frame that means "no key", is
	// both bounds of every frame after it: its value holds, with no span to
	// divide between the two.
	QVEnvelopInt32 single(5, "Count");
	single.SetValue(int32(12), 1);
	QVMessage damaged = Flat(single);
	QVMessage key(0u);
	ASSERT_TRUE(damaged.FindMessage("QVE:QVKeyFrame", 0, &key));
	// The key is changed in a separate message, so it has to be put back into the archive below
	// for the change to count.
	key.ReplaceInt32("QVK:_frame_number", -1);
	damaged.ReplaceMessage("QVE:QVKeyFrame", 0, &key);
	QVEnvelopInt32 keyless(&damaged, 0);
	EXPECT_EQ(12, keyless.Value(4));
}


TEST(QVEnvelopTest, CopiesKeepKeysButNotTheStep)
{
	QVEnvelopQVPointDouble original(4, "Position");
	original.SetSubName("sub");
	original.SetInterpolationStep(1.0f);
	for (int32 frame : { 1, 3, 7 })
		original.SetValue(QVPoint<double>(frame, -frame), frame);
	original.SetCurrentFrame(3);

	QVEnvelop* copy = original.Duplicate();
	EXPECT_EQ(std::vector<int32>({ 1, 3, 7 }), KeyFrames(*copy));
	EXPECT_EQ(4u, copy->Owner());
	EXPECT_STREQ("Position", copy->Name());
	EXPECT_STREQ("sub", copy->SubName());
	EXPECT_EQ(3, copy->CurrentFrame());
	// The step is a setting of the original and is not carried over: the copy starts at 0, which
	// means the plain weighted mean.
	EXPECT_EQ(0.0f, copy->InterpolationStep());
	auto* typed = static_cast<QVEnvelopQVPointDouble*>(copy);
	EXPECT_EQ(QVPoint<double>(7, -7), typed->Value(7));
	// The keys are the copy's own.
	original.RemoveAllKeyFrames();
	EXPECT_EQ(3, copy->CountKeyFrames());
	delete copy;

	QVEnvelopDouble a(1, "a");
	a.SetValue(2.0, 2);
	QVEnvelopDouble b(2, "b");
	b.SetValue(5.0, 5);
	// Assignment replaces the whole key list: b's own key on frame 5 is gone, not merged with a's.
	b = a;
	EXPECT_EQ(std::vector<int32>({ 2 }), KeyFrames(b));
	EXPECT_STREQ("a", b.Name());

	QVList<char*> names(nullptr);
	a.InterpolateFunctionsNames(&names);
	ASSERT_EQ(1, names.CountItems());
	EXPECT_STREQ("Linear", names.ItemAt(0));
	// A null list is allowed and does nothing visible.
	a.InterpolateFunctionsNames(nullptr);
}


class EnvelopAlertTest : public AlertFixture {};


TEST_F(EnvelopAlertTest, KeylessReadShowsInternalError100)
{
	AlertScript& script = fScript;
	// The alert has to be announced before the read that raises it. Each keyless read raises its
	// own, so the colour below needs a second one. After the alert the read still returns a
	// default value.
	script.Expect("Internal error: 100.");
	QVEnvelopQVPointDouble envelope(1, nullptr);
	EXPECT_EQ(QVPoint<double>(0, 0), envelope.Value());
	script.Expect("Internal error: 100.");
	QVEnvelopColor colour(1, nullptr);
	EXPECT_EQ(qv_color(), colour.Value(3));
}


TEST_F(EnvelopAlertTest, LivenessIsToldWithoutReadingReleasedMemory)
{
	AlertScript& script = fScript;
	EXPECT_FALSE(QVEnvelop::IsAllocated(nullptr));
	QVEnvelopBool* envelope = new QVEnvelopBool(1, nullptr);
	EXPECT_TRUE(QVEnvelop::IsAllocated(envelope));
	delete envelope;
	script.Expect("Internal error: 101.");
	// The pointer is dangling here, so the answer has to come from something other than the
	// object's memory. A released envelope gives 101, whereas live memory that is no envelope
	// gives 102 below.
	EXPECT_FALSE(QVEnvelop::IsAllocated(envelope));
	int32 notAnEnvelope[16] = {};
	script.Expect("Internal error: 102.");
	EXPECT_FALSE(QVEnvelop::IsAllocated(
		reinterpret_cast<QVEnvelop*>(notAnEnvelope)));
	// Two alerts for four calls: neither null nor the live envelope raised one, although null also
	// answers false.
	EXPECT_EQ(2u, script.Shown().size());
	EXPECT_NE(std::string::npos, script.Shown()[0].find("support"));
}
