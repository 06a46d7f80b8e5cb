// A JPEG file written by libjpeg called directly: RGB rows of 8-bit
// samples, the library's default settings at the given quality. The
// benchmarks that need a JPEG of their own, or time libjpeg's writing as
// the peer, write it here.
#ifndef BENCH_JPEG_FILE_H
#define BENCH_JPEG_FILE_H

#include <jpeglib.h>

#include <cstdio>
#include <string>
#include <vector>

// Writes a `width` x `height` picture to `path`; `fillRow(y, row)` puts row
// y's samples, red, green and blue for each pixel, in `row`. False when
// the file could not be made.
template <class FillRow>
inline bool
WriteJpegFile(const std::string& path, int width, int height, int quality,
	FillRow fillRow)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	jpeg_stdio_dest(&info, file);
	info.image_width = JDIMENSION(width);
	info.image_height = JDIMENSION(height);
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, quality, TRUE);
	jpeg_start_compress(&info, TRUE);
	std::vector<JSAMPLE> row(size_t(width) * 3);
	for (int y = 0; y < height; y++) {
		fillRow(y, row.data());
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	return fclose(file) == 0;
}

#endif
