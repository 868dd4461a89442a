#include "employees/group/groupload.h"

#include "core/cardchange/cardrows.h"
#include "core/data/TDMFirm.h"
#include "core/data/rowjudge.h"
#include "printing/spreadsheet.h"
#include "printing/valuetext.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/termination.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <future>
#include <optional>
#include <stdexcept>

namespace groupload
{

namespace
{

constexpr int FirstRow = 7;
constexpr int ChunkRows = 200;
constexpr int NameLen = 64;
constexpr int PassLen = 50;

QString section()
{
    return QString::fromUtf8(Section);
}

// The names as the statements' key: a stored name's trailing blanks do not
// count (the database compares so), the form's are trimmed already.
QString nameKey(const QString& f, const QString& s, const QString& m)
{
    return f + QChar(0x1f) + s + QChar(0x1f) + m;
}

std::optional<int> optionalInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// The people a file step looks up by name, read once (the names have no
// index). What a file's transaction changes in it can be taken back.
struct Person {
    int userId = 0;
    std::optional<int> orgId;
    QString key;
};

class PeopleIndex
{
public:
    // The people QFindUser or QDublUser reads.
    void read(db::Transaction& tr, const char* sqlText)
    {
        db::Query q(tr, QString::fromUtf8(sqlText));
        q.exec();
        while (q.next())
            add({q.value(0).toInt(), optionalInt(q.value(1)), q.value(2).toString()});
    }

    // Adds p and returns its place.
    qsizetype add(const Person& p)
    {
        m_people.append(p);
        m_byName[p.key].append(static_cast<int>(m_people.size() - 1));
        return m_people.size() - 1;
    }
    // The number of the person added at place at, once written.
    void setUserId(qsizetype at, int userId) { m_people[at].userId = userId; }

    // A person taken into an organisation.
    void transfer(Person& p, int org)
    {
        m_changed.append(p);
        p.orgId = org;
    }

    // What is in the index now stays; later changes can be taken back.
    void settle()
    {
        m_mark = m_people.size();
        m_changed.clear();
    }
    // Takes back the changes since settle().
    void revert()
    {
        while (m_people.size() > m_mark) {
            QList<int>& same = m_byName[m_people.last().key];
            same.removeLast();
            if (same.isEmpty())
                m_byName.remove(m_people.last().key);
            m_people.removeLast();
        }
        for (qsizetype i = m_changed.size() - 1; i >= 0; --i)
            for (int at : m_byName.value(m_changed[i].key))
                if (m_people[at].userId == m_changed[i].userId)
                    m_people[at] = m_changed[i];
        m_changed.clear();
    }

    // QFindUser: the first person of the organisation with these names.
    Person* inOrg(int org, const FormRow& r)
    {
        for (int i : m_byName.value(nameKey(r.F_NAME, r.S_NAME, r.M_NAME)))
            if (m_people[i].orgId == org)
                return &m_people[i];
        return nullptr;
    }
    // Everybody of the organisation with these names, in the order read.
    QList<Person> allInOrg(int org, const FormRow& r) const
    {
        QList<Person> out;
        for (int i : m_byName.value(nameKey(r.F_NAME, r.S_NAME, r.M_NAME)))
            if (m_people[i].orgId == org)
                out.append(m_people[i]);
        return out;
    }
    // QDublUser: the first person with these names.
    Person* anywhere(const FormRow& r)
    {
        const QList<int> found = m_byName.value(nameKey(r.F_NAME, r.S_NAME, r.M_NAME));
        return found.isEmpty() ? nullptr : &m_people[found.first()];
    }

private:
    QList<Person> m_people;
    QHash<QString, QList<int>> m_byName;
    qsizetype m_mark = 0;
    QList<Person> m_changed;
};

// The people of sqlText read in a transaction of their own, beside the
// office; a failed read leaves it to the first file's transaction, which
// reports it as that file's error.
void readEarly(db::Database& database, const char* sqlText, std::optional<PeopleIndex>& into)
{
    try {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        PeopleIndex all;
        all.read(tr, sqlText);
        tr.commit();
        all.settle();
        into = std::move(all);
    } catch (const std::exception&) {
        into.reset();
    }
}

// What a file-form holds, read before anything is written.
struct FileForm {
    QString org;
    QList<FormRow> rows;
    QList<int> headings;
    int foreignRow = 0;
    QString foreignWhy;
};

FileForm readForm(printing::Spreadsheet& excel, const QString& path)
{
    // The workbook stays open for the operator to see. It is only read: a
    // file still open from an earlier run (or by another office) is read
    // as saved, and no lock is left on it.
    std::unique_ptr<printing::Workbook> wb = excel.openToRead(path);
    std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    FileForm form;
    form.org = sheet->cellText(1, 3);
    FormRows rows = readRows(*sheet);
    form.rows = std::move(rows.people);
    form.headings = std::move(rows.headings);
    form.foreignRow = rows.foreignRow;
    form.foreignWhy = std::move(rows.foreignWhy);
    return form;
}

struct Org {
    int id = 0;
    QDateTime end;
};

std::optional<Org> findOrg(db::Transaction& tr, const QString& name)
{
    db::Query q(tr, QString::fromUtf8(sql::QFindOrg));
    q.exec({name});
    if (!q.next())
        return std::nullopt;
    return Org{q.value(0).toInt(), q.value(1).toDateTime()};
}

void rollbackQuietly(db::Transaction& tr)
{
    if (!tr.active())
        return;
    try {
        tr.rollback();
    } catch (const db::Error&) {
        // The file's own error is the one reported; the engine drops the
        // transaction with the attachment anyway.
    }
}

QString names(const FormRow& r)
{
    return r.F_NAME + QLatin1Char(' ') + r.S_NAME + QLatin1Char(' ') + r.M_NAME;
}

constexpr int InsertBatch = 16;

// The statements of a file's load, prepared once a file. New people wait
// and go in InsertBatch at a time; the engine numbers them in file order.
class LoadStatements
{
public:
    LoadStatements(db::Transaction& tr, PeopleIndex& people, int cliKind, int org)
        : upd(tr, QString::fromUtf8(sql::QUpdUser)), m_tr(tr), m_people(people), m_cliKind(cliKind),
          m_org(org)
    {
    }

    void insert(const FormRow& r)
    {
        m_rows.append(r);
        m_places.append(m_people.add({0, m_org, nameKey(r.F_NAME, r.S_NAME, r.M_NAME)}));
        if (m_rows.size() == InsertBatch)
            flush();
    }

    // Writes the people waiting; before a question, so that the operator is
    // never asked about a file that cannot load.
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        if (!m_ins)
            m_ins = std::make_unique<db::Query>(m_tr, insertText());
        QVariantList values{QStringLiteral("0"), m_cliKind, 0, 0, m_org};
        for (int i = 0; i < InsertBatch; ++i) {
            if (i < m_rows.size()) {
                const FormRow& r = m_rows[i];
                values << 1 << r.F_NAME << r.S_NAME << r.M_NAME << r.H_ADDR << r.P_NUM << r.P_ISSUED << r.JOB;
            } else {
                for (int k = 0; k < 8; ++k)
                    values << QVariant();
            }
        }
        m_ins->exec(values);
        for (qsizetype at : m_places) {
            if (!m_ins->next())
                throw std::runtime_error("a person was not inserted");
            m_people.setUserId(at, m_ins->value(0).toInt());
        }
        m_rows.clear();
        m_places.clear();
    }

    db::Query upd;

private:
    // The person insert repeated InsertBatch times in one execute block.
    static QString insertText()
    {
        QStringList params{QString::fromUtf8(sql::QInsUsersFixed)};
        QString rows;
        for (int i = 0; i < InsertBatch; ++i) {
            params << QString::fromUtf8(sql::QInsUsersParams).arg(i);
            rows += QString::fromUtf8(sql::QInsUsersRow).arg(i) + QLatin1Char(' ');
        }
        return QStringLiteral("execute block (") + params.join(QStringLiteral(", ")) +
               QStringLiteral(") returns (ID integer) as begin ") + rows + QStringLiteral("end");
    }

    db::Transaction& m_tr;
    PeopleIndex& m_people;
    int m_cliKind;
    int m_org;
    std::unique_ptr<db::Query> m_ins;
    QList<FormRow> m_rows;
    QList<qsizetype> m_places;
};

// One row of the load in the file's transaction.
void loadRow(db::Transaction& tr, LoadStatements& st, PeopleIndex& people, const Org& org,
             const QString& orgName, int cliKind, const FormRow& r, IMessages& messages)
{
    const QString q = QStringLiteral("\"");
    if (people.inOrg(org.id, r)) {
        st.flush();
        if (!messages.question(QStringLiteral("Сотрудник ") + names(r) +
                               QStringLiteral(" уже есть в организации ") + q + orgName + q +
                               QStringLiteral(". Добавить еще раз?")))
            return;
    } else if (Person* found = people.anywhere(r)) {
        // Only people of other organisations or of the staff get here: those
        // waiting belong to this one.
        st.flush();
        QString text;
        if (found->orgId) {
            const QString where =
                db::scalar(tr, QString::fromUtf8(orgsql::QFNOrg), {*found->orgId}).toString();
            text = QStringLiteral("Сотрудник ") + names(r) + QStringLiteral(" уже числится в организации ") +
                   q + where + q + QStringLiteral(". Перевести его в организацию ") + q + orgName + q +
                   QStringLiteral(" ?");
        } else {
            text = QStringLiteral("Сотрудник ") + names(r) +
                   QStringLiteral(" уже числится в штате предприятия. Перевести его в организацию ") + q +
                   orgName + q + QStringLiteral(" ?");
        }
        if (messages.question(text)) {
            st.upd.exec({QStringLiteral("0"), QVariant(), QVariant(), org.id, r.JOB, QVariant(), cliKind,
                         r.P_NUM, r.P_ISSUED, found->userId});
            people.transfer(*found, org.id);
        }
        return;
    }
    st.insert(r);
}

// The people read again in a file's transaction, by number.
struct PersonNow {
    std::optional<int> orgId;
    int cliN = 0;
    QString key;
};

constexpr int NowChunk = 10;

// The people of ids as they stand now (QUsersNow, NowChunk at a time; the
// unused places bound to null match nobody).
QHash<int, PersonNow> peopleNow(db::Transaction& tr, const QList<int>& ids)
{
    QHash<int, PersonNow> out;
    if (ids.isEmpty())
        return out;
    QStringList marks;
    for (int i = 0; i < NowChunk; ++i)
        marks << QStringLiteral("?");
    db::Query q(tr, QString::fromUtf8(sql::QUsersNow).arg(marks.join(QStringLiteral(", "))));
    for (qsizetype from = 0; from < ids.size(); from += NowChunk) {
        QVariantList params;
        params.reserve(NowChunk);
        for (qsizetype i = from; i < from + NowChunk; ++i)
            params.append(i < ids.size() ? QVariant(ids[i]) : QVariant());
        q.exec(params);
        while (q.next())
            out.insert(q.value(0).toInt(),
                       {optionalInt(q.value(1)), q.value(2).toInt(), q.value(3).toString()});
    }
    return out;
}

// Locks the card rows of cards (QLockCards, NowChunk at a time; the unused
// places bound to null lock nothing).
void lockCards(db::Transaction& tr, const QList<int>& cards)
{
    if (cards.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < NowChunk; ++i)
        marks << QStringLiteral("?");
    db::Query q(tr, QString::fromUtf8(sql::QLockCards).arg(marks.join(QStringLiteral(", "))));
    for (qsizetype from = 0; from < cards.size(); from += NowChunk) {
        QVariantList params;
        params.reserve(NowChunk);
        for (qsizetype i = from; i < from + NowChunk; ++i)
            params.append(i < cards.size() ? QVariant(cards[i]) : QVariant());
        q.exec(params);
        while (q.next()) {
        }
        q.close();
    }
}

// The card of the first of the matches still in the organisation under the
// same names (0: none, or no card).
int cardOf(const QHash<int, PersonNow>& now, const QList<Person>& matches, int org)
{
    for (const Person& p : matches) {
        const auto it = now.constFind(p.userId);
        if (it == now.cend())
            continue;
        if (it->orgId == org && it->key == p.key)
            return it->cliN;
    }
    return 0;
}

// A file's step in its transaction, given the file's organisation: it
// commits, or rolls back and says why, and returns true when the file was
// processed.
using FileStep =
    std::function<bool(db::Transaction& tr, const QString& name, const FileForm& form, const Org& org)>;

// One file in its own transaction: its organisation found, then its step; an
// error rolls the file back alone, runs `failed` and is told by what it is
// (a row another workstation holds, the database's refusal): the file
// itself was a form. A lost connection passes on.
bool runFile(db::Database& database, IMessages& messages, const QString& name, const FileForm& form,
             const FileStep& step, const std::function<void()>& failed)
{
    db::Transaction tr(database);
    try {
        tr.start();
        const std::optional<Org> org = findOrg(tr, form.org);
        if (!org) {
            tr.rollback();
            messages.error(unknownOrgText(form.org, name));
            return false;
        }
        return step(tr, name, form, *org);
    } catch (const StopRequested&) {
        rollbackQuietly(tr);
        throw;
    } catch (const db::Error& e) {
        rollbackQuietly(tr);
        if (failed)
            failed();
        // A lost connection ends the run: the caller reports it once.
        passConnectionLost(e);
        messages.error(e.isLockConflict() ? lockedText(name) : databaseErrorText(name, e.text()));
        return false;
    } catch (const std::exception& e) {
        rollbackQuietly(tr);
        if (failed)
            failed();
        messages.error(
            QStringLiteral("Файл %1 не обработан: %2").arg(name, QString::fromStdString(e.what())));
        return false;
    }
}

// The load's texts as the database must hold them, by the rule typed text
// follows: the first field of the file-form it cannot hold refuses the
// file, naming the row, the field and the characters; empty when all fit.
QString textRefusal(FileForm& form, const QString& fileName)
{
    const auto refused = [&](int row, const QString& why) {
        QString text = why;
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return QStringLiteral("Файл %1, строка %2: %3. Файл не обработан.").arg(fileName).arg(row).arg(text);
    };
    QString org = form.org;
    QString why = fieldtext::check({{QStringLiteral("Организация"), &org}});
    if (!why.isEmpty())
        return refused(1, why);
    for (qsizetype i = 0; i < form.rows.size(); ++i) {
        FormRow& r = form.rows[i];
        why = fieldtext::check({{QStringLiteral("Фамилия"), &r.F_NAME},
                                {QStringLiteral("Имя"), &r.S_NAME},
                                {QStringLiteral("Отчество"), &r.M_NAME},
                                {QStringLiteral("Должность"), &r.JOB},
                                {QStringLiteral("Серия / номер"), &r.P_NUM},
                                {QStringLiteral("Кем выдан"), &r.P_ISSUED},
                                {QStringLiteral("Домашний адрес"), &r.H_ADDR}});
        if (!why.isEmpty())
            return refused(r.row, why);
    }
    return {};
}

// The file's refusal before anything of it is written: a row that is no
// person's, then a text the database cannot hold; empty when it loads.
QString loadRefusal(FileForm& form, const QString& fileName)
{
    if (form.foreignRow > 0)
        return foreignRowText(fileName, form.foreignRow, form.foreignWhy);
    return textRefusal(form, fileName);
}

// The frame both commands share: the files of the folder, one step each;
// checkRows: the load's refusals before a file's step, its skipped heading
// rows told after it.
// The office reads a file while the database takes the one before: the
// step of a file runs on this thread (it may ask the operator) while a
// thread of its own has the office read the next. early, when given, reads
// the database on a thread of its own while the office reads the first
// file. Each side has its resource to itself, and both are done before the
// next file begins.
int eachFile(db::Database& database, printing::Spreadsheet* excel, const QString& folder,
             const QString& caption, IMessages& messages, const Progress& progress, const FileStep& step,
             bool checkRows, const std::function<void()>& failed = {},
             const std::function<void()>& early = {})
{
    const QStringList files = formFiles(folder);
    if (files.isEmpty()) {
        messages.error(noFilesText());
        return 0;
    }
    if (!excel) {
        messages.error(noOfficeText());
        return 0;
    }
    progress.setCaption(caption);
    progress.begin(static_cast<int>(files.size()));
    // A file the office could not read comes back empty.
    const auto read = [&](const QString& name) -> std::optional<FileForm> {
        try {
            return readForm(*excel, QDir(folder).filePath(name));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    int done = 0;
    std::future<std::optional<FileForm>> next;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& name = files[i];
        // A file is the unit of work: a stop request ends the run between two.
        stopIfRequested();
        std::optional<FileForm> form;
        if (next.valid()) {
            form = next.get();
        } else {
            std::future<void> beside;
            if (early)
                beside = std::async(std::launch::async, early);
            form = read(name);
            if (beside.valid())
                beside.get();
        }
        if (i + 1 < files.size())
            next = std::async(std::launch::async, read, files[i + 1]);
        QString refusal;
        if (!form || form->org.trimmed().isEmpty()) {
            // Unreadable, or not a file-form: C1 names no organisation.
            messages.error(wrongFileText(name));
        } else if (checkRows && !(refusal = loadRefusal(*form, name)).isEmpty()) {
            messages.error(refusal);
        } else if (runFile(database, messages, name, *form, step, failed)) {
            ++done;
            if (checkRows && !form->headings.isEmpty())
                messages.warning(headingRowsText(name, form->headings));
        }
        progress.next();
    }
    return done;
}

} // namespace

QString cellText(const QVariant& value)
{
    return fieldtext::oneLine(printing::valueText(value)).trimmed();
}

FormRow formRow(const QVariantList& cells)
{
    auto at = [&](int i) { return i < cells.size() ? cellText(cells[i]) : QString(); };
    FormRow r;
    r.F_NAME = at(0).left(NameLen);
    r.S_NAME = at(1).left(NameLen);
    r.M_NAME = at(2).left(NameLen);
    r.JOB = at(3).left(NameLen);
    r.P_NUM = (at(4) + QLatin1Char(' ') + at(5)).trimmed().left(PassLen);
    r.P_ISSUED = at(6).left(PassLen);
    r.H_ADDR = at(7).left(NameLen);
    return r;
}

namespace
{

// A person's row: a surname with a letter, names that are no numbers.
rowjudge::RowShape personShape()
{
    rowjudge::RowShape shape;
    for (int c = 3; c <= 10; ++c)
        shape.columns << c;
    shape.surname = {3, QStringLiteral("Фамилия")};
    shape.names = {{4, QStringLiteral("Имя")}, {5, QStringLiteral("Отчество")}};
    return shape;
}

} // namespace

FormRows readRows(printing::Sheet& sheet)
{
    static const rowjudge::RowShape shape = personShape();
    FormRows rows;
    for (int top = FirstRow; top <= printing::MaxRows; top += ChunkRows) {
        const int bottom = std::min(top + ChunkRows - 1, printing::MaxRows);
        const QString range = QStringLiteral("C%1:J%2").arg(top).arg(bottom);
        const QList<QVariantList> block = sheet.typedValues(range);
        // An error cell reads as empty: told apart here.
        QSet<int> errorRows;
        QSet<int> errorInC;
        for (const auto& [row, column] : sheet.errorCells(range)) {
            errorRows.insert(row);
            if (column == 3)
                errorInC.insert(row);
        }
        for (int i = 0; i < block.size(); ++i) {
            const QVariantList& cells = block[i];
            const int row = top + i;
            // A blank C ends the list.
            if (!errorInC.contains(row) && (cells.isEmpty() || cellText(cells.first()).isEmpty()))
                return rows;
            if (errorRows.contains(row))
                throw std::runtime_error("an error cell in the list");
            // The judge sees the cells in their sheet columns.
            rowjudge::SheetRow judged{row, QVariantList{QVariant(), QVariant()} + cells, {}};
            QString why;
            switch (rowjudge::judgeRow(judged, shape, &why)) {
            case rowjudge::RowKind::Heading:
                rows.headings.append(row);
                continue;
            case rowjudge::RowKind::Foreign:
                if (rows.foreignRow == 0) {
                    rows.foreignRow = row;
                    rows.foreignWhy = why;
                }
                continue;
            case rowjudge::RowKind::Data:
                break;
            }
            FormRow r = formRow(cells);
            r.row = row;
            rows.people.append(std::move(r));
        }
    }
    return rows;
}

QStringList formFiles(const QString& folder)
{
    QDir dir(folder);
    return dir.entryList({QStringLiteral("*.xls")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString noFilesText()
{
    return QStringLiteral("Нет файлов для обработки!");
}

QString wrongFileText(const QString& fileName)
{
    return QStringLiteral("Файл неверного формата (") + fileName + QStringLiteral(")!");
}

QString lockedText(const QString& fileName)
{
    return QStringLiteral("Файл %1 не обработан: данные изменяются на другой рабочей станции. "
                          "Повторите попытку позже.")
        .arg(fileName);
}

QString databaseErrorText(const QString& fileName, const QString& error)
{
    return QStringLiteral("Файл %1 не обработан из-за ошибки базы данных:\n%2").arg(fileName, error);
}

QString unknownOrgText(const QString& org, const QString& fileName)
{
    return QStringLiteral("Организация \"") + org +
           QStringLiteral("\" не найдена в справочнике сторонних организаций! Файл ") + fileName +
           QStringLiteral(" не может быть обработан!");
}

QString noOfficeText()
{
    return QStringLiteral("Не удается вызвать MS Excel! Файлы не обработаны.");
}

QString foreignRowText(const QString& fileName, int row, const QString& why)
{
    return QStringLiteral("Файл %1: строка №%2 не является строкой данных: %3. Файл не обработан.")
        .arg(fileName)
        .arg(row)
        .arg(why);
}

QString headingRowsText(const QString& fileName, const QList<int>& rows)
{
    QStringList lines;
    for (int row : rows)
        lines << QStringLiteral("Файл %1: ").arg(fileName) + rowjudge::headingRowText(row);
    return lines.join(QLatin1Char('\n'));
}

QString noDateText(const QString& org, const QString& fileName)
{
    return QStringLiteral("Дата продления не указана, а у организации \"") + org +
           QStringLiteral("\" нет даты окончания аренды! Файл ") + fileName +
           QStringLiteral(" не обработан.");
}

int load(db::Database& database, printing::Spreadsheet* excel, const QString& folder, int cliKind,
         IMessages& messages, const Progress& progress)
{
    // Everybody is read once a run, while the office reads the first file
    // (else in the first file's transaction), and kept up to date with what
    // the run writes; a file rolled back takes its changes out again.
    std::optional<PeopleIndex> everybody;
    return eachFile(
        database, excel, folder, QStringLiteral("Идет загрузка списка сотрудников ..."), messages, progress,
        [&](db::Transaction& tr, const QString&, const FileForm& form, const Org& org) {
            if (form.rows.isEmpty()) {
                tr.commit();
                return true;
            }
            if (!everybody) {
                PeopleIndex all;
                all.read(tr, sql::QDublUser);
                all.settle();
                everybody = std::move(all);
            }
            LoadStatements st(tr, *everybody, cliKind, org.id);
            // A stop request rolls the file back: a question asked after it
            // was not the operator's to answer.
            for (const FormRow& r : form.rows) {
                stopIfRequested();
                loadRow(tr, st, *everybody, org, form.org, cliKind, r, messages);
            }
            stopIfRequested();
            st.flush();
            tr.commit();
            everybody->settle();
            return true;
        },
        true,
        [&] {
            if (everybody)
                everybody->revert();
        },
        [&] { readEarly(database, sql::QDublUser, everybody); });
}

QDateTime expiryOf(const QDate& date, const QDateTime& orgEnd)
{
    QDate day = date;
    if (!day.isValid() && orgEnd.isValid())
        day = orgEnd.date();
    if (!day.isValid())
        return {};
    return QDateTime(day, QTime(0, 1), Qt::UTC);
}

int extend(db::Database& database, printing::Spreadsheet* excel, const QString& folder, const QDate& date,
           const NoticeSender& send, IMessages& messages, const Progress& progress)
{
    // The staff is read once a run, while the office reads the first file
    // (else in the first file's transaction); each match is read again in
    // its file's transaction, so a person moved, renamed or given another
    // card since counts as he stands now.
    std::optional<PeopleIndex> outside;
    return eachFile(
        database, excel, folder, QStringLiteral("Идет продление пропусков сотрудникам ..."), messages,
        progress,
        [&](db::Transaction& tr, const QString& name, const FileForm& form, const Org& org) {
            const QDateTime expiry = expiryOf(date, org.end);
            if (!expiry.isValid()) {
                tr.rollback();
                messages.error(noDateText(form.org, name));
                return false;
            }
            if (!outside) {
                PeopleIndex all;
                all.read(tr, sql::QFindUser);
                outside = std::move(all);
            }
            QList<QList<Person>> matches;
            QList<int> ids;
            QSet<int> asked;
            // A stop request rolls the file back, as the load's does.
            for (const FormRow& r : form.rows) {
                stopIfRequested();
                matches.append(outside->allInOrg(org.id, r));
                for (const Person& p : matches.last())
                    if (!asked.contains(p.userId)) {
                        asked.insert(p.userId);
                        ids.append(p.userId);
                    }
            }
            const QHash<int, PersonNow> now = peopleNow(tr, ids);
            QList<int> cards;
            QSet<int> seen;
            for (const QList<Person>& m : matches) {
                const int cliN = cardOf(now, m, org.id);
                if (cliN == 0 || seen.contains(cliN))
                    continue;
                cards.append(cliN);
                seen.insert(cliN);
            }
            // The cards are locked as a card change locks them, before any
            // write: a card another workstation is changing refuses the file
            // there.
            lockCards(tr, cards);
            cardrows::ValidityWriter validity(tr, 16);
            for (int cliN : cards) {
                stopIfRequested();
                validity.write(cliN, expiry);
            }
            validity.flush();
            stopIfRequested();
            // Holders, levels and doors stay: the file's expiries and their
            // command rows commit together, then the notices go.
            changesequence::commitAndNotify(tr, cards, send);
            return true;
        },
        false, {}, [&] { readEarly(database, sql::QFindUser, outside); });
}

Settings readSettings(const IniFile& ini, const QString& exeDir)
{
    Settings s;
    s.files = ini.readString(section(), QString::fromUtf8(KeyFiles), exeDir);
    s.type = ini.readInteger(section(), QString::fromUtf8(KeyType), 0);
    s.extension = ini.readString(section(), QString::fromUtf8(KeyExtension), QDir::currentPath());
    return s;
}

void writeLoadSettings(IniFile& ini, const QString& files, int type)
{
    ini.writeString(section(), QString::fromUtf8(KeyFiles), files);
    ini.writeInteger(section(), QString::fromUtf8(KeyType), type);
}

void writeExtensionSettings(IniFile& ini, const QString& folder)
{
    ini.writeString(section(), QString::fromUtf8(KeyExtension), folder);
}

} // namespace groupload
