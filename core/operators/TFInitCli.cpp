/*
 * Lets an operator log in with a password. The constructor reads the operators into m_rows and
 * fills the chooser in the same order, and FormShow picks the starting entry. BBConnectClick takes
 * the chosen row, has login::tryLogin check the password, and on success copies the operator's
 * fields into the session, runs afterLogin and accepts. The button and the Enter key both reach it
 * through the action m_connect.
 */
#include "core/operators/TFInitCli.h"

#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/bookbox.h"
#include "shared/buttonbox.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFInitCli::TFInitCli(db::Database& database, TOperatorSession& session, IMessages& messages, QWidget* parent)
    : QDialog(parent), m_db(database), m_session(session), m_messages(messages)
{
    setObjectName(QStringLiteral("FInitCli"));
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    // Not kept on top: the messages of a login ("Неверный пароль!") open
    // over it, and a window kept on top would hide them.
    setProperty("helpContext", 101);

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));

    ComboSt = bookBox(this);
    ComboSt->setObjectName(QStringLiteral("ComboSt"));
    ComboSt->setMaxVisibleItems(14);
    ComboSt->setMinimumWidth(200);
    EPass = new QLineEdit(this);
    EPass->setObjectName(QStringLiteral("EPass"));
    EPass->setMaxLength(20);
    EPass->setEchoMode(QLineEdit::Password);

    auto* buttons = new NoDefaultButtonBox(this);
    BBConnect = buttons->addButton(QStringLiteral("Подключиться"), QDialogButtonBox::AcceptRole);
    BBConnect->setObjectName(QStringLiteral("BBConnect"));
    BBCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    // Enter is handled by the dialog itself: never inside the chooser.
    for (QPushButton* b : {BBConnect, BBCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The action is kept because keyPressEvent triggers it, so Enter and the button run the same
    // command.
    m_connect = addButtonCommand(this, BBConnect, [this] { BBConnectClick(); });
    addButtonCommand(this, BBCancel, [this] { reject(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Оператор:"), ComboSt);
    form->addRow(QStringLiteral("Пароль:"), EPass);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // FormCreate: the operators are read once per showing.
    m_rows = login::readOperators(m_db);
    // Item i must stay row i of m_rows, since chosen() turns the chooser's index straight into a
    // row; sorting one without the other would pick the wrong operator.
    for (const login::OperatorRow& r : m_rows)
        ComboSt->addItem(r.NICKNAME, r.OPER_ID);
    // Adding the first item to an empty QComboBox selects it, so the choice is cleared before
    // FormShow decides.
    ComboSt->setCurrentIndex(-1);
    FormShow();
    EPass->setFocus();
}

void TFInitCli::FormShow()
{
    const QString last = settings::lastOperator(IniFile(m_session.IniPath));
    if (!last.isEmpty()) {
        // A remembered nickname that no longer exists leaves the chooser empty.
        ComboSt->setCurrentIndex(ComboSt->findText(last, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (!m_rows.isEmpty()) {
        ComboSt->setCurrentIndex(0);
    }
}

std::optional<login::OperatorRow> TFInitCli::chosen() const
{
    const int i = ComboSt->currentIndex();
    if (i < 0 || i >= m_rows.size())
        return std::nullopt;
    return m_rows[i];
}

void TFInitCli::BBConnectClick()
{
    const std::optional<login::OperatorRow> row = chosen();
    if (!row) {
        m_messages.error(QStringLiteral("Оператор не выбран!"));
        return;
    }
    // The nickname is remembered before the password is checked, so a failed attempt also changes
    // the next preselection.
    try {
        IniFile ini(m_session.IniPath);
        ini.writeString(settings::sectionLogin(), QStringLiteral("Operator"), row->NICKNAME);
    } catch (const IniWriteError&) {
        // Only the preselection of the next login is lost; the login goes on.
    }
    // The FIRM_ID lookup runs only after the password matched, and only for an enterprise above 0.
    const login::LoginResult result = login::tryLogin(
        row, EPass->text(), [this](int plantId) { return login::firmOfPlant(m_db, plantId); });
    if (result.kind != login::LoginResult::Success) {
        ++m_failures;
        m_messages.error(QStringLiteral("Неверный пароль!"));
        // The count runs for the life of the dialog and does not restart when another operator is
        // chosen: the third wrong password shows its message, then closes.
        if (m_failures >= 3)
            reject();
        return;
    }
    // The session is filled first so that afterLogin already sees the new operator; accept() comes
    // last.
    login::apply(result.fields, m_session);
    if (afterLogin)
        afterLogin();
    accept();
}

void TFInitCli::keyPressEvent(QKeyEvent* event)
{
    // Enter in the password field connects; in the chooser it is passed on like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !ComboSt->hasFocus()) {
        m_connect->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}
