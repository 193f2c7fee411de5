#pragma once

#include <cstdint>

namespace app {
// The kind of each piece of text an engine output writes; it picks the colour on an
// interactive console and is ignored otherwise.
enum TTextType : std::uint8_t {
    ccDebug,
    ccError,
    ccInfo,
    ccKeyword,     // fixed words of a protocol line: "info depth "
    ccValue,       // the values between them
    ccFalseValue,  // boolean values
    ccTrueValue
};
}  // namespace app
