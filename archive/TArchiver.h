/*
 * Declares the archiver that fills TCustomArchiver's block hooks with zlib compression and
 * Blowfish encryption, and asks for folders and files through the dialogs' pickers.
 */
#pragma once

#include "archive/TBlowFish.h"
#include "archive/TCustomArchiver.h"

namespace archive {

// The writer (and reader) with zlib, Blowfish and the program's folder and
// file pickers.
class TArchiver : public TCustomArchiver {
public:
    explicit TArchiver(IArchiveDialogs *dialogs = nullptr) : TCustomArchiver(dialogs) {}
    // Closing here runs while the TArchiver part, m_cipher included, is still alive; from the base
    // destructor, virtual calls would reach only the base's versions.
    ~TArchiver() override { closeOnDestroy(); }
    QString className() const override { return QStringLiteral("TArchiver"); }

protected:
    bool compressBlock(char *dest, int &destSize, int srcSize, const char *src) override;
    void cryptBlock(char *buffer, int &size) override;
    bool uncompressBlock(char *dest, int &destSize, int srcSize, const char *src) override;
    void decryptBlock(char *buffer, int length, int &destSize) override;
    int getCompressionLevel() const override;
    // Concurrent compression is turned off as soon as a compression callback is set.
    bool compressesConcurrently() const override { return !onCompressBlock; }
    bool askDirectory(const QString &prompt, QString &folder) override;
    bool askFileName(const QString &prompt, QString &fileName) override;
    std::unique_ptr<TCustomArchiver> createSibling() const override;

private:
    TBlowFish m_cipher;
};

} // namespace archive
