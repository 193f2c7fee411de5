/*
 * Translates interface texts piece by piece with word lists read from CSV files in a language
 * folder. The constructor reads the list of languages; the entries of the chosen one are loaded on
 * the first Translate that needs them, and SetLanguageIndex drops them so that the next call loads
 * afresh. Entries and load state are changed under FLock, and LoadEntries relies on Translate
 * holding it. A text is either matched from start to end or returned unchanged.
 */
#include "support/uDictionary.h"

#include <algorithm>

#include "support/uErrors.h"
#include "support/uFiles.h"
#include "support/uLog.h"
#include "support/uTextUtilities.h"

namespace app {
TDictionary* MainDictionary = nullptr;

namespace {
bool IsLetterOrUnderscore(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

// A character beside a replaced text: the ends of the line, or plain ASCII that is not part
// of a word.
bool IsBoundary(const std::string& ALine, std::size_t AIndex, bool ABefore)
{
    if (ABefore ? AIndex == 0 : AIndex >= ALine.size())
        return true;
    const char c = ABefore ? ALine[AIndex - 1] : ALine[AIndex];
    // Bytes from 128 up belong to non-ASCII characters and count as part of a word. A "/" blocks
    // the text after it but not the one before: in "and/or", "and" ends at a boundary while "or"
    // does not start at one.
    return static_cast<unsigned char>(c) < 128 && !IsLetterOrUnderscore(c) && !(ABefore && c == '/');
}

// "&" access marks removed; a doubled "&" keeps one.
std::string WithoutAccessMarks(const std::string& AText)
{
    std::string result;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        // "Save && &Exit" becomes "Save & Exit".
        if (AText[i] == '&') {
            if (i + 1 < AText.size() && AText[i + 1] == '&')
                result += AText[++i];
            continue;
        }
        result += AText[i];
    }
    return result;
}
}  // namespace

TDictionary::TDictionary(const std::string& AFolder)
    : FFolder(AFolder.empty() ? ProgramFolder() + "Languages/" : AFolder)
{
    if (!FFolder.empty() && FFolder.back() != '/')
        FFolder += '/';
    const std::string codes = FFolder + "Codes.csv";
    if (!FileExists(codes))
        return;
    try {
        TCSVFile csv;
        csv.Open(codes, {"Code", "Title"});
        while (!csv.Eof()) {
            const std::vector<std::string> row = csv.ReadLine();
            if (row[0].empty())
                continue;
            // A missing title falls back to the code. The title, cut to 16 bytes, also forms the
            // file names in LoadEntries, so the files must be named after the cut form.
            FAvailableLanguages.push_back({row[0].substr(0, 2),
                                           (row[1].empty() ? row[0] : row[1]).substr(0, 16)});
        }
    } catch (const EError& e) {
        MainLogAdd(e.what(), mlWarning);  // without a language list every text stays English
    }
}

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

void TDictionary::LoadEntries()
{
    FLoaded = ldLoading;
    const std::string title = LanguageName(FLanguageIndex);
    for (const std::string& name : {FFolder + "Common" + title + ".csv", FFolder + title + ".csv"}) {
        if (!FileExists(name))
            continue;
        try {
            TCSVFile csv;
            csv.Open(name, {"original", "translated"});
            while (!csv.Eof()) {
                const std::vector<std::string> row = csv.ReadLine();
                // An empty source would match everywhere with length 0, and the loop in Translate
                // would never advance.
                if (!row[0].empty() && !row[1].empty())
                    FEntries.push_back({row[0], row[1]});
            }
        } catch (const EError& e) {
            MainLogAdd(e.what(), mlWarning);
        }
    }
    // Longer source texts are tried first, so a phrase wins over its first word.
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& A, const TEntry& B) {
        return A.Source.size() > B.Source.size();
    });
    // Set even if no file was found or reading failed, so the files are not tried again until
    // SetLanguageIndex is called.
    FLoaded = ldLoaded;
}

std::string TDictionary::Translate(const std::string& ALine)
{
    if (FLanguageIndex < 0 || FAvailableLanguages.empty())
        return ALine;
    std::lock_guard lock(FLock);
    if (FLoaded == ldNotYet)
        LoadEntries();
    if (FEntries.empty())
        return ALine;

    std::string line   = WithoutAccessMarks(ALine);
    // The dots are set aside and put back at the end, so an entry "Open" also serves "Open...".
    const bool  dots   = line.size() >= 3 && line.compare(line.size() - 3, 3, "...") == 0;
    if (dots)
        line.resize(line.size() - 3);
    std::string result;
    std::size_t position = 0;
    while (position < line.size()) {
        const TEntry* found = nullptr;
        // Takes the first match in the sorted list and never goes back to try a shorter one.
        for (const TEntry& entry : FEntries)
            if (SameText(line.substr(position, entry.Source.size()), entry.Source)) {
                found = &entry;
                break;
            }
        if (found == nullptr)
            return ALine;  // some part is not known: the line stays as it is
        const std::size_t end = position + found->Source.size();
        // A match inside a longer word is copied untranslated, yet still consumed, so the scan
        // goes on behind it.
        if (IsBoundary(line, position, true) && IsBoundary(line, end, false)) {
            std::string translation = found->Translation;
            const char  first       = line[position];
            // A capital at the start of the line is carried over to the translation, if that
            // begins with a plain a to z.
            if (position == 0 && first >= 'A' && first <= 'Z' && !translation.empty()
                && translation[0] >= 'a' && translation[0] <= 'z')
                translation[0] = static_cast<char>(translation[0] - 'a' + 'A');
            result += translation;
        } else {
            result += line.substr(position, found->Source.size());
        }
        position = end;
        // One blank after a match is copied through, so entries need not contain the blanks
        // between phrases.
        if (position < line.size() && line[position] == ' ') {
            result += ' ';
            ++position;
        }
    }
    return dots ? result + "..." : result;
}

std::string Translate(const std::string& ALine)
{
    // Without a main dictionary texts pass through unchanged, so this may be called before one is
    // set.
    return MainDictionary != nullptr ? MainDictionary->Translate(ALine) : ALine;
}
}  // namespace app
