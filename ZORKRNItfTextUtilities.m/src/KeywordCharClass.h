// KeywordCharClass.h - the one keyword-character class of the module.
//
// Every part that tells words from gaps (the parameter-file scanner, the
// substitution records, the migration engine) asks this table, never a
// locale function.
#ifndef ZORKRN_KEYWORDCHARCLASS_H
#define ZORKRN_KEYWORDCHARCLASS_H

namespace zorkrn {

// 1 at the codes of 0-9, A-Z, a-z and '_', 0 at the other 193 codes.
struct KeywordCharTable {
    unsigned char _Class[256];

    constexpr KeywordCharTable() : _Class()
    {
        for (int code = '0'; code <= '9'; ++code)
            _Class[code] = 1;
        for (int code = 'A'; code <= 'Z'; ++code)
            _Class[code] = 1;
        for (int code = 'a'; code <= 'z'; ++code)
            _Class[code] = 1;
        _Class[static_cast<unsigned char>('_')] = 1;
    }
};

inline constexpr KeywordCharTable kKeywordChars{};

inline bool IsKeywordByte(char iChar) { return kKeywordChars._Class[static_cast<unsigned char>(iChar)] != 0; }

inline bool IsBlank(char iChar) { return iChar == ' ' || iChar == '\t'; }

}  // namespace zorkrn

#endif
