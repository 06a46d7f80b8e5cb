// libjpeg's error handling for the translators: fatal errors longjmp back
// to the caller's recovery point, warnings and messages are kept quiet.
// Include after jpeglib.h.
#ifndef PLATFORM_JPEG_QUIET_H
#define PLATFORM_JPEG_QUIET_H

#include <csetjmp>

namespace translation_detail {

struct QuietErrors {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

inline void ExitByJump(j_common_ptr info) {
  QuietErrors* errors = reinterpret_cast<QuietErrors*>(info->err);
  longjmp(errors->jump, 1);
}

inline void NoMessage(j_common_ptr) {}
inline void NoOutput(j_common_ptr, int) {}

// The error manager to hand to a compress or decompress struct.
inline jpeg_error_mgr* QuietErrorManager(QuietErrors* errors) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
  manager->error_exit = ExitByJump;
  manager->output_message = NoMessage;
  manager->emit_message = NoOutput;
  return manager;
}

}  // namespace translation_detail

#endif
