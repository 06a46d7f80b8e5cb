// The base library's own message: a `what` code, a flags word and an ordered
// list of named, typed items. It is the archive container of the suite and,
// in flat form, what the editor's files and clipboard data hold.
#ifndef QV_MESSAGE_H
#define QV_MESSAGE_H

#include <memory>

#include "QVColor.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

// One item: a four-character type code, a name of at most 63 characters and
// a copy of the value's bytes. The item owns its bytes.
class QVMessageItem {
public:
	enum { kMaxNameLength = 63 };

	// Type 0, no data, the name "@@@Unnamed".
	QVMessageItem();
	// A null name gives "@@@Unnamed"; a longer name is cut after 63
	// characters. A size below 1 (or null data) gives an item without bytes.
	QVMessageItem(const char* name, uint32 type, int32 size, const void* data);
	// A copy with its own bytes.
	explicit QVMessageItem(const QVMessageItem* other);
	~QVMessageItem();

	QVMessageItem(const QVMessageItem&) = delete;
	QVMessageItem& operator=(const QVMessageItem&) = delete;

	// The item then holds a copy of `size` bytes. False, the item unchanged,
	// for a negative size, null data with a positive size, or no memory.
	bool ReplaceData(int32 size, const void* data);
	void PrintToStream() const;

	const char* Name() const { return fName; }
	uint32 Type() const { return fType; }
	int32 DataSize() const { return fSize; }
	const void* Data() const { return fData.get(); }

	// The item's flat record: type (4 bytes), name with its zero byte, size
	// (4 bytes), then the bytes. Size() is the record's length, GetData()
	// writes it and returns that length.
	int32 Size() const;
	int32 GetData(void* buffer) const;
	// Reads one record from the `available` bytes at `buffer` into the item.
	// Returns the number of bytes consumed, or -1 when the record does not
	// fit in those bytes or is malformed; the item is then unchanged.
	int32 SetData(const void* buffer, int32 available);

private:
	void _SetName(const char* name);

	uint32 fType;
	int32 fSize;
	std::unique_ptr<uint8[]> fData;
	char fName[kMaxNameLength + 1];
};


class QVMessage {
public:
	explicit QVMessage(uint32 what = 0);
	// Copies `what` and every item; the new message's flags are 0.
	QVMessage(const QVMessage& other);
	explicit QVMessage(const QVMessage* other);
	// An empty message that then reads the flat block of `size` bytes (see
	// Unflatten); it stays empty when the block is refused.
	QVMessage(const void* flat, int32 size);
	virtual ~QVMessage();

	// Copy `what` and every item; the target keeps its own flags.
	QVMessage& operator=(const QVMessage& other);
	void Set(const QVMessage* other);
	// `what` and the items of the left operand, then the right one's; flags 0.
	QVMessage operator+(const QVMessage& other) const;
	// Appends copies of the other message's items.
	QVMessage& operator+=(const QVMessage& other);
	// A copy without the items of that name; flags 0.
	QVMessage operator-(const char* name) const;
	QVMessage& operator-=(const char* name);

	void SetFlags(uint32 flags) { fFlags = flags; }
	// Deletes every item, the last one first; `what` and flags stay.
	void MakeEmpty();
	bool IsEmpty() const { return fItems.CountItems() == 0; }

	// The flat form: a 12-byte header (what, flags, item count) followed by
	// one record per item in order, little-endian, unpadded.
	int32 FlattenedSize() const;
	// Writes the flat form; the buffer must hold FlattenedSize() bytes.
	// False, writing nothing, for a null buffer.
	bool Flatten(void* buffer, int32* size) const;
	// Replaces `what`, flags and items by those of the flat block of `size`
	// bytes. Every count, size and name is checked against those bytes: a
	// truncated or corrupt block is refused (false) and the message stays as
	// it was. Bytes after the block's last record are ignored.
	bool Unflatten(const void* buffer, int32 size);

	void PrintToStream() const;

	// Adding always appends; a null name gives "@@@Unnamed".
	bool AddData(const char* name, uint32 type, const void* data, int32 size);
	bool AddBool(const char* name, bool value);
	bool AddInt8(const char* name, int8 value);
	bool AddInt16(const char* name, int16 value);
	bool AddInt32(const char* name, int32 value);
	bool AddInt64(const char* name, int64 value);
	bool AddFloat(const char* name, float value);
	bool AddDouble(const char* name, double value);
	// The pointer value only, as a native pointer; it means something only
	// inside this process, and the message never owns what it points to.
	bool AddPointer(const char* name, const void* pointer);
	bool AddString(const char* name, const char* string);
	// Stores the nested message's flat form.
	bool AddMessage(const char* name, QVMessage* message);
	bool AddColor(const char* name, const qv_color* color);
	// Coordinates are stored as doubles. T is double, float, int32 or int16.
	template <typename T> bool AddRect(const char* name, QVRect<T> rect);
	template <typename T> bool AddPoint(const char* name, QVPoint<T> point);

	// Finding: false, the output untouched, for a null name or output, a
	// missing item, or an item whose stored bytes do not cover the value.
	bool FindData(const char* name, uint32 type, const void** data,
		int32* size) const;
	bool FindData(const char* name, uint32 type, int32 index,
		const void** data, int32* size) const;
	bool FindBool(const char* name, bool* value) const;
	bool FindBool(const char* name, int32 index, bool* value) const;
	bool FindInt8(const char* name, int8* value) const;
	bool FindInt8(const char* name, int32 index, int8* value) const;
	bool FindInt16(const char* name, int16* value) const;
	bool FindInt16(const char* name, int32 index, int16* value) const;
	bool FindInt32(const char* name, int32* value) const;
	bool FindInt32(const char* name, int32 index, int32* value) const;
	bool FindInt64(const char* name, int64* value) const;
	bool FindInt64(const char* name, int32 index, int64* value) const;
	bool FindFloat(const char* name, float* value) const;
	bool FindFloat(const char* name, int32 index, float* value) const;
	bool FindDouble(const char* name, double* value) const;
	bool FindDouble(const char* name, int32 index, double* value) const;
	// Only an item holding exactly one native pointer is found.
	bool FindPointer(const char* name, void** pointer) const;
	bool FindPointer(const char* name, int32 index, void** pointer) const;
	// The string stays owned by the message: valid until the item is
	// replaced or removed or the message is emptied or destroyed. An item
	// without a zero byte inside its bytes is not found.
	bool FindString(const char* name, const char** string) const;
	bool FindString(const char* name, int32 index, const char** string) const;
	// Replaces the whole contents of `message` by the nested message.
	bool FindMessage(const char* name, QVMessage* message) const;
	bool FindMessage(const char* name, int32 index, QVMessage* message) const;
	bool FindColor(const char* name, qv_color* color) const;
	bool FindColor(const char* name, int32 index, qv_color* color) const;
	// A 32-byte rectangle (16-byte point) holds doubles, converted to T
	// (truncated toward zero for integers); another size holds values of T
	// itself. QVRect<double> and QVPoint<double> accept only doubles.
	template <typename T> bool FindRect(const char* name, QVRect<T>* rect) const;
	template <typename T>
	bool FindRect(const char* name, int32 index, QVRect<T>* rect) const;
	template <typename T>
	bool FindPoint(const char* name, QVPoint<T>* point) const;
	template <typename T>
	bool FindPoint(const char* name, int32 index, QVPoint<T>* point) const;

	// True when the item exists; false for a negative index.
	bool HasData(const char* name, uint32 type, int32 index) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasColor(const char* name, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;

	// By type ('ANYT': among all items) and index: the item's name, its type
	// and the number of such items. The name points into the item.
	bool GetInfo(uint32 type, int32 index, char** name, uint32* typeFound,
		int32* count) const;
	// By name: the type of the first item of that name and their number.
	bool GetInfo(const char* name, uint32* type, int32* count) const;
	// Distinct names among the items of that type ('ANYT': all items).
	int32 CountNames(uint32 type) const;

	// Replacing keeps the item's name, type and position and never adds.
	bool ReplaceData(const char* name, uint32 type, const void* data,
		int32 size);
	bool ReplaceData(const char* name, uint32 type, int32 index,
		const void* data, int32 size);
	bool ReplaceBool(const char* name, bool value);
	bool ReplaceBool(const char* name, int32 index, bool value);
	bool ReplaceInt8(const char* name, int8 value);
	bool ReplaceInt8(const char* name, int32 index, int8 value);
	bool ReplaceInt16(const char* name, int16 value);
	bool ReplaceInt16(const char* name, int32 index, int16 value);
	bool ReplaceInt32(const char* name, int32 value);
	bool ReplaceInt32(const char* name, int32 index, int32 value);
	bool ReplaceInt64(const char* name, int64 value);
	bool ReplaceInt64(const char* name, int32 index, int64 value);
	bool ReplaceFloat(const char* name, float value);
	bool ReplaceFloat(const char* name, int32 index, float value);
	bool ReplaceDouble(const char* name, double value);
	bool ReplaceDouble(const char* name, int32 index, double value);
	bool ReplacePointer(const char* name, const void* pointer);
	bool ReplacePointer(const char* name, int32 index, const void* pointer);
	bool ReplaceString(const char* name, const char* string);
	bool ReplaceString(const char* name, int32 index, const char* string);
	bool ReplaceMessage(const char* name, QVMessage* message);
	bool ReplaceMessage(const char* name, int32 index, QVMessage* message);
	bool ReplaceColor(const char* name, const qv_color* color);
	bool ReplaceColor(const char* name, int32 index, const qv_color* color);
	template <typename T> bool ReplaceRect(const char* name, QVRect<T> rect);
	template <typename T>
	bool ReplaceRect(const char* name, int32 index, QVRect<T> rect);
	template <typename T>
	bool ReplacePoint(const char* name, QVPoint<T> point);
	template <typename T>
	bool ReplacePoint(const char* name, int32 index, QVPoint<T> point);

	// Removes every item of that name, whatever its type.
	bool RemoveName(const char* name);
	// Removes the index-th item of that name, whatever its type.
	bool RemoveData(const char* name, int32 index);

	// For the rest of the base library: _AddData refuses only null data,
	// _FindData hands out the item itself.
	bool _AddData(const char* name, uint32 type, int32 size, const void* data);
	bool _FindData(const char* name, uint32 type, int32 index,
		QVMessageItem** item) const;
	bool _ReplaceData(const char* name, uint32 type, int32 index, int32 size,
		const void* data);
	bool _HasData(const char* name, uint32 type, int32 index) const;

	uint32 what;

private:
	QVMessageItem* _Lookup(const char* name, uint32 type, int32 index) const;
	const QVMessageItem* _LookupSized(const char* name, uint32 type,
		int32 index, int32 size) const;
	bool _AddItem(QVMessageItem* item);
	bool _AppendCopies(const QVMessage& other);
	bool _FlattenToItem(QVMessage* message, std::unique_ptr<uint8[]>* buffer,
		int32* size) const;

	uint32 fFlags;
	QVList<QVMessageItem*> fItems;
};

#endif
