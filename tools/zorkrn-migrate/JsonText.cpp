// JsonText.cpp - texts as UTF-8 string values, and their layout.
#include "JsonText.h"

#include "Utf8Sequence.h"

namespace zorkrn_migrate {

namespace {

// The text as UTF-8: each byte that is not part of a UTF-8 character as the
// character of the same code (Latin-1).
std::string Utf8Text(const std::string& iText)
{
    std::string text;
    for (std::size_t at = 0; at < iText.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(iText[at]);
        const std::size_t length = c < 0x80 ? 1 : Utf8SequenceLength(iText, at);
        if (length > 0) {
            text.append(iText, at, length);
            // The loop's own ++at steps over the last byte of the character.
            at += length - 1;
        } else {
            // Codes 0x80 to 0xFF take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace

Json JsonText(const std::string& iText) { return Json(IsUtf8(iText) ? iText : Utf8Text(iText)); }

std::string JsonString(const std::string& iText) { return JsonText(iText).dump(); }

// The serializer and the separators both append to ioJson, which therefore has to outlive this
// object.
JsonLayout::JsonLayout(std::string& ioJson)
    : _Json(ioJson),
      _Serializer(nlohmann::detail::output_adapter<char>(ioJson), ' ', Json::error_handler_t::strict)
{
}

void JsonLayout::Members(const Json& iObject)
{
    bool first = true;
    // get_ref throws when iObject is not an object.
    for (const auto& member : iObject.get_ref<const Json::object_t&>()) {
        if (!first)
            _Json += ", ";
        first = false;
        Key(member.first);
        Value(member.second);
    }
}

void JsonLayout::Value(const Json& iValue)
{
    if (iValue.is_object()) {
        _Json += '{';
        Members(iValue);
        _Json += '}';
    } else if (iValue.is_array()) {
        _Json += '[';
        for (std::size_t index = 0; index < iValue.size(); ++index) {
            if (index > 0)
                _Json += ", ";
            Value(iValue[index]);
        }
        _Json += ']';
    } else {
        _Serializer.dump(iValue, false, false, 0);
    }
}

void JsonLayout::Key(const std::string& iKey)
{
    // One Json string is reused for each key. The key does not pass through JsonText, so it must
    // already be UTF-8: the strict serializer throws otherwise.
    _Key.get_ref<Json::string_t&>() = iKey;
    _Serializer.dump(_Key, false, false, 0);
    _Json += ": ";
}

void JsonLayout::Member(const char* iKey, const Json& iValue)
{
    NextKey(iKey);
    Value(iValue);
}

void JsonLayout::NextKey(const char* iKey)
{
    // The comma is written unconditionally, so a member must already stand before this one.
    _Json += ", ";
    Key(iKey);
}

const char* ItemSeparator(bool iFirst) { return iFirst ? "\n  " : ",\n  "; }

// An empty array closes on the same line as "[]"; otherwise the bracket gets a line of its own.
const char* ItemsEnd(bool iEmpty) { return iEmpty ? "]" : "\n ]"; }

}  // namespace zorkrn_migrate
