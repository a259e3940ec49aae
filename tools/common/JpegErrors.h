#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tools {

// libjpeg's errors end the coding at once: OnJpegError formats the message
// and jumps back to the caller's setjmp on `jump`. Set up with
//   info.err = jpeg_std_error(&errors.base); errors.base.error_exit = OnJpegError;
// `damaged` is for a caller that takes warnings as errors too.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool damaged = false;
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] inline void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

}  // namespace tools
