/*
 * Lets the operator pick a person and type a reason, then hands both to addblack::enter when the
 * dialog is confirmed. The list of people is not read by the dialog itself: readPeople turns query
 * rows into pairs of id and shown name, and the constructor stores each id as the item's data.
 * Saving takes the id back from the selected item, so the shown text is never parsed. A refusal
 * keeps the dialog open.
 */
#include "visitors/blacklist/TFAddBlack.h"

#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/inifile.h"
#include "shared/lineinput.h"
#include "shared/personname.h"
#include "shared/refusal.h"
#include "visitors/blacklist/addblack.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
const QString Section = QStringLiteral("TFAddBlack");
}

// The database, session, clock and error reporter are held by reference, so they must outlive the
// dialog.
TFAddBlack::TFAddBlack(db::Database& database, const TOperatorSession& session, const IClock& clock,
                       IErrorReporter& errors, const QList<QPair<int, QString>>& people, IniFile* ini,
                       QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_clock(clock), m_errors(errors), m_ini(ini)
{
    setWindowTitle(QStringLiteral("Добавление в чёрный список"));
    ComboSt = bookBox(this);
    for (const auto& p : people)
        ComboSt->addItem(p.second, p.first);
    // A filled combo box selects its first item by itself; clearing that keeps a person nobody
    // chose from being entered.
    ComboSt->setCurrentIndex(-1);
    auto* reasonBox = new QGroupBox(QStringLiteral("Укажите причину занесения в черный список"), this);
    RERes = new QTextEdit(reasonBox);
    RERes->setAcceptRichText(false);
    // Otherwise Tab would type a tab character into the reason instead of moving on to the
    // buttons.
    RERes->setTabChangesFocus(true);
    auto* reasonLayout = new QVBoxLayout(reasonBox);
    reasonLayout->addWidget(RERes);
    auto* buttons = new QDialogButtonBox(this);
    BBSave = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите ФИО:"), this));
    layout->addWidget(ComboSt);
    layout->addWidget(reasonBox, 1);
    layout->addWidget(buttons);

    // The reason is kept to its column.
    lineinput::limitText(RERes, addblack::ReasonLength);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFAddBlack::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    formposition::restore(this, m_ini, Section);
}

TFAddBlack::~TFAddBlack() = default;

QList<QPair<int, QString>> TFAddBlack::readPeople(db::Database& database, const QString& sql,
                                                  const QVariantList& params)
{
    QList<QPair<int, QString>> people;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, sql, params)) {
        // The name starts at column 1 and the number is column 4. A number of 0042 gives "name
        // (0042)"; a null or absent one converts to an empty string and leaves the name alone.
        QString shown = personname::full(row, 1);
        const QString tabn = row.value(4).toString();
        if (!tabn.isEmpty())
            shown += QStringLiteral(" (") + tabn + u')';
        people << qMakePair(row.value(0).toInt(), shown);
    }
    tr.commit();
    return people;
}

void TFAddBlack::preselect(int userId)
{
    // findData gives -1 for an id that is not listed, which clears the selection.
    ComboSt->setCurrentIndex(ComboSt->findData(userId));
}

void TFAddBlack::BBSaveClick()
{
    // With no selection nothing is written and CD is left untouched, but the dialog still closes
    // with OK.
    if (ComboSt->currentIndex() >= 0) {
        CD = ComboSt->currentData().toInt();
        try {
            addblack::enter(m_db, m_session, m_clock, CD, RERes->toPlainText());
        } catch (const Refusal& r) {
            // The reason stays for the operator to correct.
            m_errors.report(r);
            RERes->setFocus();
            return;
        } catch (const std::exception& e) {
            m_errors.report(e);
        }
    }
    accept();
}

void TFAddBlack::done(int result)
{
    // Accepting and rejecting both end in done, so the position is saved either way.
    formposition::save(this, m_ini, Section);
    QDialog::done(result);
}
