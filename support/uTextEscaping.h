#pragma once

#include <cstddef>
#include <string>

namespace app {
// Texts made safe to show on one line, and back. Pure functions.

// One-line escaping: control characters as "\a" "\b" "\t" "\n" "\v" "\f" "\r" "\e", "\\" for
// a backslash. Other characters stay when AKeepOther; otherwise a code point of 256 or more
// becomes "\uXXXX" and the rest "\ooo" (octal).
std::string EscapeText(const std::string& AText, bool AKeepOther = true);
std::string UnescapeText(const std::string& AText);

// An input token as an error message echoes it: whole up to cEchoedTokenLength characters (UTF-8
// code points), else its first cEchoedTokenLength characters and "…", so that a huge word typed or
// piped in never comes back in full. Control characters are escaped (EscapeControlCharacters).
constexpr std::size_t cEchoedTokenLength = 100;
std::string           EchoedToken(const std::string& AToken);
}  // namespace app
