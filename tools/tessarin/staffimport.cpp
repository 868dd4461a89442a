/*
 * Imports employees from a worksheet into the personnel tables, replacing what is there or adding
 * to it. The sheet is read whole and judged before the database is changed, so a wrong file or
 * layout is refused with the register untouched. Clearing, new departments and jobs, and the
 * employees then share one transaction, which is committed only if at least one row was stored.
 * Rows that fail a check are skipped and noted in the report. The tables of columns at the top tie
 * each setting to its field, its INI key and its heading.
 */
#include "tools/tessarin/staffimport.h"

#include "core/data/TMainDM.h"
#include "core/data/rowjudge.h"
#include "core/org/orgbooks.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/termination.h"
#include "tools/sheetimport/columnkeys.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tessarin
{

namespace
{

// A longer personnel number is refused, not cut, since a cut one would be a different number; the
// other lengths here cut the text.
constexpr int TabNLen = 32;
// Limits the three name parts, the address and the name by which a department or job is looked up.
constexpr int NameLen = 64;
constexpr int PhoneLen = 10;
constexpr int PassLen = 50;

QString section()
{
    return QStringLiteral("Tessarin");
}

using ColumnKey = sheetimport::ColumnKey<Columns>;

// The keys serve for reading and for writing the INI section, so renaming one loses its kept
// value. A new column needs an entry here, one in ColumnHeadings and its place in
// TFMain::settings().
const ColumnKey ColumnKeys[] = {
    {"CETabN", &Columns::TabN},     {"CEFn", &Columns::Fn},         {"CESn", &Columns::Sn},
    {"CEMn", &Columns::Mn},         {"CEDep", &Columns::Dep},       {"CEJob", &Columns::Job},
    {"CEKodDep", &Columns::KodDep}, {"CEKodJob", &Columns::KodJob}, {"CEBrs", &Columns::Brs},
    {"CERt", &Columns::Rt},         {"CEDt", &Columns::Dt},         {"CENum", &Columns::Num},
    {"CEIss", &Columns::Iss},       {"CEIssD", &Columns::IssD},     {"CEAddr", &Columns::Addr},
};

// The heading each column expects in a header row, with its label.
struct ColumnHeading {
    // A pointer to a member, so one loop can go over the fields of any Columns object.
    int Columns::*column;
    const char16_t* label;
    sheetimport::Heading heading;
};

// The labels repeat those of the window's column edits, so a message names the field as the
// operator sees it there.
const ColumnHeading ColumnHeadings[] = {
    {&Columns::TabN, u"Табельный номер", sheetimport::Heading::TabN},
    {&Columns::Fn, u"Фамилия", sheetimport::Heading::Surname},
    {&Columns::Sn, u"Имя", sheetimport::Heading::Name},
    {&Columns::Mn, u"Отчество", sheetimport::Heading::Patronymic},
    {&Columns::Dep, u"Наименование подразделения", sheetimport::Heading::Department},
    {&Columns::Job, u"Наименование должности", sheetimport::Heading::Job},
    {&Columns::KodDep, u"Код подразделения", sheetimport::Heading::DepartmentCode},
    {&Columns::KodJob, u"Код должности", sheetimport::Heading::JobCode},
    {&Columns::Brs, u"Дата рождения", sheetimport::Heading::Birth},
    {&Columns::Rt, u"Телефон рабочий", sheetimport::Heading::WorkPhone},
    {&Columns::Dt, u"Телефон домашний", sheetimport::Heading::HomePhone},
    {&Columns::Num, u"Серия и номер паспорта", sheetimport::Heading::Passport},
    {&Columns::Iss, u"Кем выдан", sheetimport::Heading::IssuedBy},
    {&Columns::IssD, u"Дата выдачи", sheetimport::Heading::IssueDay},
    {&Columns::Addr, u"Адрес", sheetimport::Heading::Address},
};

// The columns set whose heading in the header row names another column:
// a heading that names none (or an empty one) is taken as it stands.
QStringList headerDifferences(const sheetimport::SheetRow& header, const Columns& c)
{
    QStringList out;
    for (const ColumnHeading& h : ColumnHeadings) {
        const int column = c.*h.column;
        if (column <= 0)
            continue;
        // Line breaks and runs of blanks inside a wrapped heading become single blanks before it
        // is recognised.
        const QString text = header.text(column).simplified();
        const sheetimport::Heading found = sheetimport::headingOf(text);
        // With Fn at 2 and a heading in column B recognised as Name, the line reads: Фамилия:
        // столбец 2, в заголовке "Имя". The cell's text is put in last, so a "%2" inside it is not
        // taken for a place marker.
        if (found != sheetimport::Heading::None && found != h.heading)
            out << QStringLiteral("%1: столбец %2, в заголовке \"%3\"")
                       .arg(QString::fromUtf16(h.label))
                       .arg(column)
                       .arg(text);
    }
    return out;
}

QList<int> setColumns(const Columns& c)
{
    // The numbers come in the order of ColumnHeadings, not of the sheet, and one given to two
    // fields appears twice.
    QList<int> out;
    for (const ColumnHeading& h : ColumnHeadings)
        if (c.*h.column > 0)
            out << c.*h.column;
    return out;
}

// The rows the import takes: a personnel number, a surname with a letter
// and names that are no numbers.
rowjudge::RowShape rowShape(const Columns& c)
{
    rowjudge::RowShape shape;
    shape.columns = setColumns(c);
    shape.surname = {c.Fn, QStringLiteral("Фамилия")};
    shape.names = {{c.Sn, QStringLiteral("Имя")}, {c.Mn, QStringLiteral("Отчество")}};
    const int tabN = c.TabN;
    // The column number is captured by value, so the shape does not depend on the life of the
    // Columns object. A cell of blanks alone counts as no number, as it does in run().
    shape.keyed = [tabN](const sheetimport::SheetRow& r) { return !r.text(tabN).trimmed().isEmpty(); };
    return shape;
}

// A text column: null when the column is absent, else the cell cut.
QString textOf(const sheetimport::SheetRow& r, int column, int length)
{
    // A work phone "8-495-1234567" with the limit of 10 is stored as "8-495-1234".
    return column > 0 ? r.text(column).left(length) : QString();
}

// Keys drawn from a generator by a statement prepared once in the run's
// transaction (a generator is not rolled back with it).
class KeyDrawer
{
public:
    KeyDrawer(db::Transaction& tr, const char* sqlText) : m_q(tr, QString::fromUtf8(sqlText)) {}
    int next()
    {
        // The value is taken before close(), which ends the cursor so that the same prepared
        // statement can run again for the next key. Keys drawn in a run that is rolled back stay
        // used up and leave gaps.
        m_q.exec();
        m_q.next();
        const int key = m_q.value(0).toInt();
        m_q.close();
        return key;
    }

private:
    db::Query m_q;
};

// Finds or creates the departments and jobs of the run by name.
class BookKeys
{
public:
    // The key drawer is held by reference and must outlive this object; the departments and the
    // jobs of a run share one.
    BookKeys(db::Transaction& tr, orgbooks::Book book, KeyDrawer& keys)
        : m_tr(tr), m_book(book), m_keys(keys),
          m_find(tr, QString::fromUtf8(book == orgbooks::Book::Department ? sql::QFindDep : sql::QFindJob))
    {
    }

    // The key of the trimmed cell's name; none for an empty name.
    std::optional<int> key(const QString& cell, const QString& cypher)
    {
        // The name is looked up by its first 64 characters, while the full name keeps more. Two
        // names that agree in those 64 share one entry, created with the full name of the row that
        // came first.
        const QString full = cell.trimmed();
        const QString name = full.left(NameLen);
        if (name.isEmpty())
            return std::nullopt;
        // Each name goes to the database once per run; later rows with it are answered from the
        // hash.
        if (auto it = m_found.constFind(name); it != m_found.constEnd())
            return *it;
        m_find.exec({name});
        std::optional<int> found;
        if (m_find.next())
            found = m_find.value(0).toInt();
        m_find.close();
        // The code is used only when the entry is created: one that already exists keeps its own,
        // whatever the sheet says.
        if (!found) {
            orgbooks::Row row;
            row.key = m_keys.next();
            row.name = name;
            const bool dep = m_book == orgbooks::Book::Department;
            row.fullName = full.left(dep ? orgbooks::len::DepFullName : orgbooks::len::JobFullName);
            row.cypher = cypher.left(orgbooks::len::Cypher);
            // A new department also needs a start date, which the sheet does not give.
            if (dep)
                row.dateStart = defaultDate();
            orgbooks::insertRow(m_tr, m_book, row);
            found = row.key;
        }
        // An entry created here exists only within the run's transaction, so the hash must not be
        // kept beyond it.
        m_found.insert(name, *found);
        return found;
    }

private:
    db::Transaction& m_tr;
    orgbooks::Book m_book;
    KeyDrawer& m_keys;
    db::Query m_find;
    QHash<QString, int> m_found;
};

bool anyRows(db::Database& database, const QStringList& tables)
{
    // A short transaction of its own, over before the operator is asked, so no transaction stays
    // open while the question waits. One row in one table is enough for the answer.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QString& t : tables)
        if (!db::selectAll(tr, QStringLiteral("select first 1 1 from ") + t).isEmpty())
            return true;
    return false;
}

QStringList presentTables(db::Database& database)
{
    // Keeps the order of clearedTables(), which the deletion relies on. A table this database
    // lacks is left out, since selecting or deleting from it would fail.
    QStringList present;
    for (const QString& t : clearedTables())
        if (database.relationExists(t))
            present << t;
    return present;
}

QString stripQuotes(QString name)
{
    // Each end is treated by itself, and one quote at most is removed there: "C:\staff.xls" in
    // quotes becomes C:\staff.xls, and a lone quote becomes empty, which run() takes as no file
    // given.
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

sheetimport::SheetData readFile(printing::Spreadsheet& excel, const QString& path, const Settings& s,
                                const sheetimport::Progress& progress)
{
    // The surname column ends the list: reading stops at the first row where that cell is empty,
    // while a cell holding blanks does not stop it. No step is passed, so the rows stay in the
    // result, which run() goes through several times.
    return sheetimport::readFile(excel, path, s.firstRow, s.columns.width(), s.columns.Fn,
                                 sheetimport::EndRule::Empty, {}, {}, progress);
}

// The characters a row's texts that go into the database cannot hold; the
// address may hold line breaks, as the employee editor's does.
QString unfitOf(const sheetimport::SheetRow& r, const Columns& c)
{
    // The two date columns are left out because they are stored as dates, not as text. The cells
    // are checked whole, so a character beyond the stored length also refuses the row.
    QString unfit;
    for (int col :
         {c.TabN, c.Fn, c.Sn, c.Mn, c.Dep, c.Job, c.KodDep, c.KodJob, c.Rt, c.Dt, c.Num, c.Iss, c.Addr})
        if (col > 0)
            for (const QChar ch : sheetimport::unfitCharacters(
                     r.text(col), col == c.Addr ? fieldtext::Lines::Multi : fieldtext::Lines::Single))
                if (!unfit.contains(ch))
                    unfit += ch;
    return unfit;
}

} // namespace

QStringList clearedTables()
{
    // run() deletes in this order. PERSONNEL goes before PROFESSION and DEPARTMENT because its
    // rows hold their keys.
    return {QStringLiteral("PHOTOS"),           QStringLiteral("PHOTOS_BIG"), QStringLiteral("HIST_PCARD"),
            QStringLiteral("PERSONNEL_PHOTOS"), QStringLiteral("PERSONNEL"),  QStringLiteral("PROFESSION"),
            QStringLiteral("DEPARTMENT")};
}

int Columns::width() const
{
    // The widest column set tells how far each row is read; 0 means that no column is set, which
    // run() refuses.
    return sheetimport::widest(*this, ColumnKeys);
}

Settings readSettings(const IniFile& ini)
{
    // The first row keeps the default of Settings, as it is not stored.
    Settings s;
    s.file = ini.readString(section(), QStringLiteral("FEExc"));
    sheetimport::readColumns(ini, section(), s.columns, ColumnKeys);
    return s;
}

void writeSettings(IniFile& ini, const Settings& s)
{
    QList<QPair<QString, QString>> values{{QStringLiteral("FEExc"), s.file}};
    values += sheetimport::columnValues(s.columns, ColumnKeys);
    ini.writeStrings(section(), values);
}

QDate defaultDate()
{
    // Stands in for a birth or issue date the sheet does not give, and is the start date of
    // departments the import creates.
    return QDate(2003, 1, 1);
}

QDate importDate(const QVariant& cell)
{
    const QDate d = sheetimport::cellDate(cell);
    // An empty cell or a text such as "нет" gives 01.01.2003, so a missing date does not stop the
    // row.
    return d.isValid() ? d : defaultDate();
}

QString fileNotFoundText(const QString& name)
{
    return QStringLiteral("Файл ") + name + QStringLiteral(" не найден!");
}

QString replaceQuestion()
{
    // The text quotes the caption of the window's second button and must change with it. "Нет"
    // only ends the run; the adding is a click of its own.
    return QStringLiteral("ВНИМАНИЕ! В БД уже есть данные.\n"
                          " Если хотите удалить их и внести новые, нажмите \"Да\".\n"
                          " Если хотите добавить данные к уже существующим, нажмите \"Нет\" и затем - "
                          "кнопку \"Добавить новые данные\".");
}

QString badColumnsText()
{
    return QStringLiteral("Ошибка в указанной нумерации столбцов!");
}

QString noOfficeText()
{
    return QStringLiteral("Не удается вызвать MS Excel!");
}

QString importingText()
{
    return QStringLiteral("Перенос строк в базу данных...");
}

QString doneText()
{
    return QStringLiteral("Перенос завершен!");
}

QString failedText(const QString& error)
{
    return QStringLiteral("Перенос не выполнен! Ошибка: \n") + error;
}

QString noEmployeesText(int firstRow)
{
    return QStringLiteral("В файле нет данных сотрудников: начиная со строки №%1 нет ни одной строки с "
                          "табельным номером и фамилией. Проверьте файл, нумерацию столбцов и строку, с "
                          "которой начинаются данные.\nПеренос не выполнен!")
        .arg(firstRow);
}

QString headerText(int headerRow, const QStringList& differences)
{
    // The row named is the one above the first data row, and each difference takes a line of its
    // own.
    return QStringLiteral("Заголовок файла в строке №%1 не совпадает с указанной нумерацией столбцов:\n")
               .arg(headerRow) +
           differences.join(QLatin1Char('\n')) +
           QStringLiteral("\nПроверьте файл, нумерацию столбцов и строку, с которой начинаются данные.\n"
                          "Перенос не выполнен!");
}

QString nothingStoredText()
{
    return QStringLiteral("Ни одна строка файла не перенесена! Перенос не выполнен.");
}

QString emptyTabNText(int row)
{
    return QStringLiteral("Сотрудник с пустым табельным номером в строке №%1").arg(row);
}

QString repeatedTabNText(const QString& tabN)
{
    return QStringLiteral("Сотрудник с табельным номером ") + tabN +
           QStringLiteral(" уже встречался в списке!");
}

QString longTabNText(int row)
{
    // The 32 in the text repeats TabNLen; change both together.
    return QStringLiteral("Табельный номер в строке №%1 длиннее 32 символов!").arg(row);
}

// The cheap checks come first, then the office, the reading, the judging and the question; only
// after these does the writing transaction begin. An Outcome returned early has imported false,
// and its report holds lines only if rows were gone through.
Outcome run(db::Database& database, const OfficeStart& office, const Settings& settings, Mode mode,
            IMessages& messages, const sheetimport::Progress& progress)
{
    Outcome out;
    const QString path = stripQuotes(settings.file);
    // No file given ends the run without a message.
    if (path.isEmpty())
        return out;
    if (!QFileInfo(path).isFile()) {
        messages.error(fileNotFoundText(path));
        return out;
    }
    const Columns& c = settings.columns;
    // The file and the columns are looked at before the register is
    // offered for clearing.
    try {
        sheetimport::requireWorkbookFile(path);
    } catch (const printing::SpreadsheetError& e) {
        messages.warning(failedText(e.text()));
        return out;
    }
    if (c.width() == 0) {
        messages.error(badColumnsText());
        return out;
    }
    // An empty function and a start that returns null are treated alike.
    printing::Spreadsheet* excel = office ? office() : nullptr;
    if (!excel) {
        messages.error(noOfficeText());
        return out;
    }

    // Called before each message from here on, so the bar is already back while the operator reads
    // it.
    auto reset = [&] { progress.finish(); };
    try {
        // The whole sheet is read before the register is offered for
        // clearing: a file the office cannot read asks nothing.
        const sheetimport::SheetData data = readFile(*excel, path, settings, progress);
        // A sheet of another layout is refused before anything is asked.
        if (settings.firstRow > 1) {
            // Only a first row above 1 has a header over it: with first row 2 the header is row 1.
            if (const QStringList d = headerDifferences(data.header, c); !d.isEmpty()) {
                reset();
                messages.warning(headerText(settings.firstRow - 1, d));
                return out;
            }
        }
        // Every row is judged before the register is offered for clearing.
        const rowjudge::RowShape shape = rowShape(c);
        // A refusal stops the whole import; the heading rows found are only remembered here and
        // skipped one by one in the loop below.
        const rowjudge::Judgement judged = rowjudge::judge(data.header, data.rows, settings.firstRow, shape);
        if (!judged.refusal.isEmpty()) {
            reset();
            messages.warning(judged.refusal);
            return out;
        }
        // True for a sheet without rows as well, so an empty file ends here and cannot clear the
        // register.
        if (std::none_of(data.rows.begin(), data.rows.end(), [&shape](const sheetimport::SheetRow& r) {
                return rowjudge::isDataRow(r, shape);
            })) {
            reset();
            QString text = noEmployeesText(settings.firstRow);
            // An empty surname cell high in the sheet may have ended the list early; the added
            // line tells the operator that rows below were left.
            if (const QString stopped = sheetimport::stoppedText(data); !stopped.isEmpty())
                text += QLatin1Char('\n') + stopped;
            messages.warning(text);
            return out;
        }
        // Stays empty when adding: no question is asked then and the delete loop has nothing to
        // do.
        QStringList tables;
        if (mode == Mode::Replace) {
            tables = presentTables(database);
            if (anyRows(database, tables) && !messages.question(replaceQuestion())) {
                reset();
                return out;
            }
        }
        progress.begin(data.rows.size());
        progress.item(importingText());

        db::Transaction tr(database);
        // The deletes belong to the same transaction as the inserts, so a rollback brings the old
        // register back.
        for (const QString& t : tables)
            db::Query(tr, QStringLiteral("delete from ") + t).exec();

        // Read after the deletes, so just the numbers still stored count as taken. Trailing blanks
        // are dropped to match the trimmed numbers of the sheet.
        QSet<QString> tabNs;
        {
            db::Query q(tr, QString::fromUtf8(sql::QFindAll));
            q.exec();
            while (q.next())
                tabNs.insert(sheetimport::storedText(q.value(0)));
        }
        // Departments and jobs draw from one generator, employees from another. The statements are
        // prepared once and run again for each row.
        KeyDrawer bookKeys(tr, sql::QGenDJ);
        KeyDrawer personKeys(tr, mdmsql::QSeqUser);
        BookKeys deps(tr, orgbooks::Book::Department, bookKeys);
        BookKeys jobs(tr, orgbooks::Book::Profession, bookKeys);
        db::Query ins(tr, QString::fromUtf8(mdmsql::QInsUser));

        for (const sheetimport::SheetRow& r : data.rows) {
            // A requested stop leaves the loop as an exception between two rows, before the
            // commit.
            stopIfRequested();
            // Runs at the end of each pass, so a row skipped by continue moves the bar too.
            auto step = qScopeGuard([&] {
                if (progress.step)
                    progress.step();
            });
            // Tested first, so that a repeated heading is reported as one and not as an employee
            // with a bad number.
            if (judged.heading.contains(r.row)) {
                out.report << rowjudge::headingRowText(r.row);
                continue;
            }
            if (r.hasError()) {
                out.report << sheetimport::errorCellText(r.row);
                continue;
            }
            // Numbers are compared as text: " 0012 " becomes "0012", which is not the same number
            // as "12".
            const QString tabN = r.text(c.TabN).trimmed();
            if (tabN.isEmpty()) {
                out.report << emptyTabNText(r.row);
                continue;
            }
            if (tabN.size() > TabNLen) {
                out.report << longTabNText(r.row);
                continue;
            }
            // Catches a number already in the database as well as one seen earlier in this file;
            // the first row with it wins.
            if (tabNs.contains(tabN)) {
                out.report << repeatedTabNText(tabN);
                continue;
            }
            if (const QString unfit = unfitOf(r, c); !unfit.isEmpty()) {
                out.report << sheetimport::unfitText(r.row, unfit);
                continue;
            }

            PersonRow p;
            // Drawn after the checks, so a skipped row uses up no key and creates no department or
            // job.
            p.USER_ID = personKeys.next();
            p.TABN = tabN;
            p.INDICATION = QStringLiteral("1");
            p.F_NAME = textOf(r, c.Fn, NameLen);
            p.S_NAME = textOf(r, c.Sn, NameLen);
            p.M_NAME = textOf(r, c.Mn, NameLen);
            p.CLI_KIND = 1;
            if (c.Dep > 0)
                p.DEPARTMENT_ID = deps.key(r.text(c.Dep), r.text(c.KodDep));
            if (c.Job > 0)
                p.PROFESSION_ID = jobs.key(r.text(c.Job), r.text(c.KodJob));
            p.DATE_BRS = importDate(r.value(c.Brs));
            p.W_PHONE = textOf(r, c.Rt, PhoneLen);
            p.H_ADDR = textOf(r, c.Addr, NameLen);
            p.H_PHONE = textOf(r, c.Dt, PhoneLen);
            p.LOST_KD = QStringLiteral("0");
            p.CARD_STS = 0;
            p.P_NUM = textOf(r, c.Num, PassLen);
            p.P_ISSUED = textOf(r, c.Iss, PassLen);
            p.P_ISSUEDAY = importDate(r.value(c.IssD));
            bindPerson(ins, p, false, true);
            ins.exec();
            // Added once the insert has succeeded, so later rows of the file are checked against
            // this one.
            tabNs.insert(tabN);
            ++out.rows;
        }
        // Every row skipped: the register stays as it was, the clearing too.
        if (out.rows == 0) {
            // The report is kept in the outcome, so the caller can still show why each row was
            // skipped.
            tr.rollback();
            reset();
            messages.warning(nothingStoredText());
            return out;
        }
        tr.commit();
        // Set only after the commit has succeeded; the window reads it to show the bar as
        // finished.
        out.imported = true;
        reset();
        QString done = doneText();
        if (const QString stopped = sheetimport::stoppedText(data); !stopped.isEmpty())
            done += QLatin1Char('\n') + stopped;
        messages.information(done);
    } catch (const db::Error& e) {
        // The rows counted and the report lines belong to work that was not kept, so the caller
        // gets an empty outcome. The transaction was a local of the try block and is already gone
        // here.
        out = Outcome{};
        reset();
        messages.warning(failedText(e.text()));
    } catch (const printing::SpreadsheetError& e) {
        out = Outcome{};
        reset();
        messages.warning(failedText(e.text()));
    } catch (const StopRequested&) {
        // Nothing was committed; the program is ending.
        out = Outcome{};
        reset();
        // Passed on to the caller without a message, unlike the other failures.
        throw;
    } catch (const std::exception& e) {
        out = Outcome{};
        reset();
        // Covers the remaining standard exceptions, whose what() is read as UTF-8.
        messages.warning(failedText(QString::fromStdString(e.what())));
    }
    return out;
}

} // namespace tessarin
