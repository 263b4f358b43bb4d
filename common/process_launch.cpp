/*
 * Starts programs with posix_spawnp from an argument vector, with no shell involved; Run waits for
 * the child and folds its wait status into one number, while Start leaves the reaping to a
 * detached thread.
 */
#include "common/process_launch.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumbrisk {
namespace {

pid_t Spawn(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        throw EProcessLaunch("No program to start");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t processId = 0;
    // posix_spawnp returns its error number instead of setting errno; argv[0] is looked up in
    // PATH, and argv must end with a null pointer.
    const int error = ::posix_spawnp(&processId, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw EProcessLaunch("Cannot start " + arguments.front() + ": " + std::strerror(error));
    return processId;
}

int WaitForExit(pid_t processId)
{
    int status = 0;
    while (::waitpid(processId, &status, 0) < 0) {
        if (errno != EINTR)
            throw EProcessLaunch(std::string("Cannot wait for a started program: ") + std::strerror(errno));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by signal 9 gives 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int TSpawnProcessLauncher::Run(const std::vector<std::string>& arguments)
{
    return WaitForExit(Spawn(arguments));
}

void TSpawnProcessLauncher::Start(const std::vector<std::string>& arguments)
{
    const pid_t processId = Spawn(arguments);
    std::thread([processId] {
        int status = 0;
        // Only EINTR is retried; the loop ends once the child is reaped or waitpid fails for
        // another reason.
        while (::waitpid(processId, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace lumbrisk
