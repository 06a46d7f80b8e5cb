// How one stroke or one fill of a drawn object is painted: a solid colour, a
// gradient, a pattern or a pencil brush, or not at all. `qv_filler` is a
// plain value that holds its own copies of everything; `qv_filler_config`
// limits the kinds an editor offers for it, and `qv_pattern` names the
// pattern picture.
#ifndef QV_FILLER_H
#define QV_FILLER_H

#include "QVBrushRenderer.h"
#include "QVColor.h"
#include "QVGradientContainer.h"
#include "SupportDefs.h"

// The fill kinds, as the fill editor's kind selector numbers them.
enum {
	QV_FILL_NONE = 0,
	QV_FILL_COLOR = 1,
	QV_FILL_GRADIENT = 2,
	QV_FILL_PATTERN = 3,
	QV_FILL_BRUSH = 4
};

class qv_filler_config {
public:
	// Every kind allowed.
	qv_filler_config();
	qv_filler_config(bool color, bool gradient, bool pattern, bool brush);
	~qv_filler_config() {}

	void Set(bool color, bool gradient, bool pattern, bool brush);

	bool color;
	bool gradient;
	bool pattern;
	bool brush;
};

class qv_pattern {
public:
	// The fixed buffers of the path and display name callers pass in.
	enum { kPathSize = 512, kNameSize = 256 };

	// No path, fully opaque, not locked.
	qv_pattern();
	~qv_pattern();

	qv_pattern(const qv_pattern&) = delete;
	qv_pattern& operator=(const qv_pattern&) = delete;

	// Replaces the path by a copy; null leaves none. A path longer than
	// kPathSize - 1 characters is cut there, so that it always fits the
	// callers' path buffers.
	void SetPathName(const char* path);
	// Copies the path (an empty string without one) into `dst`, which holds
	// kPathSize bytes; a null `dst` gets nothing.
	void GetPathName(char* dst) const;
	// The held string itself, or null; the pattern keeps it.
	const char* GetPathNamePointer() const { return fPath; }
	// The last path component cut at its first point ("wood" for
	// "/boot/home/patterns/wood.dark.tga"), at most kNameSize - 1
	// characters, into `dst`, which holds kNameSize bytes.
	void GetName(char* dst) const;
	// The display name in a new buffer of kNameSize bytes that the caller
	// frees with free(); null when it cannot be allocated.
	char* GetNamePointer() const;

	// The alpha on the scale 0 to 255, stored as 0.0 to 1.0.
	float GetPatternAlpha() const { return fAlpha * 255.0f; }
	void SetPatternAlpha(float alpha) { fAlpha = alpha / 255.0f; }
	float GetRealPatternAlpha() const { return fAlpha; }
	void SetRealPatternAlpha(float alpha) { fAlpha = alpha; }

	// Whether the pattern is anchored to a fixed place instead of following
	// the object; the drawing code places the pattern by it.
	bool GetLockedPosition() const { return fLocked; }
	void SetLockedPosition(bool locked) { fLocked = locked; }

	void PrintToStream() const;

private:
	char* fPath;
	float fAlpha;
	bool fLocked;
};

class qv_filler {
public:
	// Opaque black, every kind allowed, usable, the colour selected; a
	// default gradient with a segment list of its own, no pattern path and
	// a default brush.
	qv_filler();
	// A copy of `source` with copies of its gradient segments, pattern path
	// and brush texture; a null source gives a new fill. This is the only
	// way to copy a whole fill.
	explicit qv_filler(qv_filler* source);
	~qv_filler();

	qv_filler(const qv_filler&) = delete;
	qv_filler& operator=(const qv_filler&) = delete;

	// Opaque black, every kind allowed, usable and present, colour
	// coefficient 1 and the others 0; the gradient, pattern and brush stay
	// as they are.
	void qv_filler_init();

	void SetColor(qv_color color) { fColor = color; }
	// A null pointer changes nothing.
	void SetColor(qv_color* color);
	qv_color GetColor() const { return fColor; }
	qv_color* GetColorPointer() { return &fColor; }

	// Copies the points, shape, parameters and segments into the fill's own
	// gradient; the caller keeps its object. Null changes nothing.
	void SetGradient(QVGradientContainer* gradient);
	QVGradientContainer* GetGradientPointer() { return &fGradient; }
	// A new gradient with its own segment list, equal to the fill's; the
	// caller deletes both.
	QVGradientContainer* GetGradientCopyPointer();

	// Copies the path, alpha and locked flag. Null changes nothing.
	void SetPattern(qv_pattern* pattern);
	qv_pattern* GetPatternPointer() { return &fPattern; }

	// Assigns the brush (its texture included). Null changes nothing.
	void SetBrush(QVPencilBrushRenderer* brush);
	QVPencilBrushRenderer* GetBrushPointer() { return &fBrush; }

	// The kind in use: each coefficient exactly 1.0 selects its kind, tried
	// in the order colour, gradient, pattern, brush, the last match winning;
	// QV_FILL_NONE when none is 1.0. `usable` is not looked at.
	int32 SelectedKind() const;

	void PrintToStream() const;

	// Fields in the fill's own order: each kind followed by its
	// coefficient. The kind in use has the coefficient 1.0, the others 0.0;
	// the coefficients and `usable` are set directly by whoever chooses the
	// kind.
	qv_filler_config config;

private:
	qv_color fColor;

public:
	float color_coef;

private:
	QVGradientContainer fGradient;

public:
	float gradient_coef;

private:
	qv_pattern fPattern;

public:
	float pattern_coef;

private:
	QVPencilBrushRenderer fBrush;

public:
	float brush_coef;
	// False: the stroke or fill is not painted at all.
	bool usable;
	// With `usable` false: the shape has no paint of this kind at all (an
	// open path's fill, a text's outline never given one), rather than one
	// switched off that keeps its settings. Whoever chooses a kind clears
	// it; read back, such a paint stays one of no kind.
	bool absent;
};

#endif
