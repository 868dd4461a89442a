/*
 * Shows the dialog that connects to a database and runs a script file on it. The constructor
 * builds the widgets and then fills them from the settings; from there each button leads to one
 * click method. The test button and the script run share a single connection, made from what the
 * edits hold at that moment, and the script run reuses it while it still matches them. Reading,
 * judging and running the script is left to the functions of script.h, whose result is turned here
 * into messages, a list window or error output. Only the script path is written back to the
 * settings, on closing.
 */
#include "tools/pomarel/TForm1.h"

#include "shared/TFErrList.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "tools/pomarel/script.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace pomarel
{

namespace
{

QString sectionPomarel()
{
    return QStringLiteral("Pomarel");
}

QString keyFESkr()
{
    return QStringLiteral("FESkr");
}

QString noConnectionText()
{
    return QStringLiteral("Нет соединения с БД!");
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The filling comes last because it writes into edits created above it. The two function members
// get their dialog defaults here, so a caller can replace them only after construction.
TForm1::TForm1(db::Database& database, IniFile& ini, IMessages& messages, IErrorReporter& errors,
               QWidget* parent)
    : QDialog(parent), m_db(database), m_ini(ini), m_messages(messages), m_errors(errors)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Выполнить скрипт"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    auto* connectionBox = new QGroupBox(QStringLiteral("Параметры подключения к БД Таврен"), this);
    EServ = lineEdit("EServ", connectionBox);
    EBase = lineEdit("EBase", connectionBox);
    EBase->setMinimumWidth(320);
    EUser = lineEdit("EUser", connectionBox);
    EPass = lineEdit("EPass", connectionBox);
    EPass->setEchoMode(QLineEdit::Password);
    bbConnect = button(QStringLiteral("Выполнить соединение"), "bbConnect", connectionBox);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сервер"), EServ);
    form->addRow(QStringLiteral("Путь к БД"), EBase);
    form->addRow(QStringLiteral("Пользователь"), EUser);
    form->addRow(QStringLiteral("Пароль"), EPass);
    auto* connectionLayout = new QVBoxLayout(connectionBox);
    connectionLayout->addLayout(form);
    connectionLayout->addWidget(bbConnect, 0, Qt::AlignRight);

    auto* scriptBox = new QGroupBox(QStringLiteral("Укажите путь к скрипту"), this);
    FESkr = lineEdit("FESkr", scriptBox);
    FESkrBrowse = new QToolButton(scriptBox);
    FESkrBrowse->setObjectName(QStringLiteral("FESkrBrowse"));
    FESkrBrowse->setText(QStringLiteral("..."));
    auto* scriptLayout = new QHBoxLayout(scriptBox);
    scriptLayout->addWidget(FESkr, 1);
    scriptLayout->addWidget(FESkrBrowse);

    BBSkript = button(QStringLiteral("Выполнить скрипт"), "BBSkript", this);
    BBClose = button(QStringLiteral("Выход"), "BBClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBSkript);
    buttons->addStretch();
    buttons->addWidget(BBClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connectionBox);
    layout->addWidget(scriptBox);
    layout->addLayout(buttons);

    showErrorList = [](TFErrList& list) { list.exec(); };
    chooseScriptFile = [this](const QString& current) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), current);
    };

    addButtonCommand(this, bbConnect, [this] { bbConnectClick(); });
    addButtonCommand(this, BBSkript, [this] { BBSkriptClick(); });
    addButtonCommand(this, FESkrBrowse, [this] { FESkrBrowseClick(); });
    // reject() ends in done(), so leaving by this button stores the script path too.
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TForm1::FormCreate()
{
    const settings::Connection c =
        settings::readConnection(m_ini, settings::sectionLoginK(), pomarel::defaultDatabase());
    // A stored "srv:C:\db\a.gdb" shows as server "srv" and path "C:\db\a.gdb"; a plain
    // "C:\db\a.gdb" leaves the server edit empty.
    const DatabasePlace place = splitDatabase(c.database);
    EServ->setText(place.server);
    EBase->setText(place.path);
    EUser->setText(c.user);
    EPass->setText(c.password);
    FESkr->setText(m_ini.readString(sectionPomarel(), keyFESkr()));
}

// Joins server and path again, the reverse of the split made when the edits were filled. Both the
// connecting and the check for a reusable connection take their values from here, so they compare
// like with like.
db::ConnectParams TForm1::typedParams() const
{
    db::ConnectParams p;
    p.database = databaseString(EServ->text(), EBase->text());
    p.user = EUser->text();
    p.password = EPass->text();
    return p;
}

bool TForm1::ConnectDB()
{
    // The old connection is dropped first: were it left open, a failed attempt could still end
    // with connected() true, and the script would run on the previous database.
    m_db.disconnect();
    const db::ConnectParams p = typedParams();
    try {
        m_db.connect(p);
    } catch (const db::Error&) {
        // Told by the caller as "no connection".
    }
    return m_db.connected();
}

void TForm1::bbConnectClick()
{
    if (ConnectDB())
        m_messages.information(QStringLiteral("Подключение выполнено"));
    else
        m_messages.error(noConnectionText());
}

void TForm1::BBSkriptClick()
{
    // The script runs on the database the edits name: the open connection
    // only while it is that database for that user.
    if (!isTypedConnection(m_db, typedParams()) && !ConnectDB()) {
        // Reached only when the open connection does not match the edits and a new attempt failed
        // as well; a matching connection skips the attempt altogether.
        m_messages.error(noConnectionText());
        return;
    }
    ScriptRun run;
    try {
        // May throw after some statements have already committed, for instance when the connection
        // is lost midway. The error is then reported without a closing message or a list, since no
        // result came back.
        run = runScriptFile(m_db, FESkr->text());
    } catch (const std::exception& e) {
        m_errors.report(e);
        return;
    }
    // The file was refused before any statement ran, so there is neither a database to name nor a
    // list to show.
    if (run.outcome != ScriptRun::Outcome::Ran) {
        m_messages.error(outcomeText(run));
        return;
    }
    // This test has to stay ahead of the closing message and the list: a stopped run also counts
    // as having errors and would otherwise open windows while the program is ending.
    if (run.stopped()) {
        // The program is ending and shows no window: the list goes to the
        // error output.
        std::fputs(qPrintable(errorListLines(run).join(QLatin1Char('\n')) + QLatin1Char('\n')), stderr);
        return;
    }
    // Names the database of the connection itself, the one the statements went to.
    m_messages.information(closingText(run, m_db.params().database));
    if (!run.hasErrors())
        return;
    // The list lives on the stack, so a replacement for showErrorList must be finished with it
    // when it returns.
    TFErrList list(m_messages, this);
    list.addLines(errorListLines(run));
    showErrorList(list);
}

void TForm1::FESkrBrowseClick()
{
    const QString file = chooseScriptFile(FESkr->text());
    // An empty name means the choice was cancelled; the path already typed stays.
    if (!file.isEmpty())
        FESkr->setText(file);
}

// Accepting and rejecting the dialog both pass through here. A failed write is told and swallowed,
// so that settings which cannot be written never keep the window from closing.
void TForm1::done(int r)
{
    try {
        m_ini.writeString(sectionPomarel(), keyFESkr(), FESkr->text());
    } catch (const IniWriteError& e) {
        m_messages.error(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}

} // namespace pomarel
