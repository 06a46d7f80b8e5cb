// Cursors: the 68-byte cursor blocks the programs pass around (byte 0 the
// size, 16; byte 1 the depth, 1; bytes 2 and 3 the hot spot's row and
// column; 32 bytes of colour bits, a set bit black; 32 bytes of mask, a set
// bit drawn), the two system cursors, and the application's current cursor,
// which the display shows over every window.
#ifndef PLATFORM_CURSOR_H
#define PLATFORM_CURSOR_H

#include "SupportDefs.h"

enum { B_CURSOR_DATA_SIZE = 68 };

// The default pointing hand and the text beam.
extern const uint8 B_HAND_CURSOR[B_CURSOR_DATA_SIZE];
extern const uint8 B_I_BEAM_CURSOR[B_CURSOR_DATA_SIZE];

// A cursor made from a cursor block (copied).
class BCursor {
public:
  explicit BCursor(const void* cursorData);
  BCursor(const BCursor& other);
  BCursor& operator=(const BCursor& other);
  ~BCursor();

  // False when the block was not a 16 x 16, 1-bit cursor.
  bool IsValid() const { return fValid; }
  const uint8* Data() const { return fData; }

private:
  uint8 fData[B_CURSOR_DATA_SIZE];
  bool fValid;
};

// Makes `cursorData` (a cursor block) the application's cursor; blocks that
// are not 16 x 16, 1-bit cursors are ignored. Shown by the display at once.
void platform_set_cursor(const void* cursorData);
// The application's cursor block now (B_HAND_CURSOR until one is set).
const uint8* platform_current_cursor();

#endif
