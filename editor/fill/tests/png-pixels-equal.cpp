// Compares two PNG pictures by their decoded pixels, not their bytes: the
// same picture may be written with another compression or filter. Exits 0
// when both decode to the same size and the same RGBA values, 1 when they
// differ (saying where first), 2 when one cannot be read.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgba;
};

bool Read(const char* path, Picture* picture) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    fprintf(stderr, "%s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  picture->width = image.width;
  picture->height = image.height;
  picture->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
    fprintf(stderr, "%s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: png-pixels-equal FIRST SECOND\n");
    return 2;
  }
  Picture first, second;
  if (!Read(argv[1], &first) || !Read(argv[2], &second)) return 2;
  if (first.width != second.width || first.height != second.height) {
    fprintf(stderr, "sizes differ: %ux%u and %ux%u\n", first.width, first.height, second.width,
            second.height);
    return 1;
  }
  for (size_t i = 0; i < first.rgba.size(); i++) {
    if (first.rgba[i] == second.rgba[i]) continue;
    const size_t pixel = i / 4;
    fprintf(stderr, "pixel %zu, %zu differs\n", pixel % first.width, pixel / first.width);
    return 1;
  }
  return 0;
}
