// The selection mask's feathering blur.
#include "SelectionFeatherer.h"

#include <cmath>
#include <cstring>
#include <new>


// Softens a mask by averaging each pixel with its neighbours along the rows, then along the
// columns. SetRadius has to come first: it sizes the kernel and has CalcMatrix fill it, and until
// then fLength is 0 and Blur32 returns without touching the pixels.
SelectionFeatherer::SelectionFeatherer()
	:
	fDiameter(0),
	fLength(0)
{
	memset(fKernel, 0, sizeof(fKernel));
}


void
SelectionFeatherer::SetRadius(float radius)
{
	float whole = std::floor(radius);
	float diameter = whole <= 255 ? 2 * whole : 510;
	if (diameter == fDiameter)
		return;
	fDiameter = diameter;
	// Odd, so that one weight sits on the pixel itself: radius 2.7 gives diameter 4 and 5 weights.
	fLength = int32(std::floor(diameter)) + 1;
	CalcMatrix();
}


void
SelectionFeatherer::CalcMatrix()
{
	float half = 0.5f * fDiameter;
	for (int32 i = 0; i < fLength; i++) {
		float c = float(std::cos((i - half) / half * (M_PI / 2)));
		// Radius 2 gives the weights 0, 180, 255, 180, 0.
		fKernel[i] = c > 0 ? uint8(c * 255) : 0;
	}
}


void
SelectionFeatherer::Blur32(uint32* pixels, int32 width, int32 height)
{
	if (pixels == nullptr || width <= 0 || height <= 0 || fLength == 0)
		return;
	uint32* temporary = new (std::nothrow) uint32[size_t(width) * height];
	if (temporary == nullptr)
		return;
	// Row y lands in column y of temporary, so the second pass reads each column as one contiguous
	// run and turns the image back.
	for (int32 y = 0; y < height; y++)
		Blur32Inner(temporary, pixels + size_t(y) * width, fKernel, y, width,
			height, fLength);
	for (int32 x = 0; x < width; x++)
		Blur32Inner(pixels, temporary + size_t(x) * height, fKernel, x, height,
			width, fLength);
	delete[] temporary;
}


void
SelectionFeatherer::Blur32Inner(uint32* out, const uint32* in,
	const uint8* kernel, int32 index, int32 count, int32 stride, int32 length)
{
	const int32 half = length >> 1;
	for (int32 i = 0; i < count; i++) {
		int32 o = half - i;
		// Weights beyond the line's ends are skipped and stay out of sum, so borders do not
		// darken.
		int32 first = o > 0 ? o : 0;
		int32 end = count + o < length ? count + o : length;
		uint32 sum = 0;
		uint32 weights = 0;
		uint32 red = 0;
		uint32 green = 0;
		uint32 blue = 0;
		for (int32 k = first; k < end; k++) {
			uint32 weight = kernel[k];
			// Transparent pixels count in sum and so thin the alpha, but they add no colour.
			sum += weight;
			uint32 pixel = in[k - o];
			uint32 alpha = pixel >> 24;
			if (alpha == 0)
				continue;
			uint32 w = alpha * weight;
			weights += w;
			// The shift keeps the sums within 32 bits for long kernels; the factor 16 and q, a
			// sixteenth of the weights, undo it.
			red += (((pixel >> 16) & 255) * w) >> 8;
			green += (((pixel >> 8) & 255) * w) >> 8;
			blue += ((pixel & 255) * w) >> 8;
		}
		uint32 q = weights >> 4;
		uint32 result = 0;
		if (q != 0 && sum != 0) {
			// Each part is clamped, so that the faint edges of a weak
			// weight sum cannot spill into the neighbouring part.
			uint32 a = weights / sum;
			uint32 r = red * 16 / q;
			uint32 g = green * 16 / q;
			uint32 b = blue * 16 / q;
			result = (a > 255 ? 255 : a) << 24 | (r > 255 ? 255 : r) << 16
				| (g > 255 ? 255 : g) << 8 | (b > 255 ? 255 : b);
		}
		out[index + size_t(i) * stride] = result;
	}
}
