#pragma once

// The fuzz targets' one way to report a broken invariant: the message and the input's
// description on standard error, then abort(), which libFuzzer records as a crash with the input.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace app::fuzz {
[[noreturn]] inline void Fail(const char* AWhat, const std::string& ADetail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", AWhat, ADetail.c_str());
    std::abort();
}

inline void Check(bool ACondition, const char* AWhat, const std::string& ADetail)
{
    if (!ACondition)
        Fail(AWhat, ADetail);
}
}  // namespace app::fuzz
