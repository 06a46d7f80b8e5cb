// A 2D transform built from translation, shearing, scaling about a centre
// and rotation about a centre, its parameters relative to a bounding box.
#ifndef QV_TRANSFORM_H
#define QV_TRANSFORM_H

#include "QVPoint.h"
#include "QVRect.h"

class QVMessage;

// Matrices are nine doubles in row-major order: row r, column c at [3r + c].
// Points are mapped through normalised coordinates, in which the bounding box
// is the unit square; only the first two rows of a matrix take part in a
// mapping (no division by the third).
class QVTransform {
public:
	QVTransform();
	// The message is not read: a transform keeps no archived state.
	explicit QVTransform(QVMessage* archive);

	void Archive(QVMessage* archive) const;

	void SetBoundingBox(QVRect<double> box);
	QVRect<double> BoundingBox() const { return fBoundingBox; }

	void SetTranslation(QVPoint<double> translation);
	QVPoint<double> Translation() const { return fTranslation; }

	void SetShearing(QVPoint<double> shearing);
	QVPoint<double> Shearing() const { return fShearing; }

	void SetScaling(QVPoint<double> factor, QVPoint<double> center);
	QVPoint<double> ScalingFactor() const { return fScalingFactor; }
	QVPoint<double> ScalingCenter() const { return fScalingCenter; }

	void SetRotation(double angle, QVPoint<double> center);
	double RotationAngle() const { return fRotationAngle; }
	QVPoint<double> RotationCenter() const { return fRotationCenter; }

	// The four corners are kept for callers; they take no part in mapping.
	void SetTransform(QVPoint<double> leftTop, QVPoint<double> rightTop,
		QVPoint<double> rightBottom, QVPoint<double> leftBottom);
	QVPoint<double> TransformLeftTop() const { return fCorners[0]; }
	QVPoint<double> TransformRightTop() const { return fCorners[1]; }
	QVPoint<double> TransformRightBottom() const { return fCorners[2]; }
	QVPoint<double> TransformLeftBottom() const { return fCorners[3]; }

	// Back to no translation or shearing, unit scaling and no rotation
	// (both about the box's middle), and the unit square as corners.
	void Clear();
	// Applies the stored parameters again, after the box changed.
	void Reset();

	// Maps a point of the original geometry to the display, and back:
	// Dsp2Org undoes Org2Dsp whenever the transform is invertible.
	QVPoint<double> Org2Dsp(QVPoint<double> p) const;
	QVPoint<double> Dsp2Org(QVPoint<double> p) const;
	QVPoint<double> Org2Nrm(QVPoint<double> p) const;
	QVPoint<double> Nrm2Org(QVPoint<double> p) const;

	const double* TranslationMatrix() const { return fTranslationMatrix; }
	const double* TranslationMatrixInverse() const
		{ return fTranslationInverse; }
	const double* ShearingMatrix() const { return fShearingMatrix; }
	const double* ShearingMatrixInverse() const { return fShearingInverse; }
	const double* ScalingMatrix() const { return fScalingMatrix; }
	const double* ScalingMatrixInverse() const { return fScalingInverse; }
	const double* RotationMatrix() const { return fRotationMatrix; }
	const double* RotationMatrixInverse() const { return fRotationInverse; }

	// Rebuilds the forward and reverse matrices from the parts.
	void RecalcMatrix();

private:
	QVPoint<double> Map(const double* matrix, QVPoint<double> p) const;

	QVRect<double> fBoundingBox;
	QVPoint<double> fOrigin;
	QVPoint<double> fSize;
	double fForward[9];
	double fReverse[9];
	double fRotationMatrix[9];
	double fRotationInverse[9];
	double fRotationAngle;
	QVPoint<double> fRotationCenter;
	double fScalingMatrix[9];
	double fScalingInverse[9];
	QVPoint<double> fScalingFactor;
	QVPoint<double> fScalingCenter;
	double fShearingMatrix[9];
	double fShearingInverse[9];
	QVPoint<double> fShearing;
	double fTranslationMatrix[9];
	double fTranslationInverse[9];
	QVPoint<double> fTranslation;
	QVPoint<double> fCorners[4];
};

#endif
