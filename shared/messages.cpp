#include "shared/messages.h"

#include "shared/termination.h"

#include <QApplication>
#include <QMessageBox>

QString QtMessages::title() const
{
    return m_title.isEmpty() ? QApplication::applicationName() : m_title;
}

void QtMessages::information(const QString& text)
{
    if (terminationRequested())
        return;
    QMessageBox::information(m_parent, title(), text);
}

void QtMessages::warning(const QString& text)
{
    if (terminationRequested())
        return;
    QMessageBox::warning(m_parent, title(), text);
}

void QtMessages::error(const QString& text)
{
    if (terminationRequested())
        return;
    QMessageBox::critical(m_parent, title(), text);
}

bool QtMessages::question(const QString& text)
{
    if (terminationRequested())
        return false;
    return QMessageBox::question(m_parent, title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

IMessages::Answer QtMessages::ask(const QString& text)
{
    if (terminationRequested())
        return Answer::Cancel;
    switch (QMessageBox::question(m_parent, title(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
