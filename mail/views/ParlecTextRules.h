// The text rules of the mail text view, as functions on strings: quoting
// levels of lines, the link scan with its tie-breaks and clash test, the
// find with its whole-word test, the word moves of the keys, and the
// text/enriched reader and writer. The view applies their results to its
// text and style runs; the tests and the fuzz harnesses call them directly.
#ifndef PARLEC_TEXT_RULES_H
#define PARLEC_TEXT_RULES_H

#include <string>
#include <vector>

#include "CString.h"
#include "GraphicsDefs.h"
#include "SupportDefs.h"

// --- Quoting -------------------------------------------------------------------------

// Whether `c` is one of the quoting characters; a space never is.
bool parlec_is_quoting_char(char c, const char* quoting_chars);
// The quoting level of a line: the number of quoting characters in a row at
// its start minus one, -1 when it does not start with one.
int32 parlec_quote_level(const char* line, const char* quoting_chars);

// One quoted line of a text: [start, end) runs up to its line feed (or the
// text's end for a last line without one).
struct ParlecQuotedLine {
  int32 start;
  int32 end;
  int32 level;
};
// Every quoted line of the text. A line whose line feed stands at offset 0
// is skipped; the text after the last line feed counts when the text is
// longer than one byte.
std::vector<ParlecQuotedLine> parlec_find_quoted_lines(const char* text, int32 length,
                                                       const char* quoting_chars);

// --- Links ---------------------------------------------------------------------------

// Link kinds.
enum {
  kParlecLinkWeb = 1,
  kParlecLinkSecureWeb = 2,
  kParlecLinkFTP = 3,
  kParlecLinkMail = 4,
  kParlecLinkFile = 5
};

// A link's range as the scan keeps it: body links cover [start, end).
struct ParlecLinkRange {
  int32 start;
  int32 end;
  int32 kind;
};

// Tab, line feed, space, '"', ')', '(' and '>' end a link.
bool parlec_is_link_end_char(char c);

// False when [start, end) clashes with a link of `links`; with end -1,
// false when start lies inside one (both ends included).
bool parlec_verifier_conflit(const std::vector<ParlecLinkRange>& links, int32 start, int32 end);

// The links of a text, in the order found. The prefixes are searched
// without regard to case, anywhere (inside words too); at equal positions
// the earlier prefix of "http://", "https://", "www", "ftp://", "ftp",
// "mailto:", "file://" wins. A mail link needs an at sign, every other a
// '.'. The ranges are those of the scan: a final '.' is still inside.
std::vector<ParlecLinkRange> parlec_scan_links(const String& text);
// The scan of one prefix only, adding to `links`.
void parlec_scan_one_prefix(const String& text, const char* prefix, int32 kind, bool three_byte_text,
                            std::vector<ParlecLinkRange>* links);

// --- Find ----------------------------------------------------------------------------

// One search of `needle` in `text` from `start` (-1: from the beginning).
// With `entire_word` the match must have a space, a line feed or the text's
// end after it, and a space or a line feed before it (or start the text).
// Answers the offset, or -1; `found` tells whether a match was taken.
int32 parlec_find_text(const String& text, const char* needle, int32 start, bool case_sensitive,
                       bool entire_word, bool* found);

// --- Word moves ----------------------------------------------------------------------

// Where Control+Left goes from the selection start `s`.
int32 parlec_word_left(const char* text, int32 length, int32 s);
// Where Control+Right goes from the selection end; `stopped` false when the
// end of the text was reached without a stop.
int32 parlec_word_right(const char* text, int32 length, int32 end, bool* stopped);

// --- Enriched text -------------------------------------------------------------------

// One styled span found while reading text/enriched.
struct ParlecTextViewEnrichedTextStructure {
  explicit ParlecTextViewEnrichedTextStructure(rgb_color text_color);
  void PrintToStream(const char* text) const;

  int32 debut = -1;
  int32 fin = -1;
  int32 debut_nouveau = -1;
  int32 fin_nouveau = -1;
  rgb_color colour;
  bool bold = false;
  bool italic = false;
  bool color = false;
  int8 smaller = 0;
  int8 bigger = 0;
};

// Reads text/enriched: `out` receives the plain text (a line feed added at
// its end) and `spans` the styled spans, their output offsets counted from
// the start of `out`. `length` bytes of `source` are read, stopping at a
// NUL byte.
void parlec_read_enriched(const char* source, int32 length, rgb_color text_color, String* out,
                          std::vector<ParlecTextViewEnrichedTextStructure>* spans);
// A "color" parameter: a colour name (exact case) or the comma form of
// three four-digit hexadecimal numbers; false leaves `colour` alone.
bool parlec_enriched_colour(const char* parameter, rgb_color* colour);

// One style run of a text as the writer sees it.
struct ParlecEnrichedRun {
  std::string text;
  // The run's font differs from the preferred font, and then:
  bool font_differs = false;
  float size_difference = 0;  // run size minus preferred size
  std::string style;          // the run font's style name
  rgb_color colour;
};
// The text/enriched source of the runs. Colours equal to one of `plain`
// (the text colour and the quoted colours) are not written.
void parlec_write_enriched(const std::vector<ParlecEnrichedRun>& runs,
                           const std::vector<rgb_color>& plain, String* out);

#endif
