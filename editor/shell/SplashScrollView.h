// The about box's credits panel: the credit lines scroll upwards over a
// black field of points turning in three dimensions, drawn off screen by a
// frame thread. Shift held at opening brings the 1024 points, Shift,
// Control, Option and Command the long credits; clicks change the shape
// and the trails, a drag with the secondary button their length.
#ifndef SPLASH_SCROLL_VIEW_H
#define SPLASH_SCROLL_VIEW_H

#include <atomic>
#include <vector>

#include "OS.h"
#include "View.h"

class BBitmap;

struct Point3D {
	Point3D() : x(0), y(0), z(0) {}
	Point3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
	void RotateX(double angle);
	void RotateY(double angle);
	void RotateZ(double angle);

	double x;
	double y;
	double z;
};

class SView : public BView {
public:
	explicit SView(BRect frame);
	~SView() override;
	void SetBitmap(BBitmap* bitmap);
	void Draw(BRect update) override;
	void MouseDown(BPoint where) override;
	static BBitmap* MakeBitmap8Bit(BBitmap* source, int step);

private:
	BBitmap* fBitmap;
	BBitmap* fBitmap8Bit;
};

class SplashScrollView : public BView {
public:
	static const int32 kPoints = 1024;

	// `modifierKeys` as held when the about box opens.
	SplashScrollView(BRect frame, uint32 modifierKeys);
	~SplashScrollView() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void MouseDown(BPoint where) override;

	// Fills the points for the current shape from the random source.
	void CreatePoints();
	void RotatePoints(double ax, double ay, double az);
	void DrawPoints();

	int32 PointCount() const { return fPointCount; }
	const Point3D& PointAt(int32 index) const { return fPoints[index]; }
	int32 Shape() const { return fShape; }
	bool Trails() const { return fTrails; }
	int32 Fade() const { return fFade.load(); }
	bool LongCredits() const { return fLongCredits; }
	const std::vector<const char*>& Credits() const { return fCredits; }
	BBitmap* PointsBitmap() const { return fPointsBitmap; }
	// A click with these buttons, as MouseDown handles it.
	void Click(uint32 buttons);
	// Sets the trail factor from a drag of `dx` pixels from `start`.
	static int32 FadeForDrag(int32 start, float dx);

	// The random source of the shapes, a value from 0 to 1; tests seed it.
	static void SeedRandom(unsigned seed);

private:
	static int32 _Scroll(void* view);
	static int32 _MousePoll(void* view);
	void _LoadMainBitmap();
	bool _DrawCredits(BPoint start);
	void _StopThreads();

	Point3D fPoints[kPoints];
	int32 fPointCount;
	bool fLongCredits;
	int32 fShape;
	bool fTrails;
	std::atomic<int32> fFade;
	std::vector<const char*> fCredits;
	SView* fAreaView;
	BBitmap* fPointsBitmap;
	int32 fBitmapWidth;
	int32 fBitmapHeight;
	BBitmap* fFrameBitmap;
	BView* fFrameView;
	thread_id fScrollThread;
	thread_id fPollThread;
	std::atomic<bool> fScrollStop;
	std::atomic<bool> fPollStop;
};

#endif
