// The ellipse inscribed in the four corners of a rounded rectangle (a circle
// with the square constraint); it has no corner radii.
#ifndef QV_VECTOR_ELLIPSE_H
#define QV_VECTOR_ELLIPSE_H

#include "QVVectorRoundRect.h"

class QVVectorEllipse : public QVVectorRoundRect {
public:
	QVVectorEllipse();
	QVVectorEllipse(QVPoint<double>* p, int32 id, QVEnvelopManager* manager);
	QVVectorEllipse(QVMessage* archive, int32 id, QVEnvelopManager* manager);

	void getAttributes(attributes* a) override;
	void setAttributes(attributes* a) override;
	int selectAtTol(QVPoint<double>* p, double tol, bool deep) override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;

protected:
	double _OutlineDistance(QVPoint<double>* p) override;
};

// Distance from p to the ellipse in the rectangle of corner a, opposite
// corner b and neighbours c and d, with semi-axes sa (along a to c) and sb;
// measured to 128 sampled points, 100 at most (and for a flat rectangle).
double GEllipsePtDist(QVPoint<double>* a, QVPoint<double>* b,
	QVPoint<double>* c, QVPoint<double>* d, double sa, double sb,
	QVPoint<double>* p);

#endif
