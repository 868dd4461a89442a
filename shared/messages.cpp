/*
 * Shows modal message boxes and turns the button pressed into a result. The public calls go
 * through showBox(), which widens the box to fit its title and blocks until it is closed;
 * question() reduces the answer to a bool and ask() to one of three values.
 */
#include "shared/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace
{

// Room the window frame takes beside the title: its icon and buttons.
constexpr int kFrameBeside = 160;

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // A short text makes a narrow box whose frame would cut the title.
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(title) + kFrameBeside;
    // An empty spacer in a new row at the bottom, spanning the columns, forces the width: a title
    // 200 pixels wide asks for 360. The grid then owns the spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QString QtMessages::title() const
{
    return m_title.isEmpty() ? QApplication::applicationName() : m_title;
}

void QtMessages::information(const QString& text)
{
    showBox(m_parent, QMessageBox::Information, title(), text, QMessageBox::Ok);
}

void QtMessages::warning(const QString& text)
{
    showBox(m_parent, QMessageBox::Warning, title(), text, QMessageBox::Ok);
}

void QtMessages::error(const QString& text)
{
    showBox(m_parent, QMessageBox::Critical, title(), text, QMessageBox::Ok);
}

bool QtMessages::question(const QString& text)
{
    // No is the default button, so a stray Enter does not confirm; closing the box also gives
    // false.
    return showBox(m_parent, QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

IMessages::Answer QtMessages::ask(const QString& text)
{
    switch (showBox(m_parent, QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel also covers a box closed without pressing a button, so the caller does not take that
    // for Yes or No.
    default:
        return Answer::Cancel;
    }
}
