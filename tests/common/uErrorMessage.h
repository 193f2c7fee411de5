#pragma once

#include <string>

namespace app::test {
// The message of the TError that AAction raises; "<no error>" when it raises none. An error of
// another class passes through and fails the test.
template <class TError, class TAction>
std::string MessageOf(TAction AAction)
{
    try {
        AAction();
    } catch (const TError& e) {
        return e.what();
    }
    return "<no error>";
}
}  // namespace app::test
