// mailtext-tool: runs one codec of the mail text layer on standard input or on
// files, so that the cross-check script can compare it with other
// implementations.
//
//   encode-qp | decode-qp | encode-b64 | decode-b64 | utf7-encode |
//   utf7-decode | decode-word          stdin -> stdout
//   encode-word CHARSET                 UTF-8 stdin -> header word (code such as iso1, sjis, utf8)
//   encode-b64-file PATH                base64 of the file, LF lines, to stdout
//   decode-b64-file IN OUT | uuencode PATH NAME | uudecode IN OUT
//   binhex PATH NAME [MIME]             BinHex text to stdout
//   binhex-decode IN DIR                prints the name written
//   date TEXT                           prints "value offset"
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "CString.h"
#include "DataIO.h"
#include "ParlecDate.h"
#include "String.h"
#include "UTFLib.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

std::string ReadStdin()
{
  std::cin >> std::noskipws;
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

void Write(const char* bytes, size_t length)
{
  fwrite(bytes, 1, length, stdout);
}

void Write(const String& s) { Write(s.Text(), s.Length()); }

void Write(const BMallocIO& io)
{
  if (io.BufferLength() > 0)
    Write(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

uint32 Code(const char* name)
{
  char four[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && name[i]; i++)
    four[i] = name[i];
  return ((uint32)(unsigned char)four[0] << 24) | ((uint32)(unsigned char)four[1] << 16)
         | ((uint32)(unsigned char)four[2] << 8) | (uint32)(unsigned char)four[3];
}

int Usage()
{
  fprintf(stderr, "usage: mailtext-tool COMMAND [ARGS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
    return Usage();
  std::string command = argv[1];
  if (command == "encode-qp" || command == "decode-qp" || command == "decode-word") {
    std::string in = ReadStdin();
    String text(in.data(), (uint32)in.size());
    if (command == "encode-qp")
      text.encode_quoted_printable();
    else if (command == "decode-qp")
      text.decode_quoted_printable(true);
    else
      text.decode_non_ascii();
    Write(text);
  } else if (command == "encode-word" && argc == 3) {
    std::string in = ReadStdin();
    String text(in.data(), (uint32)in.size());
    text.encode_non_ascii(Code(argv[2]), 0, 0);
    Write(text);
  } else if (command == "encode-b64") {
    std::string in = ReadStdin();
    String text;
    parlec_encode_base64_buffer(in.data(), (int32)in.size(), &text);
    Write(text);
  } else if (command == "decode-b64") {
    std::string in = ReadStdin();
    String bytes;
    parlec_decode_base64_buffer(in.c_str(), &bytes);
    Write(bytes);
  } else if (command == "utf7-encode" || command == "utf7-decode") {
    std::string in = ReadStdin();
    BString text;
    char* buffer = text.LockBuffer((int32)in.size());
    memcpy(buffer, in.data(), in.size());
    text.UnlockBuffer((int32)in.size());
    if (command == "utf7-encode")
      UTF8_UTF7(&text);
    else
      UTF7_UTF8(&text);
    Write(text.String(), (size_t)text.Length());
  } else if (command == "encode-b64-file" && argc == 3) {
    BMallocIO out;
    parlec_encode_base64(&out, argv[2], argv[2], false);
    Write(out);
  } else if (command == "decode-b64-file" && argc == 4) {
    return parlec_decode_base64(argv[2], argv[3]) ? 0 : 1;
  } else if (command == "uuencode" && argc == 4) {
    BMallocIO out;
    parlec_uuencode(&out, argv[2], argv[3], false);
    Write(out);
  } else if (command == "uudecode" && argc == 4) {
    return parlec_decode_uu(argv[2], argv[3]) ? 0 : 1;
  } else if (command == "binhex" && (argc == 4 || argc == 5)) {
    BMallocIO out;
    parlec_encode_binhex(&out, argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    Write(out);
  } else if (command == "binhex-decode" && argc == 4) {
    char name[256];
    if (!parlec_binhexdecode(argv[2], argv[3], name, nullptr))
      return 1;
    printf("%s\n", name);
  } else if (command == "date" && argc == 3) {
    ParlecDate date(argv[2]);
    printf("%lu %ld\n", (unsigned long)date.Value(), (long)date.TimeZoneOffset());
  } else {
    return Usage();
  }
  fflush(stdout);
  return 0;
}
