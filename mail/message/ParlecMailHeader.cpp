// The overview record.
#include "ParlecMailHeader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int32 Decimal(const char* start, const char* end)
{
  char buffer[32];
  size_t length = static_cast<size_t>(end - start);
  if (length >= sizeof buffer)
    length = sizeof buffer - 1;
  memcpy(buffer, start, length);
  buffer[length] = 0;
  return static_cast<int32>(strtol(buffer, nullptr, 10));
}

}  // namespace

void ParlecMailHeader::ProcessNNTPXoverHeader(const char* line)
{
  if (line == nullptr)
    return;
  String* texts[5] = {&subject, &from, &date, &message_id, &references};
  const char* field = line;
  // A line without any tab is no overview line.
  if (strchr(line, '\t') == nullptr)
    return;
  for (int index = 0; index < 8; index++) {
    const char* tab = strchr(field, '\t');
    // The last field of the line runs to its end: servers end the line
    // after the line count when they have nothing more to give.
    const char* end = tab != nullptr ? tab : field + strlen(field);
    if (index == 0)
      nb = Decimal(field, end);
    else if (index <= 5)
      texts[index - 1]->Set(field, static_cast<uint32>(end - field));
    else if (index == 6)
      bytes_count = Decimal(field, end);
    else
      lines_count = Decimal(field, end);
    if (tab == nullptr)
      return;
    field = tab + 1;
  }
  // The rest runs to the end of the line, tabs and all.
  optional = field;
}

void ParlecMailHeader::PrintToStream() const
{
  printf("nb = %ld\n", static_cast<long>(nb));
  printf("bytes_count = %ld\n", static_cast<long>(bytes_count));
  printf("lines_count = %ld\n", static_cast<long>(lines_count));
  printf("subject = %s\n", subject.Text());
  printf("from = %s\n", from.Text());
  printf("date = %s\n", date.Text());
  printf("message_id = %s\n", message_id.Text());
  printf("references = %s\n", references.Text());
  printf("optional = %s\n", optional.Text());
}
