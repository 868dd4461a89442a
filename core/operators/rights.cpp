/*
 * Turns an operator's letters and account flags into one MenuState, together with the SQL lines
 * that limit look-ups to an enterprise. SetRights() collects the enabled names first and derives
 * the top menus and tool panels from that set, so the order of its steps matters. It touches no
 * window and no statement: scopeLines() only describes the replacement lines, and applyScope()
 * writes them into the statements of the data modules. plantName() reads the enterprise name that
 * Operator carries for the status text.
 */
#include "core/operators/rights.h"

#include "core/base/mainmenu.h"
#include "core/data/TDMFirm.h"
#include "core/data/TDMOper.h"
#include "core/data/TMainDM.h"
#include "shared/db.h"

#include <QHash>

#include <initializer_list>
#include <stdexcept>

namespace rights
{

QString letterOrder()
{
    return QStringLiteral("NKPUAVZRSIBEFQLWDJCGHOYTXMЧЖЗУДЛ");
}

namespace
{

// Collected into a set, so a name granted by two letters is held once: W and D both give NRetG and
// SBReturn.
QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> s;
    for (const char* n : list)
        s.insert(QString::fromLatin1(n));
    return s;
}

bool anyOf(const QSet<QString>& enabled, std::initializer_list<const char*> list)
{
    for (const char* n : list)
        if (enabled.contains(QString::fromLatin1(n)))
            return true;
    return false;
}

} // namespace

// Builds the state afresh on each call; a name missing from the sets is disabled or hidden. With
// letters "Q", operId 5 and no superadmin flag, the letter step adds NReq and SBReq, from which
// step 7 shows NGuest and step 8 shows PBuro.
MenuState SetRights(const Operator& op)
{
    MenuState s;
    // 1. Reset: only the commands of the menu and their buttons stay.
    s.enabled = names({"NRegOp", "N2", "mnuHelp", "NExit", "SBOper", "SBExit"});
    s.shown = names({"NRegOp", "N2", "mnuHelp", "NExit", "PReg"});
    s.impExpCaption = QStringLiteral("Ввоз-вывоз ТМЦ");

    // 2, 4, 5. Status bar.
    s.status = QStringLiteral("  Оператор: ") + op.nick;
    if (!op.superAdmin) {
        // For an operator who is no superadmin, plantId 0 is reported as not defined, while an id
        // without a plantName adds nothing to the text.
        if (op.plantId != 0) {
            if (op.plantName)
                s.status += QStringLiteral("        Предприятие: ") + *op.plantName;
        } else {
            s.status += QStringLiteral("        Предприятие: не определено");
        }
    }
    if (op.testMode)
        s.status += QStringLiteral("        ВНИМАНИЕ! Программа работает в тестовом режиме");

    // 3. Scoping.
    s.scope = scopeLines(op.superAdmin, op.plantId);

    // 6. The letters, in the table's order.
    auto has = [&](const char* letters) {
        // One matching letter is enough: has("OGH") is true for an operator who has only G. The
        // argument is read as UTF-8 because Д, Л, Ч and Ж are Cyrillic; as Latin-1 each would fall
        // into two characters.
        for (const QChar c : QString::fromUtf8(letters))
            if (op.letters.contains(c))
                return true;
        return false;
    };
    auto enable = [&](std::initializer_list<const char*> list) { s.enabled.unite(names(list)); };
    // Operator 1 gets the items of Д and Л without having the letters. This is separate from
    // superAdmin, which lifts the scoping and enables NPlant.
    const bool admin = op.operId == 1;
    if (has("N"))
        enable({"NPar", "NFactors", "NDep", "NJob", "NStruct", "NCReturn", "NOper", "NOrg", "NKpp", "NModel",
                "NSprA", "NFreight", "NPartn", "NTDoc", "NSch"});
    if (has("Д") || admin)
        enable({"NTurn", "NNState"});
    if (has("Л") || admin) {
        // No showWhen() line names NProto, so it has to go into shown here as well as into
        // enabled.
        s.shown.insert(QStringLiteral("NProto"));
        s.enabled.insert(QStringLiteral("NProto"));
    }
    if (has("OGH"))
        enable({"NImpExp", "SBImpExp"});
    if (has("H"))
        enable({"NTrCard"});
    if (has("Y"))
        enable({"NLogT", "SBLogT", "NLogIE", "SBLogIE"});
    if (has("M"))
        enable({"NAbl"});
    if (has("T"))
        enable({"NRep1"});
    if (has("X"))
        enable({"NRep2"});
    // The reports are taken from the menu table, so a new child of NRep needs no change here: a
    // name starting with NGuest falls under J, any other under R.
    for (const mainmenu::Item& i : mainmenu::items()) {
        if (!i.parent || QLatin1String(i.parent) != QLatin1String("NRep"))
            continue;
        const bool guest = QString::fromLatin1(i.name).startsWith(QLatin1String("NGuest"));
        if ((guest && has("J")) || (!guest && has("R")))
            s.enabled.insert(QString::fromLatin1(i.name));
    }
    if (has("Q"))
        enable({"NReq", "SBReq"});
    if (has("L"))
        enable({"NList", "SBList"});
    if (has("W"))
        enable({"NVReq", "SBVReq", "NRetG", "SBReturn"});
    if (has("D"))
        enable({"NVList", "SBVList", "NRetG", "SBReturn"});
    if (has("UAPЧ"))
        enable({"NUsers", "SBUsers"});
    if (has("BE"))
        enable({"NBlack", "SBBlack", "NBlGuest"});
    if (has("F"))
        enable({"NFree", "NGCards", "SBGuest", "SBFree"});
    if (has("VZ"))
        enable({"NTermin", "NNewDoor"});
    if (has("KЖ"))
        enable({"NRegCard", "SBRegCard"});
    if (op.superAdmin)
        enable({"NPlant"});

    // 7. Top menus.
    auto showWhen = [&](const char* name, std::initializer_list<const char*> list) {
        // Reads s.enabled as it stands at the call, so the enable() calls must come first; a name
        // added later would leave its menu or panel hidden.
        if (anyOf(s.enabled, list))
            s.shown.insert(QString::fromLatin1(name));
    };
    showWhen("NNastr", {"NPar", "NTurn"});
    showWhen("NAuto", {"NImpExp", "NRep1", "NKpp", "NLogT", "NTrCard", "NRep2", "NAbl"});
    showWhen("NRep", {"NGuestRep", "NDouble"});
    showWhen("NGuest", {"NVList", "NVReq", "NList", "NReq"});
    showWhen("NUser", {"NUsers", "NBlack"});
    showWhen("NCard", {"NFree", "NRegCard", "NGCards", "NTermin"});
    // 8. Tool panels.
    showWhen("PAuto", {"SBLogT", "SBImpExp", "SBLogIE"});
    showWhen("PBuro", {"SBList", "SBReq", "SBVList", "SBVReq", "SBReturn"});
    showWhen("PUser", {"SBUsers", "SBBlack"});
    showWhen("PCard", {"SBRegCard", "SBFree", "SBGuest"});

    // 9. Paper vehicle passes without the goods desk.
    if (has("G") && !has("O"))
        s.impExpCaption = QStringLiteral("Выдача транспортных пропусков");
    return s;
}

// An entry replaces one whole line of a statement; a text ending in "where" or "and" relies on the
// statement's next line to go on with the condition. For enterprise 7 TMainDM.QSt gets "from
// PERSONNEL where PLANT_ID in (?,0)" with the value 7, for 0 it gets "from PERSONNEL where
// PLANT_ID=0" with no values, and for a superadmin plain "from PERSONNEL".
QList<ScopedLine> scopeLines(bool superAdmin, int plantId)
{
    // C: the enterprise and "not defined" (0); or 0 alone without enterprise.
    const QString c = plantId != 0 ? QStringLiteral("PLANT_ID in (?,0)") : QStringLiteral("PLANT_ID=0");
    // Must stay in step with c: one value for its question mark, none for PLANT_ID=0.
    const QVariantList cp = plantId != 0 ? QVariantList{plantId} : QVariantList{};
    // Goes with PLANT_ID=?, which takes the one enterprise only, whereas c also lets in the rows
    // with 0.
    const QVariantList p{plantId};
    auto line = [&](const char* dataset, int n, const char* unscoped, const QString& scoped,
                    const QVariantList& params) {
        return superAdmin ? ScopedLine{QString::fromLatin1(dataset), n, QString::fromLatin1(unscoped), {}}
                          : ScopedLine{QString::fromLatin1(dataset), n, scoped, params};
    };
    return {
        line("TMainDM.QSt", 1, "from PERSONNEL", QStringLiteral("from PERSONNEL where ") + c, cp),
        line("TDMFirm.QDep", 0, "select * from DEPARTMENT",
             QStringLiteral("select * from DEPARTMENT where PLANT_ID=?"), p),
        line("TDMFirm.QJob", 0, "select * from PROFESSION",
             QStringLiteral("select * from PROFESSION where ") + c, cp),
        line("TDMFirm.QStruct", 1, "from STRUCTURE", QStringLiteral("from STRUCTURE where PLANT_ID=?"), p),
        line("TDMFirm.QRoot", 2, "where (Parent_ID=0) or (Parent_ID is null)",
             QStringLiteral("where ((Parent_ID=0) or (Parent_ID is null)) and (s.PLANT_ID=?)"), p),
        line("TDMFirm.QBranch", 2, "where (s.Child_Id = d.CODE) and",
             QStringLiteral("where (s.Child_Id = d.CODE) and (d.PLANT_ID=?) and"), p),
        line("TDMFirm.QDepByCod", 0, "select NAME, CODE, FULL_NAME from DEPARTMENT",
             QStringLiteral("select NAME, CODE, FULL_NAME from DEPARTMENT where PLANT_ID=?"), p),
        line("TDMOper.QTDep", 0, "select * from DEPARTMENT",
             QStringLiteral("select * from DEPARTMENT where ") + c, cp),
        line("TDMOper.QTJob", 0, "select * from PROFESSION",
             QStringLiteral("select * from PROFESSION where ") + c, cp),
        line("TDMOper.QMyPlant", 1, "from PLANTS", QStringLiteral("from PLANTS where ") + c, cp),
        line("TDMOper.QStReal", 1, "from PERSONNEL where",
             QStringLiteral("from PERSONNEL where ") + c + " and", cp),
        line("TDMOper.QFindList", 0, "select * from VISITORS where",
             QStringLiteral("select * from VISITORS where ") + c + " and", cp),
        line("TDMOper.QBPOper", 1, "from BP_REQUEST", QStringLiteral("from BP_REQUEST where ") + c, cp),
        line("TDMOper.QBPOrg", 1, "from BP_REQUEST where",
             QStringLiteral("from BP_REQUEST where (") + c + ") and", cp),
        line("TDMOper.QBPWhom", 2, "where USER_ID in (select APPLIER from BP_REQUEST)",
             QStringLiteral("where USER_ID in (select APPLIER from BP_REQUEST where ") + c + ")", cp),
        line("TDMOper.QSchem", 1, "from SCHEME_KPP", QStringLiteral("from SCHEME_KPP where ") + c, cp),
    };
}

void applyScope(const QList<ScopedLine>& lines, TMainDM& dm, TDMFirm& firm, TDMOper& oper)
{
    const QHash<QString, ScopedStatement*> statements{
        {QStringLiteral("TMainDM.QSt"), &dm.QSt},
        {QStringLiteral("TDMFirm.QDep"), &firm.QDep},
        {QStringLiteral("TDMFirm.QJob"), &firm.QJob},
        {QStringLiteral("TDMFirm.QStruct"), &firm.QStruct},
        {QStringLiteral("TDMFirm.QRoot"), &firm.QRoot},
        {QStringLiteral("TDMFirm.QBranch"), &firm.QBranch},
        {QStringLiteral("TDMFirm.QDepByCod"), &firm.QDepByCod},
        {QStringLiteral("TDMOper.QTDep"), &oper.QTDep},
        {QStringLiteral("TDMOper.QTJob"), &oper.QTJob},
        {QStringLiteral("TDMOper.QMyPlant"), &oper.QMyPlant},
        {QStringLiteral("TDMOper.QStReal"), &oper.QStReal},
        {QStringLiteral("TDMOper.QFindList"), &oper.QFindList},
        {QStringLiteral("TDMOper.QBPOper"), &oper.QBPOper},
        {QStringLiteral("TDMOper.QBPOrg"), &oper.QBPOrg},
        {QStringLiteral("TDMOper.QBPWhom"), &oper.QBPWhom},
        {QStringLiteral("TDMOper.QSchem"), &oper.QSchem},
    };
    for (const ScopedLine& l : lines) {
        ScopedStatement* st = statements.value(l.dataset);
        // value() gives null for a name not in the table. The line number is compared too, so a
        // scopedLine changed without scopeLines() stops here instead of having the wrong line
        // replaced. Entries before the failing one have already been applied.
        if (!st || st->scopedLine != l.line)
            throw std::logic_error("unknown scoped statement line");
        st->setScope(l.text, l.params);
    }
}

std::optional<QString> plantName(db::Database& database, int plantId)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QString::fromUtf8(firmsql::QPlant));
    q.exec();
    std::optional<QString> name;
    // The statement gets no id, so the row is searched for here by column 0. Without a match name
    // stays empty, and SetRights() then leaves the enterprise's name out of the status text.
    while (q.next())
        if (q.value(0).toInt() == plantId) {
            name = q.value(1).toString();
            break;
        }
    // The loop can stop with rows still unread, so the query is closed before the commit.
    q.close();
    tr.commit();
    return name;
}

} // namespace rights
