// Starting other programs (the desktop's opener and mail composer) without a shell: the
// argument vector goes to the program as it is, so names with blanks, quotes or "$" cannot
// turn into commands. An interface, so tests can check the arguments without running anything.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lumbrisk {

class EProcessLaunch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TProcessLauncher {
public:
    virtual ~TProcessLauncher() = default;
    // Runs arguments[0] (looked up in PATH) with the whole vector as its arguments and waits
    // for it to end. Returns its exit status (128 + the signal number when a signal ended it).
    // Throws EProcessLaunch when it cannot be started.
    virtual int Run(const std::vector<std::string>& arguments) = 0;
    // Starts it the same way without waiting. Throws EProcessLaunch when it cannot be started.
    virtual void Start(const std::vector<std::string>& arguments) = 0;
};

// The real launcher, on posix_spawnp. Started programs inherit the environment and the
// standard streams; Start reaps the program in a detached thread so no zombie is left.
class TSpawnProcessLauncher : public TProcessLauncher {
public:
    int Run(const std::vector<std::string>& arguments) override;
    void Start(const std::vector<std::string>& arguments) override;
};

}  // namespace lumbrisk
