// Typed attributes with defaults.
#include "ParlecNode.h"

#include <string.h>

#include <string>
#include <vector>

#include "TypeConstants.h"

// Reads and writes single values as typed attributes of a node, with the caller's value serving as
// the default. The lire_attr overloads for fixed-size values go through ReadValue, the text ones
// and a font's names through ReadText, and each ecrire_attr ends in Replace. A missing attribute
// leaves the caller's value alone, while one that exists with no bytes is filled with the default,
// so reading may write. A font is spread over three attributes and is the exception: its defaults
// are set here, not by the caller.
bool ParlecNode::exists(const char* name) const {
  attr_info info;
  return name != nullptr && GetAttrInfo(name, &info) == B_OK;
}

// One read answers both whether the attribute exists and its value.
bool ParlecNode::ReadValue(const char* name, type_code type, void* value, size_t size) {
  if (name == nullptr) return false;
  // The read goes to a scratch copy, so a failed read cannot spoil the caller's default.
  std::vector<char> bytes(static_cast<char*>(value), static_cast<char*>(value) + size);
  ssize_t read = ReadAttr(name, type, 0, bytes.data(), size);
  if (read < 0) return false;
  // Zero bytes means the attribute exists but is empty: the default is stored and the call still
  // answers true. An attribute shorter than asked for replaces just the first bytes of value.
  if (read == 0)
    Replace(name, type, value, size);
  else
    memcpy(value, bytes.data(), size_t(read));
  return true;
}

// A write at offset 0 replaces both the type and the whole value, which is
// what removing the attribute and writing it again would give.
ssize_t ParlecNode::Replace(const char* name, type_code type, const void* value, size_t size) {
  return WriteAttr(name, type, 0, value, size);
}

bool ParlecNode::lire_attr(const char* name, BRect* value) {
  // Left, top, right, bottom is the stored layout and must match the one in ecrire_attr. The
  // default goes in first so that ReadValue can store it in an empty attribute.
  float sides[4] = {value->left, value->top, value->right, value->bottom};
  if (!ReadValue(name, B_RECT_TYPE, sides, sizeof sides)) return false;
  *value = BRect(sides[0], sides[1], sides[2], sides[3]);
  return true;
}

bool ParlecNode::lire_attr(const char* name, BPoint* value) {
  float xy[2] = {value->x, value->y};
  if (!ReadValue(name, B_POINT_TYPE, xy, sizeof xy)) return false;
  *value = BPoint(xy[0], xy[1]);
  return true;
}

bool ParlecNode::lire_attr(const char* name, rgb_color* value) {
  uint8 bytes[4] = {value->red, value->green, value->blue, value->alpha};
  if (!ReadValue(name, B_RGB_COLOR_TYPE, bytes, sizeof bytes)) return false;
  value->red = bytes[0];
  value->green = bytes[1];
  value->blue = bytes[2];
  value->alpha = bytes[3];
  return true;
}

bool ParlecNode::lire_attr(const char* name, uint32* value) {
  // Shares the int32 type code, so signed and unsigned callers can use the same attribute: a
  // stored -1 comes back here as 4294967295.
  return ReadValue(name, B_INT32_TYPE, value, sizeof *value);
}

bool ParlecNode::lire_attr(const char* name, int32* value) {
  return ReadValue(name, B_INT32_TYPE, value, sizeof *value);
}

bool ParlecNode::lire_attr(const char* name, int16* value) {
  return ReadValue(name, B_INT16_TYPE, value, sizeof *value);
}

bool ParlecNode::lire_attr(const char* name, int8* value) {
  return ReadValue(name, B_INT8_TYPE, value, sizeof *value);
}

// The stored byte may hold any value: anything but 0 is true.
bool ParlecNode::lire_attr(const char* name, bool* value) {
  uint8 byte = *value ? 1 : 0;
  if (!ReadValue(name, B_BOOL_TYPE, &byte, sizeof byte)) return false;
  *value = byte != 0;
  return true;
}

// Most texts are short: one read into a small buffer, and a second one sized
// from the attribute's information only when it filled the buffer.
bool ParlecNode::ReadText(const char* name, std::string* text, ssize_t* read) {
  if (name == nullptr) return false;
  char small[256];
  *read = ReadAttr(name, B_STRING_TYPE, 0, small, sizeof small);
  if (*read < 0) return false;
  // Fewer than 256 bytes means the whole text is in. A full buffer may have been cut, so exactly
  // 256 bytes also take the second read. strnlen drops the closing NUL that ecrire_attr stores:
  // "abc" is 4 bytes there and 3 characters here.
  if (size_t(*read) < sizeof small) {
    text->assign(small, strnlen(small, size_t(*read)));
    return true;
  }
  attr_info info;
  if (GetAttrInfo(name, &info) != B_OK) return false;
  std::vector<char> buffer(size_t(info.size > 0 ? info.size : 0) + 1, '\0');
  *read = ReadAttr(name, B_STRING_TYPE, 0, buffer.data(), buffer.size() - 1);
  size_t length = *read > 0 ? size_t(*read) : 0;
  text->assign(buffer.data(), strnlen(buffer.data(), length));
  return true;
}

bool ParlecNode::lire_attr(const char* name, String* value) {
  std::string text;
  ssize_t read = 0;
  if (!ReadText(name, &text, &read)) return false;
  // read tells an attribute of 0 bytes, which takes the default, from a stored text with no
  // characters, which is 1 byte for its NUL and replaces the default.
  if (read == 0 && value->Length() > 0)
    Replace(name, B_STRING_TYPE, value->Text(), value->Length());
  else
    value->Set(text.data(), uint32(text.size()));
  return true;
}

bool ParlecNode::lire_attr(const char* name, char* value, size_t size) {
  if (value == nullptr || size == 0) return false;
  std::string text;
  ssize_t read = 0;
  if (!ReadText(name, &text, &read)) return false;
  size_t current = strnlen(value, size);
  // current equal to size means value has no NUL within its bounds, so it is not used as a
  // default.
  if (read == 0 && current > 0 && current < size) {
    Replace(name, B_STRING_TYPE, value, current);
    return true;
  }
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(value, text.data(), n);
  value[n] = '\0';
  return true;
}

bool ParlecNode::lire_attr(const char* family_name, const char* style_name, const char* size_name,
                           BFont* font) {
  // These starting values, not those in *font, stand in for missing attributes. The arrays are
  // zero-filled and the copies stop one byte short of their size, which keeps both names
  // terminated.
  font_family family = "";
  font_style style = "";
  int32 size = 11;
  std::string text;
  ssize_t read = 0;
  if (ReadText(family_name, &text, &read)) strncpy(family, text.c_str(), sizeof family - 1);
  if (ReadText(style_name, &text, &read)) strncpy(style, text.c_str(), sizeof style - 1);
  int32 stored = size;
  ssize_t got = size_name != nullptr ? ReadAttr(size_name, B_INT32_TYPE, 0, &stored, sizeof stored)
                                     : ssize_t(B_BAD_VALUE);
  // An empty size attribute is filled with 11; one that does not yield exactly 4 bytes is ignored
  // and 11 stays.
  if (got == 0)
    Replace(size_name, B_INT32_TYPE, &size, sizeof size);
  else if (got == ssize_t(sizeof stored))
    size = stored;
  font->SetFamilyAndStyle(family, style);
  font->SetSize(float(size));
  return true;
}

ssize_t ParlecNode::ecrire_attr(const char* name, BRect value) {
  float sides[4] = {value.left, value.top, value.right, value.bottom};
  return Replace(name, B_RECT_TYPE, sides, sizeof sides);
}

ssize_t ParlecNode::ecrire_attr(const char* name, BPoint value) {
  float xy[2] = {value.x, value.y};
  return Replace(name, B_POINT_TYPE, xy, sizeof xy);
}

ssize_t ParlecNode::ecrire_attr(const char* name, rgb_color value) {
  uint8 bytes[4] = {value.red, value.green, value.blue, value.alpha};
  return Replace(name, B_RGB_COLOR_TYPE, bytes, sizeof bytes);
}

ssize_t ParlecNode::ecrire_attr(const char* name, const char* value) {
  const char* text = value != nullptr ? value : "";
  // The NUL is stored too, so a text is never a zero-byte attribute, which the readers would fill
  // with their default.
  return Replace(name, B_STRING_TYPE, text, strlen(text) + 1);
}

ssize_t ParlecNode::ecrire_attr(const char* name, uint32 value) {
  return Replace(name, B_INT32_TYPE, &value, sizeof value);
}

ssize_t ParlecNode::ecrire_attr(const char* name, int32 value) {
  return Replace(name, B_INT32_TYPE, &value, sizeof value);
}

ssize_t ParlecNode::ecrire_attr(const char* name, int16 value) {
  return Replace(name, B_INT16_TYPE, &value, sizeof value);
}

ssize_t ParlecNode::ecrire_attr(const char* name, int8 value) {
  return Replace(name, B_INT8_TYPE, &value, sizeof value);
}

ssize_t ParlecNode::ecrire_attr(const char* name, bool value) {
  uint8 byte = value ? 1 : 0;
  return Replace(name, B_BOOL_TYPE, &byte, sizeof byte);
}

ssize_t ParlecNode::ecrire_attr(const char* family_name, const char* style_name,
                                const char* size_name, const BFont* font) {
  font_family family;
  font_style style;
  font->GetFamilyAndStyle(&family, &style);
  ecrire_attr(family_name, static_cast<const char*>(family));
  ecrire_attr(style_name, static_cast<const char*>(style));
  // The fraction is dropped: 10.5 points are stored as 10 and read back as 10.
  return ecrire_attr(size_name, int32(font->Size()));
}
