#include "employees/cardeditor/usercard.h"

#include "cards/holder.h"
#include "core/cardchange/cardmodel.h"
#include "core/cardchange/cardrows.h"
#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/journal/histuser.h"
#include "photo/pictops.h"
#include "shared/clock.h"
#include "shared/datefield.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "shared/timefield.h"

#include <stdexcept>

namespace usercard
{

fieldtext::Kept keptColumns(const Fields& f, bool staff)
{
    fieldtext::Kept kept = f.kept;
    // The other kind's columns are written empty.
    kept.remove(staff ? QStringLiteral("NUM") : QStringLiteral("TABN"));
    if (staff)
        kept.remove(QStringLiteral("JOB"));
    return kept;
}

QString personText(const Fields& f, const char* column, const QString& fromField)
{
    const auto kept = f.kept.constFind(QLatin1String(column));
    return kept != f.kept.constEnd() ? kept->toString() : fromField;
}

namespace
{

QString nameOf(const Fields& f)
{
    return personName(f.fName, f.sName, f.mName);
}

void journal(db::Transaction& tr, const CardDesk& env, const State& state, const Fields& f, int event,
             const QString& text, const QString& hex)
{
    histuser::InsHistUser(tr, env.session, env.clock,
                          histuser::Row{.CEv = event,
                                        .UID = state.UID,
                                        .SHex = hex,
                                        .FIO = nameOf(f),
                                        .UIN = f.number.trimmed(),
                                        .Ev = text});
}

// The first value of a look-up, or none.
std::optional<QVariantList> firstRow(db::Transaction& tr, const char* sql, const QVariantList& params)
{
    db::Query q(tr, QString::fromUtf8(sql));
    q.exec(params);
    if (!q.next())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < q.columnCount(); ++i)
        row << q.value(i);
    q.close();
    return row;
}

// The same for the card row's copy: none for a stored NULL.
std::optional<QString> cardText(const Fields& f, const char* column, const QString& fromField)
{
    const auto kept = f.kept.constFind(QLatin1String(column));
    if (kept == f.kept.constEnd())
        return fromField;
    if (kept->isNull())
        return std::nullopt;
    return kept->toString();
}

PersonRow personRow(const Fields& f, const State& state, const UserType& type, int PP)
{
    const bool staff = type.indication == QLatin1String("1");
    PersonRow r;
    r.USER_ID = state.UID;
    r.INDICATION = type.indication;
    r.F_NAME = personText(f, "F_NAME", f.fName.trimmed().left(len::Name));
    r.S_NAME = personText(f, "S_NAME", f.sName.trimmed().left(len::Name));
    r.M_NAME = personText(f, "M_NAME", f.mName.trimmed().left(len::Name));
    if (staff) {
        r.DEPARTMENT_ID = f.depId;
        r.PROFESSION_ID = f.jobId;
        r.TABN = personText(f, "TABN", f.number.left(len::Number));
    } else {
        r.ORG_ID = f.orgId;
        r.JOB = personText(f, "JOB", f.alJob.trimmed().left(len::Job));
        r.NUM = personText(f, "NUM", f.number.left(len::Number));
    }
    r.CLI_KIND = f.cliKind;
    r.PLANT_ID = PP;
    r.W_PHONE = personText(f, "W_PHONE", f.workPhone.trimmed().left(len::WorkPhone));
    r.DATE_BRS = f.dateBrs;
    r.H_ADDR = personText(f, "H_ADDR", f.address.left(len::Address));
    r.H_PHONE = personText(f, "H_PHONE", f.homePhone.trimmed().left(len::HomePhone));
    r.M_PHONE = personText(f, "M_PHONE", f.mobilePhone.trimmed().left(len::MobilePhone));
    r.P_NUM = personText(f, "P_NUM", f.serNum.trimmed().left(len::SerNum));
    r.P_ISSUED = personText(f, "P_ISSUED", f.issued.trimmed().left(len::Issued));
    r.P_ISSUEDAY = f.issueDay;
    r.REGISTRATION = personText(f, "REGISTRATION", f.registration.left(len::Registration));
    r.CARD_STS = f.status < 0 ? 0 : f.status;
    r.LOST_KD = QString::number(f.lost);
    r.Decision = personText(f, "DECISION", f.decision.left(len::Decision));
    if (state.CliN >= 1)
        r.CLI_N = state.CliN;
    r.GettingDATE = f.gettingDate;
    r.CELLPOSITION = f.numProp.left(len::NumProp);
    r.kept = keptColumns(f, staff);
    return r;
}

// The person row written from the fields; the texts left as loaded as
// stored (PersonRow::kept).
void writePerson(db::Transaction& tr, const PersonRow& row, const Fields&)
{
    updatePerson(tr, row);
}

int firmOfPlant(db::Transaction& tr, int plantId)
{
    return db::scalar(tr, QString::fromUtf8(mdmsql::QFFirm), {plantId}).toInt();
}

// Where the person found by QDublUser works, for the duplicate question.
QString whereWorks(db::Transaction& tr, const QVariantList& found)
{
    const QVariant org = found.value(1);
    const QVariant dep = found.value(2);
    if (found.value(3).toString().trimmed() == QLatin1String("1")) {
        if (!dep.isNull())
            if (const auto d = firstRow(tr, orgsql::QFNDep, {dep.toInt()}))
                return QStringLiteral("отделе ") + d->value(0).toString();
        return QStringLiteral("штате");
    }
    if (!org.isNull())
        if (const auto o = firstRow(tr, orgsql::QFNOrg, {org.toInt()}))
            return QStringLiteral("организации \"") + o->value(0).toString() + QLatin1Char('"');
    return QStringLiteral("сторонней организации");
}

// The name of a person a duplicate look-up found, from its parts.
QString foundName(const QVariantList& found)
{
    return personname::full(found, 0);
}

QString tabNText(const QString& number, const QString& fio)
{
    return QStringLiteral("Сотрудник с табельным номером ") + number +
           QStringLiteral(" уже существует! ФИО сотрудника - ") + fio +
           QStringLiteral(". Запись не возможна.");
}

} // namespace

PersonPass readPersonPass(db::Transaction& tr, int uid)
{
    PersonPass p;
    if (const auto r = firstRow(tr, sql::QPersonPass, {uid})) {
        p.cellPosition = r->value(0).toString().trimmed();
        p.lost = r->value(1).toString().trimmed();
        p.gettingDate = r->value(2).toDate();
    }
    return p;
}

QString staleCardText()
{
    return QStringLiteral("Карта пользователя изменена на другом рабочем месте! Запись не выполнена. "
                          "Откройте карточку заново.");
}

QString saveErrorText(const QString& databaseText)
{
    return QStringLiteral("Ошибка при записи данных:\n") + databaseText;
}

QString timeErrorText()
{
    return QStringLiteral("Некорректное время");
}

QString dateErrorText(const QString& text)
{
    return datefield::errorText(text);
}

QString dateErrorText(const QString& text, const QString& caption)
{
    return datefield::errorText(text) + QStringLiteral(" в поле \"") + caption + QLatin1Char('"');
}

QString capitalized(const QString& text)
{
    return fieldtext::capitalised(text, fieldtext::Rest::Kept);
}

std::optional<QTime> readExpiryTime(const QString& text)
{
    const timefield::Reading r = timefield::read(text);
    if (r.empty)
        return QTime(0, 0);
    if (!r.time.isValid())
        return std::nullopt;
    return r.time;
}

std::optional<UserType> readUserType(db::Transaction& tr, int cliKind)
{
    const auto row = firstRow(tr, mdmsql::QTip, {cliKind});
    if (!row)
        return std::nullopt;
    return UserType{row->value(1).toString().trimmed(), row->value(0).toString()};
}

void UpdateUserData(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state, int Tp,
                    int PP)
{
    const std::optional<UserType> type = readUserType(tr, f.cliKind);
    UserType t = type.value_or(UserType{});
    t.indication = QString::number(Tp);
    writePerson(tr, personRow(f, state, t, PP), f);
    if (state.CliTp != f.cliKind)
        journal(tr, env, state, f, histuser::heUserTypeChanged,
                QStringLiteral("новый тип пользователя - ") + t.name, f.cardHex);
}

void UpdateCard(db::Transaction& tr, const Fields& f, const State& state, int Tp, int Frm)
{
    const std::optional<UserType> type = readUserType(tr, f.cliKind);
    cardrows::CardRow row;
    if (Tp == 1) {
        if (f.depId)
            if (const auto d = firstRow(tr, orgsql::QFNDep, {*f.depId}))
                row.depar = d->value(0).toString();
        row.job = cardrows::textOrNone(f.jobText);
    } else {
        if (f.orgId)
            if (const auto o = firstRow(tr, orgsql::QFNOrg, {*f.orgId}))
                row.depar = o->value(0).toString();
        row.job = f.alJob.trimmed();
    }
    if (Tp != 1)
        row.job = cardText(f, "JOB", f.alJob.trimmed());
    row.cliN = state.CliN;
    row.fName = cardText(f, "F_NAME", f.fName);
    row.sName = cardText(f, "S_NAME", f.sName);
    row.mName = cardText(f, "M_NAME", f.mName);
    row.number = cardText(f, Tp == 1 ? "TABN" : "NUM", f.number);
    if (f.cliKind >= 0)
        row.cliKind = f.cliKind;
    row.birth = f.dateBrs;
    row.level = f.level;
    row.lost = QString::number(f.lost);
    row.issueDate = f.gettingDate;
    row.serNo = cardText(f, "P_NUM", f.serNum);
    row.issued = cardText(f, "P_ISSUED", f.issued);
    row.issueDay = f.issueDay;
    row.hAddr = cardText(f, "H_ADDR", f.address);
    row.hPhone = cardText(f, "H_PHONE", f.homePhone);
    row.wPhone = cardText(f, "W_PHONE", f.workPhone);
    row.registration = cardText(f, "REGISTRATION", f.registration);
    if (type)
        row.typeName = type->name;
    row.cellPosition = f.numProp;
    row.firmId = Frm;
    cardrows::writeCard(tr, row);
}

void DatExpireCard(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state)
{
    const std::optional<QTime> time = readExpiryTime(f.expTime);
    if (!time)
        throw Refusal(timeErrorText());
    const QDateTime until(f.expDate, *time, Qt::UTC);
    cardrows::writeValidity(tr, state.CliN, until);
    journal(tr, env, state, f, histuser::heExpiryChanged,
            QStringLiteral("новый срок действия карты пользователя по ") +
                until.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
            f.cardHex);
}

void SavePhoto(db::Transaction& tr, const CardDesk& env, const Fields& f, const State& state,
               const QByteArray& bytes)
{
    cardrows::savePersonPhoto(tr, state.UID, bytes);
    journal(tr, env, state, f, histuser::hePhotoChanged,
            QStringLiteral("изменение фотографии пользователя ") + nameOf(f), {});
}

QString checkNameTexts(QString& fName, QString& sName, QString& mName, QString& number, bool staff)
{
    return fieldtext::check(
        {{QStringLiteral("Фамилия"), &fName, len::Name},
         {QStringLiteral("Имя"), &sName, len::Name},
         {QStringLiteral("Отчество"), &mName, len::Name},
         {staff ? QStringLiteral("Табельный номер") : QStringLiteral("Номер карты"), &number, len::Number}});
}

QString checkTexts(Fields& f, bool staff)
{
    using fieldtext::Lines;
    if (QString refused = checkNameTexts(f.fName, f.sName, f.mName, f.number, staff); !refused.isEmpty())
        return refused;
    return fieldtext::check({{QStringLiteral("Должность"), &f.alJob},
                             {QStringLiteral("Серия / номер"), &f.serNum},
                             {QStringLiteral("Кем выдан"), &f.issued},
                             {QStringLiteral("Регистрация"), &f.registration, 0, Lines::Multi},
                             {QStringLiteral("Домашний адрес"), &f.address, 0, Lines::Multi},
                             {QStringLiteral("Домашний телефон"), &f.homePhone},
                             {QStringLiteral("Рабочий телефон"), &f.workPhone},
                             {QStringLiteral("Сотовый телефон"), &f.mobilePhone},
                             {QStringLiteral("Уведомление"), &f.decision, 0, Lines::Multi}});
}

namespace
{

// The checks and questions before anything is written; false: stop.
struct Checked {
    UserType type;
    int Tp = 0;
    int PP = 0;
    int Frm = 0;
    bool levelAccepted = false;
    QByteArray photo;
};

std::optional<Checked> check(const CardDesk& env, Fields& f, State& state, SaveResult& result)
{
    IMessages& msg = env.messages;
    for (const auto& [column, name] :
         {std::pair{"F_NAME", &f.fName}, std::pair{"S_NAME", &f.sName}, std::pair{"M_NAME", &f.mName}}) {
        const QString shown = capitalized(*name);
        if (shown != *name)
            f.kept.remove(QLatin1String(column)); // the save changes what the field showed
        *name = shown;
    }

    db::Transaction tr(env.database, db::Transaction::ReadOnly);
    const std::optional<UserType> type = f.cliKind >= 0 ? readUserType(tr, f.cliKind) : std::nullopt;
    if (!type) {
        msg.warning(QStringLiteral("Тип пользователя не определен! Запись не возможна."));
        return std::nullopt;
    }
    Checked c;
    c.type = *type;
    c.Tp = type->indication.toInt();
    const bool staff = c.Tp == 1;
    if (const QString refused = checkTexts(f, staff); !refused.isEmpty()) {
        msg.warning(refused);
        return std::nullopt;
    }
    const QString number = f.number;
    if (staff) {
        if (!f.plantId)
            f.plantId = env.session.OperPlantId;
        if (!env.session.IsSuperAdmin && *f.plantId != env.session.OperPlantId) {
            msg.warning(
                QStringLiteral("Вы пытаетесь перевести сотрудника на предприятие, с которым не имеете "
                               "права работать! Обратитесь к Администратору программы."));
            return std::nullopt;
        }
        c.PP = *f.plantId;
        c.Frm = firmOfPlant(tr, c.PP);
    } else {
        f.plantId = 0;
    }
    if (staff && number.trimmed().isEmpty()) {
        msg.warning(QStringLiteral("Табельный номер сотрудника не может быть пустым! Запись не возможна."));
        return std::nullopt;
    }
    if (f.status < 0)
        f.status = 0;
    const QString name = nameOf(f);

    if (state.NewCard) {
        if (staff)
            if (const auto found = firstRow(tr, sql::QCheckTabN, {number, c.PP})) {
                msg.warning(tabNText(number, foundName(*found)));
                return std::nullopt;
            }
        if (!staff && !number.isEmpty() && f.orgId)
            if (const auto found = firstRow(tr, sql::QCheckTabOrg, {number, *f.orgId}))
                if (!msg.question(
                        QStringLiteral("В этой организации уже существует сотрудник с номером карты ") +
                        number + QStringLiteral(" ! ФИО сотрудника - ") + foundName(*found) +
                        QStringLiteral(". Продолжить запись?")))
                    return std::nullopt;
        if (!f.fName.isEmpty() || !f.sName.isEmpty())
            if (const auto found = firstRow(tr, mdmsql::QDublUser, {f.fName, f.sName, f.mName}))
                if (!msg.question(QStringLiteral("Сотрудник ") + name + QStringLiteral(" уже существует в ") +
                                  whereWorks(tr, *found) + QStringLiteral(". Продолжить сохранение?")))
                    return std::nullopt;
    } else if (staff) {
        if (const auto found = firstRow(tr, sql::QChTabN, {number, c.PP, state.UID})) {
            msg.warning(tabNText(number, foundName(*found)));
            return std::nullopt;
        }
    }
    tr.commit();

    const bool card = state.CliN > 0;
    if (card && state.FExp) {
        if (!f.expDate.isValid()) {
            msg.warning(dateErrorText(f.expDate.toString(QStringLiteral("dd.MM.yyyy"))));
            return std::nullopt;
        }
        if (!readExpiryTime(f.expTime)) {
            msg.warning(timeErrorText());
            return std::nullopt;
        }
    }
    if (card && state.FLevel) {
        if (f.status == csIssued && f.level == cardlevel::Blocked) {
            msg.information(QStringLiteral("Для блокировки пропуска используйте кнопку \"Заблокировать\"!"));
            f.level = state.shown.level;
            result.levelBack = true;
        } else if (f.status == csBlocked && f.level != cardlevel::Blocked) {
            msg.information(
                QStringLiteral("Для разблокирования пропуска используйте кнопку \"Разблокировать\"!"));
            f.level = cardlevel::Blocked;
            result.levelBack = true;
        } else {
            c.levelAccepted = true;
        }
    }
    return c;
}

} // namespace

SaveResult BBSaveClick(const CardDesk& env, Fields& f, State& state, const DoorList& doors,
                       const Picture& picture)
{
    SaveResult result;
    std::optional<Checked> checked;
    try {
        checked = check(env, f, state, result);
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        env.messages.error(saveErrorText(e.text()));
        return result;
    }
    if (!checked)
        return result;
    Checked& c = *checked;
    if (state.FPhoto) {
        try {
            c.photo = photo::pictureBytes(picture);
        } catch (const std::exception& e) {
            env.messages.error(QStringLiteral("Ошибка записи фотографии: ") +
                               QString::fromStdString(e.what()));
            return result;
        }
    }

    const bool card = state.CliN > 0;
    State next = state;
    QString maskOld = doors.maskOld;
    int writtenLevel = f.level;
    try {
        CardChange change(env.database, env.send);
        db::Transaction& tr = change.transaction();
        if (!state.NewCard) {
            change.lockPerson(state.UID);
            const auto stored = firstRow(tr, sql::QPersonCard, {state.UID});
            const int storedCli = stored && !stored->value(0).isNull() ? stored->value(0).toInt() : 0;
            if (stored && storedCli != qMax(state.CliN, 0))
                throw Refusal(staleCardText());
            // A pass number, lost count or issue date changed elsewhere is not written back.
            if (state.shownPass && readPersonPass(tr, state.UID) != *state.shownPass)
                throw Refusal(staleCardText());
        }
        CardSnapshot now;
        if (card) {
            now = change.lock(state.CliN);
            if (now.holderId != state.UID || now.status != state.shown.status ||
                now.level != state.shown.level)
                throw Refusal(staleCardText());
            if (!c.levelAccepted)
                writtenLevel = now.level;
        }

        const QString name = personName(f.fName, f.sName, f.mName);
        if (state.NewCard) {
            next.UID = static_cast<int>(env.database.genId(QStringLiteral("GEN_PERSONNEL")));
            PersonRow row = personRow(f, next, c.type, c.PP);
            row.CLI_N.reset();
            row.GettingDATE = QDate();
            row.CELLPOSITION = QString();
            insertPerson(tr, row);
            journal(tr, env, next, f, histuser::heUserAdded,
                    QStringLiteral("добавление пользователя ") + name, {});
            next.NewCard = false;
        } else {
            UpdateUserData(tr, env, f, next, c.Tp, c.PP);
        }

        if (card) {
            Fields written = f;
            written.level = writtenLevel;
            UpdateCard(tr, written, next, c.Tp, c.Frm);
            if (state.FDoor)
                maskOld = SetDoors(tr, env.session, env.clock, doors.doors, doors.ticks, state.CliN,
                                   doors.maskOld, DoorJournalSubject{next.UID, f.cardHex, name, f.number});
        }
        if (state.FPhoto) {
            SavePhoto(tr, env, f, next, c.photo);
            if (card)
                cardrows::copyPhotoToCard(tr, next.UID, state.CliN);
        }
        if (card && state.FExp)
            DatExpireCard(tr, env, f, next);
        if (card && c.levelAccepted) {
            cardrows::setLevel(tr, state.CliN, f.level);
            journal(tr, env, next, f, histuser::heAccessLevelChanged,
                    QStringLiteral("новый уровень доступа - ") + QString::number(f.level), f.cardHex);
        }
        if (card)
            change.touch(state.CliN);
        next.shownPass = readPersonPass(tr, next.UID);
        change.commit();
        if (card) {
            now.level = writtenLevel;
            now.fName = f.fName;
            next.shown = now;
        }
    } catch (const Refusal& r) {
        env.messages.warning(r.text());
        return result;
    } catch (const db::Error& e) {
        if (e.isConnectionLost())
            throw;
        // A row another workstation holds (the card's validity, doors,
        // photos) is told as every card change tells it; so is a card row
        // it has added and not committed, which meets the one written here
        // after its delete as a repeated key.
        if (e.isLockConflict() || (card && e.isUnique()))
            env.messages.warning(CardChange::busyText());
        else
            env.messages.error(saveErrorText(e.text()));
        return result;
    }

    next.CliTp = f.cliKind;
    next.FExp = next.FLevel = next.FPhoto = next.FDoor = false;
    const bool added = state.NewCard;
    state = next;
    if (card)
        f.level = writtenLevel;
    if (added && env.session.Ini) {
        try {
            env.session.Ini->writeInteger(section(), keyNewCliTp(), f.cliKind);
            if (c.Tp != 1)
                env.session.Ini->writeInteger(section(), keyNewOrg(), f.orgId.value_or(0));
        } catch (const IniWriteError&) {
            // The presets are a convenience; the person is stored.
        }
    }
    result.saved = true;
    result.maskOld = maskOld;
    env.messages.information(QStringLiteral("Запись выполнена."));
    return result;
}

std::optional<StoredCard> readStoredCard(db::Transaction& tr, int uid)
{
    if (uid == 0)
        return std::nullopt;
    const QList<QVariantList> rows = db::selectAll(tr, QString::fromUtf8(sql::QStoredCard), {uid});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows.first();
    StoredCard c;
    c.cliN = r.value(0).toInt();
    c.hex = c.cliN > 0 ? r.value(2).toString() : QString();
    c.dec = c.cliN > 0 ? r.value(3).toString() : QString();
    c.status = r.value(1).toInt();
    const QDateTime got = r.value(4).toDateTime();
    c.gettingDate = got.isValid() ? got.date() : QDate();
    c.level = c.cliN > 0 && !r.value(5).isNull() ? r.value(5).toInt() : 1;
    c.lost = r.value(6).toInt();
    c.passNumber = r.value(7).toString();
    return c;
}

CardView storedView(CardDesk& desk, int uid)
{
    CardView view;
    try {
        db::Transaction tr(desk.database, db::Transaction::ReadOnly);
        const std::optional<StoredCard> card = readStoredCard(tr, uid);
        tr.commit();
        if (card) {
            view.card = card;
            view.expiryCleared = true;
        }
    } catch (const db::Error& e) {
        if (!desk.lostConnection || !desk.lostConnection(e))
            desk.messages.error(e.text());
    }
    return view;
}

} // namespace usercard
