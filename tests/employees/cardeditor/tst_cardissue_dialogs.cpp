// "Выдача карты" and "Ввод даты" on the offscreen platform.

#include "cards/TFEnterDat.h"
#include "core/cardchange/cardmodel.h"
#include "employees/cardeditor/TFGetCard.h"
#include "shared/help.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Drives the TFGetCard and TFEnterDat widgets and checks what they show and what they answer.
// Three of the tests build a TFGetCard from request() and read its widgets and answer() directly.
// noCancels() and enterDate() call the static ask(), which returns only when the dialog closes, so
// they first queue a callback that finds the open dialog and presses a button. Today is a fixed
// date, which keeps the checks independent of the day of the run.
class TstCardIssueDialogs : public QObject
{
    Q_OBJECT

private slots:
    void getCardForAnIssue_data();
    void getCardForAnIssue();
    void getCardForAReplacement();
    void emptyDateBecomesToday();
    void noCancels();
    void enterDate();
};

namespace
{

const QDate Today(2025, 3, 15);

// dateEnabled keeps its default, which getCardForAnIssue() expects to give a locked date field;
// tests that need an editable date set it themselves.
cardissue::GetCardRequest request(int maxLevel = 32, bool replacement = false)
{
    cardissue::GetCardRequest r;
    r.question = QStringLiteral("Выдать пользователю Иванов Иван Иванович?");
    r.date = Today;
    r.level = 5;
    r.maxLevel = maxLevel;
    r.replacement = replacement;
    return r;
}

} // namespace

// Qt Test pairs this with getCardForAnIssue() by the _data suffix and runs that test once for each
// row.
void TstCardIssueDialogs::getCardForAnIssue_data()
{
    // Name and type must match the QFETCH in the test, or the fetch fails at run time.
    QTest::addColumn<int>("maxLevel");
    QTest::newRow("32 levels") << 32;
    QTest::newRow("256 levels") << 256;
}

void TstCardIssueDialogs::getCardForAnIssue()
{
    QFETCH(int, maxLevel);
    TFGetCard dialog(request(maxLevel), Today);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выдача карты"));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Выдать пользователю Иванов Иван Иванович?"));
    QVERIFY(dialog.Label1->wordWrap());
    QCOMPARE(dialog.DEDat->date(), Today);
    QVERIFY(!dialog.DEDat->isEnabled());
    QCOMPARE(dialog.SpinLevel->minimum(), 1);
    QCOMPARE(dialog.SpinLevel->maximum(), maxLevel);
    QCOMPARE(dialog.SpinLevel->value(), 5);
    // Children of a dialog that is not shown are never visible, so without show() the two checks
    // below would pass whatever the dialog did.
    dialog.show();
    QVERIFY(!dialog.LRes->isVisible());
    QVERIFY(!dialog.ComboRes->isVisible());
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("Да"));
    QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("Нет"));
    QVERIFY(dialog.BitBtn1->isDefault());
    QCOMPARE(help::helpContext(&dialog), 115);
    // A spin box cuts a value down to its maximum, so getting 256 back in the second row shows
    // that the wider range really works.
    dialog.SpinLevel->setValue(maxLevel);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.answer().level, maxLevel);
    QCOMPARE(dialog.answer().date, Today);
}

void TstCardIssueDialogs::getCardForAReplacement()
{
    cardissue::GetCardRequest r = request(32, true);
    // Asking for a replacement does not unlock the date in request(), so the flag is set
    // separately.
    r.dateEnabled = true;
    TFGetCard dialog(r, Today);
    dialog.show();
    QVERIFY(dialog.DEDat->isEnabled());
    QVERIFY(dialog.LRes->isVisible());
    QVERIFY(dialog.ComboRes->isVisible());
    QCOMPARE(dialog.LRes->text(), QStringLiteral("Причина замены:"));
    QStringList items;
    for (int i = 0; i < dialog.ComboRes->count(); ++i)
        items << dialog.ComboRes->itemText(i);
    QCOMPARE(items, (QStringList{"неисправность", "утеря", "изменение персональных данных",
                                 "изменение параметров доступа"}));
    // The reason is the index of the chosen item as text: "утеря" is item 1 and preselected,
    // giving "1", and choosing item 3 gives "3".
    QCOMPARE(dialog.ComboRes->currentText(), QStringLiteral("утеря"));
    QCOMPARE(dialog.answer().reason, QStringLiteral("1"));
    dialog.ComboRes->setCurrentIndex(3);
    QCOMPARE(dialog.answer().reason, QStringLiteral("3"));
}

void TstCardIssueDialogs::emptyDateBecomesToday()
{
    cardissue::GetCardRequest r = request();
    r.dateEnabled = true;
    TFGetCard dialog(r, Today);
    dialog.DEDat->clear(); // the empty field
    // Calls the button's handler directly, so the dialog need not be shown. The date must be back
    // in the field as well as in the answer, so both are checked.
    dialog.BitBtn1Click();
    QCOMPARE(dialog.DEDat->date(), Today);
    QCOMPARE(dialog.answer().date, Today);
}

void TstCardIssueDialogs::noCancels()
{
    // Starts out filled, so the final check can pass only if ask() itself returned an empty
    // optional.
    std::optional<cardissue::GetCardAnswer> answer = cardissue::GetCardAnswer{};
    // Must be queued before ask(), which blocks. The zero timer fires once the dialog's own event
    // loop runs, and by then the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFGetCard*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    });
    answer = TFGetCard::ask(request(), Today, nullptr);
    QVERIFY(!answer);
}

void TstCardIssueDialogs::enterDate()
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TFEnterDat*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ввод даты"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Срок аренды наступил."));
        QCOMPARE(dialog->Label2->text(), QStringLiteral("Укажите дату, до которой действителен пропуск:"));
        QCOMPARE(dialog->DE1->date(), QDate(2026, 3, 15));
        // Moves away from the offered 15 March 2026, so the date returned by ask() has to come
        // from the field and not from the argument.
        dialog->DE1->setDate(QDate(2025, 6, 1));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QCOMPARE(TFEnterDat::ask(QStringLiteral("Срок аренды наступил."), QDate(2026, 3, 15), nullptr),
             QDate(2025, 6, 1));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not.
QTEST_MAIN(TstCardIssueDialogs)
#include "tst_cardissue_dialogs.moc"
