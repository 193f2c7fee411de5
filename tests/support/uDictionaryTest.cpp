/*
 * Checks the translation of lines from CSV files in a temporary folder: one file lists the
 * languages, and files carrying a language's title hold its texts. Lines are translated through a
 * dictionary object directly, or through a global pointer that the duration texts also use.
 */
#include "support/uDictionary.h"

#include <gtest/gtest.h>

#include "support/uDurationText.h"
#include "support/uRegionalSettings.h"
#include "tests/support/uSupportTestHelpers.h"

namespace app {
TEST(TDictionary, WithoutLanguagesEveryTextStays)
{
    TTemporaryFolder folder;
    TDictionary      dictionary(folder.Path());
    EXPECT_EQ(dictionary.AvailableLanguageCount(), 0);
    // Two entries are listed even with an empty folder; the count covers just the languages found
    // there.
    EXPECT_EQ(dictionary.GetLanguages(), "Default\tEnglish");
    dictionary.SetLanguageIndex(0);
    EXPECT_EQ(dictionary.Translate("&Open file..."), "&Open file...");
    EXPECT_EQ(Translate("day"), "day");  // no main dictionary
}

TEST(TDictionary, TranslatesKnownLines)
{
    TTemporaryFolder folder;
    // A row without a title uses its code as the name, here de. This file separates by comma, the
    // two below by semicolon.
    WriteBytes(folder.Path() + "Codes.csv", "Code,Title\ncs,Czech\nde,\n");
    WriteBytes(folder.Path() + "CommonCzech.csv", "original;translated\nday;den\nopen;otev\xC5\x99\x69t\n");
    WriteBytes(folder.Path() + "Czech.csv", "original;translated\nopen file;otev\xC5\x99\x69t soubor\nweek\n");
    TDictionary dictionary(folder.Path());
    EXPECT_EQ(dictionary.GetLanguages(), "Default\tEnglish\tCzech\tde");
    EXPECT_EQ(dictionary.LanguageName(0), "Czech");
    EXPECT_EQ(dictionary.LanguageName(1), "de");
    EXPECT_EQ(dictionary.LanguageName(5), "Unknown");
    EXPECT_EQ(dictionary.Translate("day"), "day");  // default language: English
    dictionary.SetLanguageIndex(0);
    struct TCase {
        const char* Line;
        const char* Translated;
    };
    const TCase cases[] = {
        {"day", "den"},
        {"Day", "Den"},                            // a capital at the start stays
        {"&Open file...", "Otev\xC5\x99\x69t soubor..."},  // the phrase wins over its word
        {"open day", "otev\xC5\x99\x69t den"},
        {"week", "week"},                          // a row without translation is skipped
        {"open night", "open night"},              // an unknown part keeps the whole line
        {"dayday", "dayday"},                      // not at word bounds: kept
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(dictionary.Translate(c.Line), c.Translated);
    }
    MainDictionary = &dictionary;
    // The plural s is added after the word is translated, hence dens.
    EXPECT_EQ(DurationText(2LL * 86400000, 4, 0, false, smFixed), "2 dens; 0:00:00");
    // The pointer must be reset before the local dictionary is destroyed, or later translations
    // would reach a dead object.
    MainDictionary = nullptr;
}
}  // namespace app
