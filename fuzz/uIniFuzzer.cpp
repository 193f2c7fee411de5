// INI text as a file holds it: decoded as the reader decodes files (byte-order marks, UTF-16),
// then, when it is text, parsed. Every value is read as each kind of value, and the written
// text must parse back to itself.
#include <cstdint>
#include <string>

#include "fuzz/uFuzzCheck.h"
#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uQIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    using namespace app;
    if (ASize > 4096)
        return 0;
    std::string text;
    try {
        text = DecodeText(std::string(reinterpret_cast<const char*>(AData), ASize), "fuzz.ini");
    } catch (const EError&) {
        return 0;
    }
    TQIniFile ini;  // no file name: nothing is read or saved
    ini.ParseString(text);
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const std::string section = ini.GetSectionName(i);
        for (const std::string& key : ini.SectionKeys(section)) {
            try {
                ini.ReadString(section, key, "");
                ini.ReadBool(section, key, false);
                ini.ReadInteger(section, key, 0);
                ini.ReadUInt64(section, key, 0);
                ini.ReadFloat(section, key, 0.0);
            } catch (const EError&) {
            }
        }
    }
    const std::string written = ini.AsString();
    TQIniFile         again;
    again.ParseString(written);
    fuzz::Check(again.AsString() == written, "written INI text parses back changed", written);
    return 0;
}
