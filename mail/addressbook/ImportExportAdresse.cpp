// The import and export record: construction, copy_data from the contact
// index, and the record's vCard side over the vcc parser and vobject cards.
#include "ImportExportAdresse.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

void ImportExportAdresse::copy_data(Adresse* contact)
{
  if (contact == nullptr)
    return;
  name = contact->name.Text();
  nickname = contact->nickname.Text();
  const char* first = contact->email(-1);
  email[0] = first != nullptr ? first : "";
  email_count = 1;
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
    printf("ImportExportAdresse::parse_file\n");
    return false;
  }
  return parse_file(path.Path());
}

bool ImportExportAdresse::parse_file(const char* path)
{
  BFile input(path, B_READ_ONLY);
  off_t size = 0;
  if (input.InitCheck() != B_OK || input.GetSize(&size) != B_OK) {
    printf("ImportExportAdresse::parse_file\n");
    return false;
  }
  std::string data((size_t)size, '\0');
  if (size > 0 && input.ReadAt(0, &data[0], data.size()) != (ssize_t)size) {
    printf("ImportExportAdresse::parse_file\n");
    return false;
  }
  if (!parse_buffer(data.data(), data.size())) {
    printf("ImportExportAdresse::parse_file : Parse_MIME_FromFile\n");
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
    printf("ImportExportAdresse::parse_buffer\n");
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
  // The name parts, pictures and sound are taken and left: nothing stores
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
  VObjectIterator it;
  initPropIterator(&it, property);
  while (moreIteration(&it)) {
    VObject* part = nextVObject(&it);
    const char* part_name = vObjectName(part);
    std::string value = VCPropStringValue(part);
    if (Named(part_name, VCExtAddressProp))
      street += value.c_str();
    else if (Named(part_name, VCStreetAddressProp))
      SetText(&street, value);
    else if (Named(part_name, VCPostalBoxProp) || Named(part_name, VCPostalCodeProp))
      zip_code += value.c_str();
    else if (Named(part_name, VCCityProp))
      SetText(&city, value);
    else if (Named(part_name, VCRegionProp))
      SetText(&state, value);
    else if (Named(part_name, VCCountryNameProp))
      SetText(&country, value);
  }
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
  for (const std::string& type : Types(property)) {
    if (type == "FAX")
      SetText(&fax, value);
    else if (type == "HOME")
      SetText(&hphone, value);
    else if (type == "WORK")
      SetText(&wphone, value);
    else if (type == "CELL")
      SetText(&cphone, value);
    else if (type == "MSG" || type == "PAGER")
      SetText(&pager, value);
  }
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
