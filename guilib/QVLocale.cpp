// The localisation catalog and the program's global instance.
#include "QVLocale.h"

QVLocale* qv_locale = nullptr;

QVLocale::QVLocale(const char*, const char*)
{
}

QVLocale::~QVLocale()
{
  for (char* text : fTexts)
    delete[] text;
}

const char* QVLocale::String(uint32 id, const char* def) const
{
  if (id >= fTexts.size() || fTexts[id] == nullptr)
    return def;
  return fTexts[id];
}

const char* qv_locale_string(uint32 id, const char* def)
{
  return qv_locale ? qv_locale->String(id, def) : def;
}
