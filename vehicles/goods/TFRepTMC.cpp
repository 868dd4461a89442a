/*
 * Collects the selection keys and the chosen fields and has goodsreport::make() build a workbook
 * from them. BBNextClick() checks the dates, passes Keys and ticks() on, shows the progress and
 * hands failures to m_excel. The box states are read from the ini section while the window is
 * built and written back in done(). tickNames, tickCaptions() and Ticks are all indexed by the
 * tick numbers of goodsfilter, so a change of order has to be made in each of them.
 */
#include "vehicles/goods/TFRepTMC.h"

#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/office/templatereport.h"
#include "printing/spreadsheet.h"
#include "shared/TFProgress.h"
#include "shared/actionbutton.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "vehicles/goods/goodskeyspanel.h"
#include "vehicles/goods/goodsreport.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace goodsfilter;

namespace
{

// These serve both as object names and as ini keys, so renaming one loses the state remembered
// under it. The position is the tick number.
const char* const tickNames[TickCount] = {"ChProp",  "ChDatProp", "ChResProp",   "ChTermin", "ChBlank",
                                          "ChOper1", "ChSch",     "ChAuto",      "ChOwn",    "ChDriv",
                                          "ChTrail", "ChPlant",   "ChForw",      "ChDat",    "ChKPP",
                                          "ChOper2", "ChFr",      "ChBrutto",    "ChDoc",    "ChOform",
                                          "ChPol",   "ChComm",    "ChDatReturn", "ChOper3",  "ChKPPReturn"};

} // namespace

QStringList TFRepTMC::tickCaptions()
{
    // The constructor reads this list by tick number up to TickCount - 1, so it needs a caption
    // for each tick. "Предприятие" is entry 11, counted from 0, and so is "ChPlant" in tickNames;
    // a line moved here would put the wrong caption on a box.
    return {QStringLiteral("Номер и тип пропуска"),
            QStringLiteral("Дата выдачи пропуска"),
            QStringLiteral("Основание выдачи пропуска"),
            QStringLiteral("Срок действия пропуска"),
            QStringLiteral("Номер бланка"),
            QStringLiteral("ФИО оператора выдавшего пропуск"),
            QStringLiteral("Схема проезда"),
            QStringLiteral("Номер и марка транспортного средства"),
            QStringLiteral("Владелец транспортного средства"),
            QStringLiteral("ФИО водителя"),
            QStringLiteral("№ прицепа"),
            QStringLiteral("Предприятие"),
            QStringLiteral("ФИО сопровождающего"),
            QStringLiteral("Дата и время ввоза/вывоза"),
            QStringLiteral("наименование КПП (место ввоза/вывоза)"),
            QStringLiteral("ФИО оператора осуществившего операцию"),
            QStringLiteral("Список перевозимых грузов"),
            QStringLiteral("Данные провески"),
            QStringLiteral("Тип и номер документа (основание ввоза/вывоза)"),
            QStringLiteral("Оформитель документа"),
            QStringLiteral("Получатель"),
            QStringLiteral("Комментарий"),
            QStringLiteral("Дата изъятия пропуска"),
            QStringLiteral("ФИО оператора изъявшего пропуск"),
            QStringLiteral("Место изъятия пропуска (КПП)")};
}

TFRepTMC::TFRepTMC(const Services& services, QWidget* parent)
    : ReportWindow(services, goodsreport::report().release, parent)
{
    QVBoxLayout* layout = frame(QStringLiteral("FRepTMC"), QStringLiteral("Отчет по ввозу-вывозу ТМЦ"), 164);

    Keys = new GoodsKeysPanel(Form::Report, this);
    auto* boxes = new QGroupBox(QStringLiteral("Включать в отчет поля"), this);
    auto* grid = new QGridLayout(boxes);
    const QStringList captions = tickCaptions();
    // Rounds up, so three columns hold all the boxes: 25 ticks give (25 + 2) / 3 = 9, that is
    // columns of 9, 9 and 7.
    const int perColumn = (TickCount + 2) / 3;
    for (int i = 0; i < TickCount; ++i) {
        Ticks[i] = new QCheckBox(captions[i], boxes);
        Ticks[i]->setObjectName(QString::fromLatin1(tickNames[i]));
        // The ChPlant box starts ticked whatever was chosen last time. So does every box when the
        // session has no ini file, and a key missing from the file also reads as true.
        const bool remembered = i != ChPlant && m_session.Ini;
        Ticks[i]->setChecked(remembered ? m_session.Ini->readBool(QString::fromLatin1(Section),
                                                                  QString::fromLatin1(tickNames[i]), true)
                                        : true);
        // Fills downwards, then across: with 9 to a column, box 11 goes to row 11 % 9 = 2 of
        // column 11 / 9 = 1.
        grid->addWidget(Ticks[i], i % perColumn, i / perColumn);
    }
    BBNext = new QPushButton(QStringLiteral("Создать"), this);
    BBNext->setObjectName(QStringLiteral("BBNext"));
    BBClear = new QPushButton(QStringLiteral("Очистить условия"), this);
    BBClear->setObjectName(QStringLiteral("BBClear"));
    BBExit = new QPushButton(QStringLiteral("Выход"), this);
    BBExit->setObjectName(QStringLiteral("BBExit"));
    for (QPushButton* b : {BBNext, BBClear, BBExit})
        b->setAutoDefault(false);
    NNext = addCommand(this, QStringLiteral("Создать"), {}, [this] { BBNextClick(); });
    NClear = addCommand(this, QStringLiteral("Очистить условия"), {}, [this] { Keys->clear(); });
    NExit = addCommand(this, QStringLiteral("Выход"), {}, [this] { reject(); });
    // The buttons get no click handler of their own here; what they do is set in the commands
    // above.
    followAction(BBNext, NNext);
    followAction(BBClear, NClear);
    followAction(BBExit, NExit);
    // The window's pop-up: the two box commands only.
    NAll = addCommand(this, QStringLiteral("Выделить все"), {}, [this] {
        for (QCheckBox* c : Ticks)
            c->setChecked(true);
    });
    NNone = addCommand(this, QStringLiteral("Снять выделение"), {}, [this] {
        for (QCheckBox* c : Ticks)
            c->setChecked(false);
    });
    NAll->setObjectName(QStringLiteral("actAll"));
    NNone->setObjectName(QStringLiteral("actNone"));
    // With ActionsContextMenu the pop-up lists the window's own actions, so these three are taken
    // off it. removeAction() doesn't delete them, and the buttons can go on using them.
    for (QAction* a : {NNext, NClear, NExit})
        removeAction(a);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBClear);
    buttons->addStretch();
    buttons->addWidget(BBNext);
    buttons->addWidget(BBExit);
    layout->addWidget(Keys);
    layout->addWidget(boxes);
    layout->addLayout(buttons);

    // A failed read of the look-ups is reported and the window still opens.
    try {
        Keys->setLookups(goodskeys::readLookups(m_dm.database(), m_session.FullDepNames));
    } catch (const db::Error& e) {
        m_reporter.report(e);
    }
}

TFRepTMC::~TFRepTMC() = default;

goodsfilter::Ticks TFRepTMC::ticks() const
{
    goodsfilter::Ticks t{};
    for (int i = 0; i < TickCount; ++i)
        t[i] = Ticks[i]->isChecked();
    return t;
}

void TFRepTMC::BBNextClick()
{
    if (!Keys->checkDates(m_messages))
        return;
    // The upper case is written back to the box before Keys->keys() reads it, so the condition
    // used is the one the operator sees.
    Keys->ENum->setText(Keys->ENum->text().toUpper());
    // Declared outside the try block because both callbacks hold a reference to it; it must
    // outlive the call of make().
    TFProgress progress(this);
    try {
        // The workbook stays open with the operator.
        goodsreport::make(m_dm.database(), m_excel.excel(), m_session.ExeDir, m_clock.now().date(),
                          Keys->keys(), ticks(), m_messages,
                          {.start =
                               [&progress](int total) {
                                   // A busy bar while the count is not known.
                                   progress.start(QStringLiteral("Идет построение отчета ..."),
                                                  std::max(total, 0));
                                   progress.show();
                               },
                           .step = [&progress] { progress.stepIt(); }});
    } catch (const db::Error& e) {
        m_excel.fail(e);
    } catch (const printing::SpreadsheetError& e) {
        // The failed office is let go: the next report starts a new one.
        m_excel.fail(e);
    }
}

void TFRepTMC::done(int result)
{
    // Accepting, rejecting and closing a dialog all pass through done(), so the boxes are saved
    // whichever way the window is left. ChPlant is skipped, just as the constructor doesn't read
    // it.
    if (m_session.Ini)
        for (int i = 0; i < TickCount; ++i)
            if (i != ChPlant)
                m_session.Ini->writeBool(QString::fromLatin1(Section), QString::fromLatin1(tickNames[i]),
                                         Ticks[i]->isChecked());
    ReportWindow::done(result);
}
