// JsonText.h - JSON as the report and the SARIF log write it: nlohmann-json
// writes every value, laid out with ", " and ": " between the members of
// objects and arrays, and the long arrays one item a line:
//
//   {"key": "value", "items": [
//     {"a": 1, "b": [true, "x"]},
//     {"a": 2, "b": []}
//    ], "more": {}}
//
// A document that is written as the run goes is a head, its items and a
// tail, each laid out in its turn.
//
// Texts from outside (paths, source bytes, parameter files) become string
// values through JsonText, which makes them UTF-8; the library's strict
// handling of UTF-8 then never meets a byte it would refuse.
#ifndef ZORKRN_MIGRATE_JSONTEXT_H
#define ZORKRN_MIGRATE_JSONTEXT_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace zorkrn_migrate {

// Keeps the members in the order they are added.
using Json = nlohmann::ordered_json;

// iText as a string value: each byte that is not part of a UTF-8 character
// as the character of the same code (Latin-1), so that any bytes make
// valid JSON.
Json JsonText(const std::string& iText);
// The same, written: quotes included.
std::string JsonString(const std::string& iText);

// Writes values at the end of a string, in the layout above.
class JsonLayout {
public:
    explicit JsonLayout(std::string& ioJson);

    // "key": value, ... without the braces.
    void Members(const Json& iObject);
    void Value(const Json& iValue);
    // "key": the value that follows
    void Key(const std::string& iKey);
    // , "key": value
    void Member(const char* iKey, const Json& iValue);
    // , "key": the value that follows
    void NextKey(const char* iKey);

private:
    std::string& _Json;
    nlohmann::detail::serializer<Json> _Serializer;
    Json _Key = Json::string_t();  // each key in turn, written as a string
};

// What comes before an item of an array written one item a line: the first
// opens the line after the '[', each other follows a comma.
const char* ItemSeparator(bool iFirst);
// The end of such an array, after its items.
const char* ItemsEnd(bool iEmpty);

}  // namespace zorkrn_migrate

#endif
