// Points $TMPDIR at a fresh folder for one test, so the test can see every temporary file the
// code under test leaves behind; the old value comes back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "tests/common/scratch_folder.h"

namespace lumbrisk::testing {

class TPrivateTempFolder {
public:
    TPrivateTempFolder()
    {
        if (const char* saved = std::getenv("TMPDIR"))
            Saved_ = saved;
        ::setenv("TMPDIR", Folder_.Path().c_str(), 1);
    }
    ~TPrivateTempFolder()
    {
        if (Saved_)
            ::setenv("TMPDIR", Saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

    const std::filesystem::path& Path() const { return Folder_.Path(); }
    std::size_t FileCount() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(Folder_.Path()), {}));
    }

private:
    TScratchFolder Folder_;
    std::optional<std::string> Saved_;
};

}  // namespace lumbrisk::testing
