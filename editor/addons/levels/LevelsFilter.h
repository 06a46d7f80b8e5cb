// The "Levels" filter add-on: maps each of the four channels of every pixel
// the mask lets through by a 256-entry table of its own. Each table is a
// logarithmic curve whose strength is one level per channel (-100..100): a
// positive level lifts the channel, a negative one lowers it by the inverse
// curve, level 0 or a switched-off channel leaves it unchanged.
#ifndef LEVELS_FILTER_H
#define LEVELS_FILTER_H

#include <cstdint>
#include <mutex>

#include "QVVandoralFilter.h"

class MyControl;

// The four tables, red, green, blue, alpha.
struct LevelsTables {
	uint8 red[256];
	uint8 green[256];
	uint8 blue[256];
	uint8 alpha[256];
};

class LevelsFilter : public QVVandoralFilter {
public:
	LevelsFilter();
	explicit LevelsFilter(QVMessage* archive);
	// Deletes the panel unless a gadget tree holds it.
	~LevelsFilter() override;

	const char* Name() override;
	int32 Type() override;
	bool ReInitializeParameters() override;
	bool PerformFilterThread(QVBitmap* source, QVBitmap* destination,
		QVBitmap* mask, QVRect<int32> band, QVRect<int32> frame,
		bool flag) override;
	// Each pixel is mapped alone: the blocks are mapped where they lie,
	// with the tables taken when the run starts.
	bool OffersBlockPath() override;
	bool InitialiseProcess(QVBitmap* source, QVBitmap* destination,
		QVBitmap* mask, QVRect<int32> rect, bool flag) override;
	bool PerformFilterBlock(const qv_filter_block& block) override;
	void ArchiveFilterParameters(QVMessage* archive) override;
	void RestoreFilterParameters(QVMessage* archive) override;
	QVGenericFilter* Duplicate() override;
	QVControl* CreateOptionQVControl() override;

	void ProcessLUT();
	void ProcessRedLUT();
	void ProcessGreenLUT();
	void ProcessBlueLUT();
	void ProcessAlphaLUT();
	void DupLUTFromRed();

	// A copy of the four tables as they are now. The pixel passes take
	// one when they start, so that a rebuild in the panel's thread never
	// changes a table under a running pass.
	LevelsTables Tables();

	// Builds one table from a level and a flag.
	static void BuildTable(float level, bool flag, uint8* table);

	MyControl* Panel() const { return fPanel; }

	// The panel's window thread writes these while it handles a message.
	bool fRed;
	bool fGreen;
	bool fBlue;
	bool fAlpha;
	float fRedLevel;
	float fBlueLevel;
	float fGreenLevel;
	float fAlphaLevel;

private:
	void _SetDefaults();
	void _ReadArchive(QVMessage* archive);
	void _MirrorIntoPanel();
	void _Store(uint8* table, const uint8* values);

	MyControl* fPanel;
	std::mutex fTablesLock;
	LevelsTables fTables;
	// The tables of the run under way, for its blocks.
	LevelsTables fRunTables{};
};

#endif
