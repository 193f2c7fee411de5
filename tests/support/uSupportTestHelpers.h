#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/uRegionalSettings.h"

namespace app {
// A fresh folder below the system's temporary folder, removed with everything in it.
class TTemporaryFolder {
public:
    TTemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "marrow-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            FPath = pattern + "/";
    }
    ~TTemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Sets (or, with nullptr, removes) an environment variable for the scope.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* AName, const char* AValue) : FName(AName)
    {
        if (const char* old = std::getenv(AName))
            FOld = old;
        if (AValue != nullptr)
            setenv(AName, AValue, 1);
        else
            unsetenv(AName);
    }
    ~TEnvironmentVariable()
    {
        if (FOld)
            setenv(FName.c_str(), FOld->c_str(), 1);
        else
            unsetenv(FName.c_str());
    }

private:
    std::string                FName;
    std::optional<std::string> FOld;
};

inline void WriteBytes(const std::string& AFileName, const std::string& ABytes)
{
    std::ofstream(AFileName, std::ios::binary) << ABytes;
}

inline std::string ReadBytes(const std::string& AFileName)
{
    std::ifstream stream(AFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
// Every case runs with the settings of a locale without grouping, whatever the machine has.
class TFallbackRegionalTest : public testing::Test {
protected:
    void SetUp() override
    {
        FSaved             = RegionalSettings();
        RegionalSettings() = FallbackRegionalSettings();
    }
    void TearDown() override { RegionalSettings() = FSaved; }

private:
    TRegionalSettings FSaved;
};
}  // namespace app
