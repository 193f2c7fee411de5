/*
 * Tests file names against "*" masks and orders names so that embedded numbers sort by value. A
 * mask is cut at its last dot, and each half goes through one dot-free matcher that treats a star
 * as special only at the ends. The comparison walks both names in step and falls back to plain
 * bytes when the walk finds no difference.
 */
#include "support/uNameMatching.h"

#include <string_view>

#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// One side of a mask match, without dots.
bool MatchesMaskPart(std::string_view AName, std::string_view AMask)
{
    if (AMask == "*")
        return true;
    const bool leading  = !AMask.empty() && AMask.front() == '*';
    const bool trailing = AMask.size() >= 2 && AMask.back() == '*';
    if (leading && trailing)
        return AName.find(AMask.substr(1, AMask.size() - 2)) != std::string_view::npos;
    if (trailing)
        return AName.substr(0, AMask.size() - 1) == AMask.substr(0, AMask.size() - 1);
    // The size test comes first: for a shorter name the unsigned start position would wrap and
    // substr would throw.
    if (leading)
        return AName.size() >= AMask.size() - 1
            && AName.substr(AName.size() - (AMask.size() - 1)) == AMask.substr(1);
    return AName == AMask;
}
}  // namespace

bool MatchesMask(const std::string& AName, const std::string& AMask)
{
    if (AMask.empty())
        return false;
    const std::size_t maskDot = AMask.rfind('.');
    if (maskDot == std::string::npos)
        return MatchesMaskPart(AName, AMask);
    const std::string_view name(AName);
    const std::string_view mask(AMask);
    const std::size_t      nameDot = AName.rfind('.');
    const std::string_view nameBase = nameDot == std::string::npos ? name : name.substr(0, nameDot);
    // A name without a dot gets an empty extension, which "*" accepts, so "*.*" matches "readme"
    // while "*.ini" does not.
    const std::string_view nameExt  = nameDot == std::string::npos ? std::string_view() : name.substr(nameDot + 1);
    return MatchesMaskPart(nameBase, mask.substr(0, maskDot))
        && MatchesMaskPart(nameExt, mask.substr(maskDot + 1));
}

int CompareFileNamesNaturally(const std::string& A, const std::string& B)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < A.size() && j < B.size()) {
        if (IsClassDigit(A[i]) && IsClassDigit(B[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < A.size() && IsClassDigit(A[endA]))
                ++endA;
            while (endB < B.size() && IsClassDigit(B[endB]))
                ++endB;
            std::size_t startA = i;
            std::size_t startB = j;
            // Leading zeros are skipped but one digit stays: "007" becomes "7", "000" becomes "0".
            while (startA + 1 < endA && A[startA] == '0')
                ++startA;
            while (startB + 1 < endB && B[startB] == '0')
                ++startB;
            // Without leading zeros the longer run is the larger number, so runs too long for an
            // integer type still compare correctly.
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            const int digits = A.compare(startA, endA - startA, B, startB, endB - startB);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const char a = LowerCaseChar(A[i]);
        const char b = LowerCaseChar(B[j]);
        if (a != b)
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < A.size() || j < B.size())
        return i < A.size() ? 1 : -1;
    // "a01" and "a1" get here as equals; the byte comparison gives 0 only for identical names.
    const int plain = A.compare(B);
    return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}
}  // namespace app
