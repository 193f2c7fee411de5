#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace app {
// Translates user-visible texts. The languages are listed in "Codes.csv" (columns "Code" and
// "Title") in the languages folder, normally "Languages" beside the program; the entries of a
// language come from "Common<Title>.csv" and "<Title>.csv" there (columns "original" and
// "translated"), loaded on first use. English, the default, returns every text unchanged, and
// so does a dictionary without languages. Translate may be called from any thread.
class TDictionary {
public:
    static constexpr int cDefaultLanguage = -2;
    static constexpr int cEnglish         = -1;

    // Reads the language list from AFolder ("" = the "Languages" folder beside the program).
    explicit TDictionary(const std::string& AFolder = "");
    TDictionary(const TDictionary&)            = delete;
    TDictionary& operator=(const TDictionary&) = delete;

    int  LanguageIndex() const { return FLanguageIndex; }
    void SetLanguageIndex(int AValue);  // drops the loaded entries

    int         AvailableLanguageCount() const { return static_cast<int>(FAvailableLanguages.size()); }
    // -2 "Default", -1 "English", an available index its title, anything else "Unknown".
    std::string LanguageName(int AIndex) const;
    // Every name from -2 on, separated by TAB.
    std::string GetLanguages() const;

    std::string Translate(const std::string& ALine);

private:
    struct TLanguage {
        std::string Code;   // up to 2 characters
        std::string Title;  // up to 16 characters
    };
    struct TEntry {
        std::string Source;
        std::string Translation;
    };
    enum TLoaded : std::uint8_t { ldNotYet, ldLoading, ldLoaded };

    void LoadEntries();

    std::mutex             FLock;  // guards the entries while they are loaded and used
    std::string            FFolder;
    int                    FLanguageIndex = cDefaultLanguage;
    std::vector<TLanguage> FAvailableLanguages;
    std::vector<TEntry>    FEntries;  // sorted by descending source length
    TLoaded                FLoaded = ldNotYet;
};

// The program's dictionary; set and cleared by the application.
extern TDictionary* MainDictionary;

// ALine through the main dictionary; unchanged without one.
std::string Translate(const std::string& ALine);
}  // namespace app
