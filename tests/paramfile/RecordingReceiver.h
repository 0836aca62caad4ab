// RecordingReceiver.h - a receiver that writes down every call it gets.
#ifndef ZORKRN_TESTS_RECORDINGRECEIVER_H
#define ZORKRN_TESTS_RECORDINGRECEIVER_H

#include "ZORKRNParamReader.h"

#include <string>
#include <vector>

// Each call becomes one line: "framework A|B|C", "letter Name 1 0",
// "nosubst Name", "subst Word|NewWord".
class RecordingReceiver : public ZORKRNParamReader {
public:
    void AddFramework(const char* iField1, int iLength1, const char* iField2, int iLength2,
                      const char* iField3, int iLength3) override
    {
        const std::string first = Field(iField1, iLength1);
        const std::string second = Field(iField2, iLength2);
        _Calls.push_back("framework " + first + "|" + second + "|" + Field(iField3, iLength3));
    }
    void AddLetter(const char* iName, int iLength, unsigned char iInterfaced, unsigned char iPublic) override
    {
        _Calls.push_back("letter " + Field(iName, iLength) + " " + std::to_string(iInterfaced) + " " +
                         std::to_string(iPublic));
    }
    void AddNoSubst(const char* iName, int iLength) override
    {
        _Calls.push_back("nosubst " + Field(iName, iLength));
    }
    void AddSubst(const char* iWord, int iLength, const char* iNewWord, int iNewLength) override
    {
        const std::string word = Field(iWord, iLength);
        _Calls.push_back("subst " + word + "|" + Field(iNewWord, iNewLength));
    }

    std::vector<std::string> _Calls;
    // The address of every field handed over, to check where fields point.
    std::vector<const char*> _FieldStarts;
    std::vector<const char*> _FieldEnds;

private:
    std::string Field(const char* iField, int iLength)
    {
        _FieldStarts.push_back(iField);
        _FieldEnds.push_back(iField + iLength);
        return std::string(iField, static_cast<size_t>(iLength));
    }
};

#endif
