#pragma once
// The frame of a report window: a dialog over the services its reports go
// through (the main data module, the login, the messages, the error reporter
// and the clock) and the spreadsheet application they fill, held from the
// first report until the window closes and then released by the report's
// release kind (core/office/reportwindowparts.h ReportOffice). The window lays its
// choices out in the column frame() opens and ends it with its buttons.
//
// A report window is opened with the Services the workstation hands in and
// what its own choices need.

#include "core/office/reportwindowparts.h"

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;
class TMainDM;
struct TOperatorSession;

class ReportWindow : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        TMainDM& dm;
        const TOperatorSession& session;
        IMessages& messages;
        IErrorReporter& reporter;
        const IClock& clock;
        printing::SpreadsheetStarter& starter;
    };

    ~ReportWindow() override;

    // Closing releases the office held.
    void done(int result) override;

protected:
    ReportWindow(const Services& services, printing::ReleaseKind release, QWidget* parent);

    // Kept: the settings file keeps the window's place in section "T" + name.
    enum class Place { Free, Kept };
    // Names the window, gives its title and help page; the column its parts
    // go in, top down.
    QVBoxLayout* frame(const QString& name, const QString& title, int helpContext, Place place = Place::Free);
    QVBoxLayout* column() const { return m_column; }
    // The commands "Создать" (created runs; its button the default) and
    // "Выход" (rejects), their buttons named createName and exitName at the
    // foot of the column.
    QDialogButtonBox* addButtons(const QString& createName, const QString& exitName, QPushButton*& create,
                                 QPushButton*& exit, const std::function<void()>& created);

    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    const IClock& m_clock;
    // The office, reached as its ExcelTemplateReport (*m_excel, m_excel->).
    ReportOffice m_excel;
    // A report ended by e: reported; an office failure releases the office.
    void reportFailure(const std::exception& e) const { m_excel.fail(e); }

private:
    QVBoxLayout* m_column = nullptr;
};
