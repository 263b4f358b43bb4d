// Reads the picture an image window is about to open on a helper thread, ahead of the window:
// the first file named on the command line while the main window is still being built, the
// next queued file while the one before it opens. One read at a time.
#pragma once

#include <future>
#include <optional>
#include <string>

#include "editor/image_source.h"

namespace lumbrisk {

class TSourceReadAhead {
public:
    TSourceReadAhead() = default;
    // Waits for a read still running.
    ~TSourceReadAhead();
    TSourceReadAhead(const TSourceReadAhead&) = delete;
    TSourceReadAhead& operator=(const TSourceReadAhead&) = delete;

    // Starts reading `fileName`; a read not taken yet is waited for and dropped first.
    void Start(std::string fileName, const TImageSourceOptions& options);
    // The read of `fileName` with the same options, once it has ended (its error is thrown
    // here); nothing when no such read was started. Any other read is dropped.
    std::optional<TImageSource> Take(const std::string& fileName, const TImageSourceOptions& options);
    // Whether a read waits to be taken.
    bool Pending() const { return Read_.valid(); }

private:
    std::string FileName_;
    TImageSourceOptions Options_;
    std::future<TImageSource> Read_;
};

}  // namespace lumbrisk
