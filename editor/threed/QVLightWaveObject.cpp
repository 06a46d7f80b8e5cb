// The object file reader.
#include "QVLightWaveObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "QVBinFile.h"

namespace {

// Packs the characters in the order U4 reads them, so "FORM" becomes 0x464F524D and the result can
// serve as a case label. The array of 5 is four characters and the NUL.
constexpr uint32
four(const char (&id)[5])
{
	return uint32(uint8(id[0])) << 24 | uint32(uint8(id[1])) << 16
		| uint32(uint8(id[2])) << 8 | uint32(uint8(id[3]));
}

// A bounded reader over the file's bytes: every read checks what is left
// and fails rather than reading past the end.
class Cursor {
public:
	Cursor(const uint8* data, size_t size) : fData(data), fSize(size) {}

	size_t Position() const { return fPosition; }
	// Seek refuses positions beyond fSize and the reads check first, so this subtraction cannot
	// wrap.
	size_t Left() const { return fSize - fPosition; }
	bool Seek(size_t position)
	{
		if (position > fSize)
			return false;
		fPosition = position;
		return true;
	}
	// Comparing with what is left before adding keeps a huge count from overflowing the sum.
	bool Skip(size_t count) { return count <= Left() && Seek(fPosition + count); }

	bool U1(uint8& value)
	{
		if (Left() < 1)
			return false;
		value = fData[fPosition++];
		return true;
	}
	bool U2(uint16& value)
	{
		if (Left() < 2)
			return false;
		value = uint16(fData[fPosition] << 8 | fData[fPosition + 1]);
		fPosition += 2;
		return true;
	}
	bool U4(uint32& value)
	{
		if (Left() < 4)
			return false;
		// The bytes are widened before the shift; a byte of 0x80 or more would otherwise be
		// shifted into the sign bit of an int.
		value = uint32(fData[fPosition]) << 24
			| uint32(fData[fPosition + 1]) << 16
			| uint32(fData[fPosition + 2]) << 8 | fData[fPosition + 3];
		fPosition += 4;
		return true;
	}
	bool F4(float& value)
	{
		uint32 bits = 0;
		if (!U4(bits))
			return false;
		// U4 has already put the bytes in order, so only the bit pattern is copied into the float.
		memcpy(&value, &bits, 4);
		return true;
	}
	// An S0 string within `limit` bytes: its bytes with the NUL and the pad
	// byte, or up to the limit when the NUL is missing. Answers the bytes
	// consumed (0 when none were left).
	int32 String(char* buffer, size_t limit)
	{
		limit = std::min(limit, Left());
		size_t length = 0;
		bool ended = false;
		while (length < limit) {
			const uint8 c = fData[fPosition + length++];
			if (c == 0) {
				ended = true;
				break;
			}
			// length already counts this byte, hence the - 1. Characters past the 255th are
			// consumed but not stored, which leaves room for the NUL.
			if (buffer != nullptr && length <= 255)
				buffer[length - 1] = char(c);
		}
		if (buffer != nullptr)
			buffer[std::min<size_t>(ended ? length - 1 : length, 255)] = '\0';
		// "Cube" takes 5 bytes with its NUL, so a pad byte makes it 6; "abc" takes 4 and has none.
		// A pad byte beyond the limit is not consumed.
		if (ended && length % 2 == 1 && length < limit)
			length++;
		fPosition += length;
		return int32(length);
	}

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition = 0;
};

struct Polygon {
	uint16 count = 0;
	int16 surface = 0;
};

// One polygon and its detail polygons, which are skipped; the indexes go
// to `indexes` when given.
bool
read_polygon(Cursor& cursor, size_t end, Polygon& polygon,
	std::vector<int32>* indexes)
{
	// The cursor knows only the end of the file, so the end of the chunk is checked here
	// separately.
	if (cursor.Position() + 2 > end || !cursor.U2(polygon.count))
		return false;
	// Checks all indexes and the surface number at once, 4 * 2 + 2 = 10 bytes for a quadrilateral,
	// so the reads below need no checks of their own.
	if (cursor.Position() + size_t(polygon.count) * 2 + 2 > end)
		return false;
	for (uint16 i = 0; i < polygon.count; i++) {
		uint16 index = 0;
		cursor.U2(index);
		if (indexes != nullptr)
			indexes->push_back(index);
	}
	uint16 surface = 0;
	cursor.U2(surface);
	polygon.surface = int16(surface);
	if (polygon.surface >= 0)
		return true;
	// A negative surface number announces a count of detail polygons. They are read only to move
	// the cursor past them, and they add no faces or corners.
	uint16 details = 0;
	if (cursor.Position() + 2 > end || !cursor.U2(details))
		return false;
	for (uint16 i = 0; i < details; i++) {
		Polygon detail;
		if (!read_polygon(cursor, end, detail, nullptr))
			return false;
	}
	return true;
}

// Parses straight into the lists it is given, so after a failure they may be partly filled and the
// caller has to empty them.
class Reader {
public:
	Reader(const uint8* data, size_t size,
		std::vector<QV3DMaterial>& materials, std::vector<float>& vertices,
		std::vector<QV3DFace>& faces, int32& corners)
		:
		fCursor(data, size),
		fMaterials(materials),
		fVertices(vertices),
		fFaces(faces),
		fCorners(corners)
	{
	}

	bool Read()
	{
		uint32 form = 0;
		uint32 formSize = 0;
		uint32 type = 0;
		if (!fCursor.U4(form) || form != four("FORM")
			|| !fCursor.U4(formSize) || !fCursor.U4(type)
			|| type != four("LWOB")) {
			return false;
		}
		// Starts at 4 because the form size includes the type that has just been read.
		int64 count = 4;
		while (count < int64(int32(formSize))) {
			uint32 id = 0;
			uint32 rawSize = 0;
			if (!fCursor.U4(id) || !fCursor.U4(rawSize))
				return false;
			const int32 size = int32(rawSize);
			// The chunk must move the reader forward and fit in the file.
			const size_t padded = size_t(size) + size_t(size % 2);
			// A negative size makes padded meaningless, but the first test already rejects it
			// before padded is used.
			if (size < 0 || padded > fCursor.Left())
				return false;
			// Eight bytes of ID and size plus the padded data: a chunk of 5 bytes adds 8 + 6 = 14.
			count += 8 + int64(padded);
			const size_t start = fCursor.Position();
			const size_t end = start + size_t(size);
			bool ok = true;
			switch (id) {
				case four("PNTS"): ok = _Points(size); break;
				case four("SRFS"): ok = _SurfaceList(end); break;
				case four("POLS"): ok = _Polygons(end); break;
				case four("SURF"): ok = _Surface(end); break;
				default: break;
			}
			if (!ok)
				return false;
			// Every chunk ends where its size says, pad byte included.
			if (!fCursor.Seek(start + padded))
				return false;
		}
		return true;
	}

private:
	bool _Points(int32 size)
	{
		// A point is three floats of 4 bytes. Bytes left over after the last whole point are
		// passed by the seek in Read().
		const size_t count = size_t(size) / 12;
		fVertices.resize(count * 3);
		for (float& each : fVertices) {
			if (!fCursor.F4(each))
				return false;
		}
		return true;
	}

	bool _SurfaceList(size_t end)
	{
		const size_t start = fCursor.Position();
		int32 count = 0;
		// The first pass only counts the names, so that the materials are created in one go before
		// the second pass fills in their names.
		while (fCursor.Position() < end) {
			if (fCursor.String(nullptr, end - fCursor.Position()) == 0)
				break;
			count++;
		}
		fMaterials.assign(size_t(count), QV3DMaterial());
		fCursor.Seek(start);
		for (int32 i = 0; i < count; i++)
			fCursor.String(fMaterials[size_t(i)].name, end - fCursor.Position());
		return true;
	}

	bool _Polygons(size_t end)
	{
		const size_t start = fCursor.Position();
		size_t faces = 0;
		// This pass checks and counts without storing. A polygon that crosses the chunk's end
		// fails the whole file before the face list is replaced.
		while (fCursor.Position() < end) {
			Polygon polygon;
			if (!read_polygon(fCursor, end, polygon, nullptr))
				return false;
			faces++;
		}
		fFaces.assign(faces, QV3DFace());
		fCorners = 0;
		fCursor.Seek(start);
		// The second pass reads exactly the polygons the first one counted.
		for (QV3DFace& face : fFaces) {
			Polygon polygon;
			if (!read_polygon(fCursor, end, polygon, &face.vertices))
				return false;
			// Surface numbers start at 1 and the sign only marks details: 1 gives 0, -3 gives 2. A
			// 0 gives -1, which _ClampIndexes() deals with after parsing.
			face.material = std::abs(int32(polygon.surface)) - 1;
			fCorners += int32(face.vertices.size());
		}
		return true;
	}

	bool _Surface(size_t end)
	{
		char name[256];
		fCursor.String(name, end - fCursor.Position());
		QV3DMaterial* target = nullptr;
		// Surfaces are matched by name, so 'SRFS' has to come before 'SURF'. With duplicate names
		// the first material takes the values; an unknown name is skipped without an error.
		for (QV3DMaterial& material : fMaterials) {
			if (strcmp(material.name, name) == 0) {
				target = &material;
				break;
			}
		}
		if (target == nullptr)
			return true;
		// A sub-chunk header is 6 bytes, a 4-byte ID and a 2-byte size, so both reads below
		// succeed. Fewer bytes at the end are ignored.
		while (fCursor.Position() + 6 <= end) {
			uint32 id = 0;
			uint16 size = 0;
			fCursor.U4(id);
			fCursor.U2(size);
			const size_t start = fCursor.Position();
			const size_t padded = size_t(size) + size % 2;
			if (start + padded > end)
				return false;
			uint16 fixed = 0;
			float real = 0;
			uint8 rgb[3] = {};
			switch (id) {
				case four("COLR"):
					// A payload that is too short leaves the material as it was. Bytes 255, 40, 30
					// become about 1.0, 0.157 and 0.118.
					if (size >= 3) {
						fCursor.U1(rgb[0]);
						fCursor.U1(rgb[1]);
						fCursor.U1(rgb[2]);
						target->red = rgb[0] / 255.0f;
						target->green = rgb[1] / 255.0f;
						target->blue = rgb[2] / 255.0f;
					}
					break;
				case four("LUMI"):
				case four("DIFF"):
				case four("SPEC"):
				case four("REFL"):
				case four("TRAN"):
					// The factor is 1/256, so 256 gives 1.0 and 128 gives 0.5. The float forms
					// below write the same fields, and whichever comes later in the file wins.
					if (size >= 2 && fCursor.U2(fixed))
						*_Field(target, id) = fixed * 0.00390625f;
					break;
				case four("VLUM"):
				case four("VDIF"):
				case four("VSPC"):
				case four("VRFL"):
				case four("VTRN"):
					if (size >= 4 && fCursor.F4(real))
						*_Field(target, id) = real;
					break;
				default:
					break;
			}
			// Moves to the end by size, not by what was read: a colour of 4 bytes has one left
			// unread.
			fCursor.Seek(start + padded);
		}
		return true;
	}

	// Callers pass only the ten IDs listed in _Surface(), so the default stands for 'TRAN' and
	// 'VTRN'.
	static float* _Field(QV3DMaterial* material, uint32 id)
	{
		switch (id) {
			case four("LUMI"): case four("VLUM"): return &material->luminosity;
			case four("DIFF"): case four("VDIF"): return &material->diffuse;
			case four("SPEC"): case four("VSPC"): return &material->specular;
			case four("REFL"): case four("VRFL"): return &material->reflection;
			default: return &material->transparency;
		}
	}

	Cursor fCursor;
	std::vector<QV3DMaterial>& fMaterials;
	std::vector<float>& fVertices;
	std::vector<QV3DFace>& fFaces;
	int32& fCorners;
};

}	// namespace


// The counterpart of Cursor::String() for an open file, with the same cutting and padding. A null
// buffer just consumes the string, and a failed read ends it early.
int32
fget_string(QVBinFile* file, char* buffer, int32 limit)
{
	if (file == nullptr)
		return 0;
	int32 length = 0;
	bool ended = false;
	while (length < limit) {
		uint8 c = 0;
		if (!file->ReadCheck8(c))
			break;
		length++;
		if (c == 0) {
			ended = true;
			break;
		}
		if (buffer != nullptr && length <= 255)
			buffer[length - 1] = char(c);
	}
	if (buffer != nullptr)
		buffer[std::min(ended ? length - 1 : length, 255)] = '\0';
	// When the pad byte cannot be read, the length stays odd and counts only the bytes obtained.
	if (ended && length % 2 == 1 && length < limit) {
		uint8 pad = 0;
		if (file->ReadCheck8(pad))
			length++;
	}
	return length;
}


// Rewinds first, so the file's earlier position does not matter; on success it is left after the
// 12 header bytes.
bool
QVLightWaveObject::Check(QVBinFile* file)
{
	if (file == nullptr || !file->Seek(0, QV_BIN_SEEK_SET))
		return false;
	uint32 form = 0;
	uint32 size = 0;
	uint32 type = 0;
	return file->ReadCheck32BE(form) && file->ReadCheck32BE(size)
		&& file->ReadCheck32BE(type) && form == four("FORM") && size != 0
		&& type == four("LWOB");
}


bool
QVLightWaveObject::Read(const char* path)
{
	_Clear();
	QVBinFile file;
	if (path == nullptr || !file.Open(path, QV_BIN_READ))
		return false;
	const int32 size = file.Size();
	// A negative size becomes an empty buffer, and the test below then keeps anything from being
	// read or parsed.
	std::vector<uint8> data(size_t(std::max(size, 0)));
	const bool read = size > 0 && file.Read(reinterpret_cast<char*>(
		data.data()), size);
	file.Close();
	return read && ReadBuffer(data.data(), data.size());
}


bool
QVLightWaveObject::ReadBuffer(const uint8* data, size_t size)
{
	_Clear();
	if (data == nullptr)
		return false;
	Reader reader(data, size, fMaterials, fVertices, fFaces, fCornerCount);
	if (!reader.Read()) {
		_Clear();
		return false;
	}
	// The order matters: the indexes must be within the lists before Initialize() derives normals
	// and centres from them, and the mesh counts as loaded only after that.
	_ClampIndexes();
	Initialize();
	fLoaded = true;
	return true;
}
