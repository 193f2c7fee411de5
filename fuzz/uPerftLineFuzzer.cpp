// Perft suite lines as a suite file holds them, run for a variant the first byte chooses, with
// the depths capped at 2 so that every input stays fast. A line either fails with its reason
// or is counted; nothing else may happen.
#include <cstdint>
#include <sstream>
#include <string>

#include "perft/uPerftSuite.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    using namespace app;
    if (ASize < 1 || ASize > 512)
        return 0;
    static TGameVariants variants;
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    const std::string variant = variants.Items(AData[0] % variants.Count())->Name();
    std::ostringstream output;
    TPerftSuite        suite(output);
    suite.SetMaxDepth(2);
    suite.RunLine(variant, std::string(reinterpret_cast<const char*>(AData + 1), ASize - 1), 1);
    return 0;
}
