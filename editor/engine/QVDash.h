// A dash pattern: lengths of dashes and gaps, alternately, that cut a stroke.
// Entities name a pattern by its index in the predefined table TabDash.
#ifndef QV_DASH_H
#define QV_DASH_H

#include "QVList.h"
#include "SupportDefs.h"

class QVDash {
public:
	QVDash();
	explicit QVDash(QVList<double> lengths);
	QVDash(double offset, QVList<double> lengths);
	QVDash(const QVDash& other);
	QVDash& operator=(const QVDash& other);
	virtual ~QVDash();

	double Offset() const { return fOffset; }
	void SetOffset(double offset) { fOffset = offset; }
	// A new copy of the lengths, owned by the caller.
	QVList<double>* Tab() const;
	void SetTab(QVList<double> lengths);
	const QVList<double>& Lengths() const { return fLengths; }
	bool IsEmpty() const { return fLengths.CountItems() == 0; }
	double PatternLen() const;
	// Moves the phase by the remainder of d by the pattern length.
	void Shift(double d);
	bool operator==(QVDash& other);
	int32 Compare(const QVDash& other) const;

	// Fills TabDash: entry 0 null (solid), 1 to 6 the predefined patterns.
	static void InitPredefDash();

private:
	double fOffset;
	QVList<double> fLengths;
};

// The seven dashes that entities store by index; 0 is the solid stroke.
extern QVDash* TabDash[7];

#endif
