// Writes the object file fixtures of the tests into a folder: a cube and a
// small grid.
#include <string>

#include "LightWaveWriter.h"

int
main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	const std::string folder = argv[1];
	return lwo_test::write_file(folder + "/cube.lwo", lwo_test::cube())
		&& lwo_test::write_file(folder + "/grid.lwo", lwo_test::grid(4, 3))
		? 0 : 1;
}
