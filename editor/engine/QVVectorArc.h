// The quarter-ellipse arc placed by the four corners of a rounded rectangle:
// from the start corner p0 to the dragged corner p2 around the centre p3, so
// that it bulges towards p1. Drawn open with the entity's caps and a
// pie-shaped fill; it has no corner radii.
#ifndef QV_VECTOR_ARC_H
#define QV_VECTOR_ARC_H

#include "QVVectorRoundRect.h"

class QVVectorArc : public QVVectorRoundRect {
public:
	QVVectorArc();
	QVVectorArc(QVPoint<double>* p, int32 id, QVEnvelopManager* manager);
	QVVectorArc(QVMessage* archive, int32 id, QVEnvelopManager* manager);

	void getAttributes(attributes* a) override;
	void setAttributes(attributes* a) override;
	int selectAtTol(QVPoint<double>* p, double tol, bool deep) override;
	void getBounds(QVRect<double>* out) override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;

protected:
	double _OutlineDistance(QVPoint<double>* p) override;
	bool _ClosedOutline() override { return false; }
};

// Distance from p to the arc from a around the centre d with semi-axes sa
// (along a to c) and sb (along d to a); measured to 16 sampled points, 100
// at most. b is not used.
double GArcPtDist(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* c,
	QVPoint<double>* d, double sa, double sb, QVPoint<double>* p);

#endif
