// Gradient geometry: points, shape and parameters over a borrowed segment
// list, its archive and the gradient file.
#include "QVGradientContainer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "File.h"
#include "Message.h"
#include "QVGradient.h"
#include "QVMessage.h"

// Holds a gradient's points, shape and parameters beside a pointer to a segment list, and moves
// them between memory, a QVMessage archive and a file. Constructors set the geometry defaults
// first and then attach a list, either the caller's or a new one. Archive and Save write the
// geometry before handing over to the list, and the archive constructor and Load read in that same
// order with the same keys. Stored shape numbers are range-checked on both ways in.
const char* gradient_type[9] = {
	"Linear",
	"Bi-Linear",
	"Radial",
	"Square",
	"Conical Symmetric",
	"Conical Asymmetric",
	"Hyperbolic",
	"Wave1",
	"Wave2"
};

namespace {

// Archives and gradient files share these keys, so changing a string leaves that field unfound in
// data already stored.
const char* const kSxKey = "Sx";
const char* const kSyKey = "Sy";
const char* const kExKey = "Ex";
const char* const kEyKey = "Ey";
const char* const kTypeKey = "GradType";
const char* const kOffsetKey = "Offset";
const char* const kFreqKey = "Freq";
const char* const kAmplitudeKey = "Amplitude";
const char* const kStretchKey = "Stretch";


// A null or empty name gives null, so Name() can return null. The copy comes from strdup, which is
// why the destructor uses free and not delete.
char*
CopyName(const char* name)
{
	return name != nullptr && name[0] != '\0' ? strdup(name) : nullptr;
}


// Whether a stored shape number names one of the shapes. Archives and files
// come from outside, so the number is checked before it becomes a shape: an
// unknown one would index past the shape names.
bool
IsKnownShape(int32 shape)
{
	// Passes 0 to 8, the valid indexes of gradient_type; -1 and 9 fail. A new shape needs this
	// bound and that array extended together.
	return shape >= GRADIENT_LINEAR && shape <= GRADIENT_WAVE2;
}

}	// namespace


QVGradientContainer::QVGradientContainer()
	:
	fName(nullptr),
	fList(nullptr)
{
	_SetDefaults();
	fList = new QVGradient();
	fList->create_default_gradient();
}


QVGradientContainer::QVGradientContainer(const char* name)
	:
	QVGradientContainer()
{
	fName = CopyName(name);
}


QVGradientContainer::QVGradientContainer(const char* name, QVGradient* list)
	:
	fName(CopyName(name)),
	fList(list)
{
	_SetDefaults();
}


QVGradientContainer::QVGradientContainer(QVMessage* archive)
	:
	fName(nullptr),
	fList(nullptr)
{
	_SetDefaults();
	if (archive != nullptr) {
		archive->FindDouble(kSxKey, &fSx);
		archive->FindDouble(kSyKey, &fSy);
		archive->FindDouble(kExKey, &fEx);
		archive->FindDouble(kEyKey, &fEy);
		int32 shape;
		// The lookup must come first: shape is uninitialised until it succeeds. An absent or
		// unknown number leaves the shape linear.
		if (archive->FindInt32(kTypeKey, &shape) && IsKnownShape(shape))
			fShape = static_cast<GradientType>(shape);
		archive->FindDouble(kOffsetKey, &fOffset);
		archive->FindDouble(kFreqKey, &fFreq);
		archive->FindDouble(kAmplitudeKey, &fAmplitude);
		archive->FindDouble(kStretchKey, &fStretch);
	}
	fList = new QVGradient(archive);
}


QVGradientContainer::~QVGradientContainer()
{
	// The name is the container's own copy; the segment list is not.
	free(fName);
}


void
QVGradientContainer::_SetDefaults()
{
	fSx = 0.0;
	fSy = 0.0;
	fEx = 1.0;
	fEy = 0.0;
	fShape = GRADIENT_LINEAR;
	fOffset = 0.0;
	fFreq = 10.0;
	fAmplitude = 0.0666;
	fStretch = 4.0;
}


QVGradientContainer&
QVGradientContainer::operator=(const QVGradientContainer& other)
{
	if (&other == this)
		return *this;
	SetName(other.fName);
	// The segments are copied into the list already held, so every container sharing that list
	// sees the change. Without a list only the geometry is taken over.
	if (fList != nullptr)
		fList->Copy(other.fList);
	fSx = other.fSx;
	fSy = other.fSy;
	fEx = other.fEx;
	fEy = other.fEy;
	fShape = other.fShape;
	fOffset = other.fOffset;
	fFreq = other.fFreq;
	fAmplitude = other.fAmplitude;
	fStretch = other.fStretch;
	return *this;
}


// Compares doubles exactly and lists by address, so a container just assigned from another with a
// separate list still compares unequal. The name is ignored.
bool
QVGradientContainer::operator==(const QVGradientContainer& other) const
{
	return fList == other.fList && fSx == other.fSx && fSy == other.fSy
		&& fEx == other.fEx && fEy == other.fEy && fShape == other.fShape
		&& fOffset == other.fOffset && fFreq == other.fFreq
		&& fAmplitude == other.fAmplitude && fStretch == other.fStretch;
}


void
QVGradientContainer::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddDouble(kSxKey, fSx);
	archive->AddDouble(kSyKey, fSy);
	archive->AddDouble(kExKey, fEx);
	archive->AddDouble(kEyKey, fEy);
	archive->AddInt32(kTypeKey, fShape);
	archive->AddDouble(kOffsetKey, fOffset);
	archive->AddDouble(kFreqKey, fFreq);
	archive->AddDouble(kAmplitudeKey, fAmplitude);
	archive->AddDouble(kStretchKey, fStretch);
	// The segment keys land in the same flat message, so they must differ from the nine above.
	if (fList != nullptr)
		fList->Archive(archive);
}


void
QVGradientContainer::SetName(const char*)
{
}


void
QVGradientContainer::SetSxSy(double x, double y)
{
	fSx = x;
	fSy = y;
}


void
QVGradientContainer::SetExEy(double x, double y)
{
	fEx = x;
	fEy = y;
}


double
QVGradientContainer::Angle() const
{
	// The arguments are x before y, so the angle is measured from straight down and then turned by
	// a quarter. Straight up gives atan2(0, -1) - pi/2 = pi/2; straight left gives -pi; coinciding
	// points give -pi/2.
	return atan2(fEx - fSx, fEy - fSy) - M_PI / 2.0;
}


void
QVGradientContainer::Save(BFile* file)
{
	if (file == nullptr)
		return;
	BMessage geometry(0);
	geometry.AddDouble(kSxKey, fSx);
	geometry.AddDouble(kSyKey, fSy);
	geometry.AddDouble(kExKey, fEx);
	geometry.AddDouble(kEyKey, fEy);
	geometry.AddInt32(kTypeKey, fShape);
	geometry.AddDouble(kOffsetKey, fOffset);
	geometry.AddDouble(kFreqKey, fFreq);
	geometry.AddDouble(kAmplitudeKey, fAmplitude);
	geometry.AddDouble(kStretchKey, fStretch);
	geometry.Flatten(file);

	if (fList != nullptr && fList->GetName() != nullptr)
		fList->save(file);
}


void
QVGradientContainer::Load(BFile* file)
{
	if (file == nullptr)
		return;
	BMessage geometry;
	// Without a whole geometry record the file's position is unknown, so
	// the segment record is not looked for either.
	if (geometry.Unflatten(file) != B_OK)
		return;
	geometry.FindDouble(kSxKey, &fSx);
	geometry.FindDouble(kSyKey, &fSy);
	geometry.FindDouble(kExKey, &fEx);
	geometry.FindDouble(kEyKey, &fEy);
	int32 shape;
	// BMessage reports success as B_OK, which is zero, so the result is compared here and not used
	// as a truth value as with QVMessage.
	if (geometry.FindInt32(kTypeKey, &shape) == B_OK && IsKnownShape(shape))
		fShape = static_cast<GradientType>(shape);
	geometry.FindDouble(kOffsetKey, &fOffset);
	geometry.FindDouble(kFreqKey, &fFreq);
	geometry.FindDouble(kAmplitudeKey, &fAmplitude);
	geometry.FindDouble(kStretchKey, &fStretch);

	// The file now stands just past the geometry, where Save puts the segment record of a named
	// list.
	if (fList != nullptr)
		fList->load(file);
}


void
QVGradientContainer::PrintToStream() const
{
	printf("QVGradientContainer {\n");
	printf("startx,starty,endx,endy,gradient_type,offset,freq,amplitude,"
		"strech\n[%f][%f][%f][%f][%d][%f][%f][%f][%f]\n", fSx, fSy, fEx, fEy,
		static_cast<int>(fShape), fOffset, fFreq, fAmplitude, fStretch);
	printf("}\n");
}
