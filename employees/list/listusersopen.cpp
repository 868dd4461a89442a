// The employee list as the main window opens it.

#include "core/base/appexception.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/mainwindow/TFMain.h"
#include "core/org/TFFindDep.h"
#include "employees/cardeditor/usercardrequest.h"
#include "employees/list/TFListUsers.h"
#include "employees/wiring.h"
#include "visitors/blacklist/TFAddBlack.h"

#include <QApplication>
#include <QGuiApplication>

namespace
{

// pairs of key and shown text of a select's first columns; with a third
// column the text is taken from it when it is not empty.
QList<QPair<int, QString>> pairs(db::Database& database, const QString& sql, const QVariantList& params = {},
                                 bool third = false)
{
    // The pairs keep the row order of the select, so an "order by" in the SQL carries through to
    // the lookup lists. A select without rows gives an empty list, not an error.
    QList<QPair<int, QString>> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, sql, params)) {
        QString text = row.value(1).toString();
        // A row (5, "Shop", "Shop No. 2") gives "Shop No. 2" when third is set and "Shop" when it
        // is not; an empty or null third column also leaves "Shop".
        if (third && !row.value(2).toString().isEmpty())
            text = row.value(2).toString();
        out << qMakePair(row.value(0).toInt(), text);
    }
    tr.commit();
    return out;
}

// The scoped statement ("select * ...") reading only the given columns.
QString narrowed(const ScopedStatement& st, const QString& columns)
{
    // Works on a copy, so the shared statement keeps its full column list. "select *" is 8
    // characters long: "select * from X" becomes "select CODE, NAME from X". A first line that
    // starts differently stays as it is. The statement must have at least one line.
    QStringList lines = st.lines;
    if (lines[0].startsWith(QStringLiteral("select *")))
        lines[0] = QStringLiteral("select ") + columns + lines[0].mid(8);
    return lines.join(u'\n');
}

} // namespace

// Reads the lookup lists, builds the list window over them, fills in its callbacks and runs it
// modally. The function returns when the window closes; if a lookup fails it reports the error and
// opens nothing.
void runListUsers(TFMain& window, printing::SpreadsheetStarter& starter, QWidget* owner)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    db::Database& database = window.mainDM().database();
    TOperatorSession& session = window.session();
    FiltrLookups lookups;
    QHash<int, QString> plants;
    try {
        // FullDepNames decides whether FULL_NAME, the third column, replaces NAME in the list.
        lookups.departments =
            pairs(database, narrowed(window.firm().QDep, QStringLiteral("CODE, NAME, FULL_NAME")),
                  window.firm().QDep.params(), session.FullDepNames);
        lookups.organisations =
            pairs(database, QStringLiteral("select ORG_ID, NAME from AlienOrg order by NAME"));
        lookups.plants = pairs(database, narrowed(window.oper().QMyPlant, QStringLiteral("PLANT_ID, NAME")),
                               window.oper().QMyPlant.params());
        lookups.types = pairs(database, QStringLiteral("select CLI_KIND, KIND_OPIS from CLITYPES "
                                                       "where INDICATION is not null order by KIND_OPIS"));
        for (const auto& p : pairs(database, QStringLiteral("select PLANT_ID, NAME from PLANTS")))
            plants.insert(p.first, p.second);
    } catch (const std::exception& e) {
        // Override cursors stack in Qt, so each way out of the loading needs its own restore;
        // without it the wait cursor would stay on after the error.
        QGuiApplication::restoreOverrideCursor();
        window.appException().report(e);
        return;
    }
    ListUsersContext context{
        .database = database,
        .session = session,
        .messages = window.messages(),
        .errors = window.appException(),
        .clock = window.clock(),
        .starter = starter,
        .send = [&window](int cliN) { return window.ipnsend(cliN); },
        .ini = session.Ini,
        .reader = window.cardReader(),
        .lookups = lookups,
        .plants = plants,
        .depChildren = [&window](int dep) { return listusers::parseCodes(window.firm().FindDepChild(dep)); }};
    TFListUsers list(std::move(context), owner);
    // The callbacks hold list by reference and are stored in list itself, so they cannot outlive
    // it.
    list.openCard = [&window, &list](const UserCardRequest& request) {
        return runUserCard(window, &list, request);
    };
    list.openAddBlack = [&window, &list](int userId) {
        // readPeople queries the database each time the dialog is opened. A failure is reported
        // here because an exception must not pass through Qt's event loop, from which this
        // callback runs.
        try {
            const ScopedStatement& st = window.mainDM().QSt;
            TFAddBlack dialog(window.mainDM().database(), window.session(), window.clock(),
                              window.appException(),
                              TFAddBlack::readPeople(window.mainDM().database(), st.sql(), st.params()),
                              window.session().Ini, &list);
            dialog.preselect(userId);
            dialog.exec();
        } catch (const std::exception& e) {
            window.appException().report(e);
        }
    };
    list.groupLoad = [&window, &starter, &list] {
        openStOrg(window, starter, &list, [&list] { list.reread(); });
    };
    list.groupExtend = [&window, &starter, &list] {
        openPropOrg(window, starter, &list, [&list] { list.reread(); });
    };
    list.filter()->pickDepartment = [&window, &list] {
        TFFindDep picker(window.TreeDep, window.messages(), &list);
        // A cancelled picker gives 0 in place of a department code.
        return picker.exec() == QDialog::Accepted ? picker.CdDep : 0;
    };
    QGuiApplication::restoreOverrideCursor();
    // The filter click comes first; open() is called just when the click has not left the list
    // open, so the list is not opened twice.
    list.SBFiltrClick();
    if (!list.isOpen())
        list.open();
    list.exec();
}
