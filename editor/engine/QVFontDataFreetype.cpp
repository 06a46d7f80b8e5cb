// The outline glyph source over FreeType 2, for TrueType, OpenType and
// Type 1 files. All values inside are working units: FreeType's 26.6 fixed
// point at 32 times the requested size, that is 1/2048 pixel; placement
// (flips, shear, rotation, pen) is done on those integers and converted to
// pixels only when a point is appended.
#include "QVFontDataFreetype.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "FontFolders.h"
#include "PathMapping.h"
#include "QVAlert.h"
#include "ShownPath.h"
#include "UTFChar.h"

FT_Library qv_tt_engine = nullptr;
QVLocker lock_freetype_access;

namespace {

// Frees the engine at exit; the application shell would own it otherwise.
struct EngineOwner {
	~EngineOwner()
	{
		if (qv_tt_engine != nullptr) {
			FT_Done_FreeType(qv_tt_engine);
			qv_tt_engine = nullptr;
		}
	}
};
EngineOwner sEngineOwner;

std::string sDefaultFontFile = B_SYSTEM_TTFONTS_FOLDER "DejaVuSans.ttf";

// Holds lock_freetype_access for a scope.
struct EngineLock {
	EngineLock() { lock_freetype_access.Lock(); }
	~EngineLock() { lock_freetype_access.Unlock(); }
};

// The bytes of the character at p, as the text is stepped: its lead byte's
// size, but never past the terminating zero.
int32
char_size(const char* p)
{
	int32 size = lr_utf8_size(p);
	for (int32 i = 1; i < size; i++) {
		if (p[i] == '\0')
			return i;
	}
	return size;
}

bool
is_continuation(unsigned char c)
{
	return c >= 0x80 && c <= 0xBF;
}

// Working units to pixels.
QVPoint<double>
pixel(const FT_Vector& v)
{
	return QVPoint<double>(v.x / 2048.0, v.y / 2048.0);
}

FT_Vector
midpoint(const FT_Vector& a, const FT_Vector& b)
{
	FT_Vector m;
	m.x = (a.x + b.x) / 2;
	m.y = (a.y + b.y) / 2;
	return m;
}

double
cross(QVPoint<double> u, QVPoint<double> v)
{
	return u.x * v.y - u.y * v.x;
}

QVPoint<double>
mid(QVPoint<double> a, QVPoint<double> b)
{
	return QVPoint<double>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// A real number as a working or fixed-point integer, truncated; values that
// do not fit become 0 rather than undefined.
FT_Long
trunc_long(double value)
{
	if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
		return 0;
	return static_cast<FT_Long>(value);
}

bool
file_exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The face's Unicode map, or null. The caller holds the engine lock.
FT_CharMap
unicode_map(FT_Face face)
{
	// The Unicode maps in order of preference: the three classic ones first,
	// then the full-repertoire ones, which some fonts carry alone.
	static const FT_UShort kPreferred[2][3][2] = {
		{ { 3, 1 }, { 0, 0 }, { 0, 1 } },
		{ { 0, 3 }, { 0, 4 }, { 3, 10 } }
	};
	for (int round = 0; round < 2; round++) {
		for (FT_Int i = 0; i < face->num_charmaps; i++) {
			FT_CharMap map = face->charmaps[i];
			// Maps FreeType makes up from glyph names are not a TrueType
			// or OpenType font's; a Type 1 font's Unicode map is always
			// made up that way.
			if (FT_IS_SFNT(face) && FT_Get_CMap_Format(map) < 0)
				continue;
			for (int k = 0; k < 3; k++) {
				if (map->platform_id == kPreferred[round][k][0]
					&& map->encoding_id == kPreferred[round][k][1])
					return map;
			}
		}
	}
	return nullptr;
}

// The character at p as a code point of the Basic Multilingual Plane; '?'
// for a byte sequence that is not one.
uint32
char_code(const char* text)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	uint32 code = '?';
	if (p[0] < 0x80) {
		code = p[0];
	} else if (p[0] >= 0xC0 && p[0] <= 0xDF) {
		if (is_continuation(p[1]))
			code = ((p[0] - 0xC0u) << 6) | (p[1] - 0x80u);
	} else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
		if (is_continuation(p[1]) && is_continuation(p[2])) {
			code = ((uint32(p[0]) << 12) | ((p[1] - 0x80u) << 6)
				| (p[2] - 0x80u)) & 0xFFFF;
		}
	}
	return code;
}

}	// namespace


status_t
qv_tt_engine_init()
{
	EngineLock lock;
	if (qv_tt_engine == nullptr && FT_Init_FreeType(&qv_tt_engine) != 0) {
		qv_tt_engine = nullptr;
		return B_ERROR;
	}
	return B_OK;
}


status_t
qv_tt_engine_init_kerning()
{
	return qv_tt_engine != nullptr ? B_OK : B_ERROR;
}


void
QVFontDataFreetype::SetDefaultFontFile(const char* path)
{
	EngineLock lock;
	sDefaultFontFile = path != nullptr ? path : "";
}


const char*
QVFontDataFreetype::DefaultFontFile()
{
	return sDefaultFontFile.c_str();
}


QVFontDataFreetype::QVFontDataFreetype(const char* descriptor)
	:
	QVFontData(descriptor),
	fFace(nullptr),
	fCharMap(nullptr),
	fResH(96),
	fResV(96),
	fPolygon(nullptr),
	fCache(QVGlyphCache{}, 16),
	fLayoutUses(0),
	fLayoutSizeH(-1),
	fLayoutSizeV(-1),
	fLayoutSpacing(0),
	fLayoutDirection(true)
{
	qv_tt_engine_init();
	if (!_SetData(fName)) {
		std::string defaultFont;
		{
			EngineLock lock;
			defaultFont = sDefaultFontFile;
		}
		char text[2400];
		std::snprintf(text, sizeof(text),
			"No <%s> on your computer !\nReplaced by <%s>.",
			ShownPath(fName).c_str(), ShownPath(defaultFont).c_str());
		(new QVAlert(text, "OK", nullptr, nullptr, nullptr, nullptr))->Go();
		// The default lives in the system font folder, which the platform
		// fills; a fresh root may not have it yet.
		std::string real = PathMapping::ToReal(defaultFont);
		if (!file_exists(real) && !file_exists(defaultFont))
			update_font_folders();
		_SetData(defaultFont.c_str());
	}
	if (fFace == nullptr)
		return;

	EngineLock lock;
	_ResetPtSize();
	_SetCharMap();
}


QVFontDataFreetype::~QVFontDataFreetype()
{
	EngineLock lock;
	if (fFace != nullptr)
		FT_Done_Face(fFace);
	_ResetCache();
}


bool
QVFontDataFreetype::_SetData(const char* path)
{
	std::string copy(path != nullptr ? path : "");
	SetName(copy.c_str());
	EngineLock lock;
	return _OpenFace(fName);
}


bool
QVFontDataFreetype::_OpenFace(const char* path)
{
	if (qv_tt_engine == nullptr || path == nullptr || path[0] == '\0')
		return false;
	// Paths name files of the virtual root; one that is not there is taken
	// as a path of the machine (fonts named to the tools).
	std::string real = PathMapping::ToReal(path);
	if (!file_exists(real))
		real = path;
	if (!file_exists(real))
		return false;
	FT_Face face = nullptr;
	if (FT_New_Face(qv_tt_engine, real.c_str(), 0, &face) != 0)
		return false;
	if (!FT_IS_SCALABLE(face)) {
		FT_Done_Face(face);
		return false;
	}
	fFace = face;
	return true;
}


void
QVFontDataFreetype::_SetCharMap()
{
	fCharMap = unicode_map(fFace);
	if (fCharMap != nullptr) {
		FT_Set_Charmap(fFace, fCharMap);
		return;
	}
	// FreeType picks a map of its own at opening; without a Unicode map
	// every character must show glyph 0.
	fFace->charmap = nullptr;
	lock_freetype_access.Unlock();
	(new QVAlert("Sorry, but this font doesn't contain any Unicode mapping "
		"table.\n", "OK", nullptr, nullptr, nullptr, nullptr))->Go();
	lock_freetype_access.Lock();
}


FT_Error
QVFontDataFreetype::_ResetPtSize()
{
	if (fFace == nullptr)
		return FT_Err_Invalid_Face_Handle;
	EngineLock lock;
	double h = 2048.0 * fSizeH;
	double v = 2048.0 * fSizeV;
	// Sizes FreeType cannot hold are refused before they reach it.
	if (!std::isfinite(h) || !std::isfinite(v) || h < 0 || v < 0
		|| h > 2147483647.0 || v > 2147483647.0)
		return FT_Err_Invalid_Pixel_Size;
	FT_Error error = FT_Set_Char_Size(fFace, static_cast<FT_F26Dot6>(h),
		static_cast<FT_F26Dot6>(v), fResH, fResV);
	if (error == 0)
		_ResetCache();
	return error;
}


void
QVFontDataFreetype::SetSize(double horizontal, double vertical)
{
	if (horizontal == fSizeH && vertical == fSizeV)
		return;
	QVFontData::SetSize(horizontal, vertical);
	_ResetPtSize();
}


void
QVFontDataFreetype::_ResetCache()
{
	fCache.MakeEmpty();
	_ForgetLayouts();
}


void
QVFontDataFreetype::_ForgetLayouts()
{
	for (Layout& layout : fLayouts) {
		layout.text.clear();
		layout.steps.clear();
		layout.lastUse = 0;
	}
}


// One more character: the measures after it from those before it (null for
// the first), as StringWidth, GetHeight and GetGlyphOutlines step them.
void
QVFontDataFreetype::_Step(const CharStep* before, int32 index, const char* p,
	CharStep* step)
{
	CharStep s = {};
	if (before != nullptr)
		s = *before;
	const int32 size = char_size(p);
	// A character cut by the end of the string had its end read too.
	s.reach = size < lr_utf8_size(p) ? size + 1 : size;
	s.end = (before != nullptr ? before->end : 0) + size;
	QVGlyphCache m;
	if (!_GetCacheMetrics(p, &m)) {
		*step = s;
		return;
	}
	if (fDirection) {
		if (m.horiBearingX < 0)
			s.width -= m.horiBearingX;
		s.width += m.horiAdvance;
		s.width += fSizeH * 2048 * fSpacing / 100;
		double e = double(m.horiAdvance - m.horiBearingX) - (m.xMax - m.xMin);
		if (e < 0)
			s.width -= e;
		if (s.width < 0)
			s.width = 0;
		if (s.width > s.widest)
			s.widest = s.width;

		s.low = std::min(s.low, m.yMin);
		s.high = std::max(s.high, m.yMax);
		if (m.horiBearingY > s.ascent * 2048)
			s.ascent = m.horiBearingY / 2048.0;
	} else {
		s.width += m.vertAdvance;
		if (m.vertBearingY < 0)
			s.width -= m.vertBearingY;
		double e = double(m.vertAdvance - m.vertBearingY) - (m.yMax - m.yMin);
		if (e < 0)
			s.width -= e;

		s.low = std::min(s.low, m.xMin);
		s.high = std::max(s.high, m.xMax);
		if (-m.vertBearingX > s.ascent * 2048)
			s.ascent = -m.vertBearingX / 2048.0;
	}

	// A character before the first one drawn: it advances with its
	// overhang.
	if (fDirection) {
		if (m.horiBearingX < 0)
			s.pending -= m.horiBearingX;
	} else if (index == 0) {
		s.pending -= m.vertBearingY;
		s.pending += std::abs(m.yMax - m.yMin);
	}
	int32 e;
	if (fDirection)
		e = (m.horiAdvance - m.horiBearingX) - (m.xMax - m.xMin);
	else
		e = (m.vertAdvance - m.vertBearingY) - (m.yMax - m.yMin);
	if (e < 0)
		s.pending -= e;
	s.pending += fDirection ? m.horiAdvance : m.vertAdvance;
	s.pending += static_cast<int32>(trunc_long(fSizeH * 2048 * fSpacing / 100));
	*step = s;
}


const QVFontDataFreetype::CharStep*
QVFontDataFreetype::_Steps(const char* text, int32 limit, int32* count)
{
	if (fLayoutSizeH != fSizeH || fLayoutSizeV != fSizeV
		|| fLayoutSpacing != fSpacing || fLayoutDirection != fDirection) {
		_ForgetLayouts();
		fLayoutSizeH = fSizeH;
		fLayoutSizeV = fSizeV;
		fLayoutSpacing = fSpacing;
		fLayoutDirection = fDirection;
	}
	const size_t length = std::strlen(text);

	// The layout whose steps serve the most characters: those whose bytes,
	// and what measuring them read, lie in the start both strings share.
	Layout* best = nullptr;
	int32 shared = 0;
	size_t common = 0;
	Layout* oldest = &fLayouts[0];
	for (Layout& layout : fLayouts) {
		if (layout.lastUse < oldest->lastUse)
			oldest = &layout;
		if (layout.steps.empty())
			continue;
		const size_t n = std::min(length, layout.text.size());
		size_t same = 0;
		while (same + 64 <= n
			&& std::memcmp(text + same, layout.text.data() + same, 64) == 0)
			same += 64;
		while (same < n && text[same] == layout.text[same])
			same++;
		const std::vector<CharStep>& steps = layout.steps;
		int32 k = static_cast<int32>(std::upper_bound(steps.begin(),
			steps.end(), same, [](size_t bytes, const CharStep& step) {
				return bytes < static_cast<size_t>(step.end);
			}) - steps.begin());
		while (k > 0) {
			const int32 begin = k > 1 ? steps[k - 2].end : 0;
			if (static_cast<size_t>(begin + steps[k - 1].reach) <= same)
				break;
			k--;
		}
		if (best == nullptr || k > shared) {
			best = &layout;
			shared = k;
			common = same;
		}
	}
	if (best == nullptr || shared == 0) {
		best = oldest;
		shared = 0;
		common = 0;
	}
	best->lastUse = ++fLayoutUses;

	std::vector<CharStep>& steps = best->steps;
	const int32 offset = shared > 0 ? steps[shared - 1].end : 0;
	if ((limit >= 0 && shared >= limit) || text[offset] == '\0') {
		*count = limit >= 0 ? std::min(limit, shared) : shared;
		return steps.data();
	}
	// Measure on from the last shared character; the layout now holds this
	// string.
	steps.resize(shared);
	best->text.resize(common);
	best->text.append(text + common, length - common);
	int32 i = shared;
	for (const char* p = text + offset; *p != '\0' && (limit < 0 || i < limit);
			i++) {
		CharStep step;
		_Step(i > 0 ? &steps[i - 1] : nullptr, i, p, &step);
		steps.push_back(step);
		p = text + step.end;
	}
	*count = i;
	return steps.data();
}


uint32
QVFontDataFreetype::_CharToUnicode(const char* text) const
{
	if (fFace == nullptr || fFace->charmap == nullptr)
		return 0;
	return FT_Get_Char_Index(fFace, char_code(text));
}


// Symbol and picture fonts (dingbats, Greek symbols) may map the codes of
// the Latin letters to their own glyphs, so that a name drawn in them is
// no name. Where the font names its glyphs, the glyph of a Latin letter
// must bear that letter's name ("a", "a.alt", "uni0061").
static bool
draws_as_letter(FT_Face face, FT_UInt glyph, uint32 code)
{
	const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
	char name[64] = "";
	if (!letter || !FT_HAS_GLYPH_NAMES(face)
		|| FT_Get_Glyph_Name(face, glyph, name, sizeof(name)) != 0
		|| name[0] == '\0')
		return true;
	char unicodeName[16];
	snprintf(unicodeName, sizeof(unicodeName), "uni%04X", unsigned(code));
	for (const std::string known : {std::string(1, char(code)),
			std::string(unicodeName)}) {
		const std::string given(name);
		if (given == known || given.rfind(known + ".", 0) == 0)
			return true;
	}
	return false;
}


bool
QVFontDataFreetype::DrawsText(const char* path, const char* text)
{
	if (path == nullptr || text == nullptr || qv_tt_engine_init() != B_OK)
		return false;
	std::string real = PathMapping::ToReal(path);
	if (!file_exists(real))
		real = path;
	EngineLock lock;
	FT_Face face = nullptr;
	if (FT_New_Face(qv_tt_engine, real.c_str(), 0, &face) != 0)
		return false;
	FT_CharMap map = unicode_map(face);
	bool draws = map != nullptr && FT_Set_Charmap(face, map) == 0;
	for (const char* p = text; draws && *p != '\0'; p += char_size(p)) {
		const uint32 code = char_code(p);
		if (code == ' ')
			continue;
		const FT_UInt glyph = FT_Get_Char_Index(face, code);
		draws = glyph != 0 && draws_as_letter(face, glyph, code);
	}
	FT_Done_Face(face);
	return draws;
}


int32
QVFontDataFreetype::_IndexCache(uint32 index) const
{
	for (int32 i = 0; i < fCache.CountItems(); i++) {
		if (fCache.ItemAt(i).index == index)
			return i;
	}
	return -1;
}


bool
QVFontDataFreetype::_LoadTrueTypeChar(uint32 index)
{
	if (fFace == nullptr)
		return false;
	EngineLock lock;
	return FT_Load_Glyph(fFace, index,
		FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
}


int32
QVFontDataFreetype::_AddItemCache(uint32 index)
{
	if (!_LoadTrueTypeChar(index))
		return -1;
	const FT_Glyph_Metrics& m = fFace->glyph->metrics;
	QVGlyphCache record;
	record.xMin = m.horiBearingX;
	record.xMax = m.horiBearingX + m.width;
	record.yMax = m.horiBearingY;
	record.yMin = m.horiBearingY - m.height;
	record.horiBearingX = m.horiBearingX;
	record.horiBearingY = m.horiBearingY;
	record.vertBearingX = m.vertBearingX;
	record.vertBearingY = m.vertBearingY;
	record.horiAdvance = m.horiAdvance;
	record.vertAdvance = m.vertAdvance;
	record.index = index;
	if (!fCache.AddItem(record))
		return -1;
	return fCache.CountItems() - 1;
}


bool
QVFontDataFreetype::_GetCacheMetrics(const char* text, QVGlyphCache* metrics)
{
	uint32 index = _CharToUnicode(text);
	int32 i = _IndexCache(index);
	if (i < 0)
		i = _AddItemCache(index);
	if (i < 0)
		return false;
	*metrics = fCache.ItemAt(i);
	return true;
}


double
QVFontDataFreetype::StringWidth(char* text, double)
{
	if (text == nullptr || fFace == nullptr)
		return 0;
	EngineLock lock;
	int32 n = 0;
	const CharStep* steps = _Steps(text, -1, &n);
	if (n == 0)
		return 0;
	if (!fDirection)
		return steps[n - 1].width / 2048;

	// The last character takes no spacing after it.
	double w = n > 1 ? steps[n - 2].width : 0;
	double widest = n > 1 ? steps[n - 2].widest : 0;
	QVGlyphCache m;
	if (_GetCacheMetrics(text + (n > 1 ? steps[n - 2].end : 0), &m)) {
		if (m.horiBearingX < 0)
			w -= m.horiBearingX;
		w += m.horiAdvance;
		double e = double(m.horiAdvance - m.horiBearingX)
			- (m.xMax - m.xMin);
		if (e < 0)
			w -= e;
		if (w < 0)
			w = 0;
		if (w > widest)
			widest = w;
	}
	return widest / 2048;
}


void
QVFontDataFreetype::GetHeight(char* text, double)
{
	SetAscent(0);
	SetDescent(0);
	SetHeight(0);
	if (text != nullptr && fFace != nullptr) {
		EngineLock lock;
		int32 n = 0;
		const CharStep* steps = _Steps(text, -1, &n);
		int32 low = 0;
		int32 high = 0;
		if (n > 0) {
			low = steps[n - 1].low;
			high = steps[n - 1].high;
			if (steps[n - 1].ascent != 0)
				SetAscent(steps[n - 1].ascent);
		}
		SetHeight((double(high) - low) / 2048);
		SetDescent(fHeight - fAscent);
	}
	if (fAscent == 0 && fDescent == 0 && fHeight == 0) {
		SetAscent(fSizeV);
		SetHeight(fAscent);
		SetDescent(0);
	}
}


void
QVFontDataFreetype::GetGlyphOutlines(
	QVList<QVList<QVPoint<double> >*>& polygons, const char* text,
	QVPoint<double> origin, int32 start, double)
{
	if (text == nullptr || fFace == nullptr)
		return;
	EngineLock lock;

	const FT_Pos x0 = trunc_long(origin.x * 2048);
	const FT_Pos y0 = trunc_long(origin.y * 2048);
	FT_Pos x = x0;
	FT_Pos y = y0;
	const double c = std::cos(fRotation);
	const double s = std::sin(fRotation);
	int32 pending = 0;
	const int32 spacing = static_cast<int32>(trunc_long(
		fSizeH * 2048 * fSpacing / 100));

	// The characters before the first one drawn only advance the pen: their
	// measures are kept between calls.
	int32 i = 0;
	const char* from = text;
	if (start > 0) {
		int32 known = 0;
		const CharStep* steps = _Steps(text, start, &known);
		if (known > 0) {
			i = known;
			from = text + steps[known - 1].end;
			pending = steps[known - 1].pending;
		}
	}
	for (const char* p = from; *p != '\0'; p += char_size(p), i++) {
		QVGlyphCache m;
		if (!_GetCacheMetrics(p, &m))
			continue;
		int32 advance = fDirection ? m.horiAdvance : m.vertAdvance;
		if (fDirection) {
			if (m.horiBearingX < 0)
				pending -= m.horiBearingX;
		} else if (i == 0) {
			pending -= m.vertBearingY;
			pending += std::abs(m.yMax - m.yMin);
		}

		// Blank glyphs (and outlines whose contours do not fit their
		// points) advance without the overhang.
		bool overhang = i < start;
		if (i >= start && _LoadTrueTypeChar(m.index)
			&& fFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
			FT_Outline* outline = &fFace->glyph->outline;

			FT_Matrix flip;
			flip.xx = fFlipH ? -0x10000 : 0x10000;
			flip.yy = fFlipV ? 0x10000 : -0x10000;
			flip.xy = flip.yx = 0;
			FT_Pos dx = 0;
			FT_Pos dy = 0;
			if (fFlipH)
				dx = (m.xMax - m.xMin) + std::min(m.horiBearingX, 0);
			if (!fFlipV && !fDirection)
				dx = trunc_long((m.xMin - m.xMax) / 2.0 - m.vertBearingX);
			if (fFlipV)
				dy = trunc_long((fDescent - fAscent) * 2048);
			FT_Outline_Transform(outline, &flip);
			FT_Outline_Translate(outline, dx, dy);

			if (fShear != 0) {
				FT_Matrix shear;
				shear.xx = shear.yy = 0x10000;
				shear.yx = 0;
				shear.xy = trunc_long(65536 * std::tan(fShear * M_PI / -180));
				FT_Outline_Transform(outline, &shear);
			}
			if (fRotation != 0) {
				FT_Matrix rotation;
				FT_Fixed cc = trunc_long(65536 * c);
				FT_Fixed ss = trunc_long(65536 * s);
				rotation.xx = cc;
				rotation.xy = ss;
				rotation.yx = -ss;
				rotation.yy = cc;
				FT_Outline_Transform(outline, &rotation);
			}

			if (fDirection) {
				x += trunc_long(pending * c);
				y += trunc_long(-pending * s);
			} else {
				x += trunc_long(pending * s);
				y += trunc_long(pending * c);
			}
			pending = 0;
			if ((x < x0 && c > 0) || (x > x0 && c < 0)
				|| (y < y0 && c == 0 && s == 1)
				|| (y > y0 && c == 0 && s == -1)) {
				x = x0;
				y = y0;
			}
			FT_Outline_Translate(outline, x, y);

			if (outline->n_points > 0 && outline->n_contours > 0
				&& outline->contours[outline->n_contours - 1]
					< outline->n_points) {
				overhang = true;
				int32 first = 0;
				for (int32 k = 0; k < outline->n_contours; k++) {
					int32 last = outline->contours[k];
					if (last < first) {
						first = last + 1;
						continue;
					}
					fPolygon = new QVList<QVPoint<double> >(
						QVPoint<double>(), 16);
					_DecomposeCurve(*outline, first, last);
					polygons.AddItem(fPolygon);
					fPolygon = nullptr;
					first = last + 1;
				}
			}
		}

		if (overhang) {
			int32 e;
			if (fDirection)
				e = (m.horiAdvance - m.horiBearingX) - (m.xMax - m.xMin);
			else
				e = (m.vertAdvance - m.vertBearingY) - (m.yMax - m.yMin);
			if (e < 0)
				pending -= e;
		}
		pending += advance;
		pending += spacing;
	}
}


void
QVFontDataFreetype::_DecomposeCurve(const FT_Outline& outline, int32 first,
	int32 last)
{
	// Every point is taken half a pixel up and left of FreeType's.
	auto point = [&](int32 k) {
		FT_Vector v = outline.points[k];
		v.x -= 1024;
		v.y -= 1024;
		return v;
	};
	auto tag = [&](int32 k) { return FT_CURVE_TAG(outline.tags[k]); };

	FT_Vector vStart = point(first);
	FT_Vector vLast = point(last);
	FT_Vector control = vStart;
	FT_Vector current = vStart;
	bool firstOn = tag(first) == FT_CURVE_TAG_ON;
	bool on = firstOn;
	if (!firstOn) {
		if (tag(last) == FT_CURVE_TAG_ON)
			current = vLast;
		else
			current = vLast = midpoint(point(first), point(last));
	}

	for (int32 k = first + 1; k <= last; k++) {
		FT_Vector p = point(k);
		if (tag(k) == FT_CURVE_TAG_CUBIC) {
			// Cubic segments (PostScript outlines) come as two controls and
			// an end point, which is the contour's start at its end.
			FT_Vector c2 = k + 1 <= last ? point(k + 1) : vStart;
			bool closes = k + 2 > last;
			FT_Vector end = closes ? vStart : point(k + 2);
			_SetCubic(current, p, c2, end);
			current = end;
			if (closes)
				return;
			k += 2;
			on = true;
			continue;
		}
		bool pOn = tag(k) == FT_CURVE_TAG_ON;
		if (on) {
			if (pOn) {
				_SetLine(current, p);
				current = p;
			} else
				control = p;
		} else {
			if (pOn) {
				_SetBezier(current, control, p);
				current = p;
			} else {
				FT_Vector m = midpoint(control, p);
				_SetBezier(current, control, m);
				current = m;
				control = p;
			}
		}
		on = pOn;
	}

	if (firstOn) {
		if (on)
			_SetLine(current, vStart);
		else
			_SetBezier(current, control, vStart);
	} else if (!on)
		_SetBezier(current, control, vLast);
}


void
QVFontDataFreetype::_SetLine(const FT_Vector& a, const FT_Vector& b)
{
	fPolygon->AddItem(pixel(a));
	fPolygon->AddItem(pixel(b));
}


void
QVFontDataFreetype::_SetBezier(const FT_Vector& a, const FT_Vector& control,
	const FT_Vector& b)
{
	fPolygon->AddItem(pixel(a));
	_computeBezierChar(pixel(a), pixel(control), pixel(b), 5.0);
}


void
QVFontDataFreetype::_SetCubic(const FT_Vector& a, const FT_Vector& c1,
	const FT_Vector& c2, const FT_Vector& b)
{
	fPolygon->AddItem(pixel(a));
	_computeCubicChar(pixel(a), pixel(c1), pixel(c2), pixel(b), 5.0);
}


void
QVFontDataFreetype::_computeBezierChar(QVPoint<double> a,
	QVPoint<double> control, QVPoint<double> b, double tolerance)
{
	// Split until the control triangle is flat; each level quarters its
	// area. The second half continues in this frame.
	for (;;) {
		double area = std::fabs(cross(control - a, b - a));
		if (area < tolerance || !std::isfinite(area)) {
			fPolygon->AddItem(b);
			return;
		}
		QVPoint<double> m1 = mid(a, control);
		QVPoint<double> m2 = mid(control, b);
		QVPoint<double> middle = mid(m1, m2);
		_computeBezierChar(a, m1, middle, tolerance);
		a = middle;
		control = m2;
	}
}


void
QVFontDataFreetype::_computeCubicChar(QVPoint<double> p0, QVPoint<double> p1,
	QVPoint<double> p2, QVPoint<double> p3, double tolerance)
{
	for (;;) {
		double c1 = std::fabs(cross(p1 - p0, p2 - p0));
		double c2 = std::fabs(cross(p2 - p0, p3 - p0));
		if ((c1 < tolerance && c2 < tolerance) || !std::isfinite(c1 + c2)) {
			fPolygon->AddItem(p3);
			return;
		}
		QVPoint<double> p01 = mid(p0, p1);
		QVPoint<double> p12 = mid(p1, p2);
		QVPoint<double> p23 = mid(p2, p3);
		QVPoint<double> p012 = mid(p01, p12);
		QVPoint<double> p123 = mid(p12, p23);
		QVPoint<double> m = mid(p012, p123);
		_computeCubicChar(p0, p01, p012, m, tolerance);
		p0 = m;
		p1 = p123;
		p2 = p23;
	}
}
