#pragma once
// libjpeg's error exit as a long jump back to the caller's setjmp.

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <csetjmp>

namespace bench {

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] inline void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Sets up `err` as the quiet error manager of `cinfo`.
inline void UseJpegError(jpeg_common_struct* cinfo, JpegError* err) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = JpegErrorExit;
  err->pub.output_message = [](j_common_ptr) {};
}

}  // namespace bench
