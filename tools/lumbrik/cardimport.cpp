#include "tools/lumbrik/cardimport.h"

#include "cards/runner.h"
#include "core/cardchange/cardchange.h"
#include "core/cardchange/carddesk.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardpush.h"
#include "core/cardchange/cardrows.h"
#include "core/data/rowjudge.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/refusal.h"
#include "shared/rowbatch.h"
#include "shared/termination.h"
#include "tools/sheetimport/columnkeys.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace lumbrik
{

namespace
{

QString section()
{
    return QStringLiteral("Lumbrik");
}

using ColumnKey = sheetimport::ColumnKey<Columns>;

const ColumnKey ColumnKeys[] = {
    {"CETabN", &Columns::TabN},   {"CEDec", &Columns::Dec},   {"CEHex", &Columns::Hex},
    {"CEFn", &Columns::Fn},       {"CESn", &Columns::Sn},     {"CEMn", &Columns::Mn},
    {"CEDep", &Columns::Dep},     {"CEJob", &Columns::Job},   {"CEBrs", &Columns::Brs},
    {"CERt", &Columns::Rt},       {"CEDt", &Columns::Dt},     {"CENum", &Columns::Num},
    {"CEIss", &Columns::Iss},     {"CEIssD", &Columns::IssD}, {"CEAddr", &Columns::Addr},
    {"CELevel", &Columns::Level},
};

// One CLITAB column a row writes: its value and whether the sheet maps it.
struct Field {
    cardrows::CardColumn column;
    bool mapped;
    QVariant value;
};

// The card values of a row, in QIns order but CODE and NUM_KD.
struct RowValues {
    QString tabN;
    QString surname;
    QList<Field> fields;
    QString newHolder; // as the question names the row's holder
    QString s, m, dep; // what the card holds by name after the row
};

QVariant textField(const sheetimport::SheetRow& r, int column, int length)
{
    return column > 0 ? QVariant(r.text(column).trimmed().left(length)) : QVariant();
}

QVariant dateField(const sheetimport::SheetRow& r, int column, bool birth)
{
    if (column <= 0)
        return defaultDate();
    if (birth)
        return birthDate(r.value(column));
    const QDate d = sheetimport::cellDate(r.value(column));
    return d.isValid() ? d : defaultDate();
}

RowValues rowValues(const sheetimport::SheetRow& r, const Columns& c)
{
    using namespace cardrows;
    RowValues v;
    v.tabN = c.TabN > 0 ? tabNOf(r.text(c.TabN)).left(len::Number) : QString();
    v.surname = c.Fn > 0 ? r.text(c.Fn).trimmed().left(len::Name) : QString();
    const bool staff = !v.tabN.isEmpty();
    const bool typed = c.TabN > 0;
    v.fields = {
        {CardColumn::Number, typed, typed && staff ? QVariant(v.tabN) : QVariant()},
        {CardColumn::Level, c.Level > 0, c.Level > 0 ? levelOf(r.text(c.Level)) : 1},
        {CardColumn::CliKind, typed, staff ? 1 : 3},
        {CardColumn::TypeName, typed, staff ? QStringLiteral("Сотрудник") : QStringLiteral("Посетитель")},
        {CardColumn::Depar, c.Dep > 0, textField(r, c.Dep, len::Name)},
        {CardColumn::Job, c.Job > 0, textField(r, c.Job, len::Name)},
        {CardColumn::FName, c.Fn > 0, c.Fn > 0 ? QVariant(v.surname) : QVariant()},
        {CardColumn::SName, c.Sn > 0, textField(r, c.Sn, len::Name)},
        {CardColumn::MName, c.Mn > 0, textField(r, c.Mn, len::Name)},
        {CardColumn::Birth, c.Brs > 0, dateField(r, c.Brs, true)},
        {CardColumn::SerNo, c.Num > 0, textField(r, c.Num, len::Passport)},
        {CardColumn::Issued, c.Iss > 0, textField(r, c.Iss, len::Passport)},
        {CardColumn::IssueDay, c.IssD > 0, dateField(r, c.IssD, false)},
        {CardColumn::WPhone, c.Rt > 0, textField(r, c.Rt, len::Phone)},
        {CardColumn::HPhone, c.Dt > 0, textField(r, c.Dt, len::Phone)},
        {CardColumn::HAddr, c.Addr > 0, textField(r, c.Addr, len::Name)},
    };
    v.newHolder = v.surname;
    if (c.Sn > 0)
        v.newHolder += QLatin1Char(' ') + r.text(c.Sn).trimmed();
    if (c.Mn > 0)
        v.newHolder += QLatin1Char(' ') + r.text(c.Mn).trimmed();
    if (c.Dep > 0)
        v.newHolder += QStringLiteral(" из подразделения \"") + r.text(c.Dep).trimmed() + QLatin1Char('"');
    v.s = textField(r, c.Sn, len::Name).toString();
    v.m = textField(r, c.Mn, len::Name).toString();
    v.dep = textField(r, c.Dep, len::Name).toString();
    return v;
}

// The address may hold line breaks, as the employee editor's does.
QString unfitOf(const RowValues& v)
{
    QString unfit;
    for (const Field& f : v.fields)
        if (f.value.typeId() == QMetaType::QString)
            for (const QChar ch : sheetimport::unfitCharacters(
                     f.value.toString(), f.column == cardrows::CardColumn::HAddr ? fieldtext::Lines::Multi
                                                                                 : fieldtext::Lines::Single))
                if (!unfit.contains(ch))
                    unfit += ch;
    return unfit;
}

// A card as the read pass knows it: stored, or inserted by a row before.
struct Known {
    int cliN = 0;        // 0: not stored yet
    int insertedBy = -1; // the plan entry that inserts it
    QString f, s, m, dep;
    bool held = false; // a PERSONNEL row holds it
};

struct Planned {
    int row = 0;
    RowCode code;
    RowValues values;
    bool insert = false;
    int cliN = 0;    // the card to overwrite
    int sameAs = -1; // or the card an earlier entry inserts
    bool newHolder = false;
};

// A row checked on its own, before its card is looked up: the entry it
// plans, or the report line that skips it, or the failure that ends the
// import there.
struct Checked {
    std::optional<Planned> planned;
    QString skipped;
    std::exception_ptr failure;
};

// The rows the import takes: a card code, and names that are no numbers.
rowjudge::RowShape rowShape(const Columns& c)
{
    rowjudge::RowShape shape;
    for (int column : {c.TabN, c.Dec, c.Hex, c.Fn, c.Sn, c.Mn, c.Dep, c.Job, c.Brs, c.Rt, c.Dt, c.Num, c.Iss,
                       c.IssD, c.Addr, c.Level})
        if (column > 0)
            shape.columns << column;
    shape.surname = {c.Fn, QStringLiteral("Фамилия")};
    shape.surnameRequired = false;
    shape.names = {{c.Sn, QStringLiteral("Имя")}, {c.Mn, QStringLiteral("Отчество")}};
    shape.keyed = [c](const sheetimport::SheetRow& r) {
        try {
            return rowCode(r.row, c.Dec > 0 ? r.text(c.Dec) : QString(),
                           c.Hex > 0 ? r.text(c.Hex) : QString())
                .valid;
        } catch (const NotANumber&) {
            return false;
        }
    };
    return shape;
}

Checked check(const sheetimport::SheetRow& r, const Columns& c, const rowjudge::RowShape& shape)
{
    Checked out;
    QString why;
    switch (rowjudge::judgeRow(r, shape, &why)) {
    case rowjudge::RowKind::Heading:
        out.skipped = rowjudge::headingRowText(r.row);
        return out;
    case rowjudge::RowKind::Foreign:
        out.failure = std::make_exception_ptr(Refusal(rowjudge::foreignRowText(r.row, why)));
        return out;
    case rowjudge::RowKind::Data:
        break;
    }
    if (r.hasError()) {
        out.skipped = sheetimport::errorCellText(r.row);
        return out;
    }
    try {
        const RowCode code =
            rowCode(r.row, c.Dec > 0 ? r.text(c.Dec) : QString(), c.Hex > 0 ? r.text(c.Hex) : QString());
        if (!code.valid) {
            out.skipped = badCodeText(code.shown, r.row);
            return out;
        }
        Planned p{r.row, code, rowValues(r, c)};
        if (const QString unfit = unfitOf(p.values); !unfit.isEmpty()) {
            out.skipped = sheetimport::unfitText(r.row, unfit);
            return out;
        }
        out.planned = std::move(p);
    } catch (const NotANumber&) {
        out.failure = std::current_exception();
    }
    return out;
}

// The blocks checked on the reading thread, kept in order until the step
// takes them.
class CheckedBlocks
{
public:
    explicit CheckedBlocks(const Columns& c) : m_c(c), m_shape(rowShape(c)) {}

    void check(const QList<sheetimport::SheetRow>& rows)
    {
        QList<Checked> checked;
        checked.reserve(rows.size());
        for (const sheetimport::SheetRow& r : rows)
            checked.append(lumbrik::check(r, m_c, m_shape));
        const std::lock_guard lock(m_lock);
        m_blocks.push_back(std::move(checked));
    }

    QList<Checked> take()
    {
        const std::lock_guard lock(m_lock);
        QList<Checked> first = std::move(m_blocks.front());
        m_blocks.pop_front();
        return first;
    }

private:
    const Columns& m_c;
    const rowjudge::RowShape m_shape;
    std::mutex m_lock;
    std::deque<QList<Checked>> m_blocks;
};

QString holderOf(const Known& k)
{
    QString h = k.f + QLatin1Char(' ') + k.s + QLatin1Char(' ') + k.m;
    if (!k.dep.isEmpty())
        h += QStringLiteral(" из подразделения \"") + k.dep + QLatin1Char('"');
    return h;
}

// What the read pass gives the writes.
struct Plan {
    QList<Planned> entries;
    QStringList report; // rows skipped, in sheet order
    int rows = 0;       // rows read
};

// The read pass: each checked row planned against the cards stored when it
// began, the questions asked, in sheet order. The first row that asks, and
// every row after it, wait for the end of the read: by then every row of
// the sheet is judged, so a row that refuses the sheet anywhere refuses it
// before the operator is asked anything.
class ReadPass
{
public:
    ReadPass(CardDesk& desk, const Columns& c, Plan& plan) : m_desk(desk), m_c(c), m_plan(plan)
    {
        db::Transaction tr(desk.database, db::Transaction::ReadOnly);
        QSet<int> held;
        if (desk.database.relationExists(QStringLiteral("PERSONNEL")))
            for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QHeld)))
                held.insert(r.value(0).toInt());
        // A code twice in the table: the first card found, as a look-up by
        // code finds it.
        for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(sql::QCards))) {
            const qint32 code = r.value(0).toInt();
            if (m_known.contains(code))
                continue;
            const int n = r.value(1).toInt();
            m_known.insert(code,
                           Known{n, -1, sheetimport::storedText(r.value(2)),
                                 sheetimport::storedText(r.value(3)), sheetimport::storedText(r.value(4)),
                                 sheetimport::storedText(r.value(5)), held.contains(n)});
        }
        tr.commit();
    }

    void take(Checked&& checked)
    {
        ++m_plan.rows;
        if (checked.failure)
            std::rethrow_exception(checked.failure);
        if (!m_held.empty() || asks(checked)) {
            m_held.push_back(std::move(checked));
            return;
        }
        plan(std::move(checked));
    }

    // The rows held back, once the whole sheet is read and judged.
    void finish()
    {
        for (Checked& checked : m_held)
            plan(std::move(checked));
        m_held.clear();
    }

private:
    // The row's card is stored or planned under another surname.
    bool asks(const Checked& checked) const
    {
        if (!checked.planned)
            return false;
        const auto it = m_known.constFind(checked.planned->code.code);
        return it != m_known.cend() && it->f != checked.planned->values.surname && !it->held;
    }

    void plan(Checked&& checked)
    {
        if (!checked.planned) {
            m_plan.report << checked.skipped;
            return;
        }
        Planned& p = *checked.planned;
        auto it = m_known.find(p.code.code);
        if (it == m_known.end()) {
            p.insert = true;
            m_known.insert(p.code.code, Known{0, static_cast<int>(m_plan.entries.size()), p.values.surname,
                                              p.values.s, p.values.m, p.values.dep});
            m_plan.entries.append(std::move(p));
            return;
        }
        Known& k = *it;
        p.cliN = k.cliN;
        p.sameAs = k.insertedBy;
        if (k.f != p.values.surname) {
            if (k.held) {
                m_plan.report << heldByEmployeeText(QString::number(p.code.typed), p.row);
                return;
            }
            if (!m_desk.messages.question(
                    duplicateQuestion(QString::number(p.code.typed), holderOf(k), p.values.newHolder)))
                return;
            p.newHolder = true;
        }
        // What the card holds by name once the row is written.
        k.f = p.values.surname;
        if (p.newHolder || m_c.Sn > 0)
            k.s = p.values.s;
        if (p.newHolder || m_c.Mn > 0)
            k.m = p.values.m;
        if (p.newHolder || m_c.Dep > 0)
            k.dep = p.values.dep;
        m_plan.entries.append(std::move(p));
    }

    CardDesk& m_desk;
    const Columns& m_c;
    Plan& m_plan;
    QHash<qint32, Known> m_known;
    std::deque<Checked> m_held;
};

// New cards go in this many a block.
constexpr int InsertRows = 8;

// The card writes of the run, prepared once.
class CardWriter
{
public:
    explicit CardWriter(db::Transaction& tr)
        : m_ins(tr, QString::fromUtf8(sql::QIns), insertTypes(), InsertRows,
                {.returns = {QStringLiteral("type of column CLITAB.N")}}),
          m_upd(tr)
    {
    }

    // A new card; its number comes from the next numbers().
    void insert(const Planned& p, const QDate& issued)
    {
        const QList<Field>& f = p.values.fields;
        // QIns order: NUMBER_ .. M_NAME, DATE_BRS, DATE_KD, SERNO, ISSUED, ISSUEDAY, CODE, NUM_KD, phones,
        // address.
        QVariantList v;
        for (int i = 0; i <= 9; ++i)
            v << f[i].value;
        v << issued << f[10].value << f[11].value << f[12].value << p.code.code << p.code.numKd << f[13].value
          << f[14].value << f[15].value;
        m_ins.add(v);
    }

    // The numbers of the cards inserted since the last call, in order.
    QList<int> numbers()
    {
        QList<int> n;
        for (const QVariantList& row : m_ins.flush())
            n << row.value(0).toInt();
        return n;
    }

    // Mapped columns only, or every column for a new holder.
    void update(const Planned& p, int cliN)
    {
        QList<cardrows::ColumnValue> v;
        for (const Field& f : p.values.fields)
            if (p.newHolder || f.mapped)
                v.append({f.column, f.value});
        m_upd.write(cliN, v);
    }

private:
    static QStringList insertTypes()
    {
        QStringList types;
        for (const char* column : {"NUMBER_", "LEVEL_KD", "CLI_KIND", "OFF_KD", "DEPAR", "JOB", "F_NAME",
                                   "S_NAME", "M_NAME", "DATE_BRS", "DATE_KD", "SERNO", "ISSUED", "ISSUEDAY",
                                   "CODE", "NUM_KD", "W_PHON", "H_PHONE", "H_ADDR"})
            types << QStringLiteral("type of column CLITAB.") + QLatin1String(column);
        return types;
    }

    db::RowBatch m_ins;
    cardrows::ColumnWriter m_upd;
};

// The writes of the planned entries, in one card change. New cards and the
// rows that follow them are written while the sheet is still read: they lock
// nothing another workstation may hold. Stored cards wait for the end of the
// read pass, so that no lock is held while the operator answers a question.
class Writes
{
public:
    Writes(CardChange& change, Plan& plan, bool rowForm, const cardpush::DoorSet& doors,
           const QDateTime& expires)
        : m_change(change), m_plan(plan), m_writer(change.transaction()),
          m_validity(change.transaction(), 16), m_doorWriter(change.transaction(), rowForm, 16),
          m_doors(doors), m_expires(expires)
    {
    }

    // Writes the entries planned since the last call that touch no stored
    // card, and the command rows of their cards; the others wait for
    // finish().
    void early()
    {
        QList<qsizetype> now;
        for (; m_seen < m_plan.entries.size(); ++m_seen)
            (stored(m_plan.entries[m_seen]) ? m_waiting : now) << m_seen;
        write(now, {});
        m_change.writeCommands();
    }

    // The entries left, in sheet order, each stored card locked before it
    // is overwritten; then the batches flushed. The plan's report gets the
    // rows an employee's card skipped.
    void finish(const Progress& progress)
    {
        QList<qsizetype> rest = m_waiting;
        for (; m_seen < m_plan.entries.size(); ++m_seen)
            rest << m_seen;
        progress.begin(m_plan.entries.size());
        progress.at(m_plan.entries.size() - rest.size());
        write(rest, progress.step);
        m_validity.flush();
        m_doorWriter.flush();
    }

private:
    static bool stored(const Planned& p) { return !p.insert && p.sameAs < 0; }

    void write(const QList<qsizetype>& entries, const std::function<void()>& step)
    {
        m_inserted.resize(m_plan.entries.size());
        for (qsizetype from = 0; from < entries.size();) {
            // The entries up to the block's last new card; the new cards are
            // numbered first.
            qsizetype to = from;
            for (int added = 0; to < entries.size() && added < InsertRows; ++to)
                if (const Planned& p = m_plan.entries[entries[to]]; p.insert) {
                    m_writer.insert(p, defaultDate());
                    ++added;
                }
            const QList<int> numbers = m_writer.numbers();
            qsizetype next = 0;
            for (qsizetype i = from; i < to; ++i) {
                const Planned& p = m_plan.entries[entries[i]];
                if (p.insert)
                    m_inserted[entries[i]] = numbers.at(next++);
                writeEntry(p, p.insert        ? m_inserted[entries[i]]
                              : p.sameAs >= 0 ? m_inserted[p.sameAs]
                                              : p.cliN);
                stepOrStop(step);
            }
            from = to;
        }
    }

    void writeEntry(const Planned& p, int n)
    {
        if (stored(p)) {
            const CardSnapshot now = m_change.lock(n);
            if (now.holderId != 0 && p.newHolder) {
                m_plan.report << heldByEmployeeText(QString::number(p.code.typed), p.row);
                return;
            }
        }
        if (!p.insert)
            m_writer.update(p, n);
        m_validity.write(n, m_expires);
        m_doorWriter.write(n, m_doors);
        m_change.touchSameHolder(n);
    }

    CardChange& m_change;
    Plan& m_plan;
    CardWriter m_writer;
    cardrows::ValidityWriter m_validity;
    cardpush::DoorWriter m_doorWriter;
    const cardpush::DoorSet m_doors;
    const QDateTime m_expires;
    qsizetype m_seen = 0;       // entries written or waiting
    QList<qsizetype> m_waiting; // entries of stored cards early() left
    QList<int> m_inserted;      // the card number of each inserting entry
};

// G_CLITAB_N past the stored cards; it only rises (the ACS may be numbering
// a card meanwhile).
void setCardGenerator(db::Database& database)
{
    const qint64 top = db::scalar(database, QString::fromUtf8(sql::QSelMax)).toLongLong();
    database.raiseGenerator(QStringLiteral("G_CLITAB_N"), top);
}

QString errorOf(const QString& text)
{
    return failedText(text);
}

} // namespace

int Columns::width() const
{
    return sheetimport::widest(*this, ColumnKeys);
}

Settings readSettings(const IniFile& ini)
{
    Settings s;
    sheetimport::readColumns(ini, section(), s.columns, ColumnKeys);
    s.firstRow = ini.readInteger(section(), QStringLiteral("CEStr"), s.firstRow);
    return s;
}

void writeSettings(IniFile& ini, const Settings& s)
{
    QList<QPair<QString, QString>> values = sheetimport::columnValues(s.columns, ColumnKeys);
    values.append({QStringLiteral("CEStr"), QString::number(s.firstRow)});
    ini.writeStrings(section(), values);
}

namespace
{
QString notANumberText(int row, const QString& text)
{
    return QStringLiteral("Десятичный код карты \"") + text + QStringLiteral("\" в строке ") +
           QString::number(row) + QStringLiteral(" не является числом!");
}
} // namespace

NotANumber::NotANumber(int row, const QString& text)
    : std::runtime_error(notANumberText(row, text).toStdString()), m_text(notANumberText(row, text))
{
}

RowCode rowCode(int row, const QString& decimal, const QString& hex)
{
    RowCode c;
    const QString dec = decimal.trimmed();
    if (!dec.isEmpty()) {
        bool ok = false;
        const qint64 value = dec.toLongLong(&ok);
        if (!ok)
            throw NotANumber(row, decimal);
        if (value != 0) {
            c.typed = value;
            c.shown = dec;
            if (value < -2147483648LL || value > 4294967295LL)
                return c;
            c.code = static_cast<qint32>(static_cast<quint32>(value));
            c.numKd = cardcode::toHex(c.code);
            c.valid = true;
            return c;
        }
    }
    c.shown = hex;
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hexDigits.match(hex).hasMatch())
        return c;
    const quint32 value = hex.toUInt(nullptr, 16);
    if (value == 0)
        return c;
    c.typed = value;
    c.code = static_cast<qint32>(value);
    c.numKd = cardcode::toHex(c.code);
    c.valid = true;
    return c;
}

QDate defaultDate()
{
    return QDate(2000, 1, 1);
}

QDate birthDate(const QVariant& cell)
{
    if (const QDate d = sheetimport::cellDate(cell); d.isValid())
        return d;
    const QString t = sheetimport::cellText(cell);
    if (t.isEmpty())
        return defaultDate();
    bool y = false, m = false, d = false;
    const QDate date(t.mid(0, 4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
    return y && m && d && date.isValid() ? date : defaultDate();
}

QString tabNOf(const QString& cell)
{
    const QString t = cell.trimmed();
    return t == QLatin1String("0") || t == QLatin1String("-") || t == QLatin1String("_") ? QString() : t;
}

int levelOf(const QString& cell)
{
    bool ok = false;
    const short level = cell.trimmed().toShort(&ok);
    return ok ? level : 1;
}

bool newDoorMask(db::Database& database)
{
    {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        const QVariant ver = db::scalar(tr, QString::fromUtf8(sql::QVerTavren));
        if (ver.toString().left(4) == QLatin1String("1.18"))
            return true;
    }
    return database.fieldExists(QStringLiteral("USRDOORACCESS"), QStringLiteral("CLI_N"));
}

QByteArray sMask(const QList<Door>& doors, const QList<bool>& ticks)
{
    return doormask::blobFromTicks(doors, ticks);
}

QString noCodeColumnText()
{
    return QStringLiteral("Укажите номер столбца для одного из кодов карт!");
}

QString fileNotFoundText(const QString& name)
{
    return QStringLiteral("Файл ") + name + QStringLiteral(" не найден!");
}

QString noOfficeText()
{
    return QStringLiteral("Не удается вызвать MS Excel!");
}

QString badCodeText(const QString& shown, int row)
{
    return QStringLiteral("Некорректный код карты \"") + shown + QStringLiteral("\" в строке ") +
           QString::number(row) + QLatin1Char('!');
}

QString duplicateQuestion(const QString& code, const QString& holder, const QString& newHolder)
{
    return QStringLiteral("Дублирование кодов карт: карта с кодом ") + code +
           QStringLiteral(" уже выдана пользователю ") + holder +
           QStringLiteral("!\nПеревыдать ее пользователю ") + newHolder;
}

QString heldByEmployeeText(const QString& code, int row)
{
    return QStringLiteral("Карта с кодом ") + code +
           QStringLiteral(" выдана сотруднику бюро пропусков! Строка ") + QString::number(row) +
           QStringLiteral(" пропущена.");
}

QString doneText(int rows)
{
    return QStringLiteral("Перенос завершен. Число обработанных строк: ") + QString::number(rows);
}

QString noRowsText(int firstRow)
{
    return QStringLiteral("В файле нет данных для переноса: строка №%1, с которой начинаются данные, пуста "
                          "(столбец A).\nПеренос не выполнен!")
        .arg(firstRow);
}

QString failedText(const QString& error)
{
    return error + QStringLiteral("\nПеренос не выполнен!");
}

QString clearQuestion()
{
    return QStringLiteral("Очистить CLITAB?");
}

QString clearRefusedText()
{
    return QStringLiteral("Карты выданы сотрудникам бюро пропусков! Очистка CLITAB не выполнена.");
}

QString clearDoneText()
{
    return QStringLiteral("Выполнено.");
}

Outcome import(CardDesk& desk, const QList<Door>& doors, const QList<bool>& ticks, const OfficeStart& office,
               const Settings& settings, const sheetimport::Progress& progress)
{
    Outcome out;
    const Columns& c = settings.columns;
    if (c.Dec == 0 && c.Hex == 0) {
        desk.messages.error(noCodeColumnText());
        return out;
    }
    if (!QFileInfo(settings.file).isFile()) {
        desk.messages.error(fileNotFoundText(settings.file));
        return out;
    }
    printing::Spreadsheet* excel = office ? office() : nullptr;
    if (!excel) {
        desk.messages.error(noOfficeText());
        return out;
    }
    const bool rowForm = desk.session.HasUsrDoorAccess;
    Plan plan;
    QString stopped;
    bool empty = false;
    const cards::Outcome result = cards::run(desk, errorOf, [&] {
        CardChange change(desk.database, desk.send);
        // The generator is set once the first rows are taken, before a card
        // is written: an empty sheet changes nothing.
        bool generatorSet = false;
        const auto setGenerator = [&] {
            if (generatorSet || plan.rows == 0)
                return;
            setCardGenerator(desk.database);
            generatorSet = true;
        };
        Writes writes(change, plan, rowForm, cardpush::DoorSet::fromTicks(doors, ticks),
                      QDateTime(desk.clock.now().date().addDays(365), QTime(0, 0), Qt::UTC));
        {
            ReadPass pass(desk, c, plan);
            // The reading thread checks each block as it reads it. While
            // the office reads the next block, the database writes the new
            // cards the blocks before planned, and this block is looked up.
            CheckedBlocks checked(c);
            const sheetimport::SheetData data = sheetimport::readFile(
                *excel, settings.file, settings.firstRow, std::max(c.width(), 1), 1,
                sheetimport::EndRule::Blank,
                [&](QList<sheetimport::SheetRow>&&) {
                    QList<Checked> rows = checked.take();
                    // A row that ends the import ends it before a row of its
                    // block asks a question or a card is written.
                    for (const Checked& row : rows)
                        if (row.failure)
                            std::rethrow_exception(row.failure);
                    setGenerator();
                    writes.early();
                    for (Checked& row : rows)
                        pass.take(std::move(row));
                },
                [&](const QList<sheetimport::SheetRow>& rows) { checked.check(rows); }, {},
                [&](const sheetimport::SheetRow& header) {
                    // A card row above the first: the first row was set too low.
                    if (settings.firstRow > 1 && rowjudge::isRowAboveData(header, rowShape(c)))
                        throw Refusal(rowjudge::firstRowTooLowText(header.row, settings.firstRow));
                });
            pass.finish();
            stopped = sheetimport::stoppedText(data);
        }
        if (plan.rows == 0) {
            empty = true;
            return false;
        }
        setGenerator();
        writes.finish(progress);
        change.commit();
        out.cards = static_cast<int>(change.touched().size());
        return true;
    });
    progress.finish();
    if (empty) {
        QString text = noRowsText(settings.firstRow);
        if (!stopped.isEmpty())
            text += QLatin1Char('\n') + stopped;
        desk.messages.warning(text);
        return Outcome{};
    }
    if (result != cards::Outcome::Done)
        return Outcome{};
    out.imported = true;
    out.report = plan.report;
    QString done = doneText(plan.rows);
    if (!stopped.isEmpty())
        done += QLatin1Char('\n') + stopped;
    desk.messages.information(done);
    return out;
}

bool clear(CardDesk& desk)
{
    if (!desk.messages.question(clearQuestion()))
        return false;
    const cards::Outcome result = cards::run(desk, errorOf, [&] {
        db::Database& database = desk.database;
        const bool persons = database.relationExists(QStringLiteral("PERSONNEL"));
        QStringList tables{QStringLiteral("PHOTOS"), QStringLiteral("PHOTOS_BIG"),
                           QStringLiteral("CLI_EXPIRE"), QStringLiteral("CLIDOORACCESS")};
        if (database.relationExists(QStringLiteral("USRDOORACCESS")))
            tables << QStringLiteral("USRDOORACCESS");
        tables << QStringLiteral("CLITAB");
        CardChange change(database, desk.send);
        db::Transaction& tr = change.transaction();
        if (persons && !db::scalar(tr, QString::fromUtf8(sql::QAnyHeld)).isNull()) {
            desk.messages.warning(clearRefusedText());
            return false;
        }
        for (const QVariantList& row : db::selectAll(tr, QString::fromUtf8(sql::QAllCards)))
            change.touchSameHolder(row.value(0).toInt());
        for (const QString& t : tables)
            db::Query(tr, QStringLiteral("delete from ") + t).exec();
        db::Query(tr, QString::fromUtf8(sql::QFirst)).exec();
        change.commit();
        // Card 1 stands; the generator is not lowered under the cards gone
        // (a card the ACS numbered and has not committed keeps its number).
        database.raiseGenerator(QStringLiteral("G_CLITAB_N"), 1);
        return true;
    });
    return result == cards::Outcome::Done;
}

} // namespace lumbrik
