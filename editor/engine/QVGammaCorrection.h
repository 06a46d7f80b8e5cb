// Monitor gamma: one exponent per colour channel and the three 256-entry
// look-up tables built from them. Everything the editor puts on screen goes
// through the tables of the one global instance, qv_gamma_correction;
// documents and exported files are never corrected.
#ifndef QV_GAMMA_CORRECTION_H
#define QV_GAMMA_CORRECTION_H

#include "SupportDefs.h"

class QVMessage;

// What code of the gamma settings message: the doubles "red", "grn", "blu".
constexpr uint32 kQVGammaMessageWhat = 0x47616D50;	// 'GamP'

class QVGammaCorrection {
public:
	// All three gamma values 1.0, so the tables start as the identity.
	QVGammaCorrection();

	// Rebuilds the three tables from the three values: entry i is
	// 255 × (i / 255)^(1 / gamma), kept between 0 and 255 and cut towards
	// zero. A gamma of 0 gives 0 everywhere but entry 255.
	void CreateLookUpTable();

	// Takes each of "red", "grn" and "blu" that a 'GamP' message holds
	// (values that are not finite numbers are skipped) and rebuilds the
	// tables. A message with another what code changes nothing.
	void LoadFromMessage(QVMessage& message);
	// Empties the message, makes it 'GamP' and adds "red", "grn", "blu".
	void SaveToMessage(QVMessage& message);

	// The settings file: the flattened 'GamP' message, at a path of the
	// virtual file system. Loading a file that is missing, unreadable or not
	// a message leaves the values and tables as they were and answers an
	// error; a message of another what code is read but changes nothing.
	// Saving makes the missing folders above the file.
	status_t LoadFromFile(const char* path);
	status_t SaveToFile(const char* path);

	// Opens the "Monitor Gamma Adjustment" window around the gamma panel.
	// Defined with the editor's panels, which own that panel.
	void ShowPanel();

	// The panel writes new values with these and then calls
	// CreateLookUpTable(); readers use the tables.
	double Red() const { return fRed; }
	double Green() const { return fGreen; }
	double Blue() const { return fBlue; }
	void SetRed(double gamma) { fRed = gamma; }
	void SetGreen(double gamma) { fGreen = gamma; }
	void SetBlue(double gamma) { fBlue = gamma; }

	const uint8* RedTable() const { return fRedTable; }
	const uint8* GreenTable() const { return fGreenTable; }
	const uint8* BlueTable() const { return fBlueTable; }

	// A 32-bit pixel (0xAARRGGBB) through the tables, made opaque.
	uint32 Correct(uint32 pixel) const
	{
		return 0xFF000000u
			| static_cast<uint32>(fRedTable[(pixel >> 16) & 0xFF]) << 16
			| static_cast<uint32>(fGreenTable[(pixel >> 8) & 0xFF]) << 8
			| static_cast<uint32>(fBlueTable[pixel & 0xFF]);
	}

private:
	double fRed;
	double fGreen;
	double fBlue;
	uint8 fRedTable[256];
	uint8 fGreenTable[256];
	uint8 fBlueTable[256];
};

// The monitor gamma of the running program. No lock guards it: it is written
// at start-up, by the gamma panel and at quit, and read by the views'
// drawing.
extern QVGammaCorrection qv_gamma_correction;

#endif
