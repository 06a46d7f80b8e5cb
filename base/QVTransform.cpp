// The 2D transform: each part is kept as a matrix and its inverse, and the
// forward and reverse matrices are their products in a fixed order.
#include "QVTransform.h"

#include <cmath>
#include <cstring>

namespace {

void
set_identity(double* m)
{
	std::memset(m, 0, 9 * sizeof(double));
	m[0] = m[4] = m[8] = 1.0;
}

// out = a x b for row-major 3x3 matrices; out may not alias a or b.
void
multiply(const double* a, const double* b, double* out)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			double sum = 0.0;
			for (int k = 0; k < 3; k++)
				sum += a[3 * r + k] * b[3 * k + c];
			out[3 * r + c] = sum;
		}
	}
}

void
rotation(double angle, QVPoint<double> c, double* m)
{
	const double cosA = std::cos(angle);
	const double sinA = std::sin(angle);
	std::memset(m, 0, 9 * sizeof(double));
	m[0] = cosA;
	m[1] = sinA;
	m[3] = -sinA;
	m[4] = cosA;
	m[6] = (1.0 - cosA) * c.x + sinA * c.y;
	m[7] = (1.0 - cosA) * c.y - sinA * c.x;
	m[8] = 1.0;
}

}  // namespace

QVTransform::QVTransform()
	:
	fBoundingBox(-128, -128, 127, 127),
	fRotationAngle(0.0)
{
	double* matrices[] = {fForward, fReverse, fRotationMatrix,
		fRotationInverse, fScalingMatrix, fScalingInverse, fShearingMatrix,
		fShearingInverse, fTranslationMatrix, fTranslationInverse};
	for (double* m : matrices)
		std::memset(m, 0, 9 * sizeof(double));
	Clear();
}

QVTransform::QVTransform(QVMessage*)
	:
	QVTransform()
{
}

void
QVTransform::Archive(QVMessage*) const
{
}

void
QVTransform::SetBoundingBox(QVRect<double> box)
{
	fBoundingBox = box;
	fOrigin = QVPoint<double>(box.left, box.top);
	fSize = QVPoint<double>(box.right - box.left, box.bottom - box.top);
	Reset();
}

void
QVTransform::SetTranslation(QVPoint<double> translation)
{
	fTranslation = translation;
	const QVPoint<double> t = Org2Nrm(translation);
	set_identity(fTranslationMatrix);
	fTranslationMatrix[2] = -t.x;
	fTranslationMatrix[5] = -t.y;
	set_identity(fTranslationInverse);
	fTranslationInverse[2] = t.x;
	fTranslationInverse[5] = t.y;
	RecalcMatrix();
}

void
QVTransform::SetShearing(QVPoint<double> shearing)
{
	fShearing = shearing;
	const QVPoint<double> s = Org2Nrm(shearing);
	set_identity(fShearingMatrix);
	fShearingMatrix[3] = s.x;
	fShearingMatrix[1] = s.y;
	set_identity(fShearingInverse);
	fShearingInverse[3] = -s.x;
	fShearingInverse[1] = -s.y;
	RecalcMatrix();
}

void
QVTransform::SetScaling(QVPoint<double> factor, QVPoint<double> center)
{
	fScalingFactor = factor;
	fScalingCenter = center;

	std::memset(fScalingMatrix, 0, sizeof(fScalingMatrix));
	fScalingMatrix[0] = factor.x;
	fScalingMatrix[4] = factor.y;
	fScalingMatrix[8] = 1.0;
	fScalingMatrix[6] = (1.0 - factor.x) * center.x;
	fScalingMatrix[7] = (1.0 - factor.y) * center.y;

	std::memset(fScalingInverse, 0, sizeof(fScalingInverse));
	fScalingInverse[0] = 1.0 / factor.x;
	fScalingInverse[4] = 1.0 / factor.y;
	fScalingInverse[8] = 1.0;
	fScalingInverse[6] = (1.0 - 1.0 / factor.x) * center.x;
	fScalingInverse[7] = (1.0 - 1.0 / factor.y) * center.y;
	RecalcMatrix();
}

void
QVTransform::SetRotation(double angle, QVPoint<double> center)
{
	fRotationAngle = angle;
	fRotationCenter = center;
	rotation(angle, center, fRotationMatrix);
	rotation(-angle, center, fRotationInverse);
	RecalcMatrix();
}

void
QVTransform::SetTransform(QVPoint<double> leftTop, QVPoint<double> rightTop,
	QVPoint<double> rightBottom, QVPoint<double> leftBottom)
{
	fCorners[0] = leftTop;
	fCorners[1] = rightTop;
	fCorners[2] = rightBottom;
	fCorners[3] = leftBottom;
	RecalcMatrix();
}

void
QVTransform::Clear()
{
	SetTranslation(QVPoint<double>(0, 0));
	SetShearing(QVPoint<double>(0, 0));
	SetScaling(QVPoint<double>(1, 1), QVPoint<double>(0.5, 0.5));
	SetRotation(0, QVPoint<double>(0.5, 0.5));
	SetTransform(QVPoint<double>(0, 0), QVPoint<double>(1, 0),
		QVPoint<double>(1, 1), QVPoint<double>(0, 1));
}

void
QVTransform::Reset()
{
	// Translation and shearing are normalised by the box, so they are built
	// again whenever the box changes.
	SetTranslation(fTranslation);
	SetShearing(fShearing);
	SetScaling(fScalingFactor, fScalingCenter);
	SetRotation(fRotationAngle, fRotationCenter);
	SetTransform(fCorners[0], fCorners[1], fCorners[2], fCorners[3]);
}

void
QVTransform::RecalcMatrix()
{
	double a[9];
	double b[9];

	multiply(fScalingMatrix, fShearingMatrix, a);
	multiply(a, fTranslationMatrix, b);
	multiply(b, fRotationMatrix, fForward);

	// The reverse matrix undoes what Org2Dsp applies: the first two rows of
	// the forward matrix as an affine map. A singular map has no inverse;
	// then the parts are multiplied in the opposite order instead.
	const double* f = fForward;
	const double det = f[0] * f[4] - f[1] * f[3];
	if (det != 0.0 && std::isfinite(det)) {
		set_identity(fReverse);
		fReverse[0] = f[4] / det;
		fReverse[1] = -f[1] / det;
		fReverse[3] = -f[3] / det;
		fReverse[4] = f[0] / det;
		fReverse[2] = -(fReverse[0] * f[2] + fReverse[1] * f[5]);
		fReverse[5] = -(fReverse[3] * f[2] + fReverse[4] * f[5]);
	} else {
		multiply(fRotationMatrix, fTranslationMatrix, a);
		multiply(a, fShearingMatrix, b);
		multiply(b, fScalingMatrix, fReverse);
	}
}

// Before a box is set, or for a box of zero width or height, an axis of size
// 0 counts as size 1: the mappings stay finite and remain each other's
// inverse instead of producing infinities.
QVPoint<double>
QVTransform::Org2Nrm(QVPoint<double> p) const
{
	const double sx = fSize.x != 0.0 ? fSize.x : 1.0;
	const double sy = fSize.y != 0.0 ? fSize.y : 1.0;
	return QVPoint<double>((p.x - fOrigin.x) / sx, (p.y - fOrigin.y) / sy);
}

QVPoint<double>
QVTransform::Nrm2Org(QVPoint<double> p) const
{
	const double sx = fSize.x != 0.0 ? fSize.x : 1.0;
	const double sy = fSize.y != 0.0 ? fSize.y : 1.0;
	return QVPoint<double>(p.x * sx + fOrigin.x, p.y * sy + fOrigin.y);
}

QVPoint<double>
QVTransform::Map(const double* m, QVPoint<double> p) const
{
	const QVPoint<double> n = Org2Nrm(p);
	return Nrm2Org(QVPoint<double>(m[0] * n.x + m[1] * n.y + m[2],
		m[3] * n.x + m[4] * n.y + m[5]));
}

QVPoint<double>
QVTransform::Org2Dsp(QVPoint<double> p) const
{
	return Map(fForward, p);
}

QVPoint<double>
QVTransform::Dsp2Org(QVPoint<double> p) const
{
	return Map(fReverse, p);
}
