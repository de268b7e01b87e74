#pragma once

#include <csignal>
#include <utility>

#include <sys/resource.h>

// Runs work while the process may write no file beyond its first kilobyte,
// which a writer sees as a full disk. Returns what work returns.
template <typename Work>
auto whileDiskIsFull(Work &&work)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = std::forward<Work>(work)();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}
