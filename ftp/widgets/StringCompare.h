// Case-insensitive name order of the file lists and the colour-channel
// helpers of the multi-column list's raised and sunken shades.
#ifndef DROVI_STRING_COMPARE_H
#define DROVI_STRING_COMPARE_H

#include "SupportDefs.h"

// Compares exactly n bytes as unsigned values after folding only A to Z to
// small letters; a NUL byte is compared like any other. -1, 0 or 1.
int32 cistrncmp(const char* a, const char* b, int32 n);
// Compares the common prefix with cistrncmp; on a tie the shorter string is
// the smaller. -1, 0 or 1.
int32 cistrcmp(const char* a, const char* b);

// The channel value plus delta, at most 255.
uint8 UpColor(uint8 c, int delta);
// The channel value minus delta, at least 0.
uint8 DownColor(uint8 c, int delta);

#endif
