// The import and export record: construction, copy_data from the contact
// index, and the record's vCard side over the vcc parser and vobject cards.
#include "ImportExportAdresse.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

#include <libical/vcc.h>
#include <libical/vobject.h>

#include "Adresse.h"
#include "AtomicFile.h"
#include "File.h"
#include "Path.h"
#include "PathMapping.h"
#include "private/ImportExportVCard.h"

namespace {

// Kinds of e-mail address that are not internet addresses.
const char* const kOtherMailKinds[] = {"AOL",       "MCIMAIL", "CIS",       "PRODIGY", "ATTMAIL",
                                       "IBMMAIL",   "X400",    "APPLELINK", "EWORLD",  "POWERSHARE",
                                       "TLX"};

bool Named(const char* name, const char* expected) { return name != nullptr && strcasecmp(name, expected) == 0; }

// The types of a property: its bare parts (2.1: "EMAIL;INTERNET;PREF") and
// the comma-separated values of its TYPE parameters (3.0 and 4.0:
// "EMAIL;TYPE=internet,pref"), in capitals.
std::vector<std::string> Types(VObject* property)
{
  std::vector<std::string> types;
  auto add = [&](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z')
        c = (char)(c - 32);
    if (!text.empty())
      types.push_back(text);
  };
  VObjectIterator it;
  initPropIterator(&it, property);
  while (moreIteration(&it)) {
    VObject* part = nextVObject(&it);
    const char* name = vObjectName(part);
    if (Named(name, "TYPE")) {
      std::string value = ImportExportAdresse::VCPropStringValue(part);
      size_t start = 0;
      for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
        add(value.substr(start, comma - start));
      add(value.substr(start));
    } else if (name != nullptr && vObjectValueType(part) == VCVT_NOVALUE) {
      add(name);
    }
  }
  return types;
}

bool Has(const std::vector<std::string>& types, const char* type)
{
  for (const std::string& t : types)
    if (t == type)
      return true;
  return false;
}

// A text value as cards write it: backslash, comma and semicolon escaped,
// line ends as "\n" (readers of current cards split values at the bare
// ones).
std::string Escaped(const BString& text)
{
  std::string out;
  for (int32 i = 0; i < text.Length(); i++) {
    char c = text.String()[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

void SetText(BString* field, const std::string& value) { field->SetTo(value.data(), (int32)value.size()); }

// Sets a field a card has not set yet: a second value of the same kind
// (another home number, another address) never replaces the first.
void SetOnce(BString* field, const std::string& value)
{
  if (field->Length() == 0)
    SetText(field, value);
}

// A property with a text value and the bare parameters `types`.
void AddTyped(VObject* card, const char* name, const BString& value, std::initializer_list<const char*> types)
{
  if (value.Length() == 0)
    return;
  VObject* property = addPropValue(card, name, Escaped(value).c_str());
  for (const char* type : types)
    addProp(property, type);
}

}  // namespace

namespace parlec_vcard {

std::mutex& parser_lock()
{
  static std::mutex lock;
  return lock;
}

static std::string* sError = nullptr;

static void RecordError(char* text)
{
  if (sError != nullptr && sError->empty() && text != nullptr)
    *sError = text;
}

VObject* parse(const char* text, size_t size, std::string* error)
{
  // The parser keeps its state in globals: callers hold parser_lock().
  sError = error;
  registerMimeErrorHandler(RecordError);
  VObject* cards = Parse_MIME(text, (unsigned long)size);
  sError = nullptr;
  return cards;
}

}  // namespace parlec_vcard

ImportExportAdresse::ImportExportAdresse() : is_contact(true), members(20), email_count(0) {}

ImportExportAdresse::~ImportExportAdresse()
{
  for (int32 i = 0; i < members.CountItems(); i++)
    delete static_cast<ImportExportAdresse*>(members.ItemAt(i));
}

bool ImportExportAdresse::has_identity() const
{
  return name.Length() > 0 || nickname.Length() > 0 || email[0].Length() > 0 || email[1].Length() > 0 ||
         email[2].Length() > 0;
}

BString ImportExportAdresse::email_list() const
{
  BString list;
  for (const BString& address : email)
    if (address.Length() > 0) {
      if (list.Length() > 0)
        list += ",";
      list += address;
    }
  return list;
}

BString ImportExportAdresse::postal_address() const
{
  BString whole = street;
  if (whole.Length() > 0 && address.Length() > 0)
    whole += ", ";
  whole += address;
  return whole;
}

void ImportExportAdresse::copy_data(Adresse* contact)
{
  if (contact == nullptr)
    return;
  name = contact->name.Text();
  nickname = contact->nickname.Text();
  // The contact's addresses in their order, the default one first, as many
  // as the record holds.
  email_count = 0;
  for (int32 i = 0; i < contact->emails.CountItems() && email_count < 3; i++)
    if (const char* address = contact->email(i))
      if (address[0] != 0)
        email[email_count++] = address;
  cphone = contact->cphone.Text();
  company = contact->company.Text();
  company_title = contact->company_title.Text();
  comments = contact->comments.Text();
  address = contact->address.Text();
  city = contact->city.Text();
  state = contact->state.Text();
  zip_code = contact->zip_code.Text();
  country = contact->country.Text();
  hphone = contact->hphone.Text();
  wphone = contact->wphone.Text();
  fax = contact->fax.Text();
  pager = contact->pager.Text();
  birthday = contact->birthday.Text();
  url = contact->url.Text();
}

// Reading

std::string ImportExportAdresse::VCPropStringValue(VObject* property)
{
  std::string raw;
  if (vObjectValueType(property) == VCVT_USTRINGZ) {
    char* text = fakeCString(vObjectUStringZValue(property));
    if (text != nullptr) {
      raw = text;
      deleteStr(text);
    }
  } else if (vObjectValueType(property) == VCVT_STRINGZ && vObjectStringZValue(property) != nullptr) {
    raw = vObjectStringZValue(property);
  }
  // Escapes of current cards: \, \; \\ and \n (or \N) for a line end.
  std::string value;
  value.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] == parlec_vcard::kEscapedSemicolon) {
      value += ';';
      continue;
    }
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      char next = raw[i + 1];
      if (next == ',' || next == ';' || next == '\\') {
        value += next;
        i++;
        continue;
      }
      if (next == 'n' || next == 'N') {
        value += '\n';
        i++;
        continue;
      }
    }
    value += raw[i];
  }
  return value;
}

bool ImportExportAdresse::parse_file(const entry_ref* file)
{
  BPath path;
  if (file == nullptr || path.SetTo(file) != B_OK) {
    return false;
  }
  return parse_file(path.Path());
}

bool ImportExportAdresse::parse_file(const char* path)
{
  BFile input(path, B_READ_ONLY);
  off_t size = 0;
  if (input.InitCheck() != B_OK || input.GetSize(&size) != B_OK) {
    return false;
  }
  std::string data((size_t)size, '\0');
  if (size > 0 && input.ReadAt(0, &data[0], data.size()) != (ssize_t)size) {
    return false;
  }
  if (!parse_buffer(data.data(), data.size())) {
    return false;
  }
  return true;
}

bool ImportExportAdresse::parse_buffer(const char* text, unsigned long length)
{
  std::lock_guard<std::mutex> hold(parlec_vcard::parser_lock());
  std::string error;
  VObject* cards = parlec_vcard::parse(text, length, &error);
  if (cards == nullptr) {
    return false;
  }
  parse(cards);
  cleanVObjects(cards);
  return true;
}

void ImportExportAdresse::parse(VObject* card)
{
  VObjectIterator it;
  initPropIterator(&it, card);
  while (moreIteration(&it)) {
    VObject* property = nextVObject(&it);
    parse(property, vObjectName(property));
  }
  // A card without a formatted name (a 2.1 card may have none) is named by
  // its structured name: given, additional and family names.
  VObject* parts = name.Length() == 0 ? isAPropertyOf(card, VCNameProp) : nullptr;
  if (parts != nullptr) {
    std::string whole;
    for (const char* part : {VCGivenNameProp, VCAdditionalNamesProp, VCFamilyNameProp}) {
      VObject* piece = isAPropertyOf(parts, part);
      std::string value = piece != nullptr ? VCPropStringValue(piece) : std::string();
      if (value.empty())
        continue;
      if (!whole.empty())
        whole += ' ';
      whole += value;
    }
    if (whole.empty() && vObjectValueType(parts) != VCVT_NOVALUE)
      whole = VCPropStringValue(parts);
    SetText(&name, whole);
  }
}

void ImportExportAdresse::parse(VObject* property, const char* name)
{
  if (name == nullptr)
    return;
  if (InitNamePage(property, name) || InitCompanyPage(property, name) || InitLocBasicPage(property, name) ||
      InitLocXPage(property, name) || InitEmailPage(property, name) || InitTelsPage(property, name))
    return;
  InitURLPage(property, name);
}

int ImportExportAdresse::InitNamePage(VObject* property, const char* name)
{
  if (Named(name, VCFullNameProp)) {
    SetText(&this->name, VCPropStringValue(property));
    return 1;
  }
  // The nickname, the note and the birthday have fields of their own.
  if (Named(name, "NICKNAME")) {
    SetOnce(&nickname, VCPropStringValue(property));
    return 1;
  }
  if (Named(name, VCNoteProp)) {
    SetOnce(&comments, VCPropStringValue(property));
    return 1;
  }
  if (Named(name, VCBirthDateProp)) {
    SetOnce(&birthday, VCPropStringValue(property));
    return 1;
  }
  // The structured name is read once the card is walked (when it has no
  // formatted name); pictures and sound are taken and left: nothing stores
  // them.
  return Named(name, VCNameProp) || Named(name, VCPhotoProp) || Named(name, VCLogoProp) ||
                 Named(name, "SOUND")
             ? 1
             : 0;
}

int ImportExportAdresse::InitCompanyPage(VObject* property, const char* name)
{
  if (Named(name, VCOrgProp)) {
    VObject* organisation = isAPropertyOf(property, VCOrgNameProp);
    if (organisation != nullptr)
      SetText(&company, VCPropStringValue(organisation));
    else if (vObjectValueType(property) != VCVT_NOVALUE)
      SetText(&company, VCPropStringValue(property));
    return 1;
  }
  if (Named(name, VCTitleProp)) {
    SetText(&company_title, VCPropStringValue(property));
    return 1;
  }
  return 0;
}

int ImportExportAdresse::InitLocBasicPage(VObject*, const char* name)
{
  return Named(name, VCLocationProp) || Named(name, VCTimeZoneProp) || Named(name, "LABEL") ? 1 : 0;
}

int ImportExportAdresse::InitLocXPage(VObject* property, const char* name)
{
  if (!Named(name, VCAdrProp))
    return 0;
  // The record holds one postal address: the card's first.
  if (address.Length() > 0 || street.Length() > 0 || city.Length() > 0 || state.Length() > 0 ||
      zip_code.Length() > 0 || country.Length() > 0)
    return 1;
  // Each part to its own field: the post office box is the postal address,
  // the extended address follows the street.
  std::string extended, street_text;
  VObjectIterator it;
  initPropIterator(&it, property);
  while (moreIteration(&it)) {
    VObject* part = nextVObject(&it);
    const char* part_name = vObjectName(part);
    std::string value = VCPropStringValue(part);
    if (Named(part_name, VCExtAddressProp))
      extended = value;
    else if (Named(part_name, VCStreetAddressProp))
      street_text = value;
    else if (Named(part_name, VCPostalBoxProp))
      SetText(&address, value);
    else if (Named(part_name, VCPostalCodeProp))
      SetText(&zip_code, value);
    else if (Named(part_name, VCCityProp))
      SetText(&city, value);
    else if (Named(part_name, VCRegionProp))
      SetText(&state, value);
    else if (Named(part_name, VCCountryNameProp))
      SetText(&country, value);
  }
  if (!street_text.empty() && !extended.empty())
    street_text += ", ";
  SetText(&street, street_text + extended);
  return 1;
}

int ImportExportAdresse::InitEmailPage(VObject* property, const char* name)
{
  if (!Named(name, VCEmailAddressProp))
    return 0;
  // An internet address when typed so, or when no other kind is named (a
  // current card's EMAIL usually has no type).
  std::vector<std::string> types = Types(property);
  bool internet = Has(types, "INTERNET");
  if (!internet) {
    internet = true;
    for (const char* other : kOtherMailKinds)
      if (Has(types, other))
        internet = false;
  }
  if (internet && email_count < 3) {
    std::string value = VCPropStringValue(property);
    if (value.compare(0, 7, "mailto:") == 0)
      value.erase(0, 7);
    if (!value.empty())
      SetText(&email[email_count++], value);
  }
  return 1;
}

int ImportExportAdresse::InitTelsPage(VObject* property, const char* name)
{
  if (!Named(name, VCTelephoneProp))
    return 0;
  std::string value = VCPropStringValue(property);
  if (value.compare(0, 4, "tel:") == 0)
    value.erase(0, 4);
  if (value.empty())
    return 1;
  // One number, one field: a fax, a mobile or a pager number goes there
  // whatever place it is of; otherwise home or work, and a number without
  // either to the first of the two still free.
  std::vector<std::string> types = Types(property);
  if (Has(types, "FAX"))
    SetOnce(&fax, value);
  else if (Has(types, "CELL"))
    SetOnce(&cphone, value);
  else if (Has(types, "PAGER") || Has(types, "MSG"))
    SetOnce(&pager, value);
  else if (Has(types, "HOME"))
    SetOnce(&hphone, value);
  else if (Has(types, "WORK"))
    SetOnce(&wphone, value);
  else if (hphone.Length() == 0)
    SetText(&hphone, value);
  else
    SetOnce(&wphone, value);
  return 1;
}

int ImportExportAdresse::InitURLPage(VObject* property, const char* name)
{
  if (!Named(name, VCURLProp))
    return 0;
  SetText(&url, VCPropStringValue(property));
  return 1;
}

// Writing

void ImportExportAdresse::write_data(VObject* card)
{
  addPropValue(card, VCVersionProp, "2.1");
  if (name.Length() > 0) {
    addPropValue(card, VCFullNameProp, Escaped(name).c_str());
    // A 2.1 card needs its N: the whole name as the family name.
    VObject* parts = addProp(card, VCNameProp);
    addPropValue(parts, VCFamilyNameProp, Escaped(name).c_str());
  }
  for (const BString& address : email)
    if (address.Length() > 0) {
      VObject* property = addPropValue(card, VCEmailAddressProp, Escaped(address).c_str());
      addProp(property, VCInternetProp);
    }
  if (company.Length() > 0) {
    VObject* organisation = addProp(card, VCOrgProp);
    addPropValue(organisation, VCOrgNameProp, Escaped(company).c_str());
  }
  if (company_title.Length() > 0)
    addPropValue(card, VCTitleProp, Escaped(company_title).c_str());
  AddTyped(card, "NICKNAME", nickname, {});
  if (address.Length() > 0 || street.Length() > 0 || city.Length() > 0 || state.Length() > 0 ||
      zip_code.Length() > 0 || country.Length() > 0) {
    // A contact's postal address is its street line: it goes to the street
    // part unless the record has a street of its own.
    const bool box = street.Length() > 0;
    const BString empty;
    VObject* parts = addProp(card, VCAdrProp);
    const std::pair<const char*, const BString*> fields[] = {
        {VCPostalBoxProp, box ? &address : &empty},
        {VCStreetAddressProp, box ? &street : &address},
        {VCCityProp, &city},
        {VCRegionProp, &state},      {VCPostalCodeProp, &zip_code},  {VCCountryNameProp, &country}};
    for (const auto& field : fields)
      addPropValue(parts, field.first, Escaped(*field.second).c_str());
  }
  AddTyped(card, VCTelephoneProp, hphone, {VCHomeProp, VCVoiceProp});
  AddTyped(card, VCTelephoneProp, wphone, {VCWorkProp, VCVoiceProp});
  AddTyped(card, VCTelephoneProp, fax, {VCFaxProp});
  AddTyped(card, VCTelephoneProp, cphone, {VCCellularProp});
  AddTyped(card, VCTelephoneProp, pager, {VCPagerProp});
  AddTyped(card, VCNoteProp, comments, {});
  AddTyped(card, VCBirthDateProp, birthday, {});
  AddTyped(card, VCURLProp, url, {});
}

bool ImportExportAdresse::write_file(const char* path)
{
  std::string text;
  {
    std::lock_guard<std::mutex> hold(parlec_vcard::parser_lock());
    VObject* card = newVObject(VCCardProp);
    write_data(card);
    int length = 0;
    char* written = writeMemVObject(nullptr, &length, card);
    if (written != nullptr) {
      text.assign(written, strlen(written));
      free(written);
    }
    cleanVObject(card);
  }
  std::string real;
  return path != nullptr && PathMapping::ToReal(path, &real) == B_OK &&
         platform_detail::ReplaceFileContents(real, text.data(), text.size(), 0644);
}

bool ImportExportAdresse::write_file(const entry_ref* file)
{
  BPath path;
  if (file == nullptr || path.SetTo(file) != B_OK)
    return false;
  return write_file(path.Path());
}
