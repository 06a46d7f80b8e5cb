// The IMAP client's reply parser: the fuzzer's bytes are everything the
// server says after a command tagged "1", read through a memory reader in
// place of the socket (lines up to CR or LF, literals by byte count). The
// reply is then taken apart as each command does: SELECT counts, FETCH
// flags and size, the header and message literals, the messages of a
// FETCH over a range, and LIST lines into a
// folder tree. A literal may announce any size; the reader stops at the end
// of the input, so nothing large is ever held.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"

namespace {

class MemoryReader : public ParlecIMAPReader {
public:
  MemoryReader(const uint8_t* data, size_t size) : fData(reinterpret_cast<const char*>(data)), fSize(size) {}

  bool Line(String* line) override
  {
    if (fAt >= fSize)
      return false;
    size_t end = fAt;
    while (end < fSize && fData[end] != '\r' && fData[end] != '\n')
      end++;
    line->Set(fData + fAt, static_cast<uint32>(end - fAt));
    if (end < fSize && fData[end] == '\r')
      end++;
    if (end < fSize && fData[end] == '\n')
      end++;
    fAt = end;
    return true;
  }

  bool Bytes(std::string* out, int64 count) override
  {
    if (count < 0 || static_cast<uint64_t>(count) > fSize - fAt)
      return false;
    out->append(fData + fAt, static_cast<size_t>(count));
    fAt += static_cast<size_t>(count);
    return true;
  }

private:
  const char* fData;
  size_t fSize;
  size_t fAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 64 * 1024)
    return 0;
  MemoryReader reader(data, size);
  ParlecIMAPAnswerList lines;
  int64 bytes = 0;
  ParlecIMAP::ReadReply(&reader, "1", &lines, &bytes);

  int32 exists = 0, recent = 0, unseen = 0;
  ParlecIMAP::ParseSelect(&lines, &exists, &recent, &unseen);
  int32 flags = 0;
  int64 message_size = 0;
  ParlecIMAP::ParseFetchStatus(&lines, &flags, &message_size);
  const String* literal = nullptr;
  if (ParlecIMAP::FetchedLiteral(&lines, "RFC822.HEADER", &literal)) {
    String header;
    ParlecIMAP::HeaderLines(literal, &header);
  }
  ParlecIMAP::FetchedLiteral(&lines, "RFC822", &literal);
  std::vector<ParlecIMAPSummary> summaries;
  ParlecIMAP::ParseSummaries(&lines, &summaries);
  if (lines.CountItems() < 200) {
    ParlecIMAPFoldersList folders;
    ParlecIMAP::ParseListing(&lines, &folders, true);
    for (int32 i = 0; i < folders.CountItems(); i++) {
      String path;
      folders.chemin_inverse_serveur(folders.Folder(i), &path, true);
    }
    folders.verification_dossier_mailbox();
  }
  String name(reinterpret_cast<const char*>(data), static_cast<uint32>(size < 256 ? size : 256));
  ParlecIMAP::ajuste_nom_dossier(&name);
  return 0;
}
