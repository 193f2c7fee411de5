/*
 * Combines a unit file and its result files into one perft total. ReadUnitFile loads the units
 * into a TUnitFile and checks them against the header and the end line. ReadResults then finds
 * each result's unit by its key and stores or compares the count. MergePerftUnits multiplies each
 * count by the unit's paths per root move and sums the products. The unit file has to come first,
 * because results are matched against its fingerprint and keys. Bad input raises EPerftUnitsInput
 * before anything reaches the output stream; disagreeing results are collected and reported
 * together.
 */
#include "perft/uPerftUnitMerge.h"

#include <ostream>
#include <unordered_map>
#include <utility>

#include "perft/uPerftUnits.h"

namespace app {
namespace {
// Limits only the ids named in the message about missing results; the number it gives still counts
// them all.
constexpr std::size_t cListedMissing = 10;

// The paths per root move lie in one array shared by all units, and a unit holds just its slice of
// it. If Roots has 5 entries when a unit with two root moves is read, the unit gets FirstRoot 5
// and RootCount 2.
struct TMergeUnit {
    // Means something only once ResultFile is set: 0 is a valid count, so it cannot stand for "no
    // result yet".
    TPerftTotal   Count      = 0;
    std::uint32_t FirstRoot  = 0;  // into TUnitFile::Roots
    std::uint32_t RootCount  = 0;
    std::uint32_t ResultFile = 0;  // the first result: file index + 1, 0 while none came
    std::uint32_t ResultLine = 0;
};

// The unit file as merge needs it: per unit its paths per root move and its result so far.
struct TUnitFile {
    std::uint64_t                                        Fingerprint = 0;
    std::string                                          Variant;
    // Header depth minus split ply; each unit line has to carry the same value.
    std::int64_t                                         Remaining = 0;
    std::vector<std::string>                             RootNames;
    // Index into RootNames and paths through that root move, the slices of all units one after
    // another.
    std::vector<std::pair<std::uint16_t, std::uint64_t>> Roots;
    std::vector<TMergeUnit>                              Units;
    std::vector<std::uint64_t>                           Keys;  // parallel to Units
    // Key to index in Units; used to find duplicates while reading units and to place each result.
    std::unordered_map<std::uint64_t, std::uint32_t>     ByKey;
};

// "<word> <value>" pairs after a header's tag; the value of AName or raises.
std::string HeaderValue(const std::string& ALine, const std::string& AName, const std::string& AWhere)
{
    // The blanks on both sides match whole words only, and the first match wins. SplitPerft writes
    // the position last, so its text cannot be taken for a field before it: "depth 9 at 3 position
    // …" gives 3 for "at".
    const std::string key = " " + AName + " ";
    const std::size_t at  = ALine.find(key);
    if (at == std::string::npos)
        throw EPerftUnitsInput(AWhere + "no '" + AName + "' in the header line.");
    const std::size_t start = at + key.size();
    const std::size_t end   = AName == "position" ? ALine.size() : ALine.find(' ', start);
    return ALine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Takes digits only, so a sign or an empty value is refused, and the bound keeps the cast from
// changing the number.
std::int64_t HeaderNumber(const std::string& ALine, const std::string& AName, const std::string& AWhere)
{
    TPerftTotal value = 0;
    if (!ParsePerftTotal(HeaderValue(ALine, AName, AWhere), value) || value > static_cast<TPerftTotal>(INT64_MAX))
        throw EPerftUnitsInput(AWhere + "'" + AName + "' is not a number.");
    return static_cast<std::int64_t>(value);
}

// Appends the unit's root moves to AFile.Roots and adds their paths to APaths, which runs on over
// all units for the check at the end line. "e2e4:3,d2d4:1" gives two entries and adds 4.
void ReadRoots(TUnitFile& AFile, const TPerftUnitLine& AUnit, const std::unordered_map<std::string, std::uint16_t>& ARoots,
               TMergeUnit& AMergeUnit, TPerftTotal& APaths, const std::string& AWhere)
{
    AMergeUnit.FirstRoot = static_cast<std::uint32_t>(AFile.Roots.size());
    std::string_view rest = AUnit.Roots;
    while (!rest.empty()) {
        const std::size_t      comma = rest.find(',');
        const std::string_view item  = rest.substr(0, comma);
        rest                         = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t colon      = item.rfind(':');
        TPerftTotal       paths      = 0;
        // Without a colon this looks up an empty name; the outcome does not matter, since the
        // condition below tests the colon first.
        const auto        root       = ARoots.find(std::string(item.substr(0, colon == std::string_view::npos ? 0 : colon)));
        // A unit exists only because some path reaches it, so 0 paths is an error; the upper bound
        // protects the cast to 64 bits.
        if (colon == std::string_view::npos || root == ARoots.end() || !ParsePerftTotal(item.substr(colon + 1), paths) ||
            paths == 0 || paths > UINT64_MAX)
            throw EPerftUnitsInput(AWhere + "'" + std::string(item) + "' is not '<root move>:<paths>' of a root move.");
        AFile.Roots.emplace_back(root->second, static_cast<std::uint64_t>(paths));
        APaths += paths;
    }
    AMergeUnit.RootCount = static_cast<std::uint32_t>(AFile.Roots.size()) - AMergeUnit.FirstRoot;
}

// Expects the magic line, "# split" and "# roots" in that order, then units. The only normal way
// out is the end line, so running out of lines means the file was cut.
TUnitFile ReadUnitFile(const TPerftMergeInput& AInput, TPerftProgress& AProgress)
{
    TPerftLineReader reader(*AInput.Stream, AInput.Name);
    TUnitFile        file;
    if (!reader.Next() || reader.Line() != cPerftUnitsMagic)
        throw EPerftUnitsInput("File " + AInput.Name + " is not a unit file (it does not start with '" +
                               std::string(cPerftUnitsMagic) + "').");
    if (!reader.Next() || reader.Line().rfind("# split ", 0) != 0)
        throw EPerftUnitsInput(reader.Where() + "no '# split' header line.");
    const std::string split = reader.Line();
    // "# split " takes 8 characters and the fingerprint 16, hence at least 24.
    if (split.size() < 24 || !ParseHex16(split.substr(8, 16), file.Fingerprint))
        throw EPerftUnitsInput(reader.Where() + "no fingerprint in the header line.");
    file.Variant   = HeaderValue(split, "variant", reader.Where());
    file.Remaining = HeaderNumber(split, "depth", reader.Where()) - HeaderNumber(split, "at", reader.Where());
    if (!reader.Next() || reader.Line().rfind("# roots", 0) != 0)
        throw EPerftUnitsInput(reader.Where() + "no '# roots' header line.");
    std::unordered_map<std::string, std::uint16_t> roots;
    // Here at stands on the blank before the next name, first behind the 7 characters of "#
    // roots". A position without moves has a line of just those 7 characters, and the loop does
    // not run.
    for (std::size_t at = 7; at < reader.Line().size();) {
        const std::size_t end  = reader.Line().find(' ', at + 1);
        const std::string name = reader.Line().substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        // The index is the place in the header line; Roots stores it and the divide is printed in
        // this order.
        roots.emplace(name, static_cast<std::uint16_t>(file.RootNames.size()));
        file.RootNames.push_back(name);
        at = end == std::string::npos ? reader.Line().size() : end;
    }
    TPerftTotal paths = 0;
    while (reader.Next()) {
        const std::string& line  = reader.Line();
        const std::string  where = reader.Where();
        if (line.rfind("# end ", 0) == 0) {
            // Unit and path counts reveal whole lines lost or added, which the checks on single
            // lines cannot see. The fingerprint follows the 6 characters of "# end ".
            if (HeaderNumber(line, "units", where) != static_cast<std::int64_t>(file.Units.size()) ||
                HeaderNumber(line, "paths", where) != static_cast<std::int64_t>(paths) ||
                line.substr(6, 16) != Hex16(file.Fingerprint))
                throw EPerftUnitsInput(where + "the end line does not match the units above it (" +
                                       std::to_string(file.Units.size()) + " units, " + PerftTotalToString(paths) +
                                       " paths): units are missing or were added.");
            // Only blank lines and comments may follow, so two unit files joined together are
            // refused.
            while (reader.Next())
                if (!reader.Line().empty() && reader.Line()[0] != '#')
                    throw EPerftUnitsInput(reader.Where() + "a line after the end line.");
            return file;
        }
        if (line.empty() || line[0] == '#')
            continue;
        // The clock is asked once per 65,536 units, and a size of 0 or −1 shows no percentage.
        if ((file.Units.size() & 0xFFFF) == 0 && AProgress.Due() && AInput.Bytes > 0)
            AProgress.Show("merge: units " + std::to_string(reader.Bytes() * 100 / AInput.Bytes) + "% read");
        const TPerftUnitLine unit        = ParsePerftUnitLineAt(line, where);
        const std::uint64_t  fingerprint = unit.Fingerprint;
        const std::uint64_t  key         = unit.Key;
        if (unit.Variant != file.Variant)
            throw EPerftUnitsInput(where + "a unit of " + std::string(unit.Variant) + " in a split of " + file.Variant +
                                   " (mixed variants).");
        if (fingerprint != file.Fingerprint)
            throw EPerftUnitsInput(where + "unit " + std::string(unit.Id) + " is from another split (this file's is " +
                                   Hex16(file.Fingerprint) + ").");
        if (unit.Remaining != file.Remaining)
            throw EPerftUnitsInput(where + "remaining depth " + std::to_string(unit.Remaining) + " where the split has " +
                                   std::to_string(file.Remaining) + ".");
        // The key is the hash of the position text, so a change to either one shows up here.
        if (PerftUnitsHash(unit.Position) != key)
            throw EPerftUnitsInput(where + "unit " + std::string(unit.Id) + " does not match its position (a damaged line).");
        // A repeated unit would have its paths added twice; emplace leaves the map alone and
        // returns false for a known key.
        if (!file.ByKey.emplace(key, static_cast<std::uint32_t>(file.Units.size())).second)
            throw EPerftUnitsInput(where + "duplicate unit id " + std::string(unit.Id) + ".");
        TMergeUnit merged;
        ReadRoots(file, unit, roots, merged, paths, where);
        file.Units.push_back(merged);
        file.Keys.push_back(key);
    }
    throw EPerftUnitsInput("File " + AInput.Name + " is truncated: no end line after " + std::to_string(file.Units.size()) +
                           " units.");
}

// Records the results of one file; the disagreements go to ADisagreements.
void ReadResults(TUnitFile& AFile, const TPerftMergeInput& AInput, std::uint32_t AFileNumber,
                 const std::vector<TPerftMergeInput>& AAll, std::vector<std::string>& ADisagreements, TPerftProgress& AProgress)
{
    TPerftLineReader reader(*AInput.Stream, AInput.Name);
    std::size_t      lines = 0;
    while (reader.Next()) {
        const std::string& line = reader.Line();
        if (line.empty() || line[0] == '#')
            continue;
        if ((++lines & 0xFFFF) == 0 && AProgress.Due() && AInput.Bytes > 0)
            AProgress.Show("merge: " + AInput.Name + " " + std::to_string(reader.Bytes() * 100 / AInput.Bytes) + "% read");
        const std::size_t blank = line.find(' ');
        const std::string id    = line.substr(0, blank);
        // Everything after the first blank has to be the number: a further field or a trailing
        // blank puts a non-digit in the text and is refused below, as is an empty text.
        const std::string text  = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        std::uint64_t     fingerprint = 0;
        std::uint64_t     key         = 0;
        TPerftTotal       count       = 0;
        if (!ParsePerftUnitId(id, fingerprint, key))
            throw EPerftUnitsInput(reader.Where() + "not a result line '<id> <count>'.");
        if (!ParsePerftTotal(text, count))
            throw EPerftUnitsInput(reader.Where() + "count '" + text + "' is not a number below 2^128.");
        if (fingerprint != AFile.Fingerprint)
            throw EPerftUnitsInput(reader.Where() + "unit " + id + " is from another split (the unit file's is " +
                                   Hex16(AFile.Fingerprint) + ").");
        const auto found = AFile.ByKey.find(key);
        if (found == AFile.ByKey.end())
            throw EPerftUnitsInput(reader.Where() + "unit " + id + " is not in the unit file.");
        TMergeUnit& unit = AFile.Units[found->second];
        const std::string here = reader.Where();
        // The first result becomes the reference and later ones are compared with it, whichever
        // file they come from. With 5, 5 and 6 the second passes and the third is recorded as a
        // disagreement.
        if (unit.ResultFile == 0) {
            unit.Count      = count;
            // Stored one higher than the index, so that 0 can mark a unit without result.
            unit.ResultFile = AFileNumber + 1;
            unit.ResultLine = static_cast<std::uint32_t>(reader.Number());
        } else if (unit.Count != count)
            ADisagreements.push_back("Unit " + id + ": " + PerftTotalToString(unit.Count) + " (" +
                                     AAll[unit.ResultFile - 1].Name + " line " + std::to_string(unit.ResultLine) + ") and " +
                                     PerftTotalToString(count) + " (" + here.substr(0, here.size() - 2) + ")");
    }
}
}  // namespace

int MergePerftUnits(const TPerftMergeInput& AUnits, const std::vector<TPerftMergeInput>& AResults, std::ostream& AOutput,
                    std::ostream& AErrors, TPerftProgress& AProgress)
{
    TUnitFile                file = ReadUnitFile(AUnits, AProgress);
    std::vector<std::string> disagreements;
    for (std::size_t i = 0; i < AResults.size(); ++i)
        ReadResults(file, AResults[i], static_cast<std::uint32_t>(i), AResults, disagreements, AProgress);
    AProgress.Finish();
    std::size_t missing = 0;
    std::string listed;
    // The short circuit raises missing for units without result only, and goes on counting past
    // the limit: 12 missing units give 10 ids, then ", …".
    for (std::size_t i = 0; i < file.Units.size(); ++i)
        if (file.Units[i].ResultFile == 0 && ++missing <= cListedMissing)
            listed += (missing == 1 ? "" : ", ") + Hex16(file.Fingerprint) + "-" + Hex16(file.Keys[i]);
    if (missing > 0)
        throw EPerftUnitsInput(std::to_string(missing) + " of " + std::to_string(file.Units.size()) +
                               " units have no result: " + listed + (missing > cListedMissing ? ", …" : "") + ".");
    // Each unit has at least one result by now, since missing ones have raised above.
    if (!disagreements.empty()) {
        for (const std::string& disagreement : disagreements)
            AErrors << "Results disagree: " << disagreement << std::endl;
        AErrors << disagreements.size() << " units with disagreeing results; no total." << std::endl;
        return 1;
    }
    // Starts at 0 for each root move, so one that leads to no unit, such as an immediate mate when
    // splitting at ply 2, is still printed with 0.
    std::vector<TPerftTotal> perRoot(file.RootNames.size(), 0);
    TPerftTotal              total = 0;
    for (const TMergeUnit& unit : file.Units)
        for (std::uint32_t r = unit.FirstRoot; r < unit.FirstRoot + unit.RootCount; ++r) {
            // A unit with count 400 and roots e2e4:2, d2d4:1 adds 800 to e2e4, 400 to d2d4 and
            // 1,200 to the total.
            TPerftTotal product = 0;
            auto&       sum     = perRoot[file.Roots[r].first];
            // The builtins return true when the result wrapped. They store into sum and total
            // directly, which does no harm on failure because the exception drops both.
            if (__builtin_mul_overflow(unit.Count, static_cast<TPerftTotal>(file.Roots[r].second), &product) ||
                __builtin_add_overflow(sum, product, &sum) || __builtin_add_overflow(total, product, &total))
                throw EPerftUnitsInput("The total passes what 128 bits can hold; no total.");
        }
    // Printed after all sums are known, so an overflow leaves no partial divide in the output.
    for (std::size_t i = 0; i < file.RootNames.size(); ++i)
        AOutput << file.RootNames[i] << ": " << PerftTotalToString(perRoot[i]) << '\n';
    AOutput << "Total: " << PerftTotalToString(total) << std::endl;
    return 0;
}
}  // namespace app
