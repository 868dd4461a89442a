/*
 * Collects a visitor's details for the black list and writes them as a new row or as a change to
 * an existing one. The caller sets CD, setEntry and lockNames before running the dialog; together
 * they decide which write BBAddClick makes. Saving validates the inputs, normalises the names,
 * shows them in the boxes and then writes. Only a successful write closes the dialog, and the
 * caller can then read the surname from FN.
 */
#include "visitors/blacklist/TFAddVisBlack.h"

#include "shared/bookbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/formposition.h"
#include "shared/lineinput.h"
#include "shared/messages.h"
#include "shared/refusal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace
{

const QString Section = QStringLiteral("TFAddVisBlack");

// Builds a combo box that offers known values but also accepts free text up to length characters.
QComboBox* editableList(const QStringList& items, int length, QWidget* parent)
{
    auto* combo = bookBox(parent);
    // This must come before lineEdit() is used below, because a combo box that is not editable has
    // no line edit and returns null.
    combo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    // Adding items selects the first one; resetting the index leaves the field empty, so a known
    // value is not saved unchosen.
    combo->setCurrentIndex(-1);
    combo->lineEdit()->setMaxLength(length);
    return combo;
}

QLineEdit* input(int length, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(length);
    return edit;
}

} // namespace

TFAddVisBlack::TFAddVisBlack(db::Database& database, const TOperatorSession& session, const IClock& clock,
                             IMessages& messages, IErrorReporter& errors, const QStringList& orgs,
                             const QStringList& jobs, IniFile* ini, QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_clock(clock), m_messages(messages),
      m_errors(errors), m_ini(ini)
{
    setWindowTitle(QStringLiteral("Добавление посетителя в чёрный список"));
    namespace len = blacklistlen;
    EF_Name = input(len::Name, this);
    ES_Name = input(len::Name, this);
    EM_Name = input(len::Name, this);
    ComboOrg = editableList(orgs, len::Org, this);
    ComboJob = editableList(jobs, len::Job, this);
    REPass = input(len::Passport, this);
    auto* reasonBox = new QGroupBox(QStringLiteral("Причина занесения в черный список"), this);
    RERes = new QTextEdit(reasonBox);
    RERes->setAcceptRichText(false);
    RERes->setTabChangesFocus(true);
    lineinput::limitText(RERes, len::Comment);
    auto* reasonLayout = new QVBoxLayout(reasonBox);
    reasonLayout->addWidget(RERes);

    auto* buttons = new QDialogButtonBox(this);
    BBAdd = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Фамилия:"), EF_Name);
    form->addRow(QStringLiteral("Имя:"), ES_Name);
    form->addRow(QStringLiteral("Отчество:"), EM_Name);
    form->addRow(QStringLiteral("Организация:"), ComboOrg);
    form->addRow(QStringLiteral("Должность:"), ComboJob);
    form->addRow(QStringLiteral("Паспортные данные:"), REPass);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(reasonBox, 1);
    layout->addWidget(buttons);
    EF_Name->setMinimumWidth(360);

    connect(buttons, &QDialogButtonBox::accepted, this, &TFAddVisBlack::BBAddClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    formposition::restore(this, m_ini, Section);
}

TFAddVisBlack::~TFAddVisBlack() = default;

QStringList TFAddVisBlack::readOrgs(db::Database& database)
{
    // The list is read in its own short read-only transaction, finished before the dialog is
    // shown.
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QStringList items = TDMBuro::visitorOrgs(tr);
    tr.commit();
    return items;
}

QStringList TFAddVisBlack::readJobs(db::Database& database)
{
    db::Transaction tr(database, db::Transaction::ReadOnly);
    const QStringList items = TDMBuro::visitorJobs(tr);
    tr.commit();
    return items;
}

void TFAddVisBlack::setEntry(const blacklist::Entry& e)
{
    EF_Name->setText(e.F_NAME);
    ES_Name->setText(e.S_NAME);
    EM_Name->setText(e.M_NAME);
    // setEditText shows a value even when it is not among the list's items.
    ComboOrg->setEditText(e.N_ORG);
    ComboJob->setEditText(e.JOB);
    REPass->setText(e.PASSPORT);
    RERes->setPlainText(e.COMMENT);
    // The snapshot is read back from the widgets, not copied from e, because the boxes may alter a
    // value, for example by cutting it to their maximum length. Compared with e, such a field
    // would look edited although nobody touched it.
    m_shown = entry();
}

blacklist::Entry TFAddVisBlack::entry() const
{
    return {.F_NAME = EF_Name->text(),
            .S_NAME = ES_Name->text(),
            .M_NAME = EM_Name->text(),
            .N_ORG = ComboOrg->currentText(),
            .JOB = ComboJob->currentText(),
            .PASSPORT = REPass->text(),
            .COMMENT = RERes->toPlainText()};
}

void TFAddVisBlack::lockNames()
{
    // The flag is also passed to the normalising and updating calls; disabling the boxes only
    // stops typing.
    m_namesLocked = true;
    for (QLineEdit* e : {EF_Name, ES_Name, EM_Name})
        e->setEnabled(false);
}

void TFAddVisBlack::BBAddClick()
{
    // The check comes before any box or FN is changed, so a refused entry stays exactly as typed.
    const QString refused = blacklist::entryError(entry());
    if (!refused.isEmpty()) {
        m_messages.error(refused);
        EF_Name->setFocus();
        return;
    }
    const blacklist::Entry typed = entry();
    // CD alone is not enough: setEntry may also prefill a new row while CD is 0, and a row number
    // without setEntry has no snapshot to compare with and takes the plain update below.
    const bool edit = CD != 0 && m_shown;
    const blacklist::Entry e = blacklist::normalised(typed, m_namesLocked);
    // A name left as shown is kept as stored.
    using blacklist::Entry;
    // Pairs each name box with its member so that one loop serves all three. In an edit, a surname
    // still equal to the snapshot is left alone, while a changed one is replaced by its normalised
    // form.
    for (const auto& [box, field] : {std::pair{EF_Name, &Entry::F_NAME}, std::pair{ES_Name, &Entry::S_NAME},
                                     std::pair{EM_Name, &Entry::M_NAME}})
        if (!edit || typed.*field != (*m_shown).*field)
            box->setText(e.*field);
    FN = e.F_NAME;
    try {
        // The text as typed is passed with the snapshot, so that unchanged fields can be told from
        // edited ones. FN comes from the returned entry, since a surname kept as stored may differ
        // from the normalised one in e.
        if (edit)
            FN = blacklist::updateEdited(m_db, CD, typed, *m_shown, m_namesLocked).F_NAME;
        else if (CD != 0)
            blacklist::updateEntry(m_db, CD, e);
        else
            blacklist::enterVisitor(m_db, m_session, m_clock, e);
    } catch (const Refusal& r) {
        m_messages.error(r.text());
        return;
    } catch (const db::Error& error) {
        // A lost connection goes to the error reporter; other database errors become a message.
        // Both leave the dialog open for another try.
        if (error.isConnectionLost())
            m_errors.report(error);
        else
            m_messages.error(blacklist::writeErrorText(error.text()));
        return;
    }
    accept();
}

void TFAddVisBlack::done(int result)
{
    formposition::save(this, m_ini, Section);
    QDialog::done(result);
}
