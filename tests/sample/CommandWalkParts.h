// The command walk's parts beside the walk itself: the person who answers
// at random, the commands and their sources, and the run's figures. Included
// once, by the walk's test, inside its unnamed namespace.

#pragma once

// A person answering every question at random.
class RandomAnswers : public platform::IUserInteraction {
public:
    explicit RandomAnswers(QRandomGenerator &rng) : rng(rng) {}

    QStringList said; // what was shown and answered in the current step

    void showWarning(const QString &text) override { said << QStringLiteral("[!] ") + text; }
    void showMessage(const QString &text) override { said << QStringLiteral("[i] ") + text; }
    // The working year of the main program, as it stands.
    std::function<bool()> laterYearHasDocuments;
    // While the walk's set-up works, its answers come from here.
    std::function<std::optional<bool>(const QString &)> decide;
    std::deque<QString> inputs;

    bool askYesNo(const QString &text) override
    {
        if (decide)
            if (const std::optional<bool> a = decide(text))
                return note(text, *a);
        // The working year's stock is counted again only while no document
        // belongs to a year after it (a year set back, or the next one opened
        // by "Azzeramenti"): the count leaves those documents out, and the
        // stock is then short of them by design.
        if (text.contains(QStringLiteral("ricalcolare le esistenze dell'anno corrente")) && laterYearHasDocuments
            && laterYearHasDocuments())
            return note(text, false);
        return note(text, rng.bounded(2) == 0);
    }
    std::optional<bool> askYesNoCancel(const QString &text) override
    {
        if (decide)
            if (const std::optional<bool> a = decide(text))
                return note(text, *a);
        switch (rng.bounded(3)) {
        case 0:
            return note(text, true);
        case 1:
            return note(text, false);
        default:
            said << QStringLiteral("[?] %1 -> Annulla").arg(text);
            return std::nullopt;
        }
    }
    std::optional<bool> askYesNoOrLeave(const QString &text) override { return askYesNoCancel(text); }
    bool askRetry(const QString &text) override
    {
        // Tried again now and then, never without end.
        return note(text, ++retries < 3 && rng.bounded(2) == 0);
    }
    std::optional<QString> askInput(const QString &caption, const QString &prompt, const QString &defaultValue) override
    {
        if (!inputs.empty()) {
            // An empty answer queued takes what the program proposes.
            const QString a = inputs.front().isEmpty() ? defaultValue : inputs.front();
            inputs.pop_front();
            said << QStringLiteral("[?] %1 %2 -> %3").arg(caption, prompt, a);
            return a;
        }
        const int kind = int(rng.bounded(4));
        std::optional<QString> answer;
        if (kind == 0)
            answer = defaultValue;
        else if (kind == 1)
            answer = value();
        said << QStringLiteral("[?] %1 %2 -> %3").arg(caption, prompt, answer ? *answer : QStringLiteral("Annulla"));
        return answer;
    }

    // A value a person might type anywhere.
    QString value()
    {
        static const char *values[] = {"",           "0",          "1",         "3",       "12,50",     "-2",
                                       "100",        "abc",        "C0001",     "C0002",   "F0001",     "R36",
                                       "CON",        "RD",         "B01",       "B02B02",  "RAMEX",     "22",
                                       "LED18",      "PRESA16",    "31/12/2026", "12/01/2027", "2027",     "2026",
                                       " 4000-0001", "1200-0001",  "4000-0001", "1300-0001", "99999999", "1000",
                                       "4000-0099", "4100-0001"};
        return QString::fromUtf8(values[rng.bounded(int(std::size(values)))]);
    }

    // An account a person might type: of the chart, or one it lacks.
    QString account()
    {
        static const char *accounts[] = {"4000-0001", "4000-0002", "4000-0099", "4100-0001", "1200-0001", "", "abc", "4000"};
        return QString::fromUtf8(accounts[rng.bounded(int(std::size(accounts)))]);
    }

    void newStep() { said.clear(); retries = 0; }

private:
    bool note(const QString &text, bool answer)
    {
        said << QStringLiteral("[?] %1 -> %2").arg(text, answer ? QStringLiteral("Sì") : QStringLiteral("No"));
        return answer;
    }
    QRandomGenerator &rng;
    int retries = 0;
};

struct Command {
    QString name;
    std::function<void()> run;
    QString action; // the object name of the action fired, if one is
};

// Commands that leave the programs for the world outside (other programs the
// walk does not start itself, the network, mail, the tool bar's layout, the
// window about the program): a person can use them, but they are not this
// walk's. A command that closes a program is the walk's: the program is
// started again.
const QStringList LeftOut = {
    QStringLiteral("Aggiornamento"), QStringLiteral("AssistenzaRemota"), QStringLiteral("ServiziPersonalizzaToolbar"),
    QStringLiteral("Circa"), QStringLiteral("Circa1"),
    // Takes the documents back to a day's archive in place, leaving the
    // stock and the books as they are: the data's rules do not hold across
    // it, by its design.
    QStringLiteral("ServiziRestoreDocumenti"),
};

bool leftOut(const QString &name, const QString &text)
{
    const QString plain = QString(text).remove(QLatin1Char('&')).trimmed();
    return LeftOut.contains(name) || plain.contains(QLatin1String("Moduli esterni"))
           || plain == QStringLiteral("Gestione contabilità") || plain == QLatin1String("Cassolva")
           || plain.contains(QLatin1String("Email")) || plain.contains(QLatin1String("mail"))
           || plain.contains(QLatin1String("Invia"));
}

// A source of commands beside the windows: a program the walk works through
// commands of its own (the suite's smaller programs), asked at each step for
// what it offers.
struct CommandSource {
    QString program;
    std::function<QList<std::pair<QString, std::function<void()>>>()> commands;
    int weight = 1; // against 4 for each window
    // The program a command belongs to, by its name ("Cassolva/..."); none: `program`.
    std::function<QString(const QString &command)> programOf;
};

// How far a run went: the steps per program and per window, and the
// programs' actions met and fired.
struct WalkStatistics {
    QMap<QString, int> perProgram;
    QMap<QString, int> perWindow;
    QMap<QString, QString> actions; // object name -> program, every action met
    QSet<QString> fired;
    QSet<QString> enabled; // met enabled at least once
    int firedOnClosed = 0;
    int restarts = 0;
    int pdfsRead = 0;
    int keptUnbalanced = 0, changedByHand = 0; // registrations the person made theirs
    // Of the final folders: booked payments and RiBa batches, registrations,
    // and how many folders held a booked payment or batch.
    int bookedPayments = 0, bookedBatches = 0, registrations = 0;
    int foldersWithPayments = 0, foldersWithBatches = 0;

    void add(const WalkStatistics &o)
    {
        for (auto it = o.perProgram.cbegin(); it != o.perProgram.cend(); ++it)
            perProgram[it.key()] += it.value();
        for (auto it = o.perWindow.cbegin(); it != o.perWindow.cend(); ++it)
            perWindow[it.key()] += it.value();
        for (auto it = o.actions.cbegin(); it != o.actions.cend(); ++it)
            actions.insert(it.key(), it.value());
        fired.unite(o.fired);
        enabled.unite(o.enabled);
        firedOnClosed += o.firedOnClosed;
        restarts += o.restarts;
        pdfsRead += o.pdfsRead;
        keptUnbalanced += o.keptUnbalanced;
        changedByHand += o.changedByHand;
        bookedPayments += o.bookedPayments;
        bookedBatches += o.bookedBatches;
        registrations += o.registrations;
        foldersWithPayments += o.foldersWithPayments;
        foldersWithBatches += o.foldersWithBatches;
    }
    QString text() const
    {
        QStringList out;
        QStringList programs;
        for (auto it = perProgram.cbegin(); it != perProgram.cend(); ++it)
            programs << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        out << QStringLiteral("steps per program: ") + programs.join(QStringLiteral(", "));
        QStringList windows;
        for (auto it = perWindow.cbegin(); it != perWindow.cend(); ++it)
            windows << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        out << QStringLiteral("steps per window: ") + windows.join(QStringLiteral(", "));
        out << QStringLiteral("programs started again: %1; commands fired on a closed window: %2; PDFs read back: %3")
                   .arg(restarts)
                   .arg(firedOnClosed)
                   .arg(pdfsRead);
        out << QStringLiteral("registrations kept unbalanced: %1; registrations changed by hand: %2").arg(keptUnbalanced).arg(changedByHand);
        out << QStringLiteral("final folders: %1 registrations, %2 booked payments, %3 booked RiBa batches; "
                              "folders with a booked payment: %4, with a booked batch: %5")
                   .arg(registrations)
                   .arg(bookedPayments)
                   .arg(bookedBatches)
                   .arg(foldersWithPayments)
                   .arg(foldersWithBatches);
        QStringList never;
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            if (!fired.contains(it.key()))
                never << QStringLiteral("%1 (%2%3)").arg(it.key(), it.value(),
                                                       enabled.contains(it.key()) ? QString() : QStringLiteral(", never enabled"));
        out << QStringLiteral("commands never reached (%1 of %2): ").arg(never.size()).arg(actions.size())
                   + never.join(QStringLiteral(", "));
        return out.join(QStringLiteral("\n"));
    }
};
