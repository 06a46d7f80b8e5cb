// 24-bit to 8-bit conversions with their own palettes: an exact palette for
// pictures of few colours, and a reduction by dropping low bits with a fixed
// 3-3-2 palette and error diffusion as the last resort.
#ifndef QV_COLOR_REDUCE_H
#define QV_COLOR_REDUCE_H

// Pixels are three bytes (r, g, b). When the picture has at most `maxcol`
// colours (above 256 taken as 256), writes one index per pixel into `out`,
// the palette into the maps (in increasing colour value) and answers 1;
// otherwise 0.
int quick_check(unsigned char* pixels, int w, int h, unsigned char* out,
	unsigned char* rmap, unsigned char* gmap, unsigned char* bmap, int maxcol);

// Pixels are 32-bit words (alpha in the top byte); they are left as they
// are. Keeps 8 down to 2 bits a channel until at most 256 colours remain,
// else uses the 3-3-2 palette with error diffusion. `transparent` receives
// the index of transparent black, or -1. Answers 0.
int Conv24to8(unsigned char* pixels, int w, int h, unsigned char* out,
	unsigned char* rmap, unsigned char* gmap, unsigned char* bmap, int unused,
	int* transparent);

#endif
