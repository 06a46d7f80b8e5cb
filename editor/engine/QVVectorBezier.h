// The path of cubic Bézier curves with tangent handles. Its points and
// segments chain anchors and handles: S(0) = A0 -> Out0, then for each curve
// k >= 1 the segments Out(k-1) -> Ak, Ak -> Ink and Ink -> Outk. A closed
// path ends its last curve at A0 and keeps In0 in a last segment of zero
// length. Handles of one anchor stay opposite while the symmetric flag is
// set.
#ifndef QV_VECTOR_BEZIER_H
#define QV_VECTOR_BEZIER_H

#include "QVVectorEntity.h"

// Distance from q to the cubic P0 P1 P2 P3, to within t, by halving the
// curve until its control points lie within t of each other (at most 32
// halvings deep).
double QVBezierPtDist(QVPoint<double> p0, QVPoint<double> p1,
	QVPoint<double> p2, QVPoint<double> p3, QVPoint<double> q, double t);

class QVVectorBezier : public QVVectorEntity {
public:
	QVVectorBezier();
	QVVectorBezier(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorBezier(QVPoint<double>* first, int32 id,
		QVEnvelopManager* manager);

	// The handles of an anchor (a, and b when 2 is returned) and two
	// neighbour points that place new handles; c and d may be null.
	int FindTgts(int anchor, int* a, int* b, int* c, int* d);
	// The anchor of a handle (1), and its partner on the other side (2).
	int FindSymTgt(int handle, int* partner, int* anchor);
	bool AddTgts();
	bool RemoveTgt();
	void overlapPoint(QVPoint<double>* p, int unused);
	void closeAtTol(double tol);
	bool isClosed();
	bool SymmetricTangents() const { return fSymmetric; }

	int segmentGranularity() override;
	void nextPoint(QVPoint<double>* p, int constrain) override;
	void addPoint(QVPoint<double>* p, int constrain) override;
	QVVectorEntity* endCreationWithTol(double tol) override;
	void getDraggingRef(QVPoint<double>* out) override;
	void draggingTo(QVPoint<double>* p, int free) override;
	void rawTranslation(QVPoint<double>* delta) override;
	void endModification(double tol) override;
	int deleteSelectedPart() override;
	void getAttributes(attributes* a) override;
	int hitAtTol(QVPoint<double>* p, double tol) override;
	int selectAtTol(QVPoint<double>* p, double tol, bool deep) override;
	void resetKnobs() override;
	void getBounds(QVRect<double>* out) override;
	void resetBounds() override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
	void DxfWriteTo(FILE* file, double scale, char* layer) override;
	void AIWriteTo(FILE* file, double scale, double height,
		QVPoint<double>* origin) override;

protected:
	// The cubic groups as the drawing hands them to the stroking engine,
	// four points a curve, turned by the global rotation when asked.
	QVList<QVPoint<double> > _CurveList(bool turned);
	// Whether p lies nearer than width / 2 + tol to one of the curves.
	bool _NearCurve(QVPoint<double>* p, double tol);
	int32 _Second(int32 segment) { return fSegments.items[segment].end; }
	int32 _First(int32 segment) { return fSegments.items[segment].begin; }
	bool _Within(int32 point, QVPoint<double>* p, double tol, bool strict);

	bool fSymmetric;
};

#endif
