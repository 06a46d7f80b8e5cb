// The text of a message made ready for SMTP's DATA and NNTP's POST.
#include "WireLines.h"

void WireLines::Append(const char* data, size_t size, std::string* out)
{
  if (size > 0)
    fAny = true;
  size_t i = 0;
  while (i < size) {
    const char c = data[i];
    if (fAfterCr && c == '\n') {
      // The LF of a CR LF whose line end went out with the CR.
      fAfterCr = false;
      i++;
      continue;
    }
    const bool after_bare_cr = fAfterCr;
    fAfterCr = false;
    if (c == '\r' || c == '\n') {
      out->append("\r\n", 2);
      fAfterCr = c == '\r';
      fLineStart = true;
      i++;
      continue;
    }
    if (fLineStart && c == '.' && (fStuffDots || after_bare_cr))
      out->push_back('.');
    fLineStart = false;
    // The rest of the line goes out as it is.
    size_t end = i + 1;
    while (end < size && data[end] != '\r' && data[end] != '\n')
      end++;
    out->append(data + i, end - i);
    i = end;
  }
}
