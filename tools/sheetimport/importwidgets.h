#pragma once
// The pieces both import windows show: the file edit with its browse
// button, the column edits of "Структура xls-файла", the first-row panel,
// the photo tab ("Перенос фотографий": the folder tree DirList and
// BBFoto) and the report list shown after a run's end message.

#include "shared/connection.h"
#include "tools/sheetimport/sheetrows.h"

#include <QList>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class IMessages;
class QDialog;
class QFileSystemModel;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeView;
class TFErrList;

namespace printing
{
class ExcelTemplateReport;
class Spreadsheet;
} // namespace printing

namespace sheetimport
{

// The form of the database both import tools work on (LoginK, database
// "tavren"), as they connect it at start-up; a cancelled dialog is told.
QList<connection::Form> connectionForms();

// A file-name edit with a browse button that offers "*.xls" files.
class FileEdit : public QWidget
{
    Q_OBJECT
public:
    FileEdit(const char* name, const QString& filter, QWidget* parent = nullptr);

    QLineEdit* edit;
    QToolButton* browse;

    QString text() const;
    void setText(const QString& text);

    // Asks for the file (empty: cancelled). A file dialog unless replaced.
    std::function<QString(const QString& current)> chooseFile;

private:
    QString m_filter;
};

// The group "Структура xls-файла": one number edit a column, headed
// "№ столбца".
class ColumnEdits : public QWidget
{
    Q_OBJECT
public:
    explicit ColumnEdits(QWidget* parent = nullptr);
    QGroupBox* group;

    // An edit named name, labelled label, whole numbers minimum..100.
    QSpinBox* add(const char* name, const QString& label, int minimum, int value);

private:
    QGridLayout* m_grid;
    int m_rows = 0;
};

// The panel "Данные в файле начинаются с ___ -й строки" around the edit.
QWidget* firstRowPanel(QSpinBox*& CEStr, int value, QWidget* parent);

// The tab "Перенос фотографий".
class PhotoTab : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoTab(QWidget* parent = nullptr);

    QTreeView* DirList;
    QPushButton* BBFoto;

    // The chosen folder; empty when none.
    QString folder() const;
    void setFolder(const QString& path);

private:
    QFileSystemModel* m_dirs;
};

// The frame both import windows share: the caption in bold, the tab
// "Перенос данных" (its layout the window's, the file group made for it)
// and the tab "Перенос фотографий", with the progress bar below them.
struct ImportFrame {
    QTabWidget* tabs = nullptr;
    QWidget* dataTab = nullptr;
    QGroupBox* fileBox = nullptr;
    FileEdit* file = nullptr;
    PhotoTab* photos = nullptr;
    QProgressBar* bar = nullptr;
};
ImportFrame buildFrame(QDialog& window, const QString& caption, const QString& fileGroup,
                       const char* fileEdit, const QString& filter);

// The report lines in the error list after a run; nothing when empty.
void showReport(IMessages& messages, QWidget* parent, const QStringList& lines,
                const std::function<void(TFErrList&)>& show);

// The office of one click: started on demand (null when it cannot be),
// its workbooks closed and the office released when the click ends.
class ClickOffice
{
public:
    explicit ClickOffice(printing::ExcelTemplateReport& report) : m_report(report) {}
    ~ClickOffice();
    ClickOffice(const ClickOffice&) = delete;
    ClickOffice& operator=(const ClickOffice&) = delete;

    printing::Spreadsheet* start();

private:
    printing::ExcelTemplateReport& m_report;
};

} // namespace sheetimport
