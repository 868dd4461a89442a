/*
 * Collects lines of text in a read-only window and lets the user print them or save them to a
 * file. Each added line goes to both the view and m_lines; printing and saving work from m_lines
 * alone. The file and printer choices run through replaceable callbacks, which the constructor
 * fills with the standard dialogs. Saving closes the window, while printing leaves it open.
 */
#include "shared/TFErrList.h"

#include "shared/messages.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>

namespace
{

QFont listFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    return f;
}

} // namespace

TFErrList::TFErrList(IMessages& messages, QWidget* parent) : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FErrList"));
    setWindowTitle(QStringLiteral("Список ошибок"));
    ExeDir = QCoreApplication::applicationDirPath();

    REList = new QPlainTextEdit(this);
    REList->setObjectName(QStringLiteral("REList"));
    REList->setReadOnly(true);
    REList->setTabChangesFocus(true);
    REList->setFont(listFont());
    REList->setLineWrapMode(QPlainTextEdit::NoWrap);
    REList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QDialogButtonBox(this);
    BBPrint = buttons->addButton(QStringLiteral("Печать"), QDialogButtonBox::ActionRole);
    BBPrint->setObjectName(QStringLiteral("BBPrint"));
    BBSave = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::ActionRole);
    BBSave->setObjectName(QStringLiteral("BBSave"));
    BBClose = buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole);
    BBClose->setObjectName(QStringLiteral("BBClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(REList);
    layout->addWidget(buttons);
    resize(640, 420);

    // The dialog is asked with the suggested path and returns an empty string on cancel, which
    // BBSaveClick takes as "do not write". The default suffix turns a typed "errors" into
    // "errors.txt".
    chooseSaveFile = [this](const QString& suggested) {
        QFileDialog dlg(this, QStringLiteral("Сохранить"), suggested,
                        QStringLiteral("Текстовые файлы (*.txt)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("txt"));
        dlg.selectFile(suggested);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().first();
    };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dlg(&printer, this);
        return dlg.exec() == QDialog::Accepted;
    };

    connect(BBPrint, &QPushButton::clicked, this, &TFErrList::BBPrintClick);
    connect(BBSave, &QPushButton::clicked, this, &TFErrList::BBSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The only place that adds to the list. Text appended straight to REList would be visible but
// missing from the printout and the saved file.
void TFErrList::addLine(const QString& line)
{
    m_lines << line;
    REList->appendPlainText(line);
}

void TFErrList::addLines(const QStringList& lines)
{
    for (const QString& l : lines)
        addLine(l);
}

// SPath wins when set. Otherwise, with the lines "" and " drop table A/B ", the blank one is
// skipped and the result is "drop table A_B.txt" in ExeDir.
QString TFErrList::suggestedFile() const
{
    if (!SPath.isEmpty())
        return SPath;
    // The first line names the file; a list that starts with an empty line
    // is named by its first text instead of a hidden ".txt".
    QString name;
    for (const QString& l : m_lines) {
        name = l.trimmed();
        if (!name.isEmpty())
            break;
    }
    // A slash left in the name would be read as a folder separator by the path built below.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(ExeDir).filePath(name + QStringLiteral(".txt"));
}

bool TFErrList::saveLines(const QString& path, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an earlier
    // file survives a failed save.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& l : lines)
        f.write(l.toUtf8() + "\r\n");
    // The results of the single writes are not checked in the loop; QSaveFile remembers a write
    // error and commit then returns false.
    return f.commit();
}

// Builds a separate text document with the same font as the view, so the printout does not depend
// on the widget's state.
void TFErrList::printTo(QPrinter& printer) const
{
    printer.setDocName(QStringLiteral("Error list"));
    QTextDocument doc;
    doc.setDefaultFont(listFont());
    doc.setPlainText(m_lines.join(QLatin1Char('\n')));
    doc.print(&printer);
}

void TFErrList::BBPrintClick()
{
    QPrinter printer;
    // An unset callback counts as a cancel. BBClose is enabled afterwards whether or not anything
    // was printed.
    if (choosePrinter && choosePrinter(printer))
        printTo(printer);
    BBClose->setEnabled(true);
}

// Three cases end in accept: the list was written, the list is empty, or no path was chosen. Only
// a failed write returns early, after reporting the path.
void TFErrList::BBSaveClick()
{
    if (!m_lines.isEmpty()) {
        const QString path = chooseSaveFile ? chooseSaveFile(suggestedFile()) : QString();
        if (!path.isEmpty() && !saveLines(path, m_lines)) {
            // The list stays open so that nothing is lost.
            m_messages.error(QStringLiteral("Не удалось сохранить список ошибок в файл %1").arg(path));
            return;
        }
    }
    BBClose->setEnabled(true);
    accept();
}
