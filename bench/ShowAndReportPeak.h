#pragma once

// The end of a baseline program of bench_startup: it shows its window, ends as
// soon as the window is on screen (as the client's start is timed up to the
// same moment), and prints its peak resident size in KiB.
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void showAndReportPeak(QWidget &window)
{
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}
