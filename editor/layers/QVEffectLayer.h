// A layer with six raster effects computed from the alpha of its own content:
// outer and inner shadow, outer and inner glow, emboss (full, outer bevel,
// inner bevel) and outline. ProcessEffect() renders them once into two cached
// bitmaps, the before-effect bitmap composed under the content and the
// after-effect bitmap composed over it; composition only merges them.
//
// Archive keys: "_pr_flags", "_gb_radius", the "_os_", "_is_", "_og_",
// "_ig_", "_em_" and "_ou_" parameters and "_is_effect_enabled".
#ifndef QV_EFFECT_LAYER_H
#define QV_EFFECT_LAYER_H

#include "QVBitmap.h"
#include "QVLayer.h"

// The effects of the process mask.
enum : uint32 {
	QV_EFFECT_OUTER_SHADOW = 2,
	QV_EFFECT_INNER_SHADOW = 4,
	QV_EFFECT_OUTER_GLOW = 8,
	QV_EFFECT_INNER_GLOW = 16,
	QV_EFFECT_EMBOSS = 32,
	QV_EFFECT_OUTLINE = 64
};

class QVEffectLayer : public QVLayer {
public:
	explicit QVEffectLayer(uint32 id);
	explicit QVEffectLayer(QVMessage* archive);
	~QVEffectLayer() override;

	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	bool SetFiltersOff(bool suspend) override;
	bool SetFiltersOn() override;
	QVRect<int32> Frame() override;
	QVRect<int32> RealFrame() override;

	void ProcessEffect();
	void ClearEffect();
	void MoveEffectBy(QVPoint<int32> delta);
	void ComposeBeforeEffect(QVBitmap* target, QVRect<int32> rect, int32 mode);
	void ComposeAfterEffect(QVBitmap* target, QVRect<int32> rect, int32 mode);
	void SetEffectEnable(bool on);
	bool IsEffectEnabled() const { return fEnabled; }
	void SetEffectProperties(QVMessage* archive);

	// Prepares the blur kernel for a radius, clamped to 0 .. 255 whole
	// pixels; a radius below 1 leaves the planes unblurred.
	void SetRadius(float radius);
	float Radius() const { return fKernelDiameter / 2; }
	void Blur8(uint8* buffer, int32 width, int32 height);
	void Blur32(uint32* buffer, int32 width, int32 height);
	void Outline(uint8* buffer, int32 width, int32 height);
	void CalcMatrix();
	void Blur8Inner(const uint8* input, uint8* output, int32 count);
	void Blur32Inner(const uint32* input, uint32* output, int32 count);
	int32 ComputeTotalRadius();
	int32 EffectRadius() const { return fTotalRadius; }
	int32 KernelLength() const { return fKernelLength; }
	const uint8* Kernel() const { return fKernel; }

	void SetProcessMask(uint32 mask);
	uint32 ProcessMask() const { return fMask; }
	void SetGaussBlurParam(float radius);
	void SetOuterShadowParam(float blur, int32 offsetX, int32 offsetY,
		int32 intensity, uint32 color);
	float OuterShadowBlur() const { return fOsRadius; }
	int32 OuterShadowOffsetX() const { return fOsOffX; }
	int32 OuterShadowOffsetY() const { return fOsOffY; }
	int32 OuterShadowIntensity() const { return fOsIntensity; }
	uint32 OuterShadowColor() const { return fOsColor; }
	void SetInnerShadowParam(float blur, int32 offsetX, int32 offsetY,
		int32 intensity, uint32 color);
	float InnerShadowBlur() const { return fIsRadius; }
	int32 InnerShadowOffsetX() const { return fIsOffX; }
	int32 InnerShadowOffsetY() const { return fIsOffY; }
	int32 InnerShadowIntensity() const { return fIsIntensity; }
	uint32 InnerShadowColor() const { return fIsColor; }
	void SetOuterGlowParam(float blur, int32 intensity, uint32 color);
	float OuterGlowBlur() const { return fOgRadius; }
	int32 OuterGlowIntensity() const { return fOgIntensity; }
	uint32 OuterGlowColor() const { return fOgColor; }
	void SetInnerGlowParam(float blur, int32 intensity, uint32 color);
	float InnerGlowBlur() const { return fIgRadius; }
	int32 InnerGlowIntensity() const { return fIgIntensity; }
	uint32 InnerGlowColor() const { return fIgColor; }
	void SetEmbossParam(float blur, int32 offsetX, int32 offsetY,
		int32 intensity, uint32 highColor, uint32 lowColor, int32 type);
	float EmbossBlur() const { return fEmRadius; }
	int32 EmbossOffsetX() const { return fEmOffX; }
	int32 EmbossOffsetY() const { return fEmOffY; }
	int32 EmbossIntensity() const { return fEmIntensity; }
	uint32 EmbossHighColor() const { return fEmHighColor; }
	uint32 EmbossLowColor() const { return fEmLowColor; }
	int32 EmbossType() const { return fEmMode; }

	// The caches, for the subclasses and the tests.
	QVBitmap* BeforeEffectBitmap() { return &fBefore; }
	QVBitmap* AfterEffectBitmap() { return &fAfter; }

private:
	void _Defaults();

	QVBitmap fBefore;
	QVBitmap fAfter;
	bool fEnabled;
	uint32 fMask;
	float fGbRadius;
	float fOsRadius;
	int32 fOsOffX;
	int32 fOsOffY;
	int32 fOsIntensity;
	uint32 fOsColor;
	float fIsRadius;
	int32 fIsOffX;
	int32 fIsOffY;
	int32 fIsIntensity;
	uint32 fIsColor;
	float fOgRadius;
	int32 fOgIntensity;
	uint32 fOgColor;
	float fIgRadius;
	int32 fIgIntensity;
	uint32 fIgColor;
	float fEmRadius;
	int32 fEmOffX;
	int32 fEmOffY;
	int32 fEmIntensity;
	uint32 fEmHighColor;
	uint32 fEmLowColor;
	int32 fEmMode;
	int32 fOuRadius;
	uint32 fOuColor;
	uint8 fKernel[512];
	float fKernelDiameter;
	int32 fKernelLength;
	int32 fTotalRadius;
};

#endif
