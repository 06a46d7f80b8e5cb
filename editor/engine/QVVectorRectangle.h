// The rectangle: a closed polyline of four corners, drawn by pressing at one
// corner and dragging the opposite one (a square with the constraint).
// Moving one corner or one side keeps it a rectangle.
#ifndef QV_VECTOR_RECTANGLE_H
#define QV_VECTOR_RECTANGLE_H

#include "QVVectorPolyline.h"

class QVVectorRectangle : public QVVectorPolyline {
public:
	QVVectorRectangle();
	QVVectorRectangle(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	// Four corners at p, closed, selected (state 3), in edit mode 2.
	QVVectorRectangle(QVPoint<double>* p, int32 id, QVEnvelopManager* manager);

	int segmentGranularity() override;
	void constrainSegment(int corner, int constrain) override;
	void nextPoint(QVPoint<double>* p, int constrain) override;
	bool modifyPoint(int corner, QVPoint<double>* p, int constrain) override;
	void addPoint(QVPoint<double>* p, int constrain) override;
	QVVectorEntity* endCreationWithTol(double tol) override;
	void rawTranslation(QVPoint<double>* delta) override;
	void getLastSegmentDimensions(dimensions* d) override;
	void getBounds(QVRect<double>* out) override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;

	void setArrowMode(int16 mode);

protected:
	bool _GeometryUsable() override;
};

#endif
