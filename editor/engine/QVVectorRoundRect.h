// The rectangle with rounded corners: four corners p0 (where the drag
// started) to p3 in a closed ring that stays axis-parallel while a corner is
// dragged, and two animatable corner radii "rx" and "ry". The ellipse and
// the arc derive from it and share its corners, knobs and bounds.
#ifndef QV_VECTOR_ROUND_RECT_H
#define QV_VECTOR_ROUND_RECT_H

#include "QVVectorEntity.h"

class QVEnvelopDouble;

class QVVectorRoundRect : public QVVectorEntity {
public:
	QVVectorRoundRect();
	// Four corners at p, closed, in edit mode 2; radii 20.
	QVVectorRoundRect(QVPoint<double>* p, int32 id, QVEnvelopManager* manager);
	// A radius the archive does not hold is 20.
	QVVectorRoundRect(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	~QVVectorRoundRect() override;

	void constrainSegment(int corner, int constrain) override;
	void nextPoint(QVPoint<double>* p, int constrain) override;
	bool modifyPoint(int corner, QVPoint<double>* p, int constrain) override;
	void addPoint(QVPoint<double>* p, int constrain) override;
	void getAttributes(attributes* a) override;
	void setAttributes(attributes* a) override;
	int hitAtTol(QVPoint<double>* p, double tol) override;
	int selectAtTol(QVPoint<double>* p, double tol, bool deep) override;
	void resetKnobs() override;
	void getBounds(QVRect<double>* out) override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;

	QVEnvelopDouble* RadiusX() const { return fRx; }
	QVEnvelopDouble* RadiusY() const { return fRy; }

protected:
	// Distance from p to the drawn outline (never above 100).
	virtual double _OutlineDistance(QVPoint<double>* p);
	// Whether a click on the start corner counts as a click on the outline.
	virtual bool _ClosedOutline() { return true; }
	// Selection of the ellipse and the arc: like the rounded rectangle's,
	// with a deep click selecting the one segment.
	int _SelectOutline(QVPoint<double>* p, double tol, bool deep);
	void _DropRadii();
	bool _GeometryUsable() override;

	QVEnvelopDouble* fRx;
	QVEnvelopDouble* fRy;
};

// Distance from p to the outline of the rounded rectangle with corner a,
// opposite corner b, the neighbours c (along the first side) and d (along
// the second), and radii rx and ry; 100 at most.
double QVRoundRectPtDist(QVPoint<double>* a, QVPoint<double>* b,
	QVPoint<double>* c, QVPoint<double>* d, double rx, double ry,
	QVPoint<double>* p);

#endif
