/*
 * Builds the import window and connects its buttons to the import, the clearing and the photo
 * loading, which are done by functions elsewhere. The constructor fills the column and first-row
 * fields from the ini file, and FormCreate then fills the door list from the database, which has
 * to happen before an import can hand over any doors. Each click works on what the fields hold at
 * that moment, collected by settings(). Closing the window passes through done(), which writes the
 * same settings back.
 */
#include "tools/lumbrik/TFMain.h"

#include "core/cardchange/DoorCheckList.h"
#include "core/cardchange/carddesk.h"
#include "core/data/session.h"
#include "shared/actionbutton.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/sheetimport/photoload.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumbrik
{

QList<toolstart::Needs> databaseNeeds()
{
    // One entry, for the single database the window works on; the flag asks for it to be writable.
    return {{{QStringLiteral("CLITAB"), QStringLiteral("CLI_EXPIRE"), QStringLiteral("DOORSTAB"),
              QStringLiteral("DBCMDS"), QStringLiteral("PHOTOS"), QStringLiteral("PHOTOS_BIG"),
              QStringLiteral("VERSIONTAB"), QStringLiteral("PERSONNEL")},
             true}};
}

namespace
{

QString section()
{
    // The constructor reads the window state under this section and done() writes it there, so
    // both must use the same name.
    return QStringLiteral("Lumbrik");
}

QString keyMaximized()
{
    return QStringLiteral("Maximized");
}

} // namespace

TFMain::TFMain(CardDesk& desk, IniFile& ini, printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_desk(desk), m_ini(ini), m_excel(starter, printing::ReleaseKind::Quit)
{
    // The frame creates the tabs, file field, photo page and progress bar; the members set below
    // point into it and are used by the click handlers.
    const sheetimport::ImportFrame frame = sheetimport::buildFrame(
        *this, QStringLiteral("Миграция данных при выданных картах"),
        QStringLiteral("Укажите путь к xls-файлу:"), "FE1", QStringLiteral("файлы  MSExcel (*.xls)"));
    PageControl1 = frame.tabs;
    FE1 = frame.file;
    photos = frame.photos;
    PBar = frame.bar;
    QWidget* dataTab = frame.dataTab;
    const Settings s = readSettings(ini);

    auto* columns = new sheetimport::ColumnEdits(dataTab);
    const Columns& c = s.columns;
    // Each field starts with the column stored for it. A new field needs a place here, in Columns
    // and in settings(), or its value is lost between sessions.
    CETabN = columns->add("CETabN", QStringLiteral("Табельный номер"), 0, c.TabN);
    CEDec = columns->add("CEDec", QStringLiteral("№ карты (dec)"), 0, c.Dec);
    CEHex = columns->add("CEHex", QStringLiteral("№ карты (hex)"), 0, c.Hex);
    CEFn = columns->add("CEFn", QStringLiteral("Фамилия"), 0, c.Fn);
    CESn = columns->add("CESn", QStringLiteral("Имя"), 0, c.Sn);
    CEMn = columns->add("CEMn", QStringLiteral("Отчество"), 0, c.Mn);
    CEDep = columns->add("CEDep", QStringLiteral("Подразделение"), 0, c.Dep);
    CEJob = columns->add("CEJob", QStringLiteral("Должность"), 0, c.Job);
    CEBrs = columns->add("CEBrs", QStringLiteral("Дата рождения"), 0, c.Brs);
    CERt = columns->add("CERt", QStringLiteral("Телефон рабочий"), 0, c.Rt);
    CEDt = columns->add("CEDt", QStringLiteral("Телефон домашний"), 0, c.Dt);
    CENum = columns->add("CENum", QStringLiteral("Серия и номер паспорта"), 0, c.Num);
    CEIss = columns->add("CEIss", QStringLiteral("Кем выдан"), 0, c.Iss);
    CEIssD = columns->add("CEIssD", QStringLiteral("Дата выдачи"), 0, c.IssD);
    CEAddr = columns->add("CEAddr", QStringLiteral("Адрес"), 0, c.Addr);
    CELevel = columns->add("CELevel", QStringLiteral("Уровень доступа"), 0, c.Level);
    // CEStr is handed over here rather than created in this constructor; settings() reads the
    // first row from it.
    QWidget* firstRow = sheetimport::firstRowPanel(CEStr, s.firstRow, dataTab);

    auto* doorBox = new QGroupBox(QStringLiteral("Маска турникетов для пропусков"), dataTab);
    // The list has no doors yet, because the constructor does not query the database; FormCreate
    // supplies them.
    ChDoors = new DoorCheckList(doorBox);
    ChDoors->setObjectName(QStringLiteral("ChDoors"));
    auto* doorLayout = new QVBoxLayout(doorBox);
    doorLayout->addWidget(ChDoors);

    BBGo = new QPushButton(QStringLiteral("Перенести"), dataTab);
    BBGo->setObjectName(QStringLiteral("BBGo"));
    BBClear = new QPushButton(QStringLiteral("Очистить внесенные данные"), dataTab);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBExit = new QPushButton(QStringLiteral("Выход"), dataTab);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBClear);
    buttons->addStretch();
    buttons->addWidget(BBGo);
    buttons->addWidget(BBExit);

    auto* left = new QVBoxLayout;
    left->addWidget(frame.fileBox);
    left->addWidget(columns);
    left->addWidget(firstRow);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(doorBox, 1);
    auto* dataLayout = new QVBoxLayout(dataTab);
    dataLayout->addLayout(middle, 1);
    dataLayout->addLayout(buttons);

    // Kept in a replaceable function so that BBClearClick can run without a modal box waiting for
    // an answer.
    showDone = [this](const QString& text) {
        QMessageBox::information(this, QStringLiteral("Lumbrik"), text, QMessageBox::Yes);
    };
    if (ini.readBool(section(), keyMaximized(), false))
        setWindowState(windowState() | Qt::WindowMaximized);

    addButtonCommand(this, BBGo, [this] { BBGoClick(); });
    addButtonCommand(this, BBClear, [this] { BBClearClick(); });
    addButtonCommand(this, photos->BBFoto, [this] { BBFotoClick(); });
    // QDialog::reject ends in the virtual done(), so this button saves the settings just as Escape
    // or the title bar's close button does.
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFMain::FormCreate()
{
    db::Transaction tr(m_desk.database, db::Transaction::ReadOnly);
    // The session goes along with the doors, so what the list offers can depend on the operator's
    // door access.
    ChDoors->setDoors(doormask::readDoors(tr), m_desk.session, m_desk.session.HasUsrDoorAccess);
    tr.commit();
}

Settings TFMain::settings() const
{
    Settings s;
    s.file = FE1->text();
    // The values are matched to the members of Columns by position. The fields all return the same
    // type, so two swapped entries would still compile and would send one column's data into
    // another; keep the order of Columns.
    s.columns = {CETabN->value(), CEDec->value(),  CEHex->value(),  CEFn->value(),
                 CESn->value(),   CEMn->value(),   CEDep->value(),  CEJob->value(),
                 CEBrs->value(),  CERt->value(),   CEDt->value(),   CENum->value(),
                 CEIss->value(),  CEIssD->value(), CEAddr->value(), CELevel->value()};
    s.firstRow = CEStr->value();
    return s;
}

sheetimport::Progress TFMain::progress()
{
    // The text of the phase stands before the count.
    return progressbar::bind(PBar, nullptr, progressbar::Paint::Window, progressbar::BarText::BesideCount);
}

void TFMain::BBGoClick()
{
    // The door set stays the same for every row.
    ChDoors->setEnabled(false);
    Outcome out;
    {
        // The block ends the office object before the report is shown, so it does not stay alive
        // while the operator reads. The lambda below refers to it and must not outlive the block.
        sheetimport::ClickOffice office(m_excel);
        // The spreadsheet program is passed as a start function, not as a running instance, so
        // import() decides when it is started. Doors, ticks and settings are taken at the click,
        // including edits not yet saved to the ini file.
        out = import(
            m_desk, ChDoors->doors(), ChDoors->ticks(), [&] { return office.start(); }, settings(),
            progress());
    }
    ChDoors->setEnabled(true);
    // The bar is completed just for an import that took place, but the report is handed on in both
    // cases, so the operator also learns why nothing was imported.
    if (out.imported)
        progressbar::finished(PBar);
    sheetimport::showReport(m_desk.messages, this, out.report, showErrorList);
}

void TFMain::BBClearClick()
{
    // The closing message depends on the result of clear(); on false nothing more is said here.
    if (clear(m_desk))
        showDone(clearDoneText());
}

void TFMain::BBFotoClick()
{
    const QStringList report = sheetimport::loadPhotos(m_desk.database, sheetimport::PhotoTarget::Card,
                                                       photos->folder(), m_desk.messages, progress());
    // Without a folder there was nothing to load, so the bar is not shown as complete; the report
    // is still handed on.
    if (!photos->folder().isEmpty())
        progressbar::finished(PBar);
    sheetimport::showReport(m_desk.messages, this, report, showErrorList);
}

void TFMain::done(int r)
{
    // A failed write is reported and the window closes all the same; without the catch the
    // exception would skip QDialog::done and leave it open. If writeSettings throws, the maximized
    // state is not written either.
    try {
        writeSettings(m_ini, settings());
        m_ini.writeBool(section(), keyMaximized(), isMaximized());
    } catch (const IniWriteError& e) {
        m_desk.messages.error(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}

} // namespace lumbrik
