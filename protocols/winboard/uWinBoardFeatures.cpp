#include "protocols/winboard/uWinBoardFeatures.h"

#include <algorithm>
#include <array>
#include <vector>

#include "protocols/uEngineOutput.h"
#include "shell/uArguments.h"
#include "support/uErrors.h"
#include "support/uFormatting.h"
#include "variants/uGameVariant.h"
#include "variants/uShogiGameVariants.h"

namespace app {
void TWinBoardFeatures::Add(const std::string& AName, bool AValue) { FPairs.push_back({AName, AValue ? "1" : "0"}); }

void TWinBoardFeatures::Add(const std::string& AName, const std::string& AValue)
{
    FPairs.push_back({AName, "\"" + AValue + "\""});
}

void TWinBoardFeatures::ExportToEngineOutput(TEngineOutput& AOutput) const
{
    TWriteBracket bracket(AOutput);
    for (const TStringPair& pair : FPairs) {
        AOutput.Write("feature " + pair.Name + "=", ccKeyword);
        AOutput.WriteLine(pair.Value, pair.Value == "0" ? ccFalseValue : pair.Value == "1" ? ccTrueValue : ccValue);
    }
}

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
        std::string text = head + "combo ";
        for (std::size_t i = 0; i < combo->Captions().size(); ++i) {
            text += combo->Captions()[i] + " ";
            if (static_cast<std::ptrdiff_t>(i) == combo->DefaultValue())
                text += "///";
        }
        return text;
    }
    throw ENotSupportedException("Argument.");
}

namespace {
// xboard's names for the registry's games where they differ from ours in more than letter case.
struct TWinBoardName {
    const char* Name;
    const char* WinBoard;
};
constexpr std::array<TWinBoardName, 2> cWinBoardNames = {{{"chess", "normal"}, {"chess960", "fischerandom"}}};
// The games xboard 4.9 plays by its own rules, by xboard's names.
constexpr std::array<const char*, 9> cXBoardRules
    = {"normal", "fischerandom", "nocastle", "giveaway", "3check", "atomic", "crazyhouse", "shogi", "suicide"};
}  // namespace

std::string WinBoardVariantName(const TGameVariant& AVariant)
{
    for (const TWinBoardName& name : cWinBoardNames)
        if (AVariant.Name() == name.Name)
            return name.WinBoard;
    return LowerCase(AVariant.Name());
}

bool PlayableOverWinBoard(const TGameVariant& AVariant)
{
    return dynamic_cast<const TShogiGameVariant*>(&AVariant) == nullptr;
}

bool XBoardKnowsVariant(const TGameVariant& AVariant)
{
    const std::string name = WinBoardVariantName(AVariant);
    return std::find(cXBoardRules.begin(), cXBoardRules.end(), name) != cXBoardRules.end();
}

std::string WinBoardSetupCommand(const std::string& AStartFEN)
{
    // Castling rights of a king off its first rank (racing kings) mean nothing, and engines
    // that xboard hands the position to refuse or even crash on them: they are left out.
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < AStartFEN.size();) {
        std::size_t end = AStartFEN.find(' ', start);
        if (end == std::string::npos)
            end = AStartFEN.size();
        if (end > start)
            fields.push_back(AStartFEN.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() >= 3) {
        const std::string& board     = fields[0];
        const std::size_t  lastRow   = board.rfind('/');
        const std::size_t  firstRow  = board.find('/');
        const bool whiteHome = lastRow != std::string::npos && board.find('K', lastRow) != std::string::npos;
        const bool blackHome = firstRow != std::string::npos && board.substr(0, firstRow).find('k') != std::string::npos;
        std::string rights;
        for (char c : fields[2])
            if ((c >= 'A' && c <= 'Z' && whiteHome) || (c >= 'a' && c <= 'z' && blackHome))
                rights += c;
        fields[2] = rights.empty() ? "-" : rights;
    }
    std::string fen;
    for (const std::string& field : fields)
        fen += (fen.empty() ? "" : " ") + field;
    return "setup (PNBRQKpnbrqk) 8x8+0_fairy " + fen;
}
}  // namespace app
