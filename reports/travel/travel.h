#pragma once
// One person's entries and exits over a period ("Информация о входах/выходах
// человека"): the checks of a run, the passages of the cards the employee
// held (reports/passages), their "Вход/Выход" texts, and the two exports: a
// new workbook (title, period, four columns from row 4) and a fixed-width
// text list.

#include "reports/passages/passages.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class IMessages;

namespace db
{
class Database;
}
namespace printing
{
class Spreadsheet;
class Workbook;
} // namespace printing

namespace travel
{

struct Request {
    int userId = 0;         // 0: no employee chosen
    QString fio;            // as the window shows it
    QDate from;             // DEn
    QDate to;               // DEk; invalid: empty
    bool permitted = false; // ChDozv: with events 9 and 10
};

// The errors that stop a run, each failing check's own (the employee, then
// the period); empty when it can run.
QStringList checks(const Request& request);

// The passages of a run; nullopt (after the information message) when the
// employee held no card in the period. Checks first, as errors.
std::optional<QList<passages::Passage>> run(db::Database& database, const Request& request,
                                            IMessages& messages);

// The "Вход/Выход" text of an event (VV); empty for another event.
QString VV(int event);

// The headings of the exports.
QString title(const QString& fio);
QString periodText(const QString& fromText, const QString& toText);

// The text list's lines; today in the locale's short date format at its end.
QStringList textLines(const QString& fio, const QString& fromText, const QString& toText,
                      const QList<passages::Passage>& moves, const QDate& today,
                      const QLocale& locale = QLocale());
// The text list's file: the program folder and a name without the characters
// a file name cannot hold.
QString textPath(const QString& exeDir, const QString& fio);

// Fills a new workbook of excel with the passages; returns it, left open and
// unsaved. A stop request closes it unfinished (officerun::addAndFill).
std::unique_ptr<printing::Workbook> toWorkbook(printing::Spreadsheet& excel, const QString& fio,
                                               const QString& fromText, const QString& toText,
                                               const QList<passages::Passage>& moves);

} // namespace travel
