/*
 * Brings the structure of an existing database up to what the program needs, looking at the
 * catalogue before changing anything. TUpdateDB::UpdateDB runs the bundled upgrade script only
 * when marker columns are missing, then adds single tables, columns and a view, taking most of
 * their definitions from the create script. The helpers that tolerate a refused statement still
 * throw on a lost connection. ListF is shared scratch space: fillListF loads one table's columns
 * and HasField searches them, so a table has to be loaded before it is asked about.
 */
#include "core/mainwindow/updatedb.h"

#include "schema/schema.h"
#include "shared/atscript.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QRegularExpression>

#include <stdexcept>

// Stays outside any namespace because Q_INIT_RESOURCE cannot be used inside one. The call makes
// sure the resources are registered even when they are linked in from a static library.
static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace
{

const QString kDoneWithErrors = QStringLiteral("Обновление до версии 2.2.x.x выполнено с ошибками!");
const QString kDone = QStringLiteral("Обновление до версии 2.2.x.x выполнено.");

// Collapses blanks and line breaks and raises the case, so a statement wrapped over several lines
// still matches a one-line head. It alters quoted text as well, so the result is for comparing
// only, not for executing.
QString normalized(const QString& s)
{
    return s.simplified().toUpper();
}

struct TextColumn {
    QString source;    // the column's domain
    int type = 0;      // RDB$FIELD_TYPE: 14 char, 37 varchar
    int length = -1;   // RDB$FIELD_LENGTH, -1 when unknown
    QString charset;   // character set name
    QString collation; // collation name
    int position = 0;  // RDB$FIELD_POSITION
};

// The column's domain and text attributes; an empty source when the column
// is not there.
TextColumn textColumn(db::Database& database, const QString& table, const QString& column)
{
    TextColumn c;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // The left joins keep the row of a column that has no character set or collation. The coalesce
    // prefers a collation set on the column itself to that of its domain.
    db::Query q(
        tr,
        QStringLiteral(
            "select rf.RDB$FIELD_SOURCE, f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, cs.RDB$CHARACTER_SET_NAME, "
            "co.RDB$COLLATION_NAME, rf.RDB$FIELD_POSITION "
            "from RDB$RELATION_FIELDS rf "
            "left join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
            "left join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
            "and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID) "
            "where rf.RDB$RELATION_NAME = ? and rf.RDB$FIELD_NAME = ?"));
    q.exec({table, column});
    if (q.next()) {
        c.source = q.value(0).toString().trimmed();
        c.type = q.value(1).toInt();
        // A null length becomes -1, which the widening methods take as a reason to leave the
        // column alone.
        c.length = q.isNull(2) ? -1 : q.value(2).toInt();
        c.charset = q.value(3).toString().trimmed();
        c.collation = q.value(4).toString().trimmed();
        c.position = q.value(5).toInt();
    }
    q.close();
    tr.commit();
    return c;
}

// Type 14 with length 10 gives "char(10)"; every other type becomes varchar, so this is meant for
// text columns only. The collation is left for the caller to add.
QString textType(const TextColumn& c, int length)
{
    QString t = QStringLiteral("%1(%2)")
                    .arg(c.type == 14 ? QStringLiteral("char") : QStringLiteral("varchar"))
                    .arg(length);
    if (!c.charset.isEmpty())
        t += QStringLiteral(" character set ") + db::identifier(c.charset);
    return t;
}

} // namespace

TUpdateDB::TUpdateDB(db::Database& database, IMessages& messages, UpdateDbUi ui)
    : m_db(database), m_messages(messages), m_ui(std::move(ui))
{
}

// The script runs before the ensure steps, which fill in only what is still missing after it.
// Failed script lines are told and listed but do not keep those steps from running.
void TUpdateDB::UpdateDB()
{
    widenDepartmentFullName();
    if (scriptNeeded()) {
        const QStringList errors = runScript();
        if (!errors.isEmpty()) {
            m_messages.information(kDoneWithErrors);
            if (m_ui.showErrorList)
                m_ui.showErrorList(errors);
        } else {
            m_messages.information(kDone);
        }
    }
    ensureTables();
    ensureColumns();
    ensureView();
    widenPassportIssuer();
}

QStringList TUpdateDB::RSkript()
{
    // Has to precede the read, as the script lies in the resources under the ":/" path.
    initCoreResources();
    return atscript::readScriptFile(QStringLiteral(":/core/sql/upgrade.sql"));
}

QStringList TUpdateDB::createdTables()
{
    // Built once, on the first call, and kept for the life of the program.
    static const QStringList tables = [] {
        // Those of ensureTables(), then those of the script.
        QStringList out{QStringLiteral("GUEST_PARAM"), QStringLiteral("CARD_RETURN"),
                        QStringLiteral("GEN_NUMCARD")};
        // Matched line by line, so the table name must stand on the same line as "create table".
        // The captured name is raised to upper case, the form in which missingSchema looks names
        // up.
        static const QRegularExpression create(QStringLiteral("^\\s*create\\s+table\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : RSkript())
            if (const auto m = create.match(line); m.hasMatch())
                out << m.captured(1).toUpper();
        return out;
    }();
    return tables;
}

QString TUpdateDB::createScriptStatement(const QString& head)
{
    // The create script is split once and reused by later calls.
    static const QList<QStringList> statements = atscript::splitJoined(firstrun::createScriptLines());
    const QString want = normalized(head);
    for (const QStringList& s : statements) {
        const QString text = s.join(QLatin1Char('\n'));
        const QString norm = normalized(text);
        if (!norm.startsWith(want))
            continue;
        // A matching start is not enough: "create table CARD_RETURN" also begins a statement for a
        // table CARD_RETURN_OLD. There the next character is "_", so it is skipped, while a blank
        // or "(" ends the name and is accepted.
        if (norm.size() > want.size()) {
            const QChar next = norm.at(want.size());
            if (next.isLetterOrNumber() || next == QLatin1Char('_'))
                continue; // a longer name
        }
        // Returns the statement as written, not its normalised form.
        return text;
    }
    // An empty result means that the script has no such statement. ensureView treats that as an
    // error, while ensureColumns falls back on a fixed type.
    return {};
}

// The caller gets no sign of a failure, so use it only where a refused statement may be passed
// over. What is still missing afterwards has to be found by a later check of the catalogue.
void TUpdateDB::ExecQ(const QString& S)
{
    try {
        m_db.execute(S);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // A statement that meets an existing object fails by design.
    }
}

// Also serves as the test for a missing table: ensureTables asks for one column of the table it
// may have to create.
bool TUpdateDB::NoField(const QString& table, const QString& field)
{
    return !m_db.fieldExists(table, field);
}

void TUpdateDB::fillListF(const QString& table)
{
    ListF.clear();
    try {
        db::Transaction tr(m_db, db::Transaction::ReadOnly);
        // The query is never executed: its column names are read from the description alone, so
        // the size of the table does not matter.
        db::Query q(tr, QStringLiteral("select * from ") + db::identifier(table));
        const int n = q.columnCount();
        for (int i = 0; i < n; ++i)
            ListF << q.columnName(i);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // No such table: no fields.
        ListF.clear();
    }
}

bool TUpdateDB::HasField(const QString& name) const
{
    // An empty ListF answers false for any name. A caller that must tell a missing table from a
    // missing column has to test ListF first.
    for (const QString& f : ListF)
        if (f.toUpper() == name.toUpper())
            return true;
    return false;
}

// A refusal adds a message to errors and the caller goes on with its next column. The type is put
// into the statement as it stands, so it must be complete SQL.
void TUpdateDB::AddField(const QString& table, const QString& field, const QString& type, QStringList& errors)
{
    try {
        m_db.execute(QStringLiteral("alter table %1 add %2 %3")
                         .arg(db::identifier(table), db::identifier(field), type));
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        errors << QStringLiteral("Структура БД устарела! Необходимо добавить поле %1 в таблицу %2")
                      .arg(field, table);
    }
}

// Handles three cases. For a target of 255, a column of 100 is widened in place, one of 255 is
// left alone, and one of 300 is rebuilt through a temporary column with its values cut. A column
// that does not exist is passed over silently.
void TUpdateDB::setTextColumnLength(const QString& tableName, const QString& columnName, int length)
{
    const QString table = db::identifier(tableName);
    const QString column = db::identifier(columnName);
    const TextColumn c = textColumn(m_db, table, column);
    if (c.source.isEmpty())
        return;
    if (c.length < length) {
        // Firebird widens a text column in place.
        m_db.execute(
            QStringLiteral("alter table %1 alter column %2 type %3").arg(table, column, textType(c, length)));
        return;
    }
    if (c.length == length)
        return;
    // Firebird refuses to narrow a column: the values, cut to fit, move into
    // a new column that then takes the old one's name and place. Nothing is
    // cut unless the column changes.
    const QString temp = db::identifier(column.left(22) + QStringLiteral("_UPGRADE"));
    // The temporary name has at most 30 characters, 22 from the column plus the 8 of "_UPGRADE".
    // The new column inherits nothing from the old one, so its collation must be spelled out to
    // keep sorting and comparing the same.
    QString type = textType(c, length);
    if (!c.collation.isEmpty())
        type += QStringLiteral(" collate ") + db::identifier(c.collation);
    // An earlier try that was cut short left its column behind: the values
    // are still in the old column, so it goes before the change is tried
    // again.
    if (m_db.fieldExists(table, temp))
        m_db.execute(QStringLiteral("alter table %1 drop %2").arg(table, temp));
    // Stands outside the try block: if the add fails, there is no temporary column to remove.
    m_db.execute(QStringLiteral("alter table %1 add %2 %3").arg(table, temp, type));
    try {
        // The old column is only read here, so up to this point a failure costs no data.
        m_db.execute(QStringLiteral("update %1 set %2 = substring(%3 from 1 for %4)")
                         .arg(table, temp, column)
                         .arg(length));
        // Drop, rename and move share one statement, so they succeed or fail together and the
        // table is not left without the column. RDB$FIELD_POSITION counts from 0 but the position
        // clause from 1, so a stored 4 becomes position 5.
        m_db.execute(QStringLiteral("alter table %1 drop %2, alter %3 to %2, alter %2 position %4")
                         .arg(table, column, temp)
                         .arg(c.position + 1));
    } catch (const db::Error& e) {
        // Cleaning up needs a live connection. Whether or not it works, the original error is the
        // one thrown on.
        if (!e.isConnectionLost()) {
            try {
                m_db.execute(QStringLiteral("alter table %1 drop %2").arg(table, temp));
            } catch (const db::Error&) {
                // The next start removes it before it tries again.
            }
        }
        throw;
    }
}

void TUpdateDB::widenDepartmentFullName()
{
    const TextColumn c = textColumn(m_db, QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME"));
    // Any known length other than 255 is changed, so a longer column is narrowed and its values
    // cut. Compare widenPassportIssuer, which leaves longer columns alone.
    if (c.source.isEmpty() || c.length < 0 || c.length == 255)
        return;
    try {
        setTextColumnLength(QStringLiteral("DEPARTMENT"), QStringLiteral("FULL_NAME"), 255);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // A refusal is told and the rest of the upgrade still runs.
        m_messages.error(QStringLiteral("Не удалось изменить длину поля FULL_NAME в таблице DEPARTMENT! ") +
                         e.text());
    }
}

// Two columns stand for the whole script. If either is missing, all of its lines are run, not just
// those for the missing part.
bool TUpdateDB::scriptNeeded()
{
    return NoField(QStringLiteral("CARDLOG_AUTO"), QStringLiteral("CODE")) ||
           NoField(QStringLiteral("ALIENORG"), QStringLiteral("LEVEL_KD"));
}

QStringList TUpdateDB::runScript()
{
    const QStringList lines = RSkript();
    const Progress& progress = m_ui.progress;
    progress.setCaption(QStringLiteral("Идет обновление базы данных ..."));
    progress.begin(lines.size() + 1);
    QList<atscript::Failure> failures;
    // Catches everything only to end the progress display before the exception travels on;
    // otherwise it would stay open.
    try {
        failures = atscript::runEachLine(m_db, lines, [&progress] { progress.next(); });
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    QStringList errors;
    // Each failure is written as a heading, the statement and a closing semicolon, so the list
    // counts lines rather than failures. UpdateDB asks only whether it is empty.
    for (const atscript::Failure& f : failures)
        errors << QStringLiteral("Не выполнилась команда:") << f.statement() << QStringLiteral(";");
    return errors;
}

// The three tables made here must also be named in createdTables(). Otherwise the schema check
// before the upgrade would refuse a database that lacks them, and this method would never get to
// run.
void TUpdateDB::ensureTables()
{
    if (NoField(QStringLiteral("GUEST_PARAM"), QStringLiteral("LEVEL_KD")))
        ExecQ(QStringLiteral(
            "create table GUEST_PARAM (CLI_KIND integer not null primary key, LEVEL_KD smallint)"));
    if (NoField(QStringLiteral("CARD_RETURN"), QStringLiteral("SNSN")))
        ExecQ(createScriptStatement(QStringLiteral("create table CARD_RETURN")));
    if (NoField(QStringLiteral("GEN_NUMCARD"), QStringLiteral("CLI_KIND")))
        ExecQ(createScriptStatement(QStringLiteral("create table GEN_NUMCARD")));
}

void TUpdateDB::ensureColumns()
{
    QStringList errors;
    // Loaded once for the three columns that follow. ListF is not refreshed after an AddField,
    // which is fine while each column is asked about once.
    fillListF(QStringLiteral("OPERFACTORS"));
    if (!HasField(QStringLiteral("GUEST_START")))
        AddField(QStringLiteral("OPERFACTORS"), QStringLiteral("GUEST_START"), QStringLiteral("date"),
                 errors);
    if (!HasField(QStringLiteral("GUEST_END")))
        AddField(QStringLiteral("OPERFACTORS"), QStringLiteral("GUEST_END"), QStringLiteral("date"), errors);
    if (!HasField(QStringLiteral("SHOWNOTICE")))
        AddField(QStringLiteral("OPERFACTORS"), QStringLiteral("SHOWNOTICE"), QStringLiteral("char(1)"),
                 errors);
    ListF.clear();

    fillListF(QStringLiteral("CARDLOG"));
    if (!HasField(QStringLiteral("FIO_APPLIER"))) {
        // The column as the create script declares it.
        static const QRegularExpression head(
            QStringLiteral("^\\s*alter\\s+table\\s+CARDLOG\\s+add\\s+FIO_APPLIER\\s+"),
            QRegularExpression::CaseInsensitiveOption);
        // Removing the head leaves the bare type: "alter table CARDLOG add FIO_APPLIER
        // varchar(180)" becomes "varchar(180)". The fixed type below serves when the script has no
        // such statement.
        QString type = createScriptStatement(QStringLiteral("alter table CARDLOG add FIO_APPLIER"));
        type = type.remove(head).trimmed();
        if (type.isEmpty())
            type = QStringLiteral("varchar(180) CHARACTER SET WIN1251 COLLATE PXW_CYRL");
        AddField(QStringLiteral("CARDLOG"), QStringLiteral("FIO_APPLIER"), type, errors);
    }
    ListF.clear();

    // The enterprise of vehicle and goods rows, which tables made by the
    // upgrade script lack.
    for (const char* table : {"AUTO_BOOK", "CARDLOG_AUTO", "IMP_EXP_FREIGHT", "SCHEME_KPP"}) {
        fillListF(QString::fromLatin1(table));
        // An empty list means that the table itself does not exist, so there is nothing to extend.
        if (!ListF.isEmpty() && !HasField(QStringLiteral("PLANT_ID")))
            AddField(QString::fromLatin1(table), QStringLiteral("PLANT_ID"), QStringLiteral("integer"),
                     errors);
        ListF.clear();
    }

    // Failures from all the tables are gathered and shown together. Without a showErrorList hook
    // nothing is told here.
    if (!errors.isEmpty() && m_ui.showErrorList)
        m_ui.showErrorList(errors);
}

// Unlike the tables, the view is not optional: a missing statement or a refused one throws out of
// UpdateDB, and TStartup::run then ends the program.
void TUpdateDB::ensureView()
{
    if (!NoField(QStringLiteral("LISTUSERS"), QStringLiteral("F_NAME")))
        return;
    const QString QView = createScriptStatement(QStringLiteral("create view ListUsers"));
    if (QView.isEmpty())
        throw std::runtime_error("The create script holds no view ListUsers");
    m_db.execute(QView);
}

void TUpdateDB::widenPassportIssuer()
{
    const TextColumn c = textColumn(m_db, QStringLiteral("PERSONNEL"), QStringLiteral("P_ISSUED"));
    // Only ever widens: a length of 100 becomes 200, while 200 or more stays as it is and no value
    // is cut.
    if (c.source.isEmpty() || c.length < 0 || c.length > 199)
        return;
    try {
        setTextColumnLength(QStringLiteral("PERSONNEL"), QStringLiteral("P_ISSUED"), 200);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        m_messages.error(QStringLiteral("Не удалось изменить длину поля P_ISSUED в таблице PERSONNEL!\n") +
                         e.text());
    }
}
