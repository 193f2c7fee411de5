#include "support/uRegionalSettings.h"

#include <climits>
#include <clocale>
#include <locale.h>
#include <string>

namespace app {
TRegionalSettings FallbackRegionalSettings()
{
    return {};
}

TRegionalSettings ReadRegionalSettings()
{
    TRegionalSettings settings;
    // A locale object of our own on this thread only: the global locale stays "C", so
    // protocol and file output keep "." decimals.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return settings;
    const locale_t previous   = uselocale(locale);
    const lconv*   convention = localeconv();
    const std::string decimal   = convention->decimal_point ? convention->decimal_point : "";
    const std::string thousands = convention->thousands_sep ? convention->thousands_sep : "";
    const std::string grouping  = convention->grouping ? convention->grouping : "";
    uselocale(previous);
    freelocale(locale);
    if (grouping.empty() || grouping[0] <= 0 || grouping[0] == CHAR_MAX || thousands.empty())
        return settings;  // no grouping: the common desktop default
    settings.DecimalSeparator  = decimal.empty() ? "." : decimal;
    settings.ThousandSeparator = thousands;
    settings.FirstGroupSize    = grouping[0];
    return settings;
}

TRegionalSettings& RegionalSettings()
{
    static TRegionalSettings settings = ReadRegionalSettings();
    return settings;
}
}  // namespace app
