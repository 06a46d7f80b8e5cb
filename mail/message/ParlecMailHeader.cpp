// The overview record.
#include "ParlecMailHeader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool parlec_news_count(const char* start, const char* end, int32* value)
{
  if (start == nullptr || start >= end)
    return false;
  int64 total = 0;
  for (const char* c = start; c < end; c++) {
    if (*c < '0' || *c > '9')
      return false;
    total = total * 10 + (*c - '0');
    if (total > INT32_MAX)
      return false;
  }
  *value = static_cast<int32>(total);
  return true;
}

bool ParlecMailHeader::ProcessNNTPXoverHeader(const char* line)
{
  if (line == nullptr)
    return false;
  // A line without any tab is no overview line.
  if (strchr(line, '\t') == nullptr)
    return false;
  // The fields are cut first and the numbers checked, so that a refused
  // line changes nothing.
  const char* starts[8];
  const char* ends[8];
  int32 fields = 0;
  const char* field = line;
  const char* rest = nullptr;
  for (; fields < 8; fields++) {
    const char* tab = strchr(field, '\t');
    // The last field of the line runs to its end: servers end the line
    // after the line count when they have nothing more to give.
    starts[fields] = field;
    ends[fields] = tab != nullptr ? tab : field + strlen(field);
    if (tab == nullptr) {
      fields++;
      break;
    }
    field = tab + 1;
    if (fields == 7)
      rest = field;
  }
  int32 numbers[3] = {nb, bytes_count, lines_count};
  const int32 positions[3] = {0, 6, 7};
  for (int32 i = 0; i < 3; i++) {
    if (positions[i] >= fields)
      continue;
    const char* start = starts[positions[i]];
    const char* end = ends[positions[i]];
    // An empty byte or line count is 0; an empty article number is none.
    if (start == end && positions[i] != 0)
      numbers[i] = 0;
    else if (!parlec_news_count(start, end, &numbers[i]))
      return false;
  }
  nb = numbers[0];
  bytes_count = numbers[1];
  lines_count = numbers[2];
  String* texts[5] = {&subject, &from, &date, &message_id, &references};
  for (int32 index = 1; index <= 5 && index < fields; index++)
    texts[index - 1]->Set(starts[index], static_cast<uint32>(ends[index] - starts[index]));
  // The rest runs to the end of the line, tabs and all.
  if (rest != nullptr)
    optional = rest;
  return true;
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
