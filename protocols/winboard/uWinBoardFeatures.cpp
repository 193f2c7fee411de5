#include "protocols/winboard/uWinBoardFeatures.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/uPosition.h"
#include "protocols/search/uEngineOutput.h"
#include "shell/uArguments.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "variants/uGameVariant.h"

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
        // xboard's form: the choices joined by " /// ", the default one marked with "*".
        std::string text = head + "combo";
        for (std::size_t i = 0; i < combo->Captions().size(); ++i)
            text += std::string(i == 0 ? " " : " /// ") + (static_cast<std::ptrdiff_t>(i) == combo->DefaultValue() ? "*" : "")
                  + combo->Captions()[i];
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

// The shogi games xboard has no rules for, told as xboard's "N x M + holdings _shogi" children of
// shogi: the letters stand in xboard's piece slots (pawn first, king last, "+" the promoted form
// of the piece eleven slots before), and each piece's moves in xboard's Betza notation ("&": for
// both colours; the drop suffix "@N" as Fairy-Stockfish writes it when it describes the same
// games to xboard).
struct TShogiSetup {
    const char*                Name;
    const char*                Pieces;
    const char*                Board;
    std::array<const char*, 10> Moves;  // empty entries unused
};
constexpr std::array<TShogiSetup, 2> cShogiSetups = {{
    {"minishogi", "(P.BR.S...G.+.++.+Kp.br.s...g.+.++.+k)", "5x5+5_shogi",
     {"P& fWf@5", "+P& WfF", "S& FfW@5", "+S& WfF", "G& WfF@5", "B& B@5", "+B& BW", "R& R@5", "+R& RF", "K& K@5"}},
    // Dobutsu's chick, elephant, giraffe, lion and hen are our pawn, bishop, rook, king and
    // promoted pawn. The chick takes the silver's slot: in the pawn's, xboard would apply
    // shogi's pawn rules to it and refuse its drop on the far rank.
    {"dobutsushogi", "(..BR.P..........+K..br.p..........+k)", "3x4+3_shogi",
     {"P& fW@4", "+P& WfF", "B& F@4", "R& W@4", "K& K@4", "", "", "", "", ""}},
}};
}  // namespace

std::string WinBoardVariantName(const TGameVariant& AVariant)
{
    for (const TWinBoardName& name : cWinBoardNames)
        if (AVariant.Name() == name.Name)
            return name.WinBoard;
    return LowerCase(AVariant.Name());
}

bool XBoardKnowsVariant(const TGameVariant& AVariant)
{
    const std::string name = WinBoardVariantName(AVariant);
    return std::find(cXBoardRules.begin(), cXBoardRules.end(), name) != cXBoardRules.end();
}

std::string XBoardStartPosition(const TGameVariant& AVariant)
{
    return WinBoardVariantName(AVariant) == "giveaway" ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
                                                       : std::string();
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

std::vector<std::string> WinBoardSetupLines(TGameVariant& AVariant)
{
    const std::string start = AVariant.CreateStartPosition()->ToFENString();
    for (const TShogiSetup& setup : cShogiSetups) {
        if (AVariant.Name() != setup.Name)
            continue;
        // xboard's shogi position: the board, the hands in brackets, and its first player,
        // which xboard calls White.
        std::vector<std::string> lines = {std::string("setup ") + setup.Pieces + " " + setup.Board + " "
                                          + start.substr(0, start.find(' ')) + "[-] w 0 1"};
        for (const char* moves : setup.Moves)
            if (*moves != 0)
                lines.push_back(std::string("piece ") + moves);
        return lines;
    }
    return {WinBoardSetupCommand(start)};
}
}  // namespace app
