// Dash patterns and the predefined table.
#include "QVDash.h"

#include <cmath>

// Describes a dash pattern by a list of lengths and a phase offset, and fills a table of
// ready-made patterns. The entries stay null until InitPredefDash has run, so it must come before
// any look-up by index; entry 0 stays null afterwards too.
QVDash* TabDash[7] = { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr };


QVDash::QVDash()
	:
	fOffset(0),
	fLengths(0.0)
{
}


QVDash::QVDash(QVList<double> lengths)
	:
	fOffset(0),
	fLengths(lengths)
{
}


QVDash::QVDash(double offset, QVList<double> lengths)
	:
	fOffset(offset),
	fLengths(lengths)
{
}


QVDash::QVDash(const QVDash& other)
	:
	fOffset(other.fOffset),
	fLengths(other.fLengths)
{
}


QVDash&
QVDash::operator=(const QVDash& other)
{
	// Emptying the list below would otherwise destroy the lengths about to be copied.
	if (this == &other)
		return *this;
	fOffset = other.fOffset;
	fLengths.MakeEmpty();
	for (int32 i = 0; i < other.fLengths.CountItems(); i++)
		fLengths.AddItem(other.fLengths.ItemAt(i));
	return *this;
}


QVDash::~QVDash()
{
}


QVList<double>*
QVDash::Tab() const
{
	return new QVList<double>(fLengths);
}


void
QVDash::SetTab(QVList<double> lengths)
{
	fLengths.MakeEmpty();
	for (int32 i = 0; i < lengths.CountItems(); i++)
		fLengths.AddItem(lengths.ItemAt(i));
}


double
QVDash::PatternLen() const
{
	double sum = 0;
	for (int32 i = 0; i < fLengths.CountItems(); i++)
		sum += fLengths.ItemAt(i);
	return sum;
}


void
QVDash::Shift(double d)
{
	if (IsEmpty() || d == 0)
		return;
	double len = PatternLen();
	if (len == 0)
		return;
	// The remainder keeps the sign of d: with lengths 5 and 5, a shift by 23 adds 3 and one by -23
	// adds -3. The sum itself is not wrapped.
	fOffset += d - len * std::trunc(d / len);
}


bool
QVDash::operator==(QVDash& other)
{
	if (fLengths.CountItems() != other.fLengths.CountItems())
		return false;
	for (int32 i = 0; i < fLengths.CountItems(); i++) {
		if (fLengths.ItemAt(i) != other.fLengths.ItemAt(i))
			return false;
	}
	// Phases are compared as stored, so offsets 0 and 10 on a 5, 5 pattern count as different.
	return fOffset == other.fOffset;
}


int32
QVDash::Compare(const QVDash& other) const
{
	int32 count = fLengths.CountItems();
	// A positive result means this dash sorts lower, the reverse of strcmp: 2 lengths against 4
	// give 2. The count decides first, then the offset, then the first differing length.
	if (count != other.fLengths.CountItems())
		return other.fLengths.CountItems() - count;
	if (fOffset != other.fOffset)
		return other.fOffset > fOffset ? 1 : -1;
	for (int32 i = 0; i < count; i++) {
		double mine = fLengths.ItemAt(i);
		double theirs = other.fLengths.ItemAt(i);
		if (mine != theirs)
			return mine < theirs ? 1 : -1;
	}
	return 0;
}


void
QVDash::InitPredefDash()
{
	static const double kPatterns[6][6] = {
		{ 5, 5 },
		{ 15, 15 },
		{ 20, 10, 10, 10 },
		{ 20, 5 },
		{ 20, 5, 5, 5 },
		{ 20, 5, 5, 5, 5, 5 }
	};
	// Shorter rows above are padded with zeros, so the used lengths must be counted here.
	static const int kCounts[6] = { 2, 2, 4, 2, 4, 6 };

	TabDash[0] = nullptr;
	for (int k = 0; k < 6; k++) {
		// Called once at start-up; a second call keeps the first table.
		if (TabDash[k + 1] != nullptr)
			continue;
		QVList<double> lengths(0.0);
		for (int i = 0; i < kCounts[k]; i++)
			lengths.AddItem(kPatterns[k][i]);
		TabDash[k + 1] = new QVDash(lengths);
	}
}
