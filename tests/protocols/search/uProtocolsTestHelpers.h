#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/uLog.h"
#include "support/uTextUtilities.h"

namespace app::test {
// The program log in a fresh file for the scope, at the given threshold.
class TScopedMainLog {
public:
    explicit TScopedMainLog(TMessageLevel ALevel)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "marrow-out-XXXXXX").string();
        if (mkdtemp(folder.data()) != nullptr)
            FFolder = folder;
        FLog = std::make_unique<TLog>(FFolder + "/test.log");
        FLog->SetLoggingLevel(ALevel);
        MainLog = FLog.get();
    }
    ~TScopedMainLog()
    {
        MainLog = nullptr;
        FLog.reset();
        std::error_code error;
        std::filesystem::remove_all(FFolder, error);
    }
    TLog& Log() { return *FLog; }

    // The log's entries without their time: the level's letter, a tab and the message as the
    // log escapes it ("E\tsomething failed").
    std::vector<std::string> Entries()
    {
        FLog->Flush();
        std::ifstream            file(FLog->FileName(), std::ios::binary);
        std::vector<std::string> entries;
        for (std::string line; std::getline(file, line);) {
            const std::size_t level = line.find('\t');
            if (level != std::string::npos)
                entries.push_back(line.substr(level + 1, line.find('\r') - level - 1));
        }
        return entries;
    }
    // The messages alone.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const std::string& entry : Entries())
            messages.push_back(entry.substr(std::min<std::size_t>(2, entry.size())));
        return messages;
    }
    // Those that begin with the output prefix.
    std::vector<std::string> OutputEntries()
    {
        std::vector<std::string> entries;
        for (const std::string& message : Messages())
            if (message.rfind(cOutputLogPrefix, 0) == 0)
                entries.push_back(message);
        return entries;
    }

private:
    std::string           FFolder;
    std::unique_ptr<TLog> FLog;
};

}  // namespace app::test
