#pragma once

#include "pricelistimport/LisSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>

namespace pricelistimport {

// One supplier article as the import writes it into the supplier price list.
struct Article {
    QString codice;      // SIGLA + CODPRODUTTORE
    QString codice2;     // DESCRIZIONE, or SIGLA + DESCRIZIONE
    QString barcode;
    QString sigf;
    QString codf;
    QString descrizion;
    QString um;
    QString iva;
    QString valuta;
    QString codfss;      // the code with letters and digits only
    QString categoria;   // SIGLA
    QString famiglia;
    qint64 npezzi = 0;   // MOLTPRZ
    double prezzol = 0;  // PRZPUB, list price
    double prezzo = 0;   // PRZGROS, trade price
    double sconto1 = 0;
    double confmin = 0;  // QTAMINORD
    int stato = 0;       // from STATPROD
};

// Reads the lines of a supplier's data file into articles, by the field
// definitions of its settings file, with the separators chosen in the import
// form. A line that cannot be read is refused with a reason rather than read
// with zeros: a number field that holds no number, a date that is not one, a
// whole number that is not whole or too large, or a line that ends before a
// number or date field does.
class PriceLineReader {
public:
    // The fields the import reads.
    enum Field { Sigla, CodProduttore, Ean13, Descrizione, Um, Iva, CodValuta, MoltPrz, PrzGros,
                 PrzPub, FamSco, QtaMinOrd, StatProd, FieldCount };
    static QString fieldName(Field f);

    struct Options {
        QString thousands = QStringLiteral("No");
        QString decimal = QStringLiteral("No");
        // CODICE2 is SIGLA + DESCRIZIONE instead of DESCRIZIONE.
        bool siglaPlusDescription = false;
    };

    enum class Result { Article, Blank, Bad };

    PriceLineReader(const QList<FieldDefinition> &definitions, const Options &options);

    // Reads one line (without its line end). Blank lines give Blank; an
    // unreadable line gives Bad with the reason in Italian.
    Result read(QStringView line, Article &article, QString *reason = nullptr) const;
    // The same test without building the article.
    Result check(QStringView line, QString *reason = nullptr) const;

private:
    struct Slot {
        bool defined = false;
        FieldDefinition def;
        QChar kind;
    };
    Result readLine(QStringView line, Article *article, QString *reason) const;
    bool field(Field f, QStringView line, QString &value, QString *reason) const;
    bool number(Field f, const QString &text, double &value, QString *reason) const;
    bool whole(Field f, const QString &text, qint64 max, qint64 &value, QString *reason) const;

    std::array<Slot, FieldCount> m_slots;
    Options m_options;
};

// The lines of a data file, read in blocks and decoded from Windows-1252.
// Lines end with LF or CR LF; a last line without a line end counts.
class DataFileReader {
public:
    DataFileReader() = default;
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void close() { m_file.close(); }
    QString errorString() const { return m_file.errorString(); }

    // The next line; false at the end of the file.
    bool next(QString &line);
    // The next line's raw bytes, without decoding.
    bool nextBytes(QByteArray &line);
    qint64 size() const { return m_size; }
    // Bytes consumed so far (line ends included).
    qint64 position() const { return m_consumed; }
    // 1-based number of the last line returned.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    bool fill();
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_size = 0;
    qint64 m_consumed = 0;
    qint64 m_lineNumber = 0;
    bool m_eof = false;
};

// Reads the first lines of a data file, for showing; fewer when the file is shorter.
QStringList ReadFirstLines(const QString &path, int count, bool *ok = nullptr);

} // namespace pricelistimport
