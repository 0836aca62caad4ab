// lexer_places - the class the audit's lexer gives each word of C++ files,
// for scripts/lexer-vs-clang.py.
//
//   lexer_places FILE...
//
// For each file, two lines: its path, then one letter per word (a run of
// keyword characters, asked at its first character, in text order): c code,
// m comment, s string or character literal, i #include line or
// __has_include operand.
#include "audit/CodeLexer.h"

#include "ZORKRNItfTextUtilities.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

char Letter(zorkrn_migrate::CodeContext iContext)
{
    switch (iContext) {
        case zorkrn_migrate::CodeContext::Code:
            return 'c';
        case zorkrn_migrate::CodeContext::Comment:
            return 'm';
        case zorkrn_migrate::CodeContext::StringLiteral:
            return 's';
        case zorkrn_migrate::CodeContext::IncludeLine:
            return 'i';
    }
    return '?';
}

bool PrintPlaces(const char* iPath)
{
    std::FILE* file = std::fopen(iPath, "rb");
    if (file == nullptr)
        return false;
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read)
        return false;
    zorkrn_migrate::CodeLexer lexer(text.data(), text.size());
    std::string letters;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool wordStart =
            IsAKeywordChar(text[at]) != 0 && (at == 0 || IsAKeywordChar(text[at - 1]) == 0);
        if (wordStart)
            letters += Letter(lexer.PlaceAt(at)._Context);
    }
    std::cout << iPath << '\n' << letters << '\n';
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    for (int index = 1; index < argc; ++index) {
        if (!PrintPlaces(argv[index])) {
            std::fprintf(stderr, "lexer_places: cannot read %s\n", argv[index]);
            status = 1;
        }
    }
    return status;
}
