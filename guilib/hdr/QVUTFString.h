// QVUTFString: the character string of the text gadgets. It holds UTF-8
// characters one by one, each with its cached escapement, builds its UTF-8
// form on demand in a buffer that only grows, and remembers which font the
// cached widths belong to. A masked string is measured (and shown) as
// asterisks, while its UTF-8 form always holds the real characters.
#ifndef QVUTFSTRING_H
#define QVUTFSTRING_H

#include <vector>

#include "QVUTFChar.h"
#include "SupportDefs.h"

class BFont;

class QVUTFString {
public:
  QVUTFString() = default;
  // The characters of a NUL-terminated UTF-8 text (none for NULL or "").
  QVUTFString(const char* text);
  // The characters of the first `length` bytes of `text`, up to a NUL.
  QVUTFString(const char* text, int32 length);
  // Takes the characters, their widths and the font code; starts without a
  // UTF-8 form. Assignment keeps the target's masked flag.
  QVUTFString(const QVUTFString& other);
  QVUTFString& operator=(const QVUTFString& other);
  QVUTFString(QVUTFString&& other) noexcept = default;
  QVUTFString& operator=(QVUTFString&& other) noexcept;
  virtual ~QVUTFString();

  QVUTFString operator+(const QVUTFString& other) const;

  int32 CountChars() const { return int32(fChars.size()); }
  bool IsEmpty() const { return fChars.empty(); }
  // The character at `index`; an index outside the string reads the empty
  // character (bytes 0, not measured).
  QVUTFChar CharAt(int32 index) const;
  // Whether the string holds a character with the same bytes.
  bool Contains(QVUTFChar c) const;

  // Editing. Indexes are limited to 0 to CountChars(); removing past the end
  // removes what there is.
  void Insert(int32 index, QVUTFChar c);
  void Insert(int32 index, const QVUTFString& other);
  void Remove(int32 index, int32 count);
  void MakeEmpty();
  // The characters from `from` to `to` (excluded), limited to the string.
  QVUTFString Range(int32 from, int32 to) const;

  bool Masked() const { return fMasked; }
  void SetMasked(bool masked) { fMasked = masked; }
  uint32 FontCode() const { return fFontCode; }
  bool SameCharacters(const QVUTFString& other) const { return fChars == other.fChars; }

  // The NUL-terminated UTF-8 form of the whole string, real characters even
  // when masked. It belongs to the string and stays valid until the buffer
  // is used again, or the string is assigned or destroyed.
  const char* UTF8();
  // The UTF-8 form of `count` characters from `from` (limited to the
  // string), "*" for each when `asterisks` is set, in the same buffer.
  const char* UTF8(int32 from, int32 count, bool asterisks);
  // Bytes of the UTF-8 form of the whole string, without the NUL.
  int32 ByteLength() const;

  // Pixel width of the first `count` characters in `font`: the cached
  // escapements times the font size, measuring those not yet measured.
  float StringWidth(const BFont* font, int32 count);
  // Drops the cached widths when `font` is not the font they were measured
  // with, and measures the first `count` characters that lack a width.
  void Measure(const BFont* font, int32 count);
  // The escapement of "*" in `font`, for masked strings.
  static float AsteriskEscapement(const BFont* font);
  // The code the cache keeps for a font's family and style; never 0.
  static uint32 FontCodeOf(const BFont* font);

  // Escapement of character `index` as measured (after Measure), or that of
  // "*" when masked.
  float Escapement(int32 index, float asterisk) const
  {
    return fMasked ? asterisk : fChars[size_t(index)].width;
  }

private:
  void Append(const char* text, int32 length);
  char* Reserve(int32 bytes);

  bool fMasked = false;
  std::vector<QVUTFChar> fChars;
  std::vector<char> fUTF8;
  uint32 fFontCode = 0;
};

#endif
