// ImportExportAdresse: one contact on its way in from another program's
// address book, or out to one. The readers of AdressesImportExportList fill
// it from a file, the import looper turns it into a person file; on export
// copy_data fills it from the contact index and the writers put it into a
// file. The record also reads and writes vCards (its vCard side goes through
// the vcc parser and the vobject cards).
#ifndef PARLEC_IMPORT_EXPORT_ADRESSE_H
#define PARLEC_IMPORT_EXPORT_ADRESSE_H

#include <string>

#include "DataIO.h"
#include "Entry.h"
#include "List.h"
#include "String.h"
#include "SupportDefs.h"

class Adresse;
typedef struct VObject VObject;

class ImportExportAdresse {
public:
  ImportExportAdresse();
  ~ImportExportAdresse();

  ImportExportAdresse(const ImportExportAdresse&) = delete;
  ImportExportAdresse& operator=(const ImportExportAdresse&) = delete;

  // Fills the record from a contact of the index; nothing for null.
  void copy_data(Adresse* contact);
  // The record's addresses joined by commas, as a person file keeps them.
  BString email_list() const;
  // The street and the postal address (a post office box) in the one field
  // a person file has for them: joined by ", ", or the one that is set.
  BString postal_address() const;

  // vCard reading. parse_file reads the first card of a file (the import
  // list reads every card through parse_cards); parse_buffer the same from
  // memory. False when there is no file or no card.
  bool parse_file(const entry_ref* file);
  bool parse_file(const char* path);
  bool parse_buffer(const char* text, unsigned long length);
  void parse(VObject* card);
  void parse(VObject* property, const char* name);
  int InitNamePage(VObject* property, const char* name);
  int InitCompanyPage(VObject* property, const char* name);
  int InitLocBasicPage(VObject* property, const char* name);
  int InitLocXPage(VObject* property, const char* name);
  int InitEmailPage(VObject* property, const char* name);
  int InitTelsPage(VObject* property, const char* name);
  int InitURLPage(VObject* property, const char* name);
  // The property's text value, converted to 8 bits, with the escapes of
  // current cards (\, \; \\ \n) undone; empty when it has none.
  static std::string VCPropStringValue(VObject* property);

  // vCard writing: the card of this record into a new file (written whole
  // or not at all), or its properties into `card`.
  bool write_file(const char* path);
  bool write_file(const entry_ref* file);
  void write_data(VObject* card);

  // Whether the record carries anything to make a contact of: a name, a
  // nickname or an address.
  bool has_identity() const;

  bool is_contact;
  BString name;
  BString nickname;
  BString email[3];
  BString company;
  BString company_title;
  BString comments;
  BString address;
  BString street;
  BString state;
  BString city;
  BString zip_code;
  BString country;
  BString hphone;
  BString wphone;
  BString fax;
  BString cphone;
  BString pager;
  BString birthday;
  BString url;
  // Pictures and sound of a card: never filled (nothing stores them, and a
  // card's own size field cannot be trusted to size a buffer).
  BMallocIO logo;
  BMallocIO photo;
  BMallocIO sound;
  BList members;
  int32 email_count;
};

#endif
