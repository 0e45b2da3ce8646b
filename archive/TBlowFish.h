#pragma once

#include "archive/TCrypto.h"

#include <array>

namespace archive {

// Blowfish: 64-bit blocks, 16 rounds, a key of 8 to 65 bytes. A key of any
// other length is dropped and the initial tables alone encipher: that is how
// stored archives were made, so it stays.
class TBlowFish : public TCrypto {
public:
    static constexpr int kMinKeyLength = 8;
    static constexpr int kMaxKeyLength = 65;

    TBlowFish();
    ~TBlowFish() override;

    // The block buffer's two halves, big-endian, for direct use.
    void encipher(quint32 &left, quint32 &right) const;
    void decipher(quint32 &left, quint32 &right) const;

protected:
    void encipherBlock() override;
    void decipherBlock() override;
    void setupKey() override;

private:
    void initTables();
    void expandKey();
    quint32 f(quint32 x) const;

    std::array<quint32, 18> m_p{};
    std::array<std::array<quint32, 256>, 4> m_s{};
};

} // namespace archive
