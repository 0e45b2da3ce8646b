/*
 * Reader bound to the zlib block codec and a Blowfish cipher that it owns.
 */
#pragma once

#include "archive/TBlowFish.h"
#include "archive/TCustomExtractor.h"

namespace archive {

// The reader with zlib and Blowfish.
class TExtractor : public TCustomExtractor {
public:
    explicit TExtractor(IArchiveDialogs *dialogs = nullptr) : TCustomExtractor(dialogs) {}
    // Runs while this class's overrides and m_cipher still exist, before the base destructor.
    ~TExtractor() override { closeOnDestroy(); }
    QString className() const override { return QStringLiteral("TExtractor"); }

protected:
    bool uncompressBlock(char *dest, int &destSize, int srcSize, const char *src) override;
    void decryptBlock(char *buffer, int length, int &destSize) override;

private:
    TBlowFish m_cipher;
};

} // namespace archive
