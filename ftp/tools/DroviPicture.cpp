// drovi-picture FILE: writes the program's splash picture (the disc with
// its ring) as a binary PPM file, from which the build draws Drovi's
// desktop icons.
#include <cstdio>

#include "SplashScreen.h"

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: drovi-picture FILE\n");
		return 2;
	}
	std::FILE* out = std::fopen(argv[1], "wb");
	if (out == nullptr) {
		std::perror(argv[1]);
		return 1;
	}
	// The picture's pixels are blue, green, red and an unused byte.
	const uint8* pixels = DroviPic();
	std::fprintf(out, "P6\n256 256\n255\n");
	for (int32 i = 0; i < 256 * 256; i++) {
		const uint8 rgb[3] = {pixels[i * 4 + 2], pixels[i * 4 + 1], pixels[i * 4]};
		std::fwrite(rgb, 1, 3, out);
	}
	bool written = std::ferror(out) == 0;
	if (std::fclose(out) != 0 || !written) {
		std::fprintf(stderr, "drovi-picture: %s could not be written\n", argv[1]);
		return 1;
	}
	return 0;
}
