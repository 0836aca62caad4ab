// MacroText.cpp - what the macro table's readers share.
#include "audit/MacroText.h"

#include <algorithm>

namespace zorkrn_migrate {

namespace macro_text {

// Small helpers for the macro table: bit sets of byte pairs and lists of word lengths, which let a
// word scan turn down words before it hashes them, and the step from an argument's position to its
// parameter.
const ByteStops kOpenings{'"', '\'', '/'};

void SetPairs(char iFirst, const char* ipSecond, std::vector<std::uint64_t>& ioPairs)
{
    for (unsigned second = 0; second < 256; ++second)
        if (ipSecond == nullptr || second == static_cast<unsigned char>(*ipSecond)) {
            const unsigned pair = PairOf(iFirst, static_cast<char>(second));
            ioPairs[pair / 64] |= std::uint64_t{1} << (pair % 64);
        }
}

void AddLengthOfPair(unsigned iEnds, std::size_t iLength,
                     std::unordered_map<unsigned, std::vector<std::size_t>>& ioLengths)
{
    std::vector<std::size_t>& lengths = ioLengths[iEnds];
    // Words of equal length share one entry, so a lookup tries each length once.
    if (std::find(lengths.begin(), lengths.end(), iLength) == lengths.end())
        lengths.push_back(iLength);
}

const std::vector<std::size_t>* LengthsOf(
    unsigned iEnds, const std::unordered_map<unsigned, std::vector<std::size_t>>& iLengths)
{
    const auto found = iLengths.find(iEnds);
    return found == iLengths.end() ? nullptr : &found->second;
}

std::size_t ParameterOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument)
{
    const std::size_t count = iDefinition._Parameters.size();
    if (iArgument < count)
        return iArgument;
    // Surplus arguments fall to a trailing "...": with (a, ...), argument 3 gives parameter 2 - 1
    // = 1.
    if (count > 0 && iDefinition._Parameters.back() == "__VA_ARGS__")
        return count - 1;
    return count;
}

ParameterUse UseOfArgument(const MacroDefinition& iDefinition, std::size_t iArgument)
{
    const std::size_t parameter = ParameterOfArgument(iDefinition, iArgument);
    // The count returned for an argument without a parameter fails this test and reads as Plain.
    return parameter < iDefinition._Uses.size() ? iDefinition._Uses[parameter] : ParameterUse::Plain;
}

}  // namespace macro_text

}  // namespace zorkrn_migrate
