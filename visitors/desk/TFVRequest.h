#pragma once
// "Выдача гостевых карт по заявке": the guest-card issue desk that works
// from the visitors' pass requests. The window gathers its inputs and calls
// guestdesk.h (the card's look-up, the issue), paperpass.h (the paper pass)
// and requestlist.h (the list's statement and filter); the dialogs it opens
// are members a test replaces.

#include "core/carddesk.h"
#include "visitors/desk/guestdesk.h"
#include "visitors/desk/requestlist.h"
#include "visitors/desk/showncard.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class CardReader;
class CardReaderPanel;
class DateField;
class IClock;
class IErrorReporter;
class IniFile;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class QueryModel;
class TDMOper;

namespace printing
{
class ExcelTemplateReport;
class Sheet;
class SpreadsheetStarter;
} // namespace printing

// The request grid: "ФИО", "Организация", "с", "по", "Паспорт",
// "Заявитель", "Комментарий", "Многоразовая"; multi-use rows bold.
class GuestRequestModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    GuestRequestModel(QueryModel* source, db::Database& database, QObject* parent = nullptr);
    QueryModel* source() const { return m_source; }
    QVariant value(int row, const char* field) const;
    QString fioZ(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QueryModel* m_source;
    db::Database& m_database;
    mutable QHash<int, QString> m_appliers;
};

class TFVRequest : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 132;
    using Env = guestdesk::DeskEnv;
    TFVRequest(Env env, QWidget* parent = nullptr);
    ~TFVRequest() override;

    // The photo chooser: its Res (1 picture, 2 removed, else cancelled) and
    // the picture for 1.
    std::function<int(QImage& picture)> choosePhoto;
    // The black-list hit window.
    blacklist::HitWindow hits;
    // The request editor over request n: true when it was saved.
    std::function<bool(int n)> editRequest;
    // The paper pass's print step.
    std::function<void(printing::Sheet& sheet, const QString& area)> printPass;

    QLineEdit* EF_Name;
    QLineEdit* ES_Name;
    QLineEdit* EM_Name;
    QComboBox* ComboOrg;
    QLineEdit* REPass;
    QLineEdit* EComm;
    QLabel* ImageF;
    QPushButton* BBPhoto;
    QRadioButton* RBDep;
    QRadioButton* RBOrg;
    QComboBox* ComboDep;
    QComboBox* ComboAlOrg;
    QComboBox* ComboPlant;
    QRadioButton* RGMask0;
    QRadioButton* RGMask1;
    DateField* DZ1;
    DateField* DZ2;
    QPushButton* BBFill;
    QPushButton* BBClear;
    QPushButton* BBExit;
    QTableView* DBGridEh1;
    QLineEdit* ECard;
    DateField* DEStart;
    QLineEdit* MEStart;
    DateField* DEExp;
    QLineEdit* METime;
    QLineEdit* EBlank;
    QPushButton* BBGet;
    QPushButton* BBImit;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QCheckBox* ChManual;
    QTimer* Timer2;
    QAction* NGet;
    QAction* NImit;
    QAction* NFill;
    QAction* NClear;
    QAction* NPhoto;

    // The list and what the desk holds.
    GuestRequestModel& grid() const { return *m_model; }
    int currentRow() const;
    int currentN() const;
    const guestdesk::HeldCard& held() const { return m_shown.held; }
    int LGuest() const { return m_shown.held.held() ? m_shown.held.level.value_or(0) : 25; }
    bool FPhoto() const { return m_fPhoto; }
    CardReaderPanel* reader() const { return m_reader; }

    void openList();
    void refresh(); // Timer2
    void moveToN(int n);
    void applyFilter();
    void cardRead(const QString& hex, qint32 code);
    void holdExpired();
    void typedCode(); // leaving EHex or EDec
    void ChManualClick();
    void BBGetClick();
    void BBImitClick();
    void BBFillClick();
    void BBClearClick();
    void BBPhotoClick();
    void editCurrent(); // double click

protected:
    void done(int result) override;

private:
    void build();
    void afterClick();
    void pauseTimers();
    void resumeTimers();
    void checkDate(DateField* box);
    guestdesk::Photo photoToStore();
    std::optional<guestdesk::Request> currentRequest();
    void setPicture(const QImage& image, const QByteArray& jpeg);

    Env m_env;
    bool m_fVis = false;
    bool m_fCli = false;
    bool m_fEdit = false;
    bool m_fPhoto = false;
    bool m_photoRemoved = false;
    QString m_tStart = QStringLiteral("09:00");
    QString m_tEnd = QStringLiteral("19:00");
    QList<guestdesk::GuestType> m_types;
    guestdesk::ShownCard m_shown;
    QImage m_picture;
    QByteArray m_pictureJpeg;
    QueryModel* m_source = nullptr;
    GuestRequestModel* m_model = nullptr;
    CardReaderPanel* m_reader = nullptr;
    std::unique_ptr<printing::ExcelTemplateReport> m_excel;
    bool m_closed = false;
    bool m_ready = false; // the opening steps are done
};
