#pragma once
// The first-run tool's instruction.

#include <QDialog>

class QTextEdit;

namespace firstrun
{

// The nine steps of a first run, one numbered paragraph each.
QString instructionText();

class TFHelp : public QDialog
{
    Q_OBJECT
public:
    explicit TFHelp(QWidget* parent = nullptr);
    QTextEdit* RichEdit1;
};

} // namespace firstrun
