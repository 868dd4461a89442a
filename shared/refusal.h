#pragma once
// An operation refused before it changed anything, with the Russian text the
// operator is shown (a rule of the data, not a failure of the database).

#include <QString>

#include <stdexcept>

class Refusal : public std::runtime_error
{
public:
    explicit Refusal(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
