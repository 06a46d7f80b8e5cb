// The multi-line comment field of the connection form: after every key it
// colours the words of a fixed list of 44 keywords dark blue and every other
// word black.
#ifndef DROVI_MY_TEXT_VIEW_H
#define DROVI_MY_TEXT_VIEW_H

#include <vector>

#include "TextView.h"

class MyTextView : public BTextView {
public:
	static const int32 kKeywordCount = 44;

	MyTextView(BRect frame, const char* name, BRect textRect);
	~MyTextView() override;

	void KeyDown(const char* bytes, int32 numBytes) override;

	void CheckAll();
	// Takes ownership of word (from malloc) and releases it.
	void Hilight(char* word, int32 start, int32 end);
	static char* MinMaj(char* text);
	bool IsMc(const char* word) const;
	static char* Duplicate(const char* text);
	static bool IsString(const char* word);
	static bool IsNum(const char* word);

	static const char* const* Keywords();

private:
	std::vector<const char*> fKeywords;
};

#endif
