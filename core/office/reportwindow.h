#pragma once
// The frame of a report window: a dialog over the services its reports go
// through (the main data module, the login, the messages, the error reporter
// and the clock) and the spreadsheet application they fill, held from the
// first report until the window closes and then released by the report's
// release kind. The window lays its choices out in the column frame() opens
// and ends it with its buttons.
//
// A report window is opened with the Services of the workstation (the main
// window's, Services::of) and what its own choices need.

#include <QDialog>

#include <functional>
#include <memory>

class IClock;
class IErrorReporter;
class IMessages;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;
class TFMain;
class TMainDM;
struct TOperatorSession;

namespace printing
{
class ExcelTemplateReport;
class SpreadsheetStarter;
enum class ReleaseKind;
} // namespace printing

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

        // The main window's, with the starter of its spreadsheet applications.
        static Services of(TFMain& window, printing::SpreadsheetStarter& starter);
    };

    ~ReportWindow() override;

protected:
    ReportWindow(const Services& services, printing::ReleaseKind release, QWidget* parent);

    // Kept: the settings file keeps the window's place in section "T" + name.
    enum class Place { Free, Kept };
    // Names the window, gives its title and help page; the column its parts
    // go in, top down.
    QVBoxLayout* frame(const QString& name, const QString& title, int helpContext, Place place = Place::Free);
    QVBoxLayout* column() const { return m_column; }
    // "Создать" (the default, accepting: created runs) and "Выход"
    // (rejecting), named createName and exitName, at the foot of the column.
    QDialogButtonBox* addButtons(const QString& createName, const QString& exitName, QPushButton*& create,
                                 QPushButton*& exit, const std::function<void()>& created);

    TMainDM& m_dm;
    const TOperatorSession& m_session;
    IMessages& m_messages;
    IErrorReporter& m_reporter;
    const IClock& m_clock;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;

private:
    QVBoxLayout* m_column = nullptr;
};
