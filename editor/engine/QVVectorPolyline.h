// The path of straight segments that the polyline tool draws click by
// click, open or closed; the base of the rectangle. Ending the drawing
// closes it when its last point lies within the tolerance of its first and
// takes the fill away from a path of one or two segments.
#ifndef QV_VECTOR_POLYLINE_H
#define QV_VECTOR_POLYLINE_H

#include "QVVectorPath.h"

class QVVectorPolyline : public QVVectorPath {
public:
	QVVectorPolyline();
	QVVectorPolyline(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorPolyline(QVPoint<double>* first, int32 id,
		QVEnvelopManager* manager);

	QVVectorEntity* endCreationWithTol(double tol) override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
};

#endif
