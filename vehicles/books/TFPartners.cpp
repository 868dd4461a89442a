/*
 * Runs the partners book on BookDialog with a search by the beginning of the short name, and keeps
 * the window's position through formposition. pick() wraps the whole visit for a vehicle window:
 * run the book, read the partners again, refill the boxes, then set the chosen one.
 */
#include "vehicles/books/TFPartners.h"

#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/help.h"
#include "vehicles/books/refbooks.h"
#include "vehicles/boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{
const QString Section = QStringLiteral("FPartners");
} // namespace

TFPartners::TFPartners(db::Database& database, IMessages& messages, IErrorReporter& errors, IniFile* ini,
                       QWidget* parent)
    : BookDialog(database, messages, errors, refbooks::partnersBook(), parent), m_ini(ini)
{
    setObjectName(QStringLiteral("FPartners"));
    setWindowTitle(QStringLiteral("Справочник контрагентов"));
    help::setHelpContext(this, 151);
    resize(1100, 560);
    EFind = new QLineEdit(this);
    EFind->setObjectName(QStringLiteral("EFind"));
    EFind->setMaxLength(64);
    m_tools->addWidget(new QLabel(QStringLiteral("Поиск по краткому наименованию:"), this));
    m_tools->addWidget(EFind);
    connect(EFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Clearing the search leaves the current row where it is.
        if (!text.isEmpty())
            locate([&](const vbook::Row& r) {
                return r.values.value(0).toString().startsWith(text, Qt::CaseInsensitive);
            });
    });
    reload();
    formposition::restore(this, m_ini, Section);
}

void TFPartners::pick(db::Database& database, IMessages& messages, IErrorReporter& errors, IniFile* ini,
                      QWidget* parent, const std::function<int(QDialog&)>& exec,
                      const QList<QComboBox*>& partnerBoxes, QComboBox* target)
{
    int picked = 0;
    {
        TFPartners w(database, messages, errors, ini, parent);
        if (exec(w) == QDialog::Accepted)
            picked = w.CP();
    }
    // Read even after a cancelled run, because partners may have been edited in the book
    // meanwhile.
    try {
        db::Transaction tr(database, db::Transaction::ReadOnly);
        const QList<TDMBuro::CodeName> partners = TDMBuro::partners(tr);
        tr.commit();
        for (QComboBox* c : partnerBoxes)
            boxes::refill(c, partners);
    } catch (const db::Error& e) {
        errors.report(e);
    }
    // Must follow the refill, so that a partner added during this visit is already in the target's
    // list.
    if (picked > 0)
        boxes::setCode(target, picked);
}

void TFPartners::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so the place is saved either way.
    formposition::save(this, m_ini, Section);
    BookDialog::done(result);
}

QString TFPartners::checkRow(vbook::Row& row)
{
    QString name = row.values[0].toString();
    QString full = row.values[1].toString();
    // checkPartner() may fill in full, which is why it is copied back into the row.
    const QString refused = refbooks::checkPartner(name, full);
    row.values[1] = full;
    return refused;
}
