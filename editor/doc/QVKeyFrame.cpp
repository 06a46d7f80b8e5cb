// Key frames and their archives.
#include "QVKeyFrame.h"

#include <cstring>

#include "QVMessage.h"

namespace {

// These names are the stored format: renaming one makes existing archives load with defaults.
// Points and colours share "QVK:_data1" and "QVK:_data2" with different field types, and the
// "Class" string tells them apart.
const char* const kFrameKey = "QVK:_frame_number";
const char* const kDataKey = "QVK:_data";
const char* const kXKey = "QVK:_data1";
const char* const kYKey = "QVK:_data2";
// The colour's eight bytes: red, green, blue, alpha, cyan, magenta, yellow,
// black.
const char* const kColorKeys[8] = { "QVK:_data1", "QVK:_data2", "QVK:_data3",
	"QVK:_data4", "QVK:_data5", "QVK:_data6", "QVK:_data7", "QVK:_data8" };


// Whether the archive's "Class" is `name` (or `accepted`). Without it, or
// with another class, the data stays as it is.
bool
IsClass(QVMessage* archive, const char* name, const char* accepted = nullptr)
{
	const char* found;
	if (archive == nullptr || !archive->FindString("Class", &found))
		return false;
	return strcmp(found, name) == 0
		|| (accepted != nullptr && strcmp(found, accepted) == 0);
}


// Does not check the archive; each Archive() returns on null before calling it.
void
AddClass(QVMessage* archive, const char* name)
{
	archive->AddString("Class", name);
}

}	// namespace


QVKeyFrame::QVKeyFrame(int32 frame)
	:
	_frame_number(frame)
{
}


// A null archive gives a key at frame 0.
QVKeyFrame::QVKeyFrame(QVMessage* archive)
	:
	_frame_number(0)
{
	if (archive != nullptr)
		archive->FindInt32(kFrameKey, &_frame_number);
}


QVKeyFrame::~QVKeyFrame()
{
}


// Writes the frame number only. Each typed key calls this first and then adds its "Class" and
// data, without which its own constructor would leave the data at the default.
void
QVKeyFrame::Archive(QVMessage* archive)
{
	if (archive != nullptr)
		archive->AddInt32(kFrameKey, _frame_number);
}


QVKeyFrame&
QVKeyFrame::operator=(const QVKeyFrame& other)
{
	_frame_number = other._frame_number;
	return *this;
}


// Compares frames only. The typed operators take their own class and so do not override this one:
// two keys compared through QVKeyFrame references are equal whenever their frames match, whatever
// their data.
bool
QVKeyFrame::operator==(const QVKeyFrame& other) const
{
	return _frame_number == other._frame_number;
}


// #pragma mark - on-off


QVKeyFrameBool::QVKeyFrameBool(int32 frame)
	: QVTypedKeyFrame(frame, false) {}


// The default goes in first, so an archive of another class still yields a usable key: its frame
// number, with the value off.
QVKeyFrameBool::QVKeyFrameBool(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, false)
{
	if (IsClass(archive, "QVKeyFrameBool"))
		archive->FindBool(kDataKey, &_data);
}


void
QVKeyFrameBool::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameBool");
	archive->AddBool(kDataKey, _data);
}


// The copy constructor carries over both frame and data; the new key belongs to the caller.
QVKeyFrame* QVKeyFrameBool::Duplicate() { return new QVKeyFrameBool(*this); }


bool
QVKeyFrameBool::operator==(const QVKeyFrameBool& other) const
{
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - 8-bit


QVKeyFrameUint8::QVKeyFrameUint8(int32 frame)
	: QVTypedKeyFrame(frame, 0) {}


QVKeyFrameUint8::QVKeyFrameUint8(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, 0)
{
	int8 byte;
	// The archive holds a signed byte, so 200 is stored as -56; the cast back to uint8 restores
	// 200.
	if (IsClass(archive, "QVKeyFrameUint8") && archive->FindInt8(kDataKey, &byte))
		_data = static_cast<uint8>(byte);
}


void
QVKeyFrameUint8::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameUint8");
	archive->AddInt8(kDataKey, static_cast<int8>(_data));
}


QVKeyFrame* QVKeyFrameUint8::Duplicate() { return new QVKeyFrameUint8(*this); }


bool
QVKeyFrameUint8::operator==(const QVKeyFrameUint8& other) const
{
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - 32-bit


QVKeyFrameInt32::QVKeyFrameInt32(int32 frame)
	: QVTypedKeyFrame(frame, 0) {}


QVKeyFrameInt32::QVKeyFrameInt32(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, 0)
{
	// Also accepts the archive of an 8-bit key, so an integer envelope can load byte keys.
	if (!IsClass(archive, "QVKeyFrameInt32", "QVKeyFrameUint8"))
		return;
	const char* found = nullptr;
	// IsClass() has just found this string, so the lookup succeeds and strcmp() does not get the
	// null.
	archive->FindString("Class", &found);
	if (strcmp(found, "QVKeyFrameUint8") == 0) {
		int8 byte;
		// The step through uint8 matters: a stored -56 must widen to 200, and converting the
		// signed byte straight to int32 would keep it at -56.
		if (archive->FindInt8(kDataKey, &byte))
			_data = static_cast<uint8>(byte);
	} else
		archive->FindInt32(kDataKey, &_data);
}


void
QVKeyFrameInt32::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	// A key that was read from an 8-bit archive is written back as a 32-bit one.
	AddClass(archive, "QVKeyFrameInt32");
	archive->AddInt32(kDataKey, _data);
}


QVKeyFrame* QVKeyFrameInt32::Duplicate() { return new QVKeyFrameInt32(*this); }


bool
QVKeyFrameInt32::operator==(const QVKeyFrameInt32& other) const
{
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - real


QVKeyFrameDouble::QVKeyFrameDouble(int32 frame)
	: QVTypedKeyFrame(frame, 0.0) {}


QVKeyFrameDouble::QVKeyFrameDouble(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, 0.0)
{
	// No other class is converted: an archived integer key read here gives 0.0.
	if (IsClass(archive, "QVKeyFrameDouble"))
		archive->FindDouble(kDataKey, &_data);
}


void
QVKeyFrameDouble::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameDouble");
	archive->AddDouble(kDataKey, _data);
}


QVKeyFrame* QVKeyFrameDouble::Duplicate() { return new QVKeyFrameDouble(*this); }


bool
QVKeyFrameDouble::operator==(const QVKeyFrameDouble& other) const
{
	// The data is compared exactly, with no tolerance, so values that differ only by rounding are
	// unequal.
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - integer point


QVKeyFrameQVPointInt32::QVKeyFrameQVPointInt32(int32 frame)
	: QVTypedKeyFrame(frame, QVPoint<int32>(0, 0)) {}


QVKeyFrameQVPointInt32::QVKeyFrameQVPointInt32(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, QVPoint<int32>(0, 0))
{
	if (IsClass(archive, "QVKeyFrameQVPointInt32")) {
		// The coordinates are looked up separately, so an archive with only one of them still
		// gives that one, and the other is 0.
		archive->FindInt32(kXKey, &_data.x);
		archive->FindInt32(kYKey, &_data.y);
	}
}


void
QVKeyFrameQVPointInt32::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameQVPointInt32");
	archive->AddInt32(kXKey, _data.x);
	archive->AddInt32(kYKey, _data.y);
}


QVKeyFrame*
QVKeyFrameQVPointInt32::Duplicate()
{
	return new QVKeyFrameQVPointInt32(*this);
}


bool
QVKeyFrameQVPointInt32::operator==(const QVKeyFrameQVPointInt32& other) const
{
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - real point


QVKeyFrameQVPointDouble::QVKeyFrameQVPointDouble(int32 frame)
	: QVTypedKeyFrame(frame, QVPoint<double>(0.0, 0.0)) {}


QVKeyFrameQVPointDouble::QVKeyFrameQVPointDouble(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, QVPoint<double>(0.0, 0.0))
{
	// The class test has to come first: an integer point uses the same two field names but stores
	// int32 values, and it loads here as (0, 0) instead of being converted.
	if (IsClass(archive, "QVKeyFrameQVPointDouble")) {
		archive->FindDouble(kXKey, &_data.x);
		archive->FindDouble(kYKey, &_data.y);
	}
}


void
QVKeyFrameQVPointDouble::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameQVPointDouble");
	archive->AddDouble(kXKey, _data.x);
	archive->AddDouble(kYKey, _data.y);
}


QVKeyFrame*
QVKeyFrameQVPointDouble::Duplicate()
{
	return new QVKeyFrameQVPointDouble(*this);
}


bool
QVKeyFrameQVPointDouble::operator==(const QVKeyFrameQVPointDouble& other) const
{
	return QVKeyFrame::operator==(other) && _data == other._data;
}


// #pragma mark - colour


QVKeyFrameColor::QVKeyFrameColor(int32 frame)
	: QVTypedKeyFrame(frame, qv_color(0, 0, 0, 255)) {}


QVKeyFrameColor::QVKeyFrameColor(QVMessage* archive)
	:
	QVTypedKeyFrame(archive, qv_color())
{
	// A colour of another class stays at qv_color()'s default, which is set apart from the opaque
	// black that a key made from a frame number starts with.
	if (!IsClass(archive, "QVKeyFrameColor"))
		return;
	// The eight bytes are stored as they are, CMYK included.
	uint8 bytes[8];
	// Starting from the present bytes lets a missing field keep its default. The copy relies on
	// qv_color beginning with eight plain bytes in the order of kColorKeys; reordering its members
	// would change what stored colours mean.
	memcpy(bytes, &_data, sizeof(bytes));
	for (int32 i = 0; i < 8; i++) {
		int8 byte;
		if (archive->FindInt8(kColorKeys[i], &byte))
			bytes[i] = static_cast<uint8>(byte);
	}
	memcpy(&_data, bytes, sizeof(bytes));
}


void
QVKeyFrameColor::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	QVKeyFrame::Archive(archive);
	AddClass(archive, "QVKeyFrameColor");
	uint8 bytes[8];
	// The mirror of the constructor: byte i goes under kColorKeys[i], so both must keep the same
	// order. Copying raw bytes saves CMYK exactly as held instead of deriving it again from RGB.
	memcpy(bytes, &_data, sizeof(bytes));
	for (int32 i = 0; i < 8; i++)
		archive->AddInt8(kColorKeys[i], static_cast<int8>(bytes[i]));
}


QVKeyFrame* QVKeyFrameColor::Duplicate() { return new QVKeyFrameColor(*this); }
