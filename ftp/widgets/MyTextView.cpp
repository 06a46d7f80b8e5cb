// The keyword-colouring comment view of the connection form.
#include "MyTextView.h"

#include <cstdlib>
#include <cstring>

#include "Font.h"

namespace {

// The team's name with and without its blank, the maker's name alone and
// with ",", "." and ",INC", four persons' first and last names, the
// product's name in parts and whole, then the platform words, "FUN", "MP",
// a soft drink, the smileys and the punctuation.
const char* const kKeywords[MyTextView::kKeywordCount] = {
	"VANDORAL TEAM ", "VANDORAL TEAM",
	"OSTREL", "OSTREL,", "OSTREL.", "OSTREL,INC",
	"MARELLE", "QUINTARD", "ODILE", "BRANVEC", "TEODOR", "LASCOU", "PERRINE", "JANVAUX", "ELOI",
	"DRO", "VI", "DROVI",
	"FTP",
	"BE", "BE,", "BE.", "BEOS", "INTEL", "BEBOX", "PPC", "RISC", "X86",
	"FUN", "MP", "FIZZCOLA",
	":P", "8P", ":)", ":))", ":-)", "8)", "8-)",
	"!", "?", "!!", "??", "!?", "?!",
};

// Commas, exclamation marks and question marks do not end a word, so "BE," reaches the keyword
// test in one piece and matches its own entry.
bool Delimiter(char c)
{
	return c == ' ' || c == '\n' || c == '\r' || c == '.' || c == '\t';
}

}  // namespace

const char* const* MyTextView::Keywords() { return kKeywords; }

MyTextView::MyTextView(BRect frame, const char* name, BRect textRect)
	: BTextView(frame, name, textRect, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	  fKeywords(kKeywords, kKeywords + kKeywordCount)
{
	// Needed for single words to have colours of their own.
	SetStylable(true);
	BFont font;
	font.SetFamilyAndStyle("Swis721 BT", "Roman");
	font.SetSize(11);
	rgb_color blue = {0, 0, 255, 255};
	SetFontAndColor(&font, B_FONT_ALL, &blue);
}

MyTextView::~MyTextView() = default;

void MyTextView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 start = 0, end = 0;
	GetSelection(&start, &end);
	// The key goes in first, so that CheckAll sees the changed text. It then restyles the whole
	// text, not just the word at the cursor.
	BTextView::KeyDown(bytes, numBytes);
	if (start != end)
		Invalidate();
	CheckAll();
}

// Cuts the text at each delimiter. "BE OK" gives "BE" with the range 0 to 3, then "OK" with 3 to
// 5. Two delimiters in a row give an empty word, which matches no keyword and just styles the
// delimiter black.
void MyTextView::CheckAll()
{
	const char* text = Text();
	int32 length = TextLength();
	int32 s = 0;
	while (s < length) {
		int32 j = s;
		while (j < length && !Delimiter(text[j]))
			j++;
		char* word = static_cast<char*>(malloc(j - s + 1));
		memcpy(word, text + s, j - s);
		word[j - s] = '\0';
		// The delimiter takes the word's style.
		int32 end = j < length ? j + 1 : length;
		Hilight(word, s, end);
		// Fetched again because Hilight has worked on the view meanwhile. The length still holds,
		// as only styles change.
		text = Text();
		s = j + 1;
	}
}

void MyTextView::Hilight(char* word, int32 start, int32 end)
{
	bool keyword = IsMc(MinMaj(word));
	BFont font;
	font.SetFamilyAndStyle("Swis721 BT", "Roman");
	font.SetSize(10);
	rgb_color color = keyword ? rgb_color{0, 0, 150, 255} : rgb_color{0, 0, 0, 255};
	int32 selStart = 0, selEnd = 0;
	// Styles apply to the selection, so the user's own is saved, replaced by the word's range and
	// put back.
	GetSelection(&selStart, &selEnd);
	Select(start, end);
	SetFontAndColor(&font, B_FONT_ALL, &color);
	Select(selStart, selEnd);
	free(word);
}

// Works in place and changes only a to z; accented letters keep their bytes. Null gives a new
// empty string that the caller must free.
char* MyTextView::MinMaj(char* text)
{
	if (text == nullptr)
		return static_cast<char*>(calloc(1, 1));
	for (char* c = text; *c != '\0'; c++) {
		if (*c >= 'a' && *c <= 'z')
			*c = static_cast<char>(*c - 'a' + 'A');
	}
	return text;
}

// Compares with case, so the word must have been through MinMaj first.
bool MyTextView::IsMc(const char* word) const
{
	if (word == nullptr)
		return false;
	for (const char* keyword : fKeywords) {
		if (strcmp(keyword, word) == 0)
			return true;
	}
	return false;
}

char* MyTextView::Duplicate(const char* text) { return text != nullptr ? strdup(text) : nullptr; }

// A single quote mark passes, being both the first and the last character.
bool MyTextView::IsString(const char* word)
{
	size_t length = word != nullptr ? strlen(word) : 0;
	return length >= 1 && word[0] == '"' && word[length - 1] == '"';
}

// Digits only: a sign or a point fails, while null and the empty string pass.
bool MyTextView::IsNum(const char* word)
{
	if (word == nullptr)
		return true;
	for (const char* c = word; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return false;
	}
	return true;
}
