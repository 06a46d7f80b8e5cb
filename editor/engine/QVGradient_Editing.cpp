// The gradient editor's operations on a gradient's segment list: splitting,
// removing, re-spacing, flipping and replicating the selected run, dragging
// boundaries and runs, and swapping a run for a saved copy. Every operation
// that changes the list clears the search hint afterwards.
#include "QVGradient.h"

#include <cstdio>
#include <vector>

namespace {

// Edits a doubly linked list of segments whose edges meet, working either on the run from fSelLeft
// to fSelRight or on segments passed in. Operations on the selection first ask _RunIsValid and do
// nothing when it fails. Ranges are rescaled in place by compress_range. Flipping and replicating
// instead build a separate chain from the old run and hand it to _ReplaceRun, which frees that run
// and selects the new one. Code that deletes segments must also move the selection off them.
grad_type
FlippedType(grad_type type)
{
	if (type == GRAD_CIRCLE_INCREASING)
		return GRAD_CIRCLE_DECREASING;
	if (type == GRAD_CIRCLE_DECREASING)
		return GRAD_CIRCLE_INCREASING;
	return type;
}


// Swapping a segment's end colours reverses the walk between them, so the hue must turn the other
// way to pass through the same colours. RGB has no direction and stays as it is.
grad_color
FlippedColorType(grad_color colorType)
{
	if (colorType == GRAD_HSV_CCW)
		return GRAD_HSV_CW;
	if (colorType == GRAD_HSV_CW)
		return GRAD_HSV_CCW;
	return colorType;
}

}	// namespace


// Walks forward from the left end, so a run whose ends are in the wrong order, or in different
// chains, is rejected. Callers rely on this before they dereference either end.
bool
QVGradient::_RunIsValid() const
{
	if (fSelLeft == nullptr || fSelRight == nullptr)
		return false;
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
		if (s == fSelRight)
			return true;
	}
	return false;
}


int32
QVGradient::_RunLength() const
{
	int32 n = 0;
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
		n++;
		if (s == fSelRight)
			break;
	}
	return n;
}


// Takes ownership of the chain from first to last, which must already be linked inside and share
// no segment with the old run. The selection must be valid, as both its ends are dereferenced.
void
QVGradient::_ReplaceRun(QVGradientItem* first, QVGradientItem* last)
{
	QVGradientItem* before = fSelLeft->fPrev;
	QVGradientItem* after = fSelRight->fNext;

	// Cutting the run off here makes the deleting loop stop at its end instead of running on into
	// the segments that stay.
	fSelRight->fNext = nullptr;
	QVGradientItem* s = fSelLeft;
	while (s != nullptr) {
		QVGradientItem* next = s->fNext;
		delete s;
		s = next;
	}

	first->fPrev = before;
	if (before != nullptr)
		before->fNext = first;
	else
		fFirst = first;
	last->fNext = after;
	if (after != nullptr)
		after->fPrev = last;
	fSelLeft = first;
	fSelRight = last;
	_Recount();
	fHint = nullptr;
}


// Maps every position p of the range to (p - left0) * k + newLeft, keeping proportions. Squeezing
// 0.2..0.6 into 0.2..0.4 gives k = 0.5, so an edge at 0.4 lands on 0.3. Segments outside the range
// are not touched; the caller has to make their edges meet again.
void
QVGradient::compress_range(QVGradientItem* from, QVGradientItem* to,
	double newLeft, double newRight)
{
	if (from == nullptr || to == nullptr)
		return;
	// Saved because the first pass of the loop overwrites from->fLeft, which the later positions
	// are still measured against.
	double left0 = from->fLeft;
	double width = to->fRight - left0;
	if (width == 0.0) {
		// A range of zero width has no scale to keep: its segments collapse
		// onto the new left end and the last one spans the new range, so no
		// position becomes NaN.
		for (QVGradientItem* s = from; s != nullptr; s = s->fNext) {
			if (s == to) {
				s->SetBounds(newLeft, (newLeft + newRight) / 2.0, newRight);
				break;
			}
			s->SetBounds(newLeft, newLeft, newLeft);
		}
		fHint = nullptr;
		return;
	}
	double k = (newRight - newLeft) / width;
	for (QVGradientItem* s = from; s != nullptr; s = s->fNext) {
		s->fLeft = (s->fLeft - left0) * k + newLeft;
		s->fMiddle = (s->fMiddle - left0) * k + newLeft;
		s->fRight = (s->fRight - left0) * k + newLeft;
		if (s == to)
			break;
	}
	fHint = nullptr;
}


// Moves the boundary between two adjacent segments while their far edges stay put. For 0..0.5 and
// 0.5..1 with pos 0.4, the middles go from 0.25 to 0.2 and from 0.75 to 0.7.
void
QVGradient::resize(QVGradientItem* left, QVGradientItem* right, double pos)
{
	if (left == nullptr || right == nullptr)
		return;
	compress_range(left, left, left->fLeft, pos);
	compress_range(right, right, pos, right->fRight);
}


// Keeps s as the left part and inserts a new segment after it; both get a centred middle.
// Splitting 0..1 at 0.4 gives middles 0.2 and 0.7. The position is not checked against the bounds
// of s, and a null s leaves the outputs unwritten.
void
QVGradient::split_point_atom(QVGradientItem* s, QVGradientItem** left,
	QVGradientItem** right, double pos, double r, double g, double b,
	double a)
{
	if (s == nullptr)
		return;
	// Built before s is changed, because it takes over the old right edge and right colour of s.
	QVGradientItem* n = new QVGradientItem(s, s->fNext, pos,
		(pos + s->fRight) / 2.0, s->fRight, r, g, b, a, s->fR1, s->fG1,
		s->fB1, s->fA1, s->fType, s->fColorType);
	if (s->fNext != nullptr)
		s->fNext->fPrev = n;
	else
		fLast = n;
	s->fNext = n;
	s->fRight = pos;
	s->fMiddle = (s->fLeft + pos) / 2.0;
	s->fR1 = r;
	s->fG1 = g;
	s->fB1 = b;
	s->fA1 = a;
	fCount++;
	fHint = nullptr;
	if (left != nullptr)
		*left = s;
	if (right != nullptr)
		*right = n;
}


void
QVGradient::split_midpoint_atom(QVGradientItem* s, QVGradientItem** left,
	QVGradientItem** right)
{
	if (s == nullptr)
		return;
	double c[4] = { 0.0, 0.0, 0.0, 0.0 };
	// The colour has to be sampled before the split, which changes the segment it is read from.
	get_color_at(s->fMiddle, &c[0], &c[1], &c[2], &c[3]);
	split_point_atom(s, left, right, s->fMiddle, c[0], c[1], c[2], c[3]);
}


void
QVGradient::split_midpoint()
{
	if (!_RunIsValid())
		return;
	QVGradientItem* s = fSelLeft;
	while (s != nullptr) {
		// Noted before the split, since the old right end becomes a left half and the selection
		// must grow to its new right half.
		bool lastOne = s == fSelRight;
		QVGradientItem* n = nullptr;
		split_midpoint_atom(s, nullptr, &n);
		if (lastOne) {
			fSelRight = n;
			break;
		}
		// Steps over the half just made; going to s->fNext would split that half again, without
		// end.
		s = n->fNext;
	}
	fHint = nullptr;
}


void
QVGradient::split_point(double pos)
{
	if (pos < 0.0 || pos > 1.0)
		return;
	double c[4] = { 0.0, 0.0, 0.0, 0.0 };
	if (get_item_at(pos) == nullptr)
		return;
	// Using the ramp's present colour as the new boundary colour keeps the gradient's value at
	// this point.
	get_color_at(pos, &c[0], &c[1], &c[2], &c[3]);
	split_point_color(pos, c[0], c[1], c[2], c[3]);
}


void
QVGradient::split_point_color(double pos, double r, double g, double b,
	double a)
{
	if (pos < 0.0 || pos > 1.0)
		return;
	QVGradientItem* s = get_item_at(pos);
	if (s == nullptr)
		return;
	QVGradientItem* n = nullptr;
	split_point_atom(s, nullptr, &n, pos, r, g, b, a);
	// Both halves become the selection, whatever was selected before.
	fSelLeft = s;
	fSelRight = n;
	fHint = nullptr;
}


// Replaces s by n equal pieces and deletes it, so callers must not use s afterwards. The pieces
// are built off the list while s is still in it, because get_color_at samples the existing ramp.
// For 0.2..0.8 and n = 3 the pieces are 0.2 wide, with inner edges at 0.4 and 0.6.
void
QVGradient::split_uniform_atom(QVGradientItem* s, int n,
	QVGradientItem** first, QVGradientItem** last)
{
	if (s == nullptr || n < 1)
		return;
	double w = (s->fRight - s->fLeft) / n;
	QVGradientItem* head = nullptr;
	QVGradientItem* tail = nullptr;
	for (int i = 0; i < n; i++) {
		double left = s->fLeft + i * w;
		double right = s->fLeft + (i + 1) * w;
		double l[4] = { 0.0, 0.0, 0.0, 0.0 };
		double r[4] = { 0.0, 0.0, 0.0, 0.0 };
		get_color_at(left, &l[0], &l[1], &l[2], &l[3]);
		get_color_at(right, &r[0], &r[1], &r[2], &r[3]);
		QVGradientItem* item = new QVGradientItem(tail, nullptr, left,
			(left + right) / 2.0, right, l[0], l[1], l[2], l[3], r[0], r[1],
			r[2], r[3], s->fType, s->fColorType);
		_Link(head, tail, item);
	}
	// The outer ends are taken from s itself: the computed right edge may be off by rounding, and
	// a colour sampled on an edge shared with a neighbour could be the neighbour's.
	head->fLeft = s->fLeft;
	head->fR0 = s->fR0;
	head->fG0 = s->fG0;
	head->fB0 = s->fB0;
	head->fA0 = s->fA0;
	tail->fRight = s->fRight;
	tail->fR1 = s->fR1;
	tail->fG1 = s->fG1;
	tail->fB1 = s->fB1;
	tail->fA1 = s->fA1;

	head->fPrev = s->fPrev;
	if (s->fPrev != nullptr)
		s->fPrev->fNext = head;
	else
		fFirst = head;
	tail->fNext = s->fNext;
	if (s->fNext != nullptr)
		s->fNext->fPrev = tail;
	else
		fLast = tail;
	// The segment is gone: nothing may keep pointing at it.
	if (fSelLeft == s)
		fSelLeft = head;
	if (fSelRight == s)
		fSelRight = tail;
	fHint = nullptr;
	delete s;
	// One segment left and n came in, so n = 1 leaves the count as it was.
	fCount += n - 1;

	if (first != nullptr)
		*first = head;
	if (last != nullptr)
		*last = tail;
}


void
QVGradient::split_uniform(int n)
{
	if (n < 1 || !_RunIsValid())
		return;
	QVGradientItem* runFirst = nullptr;
	QVGradientItem* runLast = nullptr;
	QVGradientItem* s = fSelLeft;
	// Remembered separately because split_uniform_atom moves fSelRight when it replaces the last
	// segment; the next pointer is likewise read before s is deleted.
	QVGradientItem* end = fSelRight;
	while (s != nullptr) {
		QVGradientItem* next = s->fNext;
		bool lastOne = s == end;
		QVGradientItem* first = nullptr;
		QVGradientItem* last = nullptr;
		split_uniform_atom(s, n, &first, &last);
		if (runFirst == nullptr)
			runFirst = first;
		runLast = last;
		if (lastOne)
			break;
		s = next;
	}
	fSelLeft = runFirst;
	fSelRight = runLast;
	fHint = nullptr;
}


void
QVGradient::suppress()
{
	if (!_RunIsValid())
		return;
	QVGradientItem* prev = fSelLeft->fPrev;
	QVGradientItem* next = fSelRight->fNext;
	// With the whole list selected there is no neighbour to fill the gap, so nothing is removed
	// and the list never becomes empty here.
	if (prev == nullptr && next == nullptr)
		return;

	// The neighbours are stretched to meet halfway: removing 0.4..0.6 joins them at 0.5. At either
	// end of the list the single neighbour takes the whole gap, out to 0 or 1.
	double middle = (fSelLeft->fLeft + fSelRight->fRight) / 2.0;
	if (prev == nullptr)
		middle = 0.0;
	if (next == nullptr)
		middle = 1.0;
	if (prev != nullptr)
		compress_range(prev, prev, prev->fLeft, middle);
	if (next != nullptr)
		compress_range(next, next, middle, next->fRight);

	fSelRight->fNext = nullptr;
	QVGradientItem* s = fSelLeft;
	while (s != nullptr) {
		QVGradientItem* after = s->fNext;
		delete s;
		s = after;
	}
	if (prev != nullptr)
		prev->fNext = next;
	else
		fFirst = next;
	if (next != nullptr)
		next->fPrev = prev;

	// The old selection has been deleted, so it moves to the following segment, or to the
	// preceding one when the run ended the list.
	fSelLeft = fSelRight = next != nullptr ? next : prev;
	_Recount();
	fHint = nullptr;
}


void
QVGradient::recenter()
{
	if (!_RunIsValid())
		return;
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
		s->fMiddle = (s->fLeft + s->fRight) / 2.0;
		if (s == fSelRight)
			break;
	}
	fHint = nullptr;
}


// Gives each segment of the run the same width and a centred middle, leaving colours alone. Four
// segments over 0..1 become 0.25 wide, the second with its middle at 0.375.
void
QVGradient::redistribute()
{
	if (!_RunIsValid())
		return;
	int32 n = _RunLength();
	double left = fSelLeft->fLeft;
	double right = fSelRight->fRight;
	double w = (right - left) / n;
	int32 i = 0;
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext, i++) {
		s->fLeft = left + i * w;
		s->fRight = left + (i + 1) * w;
		s->fMiddle = (s->fLeft + s->fRight) / 2.0;
		if (s == fSelRight)
			break;
	}
	// Restores the exact outer edges, since left + n * w may miss the old right edge by rounding
	// and no longer meet the neighbour.
	fSelLeft->fLeft = left;
	fSelRight->fRight = right;
	fHint = nullptr;
}


// Mirrors each position p to left + right - p and swaps the end colours. In a run 0.2..0.8, the
// segment 0.2..0.3 becomes 0.7..0.8. Walking backwards yields the new chain in ascending order.
void
QVGradient::flip()
{
	if (!_RunIsValid())
		return;
	double left = fSelLeft->fLeft;
	double right = fSelRight->fRight;
	QVGradientItem* head = nullptr;
	QVGradientItem* tail = nullptr;
	for (QVGradientItem* s = fSelRight; s != nullptr; s = s->fPrev) {
		QVGradientItem* item = new QVGradientItem(tail, nullptr,
			left + right - s->fRight, left + right - s->fMiddle,
			left + right - s->fLeft, s->fR1, s->fG1, s->fB1, s->fA1, s->fR0,
			s->fG0, s->fB0, s->fA0, FlippedType(s->fType),
			FlippedColorType(s->fColorType));
		_Link(head, tail, item);
		if (s == fSelLeft)
			break;
	}
	head->fLeft = left;
	tail->fRight = right;
	_ReplaceRun(head, tail);
}


// Shrinks the run to 1/n and lays n copies side by side in the same span. With n = 2 and a run of
// 0.2..0.6, the second copy starts at 0.4, and an edge at 0.3 reappears there at 0.45.
void
QVGradient::replicate(int n)
{
	if (n < 1 || !_RunIsValid())
		return;
	double left = fSelLeft->fLeft;
	double right = fSelRight->fRight;
	double k = 1.0 / n;
	QVGradientItem* head = nullptr;
	QVGradientItem* tail = nullptr;
	for (int c = 0; c < n; c++) {
		double offset = k * c * (right - left) + left;
		for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
			QVGradientItem* item = new QVGradientItem();
			item->Copy(s);
			item->fLeft = (s->fLeft - left) * k + offset;
			item->fMiddle = (s->fMiddle - left) * k + offset;
			item->fRight = (s->fRight - left) * k + offset;
			_Link(head, tail, item);
			if (s == fSelRight)
				break;
		}
	}
	head->fLeft = left;
	tail->fRight = right;
	_ReplaceRun(head, tail);
}


void
QVGradient::blend_endpoints(double r0, double g0, double b0, double a0,
	double r1, double g1, double b1, double a1, int blend_colors,
	int blend_opacity)
{
	if (!_RunIsValid())
		return;
	double left = fSelLeft->fLeft;
	double width = fSelRight->fRight - left;
	// A run of zero width takes the start colour rather than dividing by 0.
	auto at = [&](double pos) {
		return width != 0.0 ? (pos - left) / width : 0.0;
	};
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
		double fl = at(s->fLeft);
		double fr = at(s->fRight);
		if (blend_colors) {
			s->fR0 = r0 + fl * (r1 - r0);
			s->fG0 = g0 + fl * (g1 - g0);
			s->fB0 = b0 + fl * (b1 - b0);
			s->fR1 = r0 + fr * (r1 - r0);
			s->fG1 = g0 + fr * (g1 - g0);
			s->fB1 = b0 + fr * (b1 - b0);
		}
		if (blend_opacity) {
			s->fA0 = a0 + fl * (a1 - a0);
			s->fA1 = a0 + fr * (a1 - a0);
		}
		if (s == fSelRight)
			break;
	}
	fHint = nullptr;
}


// Shifts a range and returns the shift really applied, which may be less than asked. With the
// previous middle at 0.3 and the range starting at 0.4, a delta of -0.2 is cut to -0.09, leaving
// the 0.01 gap.
double
QVGradient::move(QVGradientItem* rangeLeft, QVGradientItem* rangeRight,
	double delta)
{
	if (rangeLeft == nullptr || rangeRight == nullptr)
		return 0.0;
	QVGradientItem* prev = rangeLeft->fPrev;
	QVGradientItem* next = rangeRight->fNext;
	double lower = (prev != nullptr ? prev->fMiddle : rangeLeft->fLeft) + 0.01;
	double upper = (next != nullptr ? next->fMiddle : rangeRight->fRight)
		- 0.01;

	if (delta < 0.0) {
		if (prev == nullptr && rangeLeft->fMiddle + delta < lower)
			delta = lower - rangeLeft->fMiddle;
		else if (prev != nullptr && rangeLeft->fLeft + delta < lower)
			delta = lower - rangeLeft->fLeft;
	} else {
		if (next == nullptr && rangeRight->fMiddle + delta > upper)
			delta = upper - rangeRight->fMiddle;
		else if (next != nullptr && rangeRight->fRight + delta > upper)
			delta = upper - rangeRight->fRight;
	}

	for (QVGradientItem* s = rangeLeft; s != nullptr; s = s->fNext) {
		// The outer edges of the whole gradient stay fixed; a first or last segment moves only its
		// middle and inner edge.
		if (!(s == rangeLeft && prev == nullptr))
			s->fLeft += delta;
		s->fMiddle += delta;
		if (!(s == rangeRight && next == nullptr))
			s->fRight += delta;
		if (s == rangeRight)
			break;
	}
	// Neighbours follow with their touching edge only. Their middles stay, which is why the limits
	// above are measured from those middles.
	if (prev != nullptr)
		prev->fRight = rangeLeft->fLeft;
	if (next != nullptr)
		next->fLeft = rangeRight->fRight;
	fHint = nullptr;
	return delta;
}


// Drags the left handle of a segment to pos, rescaling what lies on both sides. With segments
// 0.2..0.4 and 0.4..0.6 in the range, dragging the second to 0.5 gives 0.2..0.5 and 0.5..0.6. The
// position is not clamped here.
void
QVGradient::compress_left(QVGradientItem* rangeLeft,
	QVGradientItem* rangeRight, QVGradientItem* dragged, double pos)
{
	if (dragged == nullptr)
		return;
	QVGradientItem* l = rangeLeft;
	QVGradientItem* r = rangeRight;
	if (l == nullptr || r == nullptr
		|| !(dragged->fLeft >= l->fLeft
			&& (dragged->fRight <= r->fRight || dragged == r->fNext))) {
		// A segment neither inside the range nor directly after it is dragged alone, so only it
		// and its predecessor are rescaled.
		l = r = dragged;
	}

	// The left side: what lies before the dragged handle ends at pos. The
	// first segment has nothing before its left handle.
	if (dragged == l) {
		QVGradientItem* before = l->fPrev;
		if (before != nullptr)
			compress_range(before, before, before->fLeft, pos);
	} else {
		compress_range(l, dragged->fPrev, l->fLeft, pos);
	}

	if (dragged == r->fNext)
		compress_range(dragged, dragged, pos, dragged->fRight);
	else
		compress_range(dragged, r, pos, r->fRight);
	fHint = nullptr;
}


// Returns a detached copy that the caller owns, or null without a valid run. It can go back
// through replace_selection or be released with free_items.
QVGradientItem*
QVGradient::save_selection()
{
	if (!_RunIsValid())
		return nullptr;
	QVGradientItem* head = nullptr;
	QVGradientItem* tail = nullptr;
	for (QVGradientItem* s = fSelLeft; s != nullptr; s = s->fNext) {
		QVGradientItem* item = new QVGradientItem();
		item->Copy(s);
		_Link(head, tail, item);
		if (s == fSelRight)
			break;
	}
	return head;
}


// Takes over the run, which must be passed by its first segment. Positions are used unscaled, so
// its outer edges should match those of the selection. When nothing is replaced, the caller still
// owns it.
void
QVGradient::replace_selection(QVGradientItem* run)
{
	if (run == nullptr || !_RunIsValid())
		return;
	QVGradientItem* last = run;
	while (last->fNext != nullptr)
		last = last->fNext;
	_ReplaceRun(run, last);
}


// Deletes from the given segment to the end of its chain, whether that is a detached copy or the
// tail of this list.
void
QVGradient::free_items(QVGradientItem* item)
{
	if (item == nullptr) {
		// A caller bug; report it the way an assertion would, but keep
		// running.
		fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n",
			"2dkit/src/QVGradient", 2070,
			"void QVGradient::free_items(class QVGradientItem *)",
			"item != NULL");
		return;
	}

	bool inList = false;
	for (QVGradientItem* s = fFirst; s != nullptr; s = s->fNext) {
		if (s == item) {
			inList = true;
			break;
		}
	}
	if (inList) {
		// The list is cut before the segment so that it does not keep a pointer to freed memory;
		// starting at the first segment empties it.
		if (item->fPrev != nullptr)
			item->fPrev->fNext = nullptr;
		else
			fFirst = nullptr;
	}

	QVGradientItem* s = item;
	while (s != nullptr) {
		QVGradientItem* next = s->fNext;
		_Forget(s);
		delete s;
		s = next;
	}
	if (inList)
		_Recount();
}
