/*
 * Puts card and person rows straight into the tables with SQL, so a test can set up a registry
 * state without the program's own windows. clearCards() comes first: it empties the tables and
 * puts back the plant and the card types whose numbers addCard() and addPerson() use as defaults.
 * value() and count() then read back what the code under test left.
 */
#pragma once
// Helpers of the card registry's tests (registration, free cards, expiry):
// card and person rows, and single values.

#include "core/cardchange/cardmodel.h"
#include "core/reader/cardreader.h"
#include "shared/db.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace registrytest
{

inline QVariant value(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(d, sql, params);
}

inline int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    // A value that is null or not a number counts as 0, so a query that finds nothing and a real
    // count of 0 look the same here.
    return value(d, sql, params).toInt();
}

inline void clearCards(db::Database& d)
{
    for (const char* t : {"DBCMDS", "HIST_USER", "HIST_PCARD", "PERSONNEL", "CLITAB", "CLIDOORACCESS",
                          "CLI_EXPIRE", "CLITYPES", "OperFactors", "PLANTS"})
        d.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
    // Plant 0 comes back at once because addPerson() files a person under it unless told
    // otherwise.
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (0, 'Не определено', 0)"));
    // Types: 1 staff, 2 outside organisation, 3 vehicle, 4 and 5 guest.
    const char* const types[][3] = {{"1", "Штатный", "1"},
                                    {"2", "Сторонний", "0"},
                                    {"3", "Автомобиль", "3"},
                                    {"4", "Гость", "4"},
                                    {"5", "Арендатор", "4"}};
    for (const auto& t : types)
        d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (?, ?, ?)"),
                  {QString::fromLatin1(t[0]).toInt(), QString::fromUtf8(t[1]), QString::fromLatin1(t[2])});
}

// A card row; level 32 unless given.
inline void addCard(db::Database& d, int n, qint32 code, const QString& fName, int level = 32, int kind = 1)
{
    // NUM_KD is worked out from the same code as CODE, so the two columns of a row agree.
    d.execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND, FIRM_ID) "
                             "values (?, ?, ?, ?, ?, ?, 0)"),
              {n, code, cardcode::toHex(code), fName, level, kind});
}

inline void addExpiry(db::Database& d, int cliN, const QDateTime& at)
{
    d.execute(QStringLiteral("insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (?, ?)"), {cliN, at});
}

// A person holding card cliN (0: none) with the status given.
inline void addPerson(db::Database& d, int uid, int cliN, int status,
                      const QString& indication = QStringLiteral("1"), int plant = 0,
                      const QVariant& keptLevel = {})
{
    // The texts carry the uid to keep people apart: uid 7 gives "Иванов7", "Т7" and "Н7". CLI_KIND
    // is 1 for indication "1" and 2 for any other, guests and vehicles included.
    d.execute(QStringLiteral(
                  "insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, TABN, NUM, "
                  "PLANT_ID, CARD_STS, LEVEL_KD, CLI_KIND) values (?, ?, ?, ?, 'Иван', 'Иванович', ?, ?, ?, "
                  "?, ?, ?)"),
              {uid, indication, cliN > 0 ? QVariant(cliN) : QVariant(), QStringLiteral("Иванов%1").arg(uid),
               QStringLiteral("Т%1").arg(uid), QStringLiteral("Н%1").arg(uid), plant, status, keptLevel,
               indication == QLatin1String("1") ? 1 : 2});
}

} // namespace registrytest
