// SpooledText.cpp - text parked in an unnamed temporary file.
#include "output/SpooledText.h"

#include <cerrno>

namespace zorkrn_migrate {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

}  // namespace

SpooledText::~SpooledText()
{
    if (_pFile != nullptr)
        std::fclose(_pFile);
}

void SpooledText::Append(const std::string& iText)
{
    if (iText.empty())
        return;
    _Empty = false;
    _Buffer += iText;
    if (_Buffer.size() >= kPieceSize)
        Spool();
}

void SpooledText::Spool()
{
    if (!_Opened) {
        _Opened = true;
        _pFile = std::tmpfile();
    }
    if (_pFile == nullptr || _Failure != 0)
        return;  // kept in memory, or lost already
    if (std::fwrite(_Buffer.data(), 1, _Buffer.size(), _pFile) != _Buffer.size())
        _Failure = errno != 0 ? errno : EIO;
    _Buffer.clear();
}

int SpooledText::ReadBack(const std::function<void(const char*, std::size_t)>& iWrite)
{
    if (_pFile != nullptr && _Failure == 0) {
        if (std::fflush(_pFile) != 0 || std::fseek(_pFile, 0, SEEK_SET) != 0)
            return errno != 0 ? errno : EIO;
        std::string piece(kPieceSize, '\0');
        for (;;) {
            const std::size_t read = std::fread(&piece[0], 1, piece.size(), _pFile);
            if (read > 0)
                iWrite(piece.data(), read);
            if (read < piece.size())
                break;
        }
        if (std::ferror(_pFile))
            return EIO;
    }
    if (_Failure != 0)
        return _Failure;
    iWrite(_Buffer.data(), _Buffer.size());
    return 0;
}

}  // namespace zorkrn_migrate
