// Writes object files for the tests: chunks of big-endian numbers, S0
// strings and the form around them, and a cube of one surface.
#ifndef LIGHT_WAVE_WRITER_H
#define LIGHT_WAVE_WRITER_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lwo_test {

typedef std::vector<uint8_t> Bytes;

inline void
put_id(Bytes& out, const char* id)
{
	out.insert(out.end(), id, id + 4);
}

inline void
put_u2(Bytes& out, uint32_t value)
{
	out.push_back(uint8_t(value >> 8));
	out.push_back(uint8_t(value));
}

inline void
put_u4(Bytes& out, uint32_t value)
{
	put_u2(out, value >> 16);
	put_u2(out, value & 0xffff);
}

inline void
put_f4(Bytes& out, float value)
{
	uint32_t bits;
	memcpy(&bits, &value, 4);
	put_u4(out, bits);
}

// NUL-terminated, padded to an even length.
inline void
put_s0(Bytes& out, const std::string& text)
{
	out.insert(out.end(), text.begin(), text.end());
	out.push_back(0);
	if ((text.size() + 1) % 2 == 1)
		out.push_back(0);
}

// A chunk: its ID, its size, the data and a pad byte for an odd size.
inline void
put_chunk(Bytes& out, const char* id, const Bytes& data)
{
	put_id(out, id);
	put_u4(out, uint32_t(data.size()));
	out.insert(out.end(), data.begin(), data.end());
	if (data.size() % 2 == 1)
		out.push_back(0);
}

inline void
put_sub(Bytes& out, const char* id, const Bytes& data)
{
	put_id(out, id);
	put_u2(out, uint32_t(data.size()));
	out.insert(out.end(), data.begin(), data.end());
	if (data.size() % 2 == 1)
		out.push_back(0);
}

inline Bytes
form(const Bytes& chunks, const char* type = "LWOB")
{
	Bytes out;
	put_id(out, "FORM");
	put_u4(out, uint32_t(chunks.size() + 4));
	put_id(out, type);
	out.insert(out.end(), chunks.begin(), chunks.end());
	return out;
}

inline Bytes
points(const std::vector<float>& coordinates)
{
	Bytes data;
	for (float each : coordinates)
		put_f4(data, each);
	return data;
}

// Polygons of one surface each.
inline Bytes
polygons(const std::vector<std::vector<int>>& faces, int surface)
{
	Bytes data;
	for (const auto& face : faces) {
		put_u2(data, uint32_t(face.size()));
		for (int index : face)
			put_u2(data, uint32_t(index));
		put_u2(data, uint32_t(uint16_t(int16_t(surface))));
	}
	return data;
}

// A cube of side 2 around the origin: 8 points, 6 quadrilaterals, one
// surface "Cube" coloured red.
inline Bytes
cube()
{
	Bytes chunks;
	put_chunk(chunks, "PNTS", points({-1, -1, -1, 1, -1, -1, 1, 1, -1,
		-1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1}));
	Bytes names;
	put_s0(names, "Cube");
	put_chunk(chunks, "SRFS", names);
	put_chunk(chunks, "POLS", polygons({{0, 3, 2, 1}, {4, 5, 6, 7},
		{0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}}, 1));
	Bytes surface;
	put_s0(surface, "Cube");
	put_sub(surface, "COLR", {255, 40, 30, 0});
	Bytes diffuse;
	put_u2(diffuse, 256);
	put_sub(surface, "DIFF", diffuse);
	put_chunk(chunks, "SURF", surface);
	return form(chunks);
}

// A grid of `columns` x `rows` quadrilaterals split in triangles: two
// faces per cell, one surface.
inline Bytes
grid(int columns, int rows)
{
	std::vector<float> coordinates;
	for (int y = 0; y <= rows; y++) {
		for (int x = 0; x <= columns; x++) {
			coordinates.push_back(float(x) / columns - 0.5f);
			coordinates.push_back(float(y) / rows - 0.5f);
			coordinates.push_back(0.1f * float((x * 7 + y * 3) % 5));
		}
	}
	std::vector<std::vector<int>> faces;
	for (int y = 0; y < rows; y++) {
		for (int x = 0; x < columns; x++) {
			const int a = y * (columns + 1) + x;
			faces.push_back({a, a + 1, a + columns + 2});
			faces.push_back({a, a + columns + 2, a + columns + 1});
		}
	}
	Bytes chunks;
	put_chunk(chunks, "PNTS", points(coordinates));
	Bytes names;
	put_s0(names, "Grid");
	put_chunk(chunks, "SRFS", names);
	put_chunk(chunks, "POLS", polygons(faces, 1));
	return form(chunks);
}

inline bool
write_file(const std::string& path, const Bytes& bytes)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	const bool ok = fwrite(bytes.data(), 1, bytes.size(), file)
		== bytes.size();
	return fclose(file) == 0 && ok;
}

}	// namespace lwo_test

#endif
