// The Levels filter: four tables built from the levels, applied a row at a
// time.
#include "LevelsFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "LevelsControl.h"
#include "QVBitmap.h"
#include "QVMessage.h"
#include "QVStringSlider.h"
#include "RGBASelector.h"

namespace {

// The filter turns four levels and four channel flags into 256-entry tables and maps each pixel's
// bytes through them. Changing a level or flag has no effect on pixels until the matching Process
// method rebuilds the table. The tables are shared between the panel and the filtering code, so
// they are stored and copied out under fTablesLock. Filtering runs either over bands of rows, each
// with its own copy of the tables, or over blocks that share the copy made by InitialiseProcess.
// The names here are the archive keys, used alike for writing and reading.
const char* const kRedKey = "Red";
const char* const kGreenKey = "Green";
const char* const kBlueKey = "Blue";
const char* const kAlphaKey = "Alpha";
const char* const kRedLevelKey = "RedRange";
const char* const kGreenLevelKey = "GreenRange";
const char* const kBlueLevelKey = "BlueRange";
const char* const kAlphaLevelKey = "AlphaRange";

// Pixel bytes in memory: blue, green, red, alpha.
inline uint32
map_pixel(uint32 pixel, const LevelsTables& tables)
{
	// For 0xff102030 the blue table gets 0x30, green 0x20, red 0x10 and alpha 0xff, and each
	// result goes back to the position it came from.
	return uint32(tables.blue[pixel & 0xff])
		| uint32(tables.green[(pixel >> 8) & 0xff]) << 8
		| uint32(tables.red[(pixel >> 16) & 0xff]) << 16
		| uint32(tables.alpha[pixel >> 24]) << 24;
}

}	// namespace


LevelsFilter::LevelsFilter()
	:
	fPanel(nullptr)
{
	_SetDefaults();
	ProcessLUT();
}


LevelsFilter::LevelsFilter(QVMessage* archive)
	:
	QVVandoralFilter(archive),
	fPanel(nullptr)
{
	// The defaults come first because _ReadArchive writes nothing when the archive is null; the
	// tables come last because they are computed from the fields.
	_SetDefaults();
	_ReadArchive(archive);
	ProcessLUT();
}


LevelsFilter::~LevelsFilter()
{
	// A panel in a gadget tree belongs to it; one taken out of it (the
	// filter panel does so when it closes) is the filter's.
	if (fPanel != nullptr && fPanel->Parent() == nullptr)
		delete fPanel;
}


const char*
LevelsFilter::Name()
{
	return "Levels";
}


int32
LevelsFilter::Type()
{
	// "Color"
	return 2;
}


bool
LevelsFilter::ReInitializeParameters()
{
	_SetDefaults();
	_MirrorIntoPanel();
	ProcessLUT();
	return true;
}


bool
LevelsFilter::PerformFilterThread(QVBitmap* source, QVBitmap* destination,
	QVBitmap* mask, QVRect<int32> band, QVRect<int32>, bool)
{
	// Must come before the width is computed: with left 5 and right 3 the unsigned difference
	// would wrap to a huge size.
	if (band.left > band.right || band.top > band.bottom)
		return true;
	// One copy serves the whole band, so a level moved in the panel meanwhile cannot change the
	// mapping between two rows.
	const LevelsTables tables = Tables();
	// Both edges belong to the band: 10 to 19 is 10 pixels.
	const size_t width = size_t(band.right - band.left) + 1;
	std::vector<uint32> sourceRow(width);
	std::vector<uint32> maskRow(width);
	std::vector<uint32> destinationRow(width);
	for (int32 y = band.top; y <= band.bottom; y++) {
		// Checked once per row. A stopped run still returns true, and the rows already written
		// stay.
		if (MustStop())
			return true;
		source->GetLineAt(y, band.left, band.right, true, sourceRow.data());
		// Without a mask every pixel passes.
		if (mask != nullptr)
			mask->GetLineAt(y, band.left, band.right, true, maskRow.data());
		else
			std::fill(maskRow.begin(), maskRow.end(), 0xff000000u);
		// A row the mask lets through whole needs no destination pixels.
		size_t open = 0;
		// Stops at the first pixel with a mask alpha of 0. Any other alpha lets the pixel through
		// fully; there is no blending.
		while (open < width && (maskRow[open] >> 24) != 0)
			open++;
		if (open == width) {
			for (size_t x = 0; x < width; x++)
				destinationRow[x] = map_pixel(sourceRow[x], tables);
		} else {
			// The whole row is written back below, so pixels the mask shuts out need their present
			// values in the buffer.
			destination->GetLineAt(y, band.left, band.right, true,
				destinationRow.data());
			for (size_t x = 0; x < width; x++) {
				if ((maskRow[x] >> 24) != 0)
					destinationRow[x] = map_pixel(sourceRow[x], tables);
			}
		}
		destination->SetLineAt(destinationRow.data(), y, band.left, band.right);
	}
	return true;
}


bool
LevelsFilter::OffersBlockPath()
{
	return true;
}


bool
LevelsFilter::InitialiseProcess(QVBitmap*, QVBitmap*, QVBitmap*, QVRect<int32>,
	bool)
{
	// Has to run before the blocks, which read this copy without taking the lock.
	fRunTables = Tables();
	return true;
}


bool
LevelsFilter::PerformFilterBlock(const qv_filter_block& block)
{
	const LevelsTables& tables = fRunTables;
	for (int32 y = 0; y < block.height; y++) {
		// The stride counts pixels, not bytes, since it is added to uint32 pointers. Source,
		// destination and mask share the same offset.
		const size_t start = size_t(y) * block.stride;
		const uint32* source = block.source + start;
		uint32* destination = block.destination + start;
		if (block.mask == nullptr) {
			for (int32 x = 0; x < block.width; x++)
				destination[x] = map_pixel(source[x], tables);
			continue;
		}
		// Where the mask shuts a pixel out, the destination keeps its own.
		const uint32* mask = block.mask + start;
		for (int32 x = 0; x < block.width; x++) {
			if ((mask[x] >> 24) != 0)
				destination[x] = map_pixel(source[x], tables);
		}
	}
	return true;
}


void
LevelsFilter::ArchiveFilterParameters(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddBool(kRedKey, fRed);
	archive->AddBool(kGreenKey, fGreen);
	archive->AddBool(kBlueKey, fBlue);
	archive->AddBool(kAlphaKey, fAlpha);
	archive->AddFloat(kRedLevelKey, fRedLevel);
	archive->AddFloat(kGreenLevelKey, fGreenLevel);
	archive->AddFloat(kBlueLevelKey, fBlueLevel);
	archive->AddFloat(kAlphaLevelKey, fAlphaLevel);
}


// The fields are read first, since both the gadgets and the tables are set from them.
void
LevelsFilter::RestoreFilterParameters(QVMessage* archive)
{
	_ReadArchive(archive);
	_MirrorIntoPanel();
	ProcessLUT();
}


// Copies by way of an archive. The new filter computes its own tables and has no panel.
QVGenericFilter*
LevelsFilter::Duplicate()
{
	QVMessage archive(uint32(0));
	ArchiveParameters(&archive);
	LevelsFilter* copy = new LevelsFilter(&archive);
	copy->Init();
	return copy;
}


QVControl*
LevelsFilter::CreateOptionQVControl()
{
	// The panel is made on first request and the same one is returned afterwards. The destructor
	// deletes it only if it has no parent.
	if (fPanel == nullptr)
		fPanel = new MyControl(this, nullptr, 0);
	return fPanel;
}


void
LevelsFilter::ProcessLUT()
{
	ProcessRedLUT();
	ProcessGreenLUT();
	ProcessBlueLUT();
	ProcessAlphaLUT();
}


void
LevelsFilter::ProcessRedLUT()
{
	// The table is computed locally and then stored, so the lock is held for the copy alone and
	// readers never see a half-built table.
	uint8 table[256];
	BuildTable(fRedLevel, fRed, table);
	_Store(fTables.red, table);
}


void
LevelsFilter::ProcessGreenLUT()
{
	uint8 table[256];
	BuildTable(fGreenLevel, fGreen, table);
	_Store(fTables.green, table);
}


void
LevelsFilter::ProcessBlueLUT()
{
	uint8 table[256];
	BuildTable(fBlueLevel, fBlue, table);
	_Store(fTables.blue, table);
}


void
LevelsFilter::ProcessAlphaLUT()
{
	uint8 table[256];
	BuildTable(fAlphaLevel, fAlpha, table);
	_Store(fTables.alpha, table);
}


void
LevelsFilter::DupLUTFromRed()
{
	// One lock covers all three copies, so Tables() cannot return a set in which only some
	// channels follow red.
	std::lock_guard<std::mutex> lock(fTablesLock);
	memcpy(fTables.green, fTables.red, 256);
	memcpy(fTables.blue, fTables.red, 256);
	memcpy(fTables.alpha, fTables.red, 256);
}


LevelsTables
LevelsFilter::Tables()
{
	std::lock_guard<std::mutex> lock(fTablesLock);
	return fTables;
}


void
LevelsFilter::BuildTable(float level, bool flag, uint8* table)
{
	// Cubing keeps the sign and makes small levels gentle: 25 gives 1, 50 gives 8, 100 gives 64
	// and -50 gives -8.
	const float a = float(pow(double(level) / 25.0, 3.0));
	if (a == 0 || !flag) {
		for (int32 i = 0; i < 256; i++)
			table[i] = uint8(i);
		return;
	}
	if (a > 0) {
		// Dividing by the logarithm at 255 scales the curve to end at 255. At level 25, a is 1 and
		// input 15 gives 255 * log(16) / log(256) = 127.5, stored as 127.
		const float d = float(log(255.0 * a + 1.0));
		for (int32 i = 0; i < 255; i++)
			table[i] = uint8(int32(255.0 * log(i * double(a) + 1.0) / d));
		// Set directly, so that rounding cannot turn the top value into 254.
		table[255] = 255;
		return;
	}
	// The inverse of the positive curve of |a|, rounded down: for each
	// output r the largest t with curve[t] <= r.
	const float b = -a;
	const float d = float(log(255.0 * b + 1.0));
	float curve[256];
	for (int32 s = 0; s < 255; s++)
		curve[s] = float(255.0 * log(s * double(b) + 1.0) / d);
	curve[255] = 255.0f;
	// Output 0 matches no interval below, because curve[0] is 0 and not less than 0, so it relies
	// on this clearing.
	memset(table, 0, 256);
	for (int32 r = 0; r < 256; r++) {
		for (int32 s = 0; s < 255; s++) {
			// The curve rises steadily, so at most one interval fits. At level -25, curve[15] is
			// about 127.5 and curve[16] about 130.3, so r = 128 gives 15.
			if (curve[s] < r && r <= curve[s + 1]) {
				// The quotient is above 0 and at most 1, so the cast adds 1 only when r meets the
				// upper end exactly. That is how r = 255 gives 254 + 1 = 255.
				table[r] = uint8(s
					+ int32((r - curve[s]) / (curve[s + 1] - curve[s])));
				break;
			}
		}
	}
}


void
LevelsFilter::_SetDefaults()
{
	fRed = true;
	fGreen = true;
	fBlue = true;
	fAlpha = false;
	fRedLevel = 0;
	fBlueLevel = 0;
	fGreenLevel = 0;
	fAlphaLevel = 0;
}


void
LevelsFilter::_ReadArchive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->FindBool(kRedKey, &fRed);
	archive->FindBool(kGreenKey, &fGreen);
	archive->FindBool(kBlueKey, &fBlue);
	archive->FindBool(kAlphaKey, &fAlpha);
	archive->FindFloat(kRedLevelKey, &fRedLevel);
	archive->FindFloat(kGreenLevelKey, &fGreenLevel);
	archive->FindFloat(kBlueLevelKey, &fBlueLevel);
	archive->FindFloat(kAlphaLevelKey, &fAlphaLevel);
}


// Sets the panel's gadgets from the filter without sending their messages.
void
LevelsFilter::_MirrorIntoPanel()
{
	if (fPanel == nullptr)
		return;
	fPanel->Selector()->SetRGBA(fRed, fGreen, fBlue, fAlpha);
	// The master slider shows the red level, the one it also writes.
	fPanel->MasterSlider()->SetCurrentValue(fRedLevel, true);
	fPanel->RedSlider()->SetCurrentValue(fRedLevel, true);
	fPanel->GreenSlider()->SetCurrentValue(fGreenLevel, true);
	fPanel->BlueSlider()->SetCurrentValue(fBlueLevel, true);
	fPanel->AlphaSlider()->SetCurrentValue(fAlphaLevel, true);
}


// The destination must be one of the arrays in fTables, since that is what the lock guards; both
// sides hold 256 bytes.
void
LevelsFilter::_Store(uint8* table, const uint8* values)
{
	std::lock_guard<std::mutex> lock(fTablesLock);
	memcpy(table, values, 256);
}

