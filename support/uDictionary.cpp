#include "support/uDictionary.h"

namespace app {
TDictionary* MainDictionary = nullptr;

TDictionary::TDictionary(const std::string& AFolder) : FFolder(AFolder) { }

void TDictionary::SetLanguageIndex(int AValue)
{
    std::lock_guard lock(FLock);
    FLanguageIndex = AValue;
    FEntries.clear();
    FLoaded = ldNotYet;
}

std::string TDictionary::LanguageName(int AIndex) const
{
    if (AIndex == cDefaultLanguage)
        return "Default";
    if (AIndex == cEnglish)
        return "English";
    if (AIndex >= 0 && AIndex < AvailableLanguageCount())
        return FAvailableLanguages[static_cast<std::size_t>(AIndex)].Title;
    return "Unknown";
}

std::string TDictionary::GetLanguages() const
{
    std::string result;
    for (int i = cDefaultLanguage; i < AvailableLanguageCount(); ++i) {
        if (i != cDefaultLanguage)
            result += '\t';
        result += LanguageName(i);
    }
    return result;
}

void TDictionary::LoadEntries() { FLoaded = ldLoaded; }

std::string TDictionary::Translate(const std::string& ALine)
{
    return ALine;
}

std::string Translate(const std::string& ALine)
{
    return MainDictionary != nullptr ? MainDictionary->Translate(ALine) : ALine;
}
}  // namespace app
