// A gradient file dropped on the gradient catalog or the gradient
// inspector: read from the file (up to the drop limit), unflattened with its
// length and refused unless it holds a sound gradient.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PathMapping.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVGradientFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	fuzz_use_private_root();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Past the drop limit the reader stops anyway.
	if (size > 2 * qv_gradient_files::kMaxDropSize)
		return 0;
	static const char* kPath = "/boot/home/gradient-drop";
	if (!fuzz_write_file(kPath, data, size))
		return 0;
	const std::string real = PathMapping::ToReal(std::string(kPath));
	QVGradientContainer* gradient
		= qv_gradient_files::GradientFromFile(real.c_str());
	if (gradient != nullptr) {
		// A gradient that was taken is used as the catalog would: sampled.
		double r, g, b, a;
		gradient->GetGradient()->get_color_at(0.5, &r, &g, &b, &a);
		delete gradient->GetGradient();
		delete gradient;
	}
	return 0;
}
