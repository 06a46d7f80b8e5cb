// The renderer behind the small gradient pictures of the editor's gradient
// catalog, gradient editor and fill inspector: it draws from a fresh copy of
// the segment list each time (so edits always show), puts transparency over a
// black-and-white checkerboard, and offers a colour bar of the whole ramp
// (GetBuffer) and a picture of the gradient's shape (GetBufferPreview).
#ifndef QV_GRADIENT_BUFFER_PREVIEW_H
#define QV_GRADIENT_BUFFER_PREVIEW_H

#include <memory>
#include <vector>

#include "QVGradientBuffer.h"

class QVGradientBufferPreview : public QVGradientBuffer {
public:
	// The colour bar is `frame` big; the shape picture `preview` big, with
	// the gradient from its centre to the middle of its right edge.
	QVGradientBufferPreview(QVRect<int32> frame, QVRect<int32> preview,
		const char* name);
	~QVGradientBufferPreview() override;

	// Draws the colour bar into the buffer and returns the buffer.
	QVRaster* GetBuffer() override;
	// Draws the shape picture and returns the preview raster.
	QVRaster* GetBufferPreview();
	// A null target draws the colour bar into the buffer.
	void Draw(QVRaster* target) override;

private:
	void _DrawBar(QVRaster* raster, QVGradient* list);
	void _DrawShape(QVRaster* raster, QVGradient* list);
	// first[i] is the earliest column (row) of `count` whose share of a
	// pixel's colour equals that of column i, itself when there is none.
	void _FindRepeats(int32 count, double centre, double direction,
		std::vector<int32>& first) const;

	QVRaster* fPreview;
	// The sampled copy of the segment list the last drawing used, and the
	// list's search hint then: a list with the same segments and hint
	// samples the same, so the copy is kept instead of made again.
	std::unique_ptr<QVGradient> fCopy;
	int32 fCopyHint;
	// Working memory of the shape picture, kept between drawings: the
	// first columns and rows, the colours (alpha in the top byte) and
	// opacity of the rows computed, and per row and checkerboard band the
	// row already stored with those pixels.
	std::vector<int32> fColumnFirst;
	std::vector<int32> fRowFirst;
	mutable std::vector<double> fKeys;
	std::vector<double> fCoefs;
	std::vector<uint32> fColours;
	std::vector<uint8> fOpaque;
	std::vector<int32> fRowDrawn;
};

#endif
