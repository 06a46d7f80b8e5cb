// QVLocale: the localisation catalog of a program. Every user-visible text is
// asked for by numeric id with an English default, so a missing catalog or
// entry never leaves a label empty.
#ifndef QVLOCALE_H
#define QVLOCALE_H

#include <string>
#include <vector>

#include "SupportDefs.h"

class QVLocale {
public:
  // A NULL catalog name gives an empty catalog. Reading catalog files is
  // not built yet: every catalog is empty for now.
  QVLocale(const char* catalog, const char* language);
  virtual ~QVLocale();

  // The catalog's text for the id, or def when the id has none. The answer
  // stays valid as long as the catalog lives; it is never copied.
  const char* String(uint32 id, const char* def) const;

  QVLocale(const QVLocale&) = delete;
  QVLocale& operator=(const QVLocale&) = delete;

private:
  std::vector<char*> fTexts;  // index = id; NULL where there is no text
};

// The program's catalog; NULL unless the program creates one.
extern QVLocale* qv_locale;

// qv_locale->String(id, def), or def when there is no catalog.
const char* qv_locale_string(uint32 id, const char* def);

#endif
