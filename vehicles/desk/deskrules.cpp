/*
 * Decides what the vehicle desk shows, accepts and prints, as plain functions over values with no
 * state kept between calls. tabsFor turns an operator's letters into Tabs, from which active picks
 * the tab to open on. AutoFilter expresses one filter twice, as dataset text in text() and as a
 * row test in matches(), and the two have to stay in step. The rest cleans typed text, checks
 * dates, words the questions and lays out the cells of the paper pass.
 */
#include "vehicles/desk/deskrules.h"

#include "shared/timefield.h"

#include <QTime>

namespace desk
{

bool Tabs::shown(Tab tab) const
{
    switch (tab) {
    case Tab::Paper:
        return paper;
    case Tab::Card:
        return card;
    case Tab::GoodsIn:
        return goodsIn;
    case Tab::GoodsOut:
        return goodsOut;
    case Tab::Withdrawal:
        return withdrawal;
    }
    return false;
}

// Goods out and withdrawal need no test here: tabsFor sets goods out together with goods in, and
// withdrawal together with card or paper. A Tabs filled in by hand with just one of those two
// gives none.
std::optional<Tab> Tabs::active() const
{
    if (paper)
        return Tab::Paper;
    if (card)
        return Tab::Card;
    if (goodsIn)
        return Tab::GoodsIn;
    return std::nullopt;
}

// Letters add up and their order does not matter: "HG" shows paper, card and withdrawal, and
// active() then gives paper. The search is case-sensitive, so "g" shows nothing.
Tabs tabsFor(const QString& letters)
{
    Tabs t;
    if (letters.contains(QLatin1Char('O'))) {
        t.goodsIn = t.goodsOut = true;
        t.toGoods = true;
    }
    if (letters.contains(QLatin1Char('H')))
        t.card = t.withdrawal = true;
    if (letters.contains(QLatin1Char('G')))
        t.paper = t.withdrawal = true;
    return t;
}

// A model of 0 or below counts as no make, the same limit that text() and matches() use.
bool AutoFilter::empty() const
{
    return num.isEmpty() && own.isEmpty() && fam.isEmpty() && model <= 0;
}

// Doubling keeps a quote inside the value from ending the literal: O'K becomes 'O''K'.
QString quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Unset conditions are left out, so an empty filter gives an empty text. The star that asks for a
// prefix match stands after the closing quote: an owner of O'K alone gives (FIO_OWN='O''K'*). The
// make is compared whole and has no star.
QString AutoFilter::text() const
{
    QStringList parts;
    if (!num.isEmpty())
        parts << QStringLiteral("(NUM=") + quoted(num) + QStringLiteral("*)");
    if (model > 0)
        parts << QStringLiteral("(COD_MOD=") + QString::number(model) + QLatin1Char(')');
    if (!own.isEmpty())
        parts << QStringLiteral("(FIO_OWN=") + quoted(own) + QStringLiteral("*)");
    if (!fam.isEmpty())
        parts << QStringLiteral("(F_NAME=") + quoted(fam) + QStringLiteral("*)");
    return parts.join(QStringLiteral(" and "));
}

// An unset condition passes any row and the set ones must all hold. A num of "a1" accepts the
// plate "A123" but not "BA1"; the make must be equal.
bool matches(const AutoFilter& f, const AutoRowKey& row)
{
    const auto prefix = [](const QString& value, const QString& p) {
        return p.isEmpty() || value.startsWith(p, Qt::CaseInsensitive);
    };
    return prefix(row.num, f.num) && (f.model <= 0 || row.model == f.model) && prefix(row.own, f.own) &&
           prefix(row.fam, f.fam);
}

// Everything after the first character is lowered, also behind a blank or hyphen: " иВАНОВ " gives
// "Иванов".
QString nameCase(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return t;
    return t.left(1).toUpper() + t.mid(1).toLower();
}

bool plateKeyAccepted(QChar c)
{
    const char16_t u = c.unicode();
    // Backspace arrives as a character too; refusing it would leave the operator unable to delete
    // in the box.
    if (u == u'\b')
        return true;
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    // CP1251 0xC0-0xFF: А..я, without Ё and ё.
    return u >= 0x0410 && u <= 0x044F;
}

// Backspace passes plateKeyAccepted as a key but is no part of a plate, so it is dropped here: "А
// 12-б" gives "А12б".
QString plateFiltered(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c != QLatin1Char('\b') && plateKeyAccepted(c))
            out += c;
    return out;
}

QString digitsOnly(const QString& text)
{
    QString out;
    // The plain range '0' to '9' is used, so digits of other scripts are dropped as well: "12-а3"
    // gives "123".
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

std::optional<QDateTime> moment(const QDate& date, const QTime& time)
{
    const QDateTime at = timefield::at(date, time);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QString validityError(const QDateTime& now, const QDateTime& start, const QDateTime& end)
{
    // Expiry is tested first, so a pass that is both expired and reversed gets the expiry message.
    // Equal moments pass both tests: an end equal to now or to start is accepted. Without a valid
    // start the order of the two is not checked.
    if (now > end)
        return QStringLiteral("Попытка выдать пропуск с истекшим сроком действия!");
    if (start.isValid() && end < start)
        return QStringLiteral("Некорректно задан период действия пропуска!");
    return {};
}

QString optionalFieldsQuestion(const QStringList& emptyNames, bool cardTab)
{
    if (emptyNames.isEmpty())
        return {};
    QStringList q;
    for (const QString& n : emptyNames)
        q << QLatin1Char('"') + n + QLatin1Char('"');
    return (cardTab ? QStringLiteral("Вы не запонили следующие поля: ")
                    : QStringLiteral("Вы не заполнили следующие поля: ")) +
           q.join(QStringLiteral(", ")) + QStringLiteral("! Продолжить выдачу карты?");
}

QString noDestinationQuestion()
{
    return QStringLiteral("Вы не указали куда (в какое подразделение) направляется транспортное средство! "
                          "Продолжить выдачу карты?");
}

// A patronymic without a first name is left out: "Иванов", "", "Петрович" gives "Иванов".
// journalDriver differs in keeping all three parts.
QString cardDriver(const QString& f, const QString& i, const QString& o)
{
    QString s = f;
    if (!i.isEmpty()) {
        s += QLatin1Char(' ') + i;
        if (!o.isEmpty())
            s += QLatin1Char(' ') + o;
    }
    return s;
}

// The blanks are added even for empty parts, so a surname alone comes out with two trailing
// blanks.
QString journalDriver(const QString& f, const QString& i, const QString& o)
{
    return f + QLatin1Char(' ') + i + QLatin1Char(' ') + o;
}

QList<Cell> paperCells(const PaperPassView& v)
{
    const QString fmt = QStringLiteral("dd.MM.yyyy hh:mm");
    // Rows and columns are positions in the template's sheet and must move with its layout. They
    // also have to stay inside paperPrintArea, since that range is what gets printed. The driver
    // is cut to initials, as in "Иванов П. С.".
    QList<Cell> cells{
        {5, 2, QStringLiteral("пропуск № ") + v.number},
        {7, 3, v.start.toString(fmt)},
        {8, 3, v.end.toString(fmt)},
        {9, 3, v.f + QLatin1Char(' ') + v.i.left(1) + QStringLiteral(". ") + v.o.left(1) + QLatin1Char('.')},
        {10, 4, v.mark},
        {11, 4, v.plate},
        {12, 4, v.partner},
    };
    // A plant of 3 named "Завод" with the department "Цех 5" gives "Завод. Цех 5"; plant 0 gives
    // "Цех 5". With no destination the text stays empty, and the cell is still listed.
    QString dest;
    if (v.dest == PaperPassView::Dest::Department)
        dest = v.plant != 0 ? v.plantName + QStringLiteral(". ") + v.destName : v.destName;
    else if (v.dest == PaperPassView::Dest::Organisation)
        dest = v.destName;
    cells << Cell{13, 3, dest};
    return cells;
}

} // namespace desk
