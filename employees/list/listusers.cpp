/*
 * Turns the operator's rights, filter and sort choice into one SQL statement over ListUsers,
 * computes the shown columns from its rows, matches rows for the search, deletes a person and
 * fills the spreadsheet list. The functions keep no state; what ties them together is the layout
 * of Statement::lines: select, from, an optional rights line, and the order line last.
 * baseStatement sets that layout, and withFilter and withSort edit it by position. Rows travel as
 * maps keyed by upper-case column name, and the search and the export go through the same column
 * functions. deleteUser alone changes the database, within a single CardChange.
 */
#include "employees/list/listusers.h"

#include "core/cardchange/cardchange.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/cardchange/freecard.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "core/office/officerun.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/termination.h"

namespace listusers
{

namespace
{

// More codes than this go into several in-lists joined by "or".
constexpr int InListLimit = 1000;

// Map keys are case-sensitive, so the column must be spelled in upper case as in the row. A
// missing or null column gives an empty string.
QString text(const Row& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

// Stored text is composed (fieldtext::composed): so is what is looked for.
bool startsWith(const QVariant& value, const QString& prefix)
{
    // An empty prefix matches every value, so empty entries have to be stopped by findWarning
    // before a search runs.
    return value.toString().startsWith(fieldtext::composed(prefix), Qt::CaseInsensitive);
}

// Gives "?,?,?" for 3 and an empty string for 0; buildSRes never passes 0, as "in ()" is not valid
// SQL.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

// --- the statement ---------------------------------------------------------

QString rightsLine(const TOperatorSession& session)
{
    const bool s = session.hasRight(u'S');
    const bool i = session.hasRight(u'I');
    const QString kind =
        s && !i ? QStringLiteral("(INDICATION=1)") : (i && !s ? QStringLiteral("(INDICATION=0)") : QString());
    // A superadmin has no enterprise limit, so the kind clause must bring its own "where" here,
    // while below it is joined to the enterprise clause with "and".
    if (session.IsSuperAdmin)
        return kind.isEmpty() ? QString() : QStringLiteral("where ") + kind;
    // The enterprise number comes from the operator's own login row.
    const QString plant = session.OperPlantId != 0
                              ? QStringLiteral("where (PLANT_ID in (%1,0))").arg(session.OperPlantId)
                              : QStringLiteral("where (PLANT_ID=0)");
    return kind.isEmpty() ? plant : plant + QStringLiteral(" and ") + kind;
}

// Three lines without a rights line, four with one. withFilter tells the two cases apart by this
// count, so a further fixed line here would break it.
QStringList baseStatement(const QString& rightsLine)
{
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from ListUsers")};
    if (!rightsLine.isEmpty())
        lines << rightsLine;
    lines << baseOrder();
    return lines;
}

// Starts from the base passed in, so the result carries that base's order line; a sort chosen
// earlier has to be applied again with withSort.
Statement withFilter(const QStringList& base, const Condition& condition)
{
    Statement st{base, {}};
    if (condition.text.isEmpty())
        return st;
    // Three lines mean there is no "where" yet. With four, index 2 is the rights line: "where
    // (PLANT_ID=0)" becomes "where (PLANT_ID=0) and (ORG_ID=?)".
    if (st.lines.size() == 3)
        st.lines[1] = QStringLiteral("from ListUsers where ") + condition.text;
    else
        st.lines[2] += QStringLiteral(" and ") + condition.text;
    // The base has no "?" of its own, so the condition's values are the whole parameter list, in
    // the order of their marks.
    st.params = condition.params;
    return st;
}

// Computed columns are mapped to the view columns they are made from, mostly with the name as a
// tie-breaker. TN, DEP and NJob draw on different columns for staff and outsiders, so both columns
// stand in the order.
QString sortLine(const QString& field)
{
    if (field == u"FIO")
        return QStringLiteral("order by F_NAME, S_NAME");
    if (field == u"TN")
        return QStringLiteral("order by NUM, TABN");
    if (field == u"DEP")
        return QStringLiteral("order by DepN, OrgN, F_NAME, S_NAME");
    if (field == u"NJob")
        return QStringLiteral("order by JobN, JOB, F_NAME, S_NAME");
    if (field == u"Status")
        return QStringLiteral("order by CARD_STS, F_NAME, S_NAME");
    if (field == u"Plant")
        return QStringLiteral("order by PLANT_ID, F_NAME, S_NAME");
    // A column name cannot be bound as a parameter, so it passes through db::identifier before
    // joining the text.
    return QStringLiteral("order by ") + db::identifier(field) + QStringLiteral(", F_NAME, S_NAME");
}

// Relies on the order line being last. It holds no "?", so the parameters stay valid; a statement
// without lines comes back unchanged.
Statement withSort(Statement statement, const QString& field)
{
    if (!statement.lines.isEmpty())
        statement.lines.last() = sortLine(field);
    return statement;
}

// --- the filter ------------------------------------------------------------

QList<int> parseCodes(const QString& commaList)
{
    QList<int> codes;
    for (const QString& part : commaList.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok)
            codes << code;
    }
    return codes;
}

// Every part is wrapped in its own brackets and its values are appended right after it, so the
// parts can be joined with "and" and the values still match the "?" marks from left to right. A
// mode chosen without its value, such as ByDepartment with a null dep, adds nothing.
Condition buildSRes(const FilterState& f, const DepChildren& children)
{
    QStringList parts;
    QVariantList params;
    if (f.RGDep == FilterState::ByDepartment && !f.dep.isNull() && f.dep.isValid()) {
        if (f.ChIn) {
            QList<int> codes = children ? children(f.dep.toInt()) : QList<int>{};
            // With no look-up function, or an empty answer from it, the department itself is
            // searched, which also keeps the in-list from being empty.
            if (codes.isEmpty())
                codes << f.dep.toInt();
            QStringList lists;
            // 2500 codes give lists of 1000, 1000 and 500.
            for (int at = 0; at < codes.size(); at += InListLimit) {
                const QList<int> chunk = codes.mid(at, InListLimit);
                lists << QStringLiteral("DEPARTMENT_ID in (") + placeholders(static_cast<int>(chunk.size())) +
                             QStringLiteral(")");
                for (int c : chunk)
                    params << c;
            }
            // The outer brackets hold the "or" together; without them the "and" of the other
            // conditions would bind only to the nearest list.
            parts << QStringLiteral("(") + lists.join(QStringLiteral(" or ")) + QStringLiteral(")");
        } else {
            parts << QStringLiteral("(DEPARTMENT_ID = ?)");
            params << f.dep.toInt();
        }
    } else if (f.RGDep == FilterState::ByOrganisation && !f.org.isNull() && f.org.isValid()) {
        parts << QStringLiteral("(ORG_ID=?)");
        params << f.org.toInt();
    }
    if (f.RBPlant && !f.plant.isNull() && f.plant.isValid()) {
        parts << QStringLiteral("(PLANT_ID=?)");
        params << f.plant.toInt();
    }
    if (f.RGTip == FilterState::ByType && !f.tip.isNull() && f.tip.isValid()) {
        parts << QStringLiteral("(CLI_KIND=?)");
        params << f.tip.toInt();
    } else if (f.RGTip == FilterState::AllStaff) {
        parts << QStringLiteral("(INDICATION=1)");
    } else if (f.RGTip == FilterState::AllOutside) {
        parts << QStringLiteral("(INDICATION=0)");
    }
    // The filter's numbers are not those of CARD_STS: WithPass is 3 here but 1 in the column,
    // Blocked is 1 here but 2 there.
    switch (f.RGUser) {
    case FilterState::Blocked:
        parts << QStringLiteral("(CARD_STS=2)");
        break;
    case FilterState::BlockedDelayed:
        parts << QStringLiteral("(CARD_STS=3)");
        break;
    case FilterState::WithPass:
        parts << QStringLiteral("(CARD_STS=1)");
        break;
    case FilterState::WithoutPass:
        // A null status counts as no pass, the same as in statusText.
        parts << QStringLiteral("((CARD_STS=0) or (CARD_STS is null))");
        break;
    default:
        break;
    }
    // Level 0 adds no condition even when the box is ticked.
    if (f.ChLevel && f.SLevel > 0) {
        parts << QStringLiteral("(LREAL=?)");
        params << f.SLevel;
    }
    // Either date may be missing: both give a closed range, one gives a range open at the other
    // end.
    if (f.ChCard && (f.DE1.isValid() || f.DE2.isValid())) {
        if (f.DE1.isValid() && f.DE2.isValid()) {
            parts << QStringLiteral("((GettingDATE >= ?) and (GettingDATE <= ?))");
            params << f.DE1 << f.DE2;
        } else if (f.DE2.isValid()) {
            parts << QStringLiteral("(GettingDATE <= ?)");
            params << f.DE2;
        } else {
            parts << QStringLiteral("(GettingDATE >= ?)");
            params << f.DE1;
        }
    }
    return {parts.join(QStringLiteral(" and ")), params};
}

// --- the shown columns -----------------------------------------------------

bool isStaff(const Row& row)
{
    bool ok = false;
    return row.value(QStringLiteral("INDICATION")).toString().trimmed().toInt(&ok) == 1 && ok;
}

QString FIO(const Row& row)
{
    return personname::full(text(row, "F_NAME"), text(row, "S_NAME"), text(row, "M_NAME"));
}

QString TN(const Row& row)
{
    return isStaff(row) ? text(row, "TABN") : text(row, "NUM");
}

QString DEP(const Row& row)
{
    return isStaff(row) ? text(row, "DEPN") : text(row, "ORGN");
}

QString NJob(const Row& row)
{
    return isStaff(row) ? text(row, "JOBN") : text(row, "JOB");
}

// Null and 0 read the same; a code outside 0 to 3 gives an empty text.
QString statusText(const QVariant& cardSts)
{
    if (cardSts.isNull() || !cardSts.isValid())
        return QStringLiteral("не выдан");
    switch (cardSts.toInt()) {
    case 0:
        return QStringLiteral("не выдан");
    case 1:
        return QStringLiteral("выдан");
    case 2:
        return QStringLiteral("заблокирован");
    case 3:
        return QStringLiteral("заблокирован с отсрочкой");
    default:
        return {};
    }
}

// Trimming lets a value padded with blanks still count.
bool blackListed(const Row& row)
{
    return text(row, "BLACK_LIST").trimmed() == u"1";
}

// --- the search ------------------------------------------------------------

int nfOf(const FindState& find)
{
    if (find.ChFld)
        return find.field;
    if (find.ChCard)
        return find.dec == 0 && !find.hex.isEmpty() ? 6 : 7;
    return NFNone;
}

// Names, phones and the hex code match by their beginning, the personnel number only as a whole,
// all ignoring case. NFNone and other unlisted numbers match no row.
bool matches(int nf, const FindState& find, const Row& row)
{
    switch (nf) {
    case 0:
        return startsWith(row.value(QStringLiteral("F_NAME")), find.value);
    case 1:
        return TN(row).compare(fieldtext::composed(find.value), Qt::CaseInsensitive) == 0;
    case 2:
        return startsWith(row.value(QStringLiteral("W_PHONE")), find.value);
    case 3:
        return startsWith(row.value(QStringLiteral("H_PHONE")), find.value);
    case 4:
        return startsWith(row.value(QStringLiteral("M_PHONE")), find.value);
    case 6:
        return startsWith(row.value(QStringLiteral("NUM_KD")), find.hex);
    case 7: {
        const QVariant code = row.value(QStringLiteral("CODE"));
        // Compared as 32-bit codes: a code with the top bit set is stored negative.
        return !code.isNull() && qint32(code.toLongLong()) == qint32(find.dec);
    }
    default:
        return false;
    }
}

// A repeated search that finds nothing only reports its end, whatever the field.
QString notFoundText(int nf, bool firstSearch)
{
    if (!firstSearch)
        return QStringLiteral("Поиск закончен!");
    switch (nf) {
    case 0:
        return QStringLiteral("Фамилия не найдена!");
    case 1:
        return QStringLiteral("Табельный номер не найден!");
    case 2:
        return QStringLiteral("Рабочий телефон не найден!");
    case 3:
        return QStringLiteral("Домашний телефон не найден!");
    case 4:
        return QStringLiteral("Мобильный телефон не найден!");
    case 6:
    case 7:
        return QStringLiteral("Карта не найдена!");
    default:
        return {};
    }
}

// Tests the field before the card, the same order as nfOf. With neither box ticked there is no
// warning, and nfOf gives NFNone.
QString findWarning(const FindState& find)
{
    if (find.ChFld && find.value.isEmpty())
        return QStringLiteral("Укажите искомое значение!");
    if (!find.ChFld && find.ChCard && find.hex.isEmpty() && find.dec == 0)
        return QStringLiteral("Укажите код карты!");
    return {};
}

// --- deletion --------------------------------------------------------------

QString deleteQuestion(const QString& fio)
{
    return QStringLiteral("Удаление пользователя приведет к потере данных о нем, необходимых для учета "
                          "рабочего времени. Выполнить удаление пользователя ") +
           fio + QStringLiteral(" ?");
}

QString deleteErrorText(const QString& reason)
{
    return QStringLiteral("Ошибка при удалении пользователя: \n") + reason;
}

QString notSuperAdminText()
{
    return QStringLiteral("Удалять пользователей может только суперадминистратор!");
}

QString personGoneText()
{
    return QStringLiteral("Пользователь уже удален с другого рабочего места.");
}

namespace
{
// pID
const char* const QPerson = "select CLI_N, F_NAME, S_NAME, M_NAME, INDICATION, TABN, NUM from PERSONNEL "
                            "where USER_ID=?";
// pID
const char* const QDelHist = "delete from HIST_PCARD where USER_ID=?";
// pID
const char* const QDelPhoto = "delete from PERSONNEL_PHOTOS where USER_ID=?";
// pID
const char* const QDel = "delete from PERSONNEL where USER_ID=?";
// pN
const char* const QCardHex = "select NUM_KD from CLITAB where N=?";
} // namespace

void deleteUser(db::Database& database, const TOperatorSession& session, const IClock& clock,
                const NoticeSender& send, int userId)
{
    // Checked before a change is opened, so a refused operator takes no lock.
    if (!session.IsSuperAdmin)
        throw Refusal(notSuperAdminText());
    CardChange change(database, send);
    db::Transaction& tr = change.transaction();
    // Locked before the row is read; the other way round, the card number could change between the
    // read and the lock.
    change.lockPerson(userId);
    // The card is the one the person's row holds now, not the one the list
    // showed: it may have been taken and given to somebody else since.
    Row person;
    {
        db::Query q(tr, QString::fromUtf8(QPerson));
        q.exec({userId});
        if (!q.next())
            throw Refusal(personGoneText());
        for (int i = 0; i < q.columnCount(); ++i)
            person.insert(q.columnName(i), q.value(i));
    }
    // Taken now because the journal rows below need them. QPerson therefore has to select the name
    // parts, INDICATION, TABN and NUM.
    const QString fio = FIO(person);
    const QString uin = TN(person);
    const QVariant cli = person.value(QStringLiteral("CLI_N"));
    // Null and 0 both mean that the person holds no card.
    if (!cli.isNull() && cli.toInt() != 0) {
        const int cliN = cli.toInt();
        // A number without its card row leaves nothing to free.
        if (readCardSnapshot(tr, cliN).cliN != 0) {
            // This lock can only follow the person's, since the card number comes from the
            // person's row.
            change.lock(cliN);
            cardfree::FreeCard(tr, {cliN, CardStateName(CardState::Free), 0, 1, QStringLiteral("Сотрудник")});
            cardrows::clearCardPhotos(tr, cliN);
            const QString hex = db::scalar(tr, QString::fromUtf8(QCardHex), {cliN}).toString().trimmed();
            histuser::InsHistUser(tr, session, clock,
                                  {.CEv = histuser::heCardReturned,
                                   .UID = userId,
                                   .SHex = hex,
                                   .FIO = fio,
                                   .UIN = uin,
                                   .Ev = QStringLiteral("возврат карты пользователем")});
            change.touch(cliN);
        }
    }
    // History and photos are keyed by USER_ID and go before the person row, which is deleted last.
    db::Query q(tr, QString::fromUtf8(QDelHist));
    q.exec({userId});
    q.setSql(QString::fromUtf8(QDelPhoto));
    q.exec({userId});
    histuser::InsHistUser(tr, session, clock,
                          {.CEv = histuser::heUserDeleted,
                           .UID = userId,
                           .FIO = fio,
                           .UIN = uin,
                           .Ev = QStringLiteral("удаление пользователя ") + fio});
    q.setSql(QString::fromUtf8(QDel));
    q.exec({userId});
    // Nothing above is final until here: an exception on the way skips the commit, so the card is
    // not freed without the person being deleted.
    change.commit();
}

// --- the spreadsheet list ------------------------------------------------------

QVariantList exportLine(const Row& row)
{
    const QVariant got = row.value(QStringLiteral("GETTINGDATE"));
    QVariant day;
    // A date of 30.12.1899, day zero in spreadsheet date counting, or earlier is taken as no date,
    // and the cell stays empty.
    if (!got.isNull() && got.toDateTime().isValid() && got.toDateTime().date() > QDate(1899, 12, 30))
        day = got.toDateTime().date();
    // The number keeps its leading zeros as text.
    return {FIO(row),
            QStringLiteral("'") + TN(row),
            DEP(row),
            NJob(row),
            row.value(QStringLiteral("KIND_OPIS")),
            statusText(row.value(QStringLiteral("CARD_STS"))),
            row.value(QStringLiteral("CODE")),
            row.value(QStringLiteral("NUM_KD")),
            row.value(QStringLiteral("LREAL")),
            day};
}

QList<QVariantList> readExportRows(db::Database& database, const Statement& statement)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, statement.sql());
    q.exec(statement.params);
    QStringList columns;
    for (int i = 0; i < q.columnCount(); ++i)
        columns << q.columnName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        // Asked for each row, so a long list can be stopped while it is being read.
        stopIfRequested();
        Row row;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns[i], q.value(i));
        rows << exportLine(row);
    }
    // The query is closed before its transaction ends.
    q.close();
    tr.commit();
    return rows;
}

std::unique_ptr<printing::Workbook> exportUsers(printing::Spreadsheet& excel, const QList<QVariantList>& rows,
                                                const QDateTime& now)
{
    using namespace printing;
    const int n = static_cast<int>(rows.size());
    // Data starts in row 4, so n rows end in row n + 3: 2 people fill rows 4 and 5, and the moment
    // goes to row 7 after a blank one.
    const QString lastRow = QString::number(n + 3);
    return officerun::addAndFill(excel, [&](printing::Sheet& sh) {
        sh.setCell(1, 1, QStringLiteral("Список пользователей"));
        sh.setValues(3, 1,
                     {{QStringLiteral("ФИО"), QStringLiteral("Таб.№"), QStringLiteral("Подразделение"),
                       QStringLiteral("Должность"), QStringLiteral("Тип пользователя"),
                       QStringLiteral("Статус пропуска"), QStringLiteral("Код карты(dec)"),
                       QStringLiteral("Код карты(hex)"), QStringLiteral("Ур. доступа"),
                       QStringLiteral("Дата выдачи")}});
        officerun::setRows(sh, 4, 1, rows);
        sh.setCell(n + 5, 1, now);
        sh.setBold(QStringLiteral("A1:J1"));
        sh.merge(QStringLiteral("A1:J1"));
        sh.setHorizontalAlignment(QStringLiteral("A1:J1"), HAlign::Center);
        // Starts at the header row, so the long title in row 1 does not widen column A.
        sh.autoFitColumns(QStringLiteral("A3:J") + lastRow);
        sh.setBorders(QStringLiteral("A3:J3"), LineStyle::Continuous, BorderWeight::Medium);
        sh.setBold(QStringLiteral("A3:J3"));
        sh.setWrapText(QStringLiteral("A3:J3"));
        sh.setHorizontalAlignment(QStringLiteral("A3:J3"), HAlign::Center);
        sh.setVerticalAlignment(QStringLiteral("A3:J3"), VAlign::Center);
        // With no rows the range would be "A4:J3", which runs backwards into the header and would
        // overwrite its medium border.
        if (n > 0)
            sh.setBorders(QStringLiteral("A4:J") + lastRow, LineStyle::Continuous, BorderWeight::Thin);
        sh.setHorizontalAlignment(QStringLiteral("G3:J") + lastRow, HAlign::Center);
        try {
            sh.setOrientation(Orientation::Landscape);
        } catch (const SpreadsheetError&) {
            // A page setup the printer refuses leaves the list as it is.
        }
    });
}

} // namespace listusers
