#pragma once
// The rules of the vehicle pass desk that need no database: the tabs an
// operator's letters show, the vehicle list filter, the driver's name case,
// the validity of a pass, the question about optional boxes, the plate key
// rule and the cells of the paper pass.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace desk
{

// The five tabs, in the order of the page control.
enum class Tab { Paper, Card, GoodsIn, GoodsOut, Withdrawal };

// The tabs by right letters: "O" goods in and out (and the buttons that go
// to them), "H" card and withdrawal, "G" paper and withdrawal.
struct Tabs {
    bool paper = false;
    bool card = false;
    bool goodsIn = false;
    bool goodsOut = false;
    bool withdrawal = false;
    bool toGoods = false; // "Выдать БП и перейти в ТМЦ", "Перейти в ТМЦ"
    bool shown(Tab tab) const;
    // Paper, else card, else goods in; none when no tab is shown.
    std::optional<Tab> active() const;
};
Tabs tabsFor(const QString& letters);

// FiltrAuto: prefix matches ignoring case, joined by " and ".
struct AutoFilter {
    QString num;
    QString own;
    QString fam;
    int model = 0; // 0: any make

    bool empty() const;
    // The filter as the dataset's text ("(NUM='A1'*) and (COD_MOD=3)").
    QString text() const;
};
// A row of the vehicle grid as the filter reads it.
struct AutoRowKey {
    QString num;
    QString own;
    QString fam;
    int model = 0;
};
bool matches(const AutoFilter& filter, const AutoRowKey& row);
// Single quotes doubled, the text wrapped in single quotes.
QString quoted(const QString& text);

// A trimmed name with its first character upper case and the rest lower.
QString nameCase(const QString& name);

// The plate boxes: backspace, digits, Latin letters and the letters of code
// page 1251 0xC0-0xFF (Cyrillic without Ё, ё).
bool plateKeyAccepted(QChar c);
// Text pasted into a plate box: only accepted characters kept.
QString plateFiltered(const QString& text);
// The form number box: digits only.
QString digitsOnly(const QString& text);

// A moment from a date and the time box's time; none without either.
std::optional<QDateTime> moment(const QDate& date, const QTime& time);

// The validity check: empty when it holds, else the message.
QString validityError(const QDateTime& now, const QDateTime& start, const QDateTime& end);

// "Вы не заполнили следующие поля: "Владелец", ... ! Продолжить выдачу
// карты?" for the empty ones among names; empty when none is empty. The
// card tab's text keeps the system's own spelling ("запонили").
QString optionalFieldsQuestion(const QStringList& emptyNames, bool cardTab);

// "Вы не указали куда ...": asked when no destination is chosen.
QString noDestinationQuestion();

// The driver as the card row keeps it: the surname, then " " + first name
// when given, then " " + patronymic when the first name is given too.
QString cardDriver(const QString& f, const QString& i, const QString& o);
// The driver as the journal keeps it: the three joined by blanks.
QString journalDriver(const QString& f, const QString& i, const QString& o);

// A cell of the paper pass (row, column of the first sheet, from 1).
struct Cell {
    int row = 0;
    int column = 0;
    QString text;
    bool operator==(const Cell&) const = default;
};
// What the paper pass shows.
struct PaperPassView {
    QString number;
    QDateTime start, end;
    QString f, i, o; // the driver
    QString mark;
    QString plate;
    QString partner;
    // The destination: a department (with its enterprise, none for
    // enterprise 0), an outside organisation, or nothing.
    enum class Dest { None, Department, Organisation } dest = Dest::None;
    int plant = 0;
    QString plantName;
    QString destName;
};
QList<Cell> paperCells(const PaperPassView& view);
// The printed range of the paper pass.
inline QString paperPrintArea()
{
    return QStringLiteral("A1:E19");
}

} // namespace desk
