/*
 * Moves the program parameters between the database, the settings file and the login session on
 * one side and a Params value on the other. read fills Params; save checks the texts, updates the
 * database inside an open transaction, writes the file, commits, and touches the session last, so
 * a failure at any earlier step leaves the session alone. The texts that read puts in stored are
 * the untouched column values, while save takes from kept those to write back as they were. Guest
 * levels bypass Params: each change is a database write of its own, and inserts and updates check
 * the level first.
 */
#include "core/params/factors.h"

#include "core/cardchange/cardmodel.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/fieldtext.h"
#include "shared/inifile.h"
#include "shared/refusal.h"
#include "shared/settings.h"
#include "shared/timefield.h"

#include <optional>

namespace factors
{

namespace
{

// An empty text becomes a null QVariant, so the column gets NULL instead of an empty string.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Exact, case-sensitive match against the three known names: "TWAIN" comes back as it is, while
// "twain" or any other text gives an empty string, meaning none chosen.
QString serviceOf(const QString& stored)
{
    for (const char* s : {"WIA", "TWAIN", "DShow"})
        if (stored == QLatin1String(s))
            return stored;
    return {};
}

// A key of the file as it was, to put back when the save fails.
struct KeptKey {
    QString section, key;
    std::optional<QString> value;
};

// An absent key is kept as nullopt, distinct from a key that is present with an empty value,
// because restore deletes the first and rewrites the second.
KeptKey keep(const IniFile& ini, const QString& section, const QString& key)
{
    KeptKey k{section, key, std::nullopt};
    if (ini.valueExists(section, key))
        k.value = ini.readString(section, key);
    return k;
}

// The try sits inside the loop so that one key that cannot be written does not stop the others
// from being put back.
void restore(IniFile& ini, const QList<KeptKey>& keys)
{
    for (const KeptKey& k : keys) {
        // Putting back is all that is left to try; the save's own error is reported.
        try {
            if (k.value)
                ini.writeString(k.section, k.key, *k.value);
            else
                ini.deleteKey(k.section, k.key);
        } catch (const IniWriteError&) {
        }
    }
}

// The upper bound follows the number of levels in use: level 33 is refused with 32 levels and
// passes with 256.
void checkLevel(const GuestLevel& g, bool use256Levels)
{
    if (!cardlevel::valid(g.level, use256Levels))
        throw Refusal(cardlevel::rangeMessage(use256Levels));
}

} // namespace

// Both queries run in one read-only transaction, each in a scope that ends before the commit. A
// missing row, an invalid time or an empty guest name leaves the matching default of Params in
// place, such as 09:00 for the start.
Params read(db::Database& database, const TOperatorSession& session, const IniFile& ini)
{
    Params p;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    {
        db::Query q(tr, QString::fromUtf8(mdmsql::QParam));
        q.exec();
        if (q.next()) {
            const QDateTime start = q.value(QStringLiteral("GUEST_START")).toDateTime();
            const QDateTime end = q.value(QStringLiteral("GUEST_END")).toDateTime();
            if (start.isValid())
                p.guestStart = start.toString(QStringLiteral("hh:mm"));
            if (end.isValid())
                p.guestEnd = end.toString(QStringLiteral("hh:mm"));
            p.stored.insert(QStringLiteral("NAMEGUEST"), q.value(QStringLiteral("NAMEGUEST")));
            const QString name = q.value(QStringLiteral("NAMEGUEST")).toString();
            if (!name.isEmpty())
                p.nameGuest = name;
            // Only "1" after trimming counts as on; NULL, "0" and other texts read as off. That is
            // why save may write either NULL or "0" for a cleared flag.
            auto on = [&](const char* column) {
                return q.value(QString::fromLatin1(column)).toString().trimmed() == QLatin1String("1");
            };
            p.cliGuest = on("CLIGUEST");
            p.fullDep = on("FULLDEP");
            p.showNotice = on("SHOWNOTICE");
            p.visReq = on("VISREQ");
            p.getImit = on("GETIMIT");
        }
    }
    // The number of levels comes from the session, not from VERSIONTAB, so it is the value the
    // login is working with; save updates both.
    p.use256 = session.Use256Levels;
    {
        db::Query q(tr, QString::fromUtf8(mdmsql::QVers));
        q.exec();
        if (q.next()) {
            const QString update = q.value(QStringLiteral("DOUPDATE")).toString().trimmed();
            const QString version = q.value(QStringLiteral("NEWVERSIONPASS")).toString();
            const QString request = q.value(QStringLiteral("NEWREQUESTPASS")).toString();
            p.stored.insert(QStringLiteral("NEWVERSIONPASS"), q.value(QStringLiteral("NEWVERSIONPASS")));
            p.stored.insert(QStringLiteral("NEWREQUESTPASS"), q.value(QStringLiteral("NEWREQUESTPASS")));
            // One pair of columns holds the paths of either source, and DOUPDATE decides which
            // pair of fields receives them. With "2" the texts go to net and netR, and http and
            // httpR stay empty; with any other value neither pair is filled.
            if (update == QLatin1String("1")) {
                p.doUpdate = FromHttp;
                p.http = version;
                p.httpR = request;
            } else if (update == QLatin1String("2")) {
                p.doUpdate = FromFolder;
                p.net = version;
                p.netR = request;
            }
        }
    }
    tr.commit();

    // A device number outside 1..3 counts as none, so 4 becomes 0; save applies the same rule
    // before writing.
    p.photo = session.PhotoDevice >= 1 && session.PhotoDevice <= 3 ? session.PhotoDevice : 0;
    const settings::Params stored = settings::readParams(ini);
    p.service = serviceOf(stored.service);
    p.manual = stored.manualCardEntry;
    p.test = stored.testMode;
    return p;
}

// Combines the given day with the typed time in UTC. With a fallback of 19:00, a text that yields
// no valid time gives 19:00 on that day.
QDateTime guestTime(const QDate& day, const QString& text, const QTime& fallback)
{
    const QTime t = timefield::read(text).time;
    return QDateTime(day, t.isValid() ? t : fallback, Qt::UTC);
}

QString checkTexts(Params& p)
{
    // These point into p because the check edits the texts in place. With no update source both
    // are null and the local none is checked instead, so paths left in p for a source not chosen
    // can neither cause a refusal nor be altered.
    QString* version = p.doUpdate == FromHttp ? &p.http : p.doUpdate == FromFolder ? &p.net : nullptr;
    QString* request = p.doUpdate == FromHttp ? &p.httpR : p.doUpdate == FromFolder ? &p.netR : nullptr;
    QString none;
    const bool http = p.doUpdate == FromHttp;
    return fieldtext::check(
        {{QStringLiteral("Наименование гостевой карты"), &p.nameGuest, NameGuestLength},
         {http ? QStringLiteral("Путь к файлу обновлений ПО \"Арвелит\" на HTTP-сервере")
               : QStringLiteral("Сетевой путь к файлу обновлений ПО \"Арвелит\""),
          version ? version : &none, PathLength},
         {http ? QStringLiteral("Путь к файлу обновлений АРМа \"Сервила\" на HTTP-сервере")
               : QStringLiteral("Сетевой путь к файлу обновлений АРМа \"Сервила\""),
          request ? request : &none, PathLength}});
}

void save(db::Database& database, TOperatorSession& session, IniFile& ini, const IClock& clock, Params& p)
{
    if (const QString refused = checkTexts(p); !refused.isEmpty())
        throw Refusal(refused);
    const int photo = p.photo >= 1 && p.photo <= 3 ? p.photo : 0;
    if (p.doUpdate != FromHttp && p.doUpdate != FromFolder)
        p.doUpdate = NoUpdate;
    QString version, request;
    // The copy is taken after the texts are composed and doUpdate is normalised. It reaches p only
    // at the very end, so a failed save does not wipe the paths typed for the other source.
    Params cleared = p;
    if (p.doUpdate == FromHttp) {
        version = p.http;
        request = p.httpR;
        cleared.net.clear();
        cleared.netR.clear();
    } else if (p.doUpdate == FromFolder) {
        version = p.net;
        request = p.netR;
        cleared.http.clear();
        cleared.httpR.clear();
    } else {
        cleared.http.clear();
        cleared.httpR.clear();
        cleared.net.clear();
        cleared.netR.clear();
    }
    const QDate today = clock.now().date();
    // A text listed in kept is written as it was read; otherwise the typed one is used, with NULL
    // for an empty text.
    const auto text = [&](const char* column, const QString& typed) {
        return fieldtext::keptOr(p.kept, QLatin1String(column), textOrNull(typed));
    };
    // The order must match the placeholders of both QUpdPar and QInsPar, since the same list is
    // bound to either statement. The two times carry today's date, but read takes back only hours
    // and minutes.
    const QVariantList values{text("NAMEGUEST", p.nameGuest),
                              text("NEWVERSIONPASS", version),
                              text("NEWREQUESTPASS", request),
                              QString::number(p.doUpdate),
                              p.cliGuest ? QVariant(QStringLiteral("1")) : QVariant(),
                              flag(p.fullDep),
                              flag(p.visReq),
                              flag(p.getImit),
                              guestTime(today, p.guestStart, QTime(9, 0)),
                              guestTime(today, p.guestEnd, QTime(19, 0)),
                              p.showNotice ? QVariant(QStringLiteral("1")) : QVariant()};
    const QString levels = p.use256 ? QStringLiteral("USE256") : QStringLiteral("USE32");

    db::Transaction tr(database);
    {
        db::Query q(tr, QString::fromUtf8(QUpdPar));
        q.exec(values);
        // Without its row the settings would be lost: the row is made.
        if (q.rowsAffected() == 0) {
            q.setSql(QString::fromUtf8(QInsPar));
            q.exec(values);
        }
        // Same pattern as above: update first, and insert the row only when the update touched
        // none.
        q.setSql(QString::fromUtf8(QUpd256));
        q.exec({levels});
        if (q.rowsAffected() == 0) {
            q.setSql(QString::fromUtf8(QIns256));
            q.exec({levels});
        }
    }

    // The old values must be read before writeStrings replaces them. The file is written before
    // the commit because its keys can be put back if the commit fails, while a finished commit
    // could not be undone if the file failed.
    const QString s = settings::sectionParams();
    const QList<KeptKey> kept{keep(ini, s, settings::keyService()), keep(ini, s, settings::keyPhoto()),
                              keep(ini, s, settings::keyManualEntry()), keep(ini, s, settings::keyTest())};
    QList<QPair<QString, QString>> keys;
    // With no service chosen the key is left out of the list, so the file keeps its earlier value.
    if (!p.service.isEmpty())
        keys.append({settings::keyService(), serviceOf(p.service)});
    keys.append({settings::keyPhoto(), QString::number(photo)});
    keys.append({settings::keyManualEntry(), flag(p.manual)});
    keys.append({settings::keyTest(), flag(p.test)});
    // All keys or none; a failure leaves the database rolled back.
    ini.writeStrings(s, keys);
    try {
        tr.commit();
    } catch (...) {
        restore(ini, kept);
        throw;
    }

    // Reached only after both the file and the commit succeeded.
    session.PhotoDevice = photo;
    session.ManualCardEntry = p.manual;
    session.Use256Levels = p.use256;
    session.TestMode = p.test;
    p = cleared;
}

// Columns are taken by position, so r[0] and r[1] depend on the select order in QGTip.
QList<GuestLevel> guestLevels(db::Database& database)
{
    QList<GuestLevel> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(QGTip)))
        out.append({r[0].toInt(), r[1].toInt()});
    return out;
}

QString duplicateGuestTypeText()
{
    return QStringLiteral("Такой тип карты уже есть в списке!");
}

// The lookup and the insert share one transaction. A duplicate type throws before the commit, so
// nothing is inserted.
void insertGuestLevel(db::Database& database, const GuestLevel& g, bool use256Levels)
{
    checkLevel(g, use256Levels);
    db::Transaction tr(database);
    {
        db::Query q(tr, QString::fromUtf8(QFTp));
        q.exec({g.cliKind});
        if (q.next())
            throw Refusal(duplicateGuestTypeText());
        q.setSql(QString::fromUtf8(QInsGTip));
        q.exec({g.cliKind, g.level});
    }
    tr.commit();
}

// The level is bound first and the type second, the reverse of the insert. A type that is not
// listed matches no row, and no refusal is raised for it.
void updateGuestLevel(db::Database& database, const GuestLevel& g, bool use256Levels)
{
    checkLevel(g, use256Levels);
    database.execute(QString::fromUtf8(QUpdGTip), {g.level, g.cliKind});
}

void deleteGuestLevel(db::Database& database, int cliKind)
{
    database.execute(QString::fromUtf8(QDelGTip), {cliKind});
}

} // namespace factors
