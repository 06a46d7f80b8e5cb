// The gradient's segment list: construction, colour lookup, the sample table,
// the archive keys and the segment record of the gradient file. The editing
// operations are in QVGradient_Editing.cpp.
#include "QVGradient.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "File.h"
#include "QVMessage.h"

namespace {

// Archive keys, one entry per segment in list order.
const char* const kNumItemKey = "grad_num_item";
// The order is that of the numbers array in ItemToNumbers() and NumbersToItem(), and index k here
// is number k there. Changing one without the others would mix up the stored values.
const char* const kDoubleKeys[11] = {
	"grad_item_left", "grad_item_middle", "grad_item_right",
	"grad_item_r0", "grad_item_g0", "grad_item_b0", "grad_item_a0",
	"grad_item_r1", "grad_item_g1", "grad_item_b1", "grad_item_a1"
};
const char* const kTypeKey = "grad_type";
const char* const kColorKey = "grad_color";

const char kRecordMagic[4] = { 'Q', 'V', 'G', 'R' };
// Eleven doubles of 8 bytes and two 32-bit integers, the type and the colour type: 88 + 8 = 96.
const int32 kEntrySize = 96;

// The eleven numbers of a segment in archive and file order.
void
ItemToNumbers(const QVGradientItem* item, double numbers[11])
{
	item->GetBounds(&numbers[0], &numbers[1], &numbers[2]);
	item->GetColor(&numbers[3], &numbers[4], &numbers[5], &numbers[6],
		&numbers[7], &numbers[8], &numbers[9], &numbers[10]);
}


void
NumbersToItem(const double numbers[11], QVGradientItem* item)
{
	item->SetBounds(numbers[0], numbers[1], numbers[2]);
	item->SetColor(numbers[3], numbers[4], numbers[5], numbers[6],
		numbers[7], numbers[8], numbers[9], numbers[10]);
}


// The low byte goes first whatever the byte order of the machine, so 300 becomes 44, 1, 0, 0.
// Shifting the unsigned copy keeps negative values well defined.
void
PutInt32(std::vector<uint8>& out, int32 value)
{
	uint32 v = static_cast<uint32>(value);
	for (int i = 0; i < 4; i++)
		out.push_back(static_cast<uint8>(v >> (8 * i)));
}


void
PutDouble(std::vector<uint8>& out, double value)
{
	// The bits are moved with memcpy, as reading a double through an integer pointer is undefined
	// in C++. GetDouble() reverses this step.
	uint64 bits;
	memcpy(&bits, &value, sizeof(bits));
	for (int i = 0; i < 8; i++)
		out.push_back(static_cast<uint8>(bits >> (8 * i)));
}


int32
GetInt32(const uint8* in)
{
	uint32 v = 0;
	for (int i = 0; i < 4; i++)
		v |= static_cast<uint32>(in[i]) << (8 * i);
	return static_cast<int32>(v);
}


double
GetDouble(const uint8* in)
{
	uint64 bits = 0;
	for (int i = 0; i < 8; i++)
		bits |= static_cast<uint64>(in[i]) << (8 * i);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}


// Reads exactly `size` bytes; false on a short read or an error.
bool
ReadFully(BFile* file, void* buffer, size_t size)
{
	if (size == 0)
		return true;
	ssize_t got = file->Read(buffer, size);
	return got >= 0 && static_cast<size_t>(got) == size;
}

}	// namespace


// Starts with no segments at all. pixel_table() looks at fPixelsReady only once fSampled is true,
// and _Sample() has set both by then.
QVGradient::QVGradient()
	:
	fName(nullptr),
	fFirst(nullptr),
	fLast(nullptr),
	fHint(nullptr),
	fSelLeft(nullptr),
	fSelRight(nullptr),
	fCount(0),
	fSampled(false)
{
}


QVGradient::QVGradient(const char* name)
	:
	QVGradient()
{
	SetName(name);
}


QVGradient::QVGradient(QVMessage* archive)
	:
	QVGradient()
{
	if (archive == nullptr)
		return;
	int32 count = 0;
	if (!archive->FindInt32(kNumItemKey, &count) || count < 1)
		return;

	// The count comes from outside (a document, the catalog): never make
	// more segments than the archive has entries for, so that a corrupt
	// count cannot ask for billions of default segments.
	int32 entries = 1;
	// The key with the most entries sets the limit, with 1 as the least. A count of 5 with at most
	// 3 entries under a key makes 3 segments.
	for (const char* key : kDoubleKeys) {
		uint32 type;
		int32 n = 0;
		if (archive->GetInfo(key, &type, &n) && n > entries)
			entries = n;
	}
	if (count > entries)
		count = entries;

	for (int32 i = 0; i < count; i++) {
		QVGradientItem* item = new QVGradientItem();
		double numbers[11];
		// The array is first filled from the new segment, so a number whose key has no entry i
		// still starts from a defined default.
		ItemToNumbers(item, numbers);
		for (int k = 0; k < 11; k++)
			archive->FindDouble(kDoubleKeys[k], i, &numbers[k]);
		NumbersToItem(numbers, item);
		int32 value;
		if (archive->FindInt32(kTypeKey, i, &value))
			item->SetType(static_cast<grad_type>(value));
		if (archive->FindInt32(kColorKey, i, &value))
			item->SetColorType(static_cast<grad_color>(value));
		_Append(item);
	}
}


QVGradient::~QVGradient()
{
	Eraze();
}


// Compares the segments pairwise in list order. The name, the selection and the hint play no part.
bool
QVGradient::operator==(const QVGradient& other) const
{
	if (fCount != other.fCount)
		return false;
	const QVGradientItem* a = fFirst;
	const QVGradientItem* b = other.fFirst;
	while (a != nullptr && b != nullptr) {
		if (*a != *b)
			return false;
		a = a->fNext;
		b = b->fNext;
	}
	return a == nullptr && b == nullptr;
}


// Expects an empty list: it overwrites both ends without freeing what they pointed to. The new
// segment is also the whole selection.
void
QVGradient::create_default_gradient()
{
	QVGradientItem* item = new QVGradientItem();
	fFirst = fLast = fSelLeft = fSelRight = item;
	fCount++;
}


void
QVGradient::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	int32 count = 0;
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext)
		count++;
	archive->AddInt32(kNumItemKey, count);
	// Each key gets one entry per segment on each pass, so entry i under every key belongs to
	// segment i, which is how the archive constructor reads them back.
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext) {
		double numbers[11];
		ItemToNumbers(s, numbers);
		for (int k = 0; k < 11; k++)
			archive->AddDouble(kDoubleKeys[k], numbers[k]);
		archive->AddInt32(kTypeKey, s->fType);
		archive->AddInt32(kColorKey, s->fColorType);
	}
}


void
QVGradient::Copy(QVGradient* other)
{
	// Copying a gradient onto itself must stop here, since Eraze() would delete the segments about
	// to be read.
	if (other == nullptr || other == this)
		return;
	Eraze();
	// New segments: the sample table is filled again on the next buffered
	// lookup, so renderers of this list show what it now holds.
	fSampled = false;
	for (QVGradientItem* s = other->fFirst; s != nullptr; s = s->fNext) {
		QVGradientItem* copy = new QVGradientItem();
		copy->Copy(s);
		_Append(copy);
		// The selection and the hint are pointers into the other list, so they are moved to the
		// matching copies. Taking them over as they are would tie this gradient to segments it
		// does not own.
		if (s == other->fSelLeft)
			fSelLeft = copy;
		if (s == other->fSelRight)
			fSelRight = copy;
		if (s == other->fHint)
			fHint = copy;
	}
}


int32
QVGradient::hint_index() const
{
	int32 index = 0;
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext, index++) {
		if (s == fHint)
			return index;
	}
	return -1;
}


// Frees the name along with the segments, so a caller that wants to keep it must set it aside
// first, as load() does. The sample flag is left alone; Copy() and load() clear it themselves.
void
QVGradient::Eraze()
{
	QVGradientItem* s = fFirst;
	while (s != nullptr) {
		QVGradientItem* next = s->fNext;
		delete s;
		s = next;
	}
	fFirst = fLast = fHint = fSelLeft = fSelRight = nullptr;
	fCount = 0;
	free(fName);
	fName = nullptr;
}


void
QVGradient::Trunc()
{
	QVGradientItem* last = fLast;
	if (last == nullptr)
		return;
	fLast = last->fPrev;
	if (fLast != nullptr)
		fLast->fNext = nullptr;
	else
		fFirst = nullptr;
	// Any hint or selection pointer to the segment has to go before the delete, because
	// get_item_at() starts its walk at the hint.
	_Forget(last);
	delete last;
	fCount--;
}


void
QVGradient::CutHead()
{
	QVGradientItem* first = fFirst;
	if (first == nullptr)
		return;
	fFirst = first->fNext;
	if (fFirst != nullptr)
		fFirst->fPrev = nullptr;
	else
		fLast = nullptr;
	_Forget(first);
	delete first;
	fCount--;
}


void
QVGradient::SetName(const char* name)
{
	free(fName);
	fName = name != nullptr ? strdup(name) : nullptr;
}


QVGradientItem*
QVGradient::get_item_at(double pos)
{
	QVGradientItem* s = fHint != nullptr ? fHint : fFirst;
	// A well-formed list is walked in one direction only; a turn means the
	// position falls in a gap or an overlap of a malformed list (read from a
	// file or an archive), where walking on would never end.
	int direction = 0;
	while (s != nullptr) {
		if (pos < s->fLeft) {
			if (direction > 0)
				break;
			direction = -1;
			s = s->fPrev;
		} else if (pos <= s->fRight) {
			fHint = s;
			return s;
		} else {
			if (direction < 0)
				break;
			direction = 1;
			s = s->fNext;
		}
	}
	dump_gradient(stderr);
	return nullptr;
}


double
QVGradient::linear_coef(double m, double t)
{
	// A side narrower than 0.01 yields its end value directly, which avoids dividing by a width
	// near zero.
	if (t <= m)
		return m < 0.01 ? 0.0 : 0.5 * t / m;
	return 1.0 - m < 0.01 ? 1.0 : 0.5 + 0.5 * (t - m) / (1.0 - m);
}


double
QVGradient::calc_curved_factor(double m, double t)
{
	// The exponent is log(0.5) / log(m): a middle at either end would make
	// it 0 or divide by log(1) = 0, so the middle is kept within 0.01..0.99.
	if (m < 0.01)
		m = 0.01;
	else if (m > 0.99)
		m = 0.99;
	// This exponent makes the factor exactly 0.5 at t = m. With m = 0.25 the exponent is 0.5, so t
	// = 0.25 gives 0.5 and t = 0.64 gives 0.8.
	return pow(t, log(0.5) / log(m));
}


double
QVGradient::calc_sine_factor(double m, double t)
{
	double l = linear_coef(m, t);
	// Half a sine wave from -90 to 90 degrees, scaled to 0..1: slow at both ends and steep in
	// between. A linear factor of 0.25 becomes about 0.146, and 0.5 stays 0.5.
	return (sin(M_PI * l - M_PI / 2.0) + 1.0) * 0.5;
}


double
QVGradient::calc_circle_increasing_factor(double m, double t)
{
	// Taking 1 away gives -1..0, so the quarter circle climbs quickly and then levels off: a
	// linear factor of 0.5 becomes about 0.866.
	double l = linear_coef(m, t) - 1.0;
	return sqrt(1.0 - l * l);
}


double
QVGradient::calc_circle_decreasing_factor(double m, double t)
{
	// The opposite curve starts flat and ends steep: a linear factor of 0.5 becomes about 0.134.
	double l = linear_coef(m, t);
	return 1.0 - sqrt(1.0 - l * l);
}


// Works in place: the three variables come back as hue, saturation and value, with the hue as a
// fraction of a full turn. Pure blue gives 4 / 6, about 0.667.
void
QVGradient::calc_rgb_to_hsv(double* r, double* g, double* b)
{
	double red = *r, green = *g, blue = *b;
	double max, min;
	if (red > green) {
		max = red > blue ? red : blue;
		min = green < blue ? green : blue;
	} else {
		max = green > blue ? green : blue;
		min = red < blue ? red : blue;
	}
	double v = max;
	double s = max != 0.0 ? (max - min) / max : 0.0;
	double h = 0.0;
	// Greys have no hue and keep 0, which also avoids dividing by a zero difference.
	if (s != 0.0) {
		double d = max - min;
		if (red == max)
			h = (green - blue) / d;
		else if (green == max)
			h = 2.0 + (blue - red) / d;
		else
			h = 4.0 + (red - green) / d;
		h /= 6.0;
		// Reds that lean to blue come out negative and are wrapped. For (1, 0, 0.5) the hue is
		// -0.5 / 6, about -0.083, which becomes 0.917.
		if (h < 0.0)
			h += 1.0;
		else if (h > 1.0)
			h -= 1.0;
	}
	*r = h;
	*g = s;
	*b = v;
}


void
QVGradient::calc_hsv_to_rgb(double* h, double* s, double* v)
{
	double hue = *h, sat = *s, val = *v;
	if (sat == 0.0) {
		*h = *s = *v = val;
		return;
	}
	double big = hue * 6.0;
	// A hue of 1 is the same colour as 0 and belongs to the first sector.
	if (big == 6.0)
		big = 0.0;
	// Hues outside 0..1 only come from corrupt colours; keep the index in
	// range rather than casting an unbounded double.
	if (!(big >= 0.0 && big < 6.0))
		big = big != big ? 0.0 : fmod(fmod(big, 6.0) + 6.0, 6.0);
	// The whole part picks one of six sectors of the colour circle and the rest is the place
	// within it. Hue 0.5 at full saturation and value gives sector 3 with f = 0, so p = 0 and q =
	// 1, which is cyan (0, 1, 1).
	int i = static_cast<int>(big);
	if (i > 5)
		i = 5;
	double f = big - i;
	double p = val * (1.0 - sat);
	double q = val * (1.0 - sat * f);
	double t = val * (1.0 - sat * (1.0 - f));
	double r, g, b;
	switch (i) {
		case 0: r = val; g = t; b = p; break;
		case 1: r = q; g = val; b = p; break;
		case 2: r = p; g = val; b = t; break;
		case 3: r = p; g = q; b = val; break;
		case 4: r = t; g = p; b = val; break;
		default: r = val; g = p; b = q; break;
	}
	*h = r;
	*s = g;
	*v = b;
}


double
QVGradient::_BlendFactor(const QVGradientItem* item, double m, double t) const
{
	switch (item->fType) {
		case GRAD_LINEAR:
			return linear_coef(m, t);
		case GRAD_CURVED:
			return calc_curved_factor(m, t);
		case GRAD_SINE:
			return calc_sine_factor(m, t);
		case GRAD_CIRCLE_INCREASING:
			return calc_circle_increasing_factor(m, t);
		case GRAD_CIRCLE_DECREASING:
			return calc_circle_decreasing_factor(m, t);
	}
	// A type outside the five cases ends up here; the factor 0 then shows the colour of the
	// segment's left end.
	dump_gradient(stderr);
	return 0.0;
}


void
QVGradient::get_color_at(double pos, double* r, double* g, double* b,
	double* a)
{
	if (r == nullptr || g == nullptr || b == nullptr || a == nullptr)
		return;
	if (fFirst == nullptr) {
		*r = *g = *b = *a = 0.0;
		return;
	}
	// Positions at or beyond the ends read the colour just inside them, at 0.01 or 0.99.
	if (pos <= 0.0)
		pos = 0.01;
	else if (pos >= 1.0)
		pos = 0.99;

	// A position no segment covers (only a damaged list has one) reads as
	// transparent black, so callers never see what their outputs held.
	QVGradientItem* s = get_item_at(pos);
	if (s == nullptr) {
		*r = *g = *b = *a = 0.0;
		return;
	}

	double w = s->fRight - s->fLeft;
	double m, t;
	// A segment this narrow is treated as its own midpoint, so the divisions below never see a
	// width near zero. Otherwise both values are relative to the segment: with 0.2 to 0.6, middle
	// 0.3 and position 0.5, m is 0.25 and t is 0.75.
	if (w < 0.01) {
		m = 0.5;
		t = 0.5;
	} else {
		m = (s->fMiddle - s->fLeft) / w;
		t = (pos - s->fLeft) / w;
	}
	double f = _BlendFactor(s, m, t);

	*a = s->fA0 + (s->fA1 - s->fA0) * f;
	if (s->fColorType == GRAD_RGB) {
		*r = s->fR0 + (s->fR1 - s->fR0) * f;
		*g = s->fG0 + (s->fG1 - s->fG0) * f;
		*b = s->fB0 + (s->fB1 - s->fB0) * f;
		return;
	}

	// The conversion overwrites its arguments, so the segment's colours are copied first.
	double hL = s->fR0, sL = s->fG0, vL = s->fB0;
	double hR = s->fR1, sR = s->fG1, vR = s->fB1;
	calc_rgb_to_hsv(&hL, &sL, &vL);
	calc_rgb_to_hsv(&hR, &sR, &vR);
	double sat = sL + (sR - sL) * f;
	double val = vL + (vR - vL) * f;
	double hue;
	// The hue rises here and wraps past 1. From 0.8 to 0.2 the way is 1 - 0.6 = 0.4, so a factor
	// of 0.75 gives 1.1, which wraps to 0.1. Equal hues at both ends go once round the whole
	// circle.
	if (s->fColorType == GRAD_HSV_CCW) {
		if (hL < hR)
			hue = hL + (hR - hL) * f;
		else {
			hue = hL + (1.0 - (hL - hR)) * f;
			if (hue > 1.0)
				hue -= 1.0;
		}
	} else if (s->fColorType == GRAD_HSV_CW) {
		if (hR < hL)
			hue = hL - (hL - hR) * f;
		else {
			// The same in the falling direction: from 0.2 to 0.8 with a factor of 0.75, 0.2 - 0.3
			// = -0.1 wraps to 0.9.
			hue = hL - (1.0 - (hR - hL)) * f;
			if (hue < 0.0)
				hue += 1.0;
		}
	} else {
		dump_gradient(stderr);
		hue = hL;
	}
	calc_hsv_to_rgb(&hue, &sat, &val);
	*r = hue;
	*g = sat;
	*b = val;
}


void
QVGradient::_Sample()
{
	for (int i = 0; i < kSampleCount; i++) {
		double c[4] = { 0.0, 0.0, 0.0, 0.0 };
		// Sample i is the colour at position i / 99, so sample 0 asks for position 0, which
		// get_color_at() moves to 0.01.
		get_color_at(i / 99.0, &c[0], &c[1], &c[2], &c[3]);
		for (int k = 0; k < 4; k++)
			fSamples[k][i] = c[k];
	}
	fSampled = true;
	// The pixel tables are built from the samples, so fresh samples make pixel_table() convert
	// them again.
	fPixelsReady = false;
}


namespace {

// The low 8 bits of 255 × component cut toward zero. Components come from
// stored gradients, so NaN and huge values are kept away from the integer
// conversion.
inline uint32
WrappedChannel(double component)
{
	double v = 255.0 * component;
	if (!(v == v))
		return 0;
	if (v > 1e15)
		v = 1e15;
	else if (v < -1e15)
		v = -1e15;
	// The cast goes through a signed 64-bit integer because converting a negative double straight
	// to unsigned is undefined. A component of 1.5 gives 382, which wraps to 126; -0.01 gives -2,
	// which wraps to 254.
	return static_cast<uint32>(static_cast<int64>(v)) & 0xFF;
}


// 255 × component cut toward zero and held to 0..255.
inline uint32
SaturatedChannel(double component)
{
	// Written as a negated test so that NaN, which fails every comparison, also ends at 0.
	if (!(component > 0))
		return 0;
	if (component >= 1)
		return 255;
	return static_cast<uint32>(component * 255);
}

}	// namespace


// Builds the wrapped and the saturated table together and returns one of them. The pointer leads
// into this object, so it lasts no longer than the gradient, and a later rebuild changes what it
// shows.
const uint32*
QVGradient::pixel_table(bool saturate)
{
	if (!fSampled)
		_Sample();
	if (!fPixelsReady) {
		for (int32 i = 0; i < kPixelCount; i++) {
			double r, g, b, a;
			get_buffered_color_at(static_cast<double>(i) / (kPixelCount - 1),
				&r, &g, &b, &a);
			fPixels[0][i] = WrappedChannel(a) << 24 | WrappedChannel(r) << 16
				| WrappedChannel(g) << 8 | WrappedChannel(b);
			fPixels[1][i] = SaturatedChannel(a) << 24
				| SaturatedChannel(r) << 16 | SaturatedChannel(g) << 8
				| SaturatedChannel(b);
		}
		fPixelsReady = true;
		// The counter is shared by all gradients, so two table builds never carry the same
		// generation, even in different objects.
		static std::atomic<uint64> sGenerations(0);
		fPixelsGeneration = ++sGenerations;
	}
	return fPixels[saturate ? 1 : 0];
}


// Reads one record from the file's current position: the magic, the name length and name, the
// segment count, then the entries. The existing segments stay until all entries have been read.
void
QVGradient::load(BFile* file)
{
	if (file == nullptr || !file->IsReadable())
		return;

	char magic[4];
	if (!ReadFully(file, magic, sizeof(magic))
		|| memcmp(magic, kRecordMagic, sizeof(magic)) != 0)
		return;

	// Sizes in the record are checked against what the file still holds, so
	// that a corrupt length or count cannot make us allocate without bound.
	off_t size = 0;
	if (file->GetSize(&size) != B_OK)
		return;
	off_t remaining = size - file->Position();

	uint8 word[4];
	if (!ReadFully(file, word, 4))
		return;
	int32 nameLength = GetInt32(word);
	remaining -= 4;
	if (nameLength < 0 || nameLength > remaining)
		return;
	std::string name(static_cast<size_t>(nameLength), '\0');
	if (!ReadFully(file, &name[0], name.size()))
		return;
	remaining -= nameLength;

	if (!ReadFully(file, word, 4))
		return;
	int32 count = GetInt32(word);
	remaining -= 4;
	// The name is taken before the count is tested, so a record without segments can rename the
	// gradient and leave its list as it is.
	if (nameLength != 0)
		SetName(name.c_str());
	if (count < 1)
		return;
	// Dividing the bytes left, rather than multiplying the count, keeps a huge count from
	// overflowing the test.
	if (count > remaining / kEntrySize)
		return;

	std::vector<uint8> entries(static_cast<size_t>(count) * kEntrySize);
	if (!ReadFully(file, entries.data(), entries.size()))
		return;

	// The new chain is built apart from the gradient's own list and put in place only when
	// complete.
	QVGradientItem* first = nullptr;
	QVGradientItem* last = nullptr;
	for (int32 i = 0; i < count; i++) {
		const uint8* entry = entries.data() + static_cast<size_t>(i) * kEntrySize;
		double numbers[11];
		for (int k = 0; k < 11; k++)
			numbers[k] = GetDouble(entry + 8 * k);
		QVGradientItem* item = new QVGradientItem();
		NumbersToItem(numbers, item);
		item->SetType(static_cast<grad_type>(GetInt32(entry + 88)));
		item->SetColorType(static_cast<grad_color>(GetInt32(entry + 92)));
		_Link(first, last, item);
	}

	// The new segments replace the whole list.
	char* keptName = fName;
	// Eraze() frees fName, so the pointer is hidden from it and put back afterwards.
	fName = nullptr;
	Eraze();
	fName = keptName;
	fFirst = first;
	fLast = last;
	fCount = count;
	fSampled = false;
}


// Writes the layout that load() reads, gathered in memory and sent with one Write(). Three
// segments without a name take 4 + 4 + 4 + 3 × 96 = 300 bytes.
void
QVGradient::save(BFile* file)
{
	if (file == nullptr || !file->IsWritable())
		return;

	std::vector<uint8> out(kRecordMagic, kRecordMagic + 4);
	int32 nameLength = fName != nullptr ? static_cast<int32>(strlen(fName)) : 0;
	PutInt32(out, nameLength);
	out.insert(out.end(), fName, fName + nameLength);
	int32 count = 0;
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext)
		count++;
	PutInt32(out, count);
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext) {
		double numbers[11];
		ItemToNumbers(s, numbers);
		for (double n : numbers)
			PutDouble(out, n);
		PutInt32(out, s->fType);
		PutInt32(out, s->fColorType);
	}
	file->Write(out.data(), out.size());
}


void
QVGradient::PrintToStream() const
{
	printf("[%d]QVGradient: nb_item [%d]\n",
		static_cast<int>(reinterpret_cast<intptr_t>(this)),
		static_cast<int>(fCount));
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext)
		s->PrintToStream();
}


void
QVGradient::dump_gradient(FILE* stream) const
{
	if (stream == nullptr)
		return;
	// One line for each segment, with the hint marked by '>', then its bounds, both colours, types
	// and links.
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext) {
		fprintf(stream,
			"%c%p | %f %f %f | %f %f %f %f | %f %f %f %f | %d %d | %p %p\n",
			s == fHint ? '>' : ' ', static_cast<void*>(s), s->fLeft,
			s->fMiddle, s->fRight, s->fR0, s->fG0, s->fB0, s->fA0, s->fR1,
			s->fG1, s->fB1, s->fA1, static_cast<int>(s->fType),
			static_cast<int>(s->fColorType), static_cast<void*>(s->fPrev),
			static_cast<void*>(s->fNext));
	}
}


// The list owns the segment from here on, and Eraze() deletes it.
void
QVGradient::_Append(QVGradientItem* item)
{
	_Link(fFirst, fLast, item);
	fCount++;
}


// Changes only the ends it is given and does no counting, so load() can also use it for a chain
// that is not yet the gradient's list.
void
QVGradient::_Link(QVGradientItem*& first, QVGradientItem*& last,
	QVGradientItem* item)
{
	item->fPrev = last;
	item->fNext = nullptr;
	if (last != nullptr)
		last->fNext = item;
	else
		first = item;
	last = item;
}


// Only drops pointers to the segment; unlinking and deleting it is left to the caller.
void
QVGradient::_Forget(QVGradientItem* item)
{
	if (fHint == item)
		fHint = nullptr;
	if (fSelLeft == item)
		fSelLeft = nullptr;
	if (fSelRight == item)
		fSelRight = nullptr;
}


// Rebuilds the count and the last pointer by following fNext from fFirst. The fPrev links are not
// repaired, so they must already be right.
void
QVGradient::_Recount()
{
	fCount = 0;
	fLast = nullptr;
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext) {
		fCount++;
		fLast = s;
	}
}
