#pragma once

#include <QtGlobal>

namespace archive::blowfish {

// The cipher's initial P-array and S-boxes (hexadecimal digits of pi).
extern const quint32 kInitialP[18];
extern const quint32 kInitialS[4][256];

} // namespace archive::blowfish
