// HitFixes.cpp - the fixes of --fix, laid into the migrated text.
#include "audit/HitFixes.h"

#include "CommaList.h"

#include <algorithm>

namespace zorkrn_migrate {

namespace {

// One stretch of the source text and what stands for it in the fixed text.
struct Span {
    std::size_t _Begin;
    std::size_t _End;
    const char* _pText;
    std::size_t _Length;
    RiskyHit* _pHit;  // the hit a fix mends; null for a replacement
};

bool IsFixable(Check iCheck)
{
    return std::find(std::begin(kFixableChecks), std::end(kFixableChecks), iCheck) !=
           std::end(kFixableChecks);
}

// The replacements of the trace, which together with the source make the
// migrated text; false when they do not (then nothing is fixed).
bool ReplacementSpans(const MigratedFile& iFile, std::vector<Span>& oSpans)
{
    std::size_t expected = iFile._SourceSize;
    for (const TracedReplacement& replacement : iFile._Trace) {
        if (replacement._Rule == ZORKRNNewRuleUnchanged)
            continue;
        if (replacement._NewEnd > iFile._Migrated.size())
            return false;
        oSpans.push_back(Span{replacement._Begin, replacement._End,
                              iFile._Migrated.data() + replacement._NewBegin,
                              replacement._NewEnd - replacement._NewBegin, nullptr});
        expected = expected - (replacement._End - replacement._Begin) + oSpans.back()._Length;
    }
    // An unchanged file comes with an empty migrated text.
    return oSpans.empty() ? iFile._Migrated.empty() : expected == iFile._Migrated.size();
}

// Whether iFix shares a byte with one of iReplacements (in source order),
// or an insertion stands inside one.
bool Overlaps(const Span& iFix, const std::vector<Span>& iReplacements)
{
    const auto next =
        std::upper_bound(iReplacements.begin(), iReplacements.end(), iFix._Begin,
                         [](std::size_t iAt, const Span& iReplacement) { return iAt < iReplacement._End; });
    if (next == iReplacements.end())
        return false;
    return iFix._End == iFix._Begin ? next->_Begin < iFix._Begin : next->_Begin < iFix._End;
}

// The fixes that overlap neither a replacement nor a fix before them.
std::vector<Span> FixesToMake(std::vector<Span> iFixes, const std::vector<Span>& iReplacements)
{
    std::stable_sort(iFixes.begin(), iFixes.end(),
                     [](const Span& iOne, const Span& iOther) { return iOne._Begin < iOther._Begin; });
    std::vector<Span> kept;
    for (const Span& fix : iFixes) {
        const bool clear = kept.empty() || kept.back()._End <= fix._Begin;
        if (clear && !Overlaps(fix, iReplacements))
            kept.push_back(fix);
    }
    return kept;
}

}  // namespace

std::string ApplyFixList(const std::string& iList, CheckSet& ioFixes)
{
    for (const std::string& name : CommaSeparated(iList)) {
        Check check = Check::UnknownSection;
        if (name == "all") {
            for (Check fixable : kFixableChecks)
                ioFixes.set(static_cast<std::size_t>(fixable));
        } else if (FindCheck(name, check) && IsFixable(check)) {
            ioFixes.set(static_cast<std::size_t>(check));
        } else {
            std::string names;
            for (Check fixable : kFixableChecks)
                names += std::string(",") + CheckName(fixable);
            return "--fix: no fix for '" + EscapeControlBytes(name) + "' (fixes: all" + names + ")";
        }
    }
    return "";
}

bool ApplyFixes(const MigratedFile& iFile, const CheckSet& iFixes, std::vector<RiskyHit>& ioHits,
                std::string& oFixed)
{
    oFixed.clear();
    std::vector<Span> fixes;
    for (RiskyHit& hit : ioHits)
        if (hit._Fix._Sound && iFixes.test(static_cast<std::size_t>(hit._Check)) &&
            hit._Fix._End <= iFile._SourceSize)
            fixes.push_back(
                Span{hit._Fix._Begin, hit._Fix._End, hit._Fix._Text.data(), hit._Fix._Text.size(), &hit});
    std::vector<Span> spans;
    if (fixes.empty() || !ReplacementSpans(iFile, spans))
        return false;
    fixes = FixesToMake(std::move(fixes), spans);
    if (fixes.empty())
        return false;
    // Both lists are in source order and apart: merged, an insertion goes
    // after the replacement that ends where it stands.
    std::vector<Span> merged(spans.size() + fixes.size());
    std::merge(spans.begin(), spans.end(), fixes.begin(), fixes.end(), merged.begin(),
               [](const Span& iOne, const Span& iOther) { return iOne._Begin < iOther._Begin; });
    oFixed.reserve(iFile._SourceSize + iFile._SourceSize / 8 + 64);
    std::size_t at = 0;  // in the source: what is written up to there
    for (const Span& span : merged) {
        oFixed.append(iFile._pSource + at, span._Begin - at);
        oFixed.append(span._pText, span._Length);
        at = span._End;
    }
    oFixed.append(iFile._pSource + at, iFile._SourceSize - at);
    for (const Span& fix : fixes) {
        RiskyHit& hit = *fix._pHit;
        hit._Fixed = true;
        hit._After = hit._Fix._After;
        hit._Message = hit._Fix._Message;
    }
    return true;
}

}  // namespace zorkrn_migrate
