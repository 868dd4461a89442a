/*
 * Makes the widgets of the vehicle windows, fills their combo boxes from the database and reads
 * the chosen codes back. The fillers put an entry's code into the item's default data, where code,
 * chosen, setCode and refill look for it, and some add a second value under Qt::UserRole + 1. The
 * opening fillers only append, so they suit boxes that are still empty, while refill replaces the
 * entries and keeps the choice.
 */
#include "vehicles/boxes.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/data/TDMFirm.h"
#include "core/data/scopedsql.h"
#include "core/data/session.h"
#include "shared/bookbox.h"
#include "vehicles/TDMAuto.h"
#include "vehicles/desk/deskrules.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

namespace boxes
{

namespace
{

// Rewrites the text instead of refusing it: whatever the filter drops disappears, and the answer
// is Acceptable for any input.
class PlateValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString kept = desk::plateFiltered(input);
        // The cursor moves back by the number of characters dropped, but not below 0: with 2
        // dropped and the cursor at 5 it lands at 3, at 1 it lands at 0.
        pos -= int(input.size() - kept.size());
        pos = std::max<qsizetype>(0, pos);
        input = kept;
        return Acceptable;
    }
};

} // namespace

QValidator* plateValidator(QObject* parent)
{
    return new PlateValidator(parent);
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = bookBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button could be pressed by Enter typed in another field.
    b->setAutoDefault(false);
    return b;
}

QDoubleSpinBox* weight(QWidget* parent, const char* name)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(2);
    s->setRange(0, 1e9);
    return s;
}

int code(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

// Unlike code, this tells an entry whose code is 0 from no choice at all.
std::optional<int> chosen(const QComboBox* c)
{
    return c->currentIndex() < 0 ? std::nullopt : std::optional<int>(c->currentData().toInt());
}

void setCode(QComboBox* c, int value)
{
    c->setCurrentIndex(c->findData(value));
}

void refill(QComboBox* c, const QList<TDMBuro::CodeName>& entries)
{
    // The code is taken before clear() loses it. If it is gone from the new entries, findData
    // gives -1 and nothing is chosen.
    const int keep = c->currentIndex() < 0 ? -1 : code(c);
    // The box's listeners hear nothing, so a caller must itself refresh whatever depends on the
    // choice.
    const QSignalBlocker quiet(c);
    c->clear();
    for (const TDMBuro::CodeName& e : entries)
        c->addItem(e.NAME, e.CODE);
    c->setCurrentIndex(keep < 0 ? -1 : c->findData(keep));
}

void fill(const QList<QComboBox*>& boxes, const QList<TDMBuro::CodeName>& entries)
{
    for (QComboBox* c : boxes)
        for (const TDMBuro::CodeName& e : entries)
            c->addItem(e.NAME, e.CODE);
}

void fillOrgs(db::Transaction& tr, const QList<QComboBox*>& boxes)
{
    for (const QVariantList& r :
         db::selectAll(tr, QStringLiteral("select ORG_ID, NAME from AlienOrg order by NAME")))
        for (QComboBox* c : boxes)
            c->addItem(r.value(1).toString(), r.value(0).toInt());
}

void fillPlants(db::Transaction& tr, const TOperatorSession& session, const QList<QComboBox*>& all,
                const QList<QComboBox*>& cardOwners)
{
    for (const QVariantList& r : db::selectAll(tr, QString::fromUtf8(firmsql::QPlant))) {
        // An enterprise without a firm counts as firm 0, both for the right checked next and for
        // the value stored with the item.
        const int firm = r.value(2).isNull() ? 0 : r.value(2).toInt();
        const QList<QComboBox*> takers = session.mayUseFirm(firm) ? all + cardOwners : all;
        for (QComboBox* c : takers) {
            c->addItem(r.value(1).toString(), r.value(0).toInt());
            c->setItemData(c->count() - 1, firm, Qt::UserRole + 1);
        }
    }
}

void fillSchemes(db::Transaction& tr, const ScopedStatement& schemes, const QList<QComboBox*>& boxes)
{
    db::Query q(tr, schemes.sql());
    q.exec(schemes.params());
    while (q.next())
        for (QComboBox* c : boxes) {
            c->addItem(q.value(1).toString(), q.value(0).toInt());
            c->setItemData(c->count() - 1, q.value(2), Qt::UserRole + 1);
        }
}

void showScheme(db::Database& database, std::optional<int> scheme, DoorCheckList* doors, QSpinBox* level)
{
    // Unticking comes first, so a missing scheme or a failed read leaves no doors of the scheme
    // shown before.
    doors->setTicks(QList<bool>(doors->doors().size(), false));
    if (!scheme)
        return;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const std::optional<TDMAuto::Mask> mask = TDMAuto::QMask(tr, *scheme);
    tr.commit();
    if (!mask)
        return;
    // A scheme with no level, or with 0, leaves the level box as it was.
    if (mask->level && *mask->level > 0)
        level->setValue(*mask->level);
    doors->applyMask(mask->doors);
}

} // namespace boxes
