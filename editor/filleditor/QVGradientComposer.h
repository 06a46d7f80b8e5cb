// The gradient composer: the segment list of a gradient as a thin strip,
// with a boundary knob under the strip at each segment boundary and a middle
// knob over it at each segment's middle. Knobs are dragged with the primary
// button; the secondary button opens the segment and knob menus; a double
// click on a boundary knob binds a colour picker window to its colour; the
// tertiary button drags the colour under the pointer away, and a colour
// dropped on the strip splits the segment there. The composer owns the
// gradient preview buffer it edits and hands it to its gradient preview,
// and invokes its message after every change the user makes.
#ifndef QV_GRADIENT_COMPOSER_H
#define QV_GRADIENT_COMPOSER_H

#include <condition_variable>
#include <mutex>
#include <thread>

#include "QVColor.h"
#include "QVControl.h"
#include "QVDataSubscriber.h"
#include "QVList.h"

class BPopUpMenu;
class QVColorPicker;
class QVGradient;
class QVGradientBufferPreview;
class QVGradientContainer;
class QVGradientItem;
class QVGradientPreview;
class QVRaster;

class QVGradientComposer : public QVControl {
public:
	struct Knob {
		uint8 kind;		// 1 boundary, 0 middle
		bool dual;
		QVGradientItem* left;
		QVGradientItem* right;
		bool locked;
		bool fixed;
		qv_color color1;
		qv_color color2;
		double position;
	};

	enum { kBoundary = 1, kMiddle = 0 };

	explicit QVGradientComposer(QVGradientPreview* preview);
	~QVGradientComposer() override;

	void MessageReceived(BMessage* message) override;
	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
	void MouseHold(QVPoint<int32> point, uint32 buttons) override;
	void MouseUp(QVPoint<int32> point) override;
	bool MessageDropped(BMessage* message, QVPoint<int32> point) override;

	// Edits a copy of `source`'s shape, parameters and segments (its start
	// and end points are not taken); sends nothing.
	void SetGradient(QVGradientContainer* source);
	QVGradient* GetGradient() const { return fGradient; }
	QVGradientBufferPreview* Buffer() const { return fBuffer; }

	// Strip and knobs.
	void BuildCurrentBitmap();
	void DropBitmap();
	void Update(bool flag);
	void BuildKnobFromGradient();
	int32 CountKnobs() const { return fKnobs.CountItems(); }
	Knob* KnobAt(int32 index) const { return fKnobs.ItemAt(index); }
	Knob* KnobAtPosition(QVPoint<int32> point, bool includeFixed);
	double PointToPercent(QVPoint<int32> point);
	int32 PercentToPoint(double position);
	bool CanIMove(Knob* knob, double position);
	// How often the strip was rebuilt since the composer was made.
	int32 RebuildCount() const { return fRebuilds; }

	// Segment operations at a position from 0 to 1.
	void SplitHere(double p);
	void Split(double p);
	void Flip(double p);
	void Recenter(double p);
	void SplitUniform(double p, int32 n);
	void Replicate(double p, int32 n);
	void DeleteGradient(double p);
	void ModifyBlendingType(double p, const char* name);
	void SplitHereColor(double p, double r, double g, double b, double a);

	// Knob colours.
	void ModifyColor(Knob* knob);
	void SetColorModeForKnob(Knob* knob, bool dual);
	// The picker windows and the knobs bound to them.
	void BootColor1(Knob* knob);
	void BootColor2(Knob* knob);
	void UnBootColor1();
	void UnBootColor2();
	Knob* Picker1Knob() const { return fPicker1Knob; }
	Knob* Picker2Knob() const { return fPicker2Knob; }
	QVColorPicker* Picker1() const { return fPicker1; }
	QVColorPicker* Picker2() const { return fPicker2; }

	// The colour drag of the tertiary button, as a message; null outside
	// the strip.
	BMessage* MakeColorDrag(QVPoint<int32> point);

	BPopUpMenu* GradientMenu() const { return fGradientMenu; }
	BPopUpMenu* KnobMenu() const { return fKnobMenu; }

private:
	void _EmptyKnobList();
	void _AddKnob(Knob* knob);
	void _DrawKnob(Knob* knob);
	void _DrawAllKnobs();
	void _ClearKnob(Knob* knob);
	void _ModifyMiddle(Knob* knob, double q);
	void _ModifyLimit(Knob* knob, double q);
	void _DoubleClick(Knob* knob, QVPoint<int32> point);
	void _GradientMenu(QVPoint<int32> point);
	void _KnobMenu(Knob* knob, QVPoint<int32> point);
	// Selects the segment at p for an operation; null when there is none.
	QVGradientItem* _SelectAt(double p);
	// Rebuilds strip and knobs after a segment operation and reports it.
	void _AfterOperation();
	// Runs a segment operation on the segment at p.
	void _Operate(double p, void (QVGradient::*operation)());
	void _Boot(int32 which, Knob* knob);
	void _UnBoot(int32 which);
	void _MakeBuffer();
	bool _Shown();
	void _StartThread();
	void _StopThread();
	void _KnobLoop();

	QVGradientPreview* fPreview;
	QVGradientBufferPreview* fBuffer;
	QVGradient* fGradient;
	QVRaster* fStrip;
	QVRect<int32> fTrack;
	double fTrackWidth;
	Knob* fCurrentKnob;
	QVList<Knob*> fKnobs;
	BPopUpMenu* fGradientMenu;
	BPopUpMenu* fGradientMenuSingle;
	BPopUpMenu* fKnobMenu;
	QVColorPicker* fPicker1;
	QVColorPicker* fPicker2;
	QVDataSubscriber* fSubscriber1;
	QVDataSubscriber* fSubscriber2;
	bool fStarted;
	Knob* fPicker1Knob;
	Knob* fPicker2Knob;
	bool fDirty;
	std::recursive_mutex fLock;
	double fDragOffset;
	QVPoint<int32> fLastPoint;
	int32 fRebuilds;

	std::thread fThread;
	std::mutex fThreadLock;
	std::condition_variable fThreadWake;
	bool fThreadStop;
};

#endif
