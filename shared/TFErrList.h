#pragma once
// Error list: the failed statements of a script run, filled line by line by
// the caller, with printing and saving to a text file.

#include <QDialog>
#include <QStringList>

#include <functional>

class IMessages;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

class TFErrList : public QDialog
{
    Q_OBJECT
public:
    explicit TFErrList(IMessages& messages, QWidget* parent = nullptr);

    QPlainTextEdit* REList;
    QPushButton* BBPrint;
    QPushButton* BBSave;
    QPushButton* BBClose;

    // Suggested file for saving; empty: the program folder, the list's first
    // line and ".txt".
    QString SPath;
    // The program folder; the executable's folder unless set.
    QString ExeDir;

    void addLine(const QString& line);
    void addLines(const QStringList& lines);
    const QStringList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The file offered by the save action.
    QString suggestedFile() const;
    // Writes every line ended by CR LF (UTF-8), replacing the file; false
    // when it cannot be written.
    static bool saveLines(const QString& path, const QStringList& lines);
    // Prints the list as the document "Error list".
    void printTo(QPrinter& printer) const;

    // Asks for the file to save to (empty: cancelled); a save dialog unless replaced.
    std::function<QString(const QString& suggested)> chooseSaveFile;
    // Sets up the printer; false cancels. A print dialog unless replaced.
    std::function<bool(QPrinter& printer)> choosePrinter;

    void BBPrintClick();
    void BBSaveClick();

private:
    IMessages& m_messages;
    QStringList m_lines;
};
