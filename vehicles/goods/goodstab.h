#pragma once
// A goods tab of the vehicle pass desk ("Ввоз ТМЦ", "Вывоз ТМЦ"): the pass
// group with its coupling, the header of the document (goodsdoc.h) and its
// lines, the commands with their pop-up items and the book pickers. The two
// tabs of a desk are paired: they share the goods list, and a book changed
// by a picker is read again into both.

#include "core/cardchange/carddesk.h"
#include "vehicles/goods/goodsdoc.h"
#include "visitors/TDMBuro.h"

#include <QWidget>

#include <functional>
#include <memory>

class IErrorReporter;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TMainDM;

class GoodsTab : public QWidget
{
    Q_OBJECT
public:
    struct Env {
        TMainDM& dm;
        CardDesk desk;
        IErrorReporter& errors;
        QDialog* owner; // the desk: the pickers' parent, "Выход" closes it
        // A picker shown modally.
        std::function<int(QDialog&)> execPicker;
        // A document's save added a vehicle to the book.
        std::function<void()> bookChanged;
    };
    GoodsTab(Env env, goodsdoc::Direction dir, QWidget* parent = nullptr);

    // The goods lists shared by both tabs.
    static void pair(GoodsTab& in, GoodsTab& out);
    // The books of both tabs, in the caller's transaction.
    void fillLookups(db::Transaction& tr);

    const goodsdoc::Direction dir;
    int cod = 0; // the open document, 0 when none
    QString kpp; // the desk's checkpoint

    QRadioButton* RBRaz;
    QLineEdit* CENum;
    QRadioButton* RBMulti;
    QLineEdit* ECard;
    QLineEdit* EDec;
    QLineEdit* EHex;
    QPushButton* BBFind;
    QPushButton* BBSave;
    QPushButton* BBArch;
    QPushButton* BBClear;
    QLineEdit* ENum;
    QComboBox* ComboMark;
    QPushButton* SBMark;
    QLineEdit* EOwn;
    QLineEdit* EDriv;
    QPushButton* SBAuto; // goods out only
    QLineEdit* EPred;
    QComboBox* ComboTDoc;
    QPushButton* SBTDoc;
    QLineEdit* ENumDoc;
    QComboBox* ComboPart; // the sender of goods in, the receiver of goods out
    QPushButton* SBPart;
    QRadioButton* RBDep;
    QComboBox* ComboDep;
    QPushButton* SBFindDep;
    QRadioButton* RBOrg;
    QComboBox* ComboOrg;
    QComboBox* ComboPlant;
    QDoubleSpinBox* CEBr;
    QDoubleSpinBox* CENt;
    QDoubleSpinBox* CETr;
    QLineEdit* Memo;
    QTableWidget* DBGridEh; // the lines
    QComboBox* ComboFr;     // the line being entered
    QDoubleSpinBox* EQuantity;
    QPushButton* BBAddLine;
    QPushButton* BBDelLine;
    QPushButton* SBFr;

    // Commands.
    void BBFindClick();
    void BBSaveClick();
    void BBArchClick();
    void BBClearClick();
    void SBFrClick();
    void SBTDocClick();
    void SBMarkClick();
    void SBAutoClick();
    void addLineClick();
    void deleteLineClick();
    // A line's goods or quantity corrected in the grid: written at once.
    void lineEdited(int row);
    // A card read on the tab: its number and code in the pass group.
    void cardRead(const QString& number, qint32 code);
    void couplePass(goodsdoc::PassEvent event);
    // The desk closing: the open document's questions; false keeps the desk.
    bool closeDocument();

private:
    QList<GoodsTab*> both();
    void refillBox(QComboBox* GoodsTab::*box, const QList<TDMBuro::CodeName>& rows);
    void refillFreights();
    goodsdoc::PassBoxes passBoxes() const;
    void showPass(const goodsdoc::PassBoxes& p);
    goodsdoc::Context goodsContext();
    bool postPendingLine();
    void showLines();
    void clearGoods();

    Env m_env;
    GoodsTab* m_other = nullptr;
    std::shared_ptr<QList<TDMBuro::Freight>> m_freights = std::make_shared<QList<TDMBuro::Freight>>();
    bool m_coupling = false;
};
