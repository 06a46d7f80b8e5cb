// A message's text made ready for SMTP's DATA and NNTP's POST, piece by
// piece as it is read: every line end sent as CR LF and a dot that begins a
// line doubled, so that no line of the text can pass for the end marker.
#ifndef PARLEC_WIRE_LINES_H
#define PARLEC_WIRE_LINES_H

#include <cstddef>
#include <string>

class WireLines {
public:
  // `stuff_dots` false: the text's dots are doubled already, after each LF,
  // as the MIME writer's wire copy has them. A CR alone still ends a line
  // here (a server may take it for one), and a dot after it is doubled,
  // since no writer took it for a line's start.
  explicit WireLines(bool stuff_dots) : fStuffDots(stuff_dots) {}

  // Appends the next `size` bytes of the text, made ready, to `out`.
  void Append(const char* data, size_t size, std::string* out);

  // Whether no byte was given yet.
  bool Empty() const { return !fAny; }
  // Whether what was given ends with a line end.
  bool AtLineStart() const { return fAny && fLineStart; }

private:
  bool fStuffDots;
  bool fLineStart = true;
  bool fAfterCr = false;
  bool fAny = false;
};

#endif  // PARLEC_WIRE_LINES_H
