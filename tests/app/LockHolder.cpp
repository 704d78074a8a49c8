// Holds the single-instance lock of the executable named on its command line until it is killed,
// as a running built executable does.
#include <unistd.h>

#include <cstdio>

#include "app/SingleInstance.h"
#include "platform/services/Folders.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const SingleInstanceLock lock(services::Utf8ToWide(argv[1]));
    if (lock.IsAnotherRunning())
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
