// Gradient files as they are dragged out of the gradient preview and dropped
// on the gradient catalog and the gradient inspector: one flattened message
// holding a gradient's archive. Dropped files are outside input: at most
// kMaxDropSize bytes are read, the message is unflattened with its length,
// and a message that holds no gradient is refused.
#ifndef QV_GRADIENT_FILES_H
#define QV_GRADIENT_FILES_H

#include <string>

#include "SupportDefs.h"

class BMessage;
class QVGradientContainer;

namespace qv_gradient_files {

// The most bytes read from a dropped gradient file.
enum { kMaxDropSize = 15360 };

// The name of the drag-out file.
extern const char* const kDragFileName;

// A new gradient (with its own segment list) from the flat bytes of a
// gradient file, or null when they hold no gradient. Only the first
// kMaxDropSize bytes are looked at.
QVGradientContainer* GradientFromBytes(const void* bytes, size_t size);

// The same from a file, read up to kMaxDropSize bytes; null when the path
// is not a regular file, cannot be read or holds no gradient.
QVGradientContainer* GradientFromFile(const char* path);

// The paths of the regular files referred to by the "refs" field of a drop,
// last reference first. Empty when the field is missing or not of
// references.
void DroppedFiles(BMessage* message, std::string* paths, int32* count,
	int32 capacity);

// The user's private folder for drag-out files, made with mode 0700 when
// missing: a folder of the runtime folder when there is one, else of the
// suite's own temporary folder. Empty when no folder the user alone owns
// can be had (a link or another owner's folder is refused).
std::string PrivateFolder();

// Writes the archive of `gradient` as the drag-out file of the private
// folder: under a temporary name, then renamed over "gradient-drag". The
// path of the file, or empty when it could not be written.
std::string WriteDragFile(QVGradientContainer* gradient);

} // namespace qv_gradient_files

#endif
