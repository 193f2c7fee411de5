/*
 * Collects the engine's features as text pairs and writes them in the order added, and builds the
 * text that declares one option. Values are turned into their final written form on adding, so the
 * export only chooses colours.
 */
#include "protocols/winboard/uWinBoardFeatures.h"

#include "protocols/search/uEngineOutput.h"
#include "shell/uArguments.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "variants/uGameVariant.h"

namespace app {
void TWinBoardFeatures::Add(const std::string& AName, bool AValue) { FPairs.push_back({AName, AValue ? "1" : "0"}); }

// Pass a std::string: a bare string literal converts to bool more readily and would pick the other
// overload.
void TWinBoardFeatures::Add(const std::string& AName, const std::string& AValue)
{
    FPairs.push_back({AName, "\"" + AValue + "\""});
}

void TWinBoardFeatures::ExportToEngineOutput(TEngineOutput& AOutput) const
{
    TWriteBracket bracket(AOutput);
    for (const TStringPair& pair : FPairs) {
        AOutput.Write("feature " + pair.Name + "=", ccKeyword);
        // Compares the stored text, quotes included, so a string value of 1 is coloured as a plain
        // value and not as true.
        AOutput.WriteLine(pair.Value, pair.Value == "0" ? ccFalseValue : pair.Value == "1" ? ccTrueValue : ccValue);
    }
}

// The first cast that fits decides the kind, so a derived argument class must be tested before its
// base.
std::string WinBoardOptionFeature(const TCustomArgument& AOption)
{
    const std::string head = AOption.Shortcut() + " -";
    if (const auto* check = dynamic_cast<const TSwitchArgument*>(&AOption))
        return head + "check " + (check->DefaultValue() ? "1" : "0");
    if (const auto* spin = dynamic_cast<const TNumericalIntervalArgument*>(&AOption))
        return head + "spin " + std::to_string(spin->DefaultValue()) + " "
            + std::to_string(spin->NumericalInterval().MinimalValue()) + " "
            + std::to_string(spin->NumericalInterval().MaximalValue());
    if (const auto* path = dynamic_cast<const TDirectoryArgument*>(&AOption))
        return head + "path " + path->DefaultValue();
    if (const auto* file = dynamic_cast<const TFileNameArgument*>(&AOption))
        return head + "file " + file->DefaultValue();
    if (const auto* text = dynamic_cast<const TStringArgument*>(&AOption))
        return head + "string " + text->DefaultValue();
    if (dynamic_cast<const TButtonArgument*>(&AOption) != nullptr)
        return head + "button";
    if (const auto* combo = dynamic_cast<const TComboArgument*>(&AOption)) {
        // xboard's form: the choices joined by " /// ", the default one marked with "*".
        std::string text = head + "combo";
        // With choices a, b, c and default index 1 the text ends in "a /// *b /// c". The signed
        // comparison lets a negative default mark none.
        for (std::size_t i = 0; i < combo->Captions().size(); ++i)
            text += std::string(i == 0 ? " " : " /// ") + (static_cast<std::ptrdiff_t>(i) == combo->DefaultValue() ? "*" : "")
                  + combo->Captions()[i];
        return text;
    }
    throw ENotSupportedException("Argument.");
}
}  // namespace app
