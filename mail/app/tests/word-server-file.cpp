// Installs a text-services server program in a virtual root as the
// composer's Services menu finds it: a copy of the program at PATH (a path
// of the virtual root named by VANDORAL_ROOT) with the file attributes that
// register it, one service labelled LABEL, and SIGNATURE as the program's
// signature. With --unregister, the program at PATH stops being a
// text-services server.
//
//   word-server-file PROGRAM PATH LABEL SIGNATURE
//   word-server-file --unregister PATH
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Node.h"
#include "PathMapping.h"
#include "TypeConstants.h"

int main(int argc, char** argv)
{
  if (argc == 3 && strcmp(argv[1], "--unregister") == 0) {
    BNode node(argv[2]);
    const int32 zero = 0;
    if (node.InitCheck() != B_OK ||
        node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &zero, sizeof(zero)) != sizeof(zero)) {
      fprintf(stderr, "word-server-file: cannot unregister %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 5) {
    fprintf(stderr, "usage: word-server-file PROGRAM PATH LABEL SIGNATURE | --unregister PATH\n");
    return 2;
  }
  const char *program = argv[1], *path = argv[2], *label = argv[3], *signature = argv[4];
  namespace fs = std::filesystem;
  const fs::path real = PathMapping::ToReal(path);
  std::error_code error;
  fs::create_directories(real.parent_path(), error);
  if (!fs::copy_file(program, real, fs::copy_options::overwrite_existing, error)) {
    fprintf(stderr, "word-server-file: cannot copy %s to %s: %s\n", program, real.c_str(), error.message().c_str());
    return 1;
  }
  BNode node(path);
  if (node.InitCheck() != B_OK) {
    fprintf(stderr, "word-server-file: cannot open %s\n", path);
    return 1;
  }
  const int32 one = 1;
  bool written = node.WriteAttr("WordServicesServer", B_INT32_TYPE, 0, &one, sizeof(one)) == sizeof(one) &&
                 node.WriteAttr("Menu String Count", B_INT32_TYPE, 0, &one, sizeof(one)) == sizeof(one);
  const ssize_t label_size = ssize_t(strlen(label) + 1), signature_size = ssize_t(strlen(signature) + 1);
  written = written && node.WriteAttr("Menu String 0", B_STRING_TYPE, 0, label, label_size) == label_size &&
            node.WriteAttr("BEOS:APP_SIG", B_MIME_STRING_TYPE, 0, signature, signature_size) == signature_size;
  if (!written) {
    fprintf(stderr, "word-server-file: cannot write the attributes of %s\n", path);
    return 1;
  }
  return 0;
}
