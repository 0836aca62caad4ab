// SpooledText.cpp - text parked in an unnamed temporary file.
#include "output/SpooledText.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace zorkrn_migrate {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

int ErrnoOr(int iDefault) { return errno != 0 ? errno : iDefault; }

}  // namespace

SpooledText::~SpooledText()
{
    if (_pFile != nullptr)
        std::fclose(_pFile);
}

void SpooledText::Append(const std::string& iText)
{
    _Buffer += iText;
    _Size += iText.size();
    if (_Buffer.size() >= kPieceSize)
        Spool();
}

void SpooledText::Spool()
{
    if (!_Opened) {
        _Opened = true;
        _pFile = std::tmpfile();
    }
    if (_pFile == nullptr)
        return;  // kept in memory
    if (_Failure == 0 && std::fwrite(_Buffer.data(), 1, _Buffer.size(), _pFile) != _Buffer.size())
        _Failure = ErrnoOr(EIO);
    _Spooled += _Buffer.size();
    _Buffer.clear();
}

int SpooledText::Flush()
{
    if (_pFile != nullptr && !_Buffer.empty())
        Spool();
    if (_Failure == 0 && _pFile != nullptr && std::fflush(_pFile) != 0)
        _Failure = ErrnoOr(EIO);
    return _Failure;
}

int SpooledText::ReadBack(const std::function<void(const char*, std::size_t)>& iWrite)
{
    std::string piece;
    for (std::uint64_t offset = 0; offset < _Size; offset += piece.size()) {
        const std::uint64_t left = _Size - offset;
        if (const int failure = Read(offset, left < kPieceSize ? left : kPieceSize, piece))
            return failure;
        iWrite(piece.data(), piece.size());
    }
    return Flush();
}

int SpooledText::Read(std::uint64_t iOffset, std::size_t iSize, std::string& oBytes)
{
    if (const int failure = Flush())
        return failure;
    oBytes.resize(iSize);
    if (_pFile == nullptr) {
        std::memcpy(&oBytes[0], _Buffer.data() + iOffset, iSize);
        return 0;
    }
    for (std::size_t done = 0; done < iSize;) {
        const ssize_t read =
            pread(fileno(_pFile), &oBytes[done], iSize - done, static_cast<off_t>(iOffset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read < 0 ? ErrnoOr(EIO) : EIO;
        done += static_cast<std::size_t>(read);
    }
    return 0;
}

}  // namespace zorkrn_migrate
