/*
 * Holds at most one background read started with std::async, along with the name and options it
 * was started with, so Take hands the read over only for the same request.
 */
#include "editor/source_read_ahead.h"

namespace lumbrisk {

TSourceReadAhead::~TSourceReadAhead()
{
    if (Read_.valid())
        Read_.wait();
}

void TSourceReadAhead::Start(std::string fileName, const TImageSourceOptions& options)
{
    if (Read_.valid())
        Read_.wait();
    FileName_ = std::move(fileName);
    Options_ = options;
    Read_ =
        std::async(std::launch::async, [fileName = FileName_, options] { return ReadImageSource(fileName, options); });
}

std::optional<TImageSource> TSourceReadAhead::Take(const std::string& fileName, const TImageSourceOptions& options)
{
    if (!Read_.valid())
        return std::nullopt;
    std::future<TImageSource> read = std::move(Read_);
    // A mismatched read is still waited for, so its thread has ended before nullopt is returned.
    // Its result, and any error, is dropped.
    if (fileName != FileName_ || !(options == Options_)) {
        read.wait();
        return std::nullopt;
    }
    // get rethrows any exception the read threw.
    return read.get();
}

}  // namespace lumbrisk
