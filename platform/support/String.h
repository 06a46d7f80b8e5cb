// BString: the support kit's growable byte string. It always holds a NUL after
// its text and may hold NUL bytes inside (SetTo with a length).
#ifndef PLATFORM_SUPPORT_STRING_H
#define PLATFORM_SUPPORT_STRING_H

#include <string>

#include "SupportDefs.h"

class BString {
public:
  BString();
  BString(const char* text);
  BString(const char* text, int32 maxLength);
  BString(const BString& other);
  BString(BString&& other) noexcept;
  ~BString();

  // Access
  const char* String() const { return fData.c_str(); }
  int32 Length() const { return (int32)fData.size(); }
  int32 CountChars() const;
  char ByteAt(int32 index) const;
  char operator[](int32 index) const { return ByteAt(index); }

  // Assignment
  BString& operator=(const BString& other);
  BString& operator=(BString&& other) noexcept;
  BString& operator=(const char* text);
  BString& operator=(char c);
  BString& SetTo(const char* text);
  BString& SetTo(const char* text, int32 maxLength);
  BString& SetTo(const BString& other);
  BString& SetTo(char c, int32 count);
  BString& Adopt(BString& from);
  BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;

  // Appending and inserting
  BString& operator+=(const BString& other);
  BString& operator+=(const char* text);
  BString& operator+=(char c);
  BString& Append(const BString& other);
  BString& Append(const char* text);
  BString& Append(const char* text, int32 length);
  BString& Append(char c, int32 count);
  BString& Prepend(const char* text);
  BString& Prepend(const BString& other);
  BString& Prepend(char c, int32 count);
  BString& Insert(const char* text, int32 position);
  BString& Insert(const char* text, int32 length, int32 position);
  BString& Insert(char c, int32 count, int32 position);

  // Streaming: numbers in decimal
  BString& operator<<(const char* text);
  BString& operator<<(const BString& other);
  BString& operator<<(char c);
  BString& operator<<(int32 value);
  BString& operator<<(uint32 value);
  BString& operator<<(int64 value);
  BString& operator<<(uint64 value);
  BString& operator<<(float value);

  // Removing
  BString& Truncate(int32 newLength, bool lazy = true);
  BString& Remove(int32 from, int32 length);
  BString& RemoveFirst(const char* text);
  BString& RemoveAll(const char* text);
  BString& RemoveSet(const char* setOfCharsToRemove);
  BString& MoveInto(BString& into, int32 from, int32 length);

  // Comparing
  int Compare(const BString& other) const;
  int Compare(const char* text) const;
  int Compare(const char* text, int32 length) const;
  int ICompare(const BString& other) const;
  int ICompare(const char* text) const;
  int ICompare(const char* text, int32 length) const;
  bool operator==(const BString& other) const { return fData == other.fData; }
  bool operator!=(const BString& other) const { return fData != other.fData; }
  bool operator<(const BString& other) const { return Compare(other) < 0; }
  bool operator==(const char* text) const { return Compare(text) == 0; }
  bool operator!=(const char* text) const { return Compare(text) != 0; }

  // Searching: byte offsets, B_ERROR when absent
  int32 FindFirst(const BString& text, int32 fromOffset = 0) const;
  int32 FindFirst(const char* text, int32 fromOffset = 0) const;
  int32 FindFirst(char c, int32 fromOffset = 0) const;
  int32 FindLast(const BString& text) const;
  int32 FindLast(const char* text) const;
  int32 FindLast(const char* text, int32 beforeOffset) const;
  int32 FindLast(char c) const;
  int32 FindLast(char c, int32 beforeOffset) const;
  int32 IFindFirst(const char* text, int32 fromOffset = 0) const;
  int32 IFindLast(const char* text) const;

  // Replacing
  BString& ReplaceFirst(char replaceThis, char withThis);
  BString& ReplaceLast(char replaceThis, char withThis);
  BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
  BString& ReplaceFirst(const char* replaceThis, const char* withThis);
  BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
  BString& ReplaceSet(const char* setOfChars, char with);

  // Case (ASCII letters only)
  BString& ToLower();
  BString& ToUpper();
  BString& Capitalize();

  // Direct buffer access. LockBuffer answers a writable buffer of at least
  // maxLength bytes plus a NUL (maxLength < 0: the current length);
  // UnlockBuffer sets the length (length < 0: up to the first NUL).
  char* LockBuffer(int32 maxLength);
  BString& UnlockBuffer(int32 length = -1);

  // The text as a standard string (may hold NUL bytes).
  const std::string& Std() const { return fData; }

private:
  std::string fData;
};

BString operator+(const BString& a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

#endif
