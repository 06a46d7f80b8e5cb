// The pieces of the toolkit settings file's text that every reader of it
// shares: the file cut into lines, a line cut into key and value, and the
// number, colour and font values.
#ifndef QVSETTINGSTEXT_H
#define QVSETTINGSTEXT_H

#include <string>

#include "QVColor.h"
#include "SupportDefs.h"

namespace tessaline_detail {

// A line of the file is read in pieces of at most this many bytes; a longer
// line reads as several lines.
constexpr size_t kSettingsLinePiece = 1023;

// Calls `piece(start, length)` for each piece of `text` in order: up to and
// including a newline, but at most kSettingsLinePiece bytes.
template <class Piece>
void ForEachSettingsPiece(const std::string& text, Piece piece)
{
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		size_t next = end == std::string::npos ? text.size() : end + 1;
		if (next - start > kSettingsLinePiece)
			next = start + kSettingsLinePiece;
		piece(start, next - start);
		start = next;
	}
}

struct SettingsLine {
	// The first run of characters other than blank and "="; tab, carriage
	// return and a newline the line still holds belong to it.
	std::string key;
	// All behind the character that ended the key.
	std::string rest;
	// The rest without leading blanks and "=" and without trailing blanks
	// and newlines (a carriage return stays).
	std::string value;
};

// Cuts a line; a line without a key gives an empty key.
SettingsLine SplitSettingsLine(const std::string& line);

// A decimal integer as "%ld" reads it: white space skipped, an optional
// sign, at least one digit; clamped to 32 bits. False without a number.
bool ParseSettingsInteger(const char* text, int32* value);

// "R,G,B,A": each number taken modulo 256 (its lowest byte), numbers
// missing at the end 0.
qv_color ParseSettingsColor(const char* text);

// The font sizes the toolkit takes, in points: those of the font picker's
// size box. A size read from a file or a bound value is brought into them
// (a size that is no positive number is left for the font to refuse), so
// that no file can ask every program for glyphs of tens of thousands of
// pixels.
const float kMinFontSize = 0.1f;
const float kMaxFontSize = 3600.0f;
float BoundedFontSize(float size);

// The sizes of the toolkit's own fonts (the settings' normal, fixed, title,
// small and large fonts), in points: every window of every program stays
// readable and on the screen with any of them. A size read from the
// settings is brought into them (a size that is no positive number is
// left for the font to refuse).
const float kMinSettingsFontSize = 6.0f;
const float kMaxSettingsFontSize = 72.0f;
float SettingsFontSize(float size);

// A font value: `text` cut at commas and newlines (empty pieces skipped);
// the first piece without its leading "=" and blanks is the family, the
// second the style, the third the size (bounded as the settings' fonts
// are). False when a piece is missing or a name is longer than the
// platform's 63 bytes.
bool ParseSettingsFont(const std::string& text, std::string* family, std::string* style,
	float* size);

}  // namespace tessaline_detail

#endif
