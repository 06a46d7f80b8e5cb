// The path drawn by dragging with the free-hand tool: every hold event at a
// new pointer position becomes a point, nothing is smoothed. Ending the
// drawing refuses a path without a fixed segment, closes a longer one whose
// end lies within the tolerance of its start, and leaves one or two
// segments unfilled.
#ifndef QV_VECTOR_FREE_HAND_H
#define QV_VECTOR_FREE_HAND_H

#include "QVVectorPath.h"

class QVVectorFreeHand : public QVVectorPath {
public:
	// The vertices drawTailIn draws: the path's last segment is the
	// zero-length one that follows the pointer, so the tail is the segment
	// before the newest, the newest and that one.
	static constexpr int32 kTailVertices = 4;

	QVVectorFreeHand();
	QVVectorFreeHand(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorFreeHand(QVPoint<double>* first, int32 id,
		QVEnvelopManager* manager);

	QVVectorEntity* endCreationWithTol(double tol) override;
	void drawIn(QVSketcher* sketcher, bool final) override;

	// While the path is being made, each new point can be shown by drawing
	// only its newest segments over the last preview, so that a step costs
	// the same however many points came before. That holds when painting a
	// pixel of the preview again leaves it as it was: an opaque solid
	// stroke, no dash, no fill (the fill of an open path depends on all its
	// points), a flat end, and enough points for a tail.
	bool canDrawTail();
	// The box of the tail drawTailIn paints, the stroke's reach included.
	void getTailBounds(QVRect<double>* out);
	// Draws the preview (not final) of the last two segments with the join
	// between them, both ends flat, over what the sketcher's buffer holds,
	// and takes the newest point into the box.
	void drawTailIn(QVSketcher* sketcher);
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
};

#endif
