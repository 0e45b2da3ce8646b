#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class IUserInteraction;
}

namespace core {

class PriceSettings;

// The three commercial rounding modes of prices and amounts, with the codes
// the programs pass around ("D", "E", "V").
enum class RoundMode { Down, Up, Nearest };

// "D", "E" or "V".
QString roundModeCode(RoundMode mode);
// The mode of a code (either case); none for anything but "D", "E" and "V".
std::optional<RoundMode> roundModeFromCode(const QString &code);

// The fixed currency table ("LIT" and "EUR") and the two conversions that
// every price and amount of a document goes through. The step counts units of
// the target currency's last decimal (1: to the cent in euro, to the lira in
// lire; 100: to whole euro, to hundreds of lire). Converting a currency to
// itself is how an amount is rounded.
class Currency {
public:
    // One pair of the table: value * multiplier / divisor, rounded to the
    // target's decimals.
    struct Pair {
        const char *from;
        const char *to;
        double multiplier;
        double divisor;
        int precision;
    };
    // The rate of a pair as a table row gives it.
    struct Rate {
        double multiplier = 1;
        double divisor = 1;
        int precision = 0;
    };
    // Reads the rate of a pair from the currency table in use; none when the
    // table has no such pair.
    using RateReader = std::function<std::optional<Rate>(const QString &from, const QString &to)>;

    static constexpr double LireToEuro = 1936.27;
    static const std::array<Pair, 4> &table();
    // The pair (exact, case-sensitive codes); none when the table has no such pair.
    static const Pair *findPair(const QString &from, const QString &to);

    // The conversions without messages: none when the pair is missing.
    // extraDecimals widens the target's decimals (unit prices with two more).
    static std::optional<double> convert(const QString &from, const QString &to, double value,
                                         RoundMode mode, double step, int extraDecimals = 0);

    // A missing pair is reported through ui ("Tasso di conversione non
    // trovato.") and gives 0. DueDecimali is read from the settings (off
    // without them).
    explicit Currency(platform::IUserInteraction *ui = nullptr, PriceSettings *settings = nullptr);

    // Converts an amount and rounds it to the target currency's decimals.
    double ConvertAmount(const QString &from, const QString &to, double value, RoundMode mode,
                         double step) const;
    // Converts a unit price: two decimals more than the target currency has
    // while the session shows two extra decimals.
    double ConvertPrice(const QString &from, const QString &to, double value, RoundMode mode,
                        double step) const;
    // The same with the mode as its code; a code that is no mode gives 0.
    double ConvertAmount(const QString &from, const QString &to, double value, const QString &mode,
                         double step) const;
    double ConvertPrice(const QString &from, const QString &to, double value, const QString &mode,
                        double step) const;

    // A conversion through this object's pairs without a message: none when
    // the pair is missing.
    std::optional<double> TryConvert(const QString &from, const QString &to, double value, RoundMode mode,
                                     double step, int extraDecimals = 0) const;

    // The conversions of this object read their pairs through the reader (the
    // working copy's Valute table); without one, from the fixed table.
    void setRateReader(RateReader reader) { m_reader = std::move(reader); }

    bool dueDecimali() const;
    platform::IUserInteraction *ui() const { return m_ui; }
    void setUi(platform::IUserInteraction *ui) { m_ui = ui; }

private:
    double report(const QString &from, const QString &to, double value, RoundMode mode,
                  double step, int extraDecimals) const;

    platform::IUserInteraction *m_ui;
    PriceSettings *m_settings;
    RateReader m_reader;
};

} // namespace core
