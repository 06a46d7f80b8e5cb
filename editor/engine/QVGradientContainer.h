// A complete gradient as the editor stores it: start and end point in
// document coordinates, a shape, four shape parameters and a segment list
// (QVGradient) that it points to but does not own. It archives itself with
// its segments into a QVMessage and reads and writes the stand-alone
// gradient file.
#ifndef QV_GRADIENT_CONTAINER_H
#define QV_GRADIENT_CONTAINER_H

#include "SupportDefs.h"

class BFile;
class QVGradient;
class QVMessage;

// Shape of a gradient; stored as a 32-bit number ("GradType").
enum GradientType : int32 {
	GRADIENT_LINEAR = 0,
	GRADIENT_BILINEAR = 1,
	GRADIENT_RADIAL = 2,
	GRADIENT_SQUARE = 3,
	GRADIENT_CONICAL_SYMMETRIC = 4,
	GRADIENT_CONICAL_ASYMMETRIC = 5,
	GRADIENT_HYPERBOLIC = 6,
	GRADIENT_WAVE1 = 7,
	GRADIENT_WAVE2 = 8
};

// Display names of the shapes, by value.
extern const char* gradient_type[9];

class QVGradientContainer {
public:
	// A new default segment list (which the caller then owns, see below),
	// start (0, 0), end (1, 0), linear, offset 0, frequency 10, amplitude
	// 0.0666, stretch 4.
	QVGradientContainer();
	explicit QVGradientContainer(const char* name);
	// The defaults with `list` as the segment list.
	QVGradientContainer(const char* name, QVGradient* list);
	// Reads an archive written by Archive(); makes a new segment list.
	explicit QVGradientContainer(QVMessage* archive);
	// Releases nothing: whoever owns the container together with its list
	// deletes the list.
	virtual ~QVGradientContainer();

	QVGradientContainer(const QVGradientContainer&) = delete;
	// Copies the other's segments into this container's own list (deep),
	// then its points, shape and parameters.
	QVGradientContainer& operator=(const QVGradientContainer& other);
	// Same segment list object, equal points, shape and parameters.
	bool operator==(const QVGradientContainer& other) const;

	// Adds "Sx", "Sy", "Ex", "Ey", "GradType", "Offset", "Freq",
	// "Amplitude", "Stretch" and then the segment keys, unnested.
	void Archive(QVMessage* archive);

	double GetSx() const { return fSx; }
	double GetSy() const { return fSy; }
	double GetEx() const { return fEx; }
	double GetEy() const { return fEy; }
	double GetOffset() const { return fOffset; }
	double GetFreq() const { return fFreq; }
	double GetAmplitude() const { return fAmplitude; }
	double GetStrech() const { return fStretch; }
	GradientType GetGradientType() const { return fShape; }
	QVGradient* GetGradient() const { return fList; }
	const char* Name() const { return fName; }

	void SetOffset(double offset) { fOffset = offset; }
	void SetFreq(double freq) { fFreq = freq; }
	void SetAmplitude(double amplitude) { fAmplitude = amplitude; }
	void SetStrech(double stretch) { fStretch = stretch; }
	void SetGradientType(GradientType shape) { fShape = shape; }
	// Stores the pointer; the previous list is neither copied nor deleted.
	void SetGradient(QVGradient* list) { fList = list; }
	// Has no effect: nothing reads a container's name, which stays as the
	// constructor set it.
	void SetName(const char* name);

	virtual void SetSxSy(double x, double y);
	virtual void SetExEy(double x, double y);

	// 0 for an end point straight right of the start point, -pi/2 for one
	// straight below it (y grows downwards).
	double Angle() const;

	// The gradient file: the geometry record (a flattened platform message
	// with the nine fields) and, when the list has a name, its segment
	// record. Both do nothing for a null file; Load leaves whatever it
	// cannot read as it was.
	void Save(BFile* file);
	void Load(BFile* file);

	void PrintToStream() const;

protected:
	char* fName;
	QVGradient* fList;
	double fSx;
	double fSy;
	double fEx;
	double fEy;
	GradientType fShape;
	double fOffset;
	double fFreq;
	double fAmplitude;
	double fStretch;

private:
	void _SetDefaults();
};

#endif
