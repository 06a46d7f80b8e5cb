// Colour quantizers: reduce a 32-bit picture to at most 256 colours. Each
// kind builds or takes a colour map and maps colours to its entries; the base
// class maps whole pictures, with or without Floyd-Steinberg error diffusion.
// A fixed palette is SetCmap then Quantize; an adaptive one is Submit (once
// per picture or frame), Reduce, then Quantize. One thread uses a quantizer
// at a time.
#ifndef QV_QUANTIZER_H
#define QV_QUANTIZER_H

#include "Pixmap.h"
#include "SupportDefs.h"

#define _QUANTIZER_MAX_COLORS 256

class Quantizer {
public:
	struct Cmap {
		struct Color {
			uint8 r;
			uint8 g;
			uint8 b;
		};

		// The built-in maps: 0 "Web-safe", 1 "Windows", 2 "MacOS", 3 "BeOS".
		static int NumCmaps();
		static const char* GetCmapName(int index);
		static const Cmap& GetCmap(int index);

		// The transparent index becomes the entry nearest to `color` (the
		// lowest index on ties); a map without entries is left as it is.
		void SetTransparent(Color color);

		int32 count;
		int32 transparent;
		Color entries[_QUANTIZER_MAX_COLORS];

		static const Cmap _cmaps[4];
		static const char* const _cmap_names[4];
	};

	enum DitherMethod {
		kNoDither = 0,
		kFloydSteinberg = 1
	};

	// `colors` must lie in 2..256. The three sizes are the picture's width,
	// height and frame count; only the octree reads them.
	Quantizer(int colors, int a, int b, int c);
	virtual ~Quantizer();

	virtual void SetCmap(const Cmap& cmap);
	virtual void Submit(const Pixmap<uint32>& picture, bool transparent);
	virtual void Reduce();
	virtual int QuantizePixel(int r, int g, int b) = 0;

	const Cmap& GetCmap() const { return fCmap; }
	const uint32* GetFrequencies() const { return fFrequencies; }

	// One index per source pixel into `dst` (same width and height).
	void Quantize(const Pixmap<uint32>& src, const Pixmap<uint8>& dst,
		DitherMethod method);
	// Replaces every pixel's colour by its palette colour, keeping its alpha.
	void Quantize(const Pixmap<uint32>& picture, DitherMethod method);

	// Squared distances (dr² + dg² + db²), inline: the quantizers call
	// them once a pixel or more.
	static int RGBDistance(const Cmap::Color& a, const Cmap::Color& b)
	{
		return RGBDistance(a.r, a.g, a.b, b.r, b.g, b.b);
	}
	static int RGBDistance(int r, int g, int b, const Cmap::Color& c)
	{
		return RGBDistance(r, g, b, c.r, c.g, c.b);
	}
	static int RGBDistance(int r1, int g1, int b1, int r2, int g2, int b2)
	{
		const int dr = r1 - r2;
		const int dg = g1 - g2;
		const int db = b1 - b2;
		return dr * dr + dg * dg + db * db;
	}

protected:
	// Prints the map four entries to a line on the standard error stream.
	void _DumpCmap() const;

	int32 fNumColors;
	int32 fSizeA;
	int32 fSizeB;
	int32 fSizeC;
	Cmap fCmap;
	uint32 fFrequencies[_QUANTIZER_MAX_COLORS];
};

// Describes one kind of quantizer for the export's list of kinds.
class QuantizerInfo {
public:
	enum {
		kAdaptive = 1,
		kFixed = 2
	};

	QuantizerInfo(const char* name, uint32 flags);
	virtual ~QuantizerInfo();

	virtual Quantizer* CreateQuantizer(int colors, int a, int b, int c) const
		= 0;

	const char* Name() const { return fName; }
	uint32 Flags() const { return fFlags; }
	int32 Id() const { return fId; }
	bool DoesFixed() const { return (fFlags & kFixed) != 0; }
	bool DoesAdaptative() const { return (fFlags & kAdaptive) != 0; }

private:
	const char* fName;
	uint32 fFlags;
	int32 fId;

	// Ids are handed out in construction order, from 0.
	static int32 _next_id;
};

// Stops the program with the failed condition, its source and function,
// like the C library's assertion, whatever the build.
[[noreturn]] void quantizer_assert_fail(const char* condition,
	const char* file, int line, const char* function);

#endif
