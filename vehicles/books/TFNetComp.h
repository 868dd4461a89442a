#pragma once
// "Список компьютеров, найденных в сети": the computers the network walk
// found (vehicles/books/netbrowse.h), walked once when the window is made.
// "Выбрать" needs a selected computer; NC is its name.

#include <QDialog>

class IMessages;
class QListWidget;
class QPushButton;

namespace netbrowse
{
class INetBrowser;
}

class TFNetComp : public QDialog
{
    Q_OBJECT
public:
    TFNetComp(netbrowse::INetBrowser& browser, IMessages& messages, QWidget* parent = nullptr);

    QListWidget* Computers;
    QPushButton* BBSelect;
    QPushButton* BBExit;
    QString NC;

    void BBSelectClick();

private:
    IMessages& m_messages;
};
