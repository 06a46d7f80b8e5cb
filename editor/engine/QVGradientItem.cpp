// One segment of a gradient's colour ramp.
#include "QVGradientItem.h"

#include <cstdint>
#include <cstdio>

// Keeps the values of one stretch of a colour ramp and hands them out. The setters for a single
// position clamp against the stored values, while SetBounds and SetColor store what they are
// given. The getters write through pointers and skip null ones, so a caller can ask for just the
// values it needs. Assignment and the copy constructor duplicate the object as it stands, whereas
// Copy yields a detached segment.
const char* blending_types[5] = {
	"Linear",
	"Curved",
	"Sinuosidal",
	"Circular (increasing)",
	"Circular (decreasing)"
};

const char* coloring_types[3] = {
	"Plain RGB",
	"HSV (counter-clockwise hue)",
	"HSV (clockwise hue)"
};


QVGradientItem::QVGradientItem()
	:
	fLeft(0.0), fMiddle(0.5), fRight(1.0),
	fR0(0.0), fG0(0.0), fB0(0.0), fA0(1.0),
	fR1(1.0), fG1(1.0), fB1(1.0), fA1(1.0),
	fType(GRAD_LINEAR),
	fColorType(GRAD_RGB),
	fPrev(nullptr),
	fNext(nullptr)
{
}


QVGradientItem::QVGradientItem(const QVGradientItem& other) = default;


QVGradientItem::QVGradientItem(QVGradientItem* prev, QVGradientItem* next,
	double left, double middle, double right, double r0, double g0, double b0,
	double a0, double r1, double g1, double b1, double a1, grad_type type,
	grad_color colorType)
	:
	fLeft(left), fMiddle(middle), fRight(right),
	fR0(r0), fG0(g0), fB0(b0), fA0(a0),
	fR1(r1), fG1(g1), fB1(b1), fA1(a1),
	fType(type),
	fColorType(colorType),
	fPrev(prev),
	fNext(next)
{
}


// Neither neighbour is unlinked or freed here, so whoever deletes a segment must read its links
// first and mend the list.
QVGradientItem::~QVGradientItem()
{
}


void
QVGradientItem::Copy(QVGradientItem* other)
{
	if (other == nullptr)
		return;
	*this = *other;
	// The assignment has just copied the other segment's links; left in place, they would point
	// into a list that does not point back here.
	fPrev = nullptr;
	fNext = nullptr;
}


bool
QVGradientItem::operator==(const QVGradientItem& other) const
{
	// Doubles are compared exactly, so positions that differ only by rounding make the segments
	// unequal.
	return fLeft == other.fLeft && fMiddle == other.fMiddle
		&& fRight == other.fRight
		&& fR0 == other.fR0 && fG0 == other.fG0 && fB0 == other.fB0
		&& fA0 == other.fA0
		&& fR1 == other.fR1 && fG1 == other.fG1 && fB1 == other.fB1
		&& fA1 == other.fA1
		&& fType == other.fType && fColorType == other.fColorType;
}


bool
QVGradientItem::operator!=(const QVGradientItem& other) const
{
	return !(*this == other);
}


void
QVGradientItem::SetBounds(double left, double middle, double right)
{
	// Unclamped, so the caller must pass the three in order. Single setters could stop short:
	// going from 0, 0.5, 1 to 2, 2.5, 3, a first SetLeft(2) would store 0.5.
	fLeft = left;
	fMiddle = middle;
	fRight = right;
}


void
QVGradientItem::SetLeft(double value)
{
	// With the middle at 0.5, a value of 0.7 is stored as 0.5.
	fLeft = value > fMiddle ? fMiddle : value;
}


void
QVGradientItem::SetMiddle(double value)
{
	if (value < fLeft)
		fMiddle = fLeft;
	else if (value > fRight)
		fMiddle = fRight;
	else
		fMiddle = value;
}


void
QVGradientItem::SetRight(double value)
{
	fRight = value < fMiddle ? fMiddle : value;
}


void
QVGradientItem::SetColor(double r0, double g0, double b0, double a0,
	double r1, double g1, double b1, double a1)
{
	fR0 = r0; fG0 = g0; fB0 = b0; fA0 = a0;
	fR1 = r1; fG1 = g1; fB1 = b1; fA1 = a1;
}


void
QVGradientItem::GetBounds(double* left, double* middle, double* right) const
{
	if (left != nullptr)
		*left = fLeft;
	if (middle != nullptr)
		*middle = fMiddle;
	if (right != nullptr)
		*right = fRight;
}


void
QVGradientItem::GetLC(double* r, double* g, double* b, double* a) const
{
	if (r != nullptr) *r = fR0;
	if (g != nullptr) *g = fG0;
	if (b != nullptr) *b = fB0;
	if (a != nullptr) *a = fA0;
}


void
QVGradientItem::GetRC(double* r, double* g, double* b, double* a) const
{
	if (r != nullptr) *r = fR1;
	if (g != nullptr) *g = fG1;
	if (b != nullptr) *b = fB1;
	if (a != nullptr) *a = fA1;
}


void
QVGradientItem::GetColor(double* r0, double* g0, double* b0, double* a0,
	double* r1, double* g1, double* b1, double* a1) const
{
	GetLC(r0, g0, b0, a0);
	GetRC(r1, g1, b1, a1);
}


void
QVGradientItem::PrintToStream() const
{
	// The address is shown as a number, as the rest of the editor's dumps do.
	printf("  [%d]QVGradientItem (%f,%f,%f)\n",
		static_cast<int>(reinterpret_cast<intptr_t>(this)), fLeft, fMiddle,
		fRight);
}
