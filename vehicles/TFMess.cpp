/*
 * Shows a warning text with three buttons and closes with a result code for the one pressed. The
 * caller fills the memo through addLine before running the dialog; each button then ends in done()
 * with its own value.
 */
#include "vehicles/TFMess.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFMess::TFMess(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FMess"));
    setWindowTitle(QStringLiteral("Внимание !"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(640, 260);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    BBCancel = new QPushButton(QStringLiteral("Отменить операцию"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBUpd = new QPushButton(QStringLiteral("Обновить марку машины"), this);
    BBUpd->setObjectName(QStringLiteral("BBUpd"));
    BBAdd = new QPushButton(QStringLiteral("Добавить в справочник как новую машину"), this);
    BBAdd->setObjectName(QStringLiteral("BBAdd"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BBAdd);
    buttons->addWidget(BBUpd);
    buttons->addStretch();
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
    // Cancel goes through the overridden reject(), so the button, Esc and the close box give one
    // result.
    connect(BBCancel, &QPushButton::clicked, this, &TFMess::reject);
    connect(BBUpd, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(BBAdd, &QPushButton::clicked, this, [this] { done(Yes); });
}

void TFMess::addLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

// Blank lines are dropped: "a", "", "b" come back as two entries, and an empty memo gives an empty
// list.
QStringList TFMess::lines() const
{
    return Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// QDialog's own reject() would return 0, which is not a value of Result.
void TFMess::reject()
{
    done(Cancel);
}
