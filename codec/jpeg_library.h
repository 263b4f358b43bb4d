// The one seam between our C++ code and libjpeg's C frames (internal to codec/).
//
// Our error manager's error_exit throws EJPEG out of the library: Debian's build of the
// library carries unwind tables, so the exception (and an ECancelled thrown by the progress
// hook) unwinds through its frames. The library objects stay valid for destruction only;
// TCompressor/TDecompressor destroy them in their destructors. No other file installs an
// error manager or a progress monitor.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <string>

#include "codec/jpeg_error.h"

namespace lumbrisk::codec_detail {

// The library's message for a code with one integer parameter, cut to 79 characters, formatted
// by the library's own table without any library object.
std::string LibraryMessage(int messageCode, int parameter = 0);

// Raises EJPEG with the library's message for the code (through the object's error manager).
[[noreturn]] void Fail(j_common_ptr info, int messageCode, int parameter = 0);

// Error manager and progress monitor of one library object. Standard layout: the library
// structs come first so the library's pointers lead back to the wrapper.
struct TErrorManager {
    jpeg_error_mgr Library;
    TWarningList* Warnings = nullptr;
};

struct TProgressMonitor {
    jpeg_progress_mgr Library;
    TCodecProgress* Progress = nullptr;
    int PassOffset = 0;  // passes reported by the caller before the library's own
};

// Owns a compressor object with our hooks; destroyed on scope exit, also after an exception.
class TCompressor {
public:
    TCompressor(TWarningList* warnings, TCodecProgress* progress, int passOffset = 0);
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    jpeg_compress_struct* operator->() { return &Info_; }
    jpeg_compress_struct* Get() { return &Info_; }
    j_common_ptr Common() { return reinterpret_cast<j_common_ptr>(&Info_); }

private:
    jpeg_compress_struct Info_{};
    TErrorManager Error_{};
    TProgressMonitor Progress_{};
    bool Created_ = false;
};

class TDecompressor {
public:
    TDecompressor(TWarningList* warnings, TCodecProgress* progress);
    ~TDecompressor();
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;

    jpeg_decompress_struct* operator->() { return &Info_; }
    jpeg_decompress_struct* Get() { return &Info_; }
    j_common_ptr Common() { return reinterpret_cast<j_common_ptr>(&Info_); }

private:
    jpeg_decompress_struct Info_{};
    TErrorManager Error_{};
    TProgressMonitor Progress_{};
    bool Created_ = false;
};

}  // namespace lumbrisk::codec_detail
