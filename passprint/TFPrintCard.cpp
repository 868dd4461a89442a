/*
 * Shows a dialog in which the operator picks a card layout, adjusts offset and size, and prints.
 * The list's current row is the only record of the chosen layout; currentCode reads it, and
 * settings() collects the editors anew for each build, redraw or print. build fills m_surface from
 * the database, and drawPreview places that stored surface on the page, so an offset change needs
 * no new build. Exceptions from these steps are caught in the window and passed to report.
 */
#include "passprint/TFPrintCard.h"

#include "passprint/printer.h"
#include "shared/actionbutton.h"
#include "shared/buttonbox.h"
#include "shared/db.h"
#include "shared/errorreport.h"
#include "shared/help.h"
#include "shared/inifile.h"
#include "shared/messages.h"
#include "shared/querymodel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
constexpr int HelpPrintCard = 118;

// The lower bound is 0, so offsets and sizes cannot go negative. The editors whose names end in 1
// hold hundredths of a millimetre and stop at 99: 85 and 60 together mean 85.60 mm.
QSpinBox* spin(QWidget* parent, const char* name, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    return s;
}
} // namespace

TFPrintCard::TFPrintCard(const passprint::PrintCardEnv& env, QWidget* parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("FPrintCard"));
    setWindowTitle(QStringLiteral("Печать пропуска"));
    help::setHelpContext(this, HelpPrintCard);

    DBGridSch = new QTableView(this);
    DBGridSch->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridSch->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridSch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridSch->verticalHeader()->hide();
    DBGridSch->horizontalHeader()->setStretchLastSection(true);
    DBGridSch->setMinimumWidth(220);

    ImagePreview = new QLabel(this);
    ImagePreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(ImagePreview);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(480, 520);

    SE_X = spin(this, "SE_X", 150);
    SE_X1 = spin(this, "SE_X1", 99);
    SE_Y = spin(this, "SE_Y", 150);
    SE_Y1 = spin(this, "SE_Y1", 99);
    SE_W = spin(this, "SE_W", 300);
    SE_W1 = spin(this, "SE_W1", 99);
    SE_H = spin(this, "SE_H", 300);
    SE_H1 = spin(this, "SE_H1", 99);
    ChFon = new QCheckBox(QStringLiteral("Не растягивать фоновый рисунок"), this);
    // The settings' defaults until FormShow loads them.
    const passprint::PrintSettings defaults;
    SE_W->setValue(defaults.sizeX);
    SE_W1->setValue(defaults.sizeX1);
    SE_H->setValue(defaults.sizeY);
    SE_H1->setValue(defaults.sizeY1);

    auto* offsets = new QGroupBox(QStringLiteral("Смещение на листе"), this);
    auto* og = new QGridLayout(offsets);
    auto* sizes = new QGroupBox(QStringLiteral("Размер карты"), this);
    auto* sg = new QGridLayout(sizes);
    auto row = [](QGridLayout* g, int r, const QString& caption, QSpinBox* whole, QSpinBox* hundredths) {
        g->addWidget(new QLabel(caption), r, 0);
        g->addWidget(whole, r, 1);
        g->addWidget(new QLabel(QStringLiteral(",")), r, 2);
        g->addWidget(hundredths, r, 3);
        g->addWidget(new QLabel(QStringLiteral("мм")), r, 4);
    };
    row(og, 0, QStringLiteral("По горизонтали (X):"), SE_X, SE_X1);
    row(og, 1, QStringLiteral("По вертикали (Y):"), SE_Y, SE_Y1);
    row(sg, 0, QStringLiteral("Длина (X):"), SE_W, SE_W1);
    row(sg, 1, QStringLiteral("Ширина (Y):"), SE_H, SE_H1);

    auto* buttons = new NoDefaultButtonBox(this);
    BBPrint = buttons->addButton(QStringLiteral("Печать"), QDialogButtonBox::ActionRole);
    BBPrint->setObjectName(QStringLiteral("BBPrint"));
    BBSetP = buttons->addButton(QStringLiteral("Принтер"), QDialogButtonBox::ActionRole);
    BBSetP->setObjectName(QStringLiteral("BBSetP"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* left = new QVBoxLayout;
    left->addWidget(DBGridSch, 1);
    left->addWidget(offsets);
    left->addWidget(sizes);
    left->addWidget(ChFon);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(scroll, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    m_sch = new QueryModel(m_env.database, this);
    m_sch->setErrorReporter(m_env.errors);
    // setModel gives the view a new selection model, so the connection below must come after it;
    // made earlier, it would listen to an object the view no longer uses.
    DBGridSch->setModel(m_sch);
    // A move in the list rebuilds.
    connect(DBGridSch->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFPrintCard::build);

    addButtonCommand(this, BBPrint, [this] { BBPrintClick(); });
    addButtonCommand(this, BBSetP, [this] { BBSetPClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the offset editors redraw at once. The size editors have no handler, and their values
    // are picked up by settings() at the next build, redraw or print.
    for (QSpinBox* s : {SE_X, SE_X1, SE_Y, SE_Y1})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!m_loading && currentCode() >= 0)
                drawPreview();
        });
    // clicked is emitted for the operator's action but not for setChecked, so loading the settings
    // in FormShow does not start a build from here.
    connect(ChFon, &QCheckBox::clicked, this, [this] {
        if (currentCode() >= 0)
            build();
    });

    // The printer chosen the last time, unless the caller chose one; one
    // that is gone is told at the print, never replaced by another.
    m_gonePrinter = passprint::takeKeptPrinter(m_env);
}

// An exception leaving a destructor would end the process, so a failed close is swallowed.
TFPrintCard::~TFPrintCard()
{
    try {
        m_sch->close();
    } catch (const std::exception&) {
        // The list's read-only transaction holds nothing to keep.
    }
}

void TFPrintCard::setRequest(const cards::PrintCardRequest& r)
{
    CLI_N = r.CLI_N;
    UID = r.UID;
    FPrint = r.FPrint;
    Ind = r.Ind;
}

void TFPrintCard::QSchOpen()
{
    try {
        m_sch->setQuery(QString::fromLatin1(passprint::SqlSchems));
    } catch (const std::exception& e) {
        report(e);
        return;
    }
    // Only the name column stays visible. The code column is hidden in the view but remains in the
    // model, where currentCode and locate read it.
    m_sch->setHeader(QStringLiteral("NAMESCHEM"), QStringLiteral("Схемы пропусков"));
    for (int c = 0; c < m_sch->columnCount(); ++c)
        DBGridSch->setColumnHidden(c, c != m_sch->columnOf(QStringLiteral("NAMESCHEM")));
    // Selecting the first row raises currentRowChanged, which runs build. An empty list leaves no
    // current row, so building and printing return without doing anything.
    if (m_sch->rowCount() > 0)
        moveTo(0);
}

// Call it after QSchOpen, because locate searches the opened list. If finding the holder's layout
// fails, the error is shown, the current row stays and the settings are still loaded.
void TFPrintCard::FormShow()
{
    try {
        const int code = passprint::layoutToShow(m_env, request());
        if (code > 0)
            locate(code);
    } catch (const std::exception& e) {
        report(e);
    }
    const passprint::PrintSettings s = passprint::readSettings(m_env.ini);
    // Without this flag each offset setValue would redraw the preview with a mixture of old and
    // new values.
    m_loading = true;
    SE_X->setValue(s.offsetX);
    SE_X1->setValue(s.offsetX1);
    SE_Y->setValue(s.offsetY);
    SE_Y1->setValue(s.offsetY1);
    SE_W->setValue(s.sizeX);
    SE_W1->setValue(s.sizeX1);
    SE_H->setValue(s.sizeY);
    SE_H1->setValue(s.sizeY1);
    // The checkbox says "do not stretch", so it holds the opposite of the stretch setting;
    // settings() inverts it back.
    ChFon->setChecked(!s.stretch);
    m_loading = false;
    // The layout shown is built with the card size just loaded.
    build();
}

// A row whose code is NULL gives -1, the same as no row, and callers treat any negative result as
// nothing to show.
int TFPrintCard::currentCode() const
{
    const QModelIndex i = DBGridSch->currentIndex();
    if (!i.isValid())
        return -1;
    const QVariant v = m_sch->valueAt(i.row(), QStringLiteral("CODESCHEM"));
    return v.isNull() ? -1 : v.toInt();
}

bool TFPrintCard::locate(int code)
{
    // All rows are fetched before the search, so that the loop's row count covers the whole list.
    // The first row with the code wins.
    m_sch->fetchAll();
    for (int r = 0; r < m_sch->rowCount(); ++r)
        if (m_sch->valueAt(r, QStringLiteral("CODESCHEM")).toInt() == code) {
            moveTo(r);
            return true;
        }
    return false;
}

// Moving to the row that is already current raises no currentRowChanged and so builds nothing,
// which is why FormShow calls build itself.
void TFPrintCard::moveTo(int row)
{
    DBGridSch->setCurrentIndex(m_sch->index(row, m_sch->columnOf(QStringLiteral("NAMESCHEM"))));
}

passprint::PrintSettings TFPrintCard::settings() const
{
    passprint::PrintSettings s;
    s.schema = currentCode();
    s.offsetX = SE_X->value();
    s.offsetX1 = SE_X1->value();
    s.offsetY = SE_Y->value();
    s.offsetY1 = SE_Y1->value();
    s.sizeX = SE_W->value();
    s.sizeX1 = SE_W1->value();
    s.sizeY = SE_H->value();
    s.sizeY1 = SE_H1->value();
    s.stretch = !ChFon->isChecked();
    return s;
}

void TFPrintCard::build()
{
    const int code = currentCode();
    if (code < 0)
        return;
    try {
        passprint::Surface s = passprint::buildLayout(m_env, request(), code, settings());
        // A layout that was not built, like one that threw, leaves the previous surface and its
        // preview on screen.
        if (!s.built)
            return;
        m_surface = std::move(s);
        drawPreview();
    } catch (const std::exception& e) {
        report(e);
    }
}

// The preview is computed from the stored surface with the editors' present values. Before the
// first successful build the image is null and there is nothing to draw.
void TFPrintCard::drawPreview()
{
    if (m_surface.image.isNull())
        return;
    ImagePreview->setPixmap(QPixmap::fromImage(passprint::preview(m_env, m_surface, settings())));
}

void TFPrintCard::BBPrintClick()
{
    const int code = currentCode();
    if (code < 0)
        return;
    // The callback lets the printer check open the same set-up dialog as the "Принтер" button, so
    // a choice made there is also kept and redrawn.
    if (!passprint::printerReady(m_env, m_gonePrinter, [this] { return choosePrinter(); }))
        return;
    try {
        // An empty result leaves the preview as it was; a returned surface replaces it, so the
        // window shows what the print produced.
        if (std::optional<passprint::Surface> shown =
                passprint::printCard(m_env, request(), code, settings())) {
            m_surface = std::move(*shown);
            drawPreview();
        }
    } catch (const std::exception& e) {
        report(e);
    }
}

// The note of the vanished printer is dropped only after a confirmed choice; a cancelled dialog
// keeps it.
void TFPrintCard::BBSetPClick()
{
    if (choosePrinter())
        m_gonePrinter.clear();
}

// A choice that could not be written to the settings is reported but still counts as made, so the
// result is true. The preview is redrawn because it depends on the printer's page.
bool TFPrintCard::choosePrinter()
{
    if (!m_env.printer.setup(this))
        return false;
    try {
        passprint::writePrinterChoice(m_env.ini, m_env.printer.choice());
    } catch (const std::exception& e) {
        report(e);
    }
    drawPreview();
    return true;
}

// The error reporter, when there is one, takes every error. Otherwise the two types with their own
// text() are tried before what(), which is read as UTF-8.
void TFPrintCard::report(const std::exception& e)
{
    if (m_env.errors)
        m_env.errors->report(e);
    else if (const auto* l = dynamic_cast<const passprint::LayoutError*>(&e))
        m_env.messages.error(l->text());
    else if (const auto* d = dynamic_cast<const db::Error*>(&e))
        m_env.messages.error(d->text());
    else
        m_env.messages.error(QString::fromUtf8(e.what()));
}
