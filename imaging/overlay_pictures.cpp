#include "imaging/overlay_pictures.h"

#include <sys/stat.h>

#include "imaging/file_bytes.h"
#include "bitmap/picture_limits.h"
#include "imaging/picture_loader.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

bool TOverlayPictures::TFileIdentity::operator==(const TFileIdentity& other) const
{
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}

TOverlayPictures::TFileIdentity TOverlayPictures::IdentityOf(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

TOverlayPicture TOverlayPictures::Read(const std::string& fileName) const
{
    // The file and the picture count against the limit as a source's do: the file is read whole
    // first, and the picture's size is weighed from its header before any pixel is decoded.
    const TFileBytes file = TFileBytes::Read(fileName, MemoryLimit_);
    TPicture picture;
    TPictureInfo info;
    LoadPicture(picture, file, fileName, info, MemoryLimit_);
    return {std::make_shared<const TBitmap>(To24Bit(std::move(picture.Bitmap))), info.FormatName};
}

TOverlayPicture TOverlayPictures::Load(const std::string& fileName)
{
    // One lock over the read: workers asking for the same picture wait for the one read.
    std::lock_guard lock(Mutex_);
    const TFileIdentity identity = IdentityOf(fileName);
    const auto found = Entries_.find(fileName);
    if (found != Entries_.end() && found->second.Identity == identity) {
        if (found->second.Failure)
            std::rethrow_exception(found->second.Failure);
        return found->second.Picture;
    }
    TEntry& entry = Entries_[fileName];
    entry = TEntry{identity, {}, nullptr};
    try {
        entry.Picture = Read(fileName);
    } catch (...) {
        entry.Failure = std::current_exception();
        throw;
    }
    return entry.Picture;
}

}  // namespace lumbrisk
