// The fill description, its kind limits and its pattern reference.
#include "QVFiller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVGradient.h"

namespace {

// Copies at most size - 1 bytes of `src` and a terminator into `dst`.
void
CopyBounded(char* dst, const char* src, size_t size)
{
	// `size` must be at least 1, as size - 1 would wrap at 0. With size 4, "wood" becomes "woo".
	size_t length = strnlen(src, size - 1);
	memcpy(dst, src, length);
	dst[length] = '\0';
}

}	// namespace


qv_filler_config::qv_filler_config()
{
	Set(true, true, true, true);
}


qv_filler_config::qv_filler_config(bool color, bool gradient, bool pattern,
	bool brush)
{
	Set(color, gradient, pattern, brush);
}


void
qv_filler_config::Set(bool color, bool gradient, bool pattern, bool brush)
{
	this->color = color;
	this->gradient = gradient;
	this->pattern = pattern;
	this->brush = brush;
}


qv_pattern::qv_pattern()
	:
	fPath(nullptr),
	fAlpha(1.0f),
	fLocked(false)
{
}


qv_pattern::~qv_pattern()
{
	free(fPath);
}


void
qv_pattern::SetPathName(const char* path)
{
	// The held pointer may be passed back in; freeing it first would leave nothing to copy from.
	if (path == fPath)
		return;
	free(fPath);
	fPath = nullptr;
	if (path == nullptr)
		return;
	// The length is 511 at most, and the extra byte holds the terminator. When malloc fails, the
	// pattern is left without a path.
	size_t length = strnlen(path, kPathSize - 1);
	fPath = static_cast<char*>(malloc(length + 1));
	if (fPath != nullptr)
		CopyBounded(fPath, path, length + 1);
}


void
qv_pattern::GetPathName(char* dst) const
{
	if (dst == nullptr)
		return;
	CopyBounded(dst, fPath != nullptr ? fPath : "", kPathSize);
}


void
qv_pattern::GetName(char* dst) const
{
	if (dst == nullptr)
		return;
	char work[kPathSize];
	GetPathName(work);
	// Walking back, every point ends the name there, and the first slash
	// met starts it: the last component cut at its first point.
	for (int32 i = static_cast<int32>(strlen(work)) - 1; i >= 0; i--) {
		// In "/a/wood.dark.tga" the point before "tga" is cut first, then the one before "dark",
		// which leaves "wood". A name that starts with a point, as in "/a/.wood", comes out empty.
		if (work[i] == '.')
			work[i] = '\0';
		if (work[i] == '/') {
			CopyBounded(dst, work + i + 1, kNameSize);
			return;
		}
	}
	// Without a slash the whole path is the name, already cut at its first point; an empty path
	// skips the loop and gives an empty name.
	CopyBounded(dst, work, kNameSize);
}


char*
qv_pattern::GetNamePointer() const
{
	char* name = static_cast<char*>(calloc(kNameSize, 1));
	if (name != nullptr)
		GetName(name);
	return name;
}


void
qv_pattern::PrintToStream() const
{
	printf("    PatternPathName: [%s]\n    PatternAlpha: [%f]\n"
		"    LockedPosition [%d]\n", fPath != nullptr ? fPath : "",
		static_cast<double>(fAlpha), fLocked ? 1 : 0);
}


qv_filler::qv_filler()
{
	// The coefficients and the two flags have no initialisers of their own, so this call gives
	// them their first values.
	qv_filler_init();
}


qv_filler::qv_filler(qv_filler* source)
{
	qv_filler_init();
	if (source == nullptr)
		return;
	usable = source->usable;
	absent = source->absent;
	config = source->config;
	fColor = source->fColor;
	SetGradient(&source->fGradient);
	// qv_pattern cannot be assigned, since two patterns would then free the same path; SetPattern
	// duplicates the string instead.
	SetPattern(&source->fPattern);
	SetBrush(&source->fBrush);
	color_coef = source->color_coef;
	gradient_coef = source->gradient_coef;
	pattern_coef = source->pattern_coef;
	brush_coef = source->brush_coef;
}


qv_filler::~qv_filler()
{
	// The gradient geometry never frees its segment list; the fill owns it.
	delete fGradient.GetGradient();
	// The container is destroyed after this body, so it must not keep a pointer to the freed list.
	fGradient.SetGradient(nullptr);
}


void
qv_filler::qv_filler_init()
{
	fColor = qv_color(0, 0, 0, 255);
	config.Set(true, true, true, true);
	usable = true;
	absent = false;
	color_coef = 1.0f;
	gradient_coef = 0.0f;
	pattern_coef = 0.0f;
	brush_coef = 0.0f;
}


void
qv_filler::SetColor(qv_color* color)
{
	if (color != nullptr)
		fColor = *color;
}


void
qv_filler::SetGradient(QVGradientContainer* gradient)
{
	if (gradient != nullptr)
		fGradient = *gradient;
}


QVGradientContainer*
qv_filler::GetGradientCopyPointer()
{
	QVGradientContainer* copy = new QVGradientContainer();
	*copy = fGradient;
	return copy;
}


void
qv_filler::SetPattern(qv_pattern* pattern)
{
	if (pattern == nullptr || pattern == &fPattern)
		return;
	fPattern.SetPathName(pattern->GetPathNamePointer());
	// Passing the stored 0.0 to 1.0 value avoids the rounding of a trip through the 0 to 255
	// scale.
	fPattern.SetRealPatternAlpha(pattern->GetRealPatternAlpha());
	fPattern.SetLockedPosition(pattern->GetLockedPosition());
}


void
qv_filler::SetBrush(QVPencilBrushRenderer* brush)
{
	// The assignment also rebuilds the tip, while the last stamped point and the random state stay
	// those of the fill's own brush.
	if (brush != nullptr)
		fBrush = *brush;
}


int32
qv_filler::SelectedKind() const
{
	// Separate tests let a later match replace an earlier one: colour and brush both at 1.0 give
	// 4. The comparison is exact, so a lone 0.5 selects nothing and gives 0.
	int32 kind = QV_FILL_NONE;
	if (color_coef == 1.0f)
		kind = QV_FILL_COLOR;
	if (gradient_coef == 1.0f)
		kind = QV_FILL_GRADIENT;
	if (pattern_coef == 1.0f)
		kind = QV_FILL_PATTERN;
	if (brush_coef == 1.0f)
		kind = QV_FILL_BRUSH;
	return kind;
}


void
qv_filler::PrintToStream() const
{
	printf(" \n-- qv_filler --\n");
	printf("  qv_color [r=%d,g=%d,b=%d,a=%d]\n", fColor.R(), fColor.G(),
		fColor.B(), fColor.A());
	printf("  usable [%d]\n", usable ? 1 : 0);
	printf("  absent [%d]\n", absent ? 1 : 0);
	printf("  coefs : %f/%f/%f/%f\n", static_cast<double>(color_coef),
		static_cast<double>(gradient_coef), static_cast<double>(pattern_coef),
		static_cast<double>(brush_coef));
	// The gradient and the brush show up in this output only through their coefficients.
	fPattern.PrintToStream();
	printf("-- qv_filler --\n");
}
