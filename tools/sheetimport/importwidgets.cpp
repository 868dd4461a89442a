/*
 * Builds the widgets the import windows are made of, and wraps two helpers used around a run: the
 * report list and the spreadsheet program of one click. buildFrame joins the parts: it puts a
 * FileEdit in the file group and a PhotoTab on the second tab, then hands the pointers back in an
 * ImportFrame. Widgets belong to their Qt parents, so those pointers hold only while the window
 * lives. ClickOffice starts the program on demand and lets it go in its destructor, so a pointer
 * from start() must not outlive that object.
 */
#include "tools/sheetimport/importwidgets.h"

#include "printing/spreadsheet.h"
#include "shared/TFErrList.h"
#include "shared/actionbutton.h"
#include "shared/toolconnection.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace sheetimport
{

QList<connection::Form> connectionForms()
{
    return {toolconnection::form(settings::sectionLoginK(),
                                 QStringLiteral("localhost:C:\\ZRN\\SKD\\tavren_db\\*.gdb"),
                                 QStringLiteral("Нет соединения с БД \"tavren\"!"), true)};
}

FileEdit::FileEdit(const char* name, const QString& filter, QWidget* parent)
    : QWidget(parent), m_filter(filter)
{
    edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(360);
    browse = new QToolButton(this);
    // The button's object name is derived from the edit's, so a name of "EFile" gives
    // "EFileBrowse"; renaming the edit renames both.
    browse->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    // Kept in a member and looked up at each click, so a replacement assigned after construction
    // takes effect without reconnecting the button.
    chooseFile = [this](const QString& current) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), current, m_filter);
    };
    // The present text goes in as the starting point of the dialog. An empty answer means
    // cancelled and leaves the edit as it was.
    addButtonCommand(this, browse, [this] {
        const QString chosen = chooseFile(text());
        if (!chosen.isEmpty())
            setText(chosen);
    });
}

QString FileEdit::text() const
{
    return edit->text();
}

void FileEdit::setText(const QString& text)
{
    edit->setText(text);
}

ColumnEdits::ColumnEdits(QWidget* parent) : QWidget(parent)
{
    group = new QGroupBox(QStringLiteral("Структура xls-файла"), this);
    m_grid = new QGridLayout(group);
    m_grid->addWidget(new QLabel(QStringLiteral("№ столбца"), group), 0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}

// The grid and the group box own the new edit; the caller gets a pointer to read the column number
// from later.
QSpinBox* ColumnEdits::add(const char* name, const QString& label, int minimum, int value)
{
    auto* e = new QSpinBox(group);
    e->setObjectName(QLatin1String(name));
    // The range must come before the value: a spin box clamps to its current range, 0 to 99 at
    // first, so a value of 100 set earlier would be cut to 99.
    e->setRange(minimum, 100);
    e->setValue(value);
    // Grid row 0 holds the heading, so the counter is raised before it is used and the first edit
    // lands in row 1.
    ++m_rows;
    auto* l = new QLabel(label, group);
    l->setBuddy(e);
    m_grid->addWidget(l, m_rows, 0);
    m_grid->addWidget(e, m_rows, 1);
    return e;
}

// CEStr is an output: the edit is created here and stored through the reference, while the
// returned panel owns it and must be placed by the caller.
QWidget* firstRowPanel(QSpinBox*& CEStr, int value, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    CEStr = new QSpinBox(panel);
    CEStr->setObjectName(QStringLiteral("CEStr"));
    CEStr->setRange(1, 100);
    CEStr->setValue(value);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Данные в файле начинаются с"), panel));
    layout->addWidget(CEStr);
    layout->addWidget(new QLabel(QStringLiteral("-й строки"), panel));
    layout->addStretch();
    return panel;
}

PhotoTab::PhotoTab(QWidget* parent) : QWidget(parent)
{
    auto* box = new QGroupBox(QStringLiteral("Укажите директорию, где лежат файлы фотографий"), this);
    m_dirs = new QFileSystemModel(this);
    // The filter lets no files through, so the tree offers only folders and drives and the choice
    // cannot be a file.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QDir::rootPath());
    DirList = new QTreeView(box);
    DirList->setObjectName(QStringLiteral("DirList"));
    DirList->setModel(m_dirs);
    // Column 0 is the name; the model's other columns, such as size and date, are hidden.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        DirList->hideColumn(c);
    DirList->header()->hide();
    BBFoto = new QPushButton(QStringLiteral("Перенести фотографии"), this);
    BBFoto->setObjectName(QStringLiteral("BBFoto"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(DirList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBFoto);
    layout->addLayout(buttons);
    // The tree opens at the program's folder, beside which the photos
    // usually lie.
    setFolder(QCoreApplication::applicationDirPath());
}

// Reads the tree's current item, so it gives an empty text while there is none, which loadPhotos
// answers with the message that no path is set.
QString PhotoTab::folder() const
{
    const QModelIndex i = DirList->currentIndex();
    return i.isValid() ? m_dirs->filePath(i) : QString();
}

void PhotoTab::setFolder(const QString& path)
{
    // A path the model cannot find gives an invalid index, and the earlier choice then stays.
    const QModelIndex i = m_dirs->index(QDir::cleanPath(path));
    if (!i.isValid())
        return;
    DirList->setCurrentIndex(i);
    DirList->scrollTo(i);
}

ImportFrame buildFrame(QDialog& window, const QString& caption, const QString& fileGroup,
                       const char* fileEdit, const QString& filter)
{
    window.setObjectName(QStringLiteral("FMain"));
    window.setWindowTitle(caption);
    // A copy of the window's own font, so only the weight changes; child widgets inherit it from
    // the window.
    QFont bold = window.font();
    bold.setBold(true);
    window.setFont(bold);
    ImportFrame f;
    f.tabs = new QTabWidget(&window);
    f.tabs->setObjectName(QStringLiteral("PageControl1"));
    // The data tab gets no layout here. The caller has to create one and add fileBox to it, or the
    // group stays unplaced.
    f.dataTab = new QWidget(f.tabs);
    f.fileBox = new QGroupBox(fileGroup, f.dataTab);
    f.file = new FileEdit(fileEdit, filter, f.fileBox);
    auto* fileLayout = new QVBoxLayout(f.fileBox);
    fileLayout->addWidget(f.file);
    f.tabs->addTab(f.dataTab, QStringLiteral("Перенос данных"));
    f.photos = new PhotoTab(f.tabs);
    f.tabs->addTab(f.photos, QStringLiteral("Перенос фотографий"));
    f.tabs->setCurrentIndex(0);
    f.bar = new QProgressBar(&window);
    f.bar->setObjectName(QStringLiteral("PBar"));
    f.bar->setValue(0);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(f.tabs, 1);
    layout->addWidget(f.bar);
    return f;
}

void showReport(IMessages& messages, QWidget* parent, const QStringList& lines,
                const std::function<void(TFErrList&)>& show)
{
    if (lines.isEmpty())
        return;
    // The list lives on the stack until this call returns, so a given show function must finish
    // with it and keep no reference. Without one, the list runs modally.
    TFErrList list(messages, parent);
    list.addLines(lines);
    if (show)
        show(list);
    else
        list.exec();
}

ClickOffice::~ClickOffice()
{
    if (!m_report.IXLS())
        return;
    // An exception leaving a destructor would end the program, and the release after this block
    // has to run even when closing the workbooks fails.
    try {
        m_report.Excel().closeAll();
    } catch (const printing::SpreadsheetError&) {
        // The release below ends a headless office whatever it still holds.
    }
    m_report.ReleaseExcel();
}

// Callers must test for null before use. The object behind the pointer belongs to the report, not
// to the caller.
printing::Spreadsheet* ClickOffice::start()
{
    return m_report.ensureStarted() ? &m_report.Excel() : nullptr;
}

} // namespace sheetimport
