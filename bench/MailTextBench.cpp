// Throughput of the mail text layer: quoted-printable and base64 over a 10 MB
// body, base64 and quoted-printable decoding compared with GMime's, and
// charset conversion of 10 MB of ISO-8859-1 and of Shift_JIS text to UTF-8.
// The BM_Versus benchmarks run our side and GMime's in turn on the same input
// and report ours_MBps, gmime_MBps and ratio (our time over GMime's).
// links: parlec_text PkgConfig::GMIME
#include <benchmark/benchmark.h>

#include <gmime/gmime.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "encode_decode.h"

namespace {

// Times transfer encodings and charset conversions on generated text held in memory. Two inputs
// are built once and then shared: Body() serves the encoding, decoding and Latin-1 benchmarks, and
// a Shift_JIS text serves its own conversion. Each benchmark prepares its input before the timed
// loop, and the decoders are fed the output of our own encoders. Single-sided runs report their
// rate through SetBytes after the loop, while the paired ones hand two closures to Versus, which
// keeps a clock for each side.
const size_t kBodySize = 10 * 1024 * 1024;

// Mostly text with some eight-bit bytes, in 72-column lines.
const std::string& Body()
{
  // The static keeps the text across calls, since the benchmark library may enter a function
  // several times while it settles the iteration count. The fixed seed gives the same bytes on
  // every run, so results can be compared.
  static const std::string body = [] {
    std::string text;
    text.reserve(kBodySize);
    uint32 seed = 12345;
    while (text.size() < kBodySize) {
      // The product wraps modulo 2^32, as unsigned arithmetic allows. The choices below use bits 8
      // and up because the lowest bits of such a generator repeat after a very short period.
      seed = seed * 1103515245 + 12345;
      // Each pass adds one byte, so the text ends at exactly kBodySize. Offsets 72, 145, 218 and
      // so on become line ends, which leaves 72 characters between them.
      if (text.size() % 73 == 72)
        text += '\n';
      else if ((seed >> 16) % 20 == 0)
        text += (char)(0xC0 + (seed >> 8) % 32);
      else
        text += (char)('a' + (seed >> 8) % 26);
    }
    return text;
  }();
  return body;
}

void SetBytes(benchmark::State& state, size_t bytes)
{
  // Call this after the loop, when the iteration count is final. The 64-bit casts matter: 205
  // passes of 10,485,760 bytes already exceed the int32 range.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

void BM_QuotedPrintableEncode(benchmark::State& state)
{
  Body();  // made once, outside the timed loop
  for (auto _ : state) {
    // The encoder works in place, so each pass needs a fresh copy of the body, and that copy is
    // part of the measured time.
    String text(Body().data(), (uint32)Body().size());
    text.encode_quoted_printable();
    benchmark::DoNotOptimize(text.Text());
  }
  SetBytes(state, Body().size());
}

void BM_QuotedPrintableDecode(benchmark::State& state)
{
  String encoded(Body().data(), (uint32)Body().size());
  encoded.encode_quoted_printable();
  for (auto _ : state) {
    String text(encoded);
    text.decode_quoted_printable(true);
    benchmark::DoNotOptimize(text.Text());
  }
  // The decoded size is counted, not the longer encoded one, so that encoding and decoding rates
  // refer to the same bytes.
  SetBytes(state, Body().size());
}

void BM_Base64Encode(benchmark::State& state)
{
  Body();
  for (auto _ : state) {
    String text;
    // The target String is new in each pass, so its allocation and growth are timed too.
    parlec_encode_base64_buffer(Body().data(), (int32)Body().size(), &text);
    benchmark::DoNotOptimize(text.Text());
  }
  SetBytes(state, Body().size());
}

void BM_Base64Decode(benchmark::State& state)
{
  String encoded;
  parlec_encode_base64_buffer(Body().data(), (int32)Body().size(), &encoded);
  for (auto _ : state) {
    String bytes;
    parlec_decode_base64_buffer(encoded.Text(), &bytes);
    benchmark::DoNotOptimize(bytes.Text());
  }
  SetBytes(state, Body().size());
}

void BM_GMimeBase64Encode(benchmark::State& state)
{
  Body();
  // Allocated once and reused, so GMime's time holds no allocation of the output, unlike our side
  // with its new String per pass.
  std::vector<unsigned char> out(GMIME_BASE64_ENCODE_LEN(Body().size()) + 8);
  for (auto _ : state) {
    // GMime carries unfinished groups from call to call in these two variables. They must restart
    // at zero, or a pass would continue the previous one.
    int base64State = 0;
    guint32 save = 0;
    // The closing form also writes out the last incomplete group: 10,485,760 bytes leave one over
    // after division by 3, which the plain step would hold back in save.
    size_t n = g_mime_encoding_base64_encode_close((const unsigned char*)Body().data(), Body().size(),
                                                  out.data(), &base64State, &save);
    benchmark::DoNotOptimize(n);
  }
  SetBytes(state, Body().size());
}

void BM_GMimeBase64Decode(benchmark::State& state)
{
  String encoded;
  parlec_encode_base64_buffer(Body().data(), (int32)Body().size(), &encoded);
  std::vector<unsigned char> out(Body().size() + 8);
  for (auto _ : state) {
    int base64State = 0;
    guint32 save = 0;
    size_t n = g_mime_encoding_base64_decode_step((const unsigned char*)encoded.Text(), encoded.Length(),
                                                 out.data(), &base64State, &save);
    benchmark::DoNotOptimize(n);
  }
  SetBytes(state, Body().size());
}

void BM_GMimeQuotedPrintableDecode(benchmark::State& state)
{
  String encoded(Body().data(), (uint32)Body().size());
  encoded.encode_quoted_printable();
  // Quoted-printable decoding never lengthens its input, so the encoded length is enough room.
  std::vector<unsigned char> out(encoded.Length() + 8);
  for (auto _ : state) {
    int qpState = 0;
    guint32 save = 0;
    size_t n = g_mime_encoding_quoted_decode_step((const unsigned char*)encoded.Text(),
                                                  encoded.Length(), out.data(), &qpState, &save);
    benchmark::DoNotOptimize(n);
  }
  SetBytes(state, Body().size());
}

// Runs ours and theirs once per iteration, each timed on its own, and
// reports both rates and the ratio of the times.
void Versus(benchmark::State& state, const std::function<void()>& ours,
            const std::function<void()>& theirs)
{
  typedef std::chrono::steady_clock Clock;
  Clock::duration oursTime{}, theirsTime{};
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    ours();
    Clock::time_point middle = Clock::now();
    theirs();
    oursTime += middle - start;
    theirsTime += Clock::now() - middle;
  }
  // Decimal megabytes, 10.48576 per pass. With 10 passes, 0.5 s for ours and 0.25 s for theirs,
  // the rates are about 210 and 419 and the ratio is 2, so above 1 means ours is slower.
  double megabytes = (double)Body().size() * (double)state.iterations() / 1e6;
  double oursSeconds = std::chrono::duration<double>(oursTime).count();
  double theirsSeconds = std::chrono::duration<double>(theirsTime).count();
  state.counters["ours_MBps"] = megabytes / oursSeconds;
  state.counters["gmime_MBps"] = megabytes / theirsSeconds;
  state.counters["ratio"] = oursSeconds / theirsSeconds;
}

void BM_VersusBase64Encode(benchmark::State& state)
{
  // Sizing the buffer also builds Body() before the first clock reading. The closures may hold
  // references to locals because Versus finishes with them before it returns.
  std::vector<unsigned char> out(GMIME_BASE64_ENCODE_LEN(Body().size()) + 8);
  Versus(state, [] {
    String text;
    parlec_encode_base64_buffer(Body().data(), (int32)Body().size(), &text);
    benchmark::DoNotOptimize(text.Text());
  }, [&out] {
    int base64State = 0;
    guint32 save = 0;
    benchmark::DoNotOptimize(g_mime_encoding_base64_encode_close(
      (const unsigned char*)Body().data(), Body().size(), out.data(), &base64State, &save));
  });
}

void BM_VersusBase64Decode(benchmark::State& state)
{
  String encoded;
  parlec_encode_base64_buffer(Body().data(), (int32)Body().size(), &encoded);
  std::vector<unsigned char> out(Body().size() + 8);
  Versus(state, [&encoded] {
    String bytes;
    parlec_decode_base64_buffer(encoded.Text(), &bytes);
    benchmark::DoNotOptimize(bytes.Text());
  }, [&encoded, &out] {
    int base64State = 0;
    guint32 save = 0;
    benchmark::DoNotOptimize(g_mime_encoding_base64_decode_step(
      (const unsigned char*)encoded.Text(), encoded.Length(), out.data(), &base64State, &save));
  });
}

void BM_VersusQuotedPrintableDecode(benchmark::State& state)
{
  String encoded(Body().data(), (uint32)Body().size());
  encoded.encode_quoted_printable();
  std::vector<unsigned char> out(encoded.Length() + 8);
  // The form that decodes into a new string, so that no copy of the input
  // is timed (the in-place form is BM_QuotedPrintableDecode).
  Versus(state, [&encoded] {
    String text;
    encoded.decode_quoted_printable(&text, true);
    benchmark::DoNotOptimize(text.Text());
  }, [&encoded, &out] {
    int qpState = 0;
    guint32 save = 0;
    benchmark::DoNotOptimize(g_mime_encoding_quoted_decode_step(
      (const unsigned char*)encoded.Text(), encoded.Length(), out.data(), &qpState, &save));
  });
}

void BM_Latin1ToUtf8(benchmark::State& state)
{
  Body();
  for (auto _ : state) {
    String text(Body().data(), (uint32)Body().size());
    text.convertASCII_UTF(0);
    benchmark::DoNotOptimize(text.Text());
  }
  // Input bytes are counted; the UTF-8 result is longer, as each eight-bit character becomes two
  // bytes.
  SetBytes(state, Body().size());
}

void BM_ShiftJisToUtf8(benchmark::State& state)
{
  // Hiragana and kanji in Shift_JIS, with ASCII line ends.
  static const std::string sjis = [] {
    std::string text;
    const char* words[] = {"\x82\xA0\x82\xA2\x82\xA4", "\x93\xFA\x96\x7B\x8C\xEA", "abc "};
    // Whole words are added, so no two-byte character is cut at the end. A line is four rounds of
    // 6 + 6 + 4 bytes and a line end, 65 in all, and the text stops at 10,485,763 bytes, hence
    // sjis.size() below.
    for (size_t i = 0; text.size() < kBodySize; i++) {
      text += words[i % 3];
      if (i % 12 == 11)
        text += '\n';
    }
    return text;
  }();
  for (auto _ : state) {
    String text(sjis.data(), (uint32)sjis.size());
    text.convertASCII_UTF(11);
    benchmark::DoNotOptimize(text.Text());
  }
  SetBytes(state, sjis.size());
}

// A benchmark runs only if it is registered here.
BENCHMARK(BM_QuotedPrintableEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintableDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeBase64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeBase64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeQuotedPrintableDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusBase64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusBase64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusQuotedPrintableDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftJisToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
