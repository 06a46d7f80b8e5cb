// The text/enriched reader of the mail text view, then its writer on the
// spans read (each span's text as one run), and the reader again on what
// the writer made. Inputs are capped so that each one stays fast.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ParlecTextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 200000)
		return 0;
	const rgb_color black = {0, 0, 0, 255};
	std::string source(reinterpret_cast<const char*>(data), size);
	String plain;
	std::vector<ParlecTextViewEnrichedTextStructure> spans;
	parlec_read_enriched(source.data(), int32(source.size()), black, &plain, &spans);
	std::vector<ParlecEnrichedRun> runs;
	for (const ParlecTextViewEnrichedTextStructure& span : spans) {
		// A span whose first closing command comes before its last opening
		// one ends before it starts; the view skips it.
		if (span.debut_nouveau < 0 || span.fin_nouveau < 0 || uint32(span.debut_nouveau) > plain.Length() ||
		    uint32(span.fin_nouveau) > plain.Length())
			__builtin_trap();
		if (span.fin_nouveau < span.debut_nouveau)
			continue;
		ParlecEnrichedRun run;
		run.text.assign(plain.Text() + span.debut_nouveau, size_t(span.fin_nouveau - span.debut_nouveau));
		run.font_differs = span.bigger != span.smaller;
		run.size_difference = 2.0f * float(span.bigger - span.smaller);
		run.style = span.bold ? (span.italic ? "Bold Italic" : "Bold") : (span.italic ? "Italic" : "Regular");
		run.colour = span.colour;
		runs.push_back(run);
		if (runs.size() > 50)
			break;
	}
	String written;
	parlec_write_enriched(runs, {black}, &written);
	String again;
	std::vector<ParlecTextViewEnrichedTextStructure> more;
	parlec_read_enriched(written.Text(), int32(written.Length()), black, &again, &more);
	return 0;
}
