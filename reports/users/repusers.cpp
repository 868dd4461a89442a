#include "reports/users/repusers.h"

#include "core/cardchange/doormask.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "printing/spreadsheet.h"
#include "shared/db.h"
#include "shared/termination.h"

#include <QHash>

namespace repusers
{

namespace
{

const char* const QCliHead =
    "select N, CODE, NUMBER_, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, "
    "CLI_KIND, DATE_KD, SERNO, H_ADDR, H_PHONE, W_PHON, ISSUEDAY, FIRM_ID from CLITAB "
    "where (F_NAME <> 'Свободная карта') and (F_NAME <> 'Карта утеряна (неисправна)') "
    "and (F_NAME <> ?) and ";
// pFirm: the first enterprise of an owner.
const char* const QPlantOfFirm = "select NAME from PLANTS where FIRM_ID=? order by PLANT_ID";
const QString DateFormat = QStringLiteral("DD.MM.YY HH:MM");

// A step the report goes on after when the office cannot do it.
void guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const printing::SpreadsheetError&) {
        // A page or size setting the office refuses leaves the report as it is.
    }
}

} // namespace

Prepared prepare(const Request& r, const TOperatorSession& session, const QString& guestName)
{
    Prepared p;
    p.boxes = r.boxes;
    p.title = QStringLiteral("Список пользователей системы ТАВРЕН");
    QString filter = QStringLiteral("(N > 1)");
    QVariantList params{guestName};
    auto refuse = [&p](const QString& text, bool error) {
        p.refusal = text;
        p.error = error;
        return p;
    };
    if (r.mode == 2) {
        if (r.depText.isEmpty())
            return refuse(QStringLiteral("Укажите подразделение!"), false);
        filter += QStringLiteral("and (DEPAR=?)");
        params << r.depText;
        p.boxes[ChDep] = false;
        p.title += QStringLiteral(" по подразделению ") + r.depText;
    }
    if (r.mode == 3) {
        if (r.plantText.isEmpty())
            return refuse(QStringLiteral("Укажите предприятие!"), false);
        if (r.plantFirm.isNull() || r.plantFirm.toString().isEmpty())
            return refuse(
                QStringLiteral("В справочнике предприятий указанному предприятию не сопоставлен владелец!"),
                false);
        filter += QStringLiteral("and (FIRM_ID=?)");
        params << r.plantFirm.toInt();
        p.title += QStringLiteral(" по предприятию ") + r.plantText;
    } else if (!session.IsSuperAdmin) {
        if (session.OperFirmId == 0) {
            filter += QStringLiteral("and (FIRM_ID=0)");
        } else {
            filter += QStringLiteral("and (FIRM_ID in (0,?))");
            params << session.OperFirmId;
        }
    }
    if (r.mode == 1)
        p.boxes[ChDep] = true;
    if (r.byType) {
        if (r.type.isNull())
            return refuse(QStringLiteral("Укажите тип пользователя!"), true);
        filter += QStringLiteral(" and (CLI_KIND=?)");
        params << r.type.toInt();
        p.boxes[ChTip] = false;
        p.title += QStringLiteral(" с типом пользователя \"") + r.typeText + QLatin1Char('"');
    }
    if (r.byDoor) {
        if (r.door.isNull())
            return refuse(QStringLiteral("Укажите точку прохода!"), true);
        p.boxes[ChMask] = false;
        p.title += QStringLiteral(" имеющих доступ к точке прохода \"") + r.doorText + QLatin1Char('"');
    }
    p.sql = QString::fromUtf8(QCliHead) + filter +
            (r.mode == 1 ? QStringLiteral(" order by DEPAR, F_NAME, S_NAME")
                         : QStringLiteral(" order by F_NAME, S_NAME"));
    p.params = params;
    return p;
}

QStringList headers()
{
    return {QStringLiteral("№ п/п"),
            QStringLiteral("ФИО пользователя"),
            QStringLiteral("Предприятие/ Подразделение"),
            QStringLiteral("Должность"),
            QStringLiteral("Номер карты"),
            QStringLiteral("Код карты (dec)"),
            QStringLiteral("Код карты (hex)"),
            QStringLiteral("Дата выдачи карты"),
            QStringLiteral("Тип пользователя"),
            QStringLiteral("Срок действия карты"),
            QStringLiteral("Уровень доступа"),
            QStringLiteral("№ паспорта"),
            QStringLiteral("Домашний адрес"),
            QStringLiteral("Телефон")};
}

QStringList deletedColumns(const Boxes& b)
{
    const std::pair<const char*, Box> order[] = {{"N", ChPhone}, {"M", ChAddr}, {"L", ChPasp}, {"K", ChLevel},
                                                 {"J", ChExp},   {"I", ChTip},  {"H", ChDat},  {"G", ChHex},
                                                 {"F", ChDec},   {"E", ChNumb}, {"D", ChJob},  {"C", ChDep}};
    QStringList out;
    for (const auto& [letter, box] : order)
        if (!b[box])
            out << QString::fromLatin1(letter);
    return out;
}

QList<User> collect(db::Transaction& tr, const Prepared& p, const Request& r, const QList<Door>& doors,
                    bool rowForm, const std::function<void(int total)>& start,
                    const std::function<void()>& step)
{
    const QList<QVariantList> rows = db::selectAll(tr, p.sql, p.params);
    if (start)
        start(static_cast<int>(rows.size()));
    QHash<int, QString> types;
    if (p.boxes[ChTip])
        for (const QVariantList& t :
             db::selectAll(tr, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES "
                                              "where INDICATION is not null")))
            types.insert(t[0].toInt(), t[1].toString());
    QHash<int, QVariant> plants;
    const bool doorColumns = p.boxes[ChMask];
    int chosen = -1;
    if (r.byDoor)
        for (int i = 0; i < doors.size(); ++i)
            if (doors[i].n == r.door.toInt())
                chosen = i;
    QList<User> users;
    for (const QVariantList& c : rows) {
        QList<bool> access;
        if (doorColumns || r.byDoor)
            access = doormask::readCard(tr, doors, c[0].toInt(), rowForm).ticks;
        stepOrStop(step);
        if (r.byDoor && !(chosen >= 0 && access.value(chosen)))
            continue;
        QString place = c[7].toString();
        if (!c[17].isNull() && c[17].toInt() != 0) {
            const int firm = c[17].toInt();
            if (!plants.contains(firm))
                plants.insert(firm, db::scalar(tr, QString::fromUtf8(QPlantOfFirm), {firm}));
            const QVariant name = plants.value(firm);
            if (!name.isNull())
                place = place.isEmpty() ? name.toString() : name.toString() + QStringLiteral("/ ") + place;
        }
        QVariant expires;
        if (p.boxes[ChExp]) {
            const QVariant e = db::scalar(tr, QString::fromUtf8(mdmsql::QExpire), {c[0]});
            if (!e.isNull() && e.toDateTime() > QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC))
                expires = e.toDateTime();
        }
        QString phones;
        const QString home = c[14].toString().trimmed();
        const QString work = c[15].toString().trimmed();
        if (!home.isEmpty())
            phones = QStringLiteral("д.т.") + home;
        if (!work.isEmpty())
            phones += QStringLiteral("   р.т.") + work;
        User u;
        u.cells = {static_cast<int>(users.size()) + 1,
                   c[4].toString() + QLatin1Char(' ') + c[5].toString() + QLatin1Char(' ') + c[6].toString(),
                   place,
                   c[8],
                   QLatin1Char('\'') + c[2].toString(),
                   c[1],
                   QLatin1Char('\'') + c[3].toString(),
                   c[11],
                   p.boxes[ChTip] && !c[10].isNull() ? QVariant(types.value(c[10].toInt())) : QVariant(),
                   expires,
                   c[9],
                   c[12],
                   c[13],
                   phones};
        if (doorColumns)
            for (bool allowed : access)
                u.cells << (allowed ? QVariant(QStringLiteral("да")) : QVariant());
        users.append(u);
    }
    return users;
}

std::unique_ptr<printing::Workbook> toWorkbook(printing::Spreadsheet& excel, const Prepared& p,
                                               const QList<User>& users, const QList<Door>& doors)
{
    std::unique_ptr<printing::Workbook> wb = excel.addWorkbook();
    std::unique_ptr<printing::Sheet> sheet = wb->sheet(1);
    sheet->setCell(1, 1, p.title);
    QVariantList head;
    for (const QString& h : headers())
        head << h;
    const bool doorColumns = p.boxes[ChMask];
    if (doorColumns)
        for (const Door& d : doors)
            head << d.name;
    sheet->setValues(3, 1, {head});
    const QString last = printing::columnLetters(static_cast<int>(head.size()));
    const int k = static_cast<int>(users.size());
    const int end = k + 3;
    if (k > 0) {
        QList<QVariantList> rows;
        for (const User& u : users)
            rows << u.cells;
        sheet->setValues(4, 1, rows);
        const QString data = QStringLiteral("A4:%1%2").arg(last).arg(end);
        sheet->setBorders(data, printing::LineStyle::Continuous, printing::BorderWeight::Thin);
        sheet->setFontName(data, QStringLiteral("Arial"));
        sheet->setFontSize(data, 9);
        sheet->setNumberFormat(QStringLiteral("H4:H%1").arg(end), DateFormat);
        sheet->setNumberFormat(QStringLiteral("J4:J%1").arg(end), DateFormat);
    }
    const QString title = QStringLiteral("A1:") + last + QStringLiteral("1");
    sheet->setBold(title);
    sheet->merge(title);
    sheet->setWrapText(title);
    guarded([&] { sheet->setRowHeight(title, 36); });
    sheet->setHorizontalAlignment(title, printing::HAlign::Center);
    sheet->setVerticalAlignment(title, printing::VAlign::Center);
    sheet->autoFitColumns(QStringLiteral("A3:A%1").arg(end));
    if (k > 0) {
        sheet->setWrapText(QStringLiteral("B4:D%1").arg(end));
        guarded([&] { sheet->setColumnWidth(QStringLiteral("B4:D%1").arg(end), 20); });
        sheet->setWrapText(QStringLiteral("M4:M%1").arg(end));
        guarded([&] { sheet->setColumnWidth(QStringLiteral("M4:M%1").arg(end), 20); });
        sheet->autoFitRows(QStringLiteral("B4:M%1").arg(end));
        sheet->setWrapText(QStringLiteral("N4:N%1").arg(end));
        sheet->autoFitColumns(QStringLiteral("E4:J%1").arg(end));
    }
    const QString headRange = QStringLiteral("A3:") + last + QStringLiteral("3");
    sheet->setFontName(headRange, QStringLiteral("Arial"));
    sheet->setFontSize(headRange, 9);
    sheet->setBorders(headRange, printing::LineStyle::Continuous, printing::BorderWeight::Medium);
    sheet->setBold(headRange);
    sheet->setWrapText(headRange);
    sheet->setHorizontalAlignment(headRange, printing::HAlign::Center);
    sheet->setVerticalAlignment(headRange, printing::VAlign::Center);
    sheet->autoFitRows(headRange);
    sheet->select(QStringLiteral("A3"));
    guarded([&] { sheet->setOrientation(printing::Orientation::Landscape); });
    guarded([&] { sheet->setMargins({20, 2, 20, 20}); });
    for (const QString& column : deletedColumns(p.boxes))
        sheet->deleteColumns(column);
    return wb;
}

} // namespace repusers
