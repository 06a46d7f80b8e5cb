// The "Shade" filter add-on of the layer tests: inverts red, green and blue
// of the pixels it covers, in place, and keeps one animated parameter, so
// that the tests see the layers register and unregister a filter's
// envelopes.
#include <vector>

#include "QVBitmap.h"
#include "QVEnvelopDouble.h"
#include "QVEnvelopManager.h"
#include "QVGenericFilter.h"
#include "QVMessage.h"
#include "../InvertBand.h"

namespace {

class ShadeFilter : public QVGenericFilter {
public:
	ShadeFilter() : fStrength(0u, "Strength") { fStrength.SetValue(1.0, 1); }

	const char* Name() override { return "Shade"; }
	bool UseSrcBitmapAsDest() override { return true; }
	int32 CPUCount() override { return 1; }

	bool PerformFilterThread(QVBitmap* src, QVBitmap* dst, QVBitmap*,
		QVRect<int32> band, QVRect<int32>, bool) override
	{
		return InvertBand(src, dst, band);
	}

	QVGenericFilter* Duplicate() override
	{
		ShadeFilter* copy = new ShadeFilter();
		if (UserName() != nullptr)
			copy->SetUserName(UserName());
		return copy;
	}

	void SetEnvelopOwner(int32 owner, int32) override
		{ fStrength.SetOwner(uint32(owner)); }
	void AddEnvelopToManager(QVEnvelopManager* manager) override
		{ manager->AddEnvelop(&fStrength); }
	void RemoveEnvelopFromManager(QVEnvelopManager* manager) override
		{ manager->RemoveEnvelop(&fStrength); }

private:
	QVEnvelopDouble fStrength;
};

}	// namespace

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return new ShadeFilter();
}
