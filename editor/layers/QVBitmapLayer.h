// The object that shows a raster image: one still raster, or an animation
// whose frame list holds one raster per index and whose "Animation"
// envelope says which index each document frame shows. The source rasters
// stay untransformed; the current one is rendered, scaled and turned to the
// box, into the object's own bitmap, which composition merges between the
// effect caches. A pure move shifts that bitmap by whole pixels.
//
// Archive keys, after the object's: "Class" "QVBitmapLayer", "QVBL:Frame",
// "QVBL:Height", "QVBL:Width", "QVBL:Interpolation", one
// "QVBL:RasterArchive" per raster and, for an animation, "QVBL:Anim".
// Older archives hold raw "QVBL:Raster" items and a real-valued
// "QVBL:Animation" envelope, which are read but never written.
#ifndef QV_BITMAP_LAYER_H
#define QV_BITMAP_LAYER_H

#include "QVBitmap.h"
#include "QVEnvelopInt32.h"
#include "QVObjectLayer.h"

class QVRaster;
class QVRasterList;

class QVBitmapLayer : public QVObjectLayer {
public:
	QVBitmapLayer();
	// A still image of `raster` (owned) with its top-left at `where`.
	QVBitmapLayer(int32 id, QVRaster* raster, const char* name,
		QVPoint<int32> where);
	// An animation of `frames` (owned), the first one shown at `where`.
	QVBitmapLayer(int32 id, QVRasterList* frames, const char* name,
		QVPoint<int32> where);
	// A still image of the pixels of `source` over its frame.
	QVBitmapLayer(int32 id, QVBitmap* source, const char* name);
	// Restores an archive; one whose raster cannot be read gives an object
	// without a raster, which is not valid.
	explicit QVBitmapLayer(QVMessage* archive);
	~QVBitmapLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	bool ComposesOpaque(QVRect<int32> rect) override;
	bool SkipComposition(QVBitmap* target, QVRect<int32> rect) override;
	QVRect<int32> Frame() override;
	void Hide(bool hidden) override;
	void Lock(bool locked) override;
	QVLayer* Replicate() override { return nullptr; }
	void SelfAdded() override;
	void SelfRemoved() override;
	void MessageReceived(QVMessage* message) override;
	const char* Type() override { return "Bitmap"; }
	bool IsValid() override { return fCurrent != nullptr; }
	bool SupportsRotation() override { return true; }
	bool SupportsResize() override { return true; }
	QVBitmap* Bitmap() override { return &fBitmap; }
	void AskBoundingBox(QVPoint<double>& position, QVPoint<double>& leftTop,
		QVPoint<double>& rightTop, QVPoint<double>& rightBottom,
		QVPoint<double>& leftBottom, QVPoint<double>& rotationVector,
		double& rotation) override;
	void SuggestBoundingBox(QVPoint<double>& position,
		QVPoint<double>& leftTop, QVPoint<double>& rightTop,
		QVPoint<double>& rightBottom, QVPoint<double>& leftBottom,
		QVPoint<double>& rotationVector, double& rotation, bool redraw,
		bool frameSwitch) override;

	// Adds "what" 3000, "_count_images" and "_interpolation".
	void FillWithAttributes(QVMessage* message);
	// For "what" 3000: the interpolation flag, then a new rendering.
	void ExtractAttributes(QVMessage* message);
	// The rasters (shared, not copied), in frame order.
	QVList<QVRaster*> RasterList();
	// Replaces the rasters without deleting the old ones or redrawing.
	void SetRasterList(QVList<QVRaster*>* rasters);

	bool IsAnimation() const
		{ return fFrames != nullptr && fAnimation != nullptr; }
	QVRaster* CurrentRaster() const { return fCurrent; }
	QVEnvelopInt32* AnimationEnvelop() const { return fAnimation; }
	bool Interpolation() const { return fInterpolation; }
	// How many transformed copies the object has made; a move makes none.
	int32 ResampleCount() const { return fResamples; }

	// The largest raster an older archive may describe, in pixels.
	static const int64 kMaxLegacyPixels = int64(1) << 28;

private:
	// The raster at the animation envelope's value, or null.
	QVRaster* _RasterAtEnvelope();
	QVRaster* _Scaled(QVRect<int32> frame, double rotation,
		QVPoint<double> centre);
	void _InvalidateChange();

	bool fInterpolation;
	QVRaster* fCurrent;
	QVRasterList* fFrames;
	QVBitmap fBitmap;
	QVEnvelopInt32* fAnimation;
	QVRect<int32> fPreviousFrame;
	int32 fResamples;
};

#endif
