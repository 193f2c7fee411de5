#pragma once

#include <string>
#include <vector>

namespace app {
// The filter on the moves a search may consider at the root: all of them, all but an excluded
// set, or only an included set. Move texts are compared without regard to letter case. Owned
// by the engine; changed on the reader thread only, before a search starts.
class TRootMoves {
public:
    void Clear();
    void IncludeAll() { Clear(); }
    void ExcludeAll();
    // Each moves AMove out of the other list; a move already in the target list raises
    // EInvalidOperation "String list does not allow duplicates" (after that removal).
    void Include(const std::string& AMove);
    void Exclude(const std::string& AMove);

    bool        AcceptMove(const std::string& AMove) const;
    bool        AcceptAll() const { return !FExcludeAllMode && FExcludeList.empty(); }
    // Each included move followed by one blank, in list order.
    std::string GetIncludedMoves() const;

private:
    std::vector<std::string> FIncludeList;  // sorted, case-insensitive, no duplicates
    std::vector<std::string> FExcludeList;  // sorted, case-insensitive, no duplicates
    bool                     FExcludeAllMode = false;
};
}  // namespace app
