/*
 * Checks the cipher class and the archive's block framing. It enciphers single blocks in ECB mode
 * against fixed hex vectors and pins the key lengths the cipher accepts. It checks the length the
 * cipher reports per mode, round trips in CFB and CBC, and the padded frames BlockCodec writes and
 * reads back. The ecb helper builds a fresh cipher for each call, so no key schedule carries over
 * between vectors. The mode test instead reuses one cipher, so its key and initial vector persist
 * across its ECB, CFB and CBC calls.
 */
#include "archive/TBlowFish.h"

#include "archive/BlockCodec.h"

#include <gtest/gtest.h>

using archive::BlockCodec;
using archive::TBlowFish;
using archive::TCrypto;

namespace {

// Enciphers one 8-byte block in ECB mode with a fresh key schedule.
QByteArray ecb(const QByteArray &key, const QByteArray &plain)
{
    TBlowFish cipher;
    cipher.setKey(key);
    cipher.setCipherMode(TCrypto::TCipherMode::ECBMode);
    // Eight spare bytes leave room for ECB to round a short input up to a whole block; an 8-byte
    // plain text gets a 16-byte buffer.
    QByteArray out(plain.size() + 8, '\0');
    cipher.setInputLength(quint16(plain.size()));
    cipher.setInputPointer(plain.constData());
    cipher.setOutputPointer(out.data());
    cipher.encrypt(false);
    // After encrypting, inputLength() holds the length actually produced (ECB turns 5 into 8, as
    // the mode test shows), so the spare tail is cut off.
    out.truncate(cipher.inputLength());
    return out;
}

} // namespace

TEST(TBlowFishTest, AgreesWithThePublishedTestVectors)
{
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    // Keys and texts are written in hex and turned into raw bytes by fromHex; the result is
    // upper-cased because toHex writes lower case.
    for (const Vector &v : vectors) {
        const QByteArray out = ecb(QByteArray::fromHex(v.key), QByteArray::fromHex(v.plain));
        EXPECT_EQ(out.toHex().toUpper(), QByteArray(v.cipher)) << v.key;
    }
    // A longer text key.
    EXPECT_EQ(ecb("abcdefghijklmnopqrstuvwxyz", "BLOWFISH").toHex(), QByteArray("324ed0fef413a203"));
}

// The empty key is the reference for a key the cipher drops: 7 and 66 bytes must encipher like it,
// while 8 and 65 must differ, pinning both ends of the accepted range.
TEST(TBlowFishTest, KeysOutsideEightToSixtyFiveBytesAreDropped)
{
    const QByteArray plain = "12345678";
    const QByteArray none = ecb(QByteArray(), plain);
    EXPECT_EQ(ecb(QByteArray(7, 'k'), plain), none);
    EXPECT_EQ(ecb(QByteArray(66, 'k'), plain), none);
    EXPECT_NE(ecb(QByteArray(8, 'k'), plain), none);
    EXPECT_NE(ecb(QByteArray(65, 'k'), plain), none);
}

TEST(TBlowFishTest, ModesAndLengths)
{
    TBlowFish cipher;
    cipher.setKey("chiave-di-prova");
    char out[16] = {};
    cipher.setInputPointer("abcde");
    cipher.setOutputPointer(out);
    cipher.setInputLength(5);
    cipher.setCipherMode(TCrypto::TCipherMode::ECBMode);
    cipher.encrypt(false);
    // ECB pads the 5 input bytes up to one 8-byte block and reports the padded length.
    EXPECT_EQ(cipher.inputLength(), 8);

    cipher.setIVector("vettore!");
    cipher.setCipherMode(TCrypto::TCipherMode::CFBMode);
    cipher.setInputLength(5);
    cipher.encrypt(false);
    // CFB keeps the length at 5: nothing is padded, so the output is as long as the input.
    EXPECT_EQ(cipher.inputLength(), 5);
    char back[16] = {};
    cipher.setInputPointer(out);
    cipher.setOutputPointer(back);
    // The same cipher, still holding the key and 'vettore!', turns the 5 CFB bytes back into the
    // plain text.
    cipher.decrypt(false);
    EXPECT_EQ(QByteArray(back, 5), QByteArray("abcde"));

    cipher.setCipherMode(TCrypto::TCipherMode::CBCMode);
    const QByteArray plain = "sedici byte qui!";
    cipher.setInputPointer(plain.constData());
    cipher.setOutputPointer(out);
    // Sixteen bytes are exactly two 8-byte blocks, so CBC needs no padding and all 16 bytes are
    // compared after the round trip.
    cipher.setInputLength(16);
    cipher.encrypt(false);
    cipher.setInputPointer(out);
    cipher.setOutputPointer(back);
    cipher.setInputLength(16);
    cipher.decrypt(false);
    EXPECT_EQ(QByteArray(back, 16), plain);
}

TEST(TBlowFishTest, ArchiveFramingPadsToUnitsAndAppendsThePadCount)
{
    TBlowFish cipher;
    const QByteArray key = "una chiave lunga";
    QByteArray ten = "0123456789";
    ten.resize(18);
    // Ten bytes become two 8-byte units (16 bytes, 6 of them padding) plus one trailing byte
    // holding the pad count 6, so 17 in all; the buffer was grown to 18 to have room.
    const int framed = BlockCodec::encrypt(cipher, key, ten.data(), 10);
    EXPECT_EQ(framed, 17);
    EXPECT_EQ(ten.at(16), char(6));
    EXPECT_EQ(BlockCodec::decrypt(cipher, key, ten.data(), framed), 10);
    EXPECT_EQ(ten.left(10), QByteArray("0123456789"));

    QByteArray sixteen = "abcdefghijklmnop";
    sixteen.resize(24);
    // Sixteen bytes already fill two units, so nothing is padded and the trailing count byte is 0,
    // still 17 in all.
    EXPECT_EQ(BlockCodec::encrypt(cipher, key, sixteen.data(), 16), 17);
    EXPECT_EQ(sixteen.at(16), char(0));

    // Nine bytes are one 8-byte unit and a count byte of 200, more than a unit can have been
    // padded, so decrypt refuses with -1.
    QByteArray bad(9, '\0');
    bad[8] = char(200); // a pad count larger than the block
    EXPECT_EQ(BlockCodec::decrypt(cipher, key, bad.data(), 9), -1);
}
