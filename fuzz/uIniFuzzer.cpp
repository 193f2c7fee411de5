// INI bytes as a file holds them, in any encoding (byte-order marks, UTF-16, the 8-bit code
// page, broken UTF-8, lines without "=", repeated sections and keys). What is read as INI text
// must be written back byte for byte while nothing changes, also when every key is written with
// the value it has; a changed value and a new key must leave every other key's value as it was
// when the written bytes are read again. Every value is read as each kind of value.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "fuzz/uFuzzCheck.h"
#include "support/uErrors.h"
#include "support/uQIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    using namespace app;
    if (ASize > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
    TQIniFile         ini;  // no file name: nothing is read or saved
    if (!ini.ParseBytes(bytes))
        return 0;  // binary, or a charset that is not read: such a file is never written
    fuzz::Check(ini.AsBytes() == bytes, "unchanged INI bytes are written back changed", bytes);

    // The keys as lookups find them: the first of repeated sections and keys.
    std::set<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const std::string section = ini.GetSectionName(i);
        for (const std::string& key : ini.SectionKeys(section))
            keys.emplace(section, key);
    }
    for (const auto& [section, key] : keys) {
        try {
            ini.ReadBool(section, key, false);
            ini.ReadInteger(section, key, 0);
            ini.ReadUInt64(section, key, 0);
            ini.ReadFloat(section, key, 0.0);
        } catch (const EError&) {
        }
        ini.WriteString(section, key, ini.ReadString(section, key, ""));
    }
    fuzz::Check(ini.AsBytes() == bytes, "writing keys their own values changes the bytes", bytes);
    if (keys.empty())
        return 0;

    const auto [changedSection, changedKey] = *keys.begin();
    // The input may hold a key of that name already: the added key must be a new one, or its
    // write would be the change itself.
    std::string added = "fuzz added key";
    while (keys.count({changedSection, added}) != 0)
        added += "+";
    ini.WriteString(changedSection, changedKey, "changed value");
    ini.WriteString(changedSection, added, "added value");
    TQIniFile         again;
    const std::string written = ini.AsBytes();
    fuzz::Check(again.ParseBytes(written), "written INI bytes are no INI text", written);
    fuzz::Check(again.ReadString(changedSection, changedKey, "") == "changed value", "a changed value reads back otherwise",
                written);
    fuzz::Check(again.ReadString(changedSection, added, "") == "added value", "an added key reads back otherwise",
                written);
    TQIniFile before;
    before.ParseBytes(bytes);
    for (const auto& [section, key] : keys)
        if (!(section == changedSection && (key == changedKey || key == added)))
            fuzz::Check(again.ReadString(section, key, "") == before.ReadString(section, key, ""),
                        "a change altered another key's value", written);
    return 0;
}
