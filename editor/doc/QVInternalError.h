// The animation model's internal-error alerts: a modal alert whose first line
// is "Internal error: <code>." and whose second asks the user to contact
// support, with one "OK" button. Blocks the calling thread until answered.
#ifndef VELLUMIX_DOC_INTERNAL_ERROR_H
#define VELLUMIX_DOC_INTERNAL_ERROR_H

#include "SupportDefs.h"

namespace vellumix_doc {

enum {
	kEmptyEnvelopError = 100,	// a value read from an envelope without keys
	kDeletedEnvelopError = 101,	// a destroyed envelope handed to the manager
	kUnknownEnvelopError = 102	// a pointer that never was an envelope
};

void ShowInternalError(int32 code);

}	// namespace vellumix_doc

#endif
