#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace app {
// The few system calls that units above support/ make: naming threads, waiting for and
// reading input from a descriptor, and taking standard output away. Each function may be
// called from any thread.

// Names AThread for debuggers and process listings; the kernel keeps the first 15 bytes.
// REQUIRES: AThread is running (joinable).
void SetThreadName(std::thread& AThread, const std::string& AName);

enum TInputWait : std::uint8_t {
    iwReady,    // a read returns at once: input, its end or an error
    iwNothing,  // the time passed, or a signal came, without input
    iwFailed,   // the descriptor cannot be waited on
};
// Waits up to ATimeoutMs milliseconds for input on AHandle.
TInputWait WaitForInput(int AHandle, int ATimeoutMs);
// Reads what AHandle holds, up to ASize bytes: the count read; 0 at the end of the input or
// on an error; −1 when a signal came first or nothing is there yet, so the caller tries again.
std::ptrdiff_t ReadInput(int AHandle, char* ABuffer, std::size_t ASize);

// Points standard output at /dev/null, or closes it when that cannot be opened. Its descriptor
// stays taken, so a file opened later never becomes the program's output.
void PointStandardOutputAtNowhere();
}  // namespace app
