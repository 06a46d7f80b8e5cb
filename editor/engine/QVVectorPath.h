// What the polyline and the free-hand path share: a chain of straight
// segments, open or closed, whose points and segments can be selected,
// dragged, inserted, cut and repainted one by one. Segments made here share
// the first segment's paint; after an archive is read each has a record of
// its own (sharing the envelopes), so one segment can carry its own pattern,
// flag, lock, gradient and dash.
#ifndef QV_VECTOR_PATH_H
#define QV_VECTOR_PATH_H

#include "QVVectorEntity.h"

class QVVectorPath : public QVVectorEntity {
public:
	QVVectorPath();
	QVVectorPath(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorPath(QVPoint<double>* first, int32 id, QVEnvelopManager* manager);

	int segmentGranularity() override;
	void insertNewPointOnSegment(int point, int segment) override;
	bool insertPointWithTol(QVPoint<double>* p, double tol) override;
	QVVectorEntity* cutWithTol(QVPoint<double>* p, double tol) override;
	bool beginModification_atPoint_withTol(int mode, QVPoint<double>* p,
		double tol) override;
	void getDraggingRef(QVPoint<double>* out) override;
	void draggingTo(QVPoint<double>* p, int constrain) override;
	void rawTranslation(QVPoint<double>* delta) override;
	int deleteSelectedPart() override;
	void setStrokeAndColor(qv_color color, int16 flag,
		QVGradientContainer* gradient, double alpha, bool lock,
		const char* name) override;
	void setWidth(double width) override;
	void setDash(QVDash* dash) override;
	void getAttributes(attributes* a) override;
	void getSelectionDimensions(dimensions* d) override;
	int hitAtTol(QVPoint<double>* p, double tol) override;
	int selectAtTol(QVPoint<double>* p, double tol, bool deep) override;
	bool selectPartInRect(QVRect<double>* r) override;
	bool entityIntersectRect(QVRect<double>* r) override;
	void resetKnobs() override;
	void getBounds(QVRect<double>* out) override;

	virtual void removeSegsAfter(int point);
	virtual void removeSegsBefore(int point);
	// Opens a closed path at the point; an open path is not cut (none).
	virtual QVVectorEntity* cutOn(int point);
	virtual bool linkWith(int end, QVVectorEntity* other, int otherEnd,
		bool gap);
	virtual void closeAtTol(double tol);
	virtual void close();
	virtual bool isClosed();
	virtual void reverse();
	virtual void setLength_andAngle(double length, double angle);

	bool mergeWithAtTol(QVVectorEntity* other, double tol);

protected:
	// The selected segment's paint in selection state 2, else null.
	seg_att* _SelectedAtt();
	// The first segment within width * share + tol of p, or -1.
	int32 _SegmentNear(QVPoint<double>* p, double tol, double share);
	// The list handed to DrawPolygon: the first point, then every
	// segment's end, turned by the global rotation; with `separate` a
	// point equal to the one before it moves by (0.5, 0.5). Sets the
	// closing of the outline.
	QVList<QVPoint<double> > _PolygonList(QVSketcher* sketcher,
		bool separate);
	// A one-segment path of zero length moves its end by (0.5, 0.5) and
	// is drawn as a line.
	void _DrawLine(QVSketcher* sketcher);
};

#endif
