// parlec-message: reads message files the way the mail client does and
// prints what it made of them: the header attributes, the parse cache and,
// per part, its kind, content type, charset, transfer encoding, file name
// and the SHA-256 of its decoded bytes (for a text part its UTF-8 text with
// LF line ends, without trailing line ends).
//
//   parlec-message FILE...
//
// Each file is copied into a scratch virtual root (a new folder under /tmp,
// removed at the end), parsed there with re_parse(true), and reported as
//
//   message FILE
//   attr NAME VALUE
//   cache NAME VALUE
//   part INDEX KIND TYPE CHARSET ENCODING SHA256 NAME
//   end
//
// with text values escaped so that each item stays on one line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "ParlecMail.h"
#include "PathMapping.h"
#include "Sha256.h"
#include "TypeConstants.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

// A text as one word: backslash, blanks, control bytes and DEL escaped as
// \xNN.
std::string Escape(const std::string& text)
{
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F || c == '\\') {
      char hex[8];
      snprintf(hex, sizeof(hex), "\\x%02x", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  return out.empty() ? "-" : out;
}

std::string Code(uint32 code)
{
  if (code == 0)
    return "0";
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
    text += (char)((code >> shift) & 0xFF);
  return Escape(text);
}

std::string ReadReal(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The raw bytes of a part, [begin, end) of the file.
std::string RawPart(const std::string& file, const ParlecMailBloc& bloc)
{
  if (bloc.begin < 0 || bloc.end <= bloc.begin || (size_t)bloc.begin >= file.size())
    return std::string();
  size_t length = std::min<size_t>((size_t)(bloc.end - bloc.begin), file.size() - bloc.begin);
  return file.substr((size_t)bloc.begin, length);
}

// An enclosure's bytes with its transfer encoding undone. The file decoders
// work on files of the scratch folder, named by their real paths.
std::string DecodeEnclosure(const std::string& raw, uint32 encoding, const std::string& scratch)
{
  switch (encoding) {
    case 'ba64': {
      String bytes;
      parlec_decode_base64_buffer(raw.c_str(), &bytes);
      return std::string(bytes.Text(), bytes.Length());
    }
    case 'coqp': {
      String bytes;
      String(raw.c_str(), (uint32)raw.size()).decode_quoted_printable(&bytes, false);
      return std::string(bytes.Text(), bytes.Length());
    }
    case 'uuen': {
      std::ofstream(scratch + "/part.uu", std::ios::binary) << raw;
      std::filesystem::remove(scratch + "/part.bin");
      if (!parlec_decode_uu((scratch + "/part.uu").c_str(), (scratch + "/part.bin").c_str()))
        return std::string();
      return ReadReal(scratch + "/part.bin");
    }
    case 'bhqx': {
      std::filesystem::remove_all(scratch + "/hqx");
      std::filesystem::create_directory(scratch + "/hqx");
      std::ofstream(scratch + "/part.hqx", std::ios::binary) << raw;
      char name[256];
      if (!parlec_binhexdecode((scratch + "/part.hqx").c_str(), (scratch + "/hqx").c_str(), name))
        return std::string();
      return ReadReal(scratch + "/hqx/" + name);
    }
    default:
      return raw;
  }
}

void Report(const char* path, const std::string& scratch, int index)
{
  printf("message %s\n", path);
  std::string bytes = ReadReal(path);
  std::string name = "m" + std::to_string(index);
  std::ofstream(scratch + "/boot/home/mail/in/" + name, std::ios::binary) << bytes;
  BEntry entry(("/boot/home/mail/in/" + name).c_str());
  entry_ref ref;
  entry.GetRef(&ref);
  ParlecMail mail(&ref);
  if (mail.erreur() != B_OK) {
    printf("error %lx\nend\n", (unsigned long)mail.erreur());
    return;
  }
  mail.re_parse(true);

  const char* const kStrings[] = {"MAIL:subject", "MAIL:from", "MAIL:to", "cc", "MAIL:reply"};
  for (const char* attribute : kStrings) {
    String value;
    mail.lecture_chaine(attribute, &value);
    if (value.Length() > 0)
      printf("attr %s %s\n", attribute, Escape(value.Text()).c_str());
  }
  uint32 when;
  if (mail.get_when(&when))
    printf("attr MAIL:when %lu\n", (unsigned long)when);
  int32 header;
  if (mail.get_header(&header))
    printf("attr MAIL:header_length %ld\n", (long)header);
  String status;
  mail.lecture_chaine("MAIL:status", &status);
  if (status.Length() > 0)
    printf("attr MAIL:status %s\n", Escape(status.Text()).c_str());
  String priority;
  mail.lecture_chaine("MAIL:priority", &priority);
  if (priority.Length() > 0)
    printf("attr MAIL:priority %s\n", Escape(priority.Text()).c_str());

  // The cache as stored: a fresh object reads it back from the attribute.
  BMessage cache;
  mail.preload_cache(&cache);
  static const char* const kPartFields[] = {"bb", "eb", "t", "c", "e", "fn", "ct", "ci", "bf"};
  char* field_name;
  type_code type;
  int32 count;
  for (int32 i = 0; cache.GetInfo(B_ANY_TYPE, i, &field_name, &type, &count) == B_OK; i++) {
    bool part_field = false;
    for (const char* part : kPartFields)
      part_field = part_field || strcmp(part, field_name) == 0;
    if (part_field)
      continue;
    if (type == B_STRING_TYPE) {
      const char* value;
      cache.FindString(field_name, &value);
      printf("cache %s %s\n", field_name, Escape(value).c_str());
    } else if (type == B_INT32_TYPE) {
      int32 value;
      cache.FindInt32(field_name, &value);
      printf("cache %s %ld\n", field_name, (long)value);
    } else if (type == B_INT8_TYPE) {
      int8 value;
      cache.FindInt8(field_name, &value);
      printf("cache %s %d\n", field_name, (int)value);
    }
  }

  int32 parts = mail.compte_content_bloc();
  for (int32 i = 0; i < parts; i++) {
    ParlecMailBloc bloc;
    mail.get_bloc(i, &bloc);
    std::string decoded;
    uint32 charset = bloc.charset;
    if (bloc.kind == kParlecTextBloc) {
      String text;
      uint32 used = 0xFFFFFFFFu;
      // Every text part is shown here, whatever the message's multipart
      // kind would let the viewer show.
      if (mail.get_content_bloc(i, &text, &used, true))
        decoded.assign(text.Text(), text.Length());
      // Whether a text keeps its last line end depends on where its part
      // ends; the text is compared without trailing line ends.
      while (!decoded.empty() && decoded.back() == '\n')
        decoded.pop_back();
    } else {
      decoded = DecodeEnclosure(RawPart(bytes, bloc), bloc.encoding, scratch);
    }
    printf("part %ld %s %s %s %s %s %s\n", (long)i,
           bloc.kind == kParlecTextBloc ? "text" : "enclosure",
           Escape(bloc.content_type.Text()).c_str(), Code(charset).c_str(),
           Code(bloc.encoding).c_str(), Sha256Hex(decoded).c_str(),
           Escape(bloc.file_name.Text()).c_str());
  }
  printf("end\n");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: parlec-message FILE...\n");
    return 2;
  }
  char pattern[] = "/tmp/parlec-message-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return 1;
  std::string scratch = pattern;
  setenv("VANDORAL_ROOT", scratch.c_str(), 1);
  std::filesystem::create_directories(scratch + "/boot/home/mail/in");
  // The reader's own debugging lines also reach standard output; readers of
  // the report skip the lines that begin with none of its words.
  for (int i = 1; i < argc; i++) {
    fflush(stdout);
    Report(argv[i], scratch, i);
    fflush(stdout);
  }
  // The attribute index takes what the reads wrote in the scratch root
  // before it goes: its thread could otherwise still be writing there while
  // the folder is removed.
  PathMapping::SetRootForTesting(nullptr);
  std::error_code error;
  std::filesystem::remove_all(scratch, error);
  return 0;
}
