#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>

class QIODevice;

namespace archive {

// Self-extracting archives: a program (the stub) followed by the archive.
// The stub is an executable of this system; its own headers tell where it
// ends, so a reader finds the archive behind it without further marks.
class SfxStub {
public:
    // The bytes an ELF program occupies at the start of a device: the furthest
    // end of its program headers, segments, section headers and sections. 0
    // when the device does not begin with an ELF program (a plain archive).
    static qint64 programSize(QIODevice &device);
};

// Writes the stub in front of a new archive. The base writes nothing.
class TCustomSFXGenerator {
public:
    virtual ~TCustomSFXGenerator() = default;
    TLanguage language() const { return m_language; }
    void setLanguage(TLanguage language)
    {
        m_language = language;
        languageChanged();
    }
    virtual void languageChanged() {}
    // Writes the stub at the device's position.
    virtual void writeCode(QIODevice &out) { Q_UNUSED(out) }
    // Brings the stub up to date after the header changed.
    virtual void updateCode(QIODevice &out) { Q_UNUSED(out) }

private:
    TLanguage m_language = TLanguage::lgAutomatic;
};

// The generator of MarbenoSfx: the stub is the program file itself.
class TSfxStubGenerator : public TCustomSFXGenerator {
public:
    explicit TSfxStubGenerator(QString stubProgram) : m_stub(std::move(stubProgram)) {}
    QString stubProgram() const { return m_stub; }
    // Copies the program; raises EArchiver when it cannot be read or is no program.
    void writeCode(QIODevice &out) override;

private:
    QString m_stub;
};

} // namespace archive
