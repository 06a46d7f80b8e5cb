// String: the mail client's own text type. One heap block holding the text and
// a NUL, plus the byte length. Besides the plain string operations it carries
// the mail clean-ups (line ends, addresses, quoting), the wire forms (header
// words, quoted-printable, charsets) and charset detection.
#ifndef PARLEC_CSTRING_H
#define PARLEC_CSTRING_H

#include <cstddef>

#include "SupportDefs.h"

class BList;

class String {
public:
  String();
  String(const char* text);
  String(const char* text, uint32 length);
  explicit String(char c);
  explicit String(int32 value);
  String(const String& other);
  String(String&& other) noexcept;
  ~String();

  // Inline access
  const char* Text() const { return fText; }
  uint32 Length() const { return fLength; }
  // The byte at a position, 0 outside the text.
  char operator[](uint32 position) const { return position < fLength ? fText[position] : 0; }
  char ByteAt(uint32 position) const { return (*this)[position]; }

  // Assignment
  String& operator=(const char* text);
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(int32 value);
  void Set(const char* text, uint32 length);
  // prefix, number and suffix ("%s%ld%s"); a null suffix is left out.
  void Compose(const char* prefix, int32 number, const char* suffix);

  // Concatenation
  String& operator+=(char c);
  String& operator+=(const char* text);
  String& operator+=(const String& other);
  String& operator+=(int32 value);
  String operator+(const String& other) const;
  String operator+(const char* text) const;
  String operator+(char c) const;
  String operator+(int32 value) const;
  void ajout_char(char c);
  void Pad(uint32 length, char c);

  // Comparison (C strings, case-sensitive)
  bool operator==(const char* text) const;
  bool operator==(const String& other) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator!=(const String& other) const { return !(*this == other); }

  // Search: byte offsets, -1 when absent. method -1 lets the text choose
  // (Japanese-aware when it holds three-byte characters), 0 is the exact
  // search, any other value the Japanese-aware case-insensitive search.
  int32 Find(const char* needle, uint32 from = 0, signed char method = -1) const;
  int32 Findn(const char* needle, uint32 from = 0, signed char method = -1) const;
  int32 Find(char c, uint32 from = 0) const;
  int32 Find(char c, char quote, uint32 from) const;
  int32 rFind(char c, uint32 from) const;
  int32 rFind(char c1, char c2, uint32 from) const;
  int32 OffsetOf(char c) const;
  int32 ROffsetOf(char c) const;

  // Edits
  void Insert(char c, uint32 position);
  void Insert(const char* text, uint32 position);
  void Insert(const char* text);
  void Remove(uint32 position);
  void Replace(char from, char to);
  void Replace(const char* text, uint32 position, uint32 count);
  void Keep(uint32 first, uint32 last);
  void Reduce(uint32 first, uint32 last);
  void nettoyage(char c, bool cut);
  void r_nettoyage(char c, bool once);
  void ToUpper();
  void ToLower();

  void PrintToStream(const char* label = nullptr, bool short_form = false) const;

  // UTF-8 content
  bool contient_UTF8_8bit() const;
  bool contient_UTF8_2bytes() const;
  bool contient_UTF8_3bytes() const;
  int32 GlyphWidth(int32 position) const;

  // Line ends, transmission and small filters
  void nettoyage_texte();
  void nettoyage_crlf();
  void nettoyage__n();
  int32 ajout_crlf();
  void ajout_point();
  void suppression_point();
  int32 fin_de_ligne(int32 position) const;
  bool derniere_ligne(int32 position) const;
  void clean_NULL();
  void nettoyage_espace(bool leading_only);
  void conversion_espace_underscore();
  void nettoyage_base64();
  void nettoyage_nom_fichier();
  void coupure_nom_court_nom_long();

  // Addresses
  static bool caractere_adresse_valide(char c);
  bool test_email() const;
  bool coupure_addresse(String* name, String* email, bool email_only) const;
  bool coupure_email();
  bool coupure_email(String* email) const;
  bool nettoyage_adresse(bool remove_leading_spaces);
  void nettoyage_debut_fin();
  void nettoyage_import_adresse();
  void domain();
  void reverse_domain();
  // Appends each element as a C string made with new[]; the list's owner
  // frees them with delete[]. A null separator means ",".
  void transforme_liste(BList* list, const char* separator) const;

  // Reply quoting and wrapping
  int32 cree_reply(int32 width, char quote, bool add, bool quote_empty_lines, int32 charset);
  bool coupe_ligne(int32 width, int32 charset);

  // Enriched text
  void strip_enriched_text();

  // Quoted-printable
  static bool needs_qp_encode(unsigned char c, bool strict);
  bool needs_qp_encode(bool strict) const;
  void encode_quoted_printable();
  void decode_quoted_printable(String* result, bool flag) const;
  void decode_quoted_printable(bool flag);
  void conversion_underscore_espace();

  // Header words (RFC 2047)
  void encode_non_ascii(uint32 charset, uint32 encoding, signed char use_given_encoding);
  void decode_non_ascii();

  // Bodies
  // Prepares a UTF-8 body for sending in the charset. Text the charset
  // cannot hold whole goes out as UTF-8: the pointer form sets the charset
  // to 'utf8' then, for the part's label.
  uint32 convertUTF_MIME(uint32 charset, uint32 encoding);
  // With line_ends false the text keeps its LF line ends, for a writer
  // that puts the CR before each LF on its way out.
  uint32 convertUTF_MIME(uint32* charset, uint32 encoding, bool line_ends = true);
  uint32 convertMIME_UTF(uint32 charset, uint32 encoding);

  // Charset conversion by conversion number
  uint32 convertUTF_ASCII(String* result, uint32 number) const;
  uint32 convertUTF_ASCII(uint32 number);
  uint32 convertASCII_UTF(String* result, uint32 number) const;
  uint32 convertASCII_UTF(uint32 number);

  void convertURL_ASCII();

  // Charset detection
  uint32 find_charset() const;
  uint32 find_encoding() const;
  int32 test_best_Be_charset(uint32 number) const;
  uint32 best_Be_charset() const;

  // Takes over a block made with new[] holding length bytes and room for
  // the NUL after them (the block may be larger); the string frees it.
  // Lets the codecs hand over their output without copying it.
  void Adopt(char* block, uint32 length);
  // The same for a block with room for `capacity` bytes and the NUL after
  // them: text appended within that room goes in place, without a copy.
  void Adopt(char* block, uint32 length, uint32 capacity);
  // Hands the block (made with new[], NUL after its bytes) to the caller,
  // who frees it; the string is left empty. The opposite of Adopt. The
  // block's room, when asked, is told in *capacity.
  char* Release(uint32* length, uint32* capacity = nullptr);

private:
  // Replaces the block by an exact-size copy of the bytes.
  void SetBytes(const char* bytes, uint32 length);
  void AppendBytes(const char* bytes, uint32 length);
  // Where `added` bytes and a NUL go after the first `length` bytes when
  // the block has room for them; null otherwise.
  char* RoomAfter(uint32 length, uint32 added);
  // Removes bytes in place (no reallocation).
  void EraseInPlace(uint32 position, uint32 count);

  char* fText;
  uint32 fLength;
  // The bytes the block is known to hold before its NUL's place; 0 when
  // only fLength is known. Text is appended in place within it.
  uint32 fCapacity = 0;
};

// Free helpers
int32 utf8_charlength(unsigned char lead);
// One bit for each of the 64 bytes at `block` that is `c` (bit i for
// block[i]): line feeds and CRs of bodies of megabytes are found a block
// at a time rather than by a search call per line.
uint64 byte_mask64(const char* block, char c);
// Asks the system for large pages under a new block of megabytes (a body
// about to be read or made in it): its pages are then faulted in a few at
// a time rather than one per 4 KB as they are first written, which costs
// more than the copy itself. Smaller blocks are left as they are.
void advise_large_pages(void* block, size_t size);
// The number of bytes at the start of text below 0x80 (and, with
// stop_at_nul, other than NUL); read eight at a time, as the texts it
// checks are whole message bodies.
uint32 seven_bit_run(const char* text, uint32 length, bool stop_at_nul);
int32 utf8_strlen(const char* text, int32 first, int32 last);
int hex(int c);
const char* cistrstr(const char* text, const char* needle);
const char* kanji_cistrstr(const char* text, const char* needle);

// The element buffers of list splitting hold this many bytes, NUL included.
const size_t kSeparatorPieceSize = 4096;

// Copies into piece the bytes of text before the first occurrence of the
// separator (null: ","), or all of text, cut to pieceSize - 1 bytes, and
// terminates it; answers the length of the piece before any cut. The
// three-argument form takes a buffer of kSeparatorPieceSize bytes.
int32 recherche_separateur(const char* text, char* piece, const char* separator,
                           size_t pieceSize);
int32 recherche_separateur(const char* text, char* piece, const char* separator);
void nettoyage_espace(char* text, bool leading_only);

// Re-wraps the text at the width (in columns of "m"), only ever inserting
// line feeds; with japanese true each character of two or more bytes counts
// as two columns.
void coupe_ligne_TextView(String* text, int32 width, bool japanese, uint32 charset);
// The same, with `wide` null when the text is to be looked at for wide
// characters only if a line must be cut.
void CutLines(String* text, int32 width, const bool* wide, uint32 charset);

// ISO-2022-JP bytes to Shift_JIS; a malloc'ed block (not NUL-terminated)
// whose length is stored back into *length.
char* jis_to_sjis(const char* text, int32* length);

#endif
