/*
 * Implements the Blowfish cipher for the TCrypto driver. The P-array and four S-boxes start as
 * copies of fixed tables, and setupKey reloads them before mixing in the key, so each set-up
 * starts from the same state and one key always gives one schedule. encipherBlock and
 * decipherBlock split the 8-byte block buffer into two big-endian halves, run the rounds on them
 * and store the result back.
 */
#include "archive/TBlowFish.h"

#include "archive/BlowfishTables.h"

#include <algorithm>
#include <cstring>

namespace archive {

TBlowFish::TBlowFish() : TCrypto(8)
{
    // The tables are loaded at construction, so the cipher works before any key set-up.
    initTables();
}

TBlowFish::~TBlowFish()
{
    // The key-derived tables are zeroed before the object's memory is released.
    m_p.fill(0);
    for (auto &box : m_s)
        box.fill(0);
}

void TBlowFish::initTables()
{
    std::copy(std::begin(blowfish::kInitialP), std::end(blowfish::kInitialP), m_p.begin());
    for (int b = 0; b < 4; ++b)
        std::copy(std::begin(blowfish::kInitialS[b]), std::end(blowfish::kInitialS[b]),
                  m_s[b].begin());
}

void TBlowFish::setupKey()
{
    if (m_key.size() < kMinKeyLength || m_key.size() > kMaxKeyLength)
        setKey({});
    initTables();
    expandKey();
}

void TBlowFish::expandKey()
{
    // With no key, the tables stay exactly as the initial copy.
    if (m_key.isEmpty())
        return;
    QByteArray key = m_key;
    key.detach();
    const auto length = key.size();
    qsizetype j = 0;
    // Key bytes are taken cyclically, four per P entry, most significant first: a 10-byte key
    // gives bytes 0-3 to entry 0, 4-7 to entry 1, then 8, 9, 0, 1 to entry 2, and so on through
    // all 18.
    for (quint32 &p : m_p) {
        quint32 data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | static_cast<unsigned char>(key[j]);
            j = (j + 1) % length;
        }
        p ^= data;
    }
    key.fill('\0');
    quint32 left = 0, right = 0;
    // A block starting at zero is enciphered over and over, each output pair replacing the next
    // two entries; P is finished before the S-boxes, and every later encipher already uses the
    // entries replaced before it.
    for (size_t i = 0; i < m_p.size(); i += 2) {
        encipher(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto &box : m_s)
        for (size_t i = 0; i < box.size(); i += 2) {
            encipher(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
}

quint32 TBlowFish::f(quint32 x) const
{
    // The four bytes of x, most significant first, index S-boxes 0 to 3, and the results are
    // combined by add, xor, add in 32-bit arithmetic.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
           m_s[3][x & 0xFF];
}

void TBlowFish::encipher(quint32 &left, quint32 &right) const
{
    quint32 l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= f(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void TBlowFish::decipher(quint32 &left, quint32 &right) const
{
    quint32 l = left, r = right;
    // The rounds use P in reverse, 17 down to 2, and then P[1] and P[0] take the place of P[16]
    // and P[17], which undoes encipher.
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= f(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

namespace {
quint32 loadBig(const unsigned char *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
void storeBig(unsigned char *p, quint32 v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
} // namespace

void TBlowFish::encipherBlock()
{
    quint32 l = loadBig(m_block), r = loadBig(m_block + 4);
    encipher(l, r);
    storeBig(m_block, l);
    storeBig(m_block + 4, r);
}

void TBlowFish::decipherBlock()
{
    quint32 l = loadBig(m_block), r = loadBig(m_block + 4);
    decipher(l, r);
    storeBig(m_block, l);
    storeBig(m_block + 4, r);
}

} // namespace archive
