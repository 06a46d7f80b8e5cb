// The "Invert" filter add-on: inverts red, green and blue, block by block
// where the bitmaps allow it and row by row otherwise, keeping alpha, by an
// amount from 0 (nothing) to 255 (full inversion).
#include <cstdint>
#include <vector>

#include "QVBitmap.h"
#include "QVMessage.h"
#include "QVVandoralFilter.h"

namespace {

class InvertFilter : public QVVandoralFilter {
public:
	InvertFilter() : fAmount(255) {}

	const char* Name() override { return "Invert"; }
	int32 Type() override { return 2; }

	bool InitialiseProcess(QVBitmap*, QVBitmap*, QVBitmap*, QVRect<int32> rect,
		bool) override
	{
		SetMaxProgressValue(rect.bottom - rect.top + 1);
		return true;
	}

	bool PerformFilterThread(QVBitmap* src, QVBitmap* dst, QVBitmap*,
		QVRect<int32> band, QVRect<int32>, bool) override
	{
		if (band.left > band.right)
			return true;
		std::vector<uint32> row(static_cast<size_t>(band.right - band.left) + 1);
		for (int32 y = band.top; y <= band.bottom; y++) {
			if (MustStop())
				return false;
			src->GetLineAt(y, band.left, band.right, false, row.data());
			InvertRun(row.data(), row.data(), static_cast<int32>(row.size()));
			dst->SetLineAt(row.data(), y, band.left, band.right);
			IncProgressValue();
		}
		return true;
	}

	// Each pixel stands alone: the blocks are inverted where they lie.
	bool OffersBlockPath() override { return true; }

	bool PerformFilterBlock(const qv_filter_block& block) override
	{
		// A piece as wide as its block is one run of pixels.
		if (block.width == block.stride) {
			InvertRun(block.source, block.destination,
				block.width * block.height);
			return true;
		}
		for (int32 y = 0; y < block.height; y++) {
			const size_t start = static_cast<size_t>(y) * block.stride;
			InvertRun(block.source + start, block.destination + start,
				block.width);
		}
		return true;
	}

	QVGenericFilter* Duplicate() override
	{
		InvertFilter* copy = new InvertFilter();
		copy->fAmount = fAmount;
		if (UserName() != nullptr)
			copy->SetUserName(UserName());
		return copy;
	}

	void ArchiveFilterParameters(QVMessage* archive) override
	{
		archive->AddInt32("Invert:Amount", fAmount);
	}

	void RestoreFilterParameters(QVMessage* archive) override
	{
		int32 amount;
		if (archive != nullptr && archive->FindInt32("Invert:Amount", &amount))
			fAmount = amount < 0 ? 0 : (amount > 255 ? 255 : amount);
	}

private:
	void InvertRun(const uint32* in, uint32* out, int32 count) const
	{
		const uint32 amount = static_cast<uint32>(fAmount);
		if (amount == 255) {
			for (int32 i = 0; i < count; i++)
				out[i] = in[i] ^ 0x00ffffff;
			return;
		}
		for (int32 i = 0; i < count; i++) {
			const uint32 pixel = in[i];
			uint32 result = pixel & 0xff000000;
			for (int shift = 0; shift < 24; shift += 8) {
				uint32 c = (pixel >> shift) & 0xff;
				uint32 inverted = 255 - c;
				uint32 mixed = (c * (255 - amount) + inverted * amount) / 255;
				result |= mixed << shift;
			}
			out[i] = result;
		}
	}

	int32 fAmount;
};

}	// namespace

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new InvertFilter();
}
