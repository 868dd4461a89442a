#include "firstrun/TFMain.h"

#include "firstrun/TFFactors.h"
#include "firstrun/TFHelp.h"
#include "firstrun/TMData.h"
#include "firstrun/firstrun.h"
#include "firstrun/schema.h"
#include "shared/TFCParam.h"
#include "shared/TFErrList.h"
#include "shared/TFWait.h"
#include "shared/db.h"
#include "shared/help.h"
#include "shared/messages.h"
#include "shared/rightsmask.h"
#include "shared/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace firstrun
{

namespace
{

const QString kNoConnection = QStringLiteral("Нет соединения с БД \"Таврен\"!");

} // namespace

QString TFMain::titleText()
{
    return QStringLiteral("Начальный запуск \"Арвелит\" версии 2.2 (FireBird)");
}

TFMain::TFMain(TMData& data, IMessages& messages, const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_data(data), m_messages(messages), m_exeDir(exeDir)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(titleText());
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    Label2 = new QLabel(QStringLiteral("Тип пользователя для уволенных"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboTip = new QComboBox(this);
    ComboTip->setObjectName(QStringLiteral("ComboTip"));
    ChFire = new QCheckBox(QStringLiteral("Очищать ненулевые карты выбывших сотрудников"), this);
    ChFire->setObjectName(QStringLiteral("ChFire"));
    BSkript = new QPushButton(QStringLiteral("Выполнить скрипт"), this);
    BSkript->setObjectName(QStringLiteral("BSkript"));
    BBTp = new QPushButton(QStringLiteral("Настройка типов пользователей"), this);
    BBTp->setObjectName(QStringLiteral("BBTp"));
    Button1 = new QPushButton(QStringLiteral("Инструкция"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);

    auto* layout = new QVBoxLayout(this);
    auto* tip = new QHBoxLayout;
    tip->addWidget(Label2);
    tip->addWidget(ComboTip, 1);
    layout->addLayout(tip);
    layout->addWidget(ChFire);
    layout->addWidget(BSkript);
    layout->addWidget(BBTp);
    layout->addWidget(Button1);
    layout->addStretch();
    layout->addWidget(Label1);
    layout->addWidget(PBar);
    resize(460, 300);

    FHelp = new TFHelp(this);
    FHelp->setWindowFlag(Qt::Window);

    runConnectionDialog = [](TFCParam& dlg) { return dlg.exec() == QDialog::Accepted; };
    showErrorList = [](TFErrList& list) { list.exec(); };
    runUserTypes = [](QDialog& dlg) { dlg.exec(); };

    // The tool's help is its instruction: F1 in any of its windows shows it.
    help::installF1([this](int) { Button1Click(); }, this);

    connect(BSkript, &QPushButton::clicked, this, &TFMain::BSkriptClick);
    connect(BBTp, &QPushButton::clicked, this, &TFMain::BBTpClick);
    connect(Button1, &QPushButton::clicked, this, &TFMain::Button1Click);
}

TFMain::~TFMain() = default;

bool TFMain::connectFromIni()
{
    IniFile ini(NameIniFile);
    const settings::Connection c = settings::readConnection(ini);
    db::Database& database = m_data.pFIBDatabase1;
    database.disconnect();
    try {
        database.connect(c.params());
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool TFMain::startUp()
{
    NameIniFile = QDir(m_exeDir).filePath(settings::fileName());
    IniFile ini(NameIniFile);

    if (!connectFromIni()) {
        TFCParam dlg(ini, m_messages, this);
        dlg.Sect = settings::sectionLoginK();
        dlg.loadFromIni();
        dlg.LError->setText(kNoConnection + QStringLiteral("  Укажите параметры подключения:"));
        if (runConnectionDialog(dlg)) {
            if (!connectFromIni())
                m_messages.error(kNoConnection);
        }
        if (!m_data.pFIBDatabase1.connected())
            return false;
    }

    NGuest =
        ini.readString(settings::sectionParams(), QStringLiteral("Гость"), QStringLiteral("Гостевая карта"));
    TFire = ini.readInteger(settings::sectionParams(), settings::keyDismissed(), 4);
    try {
        ComboTip->clear();
        for (const UserType& t : userTypesByName(m_data.pFIBDatabase1))
            ComboTip->addItem(t.name, t.cliKind);
        ComboTip->setCurrentIndex(ComboTip->findData(TFire));
        PerDoorRows = detectPerDoorRows(m_data.pFIBDatabase1);
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return false;
    }
    return true;
}

int TFMain::dismissedType() const
{
    return ComboTip->currentIndex() < 0 ? -1 : ComboTip->currentData().toInt();
}

void TFMain::endProgram()
{
    m_ended = true;
    FHelp->close();
    done(QDialog::Rejected);
}

void TFMain::BSkriptClick()
{
    db::Database& database = m_data.pFIBDatabase1;
    if (!databasePathAllowed(database.params().database)) {
        m_messages.warning(QStringLiteral(
            "В настройках подключения к серверу БД укажите IP-адрес (см. Velcora.ini - секция LoginK)."));
        endProgram();
        return;
    }
    try {
        if (hasPassOfficeData(database) &&
            !m_messages.question(
                QStringLiteral("В базе данных уже есть данные бюро пропусков. Выполнение скрипта "
                               "удалит все таблицы бюро пропусков вместе с их данными.\n"
                               "Продолжить?")))
            return;
    } catch (const db::Error& e) {
        m_messages.error(e.text());
        return;
    }
    try {
        clearRightsMasks(database);
    } catch (const db::Error& e) {
        m_messages.error(QStringLiteral("Не удалось очистить маски прав операторов СКД (таблица CARTAB):\n") +
                         e.text());
    }
    Skript();
}

void TFMain::Skript()
{
    auto wait = std::make_unique<TFWait>(this);
    wait->showWith(wait->windowTitle());
    TFErrList errors(m_messages, this);
    errors.ExeDir = m_exeDir;
    errors.addLine(QString());
    errors.addLine(QStringLiteral("Команды не выполнившиеся в базе Tavren"));

    const QList<atscript::Failure> failures = rebuildPassOfficeSchema(m_data.pFIBDatabase1);
    for (const atscript::Failure& f : failures) {
        errors.addLine(QString());
        errors.addLines(f.lines);
        errors.addLine(QStringLiteral(";"));
    }
    wait.reset();

    if (!failures.isEmpty()) {
        m_messages.information(QStringLiteral("Выполнение скрипта завершено с ошибками!"));
        showErrorList(errors);
    } else {
        m_messages.information(QStringLiteral("Выполнение скрипта завершено."));
    }
}

void TFMain::BBTpClick()
{
    TFFactors dlg(m_data.pFIBDatabase1, m_messages, this);
    runUserTypes(dlg);
}

void TFMain::Button1Click()
{
    FHelp->show();
    FHelp->raise();
}

} // namespace firstrun
