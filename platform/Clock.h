#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// The one source of today's date and the current time; tests set it.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public IClock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    explicit FixedClock(QDate day) : m_at(day.startOfDay()) {}
    QDateTime now() const override { return m_at; }
    void set(QDateTime at) { m_at = std::move(at); }

private:
    QDateTime m_at;
};

// The process-wide clock; programs keep the system clock, tests install a fixed one.
IClock &clock();
void setClock(IClock *clock); // nullptr restores the system clock

} // namespace platform
