#pragma once

#include <cstdint>

namespace app {
// Severity of every message and log entry, lowest first; a logger writes a message when its
// level is at or above the logger's threshold, and mlNone as threshold writes nothing.
enum TMessageLevel : std::uint8_t {
    mlConfirmation,
    mlDebug,
    mlInformation,
    mlWarning,
    mlError,
    mlFatalError,
    mlNone
};
}  // namespace app
