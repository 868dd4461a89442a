/*
 * Builds the import dialog and turns its buttons into runs of the staff import and the photo load.
 * The constructor fills the edits from the kept settings. From then on the edits are the state:
 * settings() gathers them anew for an import click and again when the window closes. Both commands
 * draw on the one progress bar and hand their report lines to the same list window.
 */
#include "tools/tessarin/TFMain.h"

#include "shared/actionbutton.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/progressbar.h"
#include "tools/sheetimport/importwidgets.h"
#include "tools/sheetimport/photoload.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessarin
{

// PHOTOS, PHOTOS_BIG and HIST_PCARD are not named here although clearedTables() holds them: the
// import asks whether they exist before it touches them.
QList<toolstart::Needs> databaseNeeds()
{
    return {{{QStringLiteral("CLITAB"), QStringLiteral("PERSONNEL"), QStringLiteral("DEPARTMENT"),
              QStringLiteral("PROFESSION"), QStringLiteral("PERSONNEL_PHOTOS")},
             true}};
}

TFMain::TFMain(db::Database& database, IniFile& ini, IMessages& messages,
               printing::SpreadsheetStarter& starter, QWidget* parent)
    : QDialog(parent), m_db(database), m_ini(ini), m_messages(messages),
      m_excel(starter, printing::ReleaseKind::Quit)
{
    const sheetimport::ImportFrame frame = sheetimport::buildFrame(
        *this, QStringLiteral("Перенос данных в СКУД Таврен из xls-файла"),
        QStringLiteral("Укажите путь к xls-файлу"), "FEExc", QStringLiteral("Файлы  MS Excel (*.xls)"));
    PageControl1 = frame.tabs;
    FEExc = frame.file;
    photos = frame.photos;
    PBar = frame.bar;
    PBar->setRange(0, 5000);
    QWidget* dataTab = frame.dataTab;
    // Read before the edits are made, because each edit is created with its kept column number.
    const Settings s = readSettings(ini);
    FEExc->setText(s.file);

    auto* columns = new sheetimport::ColumnEdits(dataTab);
    const Columns& c = s.columns;
    // A column number of 0 means the sheet has no such column: the import then stores no text for
    // it and looks up no department or job.
    CETabN = columns->add("CETabN", QStringLiteral("Табельный номер"), 1, c.TabN);
    CEFn = columns->add("CEFn", QStringLiteral("Фамилия"), 1, c.Fn);
    CESn = columns->add("CESn", QStringLiteral("Имя"), 1, c.Sn);
    CEMn = columns->add("CEMn", QStringLiteral("Отчество"), 0, c.Mn);
    CEDep = columns->add("CEDep", QStringLiteral("Наименование подразделения"), 0, c.Dep);
    CEJob = columns->add("CEJob", QStringLiteral("Наименование должности"), 0, c.Job);
    CEKodDep = columns->add("CEKodDep", QStringLiteral("Код подразделения"), 0, c.KodDep);
    CEKodJob = columns->add("CEKodJob", QStringLiteral("Код должности"), 0, c.KodJob);
    CEBrs = columns->add("CEBrs", QStringLiteral("Дата рождения"), 0, c.Brs);
    CERt = columns->add("CERt", QStringLiteral("Телефон рабочий"), 0, c.Rt);
    CEDt = columns->add("CEDt", QStringLiteral("Телефон домашний"), 0, c.Dt);
    CENum = columns->add("CENum", QStringLiteral("Серия и номер паспорта"), 0, c.Num);
    CEIss = columns->add("CEIss", QStringLiteral("Кем выдан"), 0, c.Iss);
    CEIssD = columns->add("CEIssD", QStringLiteral("Дата выдачи"), 0, c.IssD);
    CEAddr = columns->add("CEAddr", QStringLiteral("Адрес"), 0, c.Addr);
    // The first row is not kept between runs: readSettings() and writeSettings() deal with the
    // file and the columns only.
    QWidget* firstRow = sheetimport::firstRowPanel(CEStr, 1, dataTab);

    BBGo = new QPushButton(QStringLiteral("Перенести данные"), dataTab);
    BBGo->setObjectName(QStringLiteral("BBGo"));
    BBAdd = new QPushButton(QStringLiteral("Добавить новые данные"), dataTab);
    BBAdd->setObjectName(QStringLiteral("BBAdd"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBGo);
    buttons->addWidget(BBAdd);
    auto* dataLayout = new QVBoxLayout(dataTab);
    dataLayout->addWidget(frame.fileBox);
    dataLayout->addWidget(columns);
    dataLayout->addWidget(firstRow);
    dataLayout->addLayout(buttons);

    // Both import buttons share one handler and differ in the mode alone.
    addButtonCommand(this, BBGo, [this] { BBGoClick(Mode::Replace); });
    addButtonCommand(this, BBAdd, [this] { BBGoClick(Mode::Add); });
    addButtonCommand(this, photos->BBFoto, [this] { BBFotoClick(); });
}

Settings TFMain::settings() const
{
    Settings s;
    s.file = FEExc->text();
    // The values go in by position, so their order must follow the fields of Columns; two swapped
    // here would send one column's cells into another field.
    s.columns = {CETabN->value(), CEFn->value(),     CESn->value(),     CEMn->value(),   CEDep->value(),
                 CEJob->value(),  CEKodDep->value(), CEKodJob->value(), CEBrs->value(),  CERt->value(),
                 CEDt->value(),   CENum->value(),    CEIss->value(),    CEIssD->value(), CEAddr->value()};
    s.firstRow = CEStr->value();
    return s;
}

sheetimport::Progress TFMain::progress()
{
    // The text of the phase stands before the count.
    return progressbar::bind(PBar, nullptr, progressbar::Paint::Window, progressbar::BarText::BesideCount);
}

void TFMain::BBGoClick(Mode mode)
{
    sheetimport::ClickOffice office(m_excel);
    // The office start is passed as a function, so run() calls it only once the file and the
    // columns have passed their checks; a wrong path starts no office.
    const Outcome out = run(
        m_db, [&] { return office.start(); }, settings(), mode, m_messages, progress());
    // run() has already put the bar back, so the finished state is set here, and only for an
    // import that was committed.
    if (out.imported)
        progressbar::finished(PBar);
    sheetimport::showReport(m_messages, this, out.report, showErrorList);
}

void TFMain::BBFotoClick()
{
    const QStringList report = sheetimport::loadPhotos(m_db, sheetimport::PhotoTarget::Person,
                                                       photos->folder(), m_messages, progress());
    if (!photos->folder().isEmpty())
        progressbar::finished(PBar);
    sheetimport::showReport(m_messages, this, report, showErrorList);
}

// Accepting, rejecting and closing the dialog come through here. A failed write of the settings is
// shown, but the window still closes.
void TFMain::done(int r)
{
    try {
        writeSettings(m_ini, settings());
    } catch (const IniWriteError& e) {
        m_messages.error(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}

} // namespace tessarin
