#pragma once
// The regular visitor of a guest card or paper pass given at the desk by the
// visitor list: the names as the desk stores them, the look-up of similar
// visitors, the operator's choice among them, and the registration or update
// of the visitor with its photo inside the transaction of the issue, so that
// a failure leaves no visitor and no photo behind.
//
// The choice is a question: decide() asks it before the card change starts.
// write() then runs in the change's transaction. Values are always bound;
// the list's name filter is taken literally.

#include "core/data/TDMOper.h"
#include "core/data/scopedsql.h"
#include "shared/fieldtext.h"
#include "shared/personname.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

struct TOperatorSession;

namespace db
{
class Database;
class Transaction;
} // namespace db

namespace listvisitor
{

namespace sql
{
// QFindInL: the register's visitors as the desk lists them; line 2 is the
// enterprise line, the name filter goes between it and the order.
inline QStringList QFindInL()
{
    return {
        QStringLiteral("select FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, PASSPORT,"),
        QStringLiteral("APPLIER, APPDEPT, ISHOST, N, WRPHONE, PLANT_ID, COMM,"),
        personname::sql(QStringLiteral("FAMNAME"), QStringLiteral("GIVENNAME"), QStringLiteral("MIDNAME")) +
            QStringLiteral(" as FIO,"),
        QStringLiteral("(select p.NAME from PLANTS p where p.PLANT_ID=VISITORS.PLANT_ID) as PLANT"),
        QStringLiteral("from VISITORS"),
        QStringLiteral("order by FAMNAME, GIVENNAME")};
}
constexpr int FindInLScopeLine = 4;
// QFApplier: the person visited; line 1 takes the enterprise. pID
inline QStringList QFApplier()
{
    return {QStringLiteral("select INDICATION, DEPARTMENT_ID, ORG_ID"),
            QStringLiteral("from PERSONNEL where"), QStringLiteral(" USER_ID=?")};
}
// The visitor chosen, locked for the issue. pN
inline const char* const QLockVisitor = "select * from VISITORS where N=? with lock";
} // namespace sql

// Widths of the VISITORS columns the desk writes.
namespace visitorlen
{
constexpr int Name = 64;
constexpr int Org = 100;
constexpr int Passport = 128;
constexpr int Comm = 255;
} // namespace visitorlen

// A name as this desk stores it: trimmed, the first letter upper-case and
// the rest lower-case.
QString capitalisedName(const QString& name);
// "Пропуск заказан:": item 0 "W", 1 "P", anything else none (empty: null).
QString wrPhone(int comboIndex);

// The enterprise condition of the desk's statements: empty for a
// superadmin; "PLANT_ID in (?,0)" with the enterprise, "PLANT_ID=0" without.
struct Scope {
    QString condition;
    QVariantList params;
};
Scope scope(bool superAdmin, int plantId);
Scope scope(const TOperatorSession& session);

// The list's statement with the enterprise and the name filter: one
// case-insensitive prefix condition for each non-empty trimmed input, the
// text taken literally.
struct Statement {
    QString sql;
    QVariantList params;
};
Statement findInL(const Scope& scope, const QString& f, const QString& s, const QString& m);
// QFApplier scoped for the operator.
ScopedStatement fApplier(const Scope& scope);

enum class DestKind { None, Department, Organisation };
struct Destination {
    DestKind kind = DestKind::None;
    int code = 0;
};

// The visitor as typed at the desk.
struct Typed {
    QString f, s, m;             // capitalised
    QString org, passport, comm; // trimmed
    QString wrphone;             // "W", "P" or empty
    std::optional<int> applier;  // the employee visited
    Destination dest;
    int plant = 0; // "Предприятие:"
    // The register row the form was filled from (0: none) and its texts the
    // fields still show as loaded, by column (lineinput::LoadedTexts): an
    // update of that row writes each back as stored when the save makes of
    // the field what it makes of the stored text.
    int loaded = 0;
    fieldtext::Kept kept;
};

// The similar visitors QFindList finds: surname and first name equal in any
// letter case; the middle name equal in any case, any middle name when none
// is typed, and a visitor without one (empty or NULL) for any.
QList<VisitorRow> similar(db::Database& database, const ScopedStatement& findList, const QString& f,
                          const QString& s, const QString& m);

// How TFFindVis closed.
enum class Choice {
    AddAnother,  // "Добавить еще одного"
    UseExisting, // "Использовать существующего"
    Closed,      // the window's own button: no choice
};
struct FindAnswer {
    Choice choice = Choice::Closed;
    int ui = 0; // the visitor chosen with UseExisting
};
// Shows the similar visitors; "Добавить еще одного" only when canAdd.
using FindWindow = std::function<FindAnswer(const QList<VisitorRow>& found, bool canAdd)>;

// What write() does.
struct Decision {
    int use = 0;        // the visitor chosen; 0: a new one is registered
    bool write = false; // register, or update the chosen one (right L)
};

QString noRightText();
QString missingText();

// The look-up and the choice, before the change. None: the window was
// closed without a choice, the click ends. Throws Refusal(noRightText())
// when a visitor would be registered without the right L.
std::optional<Decision> decide(db::Database& database, const ScopedStatement& findList, const Typed& typed,
                               bool canAdd, const FindWindow& window);

// The organisation typed is the register's own cut to fit the card: the
// register's is longer than the card takes and begins with the typed one.
// The register then keeps its full name; the card and the journal take the
// cut.
bool cardCut(const QString& registered, const QString& typed);

// In the change's transaction: registers the new visitor (N from GEN_BPReq)
// or locks the chosen one and, with the right, updates it (an organisation
// that is its cardCut() left as registered); the visitor's N.
// A chosen visitor that is gone is refused (missingText()); a typed text
// the text rule refuses is refused naming its field (shared/fieldtext.h).
int write(db::Database& database, db::Transaction& tr, const ScopedStatement& fApplier,
          const Decision& decision, const Typed& typed);

// The visitor's photo (PHOTOTAB 1, N) replaced.
void storePhoto(db::Transaction& tr, int n, const QByteArray& jpeg);

} // namespace listvisitor
