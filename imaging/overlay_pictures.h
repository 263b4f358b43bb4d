// The pictures of picture overlays, read once and shared read-only. A batch run applies one
// profile to every file, each file with a document of its own: without sharing, every file
// (and every worker at once) would read and decode the same watermark again. A picture is read
// again only when its file changed (another file, size or modification time), so an editor
// window that lends one sees a logo edited on disk.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// A picture as overlays use it: 24-bit pixels, never changed once read.
struct TOverlayPicture {
    std::shared_ptr<const TBitmap> Bitmap;
    std::string FormatName;
};

class TOverlayPictures {
public:
    // Pictures are read within the working-memory limit (imaging/picture_limits.h) and the
    // fixed pixel cap; UINT64_MAX sets no limit beyond that cap.
    explicit TOverlayPictures(uint64_t memoryLimit) : MemoryLimit_(memoryLimit) {}
    TOverlayPictures(const TOverlayPictures&) = delete;
    TOverlayPictures& operator=(const TOverlayPictures&) = delete;

    // The picture of the file, read through the picture loader on the first request and
    // shared by the requests after it while the file stays the same. A file that cannot be
    // read, or whose picture passes the limit, throws (EPictureRead, EPictureTooLarge) on
    // that request and, the file unchanged, on every later one without reading it again.
    // Safe to call from several threads.
    TOverlayPicture Load(const std::string& fileName);

private:
    // What tells one state of a file from another, as far as a cache can.
    struct TFileIdentity {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = -1;
        timespec Modified{};
        bool operator==(const TFileIdentity& other) const;
    };
    struct TEntry {
        TFileIdentity Identity;
        TOverlayPicture Picture;
        std::exception_ptr Failure;
    };
    static TFileIdentity IdentityOf(const std::string& fileName);
    TOverlayPicture Read(const std::string& fileName) const;

    uint64_t MemoryLimit_;
    std::mutex Mutex_;
    std::map<std::string, TEntry> Entries_;
};

}  // namespace lumbrisk
