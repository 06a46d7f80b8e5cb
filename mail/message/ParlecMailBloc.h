// ParlecMailBloc: the descriptor of one leaf MIME part of a message: where its
// body lies in the message file, whether it is text or an enclosure, and its
// content type, charset, transfer encoding, file name and content id. The
// descriptors of a message are kept in its parse cache as per-part arrays.
#ifndef PARLEC_MAIL_BLOC_H
#define PARLEC_MAIL_BLOC_H

#include "CString.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class BMessage;

// Kinds of part.
const uint32 kParlecTextBloc = 1;
const uint32 kParlecEnclosureBloc = 5;

// Transfer-encoding codes of enclosures besides the four of the charset layer.
const uint32 kCodingUuencode = 'uuen';
const uint32 kCodingBinhex = 'bhqx';
const uint32 kCodingOther = 'autr';

class ParlecMailBloc : public ParlecListItem {
public:
  ParlecMailBloc();
  // A text part; content_type_line may be a whole "Content-Type: ..." line.
  ParlecMailBloc(int32 begin, int32 end, uint32 kind, const char* content_type_line,
                 const char* charset, const char* encoding);
  // An enclosure part.
  ParlecMailBloc(int32 begin, int32 end, uint32 kind, const char* content_type,
                 const char* encoding, const char* file_name, const char* content_id, int32 bf);
  ~ParlecMailBloc() override;

  ParlecMailBloc(const ParlecMailBloc&) = delete;
  ParlecMailBloc& operator=(const ParlecMailBloc&) = delete;

  // Sets the charset and encoding codes from their names.
  void traitement(const char* charset, const char* encoding);
  String ch_encoding() const;
  // The Content-Type value for writing a text part; empty for an enclosure.
  String ch_content_type(signed char mode) const;

  // Appends the fields as one more set of per-part fields of the cache.
  void setup_message(BMessage* cache) const;
  // Replaces the per-part fields at index.
  void setup_message(BMessage* cache, int32 index) const;
  // Fills the descriptor from the per-part fields at index; a missing string
  // field leaves the descriptor's string as it was.
  void setup_bloc(const BMessage* cache, int32 index);
  void set_data(const char* bytes, int32 length);
  // Takes the text's bytes as the part's data without copying them; the
  // text is left empty.
  void take_data(String* text);

  void PrintToStream() override { PrintToStream(false); }
  void PrintToStream(bool);

  int32 begin = 0;
  int32 end = 0;
  uint32 kind = 0;
  uint32 encoding = 0;
  uint32 charset = 0;
  String content_type;
  String content_id;
  String file_name;
  int32 bf = 0;
  char* data = nullptr;
  int32 data_length = 0;
  // The bytes data's block has room for before its NUL (at least
  // data_length).
  int32 data_capacity = 0;
};

// The names of the nine per-part fields of the parse cache.
const char* const* parlec_part_fields(int32* count);

class ParlecMailListBloc : public ParlecList {
public:
  ParlecMailBloc* Bloc(int32 index) const { return static_cast<ParlecMailBloc*>(ItemAt(index)); }
};

#endif
