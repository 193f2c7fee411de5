/*
 * Wraps POSIX calls for thread names, descriptor input and standard output, folding errno into a
 * few results that a polling caller can act on.
 */
#include "support/uSystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace app {
void SetThreadName(std::thread& AThread, const std::string& AName)
{
    // A longer name is refused as a whole (ERANGE), so only what the kernel keeps is passed.
    pthread_setname_np(AThread.native_handle(), AName.substr(0, 15).c_str());
}

TInputWait WaitForInput(int AHandle, int ATimeoutMs)
{
    pollfd    input {AHandle, POLLIN, 0};
    const int ready = poll(&input, 1, ATimeoutMs);
    if (ready < 0 && errno != EINTR)
        return iwFailed;
    // The returned events are not examined: a hang-up also counts as ready, and the following
    // ReadInput then reports the end as 0.
    return ready > 0 ? iwReady : iwNothing;
}

std::ptrdiff_t ReadInput(int AHandle, char* ABuffer, std::size_t ASize)
{
    const ssize_t count = read(AHandle, ABuffer, ASize);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return -1;
    // A lasting error reads as the end of input, so a caller's retry loop stops.
    return count < 0 ? 0 : count;
}

void PointStandardOutputAtNowhere()
{
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    } else {
        close(STDOUT_FILENO);
    }
}
}  // namespace app
