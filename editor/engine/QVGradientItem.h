// One segment of a gradient's colour ramp: a span of positions with a movable
// middle, a colour at each end, a blend curve and a colour model. Segments are
// linked into the list that QVGradient owns.
#ifndef QV_GRADIENT_ITEM_H
#define QV_GRADIENT_ITEM_H

#include "SupportDefs.h"

// Blend curve of a segment; stored as a 32-bit number in archives and files.
enum grad_type : int32 {
	GRAD_LINEAR = 0,
	GRAD_CURVED = 1,
	GRAD_SINE = 2,
	GRAD_CIRCLE_INCREASING = 3,
	GRAD_CIRCLE_DECREASING = 4
};

// Colour model of a segment; stored as a 32-bit number.
enum grad_color : int32 {
	GRAD_RGB = 0,
	GRAD_HSV_CCW = 1,	// hue always increasing
	GRAD_HSV_CW = 2		// hue always decreasing
};

// Display names of the blend curves and colour models, by value.
extern const char* blending_types[5];
extern const char* coloring_types[3];

class QVGradientItem {
public:
	// Left 0, middle 0.5, right 1, opaque black to opaque white, linear, RGB.
	QVGradientItem();
	// Copies every field, the neighbour links included.
	QVGradientItem(const QVGradientItem& other);
	QVGradientItem(QVGradientItem* prev, QVGradientItem* next, double left,
		double middle, double right, double r0, double g0, double b0,
		double a0, double r1, double g1, double b1, double a1, grad_type type,
		grad_color colorType);
	virtual ~QVGradientItem();

	QVGradientItem& operator=(const QVGradientItem&) = default;

	// Copies positions, colours, curve and model and clears both links.
	void Copy(QVGradientItem* other);

	// The eleven numbers, the curve and the model; links are not compared.
	bool operator==(const QVGradientItem& other) const;
	bool operator!=(const QVGradientItem& other) const;

	void SetBounds(double left, double middle, double right);
	// Each keeps left <= middle <= right against the other two values.
	void SetLeft(double value);
	void SetMiddle(double value);
	void SetRight(double value);
	void SetColor(double r0, double g0, double b0, double a0, double r1,
		double g1, double b1, double a1);
	void SetType(grad_type type) { fType = type; }
	void SetColorType(grad_color colorType) { fColorType = colorType; }

	void GetBounds(double* left, double* middle, double* right) const;
	double GetLeft() const { return fLeft; }
	double GetMiddle() const { return fMiddle; }
	double GetRight() const { return fRight; }
	void GetLC(double* r, double* g, double* b, double* a) const;
	void GetRC(double* r, double* g, double* b, double* a) const;
	void GetColor(double* r0, double* g0, double* b0, double* a0, double* r1,
		double* g1, double* b1, double* a1) const;
	grad_type GetType() const { return fType; }
	grad_color GetColorType() const { return fColorType; }
	QVGradientItem* Prev() const { return fPrev; }
	QVGradientItem* Next() const { return fNext; }

	void PrintToStream() const;

private:
	friend class QVGradient;

	double fLeft;
	double fMiddle;
	double fRight;
	double fR0, fG0, fB0, fA0;
	double fR1, fG1, fB1, fA1;
	grad_type fType;
	grad_color fColorType;
	QVGradientItem* fPrev;
	QVGradientItem* fNext;
};

#endif
