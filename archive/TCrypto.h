#pragma once

#include <QByteArray>
#include <QString>

namespace archive {

// A block cipher driven over files, byte arrays or strings in ECB, CBC or CFB
// mode. A concrete cipher sets the block size and supplies the key set-up and
// the enciphering of the block buffer.
class TCrypto {
public:
    enum class TSourceType { SourceFile, SourceByteArray, SourceString };
    enum class TCipherMode { ECBMode, CBCMode, CFBMode };

    static constexpr int kBufferSize = 4096;

    virtual ~TCrypto();
    TCrypto(const TCrypto &) = delete;
    TCrypto &operator=(const TCrypto &) = delete;

    void setKey(const QByteArray &key);
    void setInputType(TSourceType type) { m_inputType = type; }
    TSourceType inputType() const { return m_inputType; }
    void setInputFilePath(const QString &path) { m_inputFilePath = path; }
    void setOutputFilePath(const QString &path) { m_outputFilePath = path; }
    void setInputString(const QByteArray &text) { m_inputString = text; }
    void setInputLength(quint16 length) { m_inputLength = length; }
    quint16 inputLength() const { return m_inputLength; }
    void setCipherMode(TCipherMode mode) { m_cipherMode = mode; }
    TCipherMode cipherMode() const { return m_cipherMode; }
    void setIVector(const QByteArray &iv) { m_iVector = iv; }
    // Byte arrays: where the input is read and the output written. The output
    // must hold the input length rounded up to whole blocks (ECB and CBC).
    void setInputPointer(const char *input) { m_inputPointer = input; }
    void setOutputPointer(char *output) { m_outputPointer = output; }

    // Unless continuing, the key is set up again and the chaining value reset.
    void encrypt(bool continueChain);
    void decrypt(bool continueChain);

protected:
    explicit TCrypto(int blockSize);

    virtual void encipherBlock() = 0; // the block buffer, in place
    virtual void decipherBlock() = 0;
    virtual void setupKey() = 0;
    virtual void encryptBuffer();
    virtual void decryptBuffer();

    QByteArray m_key;
    const int m_blockSize;
    unsigned char m_block[16] = {};

private:
    void start(bool continueChain);
    void run(bool encrypting);
    void padToBlocks();

    TSourceType m_inputType = TSourceType::SourceByteArray;
    TCipherMode m_cipherMode = TCipherMode::ECBMode;
    QString m_inputFilePath;
    QString m_outputFilePath;
    QByteArray m_inputString;
    QByteArray m_iVector;
    quint16 m_inputLength = 0;
    const char *m_inputPointer = nullptr;
    char *m_outputPointer = nullptr;
    QByteArray m_buffer;
    QByteArray m_chain;
};

} // namespace archive
