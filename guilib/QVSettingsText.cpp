// Lines, keys and values of the toolkit settings file.
#include "QVSettingsText.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Font.h"

namespace tessaline_detail {

namespace {

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A number of the file as its reader takes it: blanks, an optional sign and
// at least one digit.
struct SettingsNumber {
	bool negative = false;
	// The digits' value, no longer grown once past int32's range.
	int64 magnitude = 0;
	// The digits' value modulo 256.
	unsigned lowByte = 0;
};

// Reads a number at `c` and moves `c` past its digits; false when no digit
// follows the blanks and the sign.
bool ReadNumber(const char*& c, SettingsNumber* number)
{
	while (IsBlank(*c))
		c++;
	if (*c == '-' || *c == '+')
		number->negative = *c++ == '-';
	if (*c < '0' || *c > '9')
		return false;
	for (; *c >= '0' && *c <= '9'; c++) {
		const unsigned digit = unsigned(*c - '0');
		if (number->magnitude <= int64(INT32_MAX) + 1)
			number->magnitude = number->magnitude * 10 + digit;
		number->lowByte = (number->lowByte * 10 + digit) & 0xFF;
	}
	return true;
}

}  // namespace

SettingsLine SplitSettingsLine(const std::string& line)
{
	SettingsLine parts;
	const size_t keyStart = line.find_first_not_of(" =");
	if (keyStart == std::string::npos)
		return parts;
	const size_t keyEnd = line.find_first_of(" =", keyStart);
	if (keyEnd == std::string::npos) {
		parts.key = line.substr(keyStart);
		return parts;
	}
	parts.key = line.substr(keyStart, keyEnd - keyStart);
	parts.rest = line.substr(keyEnd + 1);
	const size_t valueStart = parts.rest.find_first_not_of(" =");
	if (valueStart != std::string::npos) {
		const size_t valueEnd = parts.rest.find_last_not_of(" \n");
		if (valueEnd != std::string::npos && valueEnd >= valueStart)
			parts.value = parts.rest.substr(valueStart, valueEnd + 1 - valueStart);
	}
	return parts;
}

bool ParseSettingsInteger(const char* text, int32* value)
{
	SettingsNumber number;
	if (!ReadNumber(text, &number))
		return false;
	const int64 result = number.negative ? -number.magnitude : number.magnitude;
	*value = int32(result > INT32_MAX ? INT32_MAX : result < INT32_MIN ? INT32_MIN : result);
	return true;
}

qv_color ParseSettingsColor(const char* text)
{
	uint8 parts[4] = {0, 0, 0, 0};
	const char* c = text;
	for (int i = 0; i < 4; i++) {
		SettingsNumber number;
		if (!ReadNumber(c, &number))
			break;
		parts[i] = uint8(number.negative ? (256 - number.lowByte) & 0xFF : number.lowByte);
		if (*c != ',')
			break;
		c++;
	}
	return qv_color(parts[0], parts[1], parts[2], parts[3]);
}

float BoundedFontSize(float size)
{
	if (!(size > 0.0f))
		return size;
	return std::min(std::max(size, kMinFontSize), kMaxFontSize);
}

float SettingsFontSize(float size)
{
	if (!(size > 0.0f))
		return size;
	return std::min(std::max(size, kMinSettingsFontSize), kMaxSettingsFontSize);
}

bool ParseSettingsFont(const std::string& text, std::string* family, std::string* style,
	float* size)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	while (start < text.size() && pieces.size() < 3) {
		size_t end = text.find_first_of(",\n", start);
		if (end == std::string::npos)
			end = text.size();
		if (end > start)
			pieces.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	if (pieces.size() < 3)
		return false;
	pieces[0].erase(0, pieces[0].find_first_not_of(" ="));
	if (pieces[0].size() > B_FONT_FAMILY_LENGTH || pieces[1].size() > B_FONT_STYLE_LENGTH)
		return false;
	*family = pieces[0];
	*style = pieces[1];
	*size = SettingsFontSize(float(std::strtod(pieces[2].c_str(), nullptr)));
	return true;
}

}  // namespace tessaline_detail
