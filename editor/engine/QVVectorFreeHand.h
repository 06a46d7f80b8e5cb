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
	QVVectorFreeHand();
	QVVectorFreeHand(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorFreeHand(QVPoint<double>* first, int32 id,
		QVEnvelopManager* manager);

	QVVectorEntity* endCreationWithTol(double tol) override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
};

#endif
