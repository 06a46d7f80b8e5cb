// The base library's message: items, lookups, copying, printing, and the flat
// form that nests messages in items and that the editor's files hold.
#include "QVMessage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "TypeConstants.h"

namespace {

using platform_detail::FourCharCode;

// Type codes are kept in each item and written into the flat form, so changing one would hide the
// items of existing blocks from the typed finders. kAnyType is a wildcard for lookups, GetInfo and
// CountNames; AddData refuses it as the type of a new item.
constexpr uint32 kAnyType = FourCharCode("ANYT");
constexpr uint32 kBoolType = FourCharCode("BOOL");
constexpr uint32 kInt8Type = FourCharCode("SI08");
constexpr uint32 kInt16Type = FourCharCode("SI16");
constexpr uint32 kInt32Type = FourCharCode("SI32");
constexpr uint32 kInt64Type = FourCharCode("SI64");
constexpr uint32 kFloatType = FourCharCode("FT32");
constexpr uint32 kDoubleType = FourCharCode("FT64");
constexpr uint32 kStringType = FourCharCode("CPTR");
constexpr uint32 kMessageType = FourCharCode("BMSG");
constexpr uint32 kPointerType = FourCharCode("LPTR");
constexpr uint32 kColorType = FourCharCode("COLR");
constexpr uint32 kRectType = FourCharCode("RECT");
constexpr uint32 kPointType = FourCharCode("PONT");

// Stands in for a null name, so fName can be compared and measured with the string functions
// without a null test.
const char kUnnamed[] = "@@@Unnamed";

// The flat form's fixed fields are little-endian 32-bit words at any offset.
constexpr int32 kHeaderSize = 12;
// Type, an empty name's zero byte and the size: the shortest record.
constexpr int32 kMinRecordSize = 4 + 1 + 4;

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// Writing single bytes also means that `out` needs no alignment, which matters because names of
// varying length precede most of the words.
void
WriteWord(uint8* out, uint32 value)
{
	out[0] = uint8(value);
	out[1] = uint8(value >> 8);
	out[2] = uint8(value >> 16);
	out[3] = uint8(value >> 24);
}

// The inverse of WriteWord. Each byte is widened to uint32 before the shift; as a plain int, a top
// byte of 128 or more would be shifted into the sign bit.
uint32
ReadWord(const uint8* in)
{
	return uint32(in[0]) | (uint32(in[1]) << 8) | (uint32(in[2]) << 16)
		| (uint32(in[3]) << 24);
}

// A code shown as four characters, most significant byte first; bytes that
// are not printable show as blanks.
void
CodeToText(uint32 code, char text[5])
{
	for (int i = 0; i < 4; i++) {
		uint8 c = uint8(code >> (24 - 8 * i));
		text[i] = c >= 33 && c <= 127 ? char(c) : ' ';
	}
	text[4] = '\0';
}

// Converts a stored double to the caller's coordinate type: unchanged for
// double, rounded for float, truncated toward zero for integers (a short
// takes the low 16 bits of the 32-bit value). Values outside the 32-bit
// range saturate and NaN gives 0, so no stored value is undefined to convert.
template <typename T>
T
FromStoredDouble(double value)
{
	// The branch is chosen at compile time, so the integer path with its range tests does not
	// exist for float and double.
	if constexpr (std::is_floating_point<T>::value) {
		return static_cast<T>(value);
	} else {
		// The tests come before the cast because casting NaN or an out-of-range double to an
		// integer is undefined in C++. For int32, -2.9 gives -2 and 1e12 gives 2147483647. For
		// int16, 70000 passes the tests as it is and then keeps its low 16 bits, 4464.
		int32 whole;
		if (std::isnan(value))
			whole = 0;
		else if (value <= double(std::numeric_limits<int32>::min()))
			whole = std::numeric_limits<int32>::min();
		else if (value >= double(std::numeric_limits<int32>::max()))
			whole = std::numeric_limits<int32>::max();
		else
			whole = static_cast<int32>(value);
		return static_cast<T>(whole);
	}
}

// Copies a found item's first bytes into a value; `item` is null when the
// lookup failed or the item was too short.
template <typename T>
bool
CopyValue(const QVMessageItem* item, T* value)
{
	// On failure the caller's value is left untouched, so a default set before the call survives a
	// missing item.
	if (item == nullptr || value == nullptr)
		return false;
	// The caller must have checked that the item holds at least sizeof(T) bytes, which is what
	// _LookupSized does. Copying bytes avoids reading the block through a pointer of another type.
	memcpy(static_cast<void*>(value), item->Data(), sizeof(T));
	return true;
}

// The size of a string item: the string and its zero byte. False for a
// null string or one too long for an item's 32-bit size.
bool
StringItemSize(const char* string, int32* size)
{
	if (string == nullptr)
		return false;
	size_t length = strlen(string);
	// A length equal to the int32 maximum is refused too, since adding the zero byte would
	// overflow the size.
	if (length >= size_t(std::numeric_limits<int32>::max()))
		return false;
	*size = int32(length + 1);
	return true;
}

// Reads the N coordinates of a rectangle or point item: N doubles, the form
// they are stored in, or else N values of the caller's own type (which for
// doubles is the same size, so it is not tried again).
template <typename T, int N>
bool
ReadCoordinates(const QVMessageItem* item, T (&values)[N])
{
	// The exact size tells the stored form apart. For a rectangle it is 4 * 8 = 32 bytes, for a
	// point 16; such an item is converted coordinate by coordinate, so a rectangle added as
	// doubles can be read as int16.
	if (item->DataSize() == N * int32(sizeof(double))) {
		double stored[N];
		memcpy(stored, item->Data(), sizeof(stored));
		for (int i = 0; i < N; i++)
			values[i] = FromStoredDouble<T>(stored[i]);
		return true;
	}
	// The fallback takes raw values of T, for example 16 bytes for a rectangle of floats or 8 for
	// one of int16. A longer item is accepted and its first N values are used; a shorter one is
	// refused before the copy could run past its end.
	if (std::is_same<T, double>::value
		|| item->DataSize() < N * int32(sizeof(T))) {
		return false;
	}
	memcpy(values, item->Data(), sizeof(values));
	return true;
}

}	// namespace


// #pragma mark - QVMessageItem


QVMessageItem::QVMessageItem()
	:
	fType(0),
	fSize(0)
{
	// The item starts out with the placeholder name, so it is valid even before SetData fills it.
	_SetName(nullptr);
}


// Copies the name and the data. If the block cannot be allocated the item is still built, but with
// size 0; callers detect this by comparing DataSize() with the size they asked for, as _AddData
// and _AppendCopies do.
QVMessageItem::QVMessageItem(const char* name, uint32 type, int32 size,
	const void* data)
	:
	fType(type),
	fSize(0)
{
	_SetName(name);
	if (size > 0 && data != nullptr) {
		fData.reset(new (std::nothrow) uint8[size]);
		if (fData) {
			memcpy(fData.get(), data, size);
			fSize = size;
		}
	}
}


// A deep copy through the constructor above, with the same sign of a failed allocation. `other`
// must not be null.
QVMessageItem::QVMessageItem(const QVMessageItem* other)
	:
	QVMessageItem(other->fName, other->fType, other->fSize,
		other->fData.get())
{
}


QVMessageItem::~QVMessageItem()
{
}


// Keeps the item's name and type and swaps its value. When it returns false the old value is
// intact. Pointers handed out earlier by FindData or FindString refer to this block, so a growing
// value leaves them dangling.
bool
QVMessageItem::ReplaceData(int32 size, const void* data)
{
	if (size < 0 || (size > 0 && data == nullptr))
		return false;
	if (size > fSize) {
		// Only a larger value needs a new block; a smaller one reuses the
		// old block, and the item's size shrinks to the new value's.
		std::unique_ptr<uint8[]> block(new (std::nothrow) uint8[size]);
		// Tested before anything is changed, so running out of memory keeps the old value. The old
		// block is released only after the new one is filled.
		if (!block)
			return false;
		memcpy(block.get(), data, size);
		fData = std::move(block);
	} else if (size > 0) {
		// memmove, because the new value may be a part of the item's own block and then source and
		// target overlap.
		memmove(fData.get(), data, size);
	}
	fSize = size;
	return true;
}


void
QVMessageItem::PrintToStream() const
{
	char type[5];
	CodeToText(fType, type);
	printf(" ITEM: '%s', TYPE: '%s' 0x%08x, SIZE: %d\n", fName, type,
		(unsigned)fType, (int)fSize);
	printf("  ");
	for (int32 i = 0; i < fSize; i++)
		printf("0x%02x,", fData[i]);
	printf("\n");
}


// The length of the record that GetData writes: type, name with its zero byte, size word, data. An
// item named "ab" with 4 data bytes takes 4 + 2 + 1 + 4 + 4 = 15. The two methods must change
// together, since buffers are allocated from this figure.
int32
QVMessageItem::Size() const
{
	return 4 + int32(strlen(fName)) + 1 + 4 + fSize;
}


// Writes the record at `buffer`, which must have room for Size() bytes, and returns the bytes
// written so that Flatten can place the next record right behind it.
int32
QVMessageItem::GetData(void* buffer) const
{
	uint8* out = static_cast<uint8*>(buffer);
	WriteWord(out, fType);
	int32 nameSize = int32(strlen(fName)) + 1;
	memcpy(out + 4, fName, nameSize);
	WriteWord(out + 4 + nameSize, uint32(fSize));
	if (fSize > 0)
		memcpy(out + 8 + nameSize, fData.get(), fSize);
	return 8 + nameSize + fSize;
}


// Reads one record and returns the bytes it used, or -1. The members are assigned only after every
// check and the allocation have succeeded, so a refused record leaves the item unchanged.
int32
QVMessageItem::SetData(const void* buffer, int32 available)
{
	// Record: type (4), name and its zero byte, size (4), data (size).
	// Every field is checked against the bytes that remain before it is
	// read, so a truncated or corrupt record is refused without reading
	// past `available`.
	if (buffer == nullptr || available < kMinRecordSize)
		return -1;
	const uint8* in = static_cast<const uint8*>(buffer);

	uint32 type = ReadWord(in);
	// The search for the name's end is limited to the bytes that remain; strlen could run past a
	// block whose name has no zero byte.
	const uint8* nameEnd = static_cast<const uint8*>(
		memchr(in + 4, 0, available - 4));
	if (nameEnd == nullptr)
		return -1;
	int32 nameLength = int32(nameEnd - (in + 4));
	int32 offset = 4 + nameLength + 1;
	// The name's end was found within `available`, so `offset` is at most `available` and the
	// difference cannot be negative. For the name "ab" the size word starts at 4 + 2 + 1 = 7.
	if (available - offset < 4)
		return -1;
	int32 size = int32(ReadWord(in + offset));
	offset += 4;
	// A size word of 0x80000000 or more turns negative and is refused. Comparing with the
	// remaining bytes, instead of adding `size` to `offset`, keeps a huge size from overflowing
	// the sum.
	if (size < 0 || size > available - offset)
		return -1;

	std::unique_ptr<uint8[]> data;
	if (size > 0) {
		data.reset(new (std::nothrow) uint8[size]);
		if (!data)
			return -1;
		memcpy(data.get(), in + offset, size);
	}

	// A stored name longer than the item holds keeps its first characters,
	// as the name of a new item would.
	int32 kept = nameLength < kMaxNameLength ? nameLength : kMaxNameLength;
	memcpy(fName, in + 4, kept);
	fName[kept] = '\0';
	fType = type;
	fSize = size;
	fData = std::move(data);
	// Counts the full stored name even when only its beginning was kept; otherwise the next record
	// would be read from the wrong place.
	return offset + size;
}


void
QVMessageItem::_SetName(const char* name)
{
	if (name == nullptr)
		name = kUnnamed;
	// strncpy adds no zero byte when the name fills the whole length, so the last place is set
	// separately. Longer names are cut, and since lookups compare against the cut name, searching
	// for the full long name does not find the item.
	strncpy(fName, name, kMaxNameLength);
	fName[kMaxNameLength] = '\0';
}


// #pragma mark - QVMessage


QVMessage::QVMessage(uint32 what)
	:
	what(what),
	fFlags(0),
	fItems(nullptr, 16)
{
}


// Copies the code and the items but not the flags, which start at 0 in the copy. The items are
// duplicated, so the two messages share no data.
QVMessage::QVMessage(const QVMessage& other)
	:
	what(other.what),
	fFlags(0),
	fItems(nullptr, 16)
{
	_AppendCopies(other);
}


// A null source gives an empty message with code 0.
QVMessage::QVMessage(const QVMessage* other)
	:
	what(other != nullptr ? other->what : 0),
	fFlags(0),
	fItems(nullptr, 16)
{
	if (other != nullptr)
		_AppendCopies(*other);
}


// Unflatten's result is not reported here. A block refused by its checks leaves an empty message
// with code 0; a caller that must tell the difference should call Unflatten itself.
QVMessage::QVMessage(const void* flat, int32 size)
	:
	what(0),
	fFlags(0),
	fItems(nullptr, 16)
{
	Unflatten(flat, size);
}


// The message owns its items: the list holds plain pointers, so they have to be deleted one by one
// before the list goes.
QVMessage::~QVMessage()
{
	MakeEmpty();
}


QVMessage&
QVMessage::operator=(const QVMessage& other)
{
	Set(&other);
	return *this;
}


// Replaces the code and the items and leaves this message's own flags alone. A null source just
// removes the items; the code stays.
void
QVMessage::Set(const QVMessage* other)
{
	// Without this test, setting a message from itself would delete the items before they could be
	// copied.
	if (other == this)
		return;
	MakeEmpty();
	if (other == nullptr)
		return;
	what = other->what;
	_AppendCopies(*other);
}


// The sum has the left message's code and the items of both, left ones first. Equal names are not
// merged: they become further entries reached by index.
QVMessage
QVMessage::operator+(const QVMessage& other) const
{
	QVMessage sum(*this);
	sum._AppendCopies(other);
	return sum;
}


QVMessage&
QVMessage::operator+=(const QVMessage& other)
{
	_AppendCopies(other);
	return *this;
}


// Drops every item with that name, whatever its type, from a copy. A null or unknown name gives a
// plain copy.
QVMessage
QVMessage::operator-(const char* name) const
{
	QVMessage difference(*this);
	difference.RemoveName(name);
	return difference;
}


QVMessage&
QVMessage::operator-=(const char* name)
{
	RemoveName(name);
	return *this;
}


// Deletes the items but keeps the code and the flags; Unflatten and Set assign the code themselves
// afterwards.
void
QVMessage::MakeEmpty()
{
	for (int32 i = fItems.CountItems() - 1; i >= 0; i--)
		delete fItems.ItemAt(i);
	fItems.MakeEmpty();
}


// The size in bytes that Flatten needs, or -1 when it does not fit an int32. The total is summed
// in 64 bits so that the overflow can be seen. An empty message takes just the 12 bytes of the
// header.
int32
QVMessage::FlattenedSize() const
{
	int64 size = kHeaderSize;
	for (int32 i = 0; i < fItems.CountItems(); i++)
		size += fItems.ItemAt(i)->Size();
	// The block's length travels as a 32-bit count.
	if (size > std::numeric_limits<int32>::max())
		return -1;
	return int32(size);
}


// Writes the header (code, flags, item count) and then the records in list order. The buffer's
// capacity is not passed in: the caller must provide FlattenedSize() bytes, and the message must
// not change between the two calls.
bool
QVMessage::Flatten(void* buffer, int32* size) const
{
	if (buffer == nullptr)
		return false;
	uint8* out = static_cast<uint8*>(buffer);
	WriteWord(out, what);
	WriteWord(out + 4, fFlags);
	WriteWord(out + 8, uint32(fItems.CountItems()));
	int32 offset = kHeaderSize;
	for (int32 i = 0; i < fItems.CountItems(); i++)
		offset += fItems.ItemAt(i)->GetData(out + offset);
	if (size != nullptr)
		*size = offset;
	return true;
}


bool
QVMessage::Unflatten(const void* buffer, int32 size)
{
	// Blocks come from files and the clipboard as well as from this process,
	// so the header's count and every record are checked against `size`.
	// The items are read aside first: a refused block leaves the message
	// as it was.
	if (buffer == nullptr || size < kHeaderSize)
		return false;
	const uint8* in = static_cast<const uint8*>(buffer);
	uint32 newWhat = ReadWord(in);
	uint32 newFlags = ReadWord(in + 4);
	int32 count = int32(ReadWord(in + 8));
	// A record takes at least 9 bytes, so a block of 30 bytes can hold at most (30 - 12) / 9 = 2
	// items. A larger count is refused at once, before any item is allocated.
	if (count < 0 || count > (size - kHeaderSize) / kMinRecordSize)
		return false;

	std::vector<std::unique_ptr<QVMessageItem>> items;
	int32 offset = kHeaderSize;
	for (int32 i = 0; i < count; i++) {
		std::unique_ptr<QVMessageItem> item(new (std::nothrow) QVMessageItem);
		if (!item)
			return false;
		// Each record gets only the bytes still unread. When the block ends too early, SetData
		// sees fewer than 9 bytes and refuses. Bytes left over after the last record are ignored.
		int32 used = item->SetData(in + offset, size - offset);
		if (used < 0)
			return false;
		offset += used;
		items.push_back(std::move(item));
	}

	// Everything has been copied out of `buffer` by now. The block may therefore belong to one of
	// this message's own items, as when FindMessage is asked to read into the message it searches.
	MakeEmpty();
	what = newWhat;
	fFlags = newFlags;
	for (std::unique_ptr<QVMessageItem>& item : items) {
		if (!_AddItem(item.get()))
			return false;
		// The item is released only once the list has taken it; until then the vector still owns
		// it and deletes it on an early return.
		item.release();
	}
	return true;
}


void
QVMessage::PrintToStream() const
{
	char code[5];
	CodeToText(what, code);
	printf("BEGIN WHAT: '%s' 0x%08x, COUNT: %d\n", code, (unsigned)what,
		(int)fItems.CountItems());
	printf("\n");
	for (int32 i = 0; i < fItems.CountItems(); i++)
		fItems.ItemAt(i)->PrintToStream();
	printf("END\n");
}


// #pragma mark - adding


bool
QVMessage::AddData(const char* name, uint32 type, const void* data, int32 size)
{
	// The wildcard code is refused because, as a type argument, it matches any item, so an item of
	// that type could not be looked up by its own type.
	if (type == kAnyType)
		return false;
	return _AddData(name, type, size, data);
}


// Stored as one byte of 0 or 1, so the item's size does not depend on the compiler's bool.
bool
QVMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _AddData(name, kBoolType, 1, &byte);
}


bool
QVMessage::AddInt8(const char* name, int8 value)
{
	return _AddData(name, kInt8Type, sizeof(value), &value);
}


bool
QVMessage::AddInt16(const char* name, int16 value)
{
	return _AddData(name, kInt16Type, sizeof(value), &value);
}


// Like the other numeric adders, this stores the value's bytes as they lie in memory. Only the
// words of the flat form's framing have a fixed byte order; the values have the host's.
bool
QVMessage::AddInt32(const char* name, int32 value)
{
	return _AddData(name, kInt32Type, sizeof(value), &value);
}


bool
QVMessage::AddInt64(const char* name, int64 value)
{
	return _AddData(name, kInt64Type, sizeof(value), &value);
}


bool
QVMessage::AddFloat(const char* name, float value)
{
	return _AddData(name, kFloatType, sizeof(value), &value);
}


bool
QVMessage::AddDouble(const char* name, double value)
{
	return _AddData(name, kDoubleType, sizeof(value), &value);
}


// Stores the address itself, not what it points to. The message neither owns nor keeps alive the
// object, so the receiver must make sure it still exists.
bool
QVMessage::AddPointer(const char* name, const void* pointer)
{
	return _AddData(name, kPointerType, sizeof(pointer), &pointer);
}


// The zero byte is stored as part of the item, which lets FindString return a pointer into the
// item instead of a copy.
bool
QVMessage::AddString(const char* name, const char* string)
{
	int32 size;
	if (!StringItemSize(string, &size))
		return false;
	return _AddData(name, kStringType, size, string);
}


// The nested message is stored as a flat copy, so later changes to `message` do not reach the item
// and the caller keeps ownership. A message can be added to itself, because it is flattened before
// the new item joins the list.
bool
QVMessage::AddMessage(const char* name, QVMessage* message)
{
	std::unique_ptr<uint8[]> flat;
	int32 size;
	if (!_FlattenToItem(message, &flat, &size))
		return false;
	return _AddData(name, kMessageType, size, flat.get());
}


bool
QVMessage::AddColor(const char* name, const qv_color* color)
{
	if (color == nullptr)
		return false;
	return _AddData(name, kColorType, sizeof(qv_color), color);
}


// Whatever T is, the coordinates are stored as four doubles in the order left, top, right, bottom.
// This makes a rectangle added with one coordinate type readable with another.
template <typename T>
bool
QVMessage::AddRect(const char* name, QVRect<T> rect)
{
	double values[4] = { double(rect.left), double(rect.top),
		double(rect.right), double(rect.bottom) };
	return _AddData(name, kRectType, sizeof(values), values);
}


template <typename T>
bool
QVMessage::AddPoint(const char* name, QVPoint<T> point)
{
	double values[2] = { double(point.x), double(point.y) };
	return _AddData(name, kPointType, sizeof(values), values);
}


// All the adders end here. It always appends: adding under a name that exists gives that name
// another entry. Null data is refused even with size 0, while a non-null pointer with size 0 makes
// an empty item.
bool
QVMessage::_AddData(const char* name, uint32 type, int32 size,
	const void* data)
{
	if (data == nullptr || size < 0)
		return false;
	QVMessageItem* item = new (std::nothrow) QVMessageItem(name, type, size,
		data);
	if (item == nullptr)
		return false;
	// A size that differs means the item could not allocate its block. Until the list accepts the
	// item it belongs to this method, which must delete it on failure.
	if (item->DataSize() != size || !_AddItem(item)) {
		delete item;
		return false;
	}
	return true;
}


// #pragma mark - finding


bool
QVMessage::FindData(const char* name, uint32 type, const void** data,
	int32* size) const
{
	return FindData(name, type, 0, data, size);
}


// Returns a pointer into the item, not a copy. It holds until the item is replaced, removed or
// deleted with the message. With kAnyType the index counts all items of that name.
bool
QVMessage::FindData(const char* name, uint32 type, int32 index,
	const void** data, int32* size) const
{
	if (data == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, type, index);
	if (item == nullptr)
		return false;
	*data = item->Data();
	if (size != nullptr)
		*size = item->DataSize();
	return true;
}


// The typed finders copy a fixed number of bytes out of an item whose size
// came from outside when the message was read from a file: an item too short
// for the value is not found.


bool
QVMessage::FindInt8(const char* name, int8* value) const
{
	// The finders without an index take the first match, index 0.
	return FindInt8(name, 0, value);
}


bool
QVMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return CopyValue(_LookupSized(name, kInt8Type, index, sizeof(int8)), value);
}


bool
QVMessage::FindInt16(const char* name, int16* value) const
{
	return FindInt16(name, 0, value);
}


bool
QVMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return CopyValue(_LookupSized(name, kInt16Type, index, sizeof(int16)), value);
}


bool
QVMessage::FindInt32(const char* name, int32* value) const
{
	return FindInt32(name, 0, value);
}


bool
QVMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return CopyValue(_LookupSized(name, kInt32Type, index, sizeof(int32)), value);
}


bool
QVMessage::FindInt64(const char* name, int64* value) const
{
	return FindInt64(name, 0, value);
}


bool
QVMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return CopyValue(_LookupSized(name, kInt64Type, index, sizeof(int64)), value);
}


bool
QVMessage::FindFloat(const char* name, float* value) const
{
	return FindFloat(name, 0, value);
}


bool
QVMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return CopyValue(_LookupSized(name, kFloatType, index, sizeof(float)), value);
}


bool
QVMessage::FindDouble(const char* name, double* value) const
{
	return FindDouble(name, 0, value);
}


bool
QVMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return CopyValue(_LookupSized(name, kDoubleType, index, sizeof(double)), value);
}


bool
QVMessage::FindColor(const char* name, qv_color* value) const
{
	return FindColor(name, 0, value);
}


bool
QVMessage::FindColor(const char* name, int32 index, qv_color* value) const
{
	return CopyValue(_LookupSized(name, kColorType, index, sizeof(qv_color)), value);
}


bool
QVMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}


// Does not use CopyValue: copying a byte other than 0 or 1 into a bool would give it an invalid
// representation. The byte is compared with 0 instead, so 2 reads as true.
bool
QVMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == nullptr)
		return false;
	const QVMessageItem* item = _LookupSized(name, kBoolType, index, 1);
	if (item == nullptr)
		return false;
	// Any non-zero byte read from a file is true.
	*value = *static_cast<const uint8*>(item->Data()) != 0;
	return true;
}


bool
QVMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}


bool
QVMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, kPointerType, index);
	// The size must match exactly, so an address stored by a process with another pointer width is
	// refused instead of being cut or padded.
	if (item == nullptr || item->DataSize() != int32(sizeof(void*)))
		return false;
	memcpy(pointer, item->Data(), sizeof(void*));
	return true;
}


bool
QVMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


bool
QVMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, kStringType, index);
	// Data from a file may lack the final zero byte, and the caller will read the result as a C
	// string. Requiring a zero within the item keeps such reads inside its block.
	if (item == nullptr || item->DataSize() < 1
		|| memchr(item->Data(), 0, item->DataSize()) == nullptr) {
		return false;
	}
	*string = static_cast<const char*>(item->Data());
	return true;
}


// Rebuilds the nested message from its flat copy, replacing the code, flags and items of
// `message`. Changes to the result do not affect the stored item; ReplaceMessage writes them back.
bool
QVMessage::FindMessage(const char* name, QVMessage* message) const
{
	return FindMessage(name, 0, message);
}


bool
QVMessage::FindMessage(const char* name, int32 index, QVMessage* message) const
{
	if (message == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, kMessageType, index);
	if (item == nullptr)
		return false;
	return message->Unflatten(item->Data(), item->DataSize());
}


template <typename T>
bool
QVMessage::FindRect(const char* name, QVRect<T>* rect) const
{
	return FindRect(name, 0, rect);
}


template <typename T>
bool
QVMessage::FindRect(const char* name, int32 index, QVRect<T>* rect) const
{
	if (rect == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, kRectType, index);
	// Read into a local array first, so the caller's rectangle is not touched when the item has
	// the wrong size.
	T values[4];
	if (item == nullptr || !ReadCoordinates(item, values))
		return false;
	rect->left = values[0];
	rect->top = values[1];
	rect->right = values[2];
	rect->bottom = values[3];
	return true;
}


template <typename T>
bool
QVMessage::FindPoint(const char* name, QVPoint<T>* point) const
{
	return FindPoint(name, 0, point);
}


template <typename T>
bool
QVMessage::FindPoint(const char* name, int32 index, QVPoint<T>* point) const
{
	if (point == nullptr)
		return false;
	const QVMessageItem* item = _Lookup(name, kPointType, index);
	T values[2];
	if (item == nullptr || !ReadCoordinates(item, values))
		return false;
	point->x = values[0];
	point->y = values[1];
	return true;
}


// Hands out the item itself, which the message still owns; the caller must not delete it.
bool
QVMessage::_FindData(const char* name, uint32 type, int32 index,
	QVMessageItem** item) const
{
	if (item == nullptr)
		return false;
	QVMessageItem* found = _Lookup(name, type, index);
	if (found == nullptr)
		return false;
	*item = found;
	return true;
}


// #pragma mark - testing and counting


bool
QVMessage::HasData(const char* name, uint32 type, int32 index) const
{
	// Tests name, type and index but not the size. HasInt32 can thus be true for an item from a
	// file that FindInt32 refuses as too short.
	return _Lookup(name, type, index) != nullptr;
}


bool
QVMessage::_HasData(const char* name, uint32 type, int32 index) const
{
	return HasData(name, type, index);
}


bool QVMessage::HasBool(const char* name, int32 index) const
	{ return HasData(name, kBoolType, index); }
bool QVMessage::HasInt8(const char* name, int32 index) const
	{ return HasData(name, kInt8Type, index); }
bool QVMessage::HasInt16(const char* name, int32 index) const
	{ return HasData(name, kInt16Type, index); }
bool QVMessage::HasInt32(const char* name, int32 index) const
	{ return HasData(name, kInt32Type, index); }
bool QVMessage::HasInt64(const char* name, int32 index) const
	{ return HasData(name, kInt64Type, index); }
bool QVMessage::HasFloat(const char* name, int32 index) const
	{ return HasData(name, kFloatType, index); }
bool QVMessage::HasDouble(const char* name, int32 index) const
	{ return HasData(name, kDoubleType, index); }
bool QVMessage::HasPointer(const char* name, int32 index) const
	{ return HasData(name, kPointerType, index); }
bool QVMessage::HasString(const char* name, int32 index) const
	{ return HasData(name, kStringType, index); }
bool QVMessage::HasMessage(const char* name, int32 index) const
	{ return HasData(name, kMessageType, index); }
bool QVMessage::HasColor(const char* name, int32 index) const
	{ return HasData(name, kColorType, index); }
bool QVMessage::HasRect(const char* name, int32 index) const
	{ return HasData(name, kRectType, index); }
bool QVMessage::HasPoint(const char* name, int32 index) const
	{ return HasData(name, kPointType, index); }


// Lists items by position. With kAnyType, `index` is the place in the whole list and `count` the
// total; otherwise both refer to items of that type. With int32 "a", string "b" and int32 "c",
// asking for int32 at index 1 gives "c" and count 2. Index 2 gives false and count 0, even though
// the type occurs. Each output pointer may be null.
bool
QVMessage::GetInfo(uint32 type, int32 index, char** name, uint32* typeFound,
	int32* count) const
{
	int32 itemCount = fItems.CountItems();
	if (type == kAnyType) {
		if (index < 0 || index >= itemCount) {
			if (count != nullptr)
				*count = 0;
			return false;
		}
		QVMessageItem* item = fItems.ItemAt(index);
		// Points at the name inside the item: valid while the item lives, and not to be freed or
		// written by the caller.
		if (name != nullptr)
			*name = const_cast<char*>(item->Name());
		if (typeFound != nullptr)
			*typeFound = item->Type();
		if (count != nullptr)
			*count = itemCount;
		return true;
	}

	int32 matches = 0;
	QVMessageItem* found = nullptr;
	for (int32 i = 0; i < itemCount; i++) {
		QVMessageItem* item = fItems.ItemAt(i);
		if (item->Type() != type)
			continue;
		if (matches == index)
			found = item;
		// The loop goes on after the wanted item is found, because `count` must cover all items of
		// the type.
		matches++;
	}
	if (found == nullptr) {
		if (count != nullptr)
			*count = 0;
		return false;
	}
	if (name != nullptr)
		*name = const_cast<char*>(found->Name());
	if (typeFound != nullptr)
		*typeFound = type;
	if (count != nullptr)
		*count = matches;
	return true;
}


// Describes a name: how many items carry it, and the type of the first. Items sharing a name may
// have different types, and `count` includes them all.
bool
QVMessage::GetInfo(const char* name, uint32* type, int32* count) const
{
	int32 matches = 0;
	uint32 firstType = 0;
	if (name != nullptr) {
		for (int32 i = 0; i < fItems.CountItems(); i++) {
			QVMessageItem* item = fItems.ItemAt(i);
			if (strcmp(item->Name(), name) != 0)
				continue;
			if (matches == 0)
				firstType = item->Type();
			matches++;
		}
	}
	if (matches == 0) {
		if (count != nullptr)
			*count = 0;
		return false;
	}
	if (type != nullptr)
		*type = firstType;
	if (count != nullptr)
		*count = matches;
	return true;
}


// Counts distinct names, not items: "a", "b", "a" gives 2. Each name is compared with those
// already seen, so the cost grows with the square of the number of names. The list borrows the
// items' name pointers and owns none of them.
int32
QVMessage::CountNames(uint32 type) const
{
	QVList<const char*> names(nullptr, 16);
	for (int32 i = 0; i < fItems.CountItems(); i++) {
		QVMessageItem* item = fItems.ItemAt(i);
		if (type != kAnyType && item->Type() != type)
			continue;
		bool known = false;
		for (int32 j = 0; j < names.CountItems() && !known; j++)
			known = strcmp(names.ItemAt(j), item->Name()) == 0;
		if (!known)
			names.AddItem(item->Name());
	}
	return names.CountItems();
}


// #pragma mark - replacing


bool
QVMessage::ReplaceData(const char* name, uint32 type, const void* data,
	int32 size)
{
	return _ReplaceData(name, type, 0, size, data);
}


bool
QVMessage::ReplaceData(const char* name, uint32 type, int32 index,
	const void* data, int32 size)
{
	return _ReplaceData(name, type, index, size, data);
}


// All the replacers end here. An item must already exist under that name, type and index: nothing
// is added when it is missing. The new value may have another size, and the item keeps its place
// in the list.
bool
QVMessage::_ReplaceData(const char* name, uint32 type, int32 index,
	int32 size, const void* data)
{
	if (data == nullptr)
		return false;
	QVMessageItem* item = _Lookup(name, type, index);
	if (item == nullptr)
		return false;
	return item->ReplaceData(size, data);
}


bool
QVMessage::ReplaceInt8(const char* name, int8 value)
{
	return _ReplaceData(name, kInt8Type, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
	return _ReplaceData(name, kInt8Type, index, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt16(const char* name, int16 value)
{
	return _ReplaceData(name, kInt16Type, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
	return _ReplaceData(name, kInt16Type, index, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt32(const char* name, int32 value)
{
	return _ReplaceData(name, kInt32Type, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
	return _ReplaceData(name, kInt32Type, index, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt64(const char* name, int64 value)
{
	return _ReplaceData(name, kInt64Type, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
	return _ReplaceData(name, kInt64Type, index, sizeof(value), &value);
}


bool
QVMessage::ReplaceFloat(const char* name, float value)
{
	return _ReplaceData(name, kFloatType, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceFloat(const char* name, int32 index, float value)
{
	return _ReplaceData(name, kFloatType, index, sizeof(value), &value);
}


bool
QVMessage::ReplaceDouble(const char* name, double value)
{
	return _ReplaceData(name, kDoubleType, 0, sizeof(value), &value);
}


bool
QVMessage::ReplaceDouble(const char* name, int32 index, double value)
{
	return _ReplaceData(name, kDoubleType, index, sizeof(value), &value);
}


bool
QVMessage::ReplacePointer(const char* name, const void* pointer)
{
	return _ReplaceData(name, kPointerType, 0, sizeof(pointer), &pointer);
}


bool
QVMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return _ReplaceData(name, kPointerType, index, sizeof(pointer), &pointer);
}


bool
QVMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}


bool
QVMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _ReplaceData(name, kBoolType, index, 1, &byte);
}


bool
QVMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}


bool
QVMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	int32 size;
	if (!StringItemSize(string, &size))
		return false;
	return _ReplaceData(name, kStringType, index, size, string);
}


bool
QVMessage::ReplaceMessage(const char* name, QVMessage* message)
{
	return ReplaceMessage(name, 0, message);
}


bool
QVMessage::ReplaceMessage(const char* name, int32 index, QVMessage* message)
{
	// Checked first so that a missing item does not cost a flattening of the whole message.
	if (_Lookup(name, kMessageType, index) == nullptr)
		return false;
	std::unique_ptr<uint8[]> flat;
	int32 size;
	if (!_FlattenToItem(message, &flat, &size))
		return false;
	return _ReplaceData(name, kMessageType, index, size, flat.get());
}


bool
QVMessage::ReplaceColor(const char* name, const qv_color* color)
{
	return ReplaceColor(name, 0, color);
}


bool
QVMessage::ReplaceColor(const char* name, int32 index, const qv_color* color)
{
	if (color == nullptr)
		return false;
	return _ReplaceData(name, kColorType, index, sizeof(qv_color), color);
}


template <typename T>
bool
QVMessage::ReplaceRect(const char* name, QVRect<T> rect)
{
	return ReplaceRect(name, 0, rect);
}


// Writes four doubles like AddRect, so an item that came in with raw values of another coordinate
// type changes to the common form.
template <typename T>
bool
QVMessage::ReplaceRect(const char* name, int32 index, QVRect<T> rect)
{
	double values[4] = { double(rect.left), double(rect.top),
		double(rect.right), double(rect.bottom) };
	return _ReplaceData(name, kRectType, index, sizeof(values), values);
}


template <typename T>
bool
QVMessage::ReplacePoint(const char* name, QVPoint<T> point)
{
	return ReplacePoint(name, 0, point);
}


template <typename T>
bool
QVMessage::ReplacePoint(const char* name, int32 index, QVPoint<T> point)
{
	double values[2] = { double(point.x), double(point.y) };
	return _ReplaceData(name, kPointType, index, sizeof(values), values);
}


// #pragma mark - removing


bool
QVMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return false;
	bool removed = false;
	// Runs from the end so that a removal does not shift the items still to be visited.
	for (int32 i = fItems.CountItems() - 1; i >= 0; i--) {
		if (strcmp(fItems.ItemAt(i)->Name(), name) == 0) {
			delete fItems.RemoveItem(i);
			removed = true;
		}
	}
	return removed;
}


// The index counts all items of that name regardless of type. If "x" is held by an int32 and then
// a string, index 1 removes the string, although FindString reaches it with index 0.
bool
QVMessage::RemoveData(const char* name, int32 index)
{
	QVMessageItem* item = _Lookup(name, kAnyType, index);
	if (item == nullptr)
		return false;
	delete fItems.RemoveItem(fItems.IndexOf(item));
	return true;
}


// #pragma mark - private


QVMessageItem*
QVMessage::_Lookup(const char* name, uint32 type, int32 index) const
{
	// The common search behind finding, testing, replacing and RemoveData. The index counts only
	// the items that match both name and type, in the order they were added. The scan is linear,
	// and a null name or a negative index finds nothing.
	if (name == nullptr || index < 0)
		return nullptr;
	int32 matches = 0;
	for (int32 i = 0; i < fItems.CountItems(); i++) {
		QVMessageItem* item = fItems.ItemAt(i);
		if ((type != kAnyType && item->Type() != type)
			|| strcmp(item->Name(), name) != 0) {
			continue;
		}
		if (matches == index)
			return item;
		matches++;
	}
	return nullptr;
}


// Guards the typed finders: an item shorter than `size` counts as missing. A longer one is
// accepted, and the finder reads just its first bytes.
const QVMessageItem*
QVMessage::_LookupSized(const char* name, uint32 type, int32 index,
	int32 size) const
{
	const QVMessageItem* item = _Lookup(name, type, index);
	if (item == nullptr || item->DataSize() < size)
		return nullptr;
	return item;
}


bool
QVMessage::_AddItem(QVMessageItem* item)
{
	return fItems.AddItem(item);
}


// Appends duplicates behind the items already here, without touching the code or flags. It stops
// at the first copy that fails; the copies added before it stay in the list.
bool
QVMessage::_AppendCopies(const QVMessage& other)
{
	// Counted first, so that adding a message to itself copies each item
	// once.
	int32 count = other.fItems.CountItems();
	for (int32 i = 0; i < count; i++) {
		const QVMessageItem* source = other.fItems.ItemAt(i);
		QVMessageItem* copy = new (std::nothrow) QVMessageItem(source);
		// As in _AddData, a smaller size shows that the copy's block could not be allocated.
		// Deleting a null `copy` does nothing.
		if (copy == nullptr || copy->DataSize() != source->DataSize()
			|| !_AddItem(copy)) {
			delete copy;
			return false;
		}
	}
	return true;
}


// Makes the flat block for a nested message. The buffer belongs to the caller through the
// unique_ptr, and _AddData or ReplaceData copies from it, so it can go when the caller returns.
bool
QVMessage::_FlattenToItem(QVMessage* message, std::unique_ptr<uint8[]>* buffer,
	int32* size) const
{
	if (message == nullptr)
		return false;
	int32 flatSize = message->FlattenedSize();
	// Also catches the -1 that FlattenedSize gives for a message too large for an int32.
	if (flatSize < kHeaderSize)
		return false;
	buffer->reset(new (std::nothrow) uint8[flatSize]);
	if (!*buffer)
		return false;
	return message->Flatten(buffer->get(), size);
}


// The rectangle and point operations exist for the suite's four coordinate
// types.
#define QV_INSTANTIATE_GEOMETRY(T)                                           \
	template bool QVMessage::AddRect<T>(const char*, QVRect<T>);             \
	template bool QVMessage::AddPoint<T>(const char*, QVPoint<T>);           \
	template bool QVMessage::FindRect<T>(const char*, QVRect<T>*) const;     \
	template bool QVMessage::FindRect<T>(const char*, int32, QVRect<T>*)     \
		const;                                                               \
	template bool QVMessage::FindPoint<T>(const char*, QVPoint<T>*) const;   \
	template bool QVMessage::FindPoint<T>(const char*, int32, QVPoint<T>*)   \
		const;                                                               \
	template bool QVMessage::ReplaceRect<T>(const char*, QVRect<T>);         \
	template bool QVMessage::ReplaceRect<T>(const char*, int32, QVRect<T>);  \
	template bool QVMessage::ReplacePoint<T>(const char*, QVPoint<T>);       \
	template bool QVMessage::ReplacePoint<T>(const char*, int32, QVPoint<T>);

// The template bodies are visible only in this source file, so each coordinate type has to be
// instantiated here. Using another type elsewhere would compile against the declarations but fail
// to link.
QV_INSTANTIATE_GEOMETRY(double)
QV_INSTANTIATE_GEOMETRY(float)
QV_INSTANTIATE_GEOMETRY(int32)
QV_INSTANTIATE_GEOMETRY(int16)

#undef QV_INSTANTIATE_GEOMETRY
